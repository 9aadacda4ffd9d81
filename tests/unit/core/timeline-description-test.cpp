/*
 * Checks the one-line text form of a timeline: words such as +clip open a command, and the words
 * after it give its subject and key=value options. Parsing yields either a list of commands or one
 * error that names the word at fault, so the tests look at the error before they touch the
 * commands. Reading of times, quoting of words and placing of clips on layers are also checked on
 * their own. Times are nanoseconds throughout, and an empty optional means not given or refused.
 */
#include "vok/core/timeline-description.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace vok::core;

namespace {

constexpr uint64_t S = 1000000000;

struct SecondsCase {
  const char *text;
  std::optional<uint64_t> ns;
};

void
PrintTo (const SecondsCase &c, std::ostream *os)
{
  *os << '"' << c.text << '"';
}

class Seconds : public testing::TestWithParam<SecondsCase> {};

TEST_P (Seconds, ReadsDecimalSecondsExactly)
{
  EXPECT_EQ (parse_seconds (GetParam ().text), GetParam ().ns);
}

// Up to nine digits may stand on each side of the point, which keeps every accepted time a whole
// number of nanoseconds: 0.000000001 is 1, while one more decimal or 1000000000 is refused. Digits
// are required on both sides of a point, and signs, exponents and blanks are not taken.
INSTANTIATE_TEST_SUITE_P (Times, Seconds,
    testing::Values (SecondsCase{"0", 0}, SecondsCase{"5", 5 * S}, SecondsCase{"1.5", S + S / 2},
        SecondsCase{"0.000000001", 1}, SecondsCase{"2.1", 2 * S + 100000000},
        SecondsCase{"999999999.999999999", 999999999 * S + 999999999}, SecondsCase{"1000000000", std::nullopt},
        SecondsCase{"0.0000000001", std::nullopt}, SecondsCase{"", std::nullopt}, SecondsCase{".5", std::nullopt},
        SecondsCase{"5.", std::nullopt}, SecondsCase{"-1", std::nullopt}, SecondsCase{"1e3", std::nullopt},
        SecondsCase{"1.2.3", std::nullopt}, SecondsCase{" 1", std::nullopt}));

TEST (Description, ReadsEveryCommandWithItsOptions)
{
  ParsedDescription parsed = parse_description (
      "+track video +track audio "
      "+clip file:///a.ogg inpoint=1 duration=5 layer=1 name=first +effect agingtv name=old "
      "+test-clip blue duration=3 start=0.5 +transition crossfade duration=0.25 "
      "+title \"Hello \\\"world\\\"\" duration=2");
  // The message is evaluated only on failure, when the error is set, so dereferencing it here is
  // sound. Stopping also keeps the indexing below within the list.
  ASSERT_FALSE (parsed.error) << describe_error (*parsed.error);
  ASSERT_EQ (parsed.commands.size (), 7u);

  const DescriptionCommand &video = parsed.commands[0];
  EXPECT_EQ (video.kind, DescriptionCommandKind::Track);
  EXPECT_EQ (video.track_type, DescriptionTrackType::Video);
  EXPECT_EQ (parsed.commands[1].track_type, DescriptionTrackType::Audio);

  const DescriptionCommand &clip = parsed.commands[2];
  EXPECT_EQ (clip.kind, DescriptionCommandKind::Clip);
  EXPECT_EQ (clip.subject, "file:///a.ogg");
  EXPECT_EQ (clip.inpoint, S);
  EXPECT_EQ (clip.duration, 5 * S);
  // A start that was not given stays empty instead of becoming 0, so that it can still be told
  // from an explicit start=0.
  EXPECT_EQ (clip.start, std::nullopt);
  EXPECT_EQ (clip.layer, 1u);
  EXPECT_EQ (clip.name, "first");
  // Words are counted from 1 over the whole text: the two +track commands take words 1 to 4, so
  // +clip is word 5 and its URI word 6.
  EXPECT_EQ (clip.word, 5u);
  EXPECT_EQ (clip.subject_word, 6u);

  EXPECT_EQ (parsed.commands[3].kind, DescriptionCommandKind::Effect);
  EXPECT_EQ (parsed.commands[3].subject, "agingtv");
  EXPECT_EQ (parsed.commands[3].name, "old");

  const DescriptionCommand &test = parsed.commands[4];
  EXPECT_EQ (test.subject, "blue");
  EXPECT_EQ (test.start, S / 2);
  // Back to the default of 0 although the clip before is on layer 1: a layer carries over only
  // across a transition.
  EXPECT_EQ (test.layer, 0u);

  EXPECT_EQ (parsed.commands[5].kind, DescriptionCommandKind::Transition);
  EXPECT_EQ (parsed.commands[5].duration, S / 4);

  const DescriptionCommand &title = parsed.commands[6];
  EXPECT_EQ (title.kind, DescriptionCommandKind::Title);
  EXPECT_EQ (title.subject, "Hello \"world\"");
  EXPECT_EQ (title.layer, 0u) << "a clip after a transition stays on the layer before it";
}

TEST (Description, AClipAfterATransitionTakesTheLayerBeforeIt)
{
  ParsedDescription parsed = parse_description (
      "+test-clip red duration=2 layer=3 +transition crossfade +test-clip blue duration=2");
  ASSERT_FALSE (parsed.error);
  // The blue clip names no layer and would be on 0 by default; the transition makes it take the
  // red clip's 3.
  EXPECT_EQ (parsed.commands[2].layer, 3u);
}

TEST (Description, QuotedWordsAreNeverCommands)
{
  // After C++ unescaping, the second title is two backslashes in quotes, which read as one.
  ParsedDescription parsed = parse_description ("+title \"+1\" duration=1 +title \"\\\\\" duration=1");
  ASSERT_FALSE (parsed.error) << describe_error (*parsed.error);
  EXPECT_EQ (parsed.commands[0].subject, "+1");
  EXPECT_EQ (parsed.commands[1].subject, "\\");
}

struct ErrorCase {
  const char *description;
  // Counts from 1; 0 marks a fault of the text as a whole, with no word to point at.
  size_t word;
  // The word after unquoting, so an unclosed quote shows all it swallowed, such as Hello
  // duration=1.
  const char *text;
  const char *message;
};

void
PrintTo (const ErrorCase &c, std::ostream *os)
{
  *os << '"' << c.description << '"';
}

class Malformed : public testing::TestWithParam<ErrorCase> {};

TEST_P (Malformed, NamesTheWordAtFault)
{
  const ErrorCase &c = GetParam ();
  ParsedDescription parsed = parse_description (c.description);
  ASSERT_TRUE (parsed.error);
  // One error discards the commands read before it too, as in a good +track followed by a
  // misplaced +effect.
  EXPECT_TRUE (parsed.commands.empty ());
  EXPECT_EQ (parsed.error->word, c.word);
  EXPECT_EQ (parsed.error->text, c.text);
  EXPECT_EQ (parsed.error->message, c.message);
  // With word 0 there is no position to check, and in an empty description no offset could be
  // below the length.
  if (c.word > 0) {
    ASSERT_LT (parsed.error->offset, strlen (c.description));
    EXPECT_NE (c.description[parsed.error->offset], ' ') << "the offset is the word's first byte";
  }
}

// A bad option is blamed on its own word, a missing one on its command: layer=1 without a duration
// names word 1. A bare command word is not taken as a subject, so +clip followed by +test-clip
// lacks its URI. A transition needs a clip as the very next command; an effect there does not do.
// In the last case +transition is word 4 and the second +test-clip word 6, which makes its layer=2
// word 9.
INSTANTIATE_TEST_SUITE_P (Errors, Malformed,
    testing::Values (ErrorCase{"", 0, "", "the description is empty"},
        ErrorCase{" \t\n ", 0, "", "the description is empty"},
        ErrorCase{"clip file:///a", 1, "clip", "expected a command such as +clip"},
        ErrorCase{"+clap file:///a", 1, "+clap", "unknown command"},
        ErrorCase{"+clip", 1, "+clip", "+clip needs URI after it"},
        ErrorCase{"+clip +test-clip blue duration=1", 1, "+clip", "+clip needs URI after it"},
        ErrorCase{"+title \"\" duration=1", 2, "", "+title needs a non-empty TEXT"},
        ErrorCase{"+title \"Hello duration=1", 2, "Hello duration=1", "a double quote is not closed"},
        ErrorCase{"+test-clip blue durtion=5", 3, "durtion=5", "unknown option \"durtion\" for +test-clip"},
        ErrorCase{"+test-clip blue 5", 3, "5", "expected key=value or a new command after +test-clip"},
        ErrorCase{"+test-clip blue duration=five", 3, "duration=five", "\"five\" is not a time in seconds"},
        ErrorCase{"+test-clip blue duration=0", 3, "duration=0", "a duration must be longer than 0"},
        ErrorCase{"+test-clip blue duration=-1", 3, "duration=-1", "\"-1\" is not a time in seconds"},
        ErrorCase{"+test-clip blue duration=1 duration=2", 4, "duration=2", "option \"duration\" given twice"},
        ErrorCase{"+test-clip blue layer=1001", 3, "layer=1001", "\"1001\" is not a layer from 0 to 1000"},
        ErrorCase{"+test-clip blue layer=x", 3, "layer=x", "\"x\" is not a layer from 0 to 1000"},
        ErrorCase{"+test-clip blue name=", 3, "name=", "a name cannot be empty"},
        ErrorCase{"+title Hi inpoint=1", 3, "inpoint=1", "unknown option \"inpoint\" for +title"},
        ErrorCase{"+test-clip blue layer=1", 1, "+test-clip", "+test-clip needs duration="},
        ErrorCase{"+title Hi", 1, "+title", "+title needs duration="},
        ErrorCase{"+track both", 2, "both", "a track is audio or video"},
        ErrorCase{"+effect agingtv", 1, "+effect", "+effect needs a clip before it"},
        ErrorCase{"+track video +effect agingtv", 3, "+effect", "+effect needs a clip before it"},
        ErrorCase{"+transition crossfade +test-clip blue duration=1", 1, "+transition",
            "+transition needs a clip before it"},
        ErrorCase{"+test-clip blue duration=1 +transition crossfade", 4, "+transition",
            "+transition needs a clip after it"},
        ErrorCase{"+test-clip blue duration=1 +transition crossfade +effect agingtv", 4, "+transition",
            "+transition needs a clip after it"},
        ErrorCase{"+test-clip blue duration=1 +transition crossfade +test-clip red duration=1 layer=2", 9, "layer=2",
            "a transition joins two clips of one layer"}));

TEST (Description, HostileBytesGiveAnErrorOrCommands)
{
  // Every prefix of a valid description, and bytes the tokenizer treats
  // specially, either parse or name a word inside the text.
  std::string text = "+title \"a\\\"b\" duration=1 +effect \"x \\\\ y\" +transition c +title z duration=9";
  // The explicit length keeps the leading NUL byte, at which a plain C string would end.
  text += std::string ("\0\xff\"\\", 4);
  // Runs to the full size, so the empty and the whole text are both tried. The views are cut
  // mid-text without a terminator, so the parser has to go by their length.
  for (size_t n = 0; n <= text.size (); n++) {
    ParsedDescription parsed = parse_description (std::string_view (text.data (), n));
    if (parsed.error) {
      // Equality is allowed, so an error may point just past the last byte of the prefix.
      EXPECT_LE (parsed.error->offset, n);
      EXPECT_TRUE (parsed.commands.empty ());
    }
  }
}

TEST (Description, QuotedWordsReadBackAsTheyWere)
{
  // Each word is quoted, put into a title and parsed again, and has to come back unchanged.
  for (const char *word : {"plain", "two words", "say \"hi\"", "back\\slash", "+lead space", "", "\t"}) {
    std::string description = "+title " + quote_description_word (word) + " duration=1";
    ParsedDescription parsed = parse_description (description);
    // The empty word cannot make the round trip, since a title needs text; its refusal is checked
    // instead.
    if (!*word) {
      ASSERT_TRUE (parsed.error) << "an empty title is refused";
      continue;
    }
    ASSERT_FALSE (parsed.error) << word << ": " << describe_error (*parsed.error);
    EXPECT_EQ (parsed.commands[0].subject, word);
  }
  // A leading plus alone does not cause quoting, so a command word stays a command. The next lines
  // rely on this: they quote both words of a +clip command, and only the URI, with its blank, has
  // to be protected.
  EXPECT_EQ (quote_description_word ("+clip"), "+clip");
  ParsedDescription parsed = parse_description (
      quote_description_word ("+clip") + " " + quote_description_word ("file:///a b.ogg"));
  ASSERT_FALSE (parsed.error);
  EXPECT_EQ (parsed.commands[0].subject, "file:///a b.ogg");
}

TEST (Description, ErrorsReadWithTheirWordAndPosition)
{
  ParsedDescription parsed = parse_description ("+test-clip blue durtion=5");
  ASSERT_TRUE (parsed.error);
  // Words count from 1 but bytes from 0: +test-clip and a blank take 11 bytes, blue and a blank 5
  // more, so the third word is at byte 16.
  EXPECT_EQ (describe_error (*parsed.error),
      "word 3 \"durtion=5\" (at byte 16): unknown option \"durtion\" for +test-clip");
  // An error without a word reads as its message alone.
  EXPECT_EQ (describe_error (*parse_description ("").error), "the description is empty");
}

struct PlaceCase {
  unsigned layer;
  std::optional<uint64_t> start;
  uint64_t duration;
  // Set when a transition comes before the clip, to the length it shares with the layer's end.
  std::optional<uint64_t> overlap;
  std::optional<uint64_t> placed;
};

TEST (Placer, AppendsToTheLayerAndOverlapsAfterATransition)
{
  // One placer serves all rows, so they form a story: each depends on the layer ends that the
  // earlier ones left, and reordering them changes the results.
  DescriptionPlacer placer;
  // Layer 0 ends at 3 s, so an overlap of 1 s starts the next clip at 2 s and moves the end to 5
  // s. The explicit start at 10 s moves it to 11 s, the next clip to 12 s, and the one put at 1 s
  // leaves it there. Layer 1 ends at 2 s, so an overlap of 3 s would start before 0. In the last
  // row start plus duration passes INT64_MAX.
  const PlaceCase cases[] = {
      {0, std::nullopt, 3 * S, std::nullopt, 0},
      {0, std::nullopt, 3 * S, S, 2 * S},         // after a 1 s transition
      {1, std::nullopt, 2 * S, std::nullopt, 0},  // another layer starts at 0
      {0, 10 * S, S, std::nullopt, 10 * S},       // an explicit start wins
      {0, std::nullopt, S, std::nullopt, 11 * S}, // and moves the layer's end
      {0, 1 * S, S, std::nullopt, 1 * S},         // an earlier one does not
      {0, std::nullopt, S, std::nullopt, 12 * S},
      {2, std::nullopt, S, S, std::nullopt},     // an overlap on an empty layer
      {1, std::nullopt, S, 3 * S, std::nullopt}, // longer than the layer
      {3, uint64_t (INT64_MAX), 1, std::nullopt, std::nullopt},
  };
  for (const PlaceCase &c : cases)
    EXPECT_EQ (placer.place (c.layer, c.start, c.duration, c.overlap), c.placed)
        << "layer " << c.layer << " duration " << c.duration;
}

TEST (Grammar, HelpNamesEveryCommandAndOption)
{
  // Only these fragments are looked for, so the wording around them may change freely.
  std::string help = description_grammar_help ();
  for (const char *word : {"+clip URI", "+test-clip PATTERN", "+title TEXT", "+effect BIN", "+transition NICK",
           "+track audio|video", "start:", "inpoint:", "duration:", "layer:", "name:"})
    EXPECT_NE (help.find (word), std::string::npos) << word;
}

} // namespace
