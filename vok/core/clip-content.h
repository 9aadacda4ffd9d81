// What a clip's track elements hold of their content, and the rules that
// tie their in-points, max-durations and active flags together.
//
// A clip plays [in-point, in-point + duration) of its content.  Each track
// element (a child) counts with its own stretch:
//
//   core child, internal content   in-point = the clip's, max-duration its own
//   effect, internal content       in-point and max-duration its own
//   without internal content       in-point 0, max-duration none; never counts
//
// The duration limit is how long the clip may last: the least
// (max-duration - in-point) / rate over the children that are active, sit in
// a track and have a max-duration, where rate is the product of the rates of
// the active time effects above the child in its track (1 for every other
// child).  kNoTime when no child counts.  A limit of 0 leaves nothing to
// play, and is refused like a stretch beyond the content.
//
// The rules below take a ClipContent and return the one the change leads
// to, or why it is refused; they check the content alone.  Whether the clip
// must then be cut to the new limit, and whether that cut is allowed, is the
// planner's part (plan_content in edit-planner.h).
#pragma once

#include <cstdint>
#include <vector>

#include "vok/core/edit-types.h"

namespace vok::core {

// The track id of a child that sits in none.
inline constexpr TrackId kNoTrack = 0;

struct ChildContent {
  ElementId id = kNoElement;
  bool core = false;     // made from the clip's asset
  bool internal = false; // has content of its own: in-point and max-duration
  bool active = true;
  TrackId track = kNoTrack;
  Time inpoint = 0;
  Time max_duration = kNoTime;
  std::uint32_t priority = 0; // stacking, lower above
  double rate = 1.0;          // a time effect's rate; 1 for any other child
  bool source = false;        // plays the clip's media: the overlap rule holds in its track
};

struct ClipContent {
  Time inpoint = 0;            // the clip's, shared by its core children
  Time max_duration = kNoTime; // the clip's: the least of its core children's
  std::vector<ChildContent> children;

  const ChildContent *find (ElementId id) const;
  ChildContent *find (ElementId id);
  bool has_cores () const;
};

// The product of the rates of the active time effects above `child` in its
// track (1 outside any track).
double rate_above (const ClipContent &content, const ChildContent &child);

// The pace at which the clip's in-point plays: that of its first core child
// in a track (1 without one).
double inpoint_rate (const ClipContent &content);

// How far content playing at `rate` moves while the clip's start moves by
// `moved_by`: rounded to the nearest nanosecond, within the signed range.
TimeDiff content_moved (TimeDiff moved_by, double rate);

// The stretch of its content that `child` plays while the clip lasts
// `duration`: from its in-point for duration x the rate above it, cut at
// the end of the signed range.
TimeRange used_content (const ClipContent &content, const ChildContent &child, Time duration);

// The least content left over the children that count; kNoTime for none.
Time duration_limit (const ClipContent &content);

// The one rule for a clip's duration, in a timeline or not: no longer than
// its duration limit.  A clip none of whose children sits in a track (one
// outside a timeline) has no limit from them and plays its own content:
// no longer than its max-duration leaves after its in-point.
bool duration_fits (const ClipContent &content, Time duration);

// The least max-duration of the core children with internal content.
Time core_max_duration (const ClipContent &content);

enum class ContentRefusal {
  None,
  UnknownChild,      // the change names no child of the clip
  NoInternalContent, // an in-point or max-duration on a child without content
  BeyondContent,     // an in-point past a max-duration, a max-duration before an in-point
  BeforeContent,     // an in-point before 0
};

struct ContentResult {
  ClipContent content;
  ContentRefusal refusal = ContentRefusal::None;

  bool accepted () const { return refusal == ContentRefusal::None; }
};

// The clip's in-point, shared by its core children with internal content;
// refused past the clip's max-duration (the least of theirs).
ContentResult with_clip_inpoint (ClipContent content, Time inpoint);
// The clip's max-duration, given to its core children with internal
// content; refused before the in-point, and when it has core children but
// none with internal content.
ContentResult with_clip_max_duration (ClipContent content, Time max_duration);
// A child's in-point: a core child's is the clip's; an effect's its own.
ContentResult with_child_inpoint (ClipContent content, ElementId child, Time inpoint);
// A child's own max-duration; a core child's bounds the clip's.
ContentResult with_child_max_duration (ClipContent content, ElementId child, Time max_duration);
// A start trim that moves the clip's start by `moved_by` (negative:
// earlier) and its in-point to `inpoint`: the core children take that
// in-point, and each effect with content of its own moves by
// content_moved (moved_by, the rate above it).
ContentResult with_start_trim (ClipContent content, Time inpoint, TimeDiff moved_by);
// A time effect's rate (any rate: the limit decides what it leads to).
ContentResult with_child_rate (ClipContent content, ElementId child, double rate);
// The children's stacking priorities, as `stacking` gives them (by id;
// children it does not name keep theirs).
ContentResult with_stacking (ClipContent content, const std::vector<ChildContent> &stacking);
// Without internal content a child has in-point 0 and no max-duration; a
// core child that gets it back takes the clip's in-point (its max-duration
// stays none until set).
ContentResult with_internal_content (ClipContent content, ElementId child, bool internal);
// Active flags, per track: deactivating a core child deactivates the
// effects of its track; activating an effect activates the core child of
// its track; any other change touches only the child.
ContentResult with_active (ClipContent content, ElementId child, bool active);
// A child entering a track (kNoTrack: leaving it); an effect entering a
// track whose core child is inactive becomes inactive.
ContentResult with_track (ClipContent content, ElementId child, TrackId track);
// A new child: a core child takes the clip's in-point and the clip's
// max-duration becomes its core children's; an effect keeps its own values.
ContentResult with_child (ClipContent content, ChildContent child);
ContentResult without_child (ClipContent content, ElementId child);

} // namespace vok::core
