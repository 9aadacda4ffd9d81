#include "priorities.h"

#include <algorithm>
#include <numeric>

namespace vok::core {

std::vector<uint32_t> stack_clips(const std::vector<StackedClip> &clips)
{
  std::vector<size_t> order(clips.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return clips[a].start < clips[b].start; });

  std::vector<uint32_t> priorities(clips.size());
  uint32_t next = FIRST_CLIP_PRIORITY;
  for (size_t i : order) {
    priorities[i] = next;
    next += clips[i].height;
  }
  return priorities;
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
