// The edit planner: what an edit would do to every element it touches,
// worked out and checked before anything changes.
//
// plan_edit takes an EditRequest (the arguments of vok_container_edit plus
// the timeline's snapping distance) and returns either a Plan, the new
// start, in-point, duration and layer priority of each affected clip and
// group, or a refusal with its reason.  The modes are small functions
// (plan_move, plan_ripple, plan_roll, plan_trim) that only propose new
// placements; snapping is applied inside them, and one common check then
// holds the proposal against non-negative times and layers, the clips'
// max-durations and the overlap rule of every track index touched.
//
// The rules, as the editor sees them:
// - NORMAL with no edge moves the edited element's toplevel (its outermost
//   group, or itself) in time and, with a new layer priority, by the layer
//   delta of the edited element; every member keeps its distances.
//   NORMAL on an edge trims that edge.
// - RIPPLE with no edge moves the toplevel like NORMAL and shifts every
//   other toplevel that starts at or after the toplevel's old start by the
//   same time and layer deltas, in every layer.  RIPPLE on the end edge
//   moves the edited element's end (as TRIM) and shifts every other
//   toplevel starting at or after the old end; the edited toplevel takes
//   the layer delta.  RIPPLE on the start edge trims the start.
// - ROLL moves one edge of the edited element and trims every clip, in any
//   layer, whose opposite edge touched it, so the cut moves and nothing else.
// - TRIM moves one edge and keeps the other; the in-point follows a start
//   trim, as do the in-points of effects with content of their own, each
//   at the pace of the time effects above it.  On a clip in a group it trims that clip only.  On a group, a
//   start trim forward trims the members starting before the new start; a
//   start trim backward extends the members starting at the group's start;
//   an end trim moves the end of the members that end at the group's end.
// - ROLL and TRIM ignore a new layer priority.
// - Snapping: the edges that move (every leaf of a moved toplevel; the one
//   moved edge of a trim or roll) snap onto other clips' edges and snap
//   points; see snapping.h for ties.  A snapped move keeps in-points and
//   durations; a snapped trim or roll puts the edge on the target.
//
// How the GObject layer calls it: build the request from the edit's
// arguments (new_layer_priority -1 to keep the layers, snapping_distance 0
// for the plain setters such as vok_timeline_element_set_start), call
// plan_edit, and on a refusal return FALSE with the GError of error_code
// (cast to VOKError); otherwise hand the plan (its missing layers made
// first) to EditModel::apply and then to the objects by the timeline's applier
// (vok-timeline-applier-private.h), which emits each notification once.
// Setters map to requests: set_start = NORMAL NONE, set_duration = TRIM END
// at start + duration, trim = TRIM START, roll_start / roll_end = ROLL,
// move_to_layer = NORMAL NONE at the current start with the new layer
// priority; in-points, max-durations and whatever else changes the content
// of a clip's children go through plan_content.  Every placement is held
// against the clip's duration limit (clip-content.h): a duration above it
// is refused.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "vok/core/edit-model.h"
#include "vok/core/edit-types.h"
#include "vok/core/spare-blocks.h"
#include "vok/core/track-index.h"

namespace vok::core {

// Same values as VOKEditMode and VOKEdge.
enum class EditMode {
  Normal = 0,
  Ripple = 1,
  Roll = 2,
  Trim = 3
};
enum class Edge {
  Start = 0,
  End = 1,
  None = 2
};

struct EditRequest {
  ElementId element = kNoElement;
  EditMode mode = EditMode::Normal;
  Edge edge = Edge::None;
  Time position = 0;
  std::int64_t new_layer_priority = -1; // -1 keeps the layers
  Time snapping_distance = 0;           // 0: no snapping
};

// What a change of a clip's content sets besides its times: rare (a plan
// of the content, a start trim), so kept out of the change itself, which a
// ripple makes for every clip it shifts.
struct ContentChange {
  std::optional<Time> max_duration; // set only by a plan that changes it
  // The clip's children's content, set only by a plan of it (plan_content);
  // otherwise the core children follow the in-point.
  std::optional<std::vector<ChildContent>> children;
  // The tracks of the clip's sources, set only by a plan that moves one.
  std::optional<std::vector<TrackId>> source_tracks;
};

struct ElementChange {
  ElementId id = kNoElement;
  Time start = 0;
  Time inpoint = 0;
  Time duration = 0;
  std::uint32_t layer_priority = 0;
  // The clip as the model held it when planned, so that applying the plan
  // finds it without a lookup while the model has removed nothing since
  // (Plan::removals); none for a change that names the element alone.
  const Element *element = nullptr;
  // None for a change of times and layer alone.
  std::shared_ptr<const ContentChange> content;
};

// A clip or group entering a group, or leaving its own (parent kNoElement).
struct MembershipChange {
  ElementId element = kNoElement;
  ElementId parent = kNoElement;
};

// A clip's child entering a track or leaving one (kNoTrack).
struct TrackChange {
  ElementId clip = kNoElement;
  ElementId child = kNoElement;
  TrackId from = kNoTrack;
  TrackId to = kNoTrack;
};

// A layer taking another place in the stack of layers.
struct LayerChange {
  LayerId layer = 0;
  std::uint32_t priority = 0;
};

struct Plan {
  // The clips whose placement changes, in the order they were proposed,
  // then the groups whose extent or layer follows.
  std::pmr::vector<ElementChange> changes{edit_lists ()};
  // Layer priorities, group membership and track membership the plan
  // changes; the model takes the layers and memberships before the
  // placements.
  std::vector<LayerChange> layers;
  std::vector<MembershipChange> memberships;
  std::vector<TrackChange> tracks;
  // Layer priorities named by the changes that no layer has yet, and those
  // between the highest layer and them, lowest first: the layers to create.
  std::vector<std::uint32_t> missing_layers;
  // How many elements the model had removed when the plan was made.
  std::uint64_t removals = 0;

