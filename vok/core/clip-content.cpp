/*
 * Computes how long a clip's content lasts and applies single changes to it. Each with_ function,
 * like without_child, takes the content by value, edits that copy and returns it through accepted
 * or refused, so the caller's own content stays as it was unless it takes the result over. The
 * limits rest on rate_above, which multiplies the rates stacked over a child, and content_left,
 * which divides by that product. Changes to core children end in follow_cores or with_clip_inpoint
 * where the clip's own max-duration or in-point has to stay in step with theirs.
 */
#include "vok/core/clip-content.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace vok::core {

using common::to_signed;
using common::to_time;

const ChildContent *
ClipContent::find (ElementId id) const
{
  for (const ChildContent &child : children) {
    if (child.id == id)
      return &child;
  }
  return nullptr;
}

ChildContent *
ClipContent::find (ElementId id)
{
  // Casting const away is sound because the object itself is not const here. The pointer leads
  // into the children vector, so adding or erasing a child can leave it dangling.
  return const_cast<ChildContent *> (static_cast<const ClipContent *> (this)->find (id));
}

bool
ClipContent::has_cores () const
{
  return std::any_of (children.begin (), children.end (), [] (const ChildContent &c) { return c.core; });
}

double
rate_above (const ClipContent &content, const ChildContent &child)
{
  double rate = 1.0;
  if (child.track == kNoTrack)
    return rate;
  // The comparison is strict, so a child's own rate and those of equal priority do not count.
  // Active effects of rates 2 and 3 above a child give 6.
  for (const ChildContent &other : content.children) {
    if (other.active && other.track == child.track && other.priority < child.priority)
      rate *= other.rate;
  }
  return rate;
}

double
inpoint_rate (const ClipContent &content)
{
  // The first match in list order decides, active or not; core children in other tracks are not
  // compared with it.
  for (const ChildContent &child : content.children) {
    if (child.core && child.track != kNoTrack)
      return rate_above (content, child);
  }
  return 1.0;
}

TimeDiff
content_moved (TimeDiff moved_by, double rate)
{
  // Returning early keeps the common case exact, with no trip through floating point.
  if (rate == 1.0)
    return moved_by;
  constexpr long double kRange = static_cast<long double> (std::numeric_limits<TimeDiff>::max ());
  // Halves round away from zero: 5 at rate 1.5 gives 8, and -5 gives -8. The clamp must come
  // before the cast, since converting an out-of-range floating value to an integer is undefined.
  long double moved = std::roundl (static_cast<long double> (moved_by) * rate);
  return static_cast<TimeDiff> (std::clamp (moved, -kRange, kRange));
}

TimeRange
used_content (const ClipContent &content, const ChildContent &child, Time duration)
{
  TimeDiff used = content_moved (to_signed (duration), rate_above (content, child));
  // Capping the stretch at the room after the in-point keeps in-point plus duration within the
  // signed range.
  TimeDiff room = to_signed (common::kMaxSignedTime) - to_signed (child.inpoint);
  return {child.inpoint, to_time (std::min (used, room))};
}

namespace {

bool
counts (const ChildContent &child)
{
  return child.active && child.track != kNoTrack && child.max_duration != kNoTime;
}

Time
content_left (const ClipContent &content, const ChildContent &child)
{
  // An in-point at or past the max-duration leaves 0 instead of a negative difference.
  Time left = child.max_duration > child.inpoint ? child.max_duration - child.inpoint : 0;
  double rate = rate_above (content, child);
  if (rate == 1.0)
    return left;
  // A stopped child uses up nothing; one so slow that its content outlasts
  // the clock bounds nothing either.
  long double scaled = rate > 0 ? static_cast<long double> (left) / rate : kNoTime;
  if (scaled >= static_cast<long double> (std::numeric_limits<std::int64_t>::max ()))
    return kNoTime;
  // The cast drops the fraction: 10 of content at rate 3 gives 3, which uses 9, where 4 would need
  // 12.
  return static_cast<Time> (scaled);
}

ContentResult
refused (ClipContent content, ContentRefusal refusal)
{
  return {std::move (content), refusal};
}

ContentResult
accepted (ClipContent content)
{
  return {std::move (content), ContentRefusal::None};
}

bool
beyond (Time inpoint, Time max_duration)
{
  // An in-point equal to the max-duration passes, although it leaves nothing to play;
  // duration_limit then comes to 0.
  return max_duration != kNoTime && inpoint > max_duration;
}

ChildContent *
core_in_track (ClipContent &content, TrackId track)
{
  // Children outside any track all carry kNoTrack, which does not make them share a track.
  if (track == kNoTrack)
    return nullptr;
  for (ChildContent &child : content.children) {
    if (child.core && child.track == track)
      return &child;
  }
  return nullptr;
}

// The clip's max-duration follows its core children once it has some.
void
follow_cores (ClipContent &content)
{
  // Without core children the clip's max-duration is its own and must not be overwritten here.
  if (content.has_cores ())
    content.max_duration = core_max_duration (content);
}

} // namespace

