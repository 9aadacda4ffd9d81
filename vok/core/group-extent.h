// The extent of a group, which follows from its members: it starts with the
// earliest member and ends with the latest, its in-point is 0, its layer is
// the smallest member layer priority and its height the number of layers
// the members span.  The edit model, the planner (for a group whose members
// are about to move) and the group objects outside a timeline all read it
// from here.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>

#include "vok/core/edit-types.h"

namespace vok::core {

class GroupExtent {
 public:
  // Takes in one member clip; its layer is unknown outside a layer.
  void widen (const TimeRange &member, std::optional<std::uint32_t> layer) noexcept
  {
    range_ = range_ ? common::hull (*range_, member) : member;
    if (!layer)
      return;
    lowest_ = std::min (lowest_.value_or (*layer), *layer);
    highest_ = std::max (highest_.value_or (*layer), *layer);
  }

  // An empty group covers nothing, at 0.
  TimeRange range () const noexcept { return range_.value_or (TimeRange{}); }
  // The smallest layer priority; none while no member is in a layer.
  std::optional<std::uint32_t> layer () const noexcept { return lowest_; }
  std::uint32_t height () const noexcept { return lowest_ ? *highest_ - *lowest_ + 1 : 0; }

 private:
  std::optional<TimeRange> range_;
  std::optional<std::uint32_t> lowest_, highest_;
};

} // namespace vok::core
