// The plain values the edit engine works in.  Times are nanoseconds, as
// GstClockTime; ids are chosen by the caller (the GObject layer hands out
// one per element, layer and track) and only compared.
#pragma once

#include <cstdint>

#include "time-range.h"

namespace vok::core {

using common::Time;
using common::TimeDiff;
using common::TimeRange;
using ElementId = std::uint64_t;
using LayerId = std::uint64_t;
using TrackId = std::uint64_t;

// No time at all, like GST_CLOCK_TIME_NONE: an unlimited max-duration.
using common::kNoTime;
// Id 0 names nothing: no parent, no element.
inline constexpr ElementId kNoElement = 0;

} // namespace vok::core
