// A bound curve kept to the stretch [start, end] of content that a child
// uses.  Each edge gets a value on a straight line through two of the
// curve's own values: at the start, the first value at or after it (the
// second value when that is the first) and the one before; at the end, the
// last value at or before it (the one before the last when that is the
// last) and the curve's last value.  Values outside the stretch go for good.
#pragma once

#include <vector>

#include "vok/core/edit-types.h"

namespace vok::core {

struct CurvePoint {
  Time time = 0;
  double value = 0.0;
  bool operator== (const CurvePoint &other) const { return time == other.time && value == other.value; }
};

// `points` in ascending time order, `start` <= `end`; a lone value moves
// to the nearer edge when outside.
std::vector<CurvePoint> clamped_curve (std::vector<CurvePoint> points, Time start, Time end);

// What turns the curve `before` into `after` (both in ascending time
// order), one step per value that changes: the times whose values go, and
// the values that are new or take another value.
struct CurveChanges {
  std::vector<Time> removed;
  std::vector<CurvePoint> set;
};
CurveChanges curve_changes (const std::vector<CurvePoint> &before, const std::vector<CurvePoint> &after);

} // namespace vok::core
