/*
 * Runs clamped_curve over a table of curves and stretches and compares each result point by point,
 * times exactly and values within 1e-9. A further test clamps a result again over the same stretch
 * and wants it back unchanged. The last one gives curve_changes pairs of curves, before and after,
 * and checks which times it removes and which values it sets.
 */
#include "vok/core/curve-clamp.h"

#include <gtest/gtest.h>

namespace vok::core {
namespace {

using Curve = std::vector<CurvePoint>;

struct ClampCase {
  const char *what;
  Curve points;
  Time start, end;
  Curve expected;
};

class CurveClampTest : public testing::TestWithParam<ClampCase> {};

TEST_P (CurveClampTest, Clamps)
{
  const ClampCase &c = GetParam ();
  Curve got = clamped_curve (c.points, c.start, c.end);
  // Stops the case on a count mismatch, since the loop below indexes both curves by the result's
  // size.
  ASSERT_EQ (got.size (), c.expected.size ()) << c.what;
  for (size_t i = 0; i < got.size (); i++) {
    EXPECT_EQ (got[i].time, c.expected[i].time) << c.what << " #" << i;
    EXPECT_NEAR (got[i].value, c.expected[i].value, 1e-9) << c.what << " #" << i;
  }
}

// An edge between two values takes the value on the line between them: 3 gives 0.7 + 0.3 * 2 / 6 =
// 0.8 in the first row. With several values past the end the line runs to the last of them: from
// 11.0 at 7 to 14.0 at 19, so 13 gets 11 + 3 * 6 / 12 = 12.5, and the 16.0 at 17 plays no part.
INSTANTIATE_TEST_SUITE_P (Rule, CurveClampTest,
    testing::Values (ClampCase{"both edges inside segments", {{1, 0.7}, {7, 1.0}, {15, 0.2}}, 3, 11,
                         {{3, 0.8}, {7, 1.0}, {11, 0.6}}},
        ClampCase{"the stretch is the curve's", {{9, 12.0}, {17, 16.0}, {25, 8.0}}, 9, 25,
            {{9, 12.0}, {17, 16.0}, {25, 8.0}}},
        ClampCase{"wider at both ends extends the outer segments", {{9, 12.0}, {17, 16.0}, {25, 8.0}}, 7, 27,
            {{7, 11.0}, {17, 16.0}, {27, 6.0}}},
        ClampCase{"wider end past the last value", {{5, 0.9}, {7, 1.0}, {11, 0.6}}, 5, 17,
            {{5, 0.9}, {7, 1.0}, {17, 0.0}}},
        ClampCase{"two values past the end: the line to the last", {{7, 11.0}, {17, 16.0}, {19, 14.0}}, 7, 13,
            {{7, 11.0}, {13, 12.5}}},
        ClampCase{"a value exactly at the end stays", {{7, 11.0}, {11, 5.0}, {19, 14.0}}, 7, 11,
            {{7, 11.0}, {11, 5.0}}},
        ClampCase{"every value before the start leaves one", {{1, 1.0}, {3, 2.0}}, 5, 9, {{5, 3.0}}},
        ClampCase{"every value after the end", {{10, 1.0}, {12, 2.0}}, 2, 4, {{2, -3.0}, {4, -2.0}}},
        ClampCase{"one value moves to the nearer edge", {{20, 1.5}}, 2, 4, {{4, 1.5}}},
        ClampCase{"one value inside stays", {{3, 1.5}}, 2, 4, {{3, 1.5}}}, ClampCase{"nothing bound", {}, 2, 4, {}},
        ClampCase{"an empty stretch", {{0, 0.0}, {10, 10.0}}, 5, 5, {{5, 5.0}}}));

TEST (CurveClamp, ClampingTwiceChangesNothing)
{
  Curve once = clamped_curve ({{1, 0.7}, {7, 1.0}, {15, 0.2}, {30, 3.0}}, 3, 20);
  EXPECT_EQ (clamped_curve (once, 3, 20), once);
}

// Each value that goes is removed once, each new or changed value set once,
// and the values the clamp keeps are left alone.
TEST (CurveClamp, ChangesTouchOnlyTheValuesThatChange)
{
  struct Case {
    const char *what;
    Curve before, after;
    std::vector<Time> removed;
    Curve set;
  };
  // A time that is in both curves with another value is set but not removed, as 11 going from 0.6
  // to 0.5.
  const Case cases[] = {
      {"the same curve", {{1, 1.0}, {5, 2.0}}, {{1, 1.0}, {5, 2.0}}, {}, {}},
      {"edges replaced", {{1, 0.7}, {7, 1.0}, {15, 0.2}}, {{3, 0.8}, {7, 1.0}, {11, 0.6}}, {1, 15},
          {{3, 0.8}, {11, 0.6}}},
      {"a value at the same time changes", {{5, 0.9}, {7, 1.0}, {11, 0.6}}, {{5, 0.9}, {7, 1.0}, {11, 0.5}}, {},
          {{11, 0.5}}},
      {"values gone past the end", {{7, 11.0}, {17, 16.0}, {19, 14.0}}, {{7, 11.0}, {13, 12.5}}, {17, 19},
          {{13, 12.5}}},
      {"from nothing", {}, {{2, 1.0}}, {}, {{2, 1.0}}},
  };
  for (const Case &c : cases) {
    CurveChanges changes = curve_changes (c.before, c.after);
    EXPECT_EQ (changes.removed, c.removed) << c.what;
    EXPECT_EQ (changes.set, c.set) << c.what;
  }
}

} // namespace
} // namespace vok::core
