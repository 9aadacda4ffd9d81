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
    {"inside, later", 21333333, 1024, 48000, 0, kOpenStop, 0, 1024, 21333333},
    // A source seeked to a third of a second starts with the sample that
    // holds the cut, however its time was rounded; the next one starts at
    // the first nanosecond after its exact time, 333333333.3.
    {"44.1 kHz, cut rounded down", 333310658, 1024, 44100, 333333333, kOpenStop, 1, 1023, 333333334},
    {"44.1 kHz, cut rounded up", 333310658, 1024, 44100, 333333334, kOpenStop, 1, 1023, 333333334},
    {"48 kHz, cut rounded down", 333312500, 1024, 48000, 333333333, kOpenStop, 1, 1023, 333333334},
    // A decoder starts on the cut's sample, at its time rounded down; later
    // buffers keep their times.
    {"starting the segment", 333333333, 1024, 44100, 333333333, kOpenStop, 0, 1024, 333333334},
    {"after the segment's first sample", 333356009, 1024, 44100, 333333333, kOpenStop, 0, 1024, 333356009},
    // A decoder clips its buffer at a cut and stamps it there, keeping the
    // sample that holds the cut: sample 14700 of 44.1 kHz, from 333333333.3
    // to 333356009.1 ns, whose middle lies at 333344671.2.
    {"clipped before its first middle", 333344671, 212, 44100, 333344671, kOpenStop, 0, 212, 333333334},
    {"clipped past its first middle", 333344672, 212, 44100, 333344672, kOpenStop, 1, 211, 333356010},
    {"clipped past its first middle, stopped past the next", 333344672, 212, 44100, 333344672, 333367347, 1, 1,
        333356010},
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

// The same where a decoder clipped the second side at the cut, stamping it
// there, also at cuts next to a sample's middle: the second side starts
// with the sample after the first side's last, at its grid time.
TEST (SamplesInSegment, TileAtAClippedCut)
{
  for (int rate : {8000, 44100, 48000, 96000}) {
    std::uint64_t frames = static_cast<std::uint64_t> (rate), sample = frames / 3;
    std::uint64_t middle = (2 * sample + 1) * 1000000000u / (2 * frames);
    for (std::uint64_t cut = middle - 2; cut <= middle + 2; cut++) {
      vok::core::SampleSpan before = samples_in_segment (0, frames, rate, 0, cut);
      std::uint64_t clipped = cut * frames / 1000000000u;
      vok::core::SampleSpan after = samples_in_segment (cut, frames - clipped, rate, cut, kOpenStop);
      std::uint64_t next = clipped + after.first;
      EXPECT_EQ (next, before.count) << rate << " Hz, cut at " << cut;
      EXPECT_EQ (next + after.count, frames) << rate << " Hz, cut at " << cut;
      EXPECT_EQ (after.pts, (next * 1000000000u + frames - 1) / frames) << rate << " Hz, cut at " << cut;
    }
  }
}

} // namespace
