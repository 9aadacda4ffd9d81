/*
 * Keeps a timeline's elements together with indexes derived from them: source intervals per layer
 * and track, snap targets, and toplevels ordered by start. Each clip's record stores handles into
 * those indexes, so a move rewrites its entries in place instead of searching for them. A group
 * stores no usable times, so its extent is computed from its leaves whenever it is needed.
 * Whatever changes a clip or a membership must therefore update the derived indexes in the same
 * call. A plan goes through apply, which takes layers first, then memberships, then clip changes,
 * and re-sorts the affected groups last.
 */
#include "vok/core/edit-model.h"

#include <algorithm>

#include "vok/core/edit-planner.h"
#include "vok/core/spare-blocks.h"

namespace vok::core {

void
EditModel::add_layer (LayerId layer, std::uint32_t priority)
{
  layers_[layer] = priority;
  layers_by_priority_.emplace (priority, layer);
}

// Removing first takes the layer's old pair out of layers_by_priority_. Adding alone would leave
// the layer listed under both priorities.
void
EditModel::set_layer_priority (LayerId layer, std::uint32_t priority)
{
  remove_layer (layer);
  add_layer (layer, priority);
}

void
EditModel::remove_layer (LayerId layer)
{
  auto found = layers_.find (layer);
  if (found == layers_.end ())
    return;
  // Several layers can share a priority, so the pair to erase is picked by layer id within the
  // equal range.
  auto [first, last] = layers_by_priority_.equal_range (found->second);
  for (auto it = first; it != last; ++it) {
    if (it->second == layer) {
      layers_by_priority_.erase (it);
      break;
    }
  }
  layers_.erase (found);
}

std::optional<std::uint32_t>
EditModel::layer_priority (LayerId layer) const
{
  auto found = layers_.find (layer);
  if (found == layers_.end ())
    return std::nullopt;
  return found->second;
}

// When two layers share the priority, the multimap leaves open which of them is returned.
std::optional<LayerId>
EditModel::layer_at (std::uint32_t priority) const
{
  auto found = layers_by_priority_.find (priority);
  if (found == layers_by_priority_.end ())
    return std::nullopt;
  return found->second;
}

std::optional<std::uint32_t>
EditModel::highest_layer_priority () const
{
  if (layers_by_priority_.empty ())
    return std::nullopt;
  return layers_by_priority_.rbegin ()->first;
}

std::optional<Conflict>
EditModel::check_placement (const Element &clip) const
{
  for (TrackId track : clip.source_tracks) {
    const TrackIndex *index = track_index (clip.layer, track);
    // A pair without an index has no sources in it, so nothing there can conflict.
    if (!index)
      continue;
    if (auto conflict = index->check ({clip.id, clip.start, clip.end ()}))
      return conflict;
  }
  return std::nullopt;
}

const Element *
EditModel::find (ElementId id) const
{
  auto found = elements_.find (id);
  return found == elements_.end () ? nullptr : &found->second;
}

EditModel::Record *
EditModel::find_record (ElementId id)
{
  auto found = elements_.find (id);
  return found == elements_.end () ? nullptr : &found->second;
}

// The downcast holds only for elements stored in elements_, which are all Records. Passing a copy,
// such as the one current returns, is undefined behaviour.
EditModel::Record &
EditModel::record_of (const Element &element)
{
  return static_cast<Record &> (const_cast<Element &> (element));
}

const std::pmr::vector<EditModel::Source> &
EditModel::sources_of (const Element &clip) const
{
  return record_of (clip).placed;
}

const std::vector<ElementId> &
EditModel::children (ElementId group) const
{
  // Gives the reference something lasting to point at when the id has no member list.
  static const std::vector<ElementId> none;
  auto found = children_.find (group);
  return found == children_.end () ? none : found->second;
}

// Climbs parent links to the outermost group. With clip 5 in group 8 and group 8 in group 9, the
// result is 9; an unknown id comes back unchanged.
ElementId
EditModel::toplevel (ElementId id) const
{
  const Element *element = find (id);
  while (element && element->parent != kNoElement) {
    id = element->parent;
    element = find (id);
  }
  return id;
}

// Walks the tree depth first with its own stack. Unknown ids and groups without members contribute
// nothing.
std::vector<ElementId>
EditModel::leaves (ElementId id) const
{
  std::vector<ElementId> found;
  std::vector<ElementId> pending{id};
  while (!pending.empty ()) {
    ElementId current = pending.back ();
    pending.pop_back ();
    const Element *element = find (current);
    if (!element)
      continue;
    if (element->kind == ElementKind::Clip) {
      found.push_back (current);
      continue;
    }
    const auto &members = children (current);
    // Pushed in reverse, so that the first member is popped first and the leaves come out in
    // member order.
    pending.insert (pending.end (), members.rbegin (), members.rend ());
  }
  return found;
}

GroupExtent
EditModel::extent_of (ElementId id) const
{
  GroupExtent extent;
  for (ElementId leaf : leaves (id)) {
    const Element &clip = elements_.at (leaf);
    extent.widen (clip.range (), layer_priority (clip.layer));
  }
  return extent;
}

// Returns a copy. For a group only start, in-point and duration are filled in from its members,
// and the other fields stay as stored.
std::optional<Element>
EditModel::current (ElementId id) const
{
  const Element *element = find (id);
  if (!element)
    return std::nullopt;
  Element copy = *element;
  if (copy.kind == ElementKind::Group) {
    TimeRange range = extent_of (id).range ();
    copy.start = range.start;
    copy.inpoint = 0;
    copy.duration = range.duration;
  }
  return copy;
}

std::optional<std::uint32_t>
EditModel::layer_priority_of (ElementId id) const
{
  const Element *element = find (id);
  if (!element)
    return std::nullopt;
  if (element->kind == ElementKind::Clip)
    return layer_priority (element->layer);
  return extent_of (id).layer ();
}

std::vector<ElementId>
EditModel::toplevels_from (Time time) const
{
  std::vector<ElementId> found;
  for (const Element *top : toplevel_elements_from (time))
    found.push_back (top->id);
  return found;
}

ElementList
EditModel::toplevel_elements_from (Time time) const
{
  ElementList found (edit_lists ());
  for (auto it = toplevels_.lower_bound ({time, kNoElement, nullptr}); it != toplevels_.end (); ++it)
    found.push_back (it->element);
  return found;
}

std::vector<std::pair<TrackId, TransitionSpan>>
EditModel::spans_of (ElementId clip) const
{
  std::vector<std::pair<TrackId, TransitionSpan>> spans;
  const Element *element = find (clip);
  if (!element)
    return spans;
  for (TrackId track : element->source_tracks) {
    if (const TrackIndex *index = track_index (element->layer, track)) {
      for (const TransitionSpan &span : index->spans_of (clip))
        spans.emplace_back (track, span);
    }
  }
  return spans;
}

const TrackIndex *
EditModel::track_index (LayerId layer, TrackId track) const
{
  auto found = tracks_.find ({layer, track});
  return found == tracks_.end () ? nullptr : &found->second;
}

TrackIndex *
EditModel::track_index (LayerId layer, TrackId track)
{
  auto found = tracks_.find ({layer, track});
  return found == tracks_.end () ? nullptr : &found->second;
}

// Pointers to the returned index are kept in the clips' records. They stay good because a std::map
// never relocates its nodes; only unindex_clip erases one, once it is empty.
TrackIndex &
EditModel::index_at (LayerId layer, TrackId track)
{
  return tracks_.try_emplace ({layer, track}).first->second;
}

// Expects a clip that is not indexed at present, since its entries are appended to `placed`. A
// track listed twice gets two entries.
void
EditModel::index_clip (Record &record)
{
  const Element &clip = record;
  for (TrackId track : clip.source_tracks) {
    TrackIndex &index = index_at (clip.layer, track);
    record.placed.push_back ({track, &index, index.insert ({clip.id, clip.start, clip.end ()})});
  }
  record.edges = snap_targets_.set_edges (clip.id, clip.start, clip.end ());
  reindex_snap_points (clip);
}

// Works through the stored handles, so the layer and source tracks must be those the clip was
// indexed with. Only its times may have changed.
void
EditModel::reindex_clip (Record &record)
{
  const Element &clip = record;
  for (Source &placed : record.placed)
    placed.index->move (placed.handle, {clip.id, clip.start, clip.end ()});
  snap_targets_.set_edges (*record.edges, clip.start, clip.end ());
  reindex_snap_points (clip);
}

// Finds the indexes through the clip's present layer and source tracks, so it has to run before
// either of them is overwritten.
void
EditModel::unindex_clip (Record &record)
{
  const Element &clip = record;
  for (TrackId track : clip.source_tracks) {
    auto found = tracks_.find ({clip.layer, track});
    // A track listed twice may already have lost its index in an earlier round.
    if (found == tracks_.end ())
      continue;
    found->second.erase (clip.id);
    if (found->second.empty ())
      tracks_.erase (found);
  }
  // These entries may point into an index erased just above, so they must not outlive this call.
  record.placed.clear ();
  record.edges.reset ();
  snap_targets_.remove (clip.id);
}

void
EditModel::reindex_snap_points (const Element &clip)
{
  auto found = snap_positions_.find (clip.id);
  if (found == snap_positions_.end ())
    return;
  std::vector<Time> times;
  for (Time position : found->second) {
    // Compared before subtracting, so no time falls below 0. With start 100 and in-point 20,
    // position 50 lands at 130; with start 10 and in-point 20, position 5 is left out.
    if (clip.start + position >= clip.inpoint)
      times.push_back (clip.start + position - clip.inpoint);
  }
  snap_targets_.set_points (clip.id, times);
}

// Does nothing for an element that is already in the order or has a parent, so callers may call it
// for one id twice.
void
EditModel::index_toplevel (ElementId id)
{
  auto found = elements_.find (id);
  if (found == elements_.end () || found->second.top || found->second.parent != kNoElement)
    return;
  const Element &element = found->second;
  Time start = element.kind == ElementKind::Clip ? element.start : extent_of (id).range ().start;
  found->second.top = toplevels_.insert ({start, id, &element}).first;
}

// For a group the new start is read from its members, so their times must be updated before this
// runs.
void
EditModel::reindex_toplevel (Record &record)
{
  const Element &element = record;
  if (!record.top) {
    index_toplevel (element.id);
    return;
  }
  Toplevels::iterator node = *record.top;
  TopKey to{element.kind == ElementKind::Clip ? element.start : extent_of (element.id).range ().start, element.id,
      &element};
  if (to.start == node->start)
    return;
  auto next = std::next (node);
  // While the element still sorts between its neighbours, rewriting the start keeps the set valid.
  // With starts 10, 20 and 30, moving 20 to 25 is done here, but moving it to 35 needs the
  // relinking below.
  if ((node == toplevels_.begin () || *std::prev (node) < to) && (next == toplevels_.end () || to < *next)) {
    node->start = to.start;
    return;
  }
  // Reuses the set node, so nothing is allocated; the former successor serves as the insertion
  // hint.
  auto extracted = toplevels_.extract (node);
  extracted.value () = to;
  record.top = toplevels_.insert (next, std::move (extracted));
}

void
EditModel::unindex_toplevel (ElementId id)
{
  auto found = elements_.find (id);
  if (found == elements_.end () || !found->second.top)
    return;
  toplevels_.erase (*found->second.top);
  found->second.top.reset ();
}

// `element` is still read after the removal, so it must not refer to the model's own record of the
// same id.
void
EditModel::add (const Element &element)
{
  remove (element.id);
  Element stored = element;
  // Stored without its parent, because set_parent returns early on an equal parent and would then
  // never enter the child in children_.
  stored.parent = kNoElement;
  Record &record = elements_.try_emplace (stored.id, stored, pool_.get ()).first->second;
  if (stored.kind == ElementKind::Clip)
    index_clip (record);
  index_toplevel (stored.id);
  if (element.parent != kNoElement)
    set_parent (element.id, element.parent);
}

void
EditModel::remove (ElementId id)
{
  auto found = elements_.find (id);
  if (found == elements_.end ())
    return;
  set_parent (id, kNoElement);
  if (found->second.kind == ElementKind::Group) {
    // Iterates over a copy, since set_parent erases each member from the very list being walked.
    for (ElementId member : std::vector<ElementId> (children (id)))
      set_parent (member, kNoElement);
    children_.erase (id);
  } else {
    unindex_clip (found->second);
  }
  // Must precede the erase from elements_: the record holds the set iterator, and the set key
  // points at the element.
  unindex_toplevel (id);
  snap_positions_.erase (id);
  stale_snap_points_.erase (id);
  elements_.erase (id);
  // Tells plans made earlier that the element pointers they carry may be dead.
  removals_++;
}

bool
EditModel::set_parent (ElementId child, ElementId parent)
{
  auto found = elements_.find (child);
  if (found == elements_.end ())
    return false;
  Element &element = found->second;
  if (element.parent == parent)
    return true;
  const Element *group = find (parent);
  if (parent != kNoElement && (!group || group->kind != ElementKind::Group))
    return false;
  // Climbs from the new parent and refuses when it meets the child, since that membership would
  // close a loop.
  for (ElementId above = parent; above != kNoElement; above = find (above) ? find (above)->parent : kNoElement) {
    if (above == child)
      return false;
  }
  ElementId old_parent = element.parent;
  ElementId old_top = toplevel (child);
  ElementId new_top = parent == kNoElement ? child : toplevel (parent);
  // A group's start depends on its members, so both toplevels leave the order before the
  // membership changes and re-enter with recomputed starts. Taking clip 3 out of group 8 re-enters
  // 8 and 3.
  unindex_toplevel (old_top);
  unindex_toplevel (new_top);

  if (old_parent != kNoElement) {
    auto &siblings = children_[old_parent];
    siblings.erase (std::remove (siblings.begin (), siblings.end (), child), siblings.end ());
  }
  element.parent = parent;
  if (parent != kNoElement)
    children_[parent].push_back (child);

  // If the old toplevel is the child and it now has a parent, this call skips it.
  index_toplevel (old_top);
  index_toplevel (new_top);
  return true;
}

void
EditModel::set_snap_points (ElementId clip, const std::vector<Time> &positions)
{
  auto found = elements_.find (clip);
  if (found == elements_.end ())
    return;
  if (positions.empty ())
    snap_positions_.erase (clip);
  else
    snap_positions_[clip] = positions;
  // Clears the old targets first, because reindex_snap_points returns early when no positions are
  // stored.
  snap_targets_.set_points (clip, {});
  reindex_snap_points (found->second);
}

void
EditModel::stale_snap_points (ElementId clip)
{
  const Element *element = find (clip);
  if (element && element->kind == ElementKind::Clip)
    stale_snap_points_.insert (clip);
}

std::vector<ElementId>
EditModel::take_stale_snap_points ()
{
  std::vector<ElementId> stale (stale_snap_points_.begin (), stale_snap_points_.end ());
  stale_snap_points_.clear ();
  return stale;
}

bool
EditModel::apply (const Plan &plan, std::pmr::vector<Applied> *applied)
{
  // Priorities are set one layer at a time. Swapping layers at 0 and 1 leaves both at 1 after the
  // first step, which the multimap allows.
  for (const LayerChange &layer : plan.layers)
    set_layer_priority (layer.layer, layer.priority);
  for (const MembershipChange &membership : plan.memberships)
    set_parent (membership.element, membership.parent);
  // A clip keeping its layer's priority keeps its layer, which has that
  // priority, so a priority no layer has is only ever a clip's new one.
  // Changes mostly come in runs of one layer.
  std::optional<std::uint32_t> present;
  for (const ElementChange &change : plan.changes) {
    if (present == change.layer_priority)
      continue;
    if (layer_at (change.layer_priority)) {
      present = change.layer_priority;
      continue;
    }
    const Element *element = find (change.id);
    if (element && element->kind == ElementKind::Clip)
      return false;
  }

  // Each clip is visited once, with its place in start order when it is
  // its own toplevel; a group's place follows from all its members, so
  // groups come once each at the end.
  std::vector<ElementId> groups;
  if (applied)
    applied->reserve (applied->size () + plan.changes.size ());
  // Map nodes stay put when elements are added, so the plan's pointers are good as long as nothing
  // was removed since it was made. Otherwise each clip is looked up by id.
  bool held = plan.removals == removals_;
  for (const ElementChange &change : plan.changes) {
    Record *found = held && change.element ? &record_of (*change.element) : find_record (change.id);
    if (!found || found->kind != ElementKind::Clip)
      continue;
    Record &record = *found;
    Element &clip = record;
    // The clip's own layer wins while its priority matches, even if another layer shares that
    // priority.
    LayerId layer = layer_priority (clip.layer) == change.layer_priority ? clip.layer
                                                                         : *layer_at (change.layer_priority);
    if (applied) {
      // Must be computed before update_clip overwrites the in-point it is compared with.
      bool content_changes = change.inpoint != clip.inpoint ||
          (change.content && (change.content->max_duration || change.content->children));
      applied->push_back (
          {&change, &clip, layer, content_changes, clip.duration, content_changes ? clip.duration_limit () : kNoTime});
    }
    update_clip (record, change, layer);
    if (clip.parent == kNoElement)
      reindex_toplevel (record);
    else
      groups.push_back (toplevel (clip.id));
  }
  // Sorting brings equal ids together for unique, so a group with many moved clips has its extent
  // computed once.
  std::sort (groups.begin (), groups.end ());
  groups.erase (std::unique (groups.begin (), groups.end ()), groups.end ());
  for (ElementId group : groups)
    reindex_toplevel (elements_.at (group));
  return true;
}

void
EditModel::update_clip (Record &record, const ElementChange &change, LayerId layer)
{
  Element &clip = record;
  // A clip changing layer or source tracks leaves its indexes; one that
  // stays moves its entries in place.
  const ContentChange *content = change.content.get ();
  bool in_place = layer == clip.layer && !(content && content->source_tracks);
  bool same_inpoint = change.inpoint == clip.inpoint;
  // Has to come before the assignments below, which overwrite the layer and tracks that the old
  // entries are found by.
  if (!in_place)
    unindex_clip (record);
  clip.start = change.start;
  clip.inpoint = change.inpoint;
  clip.duration = change.duration;
  clip.layer = layer;
  if (content && content->max_duration)
    clip.max_duration = *content->max_duration;
  if (content && content->source_tracks)
    clip.source_tracks = *content->source_tracks;
  if (content && content->children)
    clip.children = *content->children;
  else if (!same_inpoint)
    clip.children = with_clip_inpoint (clip.content (), clip.inpoint).content.children;
  if (in_place)
    reindex_clip (record);
  else
    index_clip (record);
}

} // namespace vok::core
