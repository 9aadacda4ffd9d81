#include "priorities.h"

namespace vok::core {

bool ClipStack::Key::operator<(const Key& other) const
{
  if (start != other.start)
    return start < other.start;
  if (stacked != other.stacked)
    return !stacked;
  return turn < other.turn;
}

void ClipStack::touch(const Key& key)
{
  if (!changed_from_ || key < *changed_from_)
    changed_from_ = key;
  if (!changed_to_ || *changed_to_ < key)
    changed_to_ = key;
}

void ClipStack::place(Id id, std::uint64_t start, std::uint32_t height, bool stacked)
{
  auto found = entries_.find(id);
  if (found == entries_.end()) {
    Key key{start, stacked, next_turn_++};
    entries_[id] = {key, height, 0};
    order_.emplace(key, id);
    by_turn_.emplace(key.turn, id);
    touch(key);
    return;
  }
  Entry& entry = found->second;
  Key key{start, stacked, entry.key.turn};
  if (!(key < entry.key) && !(entry.key < key) && entry.height == height)
    return;
  touch(entry.key);
  order_.erase(entry.key);
  entry.key = key;
  entry.height = height;
  order_.emplace(key, id);
  touch(key);
}

void ClipStack::remove(Id id)
{
  auto found = entries_.find(id);
  if (found == entries_.end())
    return;
  touch(found->second.key);
  order_.erase(found->second.key);
  by_turn_.erase(found->second.key.turn);
  entries_.erase(found);
}

std::uint32_t ClipStack::priority_after_clips_before(std::map<Key, Id>::const_iterator place) const
{
  while (place != order_.begin()) {
    --place;
    const Entry& before = entries_.at(place->second);
    if (before.key.stacked)
      return before.priority + before.height;
  }
  return FIRST_CLIP_PRIORITY;
}

std::vector<std::pair<ClipStack::Id, std::uint32_t>> ClipStack::restack()
{
  std::vector<std::pair<Id, std::uint32_t>> changed;
  if (!changed_from_)
    return changed;

  // Past the changed span the old priorities stay right from the first one
  // that agrees: every clip after it keeps the clips and heights before it.
  auto place = order_.lower_bound(*changed_from_);
  std::uint32_t next = priority_after_clips_before(place);
  for (; place != order_.end(); ++place) {
    Entry& entry = entries_.at(place->second);
    if (!entry.key.stacked)
      continue;
    if (*changed_to_ < entry.key && entry.priority == next)
      break;
    if (entry.priority != next) {
      entry.priority = next;
      changed.emplace_back(place->second, next);
    }
    next += entry.height;
  }
  changed_from_.reset();
  changed_to_.reset();
  return changed;
}

std::vector<ClipStack::Id> ClipStack::in_start_order() const
{
  std::vector<Id> ids;
  ids.reserve(order_.size());
  for (const auto& [key, id] : order_)
    ids.push_back(id);
  return ids;
}

std::vector<ClipStack::Id> ClipStack::in_order_placed() const
{
  std::vector<Id> ids;
  ids.reserve(by_turn_.size());
  for (const auto& [turn, id] : by_turn_)
    ids.push_back(id);
  return ids;
}

uint32_t moved_layer_priority(uint32_t priority, uint32_t from, uint32_t to)
{
  if (priority == from)
    return to;
  if (from < to && priority > from && priority <= to)
    return priority - 1;
  if (to < from && priority >= to && priority < from)
    return priority + 1;
  return priority;
}

}  // namespace vok::core
