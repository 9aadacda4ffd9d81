/*
 * Turns requested edits into plans that EditModel::apply can take, or into a refusal naming the
 * culprit. A timing edit is first proposed as signed placements, one per clip, according to its
 * mode; checked_plan then tests every placement, the overlap rule and the groups above before it
 * builds the plan. Signed values let a proposal run below 0 and be refused instead of wrapping
 * around. Content and track changes go through content_plan, and membership changes through
 * membership_plan. Plans from checked_plan carry pointers to the model's elements along with its
 * removal count, so apply can tell whether those pointers still hold.
 */
#include "vok/core/edit-planner.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <set>
#include <unordered_map>

#include "vok/core/group-extent.h"
#include "vok/core/group-membership.h"
#include "vok/core/limits.h"
#include "vok/core/snapping.h"

namespace vok::core {

// Searches linearly and returns the first match. The pointer is good only until `changes` is
// modified.
const ElementChange *
Plan::change_of (ElementId id) const
{
  for (const ElementChange &change : changes) {
    if (change.id == id)
      return &change;
  }
  return nullptr;
}

// Refusals without an error code of their own, such as EdgeRequired or InvalidMembership, give
// nullopt.
std::optional<ErrorCode>
error_code (Refusal refusal)
{
  switch (refusal) {
    case Refusal::NegativeTime:
      return ErrorCode::NegativeTime;
    case Refusal::NegativeLayer:
      return ErrorCode::NegativeLayer;
    case Refusal::NotEnoughInternalContent:
      return ErrorCode::NotEnoughInternalContent;
    case Refusal::InvalidOverlap:
      return ErrorCode::InvalidOverlapInTrack;
    case Refusal::PastLatestTime:
      return ErrorCode::InvalidTime;
    case Refusal::TooManyLayers:
      return ErrorCode::LayerLimit;
    default:
      return std::nullopt;
  }
}

namespace {

using common::to_signed;
using common::to_time;

// Widened to a signed type, so that adding a layer delta can go below 0 and be refused later. A
// layer the model has no priority for counts as 0.
std::int64_t
layer_of (const EditModel &model, const Element &clip)
{
  return model.layer_priority (clip.layer).value_or (0);
}

// `clip` is the model's own element, not a copy.
Placement
placement_of (const EditModel &model, const Element &clip)
{
  // The pointer travels on into OverlapCheck and the plan, where it is cast back to the model's
  // record; a copy's address would break that.
  return {clip.id, to_signed (clip.start), to_signed (clip.inpoint), to_signed (clip.duration), layer_of (model, clip),
      &clip};
}

// The in-point moves with the start, at the pace the clip's content plays;
// the effects' own content moves too (placed_content).
Placement
start_trimmed (const Element &clip, Placement placement, TimeDiff position)
{
  // The end stays where it is. A clip at 100 with in-point 20 and duration 50, trimmed to 110,
  // gets start 110 and duration 40; its in-point becomes 30 if the content moves by the same 10. A
  // position past the end makes the duration negative, which placement_refusal rejects.
  TimeDiff moved_by = position - placement.start;
  placement.start = position;
  placement.inpoint += content_moved (moved_by, inpoint_rate (clip.content ()));
  placement.duration -= moved_by;
  // Makes placed_content treat this as a start trim, so that the effects' own in-points are moved
  // too.
  placement.trims_start = true;
  return placement;
}

// A position before the start gives a negative duration, which is refused later rather than
// corrected here.
Placement
end_trimmed (Placement placement, TimeDiff position)
{
  placement.duration = position - placement.start;
  return placement;
}

// A negative request means the layer stays. For a group the delta is counted from its smallest
// member priority: with members at 1 and 3, asking for 2 gives a delta of 1 and puts them at 2 and
// 4.
std::int64_t
layer_delta (const EditModel &model, const EditRequest &request)
{
  if (request.new_layer_priority < 0)
    return 0;
  return request.new_layer_priority - model.layer_priority_of (request.element).value_or (0);
}

using Leaves = std::vector<const Element *>;

// The clips of the element's tree, appended to `found`; those in `seen`
// are left out when it is given.
void
add_leaves (const EditModel &model, const Element *element, Leaves &found, ElementSet *seen)
{
  // The insert doubles as the test for repeats, so a clip reached by two routes is kept once, at
  // its first place.
  auto add = [&] (const Element *clip) {
    if (!seen || seen->insert (clip->id).second)
      found.push_back (clip);
  };
  if (!element)
    return;
  if (element->kind == ElementKind::Clip) {
    add (element);
    return;
  }
  for (ElementId leaf : model.leaves (element->id))
    add (model.find (leaf));
}

// The leaves of `ids`, edited element's own first, without repeats.
Leaves
leaves_of (const EditModel &model, const std::vector<ElementId> &ids)
{
  Leaves found;
  ElementSet seen;
  for (ElementId id : ids)
    add_leaves (model, model.find (id), found, &seen);
  return found;
}

// The leaves of distinct toplevels, which share none.
Leaves
leaves_of_toplevels (const EditModel &model, const ElementList &tops)
{
  Leaves found;
  // A guess that fits when most toplevels are clips; groups may make the list grow further.
  found.reserve (tops.size ());
  for (const Element *top : tops)
    add_leaves (model, top, found, nullptr);
  return found;
}

// Both edges of each leaf once moved by `delta`; edges before 0 cannot snap.
std::vector<Time>
moved_edges (const Leaves &leaves, TimeDiff delta)
{
  std::vector<Time> edges;
  for (const Element *leaf : leaves) {
    const Element &clip = *leaf;
    for (Time edge : {clip.start, clip.end ()}) {
      // For a clip from 10 to 30 moved by -15, the start would be at -5 and is dropped, while the
      // end at 15 can still snap. The sum is made on signed values, so the test works.
      if (to_signed (edge) + delta >= 0)
        edges.push_back (to_time (to_signed (edge) + delta));
    }
  }
  return edges;
}

// Gives the extra time to add so that one of the edges lands on a target, or 0 when snap_edges
// finds none.
TimeDiff
snap_shift (const EditModel &model, const std::vector<Time> &edges, Time distance, const ElementSet &excluded)
{
  auto snap = snap_edges (model.snap_targets (), edges, distance, excluded);
  return snap ? snap->shift () : 0;
}

Time
snapped_position (const EditModel &model, Time position, Time distance, const ElementSet &excluded)
{
  return to_time (to_signed (position) + snap_shift (model, {position}, distance, excluded));
}

// Every leaf takes the same two deltas, so the clips keep their distances in time and in layers.
void
add_shifted (const EditModel &model, const Leaves &leaves, TimeDiff delta, std::int64_t layers, Proposal &proposal)
{
  for (const Element *leaf : leaves) {
    Placement placement = placement_of (model, *leaf);
    placement.start += delta;
    placement.layer += layers;
    proposal.placements.push_back (placement);
  }
}

// The same for the leaves of distinct toplevels, a clip read once where it
// is its own toplevel: a ripple shifts each of many clips this way.
void
add_shifted_toplevels (const EditModel &model, const ElementList &tops, TimeDiff delta, std::int64_t layers,
    Proposal &proposal)
{
  // One buffer serves all toplevels, since clear keeps its capacity.
  Leaves leaves;
  for (const Element *top : tops) {
    leaves.clear ();
    add_leaves (model, top, leaves, nullptr);
    add_shifted (model, leaves, delta, layers, proposal);
  }
}

// The start trim of a clip, or of a group by its members.
Placements
trim_start (const EditModel &model, const Element &element, TimeDiff position)
{
  Placements trimmed (edit_lists ());
  if (element.kind == ElementKind::Clip) {
    // `element` may be a copy made by current, while a placement needs the model's own clip, so it
    // is looked up again.
    const Element &clip = *model.find (element.id);
    trimmed.push_back (start_trimmed (clip, placement_of (model, clip), position));
    return trimmed;
  }
  TimeDiff group_start = to_signed (element.start);
  for (ElementId leaf : model.leaves (element.id)) {
    const Element &clip = *model.find (leaf);
    Placement member = placement_of (model, clip);
    // Moving a group's start forward cuts only the members that begin before the new position.
    // With members 0 to 50 and 20 to 60, trimming to 10 changes just the first, and trimming to 30
    // makes both start at 30. A member ending before the position gets a negative duration, so the
    // whole edit is refused.
    bool forward_and_cut = position > group_start && member.start < position;
    // Moving it backward extends only the members that begin exactly at the group's start. At the
    // unchanged position neither condition holds and nothing is proposed.
    bool backward_and_leading = position < group_start && member.start == group_start;
    if (forward_and_cut || backward_and_leading)
      trimmed.push_back (start_trimmed (clip, member, position));
  }
  return trimmed;
}

// The end trim of a clip, or of a group by the members that end with it.
Placements
trim_end (const EditModel &model, const Element &element, TimeDiff position)
{
  Placements trimmed (edit_lists ());
  for (ElementId leaf : model.leaves (element.id)) {
    const Element &clip = *model.find (leaf);
    // A clip is its own only leaf and is always taken. In a group whose members end at 50 and 60,
    // only the second follows the new end.
    if (element.kind == ElementKind::Clip || clip.end () == element.end ())
      trimmed.push_back (end_trimmed (placement_of (model, clip), position));
  }
  return trimmed;
}

Placements
trim_edge (const EditModel &model, const Element &element, Edge edge, TimeDiff position)
{
  // Anything but Start is taken as the end, so callers turn Edge::None away beforehand.
  return edge == Edge::Start ? trim_start (model, element, position) : trim_end (model, element, position);
}

ElementSet
as_set (const std::vector<ElementId> &ids)
{
  return ElementSet (ids.begin (), ids.end ());
}

// The owners of the moving edges, whose targets they cannot snap onto.
ElementSet
moving_owners (const std::vector<const Leaves *> &moving)
{
  // Without this exclusion, a clip moved by 3 with a snapping distance of 5 could snap straight
  // back onto its own old edge.
  ElementSet owners;
  for (const Leaves *leaves : moving) {
    for (const Element *leaf : *leaves)
      owners.insert (leaf->id);
  }
  return owners;
}

// Moves the edited element's toplevel and the `followers` by one time and
// layer delta, snapping the toplevel's edges.
Proposal
move_together (const EditModel &model, const EditRequest &request, const ElementList &followers)
{
  // The element must exist, which plan_edit checks before it gets here.
  const Element edited = *model.current (request.element);
  ElementId top = model.toplevel (request.element);
  Leaves moving = leaves_of (model, {request.element, top});
  // The followers' leaves snap nowhere; they only may not be snapped onto.
  ElementSet excluded;
  // Gathering the owners visits every follower's leaves, so it is skipped when no snapping is
  // asked for.
  if (request.snapping_distance) {
    Leaves following = leaves_of_toplevels (model, followers);
    excluded = moving_owners ({&moving, &following});
  }
  // The delta is measured on the edited element but applied to its whole toplevel. For a clip at
  // 40 in a group starting at 10, a request for 50 gives 10, so the group starts at 20; an edge
  // that snaps 3 further makes it 13.
  TimeDiff delta = to_signed (request.position) - to_signed (edited.start);
  delta += snap_shift (model, moved_edges (moving, delta), request.snapping_distance, excluded);

  Proposal proposal;
  proposal.placements.reserve (moving.size () + followers.size ());
  std::int64_t layers = layer_delta (model, request);
  add_shifted (model, moving, delta, layers, proposal);
  add_shifted_toplevels (model, followers, delta, layers, proposal);
  return proposal;
}

ElementList
toplevels_from_except (const EditModel &model, Time time, ElementId except)
{
  ElementList found = model.toplevel_elements_from (time);
  // By address, so that the other toplevels are not read here.
  const Element *skipped = model.find (except);
  // std::remove keeps the others in start order. If the excepted toplevel starts before `time`, it
  // is not in the list and nothing is erased.
  found.erase (std::remove (found.begin (), found.end (), skipped), found.end ());
  return found;
}

Proposal
ripple_end (const EditModel &model, const EditRequest &request)
{
  const Element edited = *model.current (request.element);
  ElementId top = model.toplevel (request.element);
  // Taken from the old end, so these are the toplevels that begin at or after it. One that begins
  // before the old end stays put.
  ElementList followers = toplevels_from_except (model, edited.end (), top);
  Leaves trimming = leaves_of (model, {request.element});

  ElementSet excluded;
  if (request.snapping_distance) {
    Leaves following = leaves_of_toplevels (model, followers);
    excluded = moving_owners ({&trimming, &following});
  }
  Time end = snapped_position (model, request.position, request.snapping_distance, excluded);
  // Followers shift by the change of the end after snapping, so gaps behind the element keep their
  // size. When an end moves from 50 to 60, a follower at 70 goes to 80.
  TimeDiff delta = to_signed (end) - to_signed (edited.end ());
  std::int64_t layers = layer_delta (model, request);

  Proposal proposal;
  proposal.placements.reserve (followers.size () + 1);
  std::unordered_map<ElementId, Placement> trimmed;
  // Indexed by id so that the loop below can tell trimmed leaves from the rest of the toplevel.
  for (const Placement &placement : trim_end (model, edited, to_signed (end)))
    trimmed[placement.id] = placement;
  // Walks the whole toplevel and not just the edited element: leaves that are not trimmed keep
  // their times but still take the layer delta.
  for (ElementId leaf : model.leaves (top)) {
    auto found = trimmed.find (leaf);
    Placement placement = found != trimmed.end () ? found->second : placement_of (model, *model.find (leaf));
    placement.layer += layers;
    proposal.placements.push_back (placement);
  }
  add_shifted_toplevels (model, followers, delta, layers, proposal);
  return proposal;
}

// The children's content at the placement's in-point (a start trim moves
// the effects' own in-points with it).
ContentResult
placed_content (const Element &clip, const Placement &placement)
{
  // Needs an in-point of at least 0. checked_plan ensures this by calling placement_refusal first.
  Time inpoint = to_time (placement.inpoint);
  if (placement.trims_start)
    return with_start_trim (clip.content (), inpoint, placement.start - to_signed (clip.start));
  return with_clip_inpoint (clip.content (), inpoint);
}

// Whether the clip may be placed so: its content there holds it.
Refusal
content_refusal (const Element &clip, const Placement &placement)
{
  ContentResult at = placed_content (clip, placement);
  // Reaching before the beginning of the content is reported as a negative time. Other content
  // refusals, and a duration that does not fit, count as too little content.
  if (at.refusal == ContentRefusal::BeforeContent)
    return Refusal::NegativeTime;
  if (!at.accepted () || !duration_fits (at.content, to_time (placement.duration)))
    return Refusal::NotEnoughInternalContent;
  return Refusal::None;
}

// A clip's new placement, checked on its own: times, layer, content.
Refusal
placement_refusal (const Element &clip, const Placement &placement)
{
  // The signs are tested first, because the conversions to Time below need values that are not
  // negative.
  if (placement.start < 0 || placement.inpoint < 0 || placement.duration < 0)
    return Refusal::NegativeTime;
  if (placement.layer < 0)
    return Refusal::NegativeLayer;
  // Priorities count from 0, so kMaxLayers itself is already one too many.
  if (placement.layer >= kMaxLayers)
    return Refusal::TooManyLayers;
  Time duration = to_time (placement.duration);
  if (!ends_in_time (to_time (placement.start), duration) || !ends_in_time (to_time (placement.inpoint), duration))
    return Refusal::PastLatestTime;
  // A plain move or layer change leaves the content as it was, so the content rules run only when
  // the in-point or duration differs.
  bool content_changed = placement.inpoint != to_signed (clip.inpoint) ||
      placement.duration != to_signed (clip.duration);
  return content_changed ? content_refusal (clip, placement) : Refusal::None;
}

bool
unchanged (const EditModel &model, const Element &clip, const Placement &placement)
{
  // All four values must match. Placements that do are dropped by checked_plan, so editing a clip
  // to where it already is gives an accepted plan without changes.
  return placement.start == to_signed (clip.start) && placement.inpoint == to_signed (clip.inpoint) &&
      placement.duration == to_signed (clip.duration) && placement.layer == layer_of (model, clip);
}

// Where a placement lands: its own layer while the priority stays, else the
// layer of that priority; nullopt for a layer still to be made.
std::optional<LayerId>
destination_layer (const EditModel &model, const Element &clip, const Placement &placement)
{
  // Comparing priorities first keeps the clip in its own layer when two layers share one.
  // EditModel::apply settles the layer by the same rule, so the check and the result agree.
  if (placement.layer == layer_of (model, clip))
    return clip.layer;
  return model.layer_at (static_cast<std::uint32_t> (placement.layer));
}

// The overlap rule over every track index that gains a source, for
// placements added one at a time, so that a caller reading each clip once
// for its own checks stages it there too.
class OverlapCheck {
 public:
  // Use it in two phases: add every placement, then call conflict once. A verdict given earlier
  // would judge clips against neighbours that are about to move.
  explicit OverlapCheck (EditModel &model) : model_ (model) {}
  void add (const Placement &placement);
  std::optional<Conflict> conflict ();