Time
duration_limit (const ClipContent &content)
{
  // Starting from kNoTime relies on it comparing greater than real times, so the first child that
  // counts replaces it. With max-duration 10 and in-point 2, a child under rate 2 limits the clip
  // to 4.
  Time limit = kNoTime;
  for (const ChildContent &child : content.children) {
    if (counts (child))
      limit = std::min (limit, content_left (content, child));
  }
  return limit;
}

bool
duration_fits (const ClipContent &content, Time duration)
{
  bool placed = std::any_of (content.children.begin (), content.children.end (),
      [] (const ChildContent &c) { return c.track != kNoTrack; });
  Time limit = placed ? duration_limit (content) : content.max_duration;
  if (limit == kNoTime)
    return true;
  // The in-point is compared first so that the subtraction cannot go below zero. In-point 3 and
  // max-duration 10 allow a duration of up to 7.
  if (!placed)
    return content.inpoint <= limit && duration <= limit - content.inpoint;
  return duration <= limit;
}

Time
core_max_duration (const ClipContent &content)
{
  // Active flags and tracks play no part here, unlike in duration_limit. The result is kNoTime
  // when no core child has internal content.
  Time least = kNoTime;
  for (const ChildContent &child : content.children) {
    if (child.core && child.internal)
      least = std::min (least, child.max_duration);
  }
  return least;
}

ContentResult
with_clip_inpoint (ClipContent content, Time inpoint)
{
  // One check is enough for the core children too, since the clip's max-duration is kept at the
  // least of theirs.
  if (beyond (inpoint, content.max_duration))
    return refused (std::move (content), ContentRefusal::BeyondContent);
  content.inpoint = inpoint;
  for (ChildContent &child : content.children) {
    if (child.core && child.internal)
      child.inpoint = inpoint;
  }
  return accepted (std::move (content));
}

ContentResult
with_clip_max_duration (ClipContent content, Time max_duration)
{
  bool internal_core = std::any_of (content.children.begin (), content.children.end (),
      [] (const ChildContent &c) { return c.core && c.internal; });
  // With core children but none internal, core_max_duration gives kNoTime, so the next
  // follow_cores would wipe out a value set here.
  if (content.has_cores () && !internal_core)
    return refused (std::move (content), ContentRefusal::NoInternalContent);
  if (beyond (content.inpoint, max_duration))
    return refused (std::move (content), ContentRefusal::BeyondContent);
  content.max_duration = max_duration;
  for (ChildContent &child : content.children) {
    if (child.core && child.internal)
      child.max_duration = max_duration;
  }
  return accepted (std::move (content));
}

ContentResult
with_child_inpoint (ClipContent content, ElementId id, Time inpoint)
{
  ChildContent *child = content.find (id);
  if (!child)
    return refused (std::move (content), ContentRefusal::UnknownChild);
  if (!child->internal)
    return refused (std::move (content), ContentRefusal::NoInternalContent);
  // Core children share one in-point, so the change has to go through the clip and reach them all.
  if (child->core)
    return with_clip_inpoint (std::move (content), inpoint);
  if (beyond (inpoint, child->max_duration))
    return refused (std::move (content), ContentRefusal::BeyondContent);
  child->inpoint = inpoint;
  return accepted (std::move (content));
}

ContentResult
with_child_max_duration (ClipContent content, ElementId id, Time max_duration)
{
  ChildContent *child = content.find (id);
  if (!child)
    return refused (std::move (content), ContentRefusal::UnknownChild);
  if (!child->internal)
    return refused (std::move (content), ContentRefusal::NoInternalContent);
  if (beyond (child->inpoint, max_duration))
    return refused (std::move (content), ContentRefusal::BeyondContent);
  child->max_duration = max_duration;
  // The other core children keep their values; only the least is taken again. With cores of 10 and
  // 8, setting the first to 6 brings the clip to 6.
  if (child->core)
    follow_cores (content);
  return accepted (std::move (content));
}

