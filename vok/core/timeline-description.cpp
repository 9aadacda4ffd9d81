/*
 * Parses a command-line style description in two stages: tokenize splits the text into words, then
 * parse_into takes a command, its subject and its options at a time. kCommands and kOptions drive
 * both the parsing and the help text. Sequence carries what one command demands of the next, such
 * as the clip a transition still waits for. The first error ends the parse, and parse_description
 * then drops the commands read so far. DescriptionPlacer works apart from the parser, turning
 * optional starts into times by remembering where each layer ends.
 */
#include "timeline-description.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>

namespace vok::core {

namespace {

// A word as the tokenizer found it; @command when it starts with an
// unquoted '+'.
struct Word {
  std::string text;
  // Counted from 1, which leaves 0 for an error that belongs to no word.
  size_t number;
  // The byte where the word begins in the text, its opening quote included.
  size_t offset;
  bool command;
};

// Single bits, so that a command's allowed options and the ones already seen each fit in one mask.
enum Option : unsigned {
  kStart = 1 << 0,
  kInpoint = 1 << 1,
  kDuration = 1 << 2,
  kLayer = 1 << 3,
  kName = 1 << 4,
};

struct OptionRule {
  Option option;
  const char *key;
  const char *help;
};

constexpr std::array<OptionRule, 5> kOptions = {{
    {kStart, "start", "where the element starts, in seconds (default: the end of its layer)"},
    {kInpoint, "inpoint", "where in its media the clip starts, in seconds (default 0)"},
    {kDuration, "duration", "how long the element lasts, in seconds"},
    {kLayer, "layer", "the clip's layer, 0 on top (default 0)"},
    {kName, "name", "the element's name"},
}};

struct CommandRule {
  DescriptionCommandKind kind;
  const char *word;
  const char *subject;
  // Masks of Option bits. The help marks any bit in `required`, but parse_into tests kDuration
  // alone, so requiring another option needs a test there too.
  unsigned options;
  unsigned required;
  const char *help;
};

// The words include the '+', because the tokenizer leaves it in the text. A new row appears in the
// parser and the help at once, but a new kind of clip also has to be added to is_clip.
constexpr std::array<CommandRule, 6> kCommands = {{
    {DescriptionCommandKind::Clip, "+clip", "URI", kStart | kInpoint | kDuration | kLayer | kName, 0,
        "a clip of the media file at URI (default duration: the rest of the file)"},
    {DescriptionCommandKind::TestClip, "+test-clip", "PATTERN", kStart | kInpoint | kDuration | kLayer | kName,
        kDuration, "generated test video (a videotestsrc pattern such as blue or smpte) and a test tone"},
    {DescriptionCommandKind::Title, "+title", "TEXT", kStart | kDuration | kLayer | kName, kDuration,
        "a text over a plain background"},
    {DescriptionCommandKind::Effect, "+effect", "BIN", kName, 0,
        "an effect (a GStreamer bin description such as agingtv) on the clip before it"},
    {DescriptionCommandKind::Transition, "+transition", "NICK", kDuration, 0,
        "a transition (see 'help transition') joining the clip before it to the one after it, "
        "which then starts that long before the first one ends (default 1 second)"},
    {DescriptionCommandKind::Track, "+track", "audio|video", 0, 0,
        "a track of the timeline; without any, the timeline has an audio and a video track"},
}};

bool
is_blank (char c)
{
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

bool
is_clip (DescriptionCommandKind kind)
{
  return kind == DescriptionCommandKind::Clip || kind == DescriptionCommandKind::TestClip ||
      kind == DescriptionCommandKind::Title;
}

DescriptionError
error_at (const Word &word, std::string message)
{
  return DescriptionError{word.number, word.offset, word.text, std::move (message)};
}

// Splits @text into words; fails on a quote left open.
std::optional<DescriptionError>
tokenize (std::string_view text, std::vector<Word> &words)
{
  size_t i = 0;
  while (i < text.size ()) {
    if (is_blank (text[i])) {
      i++;
      continue;
    }
    // Looks at the raw byte, so "+5" in quotes begins with a quote and is no command, though its
    // text is +5.
    Word word{std::string (), words.size () + 1, i, text[i] == '+'};
    bool quoted = false;
    // Quotes may open and close anywhere in a word: a" "b becomes one word holding a blank, and an
    // empty pair gives an empty word.
    for (; i < text.size () && (quoted || !is_blank (text[i])); i++) {
      if (text[i] == '"') {
        quoted = !quoted;
      } else if (quoted && text[i] == '\\' && i + 1 < text.size ()) {
        // Within quotes a backslash yields the next byte as it is, so a quote can be included
        // without closing. Outside quotes a backslash is an ordinary character.
        word.text += text[++i];
      } else {
        word.text += text[i];
      }
    }
    // An open quote swallows the rest of the text, so the error points at the word in which it
    // began.
    if (quoted)
      return error_at (word, "a double quote is not closed");
    words.push_back (std::move (word));
  }
  return std::nullopt;
}

const CommandRule *
find_command (std::string_view word)
{
  for (const CommandRule &rule : kCommands)
    if (word == rule.word)
      return &rule;
  return nullptr;
}

const OptionRule *
find_option (std::string_view key)
{
  for (const OptionRule &rule : kOptions)
    if (key == rule.key)
      return &rule;
  return nullptr;
}

std::optional<unsigned>
parse_layer (std::string_view text)
{
  // Four digits at most keep the sum below from overflowing. Leading zeros are accepted, so "007"
  // is layer 7.
  if (text.empty () || text.size () > 4)
    return std::nullopt;
  unsigned value = 0;
  for (char c : text) {
    if (c < '0' || c > '9')
      return std::nullopt;
    value = value * 10 + unsigned (c - '0');
  }
  if (value > kMaxDescriptionLayer)
    return std::nullopt;
  return value;
}

// Stores one key=value option of @command; the error names @word.
std::optional<DescriptionError>
apply_option (const CommandRule &rule, const Word &word, unsigned &seen, DescriptionCommand &command)
{
  // Splits at the first '=', so a value may contain more of them: name=a=b gives the name a=b.
  size_t equals = word.text.find ('=');
  if (equals == std::string::npos)
    return error_at (word, std::string ("expected key=value or a new command after ") + rule.word);
  std::string key = word.text.substr (0, equals);
  std::string value = word.text.substr (equals + 1);
  const OptionRule *option = find_option (key);
  // An option that exists but is not allowed for this command gets the same error as an unknown
  // one, as with inpoint= after +title.
  if (!option || !(rule.options & option->option))
    return error_at (word, "unknown option \"" + key + "\" for " + rule.word);
  if (seen & option->option)
    return error_at (word, "option \"" + key + "\" given twice");
  seen |= option->option;

  switch (option->option) {
    case kStart:
    case kInpoint:
    case kDuration: {
      std::optional<uint64_t> time = parse_seconds (value);
      if (!time)
        return error_at (word, "\"" + value + "\" is not a time in seconds");
      // Zero is refused for durations only; a start or in-point of 0 is an ordinary value.
      if (option->option == kDuration && *time == 0)
        return error_at (word, "a duration must be longer than 0");
      std::optional<uint64_t> &field = option->option == kStart ? command.start
          : option->option == kInpoint                          ? command.inpoint
                                                                : command.duration;
      field = time;
      break;
    }
    case kLayer: {
      std::optional<unsigned> layer = parse_layer (value);
      if (!layer)
        return error_at (word, "\"" + value + "\" is not a layer from 0 to " + std::to_string (kMaxDescriptionLayer));
      command.layer = *layer;
      break;
    }
    case kName:
      if (value.empty ())
        return error_at (word, "a name cannot be empty");
      command.name = value;
      break;
  }
  return std::nullopt;
}

std::optional<DescriptionError>
parse_subject (const CommandRule &rule, const Word &command_word, const Word *subject, DescriptionCommand &command)
{
  // A missing subject is blamed on the command, while a bad one is blamed on itself. A quoted word
  // starting with '+' is accepted here, which lets a title begin with that character.
  if (!subject || subject->command)
    return error_at (command_word, std::string (rule.word) + " needs " + rule.subject + " after it");
  command.subject = subject->text;
  command.subject_word = subject->number;
  command.subject_offset = subject->offset;
  // Tracks have their own test, so an empty track subject is reported as neither audio nor video.
  if (rule.kind == DescriptionCommandKind::Track) {
    if (subject->text == "audio")
      command.track_type = DescriptionTrackType::Audio;
    else if (subject->text == "video")
      command.track_type = DescriptionTrackType::Video;
    else
      return error_at (*subject, "a track is audio or video");
  } else if (subject->text.empty ()) {
    return error_at (*subject, std::string (rule.word) + " needs a non-empty " + rule.subject);
  }
  return std::nullopt;
}

// What each command needs of its neighbours: effects and transitions follow
// a clip, a transition is followed by one on its layer.
class Sequence {
 public:
  // @layer_word is the command's layer= option, NULL when it has none.
  std::optional<DescriptionError> check (const Word &word, const Word *layer_word, DescriptionCommand &command)
  {
    // A waiting transition is settled before the command's own needs are looked at, so of two
    // transitions in a row the first is blamed.
    bool clip = is_clip (command.kind);
    if (pending_transition_) {
      if (!clip)
        return error_at (*pending_transition_, "+transition needs a clip after it");
      // Only a layer given explicitly can conflict. Without one the clip takes over the layer of
      // the clip before: after a clip with layer=2 and a transition, the next clip lands on layer
      // 2 and not on the default.
      if (layer_word && command.layer != last_clip_layer_)
        return error_at (*layer_word, "a transition joins two clips of one layer");
      command.layer = last_clip_layer_;
      pending_transition_ = nullptr;
    }
    if ((command.kind == DescriptionCommandKind::Effect || command.kind == DescriptionCommandKind::Transition) &&
        !after_clip_)
      return error_at (word,
          command.kind == DescriptionCommandKind::Effect ? "+effect needs a clip before it"
                                                         : "+transition needs a clip before it");
    // Keeps a pointer into the caller's words, so that vector must not change while the sequence
    // is in use.
    if (command.kind == DescriptionCommandKind::Transition)
      pending_transition_ = &word;
    if (clip)
      last_clip_layer_ = command.layer;
    // Effects keep the state, so several can follow one clip. A track clears it, so an effect
    // after +clip a +track audio is refused.
    after_clip_ = clip || (after_clip_ && command.kind == DescriptionCommandKind::Effect);
    return std::nullopt;
  }

  // Has to be called after the last command, because a transition at the very end has no later
  // check to catch it.
  std::optional<DescriptionError> finish () const
  {
    if (pending_transition_)
      return error_at (*pending_transition_, "+transition needs a clip after it");
    return std::nullopt;
  }

 private:
  const Word *pending_transition_ = nullptr;
  bool after_clip_ = false;
  unsigned last_clip_layer_ = 0;
};

} // namespace

std::optional<uint64_t>
parse_seconds (std::string_view text)
{
  // Whole seconds are capped far below the clock's range, so that sums of
  // starts and durations cannot overflow.
  constexpr size_t kMaxWholeDigits = 9;
  size_t dot = text.find ('.');
  std::string_view whole = text.substr (0, dot);
  std::string_view fraction = dot == std::string_view::npos ? std::string_view () : text.substr (dot + 1);
  // Digits are needed on both sides of a dot: "5" and "0.5" pass, "5." and ".5" do not. More than
  // nine decimals are refused rather than rounded.
  if (whole.empty () || whole.size () > kMaxWholeDigits || fraction.size () > 9 ||
      (dot != std::string_view::npos && fraction.empty ()))
    return std::nullopt;

  uint64_t seconds = 0, nanoseconds = 0;
  for (char c : whole) {
    if (c < '0' || c > '9')
      return std::nullopt;
    seconds = seconds * 10 + uint64_t (c - '0');
  }
  // Missing decimals count as zeros, so the fraction always comes out in nanoseconds: "1.5" reads
  // 500000000 here and returns 1500000000.
  for (size_t i = 0; i < 9; i++) {
    char c = i < fraction.size () ? fraction[i] : '0';
    if (c < '0' || c > '9')
      return std::nullopt;
    nanoseconds = nanoseconds * 10 + uint64_t (c - '0');
  }
  return seconds * 1000000000 + nanoseconds;
}

namespace {

// Fills @result up to the first error.
void
parse_into (std::string_view text, ParsedDescription &result)
{
  // Filled completely before parsing starts, because the sequence and layer_word point into it.
  std::vector<Word> words;
  if ((result.error = tokenize (text, words)))
    return;
  if (words.empty ()) {
    result.error = DescriptionError{0, 0, std::string (), "the description is empty"};
    return;
  }

  Sequence sequence;
  size_t i = 0;
  while (i < words.size ()) {
    const Word &word = words[i];
    // A word that is not a command here means text stands where a command must, which gets a
    // different message from a misspelt command.
    const CommandRule *rule = word.command ? find_command (word.text) : nullptr;
    if (!rule) {
      result.error = error_at (word, word.command ? "unknown command" : "expected a command such as +clip");
      return;
    }
    DescriptionCommand command;
    command.kind = rule->kind;
    command.word = word.number;
    const Word *subject = i + 1 < words.size () ? &words[i + 1] : nullptr;
    if ((result.error = parse_subject (*rule, word, subject, command)))
      return;

    unsigned seen = 0;
    const Word *layer_word = nullptr;
    // Skips the command and its subject, which parse_subject has just shown to exist. The loop
    // stops on the next command or at the end, which is where the outer loop resumes.
    for (i += 2; i < words.size () && !words[i].command; i++) {
      if ((result.error = apply_option (*rule, words[i], seen, command)))
        return;
      // The bit first shows up right after the layer option is applied, so this catches that very
      // word for a later error.
      if ((seen & kLayer) && !layer_word)
        layer_word = &words[i];
    }
    if ((rule->required & kDuration) && !command.duration) {
      result.error = error_at (word, std::string (rule->word) + " needs duration=");
      return;
    }
    // Comes after the options, since it reads the layer they set and may replace it before the
    // command is stored.
    if ((result.error = sequence.check (word, layer_word, command)))
      return;
    result.commands.push_back (std::move (command));
  }
  result.error = sequence.finish ();
}

} // namespace

ParsedDescription
parse_description (std::string_view text)
{
  ParsedDescription result;
  parse_into (text, result);
  // Callers see either every command or an error, never a partial list.
  if (result.error)
    result.commands.clear ();
  return result;
}

std::string
describe_error (const DescriptionError &error)
{
  if (error.word == 0)
    return error.message;
  return "word " + std::to_string (error.word) + " \"" + error.text + "\" (at byte " + std::to_string (error.offset) +
      "): " + error.message;
}

// Produces a word that tokenize reads back as the same text where it quotes. An empty word has to
// be quoted, since bare it would vanish between blanks.
std::string
quote_description_word (std::string_view word)
{
  bool plain = !word.empty () &&
      std::none_of (word.begin (), word.end (), [] (char c) { return is_blank (c) || c == '"' || c == '\\'; });
  if (plain)
    return std::string (word);

  // A quoted word is never a command, so a leading '+' stays text.
  std::string quoted = "\"";
  // Escapes the two characters that mean something to tokenize inside quotes; blanks need nothing
  // more.
  for (char c : word) {
    if (c == '"' || c == '\\')
      quoted += '\\';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

std::string
description_grammar_help ()
{
  std::string help = "  A description is a list of commands, each a word starting with '+',\n"
                     "  then its subject, then key=value options.  Times are in seconds.\n"
                     "  Double quotes keep blanks inside a word.\n\n";
  for (const CommandRule &rule : kCommands) {
    help += std::string ("  ") + rule.word + " " + rule.subject + "\n      " + rule.help + "\n";
    // Lists the options in the order of kOptions, whatever the order of the bits in the rule.
    std::string options;
    for (const OptionRule &option : kOptions)
      if (rule.options & option.option)
        options += std::string (options.empty () ? "" : " ") + option.key + "=" +
            ((rule.required & option.option) ? " (required)" : "");
    help += "      options: " + options + "\n";
  }
  help += "\n  Options:\n";
  for (const OptionRule &option : kOptions)
    help += std::string ("    ") + option.key + ": " + option.help + "\n";
  help += "\n  Example:\n"
          "    +test-clip blue duration=3 +transition crossfade +test-clip red duration=3\n"
          "    +title \"Hello\" duration=2 layer=1 +effect agingtv\n";
  return help;
}

// With no start given, the element goes at the end of its layer, moved back by the overlap. On a
// layer ending at 3 s, an overlap of 1 s and a duration of 3 s give a start of 2 s and a new end
// of 5 s. An explicit start makes the overlap irrelevant.
std::optional<uint64_t>
DescriptionPlacer::place (unsigned layer, std::optional<uint64_t> start, uint64_t duration,
    std::optional<uint64_t> overlap)
{
  // A layer not used before ends at 0, so its first element starts there.
  if (ends_.size () <= layer)
    ends_.resize (layer + 1, 0);
  uint64_t end = ends_[layer];
  if (!start) {
    // An overlap longer than the layer would start before 0, so it is refused.
    if (overlap && *overlap > end)
      return std::nullopt;
    start = end - overlap.value_or (0);
  }
  constexpr uint64_t kMaxTime = uint64_t (std::numeric_limits<int64_t>::max ());
  // Compares with the room left instead of adding first, so the sum cannot overflow.
  if (*start > kMaxTime || duration > kMaxTime - *start)
    return std::nullopt;
  // An element placed inside the layer does not pull its end back: with an end of 10, a start of 2
  // and duration 3 leave 10.
  ends_[layer] = std::max (end, *start + duration);
  return start;
}

} // namespace vok::core