 private:
  using Slot = std::pair<LayerId, TrackId>;
  using NewSlot = std::pair<std::int64_t, TrackId>; // in a layer not made yet
  // With the handle of each arrival that is in the slot's index already.
  struct Arrivals {
    // Runs parallel to `handles`: entry i of one belongs to entry i of the other, so both must be
    // appended together.
    TrackIndex::Intervals intervals{edit_lists ()};
    TrackIndex::Handles handles{edit_lists ()};
  };
  EditModel &model_;
  std::map<Slot, std::vector<ElementId>> leaving_;
  std::map<Slot, Arrivals> arriving_;
  std::map<NewSlot, TrackIndex::Intervals> arriving_in_new_layers_;
};

void
OverlapCheck::add (const Placement &placement)
{
  const Element &clip = *placement.clip;
  Interval interval{clip.id, to_time (placement.start), to_time (placement.start + placement.duration)};
  // Nullopt here means a layer that does not exist yet. It differs from the clip's own layer, so
  // it takes the path below.
  std::optional<LayerId> layer = destination_layer (model_, clip, placement);
  // A clip staying in its layer moves within its indexes, through its
  // entries there.
  if (layer == clip.layer) {
    // The stored entries supply both track and handle, so the index need not search for the
    // interval being replaced.
    for (const EditModel::Source &source : model_.sources_of (clip)) {
      Arrivals &arrivals = arriving_[{clip.layer, source.track}];
      arrivals.intervals.push_back (interval);
      arrivals.handles.push_back (source.handle);
    }
    return;
  }
  for (TrackId track : clip.source_tracks) {
    // Recorded under the old layer, so that a clip arriving there is not measured against one that
    // is moving away.
    leaving_[{clip.layer, track}].push_back (clip.id);
    if (layer) {
      Arrivals &arrivals = arriving_[{*layer, track}];
      arrivals.intervals.push_back (interval);
      // An empty handle marks a newcomer without an entry in this index and keeps the two lists
      // the same length.
      arrivals.handles.emplace_back ();
    } else {
      // No LayerId exists for such a layer, so its arrivals are grouped by the priority it will
      // have.
      arriving_in_new_layers_[{placement.layer, track}].push_back (interval);
    }
  }
}

std::optional<Conflict>
OverlapCheck::conflict ()
{
  // Only slots that gain or move a source are looked at. A slot that merely loses clips cannot get
  // a new overlap.
  for (const auto &[slot, arrivals] : arriving_) {
    // An index holds a pool of its own: one is made only for a pair that
    // has none yet.
    TrackIndex *index = model_.track_index (slot.first, slot.second);
    // Looking up leaving_ with [] gives an empty list for a slot nobody leaves. Without an index,
    // the arrivals are compared only with each other in a temporary one.
    auto conflict = index ? index->check_replacement (leaving_[slot], arrivals.intervals, arrivals.handles)
                          : TrackIndex ().check_replacement ({}, arrivals.intervals);
    if (conflict)
      return conflict;
  }
  for (const auto &[slot, intervals] : arriving_in_new_layers_) {
    // A new layer starts empty, so the only possible conflicts are among the clips arriving in it
    // together.
    TrackIndex scratch;
    if (auto conflict = scratch.check_replacement ({}, intervals))
      return conflict;
  }
  return std::nullopt;
}

std::optional<Conflict>
overlap_conflict (EditModel &model, const Placement &placement)
{
  OverlapCheck check (model);
  check.add (placement);
  return check.conflict ();
}

// The groups above a changed clip, each once, nearest first.
class GroupsAbove {
 public:
  void add (const EditModel &model, const Element &clip)
  {
    // Follows the present parents, so it suits edits that leave memberships alone. membership_plan
    // has its own climb for the others.
    for (ElementId parent = clip.parent; parent != kNoElement; parent = model.find (parent)->parent) {
      if (seen_.insert (parent).second)
        groups_.push_back (parent);
    }
  }
  const std::vector<ElementId> &groups () const { return groups_; }