ContentResult
with_start_trim (ClipContent content, Time inpoint, TimeDiff moved_by)
{
  // Every rate is read before any child moves.
  std::vector<std::optional<Time>> moved;
  for (const ChildContent &child : content.children) {
    TimeDiff inpoint_moved;
    // With an in-point of 0 or more the sum can only overflow upwards, hence the largest value.
    // In-point 6 moved by -4 at rate 2 gives -2, which becomes nullopt.
    if (__builtin_add_overflow (to_signed (child.inpoint), content_moved (moved_by, rate_above (content, child)),
            &inpoint_moved))
      inpoint_moved = std::numeric_limits<TimeDiff>::max ();
    moved.push_back (common::is_time (inpoint_moved) ? std::optional<Time> (to_time (inpoint_moved)) : std::nullopt);
  }
  for (size_t i = 0; i < content.children.size (); i++) {
    ChildContent &child = content.children[i];
    // Core children get their in-point from with_clip_inpoint at the end, and children without
    // internal content stay where they are.
    if (child.core || !child.internal)
      continue;
    // Effects earlier in the list may have moved already, so the content of a refused result is
    // not one to keep.
    if (!moved[i])
      return refused (std::move (content), ContentRefusal::BeforeContent);
    if (beyond (*moved[i], child.max_duration))
      return refused (std::move (content), ContentRefusal::BeyondContent);
    child.inpoint = *moved[i];
  }
  return with_clip_inpoint (std::move (content), inpoint);
}

ContentResult
with_child_rate (ClipContent content, ElementId id, double rate)
{
  ChildContent *child = content.find (id);
  if (!child)
    return refused (std::move (content), ContentRefusal::UnknownChild);
  child->rate = rate;
  return accepted (std::move (content));
}

ContentResult
with_stacking (ClipContent content, const std::vector<ChildContent> &stacking)
{
  for (const ChildContent &stacked : stacking) {
    // Ids that name no child of the clip are passed over, not refused.
    if (ChildContent *child = content.find (stacked.id))
      child->priority = stacked.priority;
  }
  return accepted (std::move (content));
}

ContentResult
with_internal_content (ClipContent content, ElementId id, bool internal)
{
  ChildContent *child = content.find (id);
  if (!child)
    return refused (std::move (content), ContentRefusal::UnknownChild);
  // Leaving early matters: the lines below would reset the in-point and max-duration of a child
  // whose flag does not change.
  if (child->internal == internal)
    return accepted (std::move (content));
  child->internal = internal;
  child->max_duration = kNoTime;
  child->inpoint = internal && child->core ? content.inpoint : 0;
  // A core child that loses its content drops out of the least, and one that gains it joins with
  // no max-duration.
  if (child->core)
    follow_cores (content);
  return accepted (std::move (content));
}

ContentResult
with_active (ClipContent content, ElementId id, bool active)
{
  ChildContent *child = content.find (id);
  if (!child)
    return refused (std::move (content), ContentRefusal::UnknownChild);
  child->active = active;
  // The track test keeps an unplaced core child from switching off every effect that is also
  // unplaced.
  if (child->core && !active && child->track != kNoTrack) {
    for (ChildContent &other : content.children) {
      if (!other.core && other.track == child->track)
        other.active = false;
    }
  }
  if (!child->core && active) {
    if (ChildContent *core = core_in_track (content, child->track))
      core->active = true;
  }
  return accepted (std::move (content));
}

ContentResult
with_track (ClipContent content, ElementId id, TrackId track)
{
  ChildContent *child = content.find (id);
  if (!child)
    return refused (std::move (content), ContentRefusal::UnknownChild);
  child->track = track;
  if (!child->core) {
    ChildContent *core = core_in_track (content, track);
    // Entering a track can only switch an effect off; one that was inactive stays so under an
    // active core child.
    if (core && !core->active)
      child->active = false;
  }
  return accepted (std::move (content));
}

ContentResult
with_child (ClipContent content, ChildContent child)
{
  // Adding an id that is already there succeeds and changes nothing, so the values passed in are
  // dropped.
  if (content.find (child.id))
    return accepted (std::move (content));
  if (child.core && child.internal)
    child.inpoint = content.inpoint;
  TrackId track = child.track;
  ElementId id = child.id;
  // The child joins unplaced and with_track then places it, so a new effect follows the same rule
  // as one that changes tracks.
  child.track = kNoTrack;
  content.children.push_back (child);
  if (child.core)
    follow_cores (content);
  return with_track (std::move (content), id, track);
}

ContentResult
without_child (ClipContent content, ElementId id)
{
  auto found = std::find_if (content.children.begin (), content.children.end (),
      [id] (const ChildContent &c) { return c.id == id; });
  if (found == content.children.end ())
    return refused (std::move (content), ContentRefusal::UnknownChild);
  // Read before the erase, which invalidates the iterator.
  bool core = found->core;
  content.children.erase (found);
  // follow_cores would not do here: once the last core child is gone it leaves the old
  // max-duration standing, while this clears it.
  if (core)
    content.max_duration = content.has_cores () ? core_max_duration (content) : kNoTime;
  return accepted (std::move (content));
}

} // namespace vok::core
