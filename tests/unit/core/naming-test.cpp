#include "vok/core/naming.h"

#include <gtest/gtest.h>

using namespace vok::core;

TEST (NamePrefix, DropsTheLibraryPrefixAndLowersTheCase)
{
  EXPECT_EQ (name_prefix_of_type ("VOKTestClip"), "testclip");
  EXPECT_EQ (name_prefix_of_type ("VOKVideoTestSource"), "videotestsource");
  EXPECT_EQ (name_prefix_of_type ("GstBin"), "gstbin");
}

struct ParseCase {
  const char *name;
  bool automatic;
  const char *prefix;
  uint64_t number;
};

void
PrintTo (const ParseCase &c, std::ostream *os)
{
  *os << c.name;
}

class ParseName : public testing::TestWithParam<ParseCase> {};

TEST_P (ParseName, SplitsLettersFromTheTrailingNumber)
{
  const ParseCase &c = GetParam ();
  auto parsed = parse_automatic_name (c.name);
  ASSERT_EQ (parsed.has_value (), c.automatic) << c.name;
  if (parsed) {
    EXPECT_EQ (parsed->first, c.prefix);
    EXPECT_EQ (parsed->second, c.number);
  }
}

INSTANTIATE_TEST_SUITE_P (Names, ParseName,
    testing::Values (ParseCase{"testclip0", true, "testclip", 0}, ParseCase{"testclip42", true, "testclip", 42},
        ParseCase{"Something I want!", false, "", 0}, ParseCase{"testclip", false, "", 0},
        ParseCase{"123", false, "", 0}, ParseCase{"clip99999999999999999999", false, "", 0}));

// One step of a renaming story: the element's current name and the name
// asked for (nullptr: a new element, or no particular name), with the name
// that results.
struct Step {
  const char *current;
  const char *requested;
  bool new_element;
  const char *expected;
};

TEST (NameCounters, FollowTheRenamingRules)
{
  const Step story[] = {
      {"", nullptr, true, "testclip0"},
      {"", nullptr, true, "testclip1"},
      {"testclip1", "testclip1", false, "testclip1"}, // its own name stays
      {"testclip0", "testclip1", false, "testclip2"}, // a taken number gives a fresh one
      {"testclip1", "testclip4", false, "testclip4"}, // a higher number is kept ...
      {"", nullptr, true, "testclip5"},               // ... and counting goes on after it
      {"testclip5", nullptr, false, "testclip6"},     // no name asked: a fresh one
      {"", nullptr, true, "testclip7"},
      {"testclip7", "testclip5", false, "testclip8"}, // handed out before, even if free now
      {"", nullptr, true, "testclip9"},
      {"testclip10", "Something I want!", false, "Something I want!"},
  };
  NameCounters counters;
  for (const Step &step : story) {
    std::string name = step.new_element
        ? counters.fresh ("testclip")
        : counters.resolve ("testclip", step.current,
              step.requested ? std::optional<std::string> (step.requested) : std::nullopt);
    EXPECT_EQ (name, step.expected) << "asking " << (step.requested ? step.requested : "(none)");
  }
}

TEST (NameCounters, CountPerPrefixAndResetToZero)
{
  NameCounters counters;
  EXPECT_EQ (counters.fresh ("testclip"), "testclip0");
  EXPECT_EQ (counters.fresh ("effect"), "effect0");
  EXPECT_EQ (counters.fresh ("testclip"), "testclip1");
  EXPECT_EQ (counters.resolve ("effect", "effect0", std::string ("testclip7")), "testclip7");
  EXPECT_EQ (counters.fresh ("testclip"), "testclip8");
  counters.reset ();
  EXPECT_EQ (counters.fresh ("testclip"), "testclip0");
}