 private:
  std::vector<ElementId> groups_;
  ElementSet seen_;
};

// The `groups` above the plan's changes so far whose extent or layer
// follows them.
void
add_group_changes (const EditModel &model, const std::vector<ElementId> &groups, Plan &plan)
{
  if (groups.empty ())
    return;
  // The clips' changes are looked up while the groups' are made, so these
  // join the plan only at the end.
  std::unordered_map<ElementId, const ElementChange *> moved;
  // These pointers lead into plan.changes, so nothing may be appended to it until the last lookup
  // is done.
  for (const ElementChange &change : plan.changes)
    moved[change.id] = &change;
  std::vector<ElementChange> extents;

  for (ElementId group : groups) {
    std::vector<ElementId> members = model.leaves (group);
    // A group without clips has no extent that could follow anything.
    if (members.empty ())
      continue;
    GroupExtent extent;
    for (ElementId leaf : members) {
      auto found = moved.find (leaf);
      // Changed clips count with their planned values and the others with their present ones. If
      // clips at 0 to 10 and 10 to 30 share a group and the second moves to 20 to 40, the group
      // comes to 0 to 40.
      if (found != moved.end ())
        extent.widen ({found->second->start, found->second->duration}, found->second->layer_priority);
      else
        extent.widen (model.find (leaf)->range (), model.layer_priority (model.find (leaf)->layer));
    }
    TimeRange now = model.current (group)->range ();
    std::uint32_t layer = extent.layer ().value_or (0);
    // A group whose range and smallest layer both stay is left out, for example when only an inner
    // member moved.
    if (now != extent.range () || model.layer_priority_of (group) != layer)
      extents.push_back ({group, extent.range ().start, 0, extent.range ().duration, layer});
  }
  plan.changes.insert (plan.changes.end (), extents.begin (), extents.end ());
}

// The priorities the changes need that no layer has, and every one between
// the highest layer and the highest need, so the stack stays without gaps.
std::vector<std::uint32_t>
missing_layers (const EditModel &model, const Plan &plan)
{
  // A set, because a priority can be found by both loops, and because it hands the layers back in
  // ascending order.
  std::set<std::uint32_t> missing;
  if (plan.changes.empty ())
    return {};
  std::uint32_t highest_needed = 0;
  std::optional<std::uint32_t> looked_up;
  for (const ElementChange &change : plan.changes) {
    highest_needed = std::max (highest_needed, change.layer_priority);
    // Changes mostly come in runs of one layer.
    if (looked_up == change.layer_priority)
      continue;
    looked_up = change.layer_priority;
    if (!model.layer_at (change.layer_priority))
      missing.insert (change.layer_priority);
  }
  std::optional<std::uint32_t> highest = model.highest_layer_priority ();
  // With layers 0 and 1 present and a change that needs 4, the loop above adds 4 and this one adds
  // 2 and 3. Without any layer it starts from 0.
  for (std::uint32_t priority = highest ? *highest + 1 : 0; priority < highest_needed; ++priority)
    missing.insert (priority);
  return {missing.begin (), missing.end ()};
}

Proposal
propose (const EditModel &model, const EditRequest &request)
{
  switch (request.mode) {
    case EditMode::Normal:
      return plan_move (model, request);
    case EditMode::Ripple:
      return plan_ripple (model, request);
    case EditMode::Roll:
      return plan_roll (model, request);
    case EditMode::Trim:
      return plan_trim (model, request);
  }
  // Reached only by a mode value outside the four cases.
  return {{}, Refusal::UnknownElement};
}

} // namespace

Proposal
plan_move (const EditModel &model, const EditRequest &request)
{
  // Dragging an edge in normal mode is a trim; only a request without an edge moves the clip.
  if (request.edge != Edge::None)
    return plan_trim (model, request);
  return move_together (model, request, {});
}

Proposal
plan_ripple (const EditModel &model, const EditRequest &request)
{
  switch (request.edge) {
    case Edge::Start:
      // A start trim leaves the end in place, so no follower has to shift.
      return plan_trim (model, request);
    case Edge::End:
      return ripple_end (model, request);
    case Edge::None:
      break;
  }
  ElementId top = model.toplevel (request.element);
  // Followers are counted from the start of the whole toplevel. With it at 20 and others at 10, 20
  // and 30, those at 20 and 30 move along and the one at 10 stays.
  return move_together (model, request, toplevels_from_except (model, model.current (top)->start, top));
}

Proposal
plan_trim (const EditModel &model, const EditRequest &request)
{
  if (request.edge == Edge::None)
    return {{}, Refusal::EdgeRequired};
  const Element edited = *model.current (request.element);
  // Only the edited element's own leaves are excluded, so it can still snap to other clips of the
  // same group.
  Time position = snapped_position (model, request.position, request.snapping_distance,
      as_set (model.leaves (request.element)));
  return {trim_edge (model, edited, request.edge, to_signed (position)), Refusal::None};
}

// Moves a cut shared by neighbouring clips. With one clip from 0 to 50 and the next from 50 to 90,
// rolling the second one's start to 60 gives 0 to 60 and 60 to 90, so the outer edges stay.
Proposal
plan_roll (const EditModel &model, const EditRequest &request)
{
  if (request.edge == Edge::None)
    return {{}, Refusal::EdgeRequired};
  const Element edited = *model.current (request.element);
  bool at_start = request.edge == Edge::Start;
  Time cut = at_start ? edited.start : edited.end ();

  ElementSet excluded = as_set (model.leaves (request.element));
  std::vector<ElementId> neighbours;
  // Neighbours are the clips whose opposite edge lies exactly at the cut. They are matched by time
  // alone, not by layer or track, and a clip separated by a gap is not one.
  for (ElementId owner : model.snap_targets ().owners_at (cut, at_start ? TargetKind::End : TargetKind::Start)) {
    if (!excluded.count (owner))
      neighbours.push_back (owner);
  }
  // The neighbours' edges at the cut move as well, so they must not hold the new position back as
  // snap targets.
  excluded.insert (neighbours.begin (), neighbours.end ());
  TimeDiff position = to_signed (snapped_position (model, request.position, request.snapping_distance, excluded));

  Proposal proposal{trim_edge (model, edited, request.edge, position), Refusal::None};
  for (ElementId neighbour : neighbours) {
    const Element &clip = *model.find (neighbour);
    Placement placement = placement_of (model, clip);
    // Each neighbour is trimmed on its other side to the same position. All of these placements
    // are checked together, so one refusal drops the whole roll.
    proposal.placements.push_back (
        at_start ? end_trimmed (placement, position) : start_trimmed (clip, placement, position));
  }
  return proposal;
}

namespace {

PlanResult
refused (Refusal refusal, ElementId culprit)
{
  // The plan stays empty, so a refused result carries nothing to apply.
  PlanResult result;
  result.refusal = refusal;
  result.culprit = culprit;
  return result;
}

// The common check of every proposal, and the plan it gives when it passes.
PlanResult
checked_plan (EditModel &model, const Placements &placements)
{
  // One pass reads each clip once: a ripple places many, and a second
  // visit would find none of them in the cache.
  PlanResult result;
  OverlapCheck overlap (model);
  GroupsAbove groups;
  result.plan.changes.reserve (placements.size ());
  for (const Placement &placement : placements) {
    const Element &clip = *placement.clip;
    if (unchanged (model, clip, placement))
      continue;
    // The first placement that fails decides the refusal, in the order they were proposed. It must
    // come before overlap.add, which converts the times and the layer to unsigned values.
    if (Refusal refusal = placement_refusal (clip, placement); refusal != Refusal::None)
      return refused (refusal, clip.id);
    overlap.add (placement);
    groups.add (model, clip);
    result.plan.changes.push_back ({placement.id, to_time (placement.start), to_time (placement.inpoint),
        to_time (placement.duration), static_cast<std::uint32_t> (placement.layer)});
    // Lets apply reach the record without a lookup. It is good only together with the removal
    // count stored below.
    result.plan.changes.back ().element = &clip;
    // The moved effects' content has to be in the plan, because for a change without children
    // apply derives them from the clip's in-point alone.
    if (placement.trims_start)
      result.plan.changes.back ().content = std::make_shared<const ContentChange> (
          ContentChange{std::nullopt, placed_content (clip, placement).content.children, std::nullopt});
  }
  // Tested only after all placements are in. When clips at 0 to 10 and 10 to 20 both shift by 5,
  // the first would overlap the old place of the second, but not its new one.
  if (auto conflict = overlap.conflict ()) {
    PlanResult refusal = refused (Refusal::InvalidOverlap, conflict->element);
    refusal.conflict = conflict;
    return refusal;
  }
  // Comes after the loop because a group's extent needs every clip change. The layers are
  // collected next, from the completed list.
  add_group_changes (model, groups.groups (), result.plan);
  result.plan.missing_layers = missing_layers (model, result.plan);
  result.plan.removals = model.removals ();
  return result;
}

} // namespace

PlanResult
plan_edit (EditModel &model, const EditRequest &request)
{
  // The planners below dereference the current element without a test, so an unknown id has to
  // stop here.
  if (!model.find (request.element))
    return refused (Refusal::UnknownElement, kNoElement);
  if (request.position > kLatestTime)
    return refused (Refusal::PastLatestTime, request.element);
  EditRequest bounded = request;
  // The caller may pass any distance, so it is held to the same upper bound as the position.
  bounded.snapping_distance = std::min (request.snapping_distance, kLatestTime);
  Proposal proposal = propose (model, bounded);
  if (proposal.refusal != Refusal::None)
    return refused (proposal.refusal, request.element);
  return checked_plan (model, proposal.placements);
}

namespace {

bool
in_track (const ChildContent &child, TrackId track)
{
  // Passing the child's own track asks whether it is a source in any track at all, since kNoTrack
  // never matches.
  return child.source && child.track == track && track != kNoTrack;
}

// The clip's source tracks once its children have `children`; nullopt when
// they stay.
std::optional<std::vector<TrackId>>
source_tracks_after (const Element &clip, const std::vector<ChildContent> &children)
{
  // A track is listed once for each source in it, so changes are made occurrence by occurrence.
  // With tracks 1, 1 and 2, a source going from 1 to 3 removes one 1 and appends 3, giving 1, 2
  // and 3.
  std::vector<TrackId> tracks = clip.source_tracks;
  bool moved = false;
  for (const ChildContent &before : clip.children) {
    auto same = std::find_if (children.begin (), children.end (),
        [&] (const ChildContent &after) { return after.id == before.id && in_track (after, before.track); });
    if (!in_track (before, before.track) || same != children.end ())
      continue;
    auto found = std::find (tracks.begin (), tracks.end (), before.track);
    // Erases a single occurrence, because another source of the clip may still be in that track.
    if (found != tracks.end ())
      tracks.erase (found);
    moved = true;
  }
  for (const ChildContent &after : children) {
    // A source that changed track passes both loops: the first takes its old track out, this one
    // adds the new one.
    auto same = std::find_if (clip.children.begin (), clip.children.end (),
        [&] (const ChildContent &before) { return before.id == after.id && in_track (before, after.track); });
    if (!in_track (after, after.track) || same != clip.children.end ())
      continue;
    tracks.push_back (after.track);
    moved = true;
  }
  if (!moved)
    return std::nullopt;
  return tracks;
}

// The first conflict of the clip's sources in the tracks they come into.
std::optional<Conflict>
entering_conflict (const EditModel &model, const Element &clip, const std::vector<TrackId> &tracks)
{
  Element candidate = clip;
  for (TrackId track : tracks) {
    // Tracks the clip already has a source in are not being entered, so they are passed over.
    if (std::find (clip.source_tracks.begin (), clip.source_tracks.end (), track) != clip.source_tracks.end ())
      continue;
    // One track at a time, so that check_placement looks only at the track being entered.
    candidate.source_tracks = {track};
    if (auto conflict = model.check_placement (candidate))
      return conflict;
  }
  return std::nullopt;
}
// The clip taking `content` and the source tracks it leads to, at
// `placement`, with the groups above it.
Plan
content_change (const EditModel &model, const Element &clip, const ClipContent &content, const Placement &placement)
{
  Plan plan;
  // The element pointer is left null, so apply finds this clip by its id.
  plan.changes.push_back ({clip.id, to_time (placement.start), to_time (placement.inpoint),
      to_time (placement.duration), static_cast<std::uint32_t> (placement.layer), nullptr,
      std::make_shared<const ContentChange> (
          ContentChange{content.max_duration, content.children, source_tracks_after (clip, content.children)})});
  GroupsAbove groups;
  groups.add (model, clip);
  add_group_changes (model, groups.groups (), plan);
  return plan;
}

// The plan of a content change already checked: the clip takes the new
// content, cut to a limit below its duration when the cut keeps the
// overlap rule.
PlanResult
content_plan (EditModel &model, const Element *element, const ContentResult &change)
{
  Time limit = duration_limit (change.content);
  Placement placement = placement_of (model, *element);
  placement.inpoint = to_signed (change.content.inpoint);
  // The duration is only ever shortened. A clip of 100 with a limit of 80 becomes 80, while a
  // limit of 120 leaves it at 100. Without a cut the times stay as they are, and no overlap check
  // is needed here.
  if (limit != kNoTime && to_signed (limit) < placement.duration) {
    placement.duration = to_signed (limit);
    if (auto conflict = overlap_conflict (model, placement)) {
      PlanResult result = refused (Refusal::InvalidOverlap, conflict->element);
      result.conflict = conflict;
      return result;
    }
  }
  PlanResult result;
  result.plan = content_change (model, *element, change.content, placement);
  return result;
}

// The parent an element has once `changes` are taken.
ElementId
parent_after (const EditModel &model, const std::unordered_map<ElementId, ElementId> &parents, ElementId id)
{
  // A planned parent takes precedence, including kNoElement for an element leaving its group. Ids
  // unknown to both count as having no parent.
  auto found = parents.find (id);
  if (found != parents.end ())
    return found->second;
  const Element *element = model.find (id);
  return element ? element->parent : kNoElement;
}

// The clips at the bottom of a group once `parents` are taken.
void
leaves_after (const EditModel &model, const std::unordered_map<ElementId, ElementId> &parents, ElementId id,
    std::vector<ElementId> &leaves)
{
  // The id must be in the model, and the planned parents must be free of loops, or the recursion
  // would not end.
  const Element *element = model.find (id);
  if (element->kind == ElementKind::Clip) {
    leaves.push_back (id);
    return;
  }
  for (ElementId member : model.children (id)) {
    // Present members count only if they stay; those moving elsewhere are gathered under their new
    // parent.
    if (parent_after (model, parents, member) == id)
      leaves_after (model, parents, member, leaves);
  }
  for (const auto &[member, parent] : parents) {
    // Adds the elements that join. Those that were members already are excluded, as the loop above
    // has taken them.
    if (parent == id && model.find (member)->parent != id)
      leaves_after (model, parents, member, leaves);
  }
}

} // namespace

PlanResult
plan_content (EditModel &model, ElementId clip, const ContentResult &change)
{
  const Element *element = model.find (clip);
  if (!element || element->kind != ElementKind::Clip)
    return refused (Refusal::UnknownElement, kNoElement);
  // A limit of 0 would leave the clip without any duration, so it is refused even when the content
  // itself was accepted.
  if (!change.accepted () || duration_limit (change.content) == 0)
    return refused (Refusal::NotEnoughInternalContent, clip);
  return content_plan (model, element, change);
}

namespace {

using Parents = std::unordered_map<ElementId, ElementId>;

// The parent each changed element of the model takes.
Parents
parents_after (const EditModel &model, const std::vector<MembershipChange> &changes)
{
  Parents parents;
  for (const MembershipChange &change : changes) {
    // Elements the model does not hold are passed over without a refusal. When an element is named
    // twice, the last change wins, as it does when apply takes them in order.
    if (model.find (change.element))
      parents[change.element] = change.parent;
  }
  return parents;
}

// The changes of the elements the model holds, and every group above an old
// or a new parent, each once, nearest first, with its extent after them.
Plan
membership_plan (const EditModel &model, const std::vector<MembershipChange> &changes, const Parents &parents)
{
  Plan plan;
  std::vector<ElementId> groups;
  ElementSet seen;
  // Old parents are climbed by the present links and new ones by the planned links, so both the
  // groups that lose clips and those that gain them are found.
  auto climb = [&] (ElementId from, bool after) {
    for (ElementId above = from; above != kNoElement;
         above = after ? parent_after (model, parents, above) : model.find (above)->parent) {
      if (seen.insert (above).second)
        groups.push_back (above);
    }
  };
  for (const MembershipChange &change : changes) {
    if (!parents.count (change.element))
      continue;
    plan.memberships.push_back (change);
    climb (model.find (change.element)->parent, false);
    climb (change.parent, true);
  }
  for (ElementId group : groups) {
    std::vector<ElementId> leaves;
    leaves_after (model, parents, group, leaves);
    GroupExtent extent;
    for (ElementId leaf : leaves)
      extent.widen (model.find (leaf)->range (), model.layer_priority (model.find (leaf)->layer));
    // Every group found is listed, even if its extent turns out the same. One left empty is listed
    // too, and its layer falls back to 0 when the extent has none.
    plan.changes.push_back ({group, extent.range ().start, 0, extent.range ().duration, extent.layer ().value_or (0)});
  }
  return plan;
}

} // namespace

PlanResult
plan_membership (const EditModel &model, const std::vector<MembershipChange> &changes)
{
  // All changes are taken together before any is judged. Putting group 5 into 6 and 6 into 5 would
  // each be fine alone, but together they form a loop, which shows only in the planned parents.
  Parents parents = parents_after (model, changes);
  auto parent_of = [&] (ElementId id) { return parent_after (model, parents, id); };
  for (const MembershipChange &change : changes) {
    if (!parents.count (change.element))
      continue;
    const Element *group = model.find (change.parent);
    if (change.parent != kNoElement && (!group || group->kind != ElementKind::Group))
      return refused (Refusal::InvalidMembership, change.element);
    if (lies_within (change.parent, change.element, parent_of, kNoElement))
      return refused (Refusal::InvalidMembership, change.element);
  }
  PlanResult result;
  result.plan = membership_plan (model, changes, parents);
  return result;
}

// Returns a plan without a possible refusal, because leaving a group can neither close a loop nor
// need a parent that exists.
Plan
plan_leaving_groups (const EditModel &model, const std::vector<ElementId> &elements)
{
  std::vector<MembershipChange> changes;
  for (ElementId element : elements)
    changes.push_back ({element, kNoElement});
  return membership_plan (model, changes, parents_after (model, changes));
}

// The group must already be in the model, since its extent is read there, and it must neither be
// one of the members nor lie inside one. No refusal is given here, so the caller has to ensure it.
Plan
plan_new_group (const EditModel &model, ElementId group, const std::vector<ElementId> &members)
{
  std::vector<MembershipChange> changes;
  for (ElementId member : members)
    changes.push_back ({member, group});
  return membership_plan (model, changes, parents_after (model, changes));
}

namespace {

using LayerPriorities = std::unordered_map<LayerId, std::uint32_t>;

// The groups in `group`'s tree whose layer moves once the layers have
// `priorities`, inner ones first.
void
add_layer_followers (const EditModel &model, ElementId group, const LayerPriorities &priorities, Plan &plan)
{
  for (ElementId member : model.children (group)) {
    // Inner groups are handled first, so their changes stand before those of the groups around
    // them.
    if (model.find (member)->kind == ElementKind::Group)
      add_layer_followers (model, member, priorities, plan);
  }
  GroupExtent extent;
  for (ElementId leaf : model.leaves (group)) {
    const Element *clip = model.find (leaf);
    auto moved = priorities.find (clip->layer);
    // The model still has the old priorities at this point, so the new ones are taken from the map
    // where a layer changes.
    extent.widen (clip->range (), moved != priorities.end () ? moved->second : model.layer_priority (clip->layer));
  }
  // Compared with the present smallest priority. For a group on layers 0 and 2, swapping the two
  // changes nothing, while moving layer 0 to 3 makes the smallest 2 and adds a change. A group
  // without clips has no layer and is skipped.
  if (extent.layer () && extent.layer () != model.layer_priority_of (group))
    plan.changes.push_back ({group, extent.range ().start, 0, extent.range ().duration, *extent.layer ()});
}

} // namespace

PlanResult
plan_layer_priorities (const EditModel &model, const std::vector<LayerChange> &changes)
{
  PlanResult result;
  LayerPriorities priorities;
  for (const LayerChange &change : changes) {
    // One unknown layer refuses the whole request. The culprit is kNoElement, as a layer is not an
    // element.
    if (!model.layer_priority (change.layer))
      return refused (Refusal::UnknownElement, kNoElement);
    priorities[change.layer] = change.priority;
  }
  result.plan.layers = changes;
  for (ElementId top : model.toplevels_from (0)) {
    // Clips need no change of their own: they stay in their layer and take on its new priority
    // with it.
    if (model.find (top)->kind == ElementKind::Group)
      add_layer_followers (model, top, priorities, result.plan);
  }
  return result;
}

// The clip is read from the first change, so all changes must concern that one clip. An empty list
// is refused as an unknown element.
PlanResult
plan_tracks (EditModel &model, const std::vector<TrackChange> &changes, const ContentResult &content)
{
  const Element *element = changes.empty () ? nullptr : model.find (changes.front ().clip);
  if (!element || element->kind != ElementKind::Clip)
    return refused (Refusal::UnknownElement, kNoElement);
  // A limit of 0 matters only when something enters a track; taking children out is allowed with
  // it.
  bool entering = std::any_of (changes.begin (), changes.end (),
      [] (const TrackChange &c) { return c.to != kNoTrack; });
  if (!content.accepted () || (entering && duration_limit (content.content) == 0))
    return refused (Refusal::NotEnoughInternalContent, element->id);
  if (auto tracks = source_tracks_after (*element, content.content.children); tracks && entering) {
    // Checked separately because the overlap check in content_plan goes through the clip's
    // existing index entries, and therefore never sees a track it is only about to enter.
    if (auto conflict = entering_conflict (model, *element, *tracks)) {
      PlanResult result = refused (Refusal::InvalidOverlap, conflict->element);
      result.conflict = conflict;
      return result;
    }
  }
  PlanResult result = content_plan (model, element, content);
  // content_plan can still refuse when shortening the clip breaks the overlap rule, and then no
  // track changes are attached.
  if (result.accepted ())
    result.plan.tracks = changes;
  return result;
}

Plan
plan_leaving_tracks (const EditModel &model, ElementId clip)
{
  const Element *element = model.find (clip);
  if (!element || element->kind != ElementKind::Clip)
    return {};
  // Top effects first, then the children they sit on.
  std::vector<ChildContent> placed;
  std::copy_if (element->children.begin (), element->children.end (), std::back_inserter (placed),
      [] (const ChildContent &c) { return c.track != kNoTrack; });
  // A lower priority value is on top. The stable sort keeps children of equal priority in the
  // order the clip lists them.
  std::stable_sort (placed.begin (), placed.end (),
      [] (const ChildContent &a, const ChildContent &b) { return a.priority < b.priority; });
  if (placed.empty ())
    return {};
  ClipContent content = element->content ();
  // Each step works on the content the step before left, so the order of `placed` matters.
  for (const ChildContent &child : placed)
    content = with_track (std::move (content), child.id, kNoTrack).content;
  // The clip keeps its present times; unlike content_plan, nothing here shortens it to a new
  // limit.
  Placement placement = placement_of (model, *element);
  Plan plan = content_change (model, *element, content, placement);
  // Listed in the same order in which the content was worked out above.
  for (const ChildContent &child : placed)
    plan.tracks.push_back ({clip, child.id, child.track, kNoTrack});
  return plan;
}

// Takes the times exactly as given, without snapping, and runs the common checks. The clip keeps
// its layer.
PlanResult
plan_placement (EditModel &model, ElementId clip, Time start, Time inpoint, Time duration)
{
  const Element *element = model.find (clip);
  if (!element || element->kind != ElementKind::Clip)
    return refused (Refusal::UnknownElement, kNoElement);
  // Not marked as a start trim, so a new in-point reaches the children through with_clip_inpoint
  // even when the start changes too.
  Placement placement{clip, to_signed (start), to_signed (inpoint), to_signed (duration), layer_of (model, *element),
      element};
  return checked_plan (model, {placement});
}

} // namespace vok::core
