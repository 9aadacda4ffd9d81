// Which samples of a buffer of raw audio play in a segment: those whose
// middles lie in it.  A cut rarely falls on a sample's edge, and times are
// whole nanoseconds: a source seeked to a cut starts with the sample that
// holds it, and a sample a nanosecond off a cut would belong to both sides
// of it, or to neither, by its start or its end.  A middle lies half a
// sample away from every edge, so that each sample plays on one side of a
// cut only, whichever way the cut's time was rounded.
//
// A buffer that starts the segment (cut at its front, or starting within
// the segment's first sample) starts at its first sample kept, on the grid
// of its rate: the nearest sample to where the buffer's time puts it, at
// the first nanosecond at or after that sample's exact time, so that
// whatever turns the time back into a sample, rounding down or to the
// nearest, finds that sample again.  Other buffers keep their times.
// A buffer stamped at the segment's start itself was cut there before (a
// decoder clips its output so): its first sample is the one that holds
// the start, on the rate's grid, and plays only if its middle lies in the
// segment.
#pragma once

#include <cstdint>

namespace vok::core {

struct SampleSpan {
  std::uint64_t first = 0; // samples cut from the front
  std::uint64_t count = 0; // samples kept
  std::uint64_t pts = 0;   // the time of the first sample kept
};

inline constexpr std::uint64_t kOpenStop = UINT64_MAX;

// Of `frames` samples at `rate` a second from `pts` on (in nanoseconds),
// those whose middles lie in [start, stop); kOpenStop leaves the segment
// open at its end.  A rate below 1 keeps them all where they are.
SampleSpan samples_in_segment (std::uint64_t pts, std::uint64_t frames, int rate, std::uint64_t start,
    std::uint64_t stop);

} // namespace vok::core
