// The structure text subset: what the metas writer produces passes, anything
// GStreamer's parser would retry, choke on or log about is refused, and
// hostile texts cost time linear in their length.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vok/core/structure-text.h"

namespace {

using vok::core::check_structure_run;

// Stands in for the check of types and values and lets everything through, so a refusal in the
// tests that use it comes from the form of the text.
std::optional<std::string>
accept_all (std::string_view, std::string_view)
{
  return std::nullopt;
}

// A run is one or more structures separated by semicolons, with an optional one at the end. Blanks
// may surround names, types and values. The marker list is not nested syntax here but an ordinary
// quoted string with its special characters escaped.
const char *const accepted_runs[] = {
    "metas",
    "metas;",
    "  metas, a=(int)1;  ",
    "metas, a=(int)-2147483648, b=(double)1e-300, c=(string)\"x \\\" y\\\\\";",
    "metas, d=(date)2012-01-01, t=(datetime)1973-11-29T21:33:09Z;",
    "metas,a = ( int ) 1 ,b=(s)\"\"",
    "metas, a-b_c+d/e:f.g=(int)1;",
    "marker-list, flags=(uint)1; marker, position=(guint64)10; metas;",
    "metas, l=(VOKMarkerList)\"marker-list\\,\\ flags\\=\\(uint\\)0\\;\";",
    "metas, s=(string)\"\\[\\[\\[\";",
};

TEST (StructureText, AcceptsTheWrittenForm)
{
  for (const char *text : accepted_runs)
    EXPECT_EQ (check_structure_run (text, accept_all), std::nullopt) << text;
}

// Among the rules shown: each field needs a type in parentheses, lists and ranges are refused even
// with one, and an escaped quote does not close a string. One closing semicolon is fine, but a
// second is not.
const char *const refused_runs[] = {
    "",
    "   ",
    ";",
    ",",
    "-m",
    "9metas",
    "\"metas\"",
    "metas,",
    "metas, a",
    "metas, a=",
    "metas, a=1",
    "metas, a=(int)",
    "metas, a=(int",
    "metas, a=()1",
    "metas, =(int)1",
    "metas, a=(int)1 b",
    "metas, a=(int)1, b",
    "metas a=(int)1",
    "metas, a=(string)\"abc",
    "metas, a=(string)\"ab\\\"",
    "metas, a=(string)\"ab\\",
    "metas, a=(string)\"ab\"cd",
    "metas, a=(int)[1, 2]",
    "metas, a=[[[[",
    "metas, a=(int){ 1, 2 }",
    "metas, a=(int)< 1, 2 >",
    "metas, a=(structure)[s, b=(int)1]",
    "metas, a=(int)1;;",
    "metas, a=(int)1 metas",
};

TEST (StructureText, RefusesAnythingElseWithAReason)
{
  for (const char *text : refused_runs) {
    auto refused = check_structure_run (text, accept_all);
    // Has to be an ASSERT, as the next line dereferences the result.
    ASSERT_TRUE (refused) << text;
    EXPECT_FALSE (refused->empty ()) << text;
  }
}

TEST (StructureText, RefusesANulByte)
{
  std::string text ("metas, a=(string)\"a\0b\";", 24);
  EXPECT_TRUE (check_structure_run (text, accept_all));
}

TEST (StructureText, RefusesTextsOverTheLengthLimit)
{
  // Well formed apart from its length, which exceeds the limit by 19 bytes: 18 before the run of x
  // and the closing quote.
  std::string text = "metas, a=(string)\"" + std::string (vok::core::kMaxStructureTextLength, 'x') + "\"";
  EXPECT_TRUE (check_structure_run (text, accept_all));
}

// The check gets each field's type without its parentheses and the value as written, quotes
// included.
TEST (StructureText, HandsEachFieldToTheCheckAndPassesItsRefusalOn)
{
  std::vector<std::pair<std::string, std::string>> seen;
  auto record = [&] (std::string_view type, std::string_view value) -> std::optional<std::string> {
    seen.emplace_back (type, value);
    if (type == "bad")
      return "not a known type";
    return std::nullopt;
  };

  EXPECT_EQ (check_structure_run ("metas, a=(int)1, b=(string)\"x y\"", record), std::nullopt);
  EXPECT_EQ (seen, (std::vector<std::pair<std::string, std::string>>{{"int", "1"}, {"string", "\"x y\""}}));

  auto refused = check_structure_run ("metas, a=(int)1, b=(bad)2, c=(int)3", record);
  ASSERT_TRUE (refused);
  // Searched for rather than compared, so the parser may add its own words around the reason.
  EXPECT_NE (refused->find ("not a known type"), std::string::npos) << *refused;
}

// Long runs of the characters GStreamer's parser recurses on or rescans: a
// scan that went back over them would not finish within the test's timeout.
TEST (StructureText, RefusesMegabytesOfHostileText)
{
  // Each text is a mebibyte or a little more and has a flaw that must be refused.
  const size_t n = 1u << 20;
  const std::string texts[] = {
      "metas, a=" + std::string (n, '['),
      "metas, a=(string)\"" + std::string (n, '\\'),
      "metas" + std::string (n, ' ') + "x",
      "metas, a=(int)" + std::string (n, '1') + "[",
      [&] {
        // About a hundred thousand good fields, with the flaw only in the trailing comma, so the
        // form alone gives no earlier reason to stop.
        std::string s = "metas";
        while (s.size () < n)
          s += ", a=(int)1";
        return s + ",";
      }(),
  };
  // The message shows just the first 40 characters, or a failure would print a megabyte.
  for (const std::string &text : texts)
    EXPECT_TRUE (check_structure_run (text, accept_all)) << text.substr (0, 40);
}

} // namespace
