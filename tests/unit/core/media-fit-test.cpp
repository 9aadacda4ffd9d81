/*
 * Runs two predicates over tables of cases: whether a media's frames match an output frame without
 * any change, and whether media is long enough to be relied on until a given time. Each table
 * feeds a parameterized suite whose body makes one call and compares the answer with the row's
 * expected one. The rows are independent of each other, so one can be added or dropped freely.
 */
#include "vok/core/media-fit.h"

#include <gtest/gtest.h>

namespace {

using vok::core::FrameShape;

// In order: width, height, rate as a fraction, pixel aspect as a fraction, interlaced. Rows that
// reuse it on one side differ only in what the other side spells out.
const FrameShape OUTPUT = {640, 480, 30, 1, 1, 1, false};

struct FitCase {
  const char *name;
  FrameShape media, output;
  bool fills;
};

// Printed by name: the test library would otherwise print the case's
// bytes, padding included.
void
PrintTo (const FitCase &c, std::ostream *os)
{
  *os << c.name;
}

class FillsOutput : public ::testing::TestWithParam<FitCase> {};

TEST_P (FillsOutput, Decides)
{
  EXPECT_EQ (vok::core::fills_output (GetParam ().media, GetParam ().output), GetParam ().fills) << GetParam ().name;
}

// Ratios must match exactly: 60/2 equals 30/1, but 30000/1001 against 30/1 fails, as 30000 * 1 is
// not 30 * 1001. The last rows give both sides the same nonsense, so plain equality of the two
// shapes is not enough to fit.
INSTANTIATE_TEST_SUITE_P (Shapes, FillsOutput,
    ::testing::Values (FitCase{"the output's own", OUTPUT, OUTPUT, true},
        /* Rates and aspects compare as ratios; an open aspect is square. */
        FitCase{"the same rate written otherwise", {640, 480, 60, 2, 2, 2, false}, OUTPUT, true},
        FitCase{"no aspect named by the output", OUTPUT, {640, 480, 30, 1, 0, 0, false}, true},
        FitCase{"NTSC rates", {640, 480, 30000, 1001, 1, 1, false}, {640, 480, 30000, 1001, 1, 1, false}, true},
        /* What the mixer would scale, retime or reshape. */
        FitCase{"narrower", {320, 480, 30, 1, 1, 1, false}, OUTPUT, false},
        FitCase{"lower", {640, 240, 30, 1, 1, 1, false}, OUTPUT, false},
        FitCase{"another rate", {640, 480, 25, 1, 1, 1, false}, OUTPUT, false},
        FitCase{"nearly the rate", {640, 480, 30000, 1001, 1, 1, false}, OUTPUT, false},
        FitCase{"a variable rate", {640, 480, 0, 1, 1, 1, false}, OUTPUT, false},
        FitCase{"non-square pixels", {640, 480, 30, 1, 4, 3, false}, OUTPUT, false},
        FitCase{"non-square pixels into an open aspect", {640, 480, 30, 1, 4, 3, false}, {640, 480, 30, 1, 0, 0, false},
            false},
        FitCase{"interlaced media", {640, 480, 30, 1, 1, 1, true}, OUTPUT, false},
        FitCase{"an interlaced output", OUTPUT, {640, 480, 30, 1, 1, 1, true}, false},
        /* Unknowns and nonsense never fit. */
        FitCase{"an output of unknown size", {0, 0, 30, 1, 1, 1, false}, {0, 0, 30, 1, 1, 1, false}, false},
        FitCase{"an output of unknown rate", OUTPUT, {640, 480, 0, 1, 1, 1, false}, false},
        FitCase{"a rate over nothing", {640, 480, 30, 0, 1, 1, false}, {640, 480, 30, 0, 1, 1, false}, false},
        FitCase{"an aspect over nothing", {640, 480, 30, 1, 1, 0, false}, {640, 480, 30, 1, 1, 0, false}, false},
        FitCase{"negative rates", {640, 480, -30, -1, 1, 1, false}, {640, 480, -30, -1, 1, 1, false}, false}));

struct LastCase {
  uint64_t media_duration, until;
  bool lasts;
};

void
PrintTo (const LastCase &c, std::ostream *os)
{
  *os << c.media_duration << " until " << c.until;
}

class LastsUntil : public ::testing::TestWithParam<LastCase> {};

TEST_P (LastsUntil, KeepsTheMargin)
{
  EXPECT_EQ (vok::core::lasts_until (GetParam ().media_duration, GetParam ().until), GetParam ().lasts)
      << GetParam ().media_duration << " until " << GetParam ().until;
}

constexpr uint64_t S = 1'000'000'000, MARGIN = vok::core::MEDIA_END_MARGIN;

// The limit itself still holds: 10 s of media lasts until 10 s - MARGIN, and one nanosecond more
// fails. For MARGIN - 1 an unsigned subtraction of the margin would wrap to a huge length, and
// UINT64_MAX, the unknown length, would pass a plain comparison.
INSTANTIATE_TEST_SUITE_P (Lengths, LastsUntil,
    ::testing::Values (LastCase{10 * S, 0, true}, LastCase{10 * S, 10 * S - MARGIN, true},
        LastCase{10 * S, 10 * S - MARGIN + 1, false}, LastCase{10 * S, 10 * S, false}, LastCase{10 * S, 11 * S, false},
        /* Media shorter than the margin holds nothing surely, nor does
         * media of unknown length. */
        LastCase{MARGIN - 1, 0, false}, LastCase{MARGIN, 0, true}, LastCase{UINT64_MAX, 0, false}));

} // namespace
