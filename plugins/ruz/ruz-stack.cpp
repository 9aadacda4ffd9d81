// Stack building: a pure function of the objects' placements.
#include "ruz-stack.h"

#include <algorithm>
#include <limits>

namespace ruz {

namespace {

bool
covers (const Placement &p, Time position)
{
  return p.active && p.span.contains (position);
}

// Objects covering the position, highest first; ties go to the later start.
std::vector<size_t>
covering_in_priority_order (const std::vector<Placement> &objects, Time position)
{
  std::vector<size_t> order;
  for (size_t i = 0; i < objects.size (); ++i)
    if (covers (objects[i], position))
      order.push_back (i);
  // Smaller priority numbers sort first. With equal priority, a start of 5 comes before a start of
  // 0, and a full tie keeps the placements' order, so the same input gives the same tree.
  std::stable_sort (order.begin (), order.end (), [&] (size_t a, size_t b) {
    if (objects[a].priority != objects[b].priority)
      return objects[a].priority < objects[b].priority;
    return objects[a].span.start > objects[b].span.start;
  });
  return order;
}

// Takes order[next] and, for an operation, the subtrees of its inputs.
// An operation left without any input has nothing to process and drops out.
bool
take_subtree (const std::vector<Placement> &objects, const std::vector<size_t> &order, size_t &next, StackNode &node)
{
  // The recursion shares `next`, so an object taken here is used up and can't feed a second
  // operation.
  node.object = order[next++];
  const int wanted = objects[node.object].inputs;
  if (wanted == 0)
    return true;
  // An input that drops out does not count towards `wanted`. The loop can leave `inputs` empty
  // only by running `order` out, so a false return means nothing is left to take.
  while (next < order.size () && (wanted < 0 || node.inputs.size () < static_cast<size_t> (wanted))) {
    StackNode input;
    if (take_subtree (objects, order, next, input))
      node.inputs.push_back (std::move (input));
  }
  return !node.inputs.empty ();
}

void
collect_members (const StackNode &node, std::vector<size_t> &members)
{
  members.push_back (node.object);
  for (const StackNode &input : node.inputs)
    collect_members (input, members);
}

// Strictly before: a stop equal to `position` would leave the backward stack no length. Without
// any such stop the result is 0.
Time
latest_stop_before (const std::vector<Placement> &objects, Time position)
{
  Time latest = 0;
  for (const Placement &p : objects)
    if (p.active && p.span.end () < position)
      latest = std::max (latest, p.span.end ());
  return latest;
}

// Gives the largest Time when nothing starts later, so a gap after the last object has no real
// end.
Time
next_start_after (const std::vector<Placement> &objects, Time position)
{
  Time next = std::numeric_limits<Time>::max ();
  for (const Placement &p : objects)
    if (p.active && p.span.start > position)
      next = std::min (next, p.span.start);
  return next;
}

} // namespace

TimeRange
composition_extent (const std::vector<Placement> &objects)
{
  Time start = 0, stop = 0;
  bool any_active = false;
  for (const Placement &p : objects) {
    if (!p.active)
      continue;
    // The flag lets the first active start replace the initial 0, which would otherwise win every
    // comparison.
    start = any_active ? std::min (start, p.span.start) : p.span.start;
    any_active = true;
  }
  // Starting from `start` gives an empty range there when all active objects are expandable.
  // Expandable 2 to 10 with plain 4 to 8 gives 2 to 8.
  stop = start;
  for (const Placement &p : objects)
    if (p.active && !p.expandable)
      stop = std::max (stop, p.span.end ());
  return TimeRange::between (start, stop);
}

namespace {

// The tree of the objects covering `position`, and its members.
void
build_tree (const std::vector<Placement> &objects, Time position, Stack &stack)
{
  const std::vector<size_t> order = covering_in_priority_order (objects, position);
  size_t next = 0;
  while (next < order.size () && stack.tree.empty ()) {
    StackNode root;
    if (take_subtree (objects, order, next, root))
      stack.tree.push_back (std::move (root));
  }
  if (!stack.tree.empty ())
    collect_members (stack.tree.front (), stack.members);
}

} // namespace

Stack
stack_at (const std::vector<Placement> &objects, Time position)
{
  Stack stack;
  stack.start = position;
  stack.stop = next_start_after (objects, position);
  build_tree (objects, position, stack);
  // Only members shorten the stop here. With a source from 0 to 10 above one from 4 to 6, position
  // 0 gives 0 to 4 and position 4 gives 4 to 10, as the hidden stop at 6 is ignored.
  for (size_t member : stack.members)
    stack.stop = std::min (stack.stop, objects[member].span.end ());
  return stack;
}

Stack
stack_before (const std::vector<Placement> &objects, Time position)
{
  Stack stack;
  if (position == 0)
    return stack;
  stack.stop = position;
  stack.start = latest_stop_before (objects, position);
  // Objects ending exactly at `position` still play just before it, hence the step back by one,
  // which the check for 0 above makes possible.
  build_tree (objects, position - 1, stack);
  for (size_t member : stack.members)
    stack.start = std::max (stack.start, objects[member].span.start);
  return stack;
}

namespace {

void
pass_through_node (StackNode &node, const PassedInput &passed_input)
{
  // Asks again after each replacement, since the input moved up may itself be an operation that
  // passes something on.
  while (!node.inputs.empty ()) {
    const int input = passed_input (node);
    if (input < 0 || static_cast<size_t> (input) >= node.inputs.size ())
      break;
    // The input lives inside `node`, so it is moved out before the assignment replaces the vector
    // holding it.
    StackNode passed = std::move (node.inputs[input]);
    node = std::move (passed);
  }
  for (StackNode &input : node.inputs)
    pass_through_node (input, passed_input);
}

} // namespace

void
pass_through (Stack &stack, const PassedInput &passed_input)
{
  if (stack.tree.empty ())
    return;
  pass_through_node (stack.tree.front (), passed_input);
  // The tree has shrunk, and collect_members only appends.
  stack.members.clear ();
  collect_members (stack.tree.front (), stack.members);
}

namespace {

bool
same_tree (const StackNode &a, const StackNode &b)
{
  if (a.object != b.object || a.inputs.size () != b.inputs.size ())
    return false;
  for (size_t i = 0; i < a.inputs.size (); ++i)
    if (!same_tree (a.inputs[i], b.inputs[i]))
      return false;
  return true;
}

// The stack at `position` with pass_through, ending where the earliest
// answer stops holding; `passed` tells whether some operation left it.
Stack
passed_stack_at (const std::vector<Placement> &objects, Time position, const PassedInputUntil &passed_input,
    bool &passed)
{
  Stack stack = stack_at (objects, position);
  Time until = stack.stop;
  // Passing only ever removes nodes, at least the operation itself, so a changed count shows that
  // it happened.
  const size_t members = stack.members.size ();
  pass_through (stack, [&] (const StackNode &node) {
    Time holds = stack.stop;
    const int input = passed_input (node, stack.start, holds);
    // An answer ending at or before the start is not used to cut the stack, which keeps its length
    // above zero.
    if (holds > stack.start)
      until = std::min (until, holds);
    return input;
  });
  // Set only after the walk, so every operation is asked about the same full span.
  stack.stop = until;
  passed = stack.members.size () != members;
  return stack;
}

} // namespace

Stack
played_stack_at (const std::vector<Placement> &objects, Time position, const PassedInputUntil &passed_input)
{
  bool passed = false, next_passed = false;
  Stack stack = passed_stack_at (objects, position, passed_input, passed);
  while (passed && !stack.empty ()) {
    const Stack next = passed_stack_at (objects, stack.stop, passed_input, next_passed);
    // The order of the tests matters: an empty stack never counts as passed, so front() is reached
    // only with a root. Requiring a later stop makes each round advance.
    if (!next_passed || next.stop <= stack.stop || !same_tree (next.tree.front (), stack.tree.front ()))
      break;
    // If a mixer passes the same source from 0 to 4 and again from 4 to 10, the result is one
    // stack from 0 to 10.
    stack.stop = next.stop;
  }
  return stack;
}

} // namespace ruz
