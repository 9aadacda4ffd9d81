// What no edit or setter goes past, whatever it is asked.
#pragma once

#include <cstdint>

#include "vok/core/edit-types.h"

namespace vok::core {

// The latest instant an element may reach, about 73 years: a quarter of the
// signed 64-bit range that seeks and segments take positions in, so that an
// edit's sums of such times and of differences between them (an edge moved
// by a delta, a snap added to that) stay inside it.
inline constexpr Time kLatestTime = common::kMaxSignedTime / 4;

// Whether [start, start + duration) ends by kLatestTime.
constexpr bool
ends_in_time (Time start, Time duration) noexcept
{
  return start <= kLatestTime && duration <= kLatestTime - start;
}

// How many layers a timeline holds: priorities 0 to kMaxLayers - 1.  Edits
// create every missing layer below the one they need, so a larger priority
// would make that many layers; the engine's priorities of a layer's content
// stay far inside 32 bits.
inline constexpr std::uint32_t kMaxLayers = 4096;

} // namespace vok::core
