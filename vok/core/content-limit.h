// How much of its content a clip may play.
#pragma once

#include "vok/core/edit-types.h"

namespace vok::core {

// The content rule: a clip plays [in-point, in-point + duration) of content
// that is max-duration long (kNoTime: without end).  Edits and the duration
// setter ask it for the whole stretch played; the setters of an in-point or
// a max-duration ask it with no duration, since the in-point alone must lie
// in the content (the duration that an in-point leaves too long is the
// duration limit's to cut).
constexpr bool exceeds_content(Time inpoint, Time duration, Time max_duration) noexcept {
  return max_duration != kNoTime && inpoint + duration > max_duration;
}

}  // namespace vok::core
