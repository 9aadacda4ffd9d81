// Times of a clip's child against timeline times.  A child plays its
// content from its in-point on, at the product of the rates of the time
// effects above it (F): internal = in-point + (timeline - start) x F.
// Both directions are linear, bounded by neither the clip nor its content;
// a result below 0 has no time.
#pragma once

#include <cstdint>
#include <optional>

#include "vok/core/edit-types.h"

namespace vok::core {

struct ChildTiming {
  Time start = 0;    // the clip's start
  Time inpoint = 0;  // the child's own
  double rate = 1.0; // F
};

// Rounded to the nearest nanosecond; nullopt when below 0.
std::optional<Time> internal_from_timeline (const ChildTiming &timing, Time timeline);
std::optional<Time> timeline_from_internal (const ChildTiming &timing, Time internal);

// The source time of frame `frame` at `fps_n`/`fps_d` frames a second,
// rounded down; nullopt for a frame rate of 0 or a time past the clock's range.
std::optional<Time> frame_time (std::uint64_t frame, int fps_n, int fps_d);

} // namespace vok::core
