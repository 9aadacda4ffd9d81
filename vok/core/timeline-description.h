// Timeline descriptions: a one-line text that says which clips, effects,
// transitions and tracks a timeline holds, as typed on a command line:
//
//   +test-clip blue duration=3 +transition crossfade duration=1
//   +title "Hello" duration=2 layer=1 +effect agingtv
//
// A description is a list of commands; a command is a word starting with
// '+', one subject word, then key=value options.  Times are seconds with up
// to nine decimals.  Words are separated by blanks; double quotes keep blanks
// inside a word and a backslash inside quotes takes the next byte as is.
//
// The parser works on arbitrary bytes: it never reads past the text and
// refuses what it does not understand with the word and its position.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vok::core {

enum class DescriptionCommandKind {
  Clip,       // +clip URI: a clip of a media file
  TestClip,   // +test-clip PATTERN: generated test video and audio
  Title,      // +title TEXT: a text over a background
  Effect,     // +effect BIN: an effect on the clip before it
  Transition, // +transition NICK: joins the clip before it to the one after
  Track,      // +track audio|video: a track of the timeline
};

enum class DescriptionTrackType {
  Audio,
  Video
};

struct DescriptionCommand {
  DescriptionCommandKind kind;
  std::string subject;
  std::optional<uint64_t> start;    // nanoseconds
  std::optional<uint64_t> inpoint;  // nanoseconds
  std::optional<uint64_t> duration; // nanoseconds
  unsigned layer = 0;               // a clip after a transition takes the layer before it
  std::string name;                 // the element's name, empty for the default
  DescriptionTrackType track_type = DescriptionTrackType::Video;
  size_t word = 0;           // 1-based number of the command's word
  size_t subject_word = 0;   // and of its subject, for later refusals
  size_t subject_offset = 0; // byte offset of the subject
};

struct DescriptionError {
  size_t word = 0;     // 1-based number of the word at fault (0: the whole text)
  size_t offset = 0;   // byte offset of that word in the text
  std::string text;    // the word as written
  std::string message; // what is wrong with it
};

struct ParsedDescription {
  std::vector<DescriptionCommand> commands;
  std::optional<DescriptionError> error;
};

// Layers above this are refused, so that a typo cannot ask for billions.
constexpr unsigned kMaxDescriptionLayer = 1000;
// A transition with no duration= overlaps its clips by one second.
constexpr uint64_t kDefaultTransitionDuration = 1000000000;

ParsedDescription parse_description (std::string_view text);

// "word 3 \"durtion=5\" (at byte 14): unknown option ..." for an error.
std::string describe_error (const DescriptionError &error);

// A word written so that parse_description reads it back as one word.
std::string quote_description_word (std::string_view word);

// Seconds with up to nine decimals, as nanoseconds; nullopt when the text is
// not such a number or does not fit.
std::optional<uint64_t> parse_seconds (std::string_view text);

// One line per command and option, for the command-line help.
std::string description_grammar_help ();

// Where clips go when the description does not say: the end of their layer,
// or, after a transition, that end less the transition's overlap.
class DescriptionPlacer {
 public:
  // The start of a clip of @duration on @layer; @overlap is the duration of
  // the transition before it, if any.  Nullopt when the overlap is longer
  // than what the layer holds.
  std::optional<uint64_t> place (unsigned layer, std::optional<uint64_t> start, uint64_t duration,
      std::optional<uint64_t> overlap);

 private:
  std::vector<uint64_t> ends_; // end of each layer so far, by layer number
};

} // namespace vok::core
