/*
 * Keeps one multimap ordered by time and, for each owner, a list of iterators into it. Changes
 * find their nodes through the owner's list, while queries walk the time order. The two must name
 * the same nodes, so targets enter both in add and leave both in drop. snap_edges asks nearest
 * about one edge at a time and keeps the smallest shift.
 */
#include "vok/core/snapping.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

namespace vok::core {

// `owned` has to be the list by_owner_ holds for `owner`, or drop could not find the new node
// later.
void
SnapTargets::add (Owned &owned, Time time, ElementId owner, TargetKind kind)
{
  owned.push_back (targets_.emplace (At{time}, Target{owner, kind}));
}

void
SnapTargets::drop (ElementId owner, Which which)
{
  auto found = by_owner_.find (owner);
  if (found == by_owner_.end ())
    return;
  auto &entries = found->second;
  auto dropped = [which] (Map::iterator it) {
    bool is_point = it->second.kind == TargetKind::Point;
    return which == Which::All || (which == Which::Points) == is_point;
  };
  // Sort out the entries before erasing: an erased target can't be read.
  auto kept_end = std::partition (entries.begin (), entries.end (), [&] (Map::iterator it) { return !dropped (it); });
  for (auto it = kept_end; it != entries.end (); ++it)
    targets_.erase (*it);
  entries.erase (kept_end, entries.end ());
  if (entries.empty ())
    by_owner_.erase (found);
}

// The key is mutable, so the order holds only because a new time is first checked against both
// neighbours. Between targets at 5 and 20, a node at 10 can become 5, 12 or 20 in place, but 25
// has to be relinked.
SnapTargets::Map::iterator
SnapTargets::rekey (Map::iterator it, Time time)
{
  Map::iterator next = std::next (it);
  bool fits = (it == targets_.begin () || std::prev (it)->first.time <= time) &&
      (next == targets_.end () || time <= next->first.time);
  if (fits) {
    it->first.time = time;
    return it;
  }
  // Taking the node out and putting it back reuses its memory. `next` was read beforehand because
  // `it` has no neighbours once extracted; it is only a hint, so a distant time still lands in
  // order.
  auto node = targets_.extract (it);
  node.key () = At{time};
  return targets_.insert (next, std::move (node));
}

void
SnapTargets::place_edges (Owned &owned, ElementId owner, Time start, Time end)
{
  bool has_start = false, has_end = false;
  for (Map::iterator &it : owned) {
    if (it->second.kind == TargetKind::Start) {
      it = rekey (it, start);
      has_start = true;
    } else if (it->second.kind == TargetKind::End) {
      it = rekey (it, end);
      has_end = true;
    }
  }
  // Missing edges are added after the loop, since push_back may reallocate the list being walked.
  if (!has_start)
    add (owned, start, owner, TargetKind::Start);
  if (!has_end)
    add (owned, end, owner, TargetKind::End);
}

SnapTargets::Handle
SnapTargets::set_edges (ElementId owner, Time start, Time end)
{
  Owned &owned = by_owner_[owner];
  place_edges (owned, owner, start, end);
  Handle handle;
  // Points may stand before the edges in the list, so the edges are told apart by kind, not
  // position.
  for (Map::iterator it : owned) {
    if (it->second.kind == TargetKind::Start)
      handle.start_ = it;
    else if (it->second.kind == TargetKind::End)
      handle.end_ = it;
  }
  return handle;
}

void
SnapTargets::set_edges (Handle handle, Time start, Time end)
{
  // A moved node stays the one the handle and the owner's list name.
  rekey (handle.start_, start);
  rekey (handle.end_, end);
}

void
SnapTargets::set_points (ElementId owner, const std::vector<Time> &times)
{
  drop (owner, Which::Points);
  if (times.empty ())
    return;
  // Looked up only now, because drop may have erased the owner's entry along with its last target.
  Owned &owned = by_owner_[owner];
  for (Time time : times)
    add (owned, time, owner, TargetKind::Point);
}

void
SnapTargets::remove (ElementId owner)
{
  drop (owner, Which::All);
}

std::vector<ElementId>
SnapTargets::owners_at (Time time, TargetKind kind) const
{
  std::vector<ElementId> owners;
  auto [first, last] = targets_.equal_range (time);
  for (auto it = first; it != last; ++it) {
    if (it->second.kind == kind)
      owners.push_back (it->second.owner);
  }
  return owners;
}

std::optional<Time>
SnapTargets::nearest (Time edge, Time distance, const ElementSet &excluded) const
{
  auto wanted = [&excluded] (Map::const_iterator it) { return excluded.count (it->second.owner) == 0; };
  // Both bounds are clamped before the arithmetic can wrap: an edge at 5 with distance 10 searches
  // from 0.
  Time lowest = edge > distance ? edge - distance : 0;
  Time highest = kNoTime - edge > distance ? edge + distance : kNoTime;

  std::optional<Time> before, after;
  auto start = targets_.lower_bound (edge);
  for (auto it = start; it != targets_.end () && it->first.time <= highest; ++it) {
    if (wanted (it)) {
      after = it->first.time;
      break;
    }
  }
  for (auto it = start; it != targets_.begin ();) {
    --it;
    if (it->first.time < lowest)
      break;
    if (wanted (it)) {
      before = it->first.time;
      break;
    }
  }
  // With edge 100 and targets at 90 and 110, 10 <= 10 picks 90.
  if (before && (!after || edge - *before <= *after - edge))
    return before;
  return after;
}

std::optional<Snap>
snap_edges (const SnapTargets &targets, const std::vector<Time> &edges, Time distance, const ElementSet &excluded)
{
  if (distance == 0)
    return std::nullopt;
  std::optional<Snap> best;
  for (Time edge : edges) {
    auto target = targets.nearest (edge, distance, excluded);
    if (!target)
      continue;
    Snap snap{edge, *target};
    // The strict comparison leaves the earlier listed edge in place when shifts are equal.
    if (!best || std::abs (snap.shift ()) < std::abs (best->shift ()))
      best = snap;
  }
  return best;
}

} // namespace vok::core
