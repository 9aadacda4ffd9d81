// The stack builder: which objects a composition plays at a position, and
// how they feed each other.  Plain C++; times are nanoseconds.
#ifndef RUZ_STACK_H
#define RUZ_STACK_H

#include "time-range.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace ruz {

using common::Time;
using common::TimeRange;

// One object as the builder sees it.
struct Placement {
  TimeRange span;
  uint32_t priority = 0; // smaller lies above
  bool active = true;
  bool expandable = false;
  int inputs = 0; // 0: a source; n: an operation with n inputs; -1: any number
};

// An object of a stack and the subtrees feeding its inputs, in input order.
struct StackNode {
  size_t object = 0; // index into the placements
  std::vector<StackNode> inputs;
};

// What plays from `start` until `stop`; `tree` is empty in a gap.
struct Stack {
  Time start = 0;
  Time stop = 0;
  std::vector<StackNode> tree; // zero or one root
  std::vector<size_t> members; // every object of the tree, root first

  bool empty () const { return tree.empty (); }
};

// The span a composition covers: from the earliest start of the active
// objects to the latest stop of the active non-expandable ones; inactive
// objects count for nothing.  Nothing at all: 0 / 0.
TimeRange composition_extent (const std::vector<Placement> &objects);

// The stack at `position`: the active objects covering it in ascending
// priority, each operation taking the next ones as its inputs, a source
// hiding whatever lies under it.  It lasts until the earliest stop among
// its members or the next start of any active object after `position`.
Stack stack_at (const std::vector<Placement> &objects, Time position);

// The stack that plays backwards from `position`: the one covering the
// instant before it.  It lasts from the latest start among its members or
// the latest stop of any active object before `position`, until `position`.
// Nothing before 0: an empty stack [0, 0).
Stack stack_before (const std::vector<Placement> &objects, Time position);

// Which input of an operation node alone makes the operation's output (the
// others hidden, nothing left to process), or -1 for none.
using PassedInput = std::function<int (const StackNode &operation)>;

// Plays, in place of each operation that `passed_input` names an input for,
// that input's subtree; the other inputs drop out of the stack.  The span
// stays: what dropped out may end it early, not late.
void pass_through (Stack &stack, const PassedInput &passed_input);

// As PassedInput, for a stack from `start` to `stop`; the answer may hold
// only until some time before `stop`, which it then writes there.
using PassedInputUntil = std::function<int (const StackNode &operation, Time start, Time &stop)>;

// The stack that plays forwards from `position`, with pass_through: cut
// short where an answer holds only so long, and, where an operation left
// it, joined with the stacks after it that an operation left for the same
// tree: a clip starting under the one passed changes nothing that plays.
Stack played_stack_at (const std::vector<Placement> &objects, Time position, const PassedInputUntil &passed_input);

} // namespace ruz

#endif // RUZ_STACK_H
