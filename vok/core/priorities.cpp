#include "priorities.h"

#include <algorithm>
#include <iterator>

namespace vok::core {

bool
ClipStack::Key::operator<(const Key &other) const
{
  if (start != other.start)
    return start < other.start;
  if (stacked != other.stacked)
    return !stacked;
  return turn < other.turn;
}

void
ClipStack::touch (const Key &key)
{
  if (!changed_from_ || key < *changed_from_)
    changed_from_ = key;
  if (!changed_to_ || *changed_to_ < key)
    changed_to_ = key;
}

bool
ClipStack::move_node (Node &node, const Key &to)
{
  const Key &from = node->first;
  auto next = std::next (node);
  bool start_only = from.stacked == to.stacked && from.turn == to.turn;
  if (start_only && (node == order_.begin () || std::prev (node)->first < to) &&
      (next == order_.end () || to < next->first)) {
    node->first.start = to.start;
    return true;
  }
  auto extracted = order_.extract (node);
  extracted.key () = to;
  node = order_.insert (next, std::move (extracted));
  return false;
}

void
ClipStack::set_hangs (Entry &entry, bool hangs)
{
  if (entry.hangs == hangs)
    return;
  entry.hangs = hangs;
  if (hangs)
    hanging_++;
  else
    hanging_--;
}

ClipStack::Handle
ClipStack::place (Id id, std::uint64_t start, std::uint64_t end, std::uint32_t height, bool stacked)
{
  Handle handle;
  auto found = nodes_.find (id);
  if (found == nodes_.end ()) {
    Key key{start, stacked, next_turn_++};
    found = nodes_.emplace (id, order_.emplace (key, Entry{id, end, height, 0, false, 0}).first).first;
    by_turn_.emplace (key.turn, id);
    touch (key);
  } else {
    update (found->second, {start, stacked, found->second->first.turn}, end, height);
  }
  handle.node_ = found->second;
  return handle;
}

void
ClipStack::move (Handle handle, std::uint64_t start, std::uint64_t end, std::uint32_t height)
{
  Node node = handle.node_;
  update (node, {start, node->first.stacked, node->first.turn}, end, height);
}

void
ClipStack::update (Node &node, const Key &key, std::uint64_t end, std::uint32_t height)
{
  Entry &entry = node->second;
  bool same_place = !(key < node->first) && !(node->first < key);
  if (same_place && entry.height == height && entry.end == end)
    return;
  Key was = node->first;
  bool none_hang = hanging_ == 0;
  bool same_height = entry.height == height;
  entry.end = end;
  entry.height = height;
  bool kept_place = same_place || move_node (node, key);
  if (!same_place)
    set_hangs (entry, false);
  // A new end or height may let a piece hanging after the clip no longer
  // hang.  With none hanging, a clip keeping its place and height changes
  // no priority, so a ripple's shift restacks nothing.
  if (none_hang && same_height && kept_place)
    return;
  touch (was);
  if (!same_place)
    touch (key);
}

ClipStack::Handle
ClipStack::place_piece (Id id, std::uint64_t start, std::uint64_t end, std::uint32_t height)
{
  Handle handle = place (id, start, end, height, true);
  // The next restack tells whether it may.
  set_hangs (handle.node_->second, true);
  return handle;
}

void
ClipStack::remove (Id id)
{
  auto found = nodes_.find (id);
  if (found == nodes_.end ())
    return;
  touch (found->second->first);
  set_hangs (found->second->second, false);
  by_turn_.erase (found->second->first.turn);
  order_.erase (found->second);
  nodes_.erase (found);
}

// The last stacked clip before `place`, or the end.
ClipStack::Node
ClipStack::stacked_before (Node place)
{
  while (place != order_.begin ()) {
    --place;
    if (place->first.stacked)
      return place;
  }
  return order_.end ();
}

bool
ClipStack::followed (Node place) const
{
  for (++place; place != order_.end (); ++place)
    if (place->first.stacked)
      return true;
  return false;
}

std::vector<std::pair<ClipStack::Id, std::uint32_t>>
ClipStack::restack ()
{
  std::vector<std::pair<Id, std::uint32_t>> changed;
  if (!changed_from_)
    return changed;

  auto write = [&changed] (Entry &entry, std::uint32_t priority) {
    if (entry.priority != priority) {
      entry.priority = priority;
      changed.emplace_back (entry.id, priority);
    }
  };
  // From the clip before the change.  Past the changed span the old
  // priorities stay right from the first place that agrees: every clip
  // after it keeps the places and heights before it.  The pieces hanging in
  // a place start each after the ends of all before them, so the clip just
  // before tells how far they reach; only the last of them may have lost
  // what follows it, and is looked at again.
  Node place = order_.lower_bound (*changed_from_);
  const Entry *shared = nullptr; // the last place
  std::uint64_t ends = 0;        // of the clips sharing the last place
  Node before = stacked_before (place);
  if (before != order_.end ()) {
    const Entry &last = before->second;
    shared = last.hangs ? &nodes_.at (last.shared)->second : &last;
    if (last.hangs) {
      ends = stacked_before (before)->second.end;
      place = before;
    } else {
      ends = last.end;
      place = std::next (before);
    }
  }
  std::uint32_t next = shared ? shared->priority + shared->height : FIRST_CLIP_PRIORITY;
  for (; place != order_.end (); ++place) {
    Entry &entry = place->second;
    if (!place->first.stacked)
      continue;
    if (entry.hangs && !(shared && shared->height == entry.height && ends <= place->first.start && followed (place)))
      set_hangs (entry, false);
    if (entry.hangs) {
      write (entry, shared->priority);
      entry.shared = shared->id;
      ends = std::max (ends, entry.end);
      continue;
    }
    if (*changed_to_ < place->first && entry.priority == next)
      break;
    write (entry, next);
    shared = &entry;
    ends = entry.end;
    next += entry.height;
  }
  changed_from_.reset ();
  changed_to_.reset ();
  return changed;
}

std::vector<ClipStack::Id>
ClipStack::in_start_order () const
{
  std::vector<Id> ids;
  ids.reserve (order_.size ());
  for (const auto &[key, entry] : order_)
    ids.push_back (entry.id);
  return ids;
}

std::vector<ClipStack::Id>
ClipStack::starting_at (std::uint64_t start) const
{
  std::vector<Id> ids;
  for (auto place = order_.lower_bound (Key{start, false, 0}); place != order_.end () && place->first.start == start;
       ++place)
    ids.push_back (place->second.id);
  return ids;
}

std::vector<ClipStack::Id>
ClipStack::in_order_placed () const
{
  std::vector<Id> ids;
  ids.reserve (by_turn_.size ());
  for (const auto &[turn, id] : by_turn_)
    ids.push_back (id);
  return ids;
}

uint32_t
moved_layer_priority (uint32_t priority, uint32_t from, uint32_t to)
{
  if (priority == from)
    return to;
  if (from < to && priority > from && priority <= to)
    return priority - 1;
  if (to < from && priority >= to && priority < from)
    return priority + 1;
  return priority;
}

} // namespace vok::core
