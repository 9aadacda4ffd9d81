// Stacking priorities of clips in a layer and of track elements in the engine.
//
// A layer spans LAYER_HEIGHT engine priorities; within it the first
// MIN_RUZ_PRIO are kept free.  Clips stack by start: the first takes 1, each
// next one the previous clip's priority plus its height (its top effects and
// its core content).  A track element sits at its clip's place plus its level:
// an effect at its top-effect index, core content below every effect.
#pragma once

#include <cstdint>
#include <vector>

namespace vok::core {

constexpr uint32_t LAYER_HEIGHT = 1000;
constexpr uint32_t MIN_RUZ_PRIO = 2;
constexpr uint32_t FIRST_CLIP_PRIORITY = 1;

// One clip of a layer as the stacking sees it.
struct StackedClip {
  uint64_t start;
  uint32_t height;
};

// Clip priorities in the order of `clips`, stacked by start; clips that start
// together keep their given order.
std::vector<uint32_t> stack_clips(const std::vector<StackedClip> &clips);

// The height of a clip with `n_top_effects` effects on its core content.
constexpr uint32_t clip_height(uint32_t n_top_effects) { return n_top_effects + 1; }

// The engine priority of a track element at `level` inside a clip of
// priority `clip_priority` in the layer of priority `layer_priority`.
constexpr uint32_t track_element_priority(uint32_t layer_priority, uint32_t clip_priority, uint32_t level)
{
  return layer_priority * LAYER_HEIGHT + MIN_RUZ_PRIO + clip_priority + level;
}

// New layer priorities when the layer at `from` moves to `to`: the layers
// between the two places shift by one towards the place it left.
uint32_t moved_layer_priority(uint32_t priority, uint32_t from, uint32_t to);

}  // namespace vok::core
