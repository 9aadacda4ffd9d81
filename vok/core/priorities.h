// Stacking priorities of clips in a layer and of track elements in the engine.
//
// A layer spans LAYER_HEIGHT engine priorities; within it the first
// MIN_RUZ_PRIO are kept free.  Clips stack by start: the first takes 1, each
// next one the previous clip's priority plus its height (its top effects and
// its core content); ClipStack keeps them.  A track element sits at its
// clip's place plus its level: an effect at its top-effect index, core
// content below every effect.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <memory_resource>
#include <optional>
#include <unordered_map>
#include <vector>

namespace vok::core {

constexpr uint32_t LAYER_HEIGHT = 1000;
constexpr uint32_t MIN_RUZ_PRIO = 2;
constexpr uint32_t FIRST_CLIP_PRIORITY = 1;

// The clips of one layer in stacking order, with their priorities.
//
// Clips are ordered by start; at equal starts unstacked clips (transition
// clips, which take priority 0 and no place) come first, the rest in the
// order they were placed into the stack.  A clip taking a place has the
// sum of the heights of the places before it, from FIRST_CLIP_PRIORITY.
//
// A piece cut off the end of a clip hangs: it shares the place of the
// clip before it instead of taking one, so a split renumbers nothing
// after it.  Sharing is sound while the two never meet in time, so a
// piece hangs only while
//   - the clip whose place it shares has its height,
//   - that clip and every piece already hanging there end by its start,
//   - some clip follows it (the last clip takes a place of its own);
// otherwise, or once it moves, it takes a place like any clip.
//
//   a |-----|---- p ----|                    a 1, p 1 (a's place)
//   b                |-----|---- q ----|     b 2, q 2 (b's place)
//   c                               |-----|  c 3
//
// Placing, moving and removing cost O(log n); restack then walks only from
// the clip before the first change until the priorities agree again, so a
// clip moving past k others rewrites k + 1 priorities, an append or a split
// one, however many pieces already hang there.
class ClipStack {
 public:
  using Id = std::uint64_t;
  // Where a clip sits, to move it without finding it first; good while the
  // clip stays in the stack (and when the stack is moved).
  class Handle;

  // Adds the clip spanning [start, end) after every clip placed before it,
  // or, for a clip already in, moves it to `start` and takes its new end and
  // height, keeping its turn among equal starts.
  Handle place (Id id, std::uint64_t start, std::uint64_t end, std::uint32_t height, bool stacked);
  // Moves the clip the handle names to `start`, with its new end and
  // height, as place does; it stays stacked or not as it was placed.
  void move (Handle handle, std::uint64_t start, std::uint64_t end, std::uint32_t height);
  // Adds a clip cut off the end of another: it hangs where it may.
  Handle place_piece (Id id, std::uint64_t start, std::uint64_t end, std::uint32_t height);
  void remove (Id id);
  bool contains (Id id) const { return nodes_.count (id) != 0; }
  bool empty () const { return nodes_.empty (); }

  // The stacked clips whose priority changed since the last restack (every
  // clip newly placed among them), in stacking order.
  std::vector<std::pair<Id, std::uint32_t>> restack ();

  std::vector<Id> in_start_order () const;
  std::vector<Id> starting_at (std::uint64_t start) const;
  std::vector<Id> in_order_placed () const;

 private:
  struct Key {
    // Mutable so that a clip moving between its neighbours keeps its node.
    mutable std::uint64_t start;
    bool stacked;
    std::uint64_t turn;
    bool operator<(const Key &other) const;
  };
  // A clip's entry lives in its node of the order, so a walk in stacking
  // order reads each clip where it finds it.
  struct Entry {
    Id id;
    std::uint64_t end;
    std::uint32_t height;
    std::uint32_t priority; // 0 until the first restack places it
    bool hangs;             // a piece sharing the place before it
    Id shared;              // while it hangs: the clip whose place it shares
  };
  using Order = std::pmr::map<Key, Entry>;
  using Node = Order::iterator;

  void touch (const Key &key);
  // The clip of `node` at its new key, end and height.
  void update (Node &node, const Key &key, std::uint64_t end, std::uint32_t height);
  // Moves the clip's node to the key, in place when only the start changes
  // and the order holds; tells whether it kept its place in the order.
  bool move_node (Node &node, const Key &to);
  // Every change of whether a clip hangs, so that the pieces hanging are
  // counted.
  void set_hangs (Entry &entry, bool hangs);
  Node stacked_before (Node place);
  bool followed (Node place) const;

  // The clips' nodes come from one pool, in the order they came: a restack
  // walks them in start order.  (By pointer, so that a stack can be moved.)
  std::unique_ptr<std::pmr::unsynchronized_pool_resource> pool_ =
      std::make_unique<std::pmr::unsynchronized_pool_resource> ();
  Order order_{pool_.get ()};
  std::pmr::unordered_map<Id, Node> nodes_{pool_.get ()};
  std::pmr::map<std::uint64_t, Id> by_turn_{pool_.get ()};
  std::uint64_t next_turn_ = 0;
  std::size_t hanging_ = 0; // the pieces whose hangs is set
  // The span of places changed since the last restack.
  std::optional<Key> changed_from_, changed_to_;

 public:
  class Handle {
    friend class ClipStack;
    // A node keeps its place in memory while it moves in the order.
    Node node_;
  };
};

// The height of a clip with `n_top_effects` effects on its core content.
constexpr uint32_t
clip_height (uint32_t n_top_effects)
{
  return n_top_effects + 1;
}

// The engine priority of a track element at `level` inside a clip of
// priority `clip_priority` in the layer of priority `layer_priority`.
constexpr uint32_t
track_element_priority (uint32_t layer_priority, uint32_t clip_priority, uint32_t level)
{
  return layer_priority * LAYER_HEIGHT + MIN_RUZ_PRIO + clip_priority + level;
}

// New layer priorities when the layer at `from` moves to `to`: the layers
// between the two places shift by one towards the place it left.
uint32_t moved_layer_priority (uint32_t priority, uint32_t from, uint32_t to);

} // namespace vok::core
