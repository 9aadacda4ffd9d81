/*
 * Checks time ranges given as a start and a duration, whose end is not part of the range. A few
 * properties are asserted at compile time, so breaking them stops the build. Relations,
 * combinations and signed conversions come from tables, and each test loops over its rows with a
 * trace that names the failing one. Since the checks are EXPECTs, a bad row does not hide those
 * after it.
 */
#include "time-range.h"

#include <gtest/gtest.h>

namespace {

using common::TimeRange;

// Usable where only constant expressions are.
static_assert (TimeRange{10, 5}.end () == 15);
static_assert (common::overlaps ({0, 10}, {5, 10}));
// The operand of noexcept is not evaluated, so this checks the promise of hull and not its result.
static_assert (noexcept (common::hull ({}, {})));

// The rows are filled by position, so the flags must keep the order of the table's columns. In a
// picture '[' is a start and ')' an open end.
struct RelationCase {
  const char *picture;
  TimeRange a, b;
  bool before, meets, touches, overlaps, starts_together, inside, overlaps_end;
};

// Each relation of a against b, over the ways two ranges can lie.
const RelationCase kRelations[] = {
    // picture                       a          b          bef    meets  touch  over   start  inside endov
    {"[a )  [b )", {0, 10}, {20, 10}, true, false, false, false, false, false, false},
    {"[b )  [a )", {20, 10}, {0, 10}, false, false, false, false, false, false, false},
    {"[a )[b )", {0, 10}, {10, 10}, false, true, true, false, false, false, false},
    {"[b )[a )", {10, 10}, {0, 10}, false, false, true, false, false, false, false},
    {"[a [b a) b)", {0, 10}, {5, 10}, false, false, false, true, false, false, true},
    {"[b [a b) a)", {5, 10}, {0, 10}, false, false, false, true, false, false, false},
    {"[a = b)", {0, 10}, {0, 10}, false, false, false, true, true, true, false},
    {"[a ) in [b   )", {0, 5}, {0, 10}, false, false, false, true, true, true, false},
    {"[b [a a) b)", {2, 5}, {0, 10}, false, false, false, true, false, true, false},
    {"[b [a a)b) equal ends", {5, 5}, {0, 10}, false, false, false, true, false, true, false},
    {"[a [b b) a)", {0, 10}, {2, 5}, false, false, false, true, false, false, false},
    {"empty a inside b", {5, 0}, {0, 10}, false, false, false, false, false, true, false},
    {"empty a at b's start", {0, 0}, {0, 10}, false, true, true, false, true, true, false},
    {"empty a at b's end", {10, 0}, {0, 10}, false, false, true, false, false, true, false},
};

// Most relations depend on the order of a and b: {0, 10} meets {10, 10}, but swapped they only
// touch. An empty range overlaps nothing, yet can be inside, as {5, 0} is in {0, 10}.
TEST (TimeRange, Relations)
{
  for (const RelationCase &c : kRelations) {
    SCOPED_TRACE (c.picture);
    EXPECT_EQ (common::before (c.a, c.b), c.before);
    EXPECT_EQ (common::meets (c.a, c.b), c.meets);
    EXPECT_EQ (common::touches (c.a, c.b), c.touches);
    EXPECT_EQ (common::overlaps (c.a, c.b), c.overlaps);
    EXPECT_EQ (common::overlaps (c.b, c.a), c.overlaps) << "overlapping is symmetric";
    EXPECT_EQ (common::starts_together (c.a, c.b), c.starts_together);
    EXPECT_EQ (common::inside (c.a, c.b), c.inside);
    EXPECT_EQ (common::overlaps_end (c.a, c.b), c.overlaps_end);
  }
}

struct CombineCase {
  const char *picture;
  TimeRange a, b, intersection, hull;
};

// Ranges that share nothing intersect in an empty range at the later start: {0, 10} and {20, 10}
// give {20, 0}. Their hull includes the gap, hence {0, 30}.
const CombineCase kCombinations[] = {
    {"[a [b a) b)", {0, 10}, {5, 10}, {5, 5}, {0, 15}},
    {"[b [a a) b)", {2, 5}, {0, 10}, {2, 5}, {0, 10}},
    {"[a )[b )", {0, 10}, {10, 10}, {10, 0}, {0, 20}},
    {"[a )  [b )", {0, 10}, {20, 10}, {20, 0}, {0, 30}},
    {"[b )  [a )", {20, 10}, {0, 10}, {20, 0}, {0, 30}},
};

TEST (TimeRange, IntersectionAndHull)
{
  for (const CombineCase &c : kCombinations) {
    SCOPED_TRACE (c.picture);
    EXPECT_EQ (common::intersection (c.a, c.b), c.intersection);
    EXPECT_EQ (common::hull (c.a, c.b), c.hull);
  }
}

TEST (TimeRange, EdgesAndContainment)
{
  constexpr TimeRange r = TimeRange::between (10, 30);
  EXPECT_EQ (r, (TimeRange{10, 20}));
  EXPECT_EQ (TimeRange::between (30, 10), (TimeRange{30, 0})) << "an end before the start is empty";
  EXPECT_FALSE (r.contains (9));
  EXPECT_TRUE (r.contains (10));
  EXPECT_TRUE (r.contains (29));
  EXPECT_FALSE (r.contains (30)) << "the end is open";
  EXPECT_FALSE ((TimeRange{10, 0}).contains (10)) << "an empty range holds nothing";
  // A shift moves the start and keeps the duration: 10 - 5 = 5, while 10 - 50 would be -40 and
  // becomes 0, both still 20 long.
  EXPECT_EQ (r.shifted (-5), (TimeRange{5, 20}));
  EXPECT_EQ (r.shifted (-50), (TimeRange{0, 20})) << "a shift before 0 stops there";
}

struct ConversionCase {
  common::Time time;
  common::TimeDiff as_signed;
};

// Values past the largest signed time, kNoTime among them, are held at INT64_MAX instead of
// wrapping.
const ConversionCase kConversions[] = {
    {0, 0},
    {1, 1},
    {common::kMaxSignedTime, INT64_MAX},
    {common::kMaxSignedTime + 1, INT64_MAX},
    {common::kNoTime, INT64_MAX},
};

TEST (TimeRange, SignedConversions)
{
  for (const ConversionCase &c : kConversions) {
    SCOPED_TRACE (c.time);
    EXPECT_EQ (common::to_signed (c.time), c.as_signed) << "no time turns negative";
  }
  // The way back clamps too: a negative value becomes 0, so is_time is what tells -1 from a real
  // 0.
  EXPECT_EQ (common::to_time (-1), 0u);
  EXPECT_EQ (common::to_time (INT64_MAX), common::kMaxSignedTime);
  EXPECT_FALSE (common::is_time (-1));
  EXPECT_TRUE (common::is_time (0));
  // The result is the second argument minus the first: 10 - 30 = -20.
  EXPECT_EQ (common::difference (30, 10), -20);
  EXPECT_EQ (common::difference (10, 30), 20);
}

} // namespace