  const ElementChange *change_of (ElementId id) const;
};

enum class Refusal {
  None,
  UnknownElement,           // the request names nothing in the model
  EdgeRequired,             // ROLL and TRIM need EDGE_START or EDGE_END
  NegativeTime,             // a start, in-point or duration below 0
  NegativeLayer,            // a layer priority below 0
  NotEnoughInternalContent, // in-point + duration beyond the max-duration
  InvalidOverlap,           // the overlap rule of a track
  PastLatestTime,           // an end, on the timeline or in the content, past kLatestTime
  TooManyLayers,            // a layer priority of kMaxLayers or more
  OutsideElement,           // a position not strictly inside the element
  InvalidMembership,        // a group that is the element or lies inside it
};

// The VOKError codes of refusals, with VOKError's values.
enum class ErrorCode {
  NegativeLayer = 4,
  NegativeTime = 5,
  NotEnoughInternalContent = 6,
  InvalidOverlapInTrack = 7,
  LayerLimit = 9,
  InvalidTime = 10,
};

// The code a refusal is reported with; none for the refusals that are
// programming errors of the caller (an unknown element, a missing edge).
std::optional<ErrorCode> error_code (Refusal refusal);

struct PlanResult {
  Plan plan;
  Refusal refusal = Refusal::None;
  ElementId culprit = kNoElement;   // the element whose placement is refused
  std::optional<Conflict> conflict; // for InvalidOverlap

  bool accepted () const { return refusal == Refusal::None; }
};

// Plans and checks the edit.  The model is used for trial placements in its
// track indexes but is left exactly as it was found.
PlanResult plan_edit (EditModel &model, const EditRequest &request);

// The same check for a clip given new times in its layer, for the changes
// that are no edit (a duration the clip's duration limit cuts); the clip's
// own edges do not snap.
PlanResult plan_placement (EditModel &model, ElementId clip, Time start, Time inpoint, Time duration);

// A change of a clip's content (clip-content.h: in-points, max-durations,
// active flags, children entering and leaving the clip or a track), with
// what it does to the clip.  A source child (ChildContent::source) coming
// into a track or leaving one changes the clip's source tracks.  Refused as the content rule refuses it
// (NotEnoughInternalContent), and when it leaves a duration limit of 0.  A
// limit below the clip's duration cuts the clip and all its children to it
// in the same plan, refused with InvalidOverlap when the cut breaks the
// overlap rule; a limit that rises lengthens nothing.
PlanResult plan_content (EditModel &model, ElementId clip, const ContentResult &change);

// Elements entering and leaving groups, all at once: each group above an
// old or a new parent takes the extent of its members after the change.
// Elements the model does not hold have no membership in it and are left
// out; refused (InvalidMembership) for a parent that is no group of the
// model, or that is the element or lies inside it.
PlanResult plan_membership (const EditModel &model, const std::vector<MembershipChange> &changes);

// Memberships planned as plan_membership plans them, of two kinds that no
// rule can refuse: elements leaving their groups, and the members of a
// group that has just entered the model, in no group and empty, joining it
// (it lies inside nothing, so none of them can hold it).
Plan plan_leaving_groups (const EditModel &model, const std::vector<ElementId> &elements);
Plan plan_new_group (const EditModel &model, ElementId group, const std::vector<ElementId> &members);

// Layers of the model taking new priorities, all at once (a reordering),
// with each group whose layer follows them, inner groups first; the clips
// keep their times.  Refused (UnknownElement) for a layer the model lacks.
PlanResult plan_layer_priorities (const EditModel &model, const std::vector<LayerChange> &changes);

// Children of one clip entering tracks or leaving them, all at once, with
// what that does to the clip's content (`content`: with_track's result, or
// without_child's for a child leaving the clip too), planned as plan_content
// plans it.  A source entering a track where the clip would break the
// overlap rule is refused with InvalidOverlap; leaving is never refused.
PlanResult plan_tracks (EditModel &model, const std::vector<TrackChange> &changes, const ContentResult &content);

// Every child of a clip in a track leaving it, top effects first, as when
// the clip leaves its timeline: no rule can refuse it, since no child is
// left to bound the clip and so nothing cuts it.  Empty for a clip the
// model lacks or with no child in a track.
Plan plan_leaving_tracks (const EditModel &model, ElementId clip);

// What the modes propose before the common check: signed values, so that a
// placement before 0 can be seen and refused.
struct Placement {
  ElementId id = kNoElement;
  TimeDiff start = 0;
  TimeDiff inpoint = 0;
  TimeDiff duration = 0;
  std::int64_t layer = 0;
  // The clip in the model, as the mode found it, so the check finds it once.
  const Element *clip = nullptr;
  // A start trim: the children's own content moves with the start.
  bool trims_start = false;
};

using Placements = std::pmr::vector<Placement>;

struct Proposal {
  Placements placements{edit_lists ()}; // clips only, at most one each
  Refusal refusal = Refusal::None;
};

Proposal plan_move (const EditModel &model, const EditRequest &request);
Proposal plan_ripple (const EditModel &model, const EditRequest &request);
Proposal plan_roll (const EditModel &model, const EditRequest &request);
Proposal plan_trim (const EditModel &model, const EditRequest &request);

} // namespace vok::core
