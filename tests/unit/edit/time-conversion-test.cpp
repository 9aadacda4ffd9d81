/*
 * Checks the arithmetic that maps a time on the timeline to a time inside a clip and back, and the
 * one that turns a frame number into a time. One table feeds both directions: each row gives a
 * timing, a timeline time and the internal time expected, and the second test runs the row
 * backwards. Results that do not exist come back as empty optionals, which are flattened to kNone
 * so that they compare as plain numbers.
 */
#include "vok/core/time-conversion.h"

#include <gtest/gtest.h>

namespace {

using vok::core::ChildTiming;
using vok::core::Time;

constexpr Time kSecond = 1000000000;
constexpr Time kNone = ~Time (0);

// An actual result equal to kNone would look like an empty one, so no row may use that value as a
// real time.
Time
value_or_none (std::optional<Time> time)
{
  return time ? *time : kNone;
}

// The timing holds start, in-point and rate, and internal = in-point + (timeline - start) * rate.
// With start 10 s, in-point 13 s and rate 0.5, timeline 15 s gives 13 + 5 * 0.5 = 15.5 s.
struct ConversionCase {
  ChildTiming timing;
  Time timeline;
  Time internal; // kNone: the timeline time maps below 0
};

class Conversion : public ::testing::TestWithParam<ConversionCase> {};

TEST_P (Conversion, TimelineToInternal)
{
  const ConversionCase &c = GetParam ();
  EXPECT_EQ (value_or_none (vok::core::internal_from_timeline (c.timing, c.timeline)), c.internal);
}

TEST_P (Conversion, InternalToTimelineAndBack)
{
  const ConversionCase &c = GetParam ();
  // There is no internal time to map back from. Where the rate rounds, the way back must still
  // land on the original: 3 * 1.5 = 4.5 becomes 5, and 5 / 1.5 = 3.33 becomes 3.
  if (c.internal == kNone)
    return;
  EXPECT_EQ (value_or_none (vok::core::timeline_from_internal (c.timing, c.internal)), c.timeline);
}

INSTANTIATE_TEST_SUITE_P (Rates, Conversion,
    ::testing::Values (
        /* Unit rate: a shift by in-point minus start, either side of the clip. */
        ConversionCase{{20 * kSecond, 13 * kSecond, 1.0}, 25 * kSecond, 18 * kSecond},
        ConversionCase{{20 * kSecond, 13 * kSecond, 1.0}, 130 * kSecond, 123 * kSecond},
        ConversionCase{{20 * kSecond, 13 * kSecond, 1.0}, 7 * kSecond, 0},
        ConversionCase{{20 * kSecond, 13 * kSecond, 1.0}, 7 * kSecond - 1, kNone},
        /* Slow and fast rates stay exact to the nanosecond. */
        ConversionCase{{10 * kSecond, 13 * kSecond, 0.5}, 15 * kSecond, 15 * kSecond + kSecond / 2},
        ConversionCase{{10 * kSecond, 13 * kSecond, 0.5}, 5 * kSecond, 10 * kSecond + kSecond / 2},
        ConversionCase{{20 * kSecond, 7 * kSecond, 0.25}, 25 * kSecond, 8 * kSecond + kSecond / 4},
        ConversionCase{{20 * kSecond, 13 * kSecond, 8.0}, 130 * kSecond, 893 * kSecond},
        ConversionCase{{20 * kSecond, 13 * kSecond, 8.0}, 5 * kSecond, kNone}, ConversionCase{{0, 0, 3.0}, 1, 3},
        /* An odd rate rounds to the nearest nanosecond. */
        ConversionCase{{0, 0, 1.5}, 3, 5}));

TEST (Conversion, TimelineBelowZeroIsNone)
{
  ChildTiming timing{10 * kSecond, 13 * kSecond, 1.0};
  // 2 - 13 + 10 is -1 s, below the timeline's zero; one second later gives exactly 0, which is
  // valid.
  EXPECT_EQ (value_or_none (vok::core::timeline_from_internal (timing, 2 * kSecond)), kNone);
  EXPECT_EQ (value_or_none (vok::core::timeline_from_internal (timing, 3 * kSecond)), 0u);
  // A rate of 0 has no inverse, so there is no result even for a time that is otherwise fine.
  EXPECT_EQ (value_or_none (vok::core::timeline_from_internal ({0, 0, 0.0}, kSecond)), kNone);
}

TEST (FrameTime, ExactAndRoundedDown)
{
  EXPECT_EQ (value_or_none (vok::core::frame_time (390, 30, 1)), 13 * kSecond);
  EXPECT_EQ (value_or_none (vok::core::frame_time (1, 30, 1)), 33333333u);
  // The arguments are frame, rate numerator and rate denominator: 1001 * 1001 / 30000 s is
  // 33.4000333333... s, cut off and not rounded up.
  EXPECT_EQ (value_or_none (vok::core::frame_time (1001, 30000, 1001)), 33400033333u);
  EXPECT_EQ (value_or_none (vok::core::frame_time (0, 25, 1)), 0u);
  EXPECT_EQ (value_or_none (vok::core::frame_time (1, 0, 1)), kNone);
  // The frame count times a second in nanoseconds does not fit 64 bits, and the overflow must give
  // no result rather than a wrapped one.
  EXPECT_EQ (value_or_none (vok::core::frame_time (~std::uint64_t (0), 1, 1)), kNone);
}

} // namespace
