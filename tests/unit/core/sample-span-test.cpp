#include "vok/core/sample-span.h"

#include <gtest/gtest.h>

namespace {

using vok::core::kOpenStop;
using vok::core::samples_in_segment;

struct SpanCase {
  const char *name;
  std::uint64_t pts, frames;
  int rate;
  std::uint64_t start, stop;
  std::uint64_t first, count, kept_pts;
};

const SpanCase cases[] = {
    {"inside", 0, 1024, 48000, 0, kOpenStop, 0, 1024, 0},
    // A source seeked to a third of a second starts with the sample that
    // holds the cut, however its time was rounded; the next one starts at
    // the first nanosecond after its exact time, 333333333.3.
    {"44.1 kHz, cut rounded down", 333310658, 1024, 44100, 333333333, kOpenStop, 1, 1023, 333333334},
    {"44.1 kHz, cut rounded up", 333310658, 1024, 44100, 333333334, kOpenStop, 1, 1023, 333333334},
    {"48 kHz, cut rounded down", 333312500, 1024, 48000, 333333333, kOpenStop, 1, 1023, 333333334},
    // A cut on a sample's edge, at 0.25 s, or a nanosecond before it.
    {"end on an edge", 234666667, 1024, 48000, 0, 250000000, 0, 736, 234666667},
    {"end a nanosecond before an edge", 234666667, 1024, 48000, 0, 249999999, 0, 736, 234666667},
    // A millisecond a sample: the middles lie at 0.5, 1.5, 2.5 ... ms.
    {"start on a middle", 0, 10, 1000, 500000, kOpenStop, 0, 10, 0},
    {"start past a middle", 0, 10, 1000, 500001, kOpenStop, 1, 9, 1000000},
    {"stop on a middle", 0, 10, 1000, 0, 2500000, 0, 2, 0},
    {"before the segment", 0, 10, 1000, 20000000, kOpenStop, 10, 0, 10000000},
    {"after the segment", 5000000, 10, 1000, 0, 5000000, 0, 0, 5000000},
    {"no rate", 7, 10, 0, 100, 200, 0, 10, 7},
    {"late in time", 9000000000000000000u, 1024, 48000, 9000000000000000000u, kOpenStop, 0, 1024, 9000000000000000000u},
};

TEST (SamplesInSegment, KeepTheSamplesWhoseMiddlesLieInIt)
{
  for (const SpanCase &c : cases) {
    vok::core::SampleSpan span = samples_in_segment (c.pts, c.frames, c.rate, c.start, c.stop);
    EXPECT_EQ (span.first, c.first) << c.name;
    EXPECT_EQ (span.count, c.count) << c.name;
    EXPECT_EQ (span.pts, c.kept_pts) << c.name;
  }
}

// Two sides of a cut share no sample and leave none out, whichever way the
// cut was rounded: a buffer across the cut, cut at its end by the one side
// and at its front by the other.
TEST (SamplesInSegment, TileAtACut)
{
  for (int rate : {8000, 44100, 48000, 96000}) {
    for (std::uint64_t cut = 333333330; cut <= 333333337; cut++) {
      std::uint64_t pts = 333000000;
      vok::core::SampleSpan before = samples_in_segment (pts, 4096, rate, 0, cut);
      vok::core::SampleSpan after = samples_in_segment (pts, 4096, rate, cut, kOpenStop);
      EXPECT_EQ (before.first, 0u);
      EXPECT_EQ (after.first, before.count) << rate << " Hz, cut at " << cut;
      EXPECT_EQ (before.count + after.count, 4096u) << rate << " Hz, cut at " << cut;
    }
  }
}

} // namespace
