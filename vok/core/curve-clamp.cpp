/*
 * Trims a curve to a stretch and lists the steps from one curve to another. clamped_curve cuts the
 * start first and then the end, each time putting a computed edge value in place of what lies
 * outside. curve_changes walks two sorted curves side by side, so both must be in ascending time
 * order.
 */
#include "vok/core/curve-clamp.h"

#include <algorithm>

namespace vok::core {
namespace {

// The value at `at` on the line through `a` and `b` (different times).
double
on_line (const CurvePoint &a, const CurvePoint &b, Time at)
{
  // Times become long double before subtracting, so an instant ahead of `a` gives a negative
  // distance and the line extends beyond both points.
  long double slope = ((long double) b.value - a.value) / ((long double) b.time - (long double) a.time);
  return (double) (a.value + slope * ((long double) at - (long double) a.time));
}

void
clamp_start (std::vector<CurvePoint> &points, Time start)
{
  size_t n = points.size ();
  size_t picked = 0;
  while (picked < n && points[picked].time < start)
    picked++;
  // Keeps a value on either side of the index, which needs at least two points. For (0, 0), (10,
  // 10) and a start of 4, the edge is (4, 4).
  picked = std::clamp<size_t> (picked, 1, n - 1);
  CurvePoint edge{start, on_line (points[picked - 1], points[picked], start)};
  points.erase (points.begin (), points.begin () + picked);
  // Drops a value at the start itself, which the edge replaces, and a last value that lies before
  // it.
  while (!points.empty () && points.front ().time <= start)
    points.erase (points.begin ());
  points.insert (points.begin (), edge);
}

void
clamp_end (std::vector<CurvePoint> &points, Time end)
{
  size_t n = points.size ();
  size_t picked = n;
  while (picked > 0 && points[picked - 1].time > end)
    picked--;
  // `picked` counts the values at or before the end; the picked one is
  // the last of them, never the curve's last.
  size_t index = std::clamp<size_t> (picked == 0 ? 0 : picked - 1, 0, n - 2);
  // Computed before the erase, which removes the last value it reads.
  CurvePoint edge{end, on_line (points[index], points.back (), end)};
  points.erase (points.begin () + index + 1, points.end ());
  while (!points.empty () && points.back ().time >= end)
    points.pop_back ();
  points.push_back (edge);
}

} // namespace

std::vector<CurvePoint>
clamped_curve (std::vector<CurvePoint> points, Time start, Time end)
{
  if (points.size () == 1) {
    points[0].time = std::clamp (points[0].time, start, end);
    return points;
  }
  if (points.size () < 2)
    return points;
  clamp_start (points, start);
  // When the whole curve lies before the start, only the edge is left, and clamp_end needs two
  // points.
  if (points.size () >= 2)
    clamp_end (points, end);
  return points;
}

CurveChanges
curve_changes (const std::vector<CurvePoint> &before, const std::vector<CurvePoint> &after)
{
  CurveChanges changes;
  auto old = before.begin ();
  for (const CurvePoint &point : after) {
    for (; old != before.end () && old->time < point.time; ++old)
      changes.removed.push_back (old->time);
    bool kept = old != before.end () && old->time == point.time && old->value == point.value;
    if (!kept)
      changes.set.push_back (point);
    // Steps past a matching time so that a changed value is set and not also removed. From times
    // 0, 5, 10 to 0, 5, 8, only 10 is removed.
    if (old != before.end () && old->time == point.time)
      ++old;
  }
  for (; old != before.end (); ++old)
    changes.removed.push_back (old->time);
  return changes;
}

} // namespace vok::core
