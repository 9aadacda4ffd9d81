#include "vok/core/track-index.h"

#include <algorithm>
#include <iterator>

namespace vok::core {

Relation
relate (const Interval &a, const Interval &b)
{
  if (common::starts_together (a.range, b.range))
    return Relation::StartTogether;
  const TimeRange &first = a.range.start < b.range.start ? a.range : b.range;
  const TimeRange &second = a.range.start < b.range.start ? b.range : a.range;
  if (common::before (first, second))
    return Relation::Apart;
  if (common::meets (first, second))
    return Relation::Touching;
  if (common::inside (second, first))
    return Relation::Inside;
  return Relation::Partial;
}

bool
operator== (const TransitionSpan &a, const TransitionSpan &b)
{
  return a.earlier == b.earlier && a.later == b.later && a.range == b.range;
}

namespace {

// Two neighbours that break the rule between themselves.
std::optional<Violation>
pair_violation (const Interval &a, const Interval &b)
{
  switch (relate (a, b)) {
    case Relation::StartTogether:
      return Violation::StartTogether;
    case Relation::Inside:
      return Violation::Inside;
    default:
      return std::nullopt;
  }
}

// Three sources in start order, none inside another, all cover one instant
// exactly when the last starts before the first ends.
bool
three_deep (const Interval &first, const Interval &last)
{
  return last.range.start < first.range.end ();
}

TransitionSpan
span_between (const Interval &earlier, const Interval &later)
{
  TransitionSpan span;
  span.earlier = earlier.id;
  span.later = later.id;
  span.range = common::intersection (earlier.range, later.range);
  return span;
}

} // namespace

TrackIndex::Handle
TrackIndex::insert (const Interval &interval)
{
  Map::iterator &node = node_of_[interval.id];
  node = by_start_.emplace (Key{interval.range.start, interval.id}, interval.range.end ()).first;
  Handle handle;
  handle.node_ = node;
  handle.held_ = true;
  return handle;
}

void
TrackIndex::erase (ElementId id)
{
  auto found = node_of_.find (id);
  if (found == node_of_.end ())
    return;
  by_start_.erase (found->second);
  node_of_.erase (found);
}

bool
TrackIndex::fits_at (Map::const_iterator it, const Key &key) const
{
  return (it == by_start_.begin () || std::prev (it)->first < key) &&
      (std::next (it) == by_start_.end () || key < std::next (it)->first);
}

Interval
TrackIndex::move_node (Map::iterator &node, const Interval &interval, bool *kept_place)
{
  Interval was = interval_at (node);
  Key key{interval.range.start, interval.id};
  bool fits = fits_at (node, key);
  if (kept_place)
    *kept_place = fits;
  if (fits) {
    node->first.start = key.start;
    node->second = interval.range.end ();
    return was;
  }
  Map::iterator hint = std::next (node);
  auto extracted = by_start_.extract (node);
  extracted.key () = key;
  extracted.mapped () = interval.range.end ();
  node = by_start_.insert (hint, std::move (extracted));
  return was;
}

void
TrackIndex::move (const Interval &interval)
{
  auto found = node_of_.find (interval.id);
  if (found == node_of_.end ())
    insert (interval);
  else
    move_node (found->second, interval);
}

void
TrackIndex::move (Handle handle, const Interval &interval)
{
  move_node (handle.node_, interval);
}

TrackIndex::Map::const_iterator
TrackIndex::node_of (ElementId id) const
{
  auto found = node_of_.find (id);
  return found == node_of_.end () ? by_start_.end () : Map::const_iterator (found->second);
}

bool
TrackIndex::contains (ElementId id) const
{
  return node_of_.count (id) != 0;
}

Interval
TrackIndex::interval_at (Map::const_iterator it)
{
  return {it->first.id, it->first.start, it->second};
}

std::optional<Interval>
TrackIndex::find (ElementId id) const
{
  auto it = node_of (id);
  if (it == by_start_.end ())
    return std::nullopt;
  return interval_at (it);
}

std::optional<Interval>
TrackIndex::previous (ElementId id) const
{
  auto it = node_of (id);
  if (it == by_start_.end () || it == by_start_.begin ())
    return std::nullopt;
  return interval_at (std::prev (it));
}

std::optional<Interval>
TrackIndex::next (ElementId id) const
{
  auto it = node_of (id);
  if (it == by_start_.end () || std::next (it) == by_start_.end ())
    return std::nullopt;
  return interval_at (std::next (it));
}

// Looks at the two sources before and the two after `position`, leaving out
// `skip` (the candidate's own entry), which is all the rule needs: with no
// source inside another, ends grow with starts.
std::optional<Conflict>
TrackIndex::conflict_around (const Interval &x, Map::const_iterator position, ElementId skip) const
{
  // Nearest first on both sides.
  Interval before[2], after[2];
  std::size_t n_before = 0, n_after = 0;
  for (auto it = position; it != by_start_.begin () && n_before < 2;) {
    --it;
    if (it->first.id != skip)
      before[n_before++] = interval_at (it);
  }
  for (auto it = position; it != by_start_.end () && n_after < 2; ++it) {
    if (it->first.id != skip)
      after[n_after++] = interval_at (it);
  }

  if (n_before > 0) {
    if (auto violation = pair_violation (x, before[0]))
      return Conflict{*violation, x.id, before[0].id};
  }
  if (n_after > 0) {
    if (auto violation = pair_violation (x, after[0]))
      return Conflict{*violation, x.id, after[0].id};
  }
  if (n_before == 2 && three_deep (before[1], x))
    return Conflict{Violation::ThreeDeep, x.id, before[1].id};
  if (n_before > 0 && n_after > 0 && three_deep (before[0], after[0]))
    return Conflict{Violation::ThreeDeep, x.id, before[0].id};
  if (n_after == 2 && three_deep (x, after[1]))
    return Conflict{Violation::ThreeDeep, x.id, after[1].id};
  return std::nullopt;
}

std::optional<Conflict>
TrackIndex::check (const Interval &candidate) const
{
  return conflict_around (candidate, by_start_.lower_bound (Key{candidate.range.start, candidate.id}), candidate.id);
}

bool
TrackIndex::shifted_alike (const Moves &moved, const Intervals &arriving)
{
  if (moved.size () != arriving.size () || moved.empty ())
    return false;
  TimeDiff shift = common::difference (moved.front ().second.range.start, arriving.front ().range.start);
  for (std::size_t i = 0; i < arriving.size (); i++) {
    const TimeRange &was = moved[i].second.range;
    if (was.duration != arriving[i].range.duration || common::difference (was.start, arriving[i].range.start) != shift)
      return false;
  }
  return true;
}

std::vector<bool>
TrackIndex::runs_on (const std::pmr::vector<Map::const_iterator> &placed)
{
  std::vector<bool> runs (placed.size (), false);
  for (std::size_t i = 0; i + 1 < placed.size (); i++)
    runs[i] = std::next (placed[i]) == placed[i + 1];
  return runs;
}

bool
TrackIndex::among_arrivals (const std::vector<bool> &runs_on, std::size_t i)
{
  if (i < 2 || i + 2 >= runs_on.size ())
    return false;
  return runs_on[i - 2] && runs_on[i - 1] && runs_on[i] && runs_on[i + 1];
}

std::optional<Conflict>
TrackIndex::check_replacement (const std::vector<ElementId> &leaving, const Intervals &arriving)
{
  return check_replacement (leaving, arriving, {});
}

std::optional<Conflict>
TrackIndex::check_replacement (const std::vector<ElementId> &leaving, const Intervals &arriving, const Handles &handles)
{
  // A source that leaves and arrives again (it moves within the track) is
  // moved in place; the others are taken out or put in.  Most callers list
  // only what leaves for elsewhere, and then nothing needs sorting.
  std::vector<ElementId> arriving_ids;
  if (!leaving.empty ()) {
    arriving_ids.reserve (arriving.size ());
    for (const Interval &interval : arriving)
      arriving_ids.push_back (interval.id);
    std::sort (arriving_ids.begin (), arriving_ids.end ());
  }
  auto arrives = [&arriving_ids] (
                     ElementId id) { return std::binary_search (arriving_ids.begin (), arriving_ids.end (), id); };

  // Sources leaving keep their entries in node_of_ (handles name them)
  // while their nodes are out of the order, marked by the order's end.
  std::vector<std::pair<Map::iterator *, Map::node_type>> taken_out;
  for (ElementId id : leaving) {
    auto found = node_of_.find (id);
    if (found == node_of_.end () || found->second == by_start_.end () || arrives (id))
      continue;
    taken_out.emplace_back (&found->second, by_start_.extract (found->second));
    found->second = by_start_.end ();
  }
  // The moved sources' nodes and where each was.
  Moves moved (edit_lists ());
  bool all_kept_places = true;
  std::vector<ElementId> added;
  std::pmr::vector<Map::const_iterator> placed (edit_lists ());
  moved.reserve (arriving.size ());
  placed.reserve (arriving.size ());
  for (std::size_t i = 0; i < arriving.size (); i++) {
    const Interval &interval = arriving[i];
    Map::iterator node;
    if (i < handles.size () && handles[i].held_) {
      node = handles[i].node_;
    } else if (auto found = node_of_.find (interval.id); found != node_of_.end ()) {
      node = found->second;
    } else {
      placed.push_back (insert (interval).node_);
      added.push_back (interval.id);
      continue;
    }
    bool kept_place;
    moved.emplace_back (node, move_node (node, interval, &kept_place));
    all_kept_places = all_kept_places && kept_place;
    placed.push_back (node);
  }

  // A source's node is where a search for it would land.  Sources that all
  // moved by one shift keep the rule among themselves, so one whose two
  // neighbours on each side came with it needs no look.
  bool one_shift = taken_out.empty () && added.empty () && shifted_alike (moved, arriving);
  std::vector<bool> runs = one_shift ? runs_on (placed) : std::vector<bool> ();
  std::optional<Conflict> conflict;
  for (std::size_t i = 0; i < arriving.size () && !conflict; i++) {
    if (!one_shift || !among_arrivals (runs, i))
      conflict = conflict_around (arriving[i], placed[i], arriving[i].id);
  }

  // Undone last first: a source listed twice goes back where it began.
  // Moves that all kept their places changed keys alone, which go back
  // as they were with no look at the neighbours.
  for (auto it = moved.rbegin (); it != moved.rend (); ++it) {
    if (all_kept_places) {
      it->first->first.start = it->second.range.start;
      it->first->second = it->second.range.end ();
    } else {
      move_node (it->first, it->second);
    }
  }
  for (ElementId id : added)
    erase (id);
  for (auto &[node, extracted] : taken_out)
    *node = by_start_.insert (std::move (extracted)).position;
  return conflict;
}

std::vector<TransitionSpan>
TrackIndex::transition_spans () const
{
  std::vector<TransitionSpan> spans;
  for (auto it = by_start_.begin (); it != by_start_.end () && std::next (it) != by_start_.end (); ++it) {
    Interval earlier = interval_at (it), later = interval_at (std::next (it));
    if (relate (earlier, later) == Relation::Partial)
      spans.push_back (span_between (earlier, later));
  }
  return spans;
}

std::vector<TransitionSpan>
TrackIndex::spans_of (ElementId id) const
{
  std::vector<TransitionSpan> spans;
  auto self = find (id);
  if (!self)
    return spans;
  if (auto before = previous (id); before && relate (*before, *self) == Relation::Partial)
    spans.push_back (span_between (*before, *self));
  if (auto after = next (id); after && relate (*self, *after) == Relation::Partial)
    spans.push_back (span_between (*self, *after));
  return spans;
}

std::vector<Interval>
TrackIndex::overlapping (const TimeRange &range) const
{
  // At most two sources that start before the range can still cover its start.
  auto it = by_start_.lower_bound (Key{range.start, kNoElement});
  for (int i = 0; i < 2 && it != by_start_.begin (); ++i)
    --it;
  std::vector<Interval> found;
  for (; it != by_start_.end () && it->first.start < range.end (); ++it) {
    Interval interval = interval_at (it);
    if (common::overlaps (interval.range, range))
      found.push_back (interval);
  }
  return found;
}

} // namespace vok::core
