/*
 * Checks how clips on a layer are numbered by priority, and the arithmetic that turns layer, clip
 * and level into one element priority or renumbers layers after a move. The stacking cases are
 * lists of recorded operations, which run replays on a ClipStack before asking it to restack. A
 * restack reports just the priorities that differ from the last one, so each case first builds a
 * settled stack, then applies its change and compares the report. The handles that placing returns
 * are kept beside the stack, since later moves need them.
 */
#include "vok/core/priorities.h"

#include <gtest/gtest.h>

#include <map>

using namespace vok::core;

// One recorded call on a ClipStack, kept as data so that a case can list its calls. The helpers
// below fill it by position, so the order of the fields matters to them.
struct StackOp {
  enum {
    PLACE,
    PIECE,
    MOVE,
    REMOVE
  } kind;
  ClipStack::Id id;
  uint64_t start = 0, end = 0;
  // How many priorities the clip takes: one of height 3 at priority 1 puts the next clip at 4.
  uint32_t height = 1;
  // False for a clip that is kept in start order but takes no priority and pushes nobody. Only
  // PLACE passes it on; a move leaves it as it was placed.
  bool stacked = true;
};

// Clips last 10 unless given their span.
StackOp
put (ClipStack::Id id, uint64_t start, uint32_t height = 1)
{
  return {StackOp::PLACE, id, start, start + 10, height};
}
StackOp
span (ClipStack::Id id, uint64_t start, uint64_t end, uint32_t height = 1)
{
  return {StackOp::PLACE, id, start, end, height};
}
StackOp
piece (ClipStack::Id id, uint64_t start, uint64_t end, uint32_t height = 1)
{
  // Goes to place_piece, which may let the clip share the priority of the one before it instead of
  // taking its own.
  return {StackOp::PIECE, id, start, end, height};
}
StackOp
transition (ClipStack::Id id, uint64_t start)
{
  // The height of 1 has no effect on the numbering, because the clip is not stacked.
  return {StackOp::PLACE, id, start, start + 10, 1, false};
}
StackOp
moved (ClipStack::Id id, uint64_t start, uint32_t height = 1)
{
  return {StackOp::MOVE, id, start, start + 10, height};
}
StackOp
drop (ClipStack::Id id)
{
  // Start and end stay 0, as a removal goes by the id alone.
  return {StackOp::REMOVE, id};
}

using Priorities = std::vector<std::pair<ClipStack::Id, uint32_t>>;

struct StackCase {
  const char *what;
  std::vector<StackOp> before; // restacked before the change
  std::vector<StackOp> change;
  // Pairs of id and new priority, in start order. They are compared as a vector, so both the order
  // and the absence of unchanged clips are checked.
  Priorities rewritten; // what the restack after the change reports
  // The whole layer by start, including transitions and pieces that share a priority.
  std::vector<ClipStack::Id> order;
};

void
PrintTo (const StackCase &c, std::ostream *os)
{
  *os << c.what;
}

// A move goes through the handle its clip's last placing gave.
static Priorities
run (ClipStack &stack, std::map<ClipStack::Id, ClipStack::Handle> &handles, const std::vector<StackOp> &ops)
{
  // The operations are applied back to back with no restack between them, so passing states are
  // never reported. A MOVE needs an earlier PLACE or PIECE of the same id, if need be from the
  // previous call with the same map: handles.at throws otherwise. REMOVE leaves the old handle in
  // the map, so a removed clip has to be placed again before it is moved.
  for (const StackOp &op : ops) {
    if (op.kind == StackOp::PLACE)
      handles[op.id] = stack.place (op.id, op.start, op.end, op.height, op.stacked);
    else if (op.kind == StackOp::PIECE)
      handles[op.id] = stack.place_piece (op.id, op.start, op.end, op.height);
    else if (op.kind == StackOp::MOVE)
      stack.move (handles.at (op.id), op.start, op.end, op.height);
    else
      stack.remove (op.id);
  }
  return stack.restack ();
}

class Stacking : public testing::TestWithParam<StackCase> {};

// Builds the settled stack, applies the change and checks what is reported, then the start order.
TEST_P (Stacking, RewritesOnlyThePrioritiesThatChange)
{
  const StackCase &c = GetParam ();
  ClipStack stack;
  std::map<ClipStack::Id, ClipStack::Handle> handles;
  // The report of this first restack is dropped on purpose; it only sets the priorities that the
  // change is measured against.
  run (stack, handles, c.before);
  EXPECT_EQ (run (stack, handles, c.change), c.rewritten) << c.what;
  EXPECT_EQ (stack.in_start_order (), c.order) << c.what;
  // With nothing changed since, another restack must report nothing, which shows that reported
  // priorities are remembered.
  EXPECT_TRUE (stack.restack ().empty ()) << c.what;
}

// Each has height 1, so the settled priorities are 1, 2 and 3.
static const std::vector<StackOp> three = {put (1, 0), put (2, 10), put (3, 20)};

// Priorities start at 1 and add up the heights of the stacked clips before. In the tall clip's
// case, heights 3, 1, 1 give 1, 4, 5; once clip 1 has passed clip 2, clip 2 gets 1, clip 1 gets 2
// and clip 3 gets 2 + 3 = 5 again, so it is not reported. Re-placing an id already in the stack
// changes that clip rather than adding a second one.
INSTANTIATE_TEST_SUITE_P (Layers, Stacking,
    testing::Values (StackCase{"a clip alone", {}, {put (1, 42)}, {{1, 1}}, {1}},
        StackCase{"clips placed out of start order", {}, {put (3, 20), put (1, 0), put (2, 10)},
            {{1, 1}, {2, 2}, {3, 3}}, {1, 2, 3}},
        StackCase{"a clip with two effects pushes the next by three", {}, {put (1, 0, 3), put (2, 10)},
            {{1, 1}, {2, 4}}, {1, 2}},
        StackCase{"equal starts keep the order placed", {}, {put (1, 5, 2), put (2, 5), put (3, 0)},
            {{3, 1}, {1, 2}, {2, 4}}, {3, 1, 2}},
        StackCase{"an append rewrites the new clip alone", three, {put (4, 30)}, {{4, 4}}, {1, 2, 3, 4}},
        StackCase{"a move between its neighbours rewrites nothing", three, {put (2, 15)}, {}, {1, 2, 3}},
        StackCase{"a move past one clip swaps the two", three, {put (1, 15)}, {{2, 1}, {1, 2}}, {2, 1, 3}},
        StackCase{"a move back to a start taken goes after the clip there", three, {put (3, 0)}, {{3, 2}, {2, 3}},
            {1, 3, 2}},
        StackCase{"a tall clip moving on shifts the passed ones by its height",
            {put (1, 0, 3), put (2, 10), put (3, 20)}, {put (1, 15, 3)}, {{2, 1}, {1, 2}}, {2, 1, 3}},
        StackCase{"a moved clip keeps its turn among equal starts", three, {put (3, 10)}, {}, {1, 2, 3}},
        StackCase{"a ripple's shift of every clip keeps their places", three, {put (1, 5), put (2, 15), put (3, 25)},
            {}, {1, 2, 3}},
        StackCase{"a shift past the next start, the last clip first", three, {put (3, 45), put (2, 35), put (1, 25)},
            {}, {1, 2, 3}},
        StackCase{"a grown clip pushes every clip after it", three, {put (1, 0, 2)}, {{2, 3}, {3, 4}}, {1, 2, 3}},
        StackCase{"a removal pulls every clip after it", three, {drop (1)}, {{2, 1}, {3, 2}}, {2, 3}},
        StackCase{"removing the last clip rewrites nothing", three, {drop (3)}, {}, {1, 2}},
        StackCase{"transitions take no place and come first at equal starts", three, {transition (9, 10), put (4, 10)},
            {{4, 3}, {3, 4}}, {1, 9, 2, 4, 3}},
        StackCase{"a clip placed after a transition stacks on the clip before", {put (1, 0), transition (9, 5)},
            {put (2, 5)}, {{2, 2}}, {1, 9, 2}},
        StackCase{"a clip re-placed with its own start and height changes nothing", three, {put (2, 10)}, {},
            {1, 2, 3}},
        StackCase{"a move past one clip swaps the two as a placing does", three, {moved (1, 15)}, {{2, 1}, {1, 2}},
            {2, 1, 3}},
        StackCase{"a moved transition still takes no place", {put (1, 0), transition (9, 5), put (2, 10)},
            {moved (9, 12)}, {}, {1, 2, 9}},
        StackCase{"a ripple's shift through the handles keeps every place", three,
            {moved (1, 5), moved (2, 15), moved (3, 25)}, {}, {1, 2, 3}},
        StackCase{"a move in place that grows the clip pushes every clip after it", three, {moved (1, 2, 3)},
            {{2, 4}, {3, 5}}, {1, 2, 3}}));

// Splits: clip 1 is cut at 5 and piece 4 covers the rest.  In the chain
// each clip overlaps the next.
static const std::vector<StackOp> chain = {span (1, 0, 15), span (2, 10, 25), span (3, 20, 30)};
// Settles with clips 1 and 4 both at priority 1, clip 2 at 2 and clip 3 at 3; the cases that start
// from it make clip 4 lose its shared priority or cut it further.
static const std::vector<StackOp> chain_split = {span (1, 0, 15), span (2, 10, 25), span (3, 20, 30), span (1, 0, 5),
    piece (4, 5, 15)};

// A piece hangs, sharing the priority before it, while the clip just before has the same height
// and ends by its start, and other clips follow. When that breaks, or the piece is moved, it takes
// its own priority and pushes the rest. With another height: clips 1, 2, 3 hold 1, 3, 4; piece 4
// comes after clip 2, whose height is 1 and not 2, so it takes 4 and clip 3 moves to 4 + 2 = 6.
// When clips 2 and 3 leave two hanging pieces, only the last takes a priority, because the other
// still has a piece after it.
INSTANTIATE_TEST_SUITE_P (Splits, Stacking,
    testing::Values (StackCase{"a piece shares the place of the clip it was cut from", chain,
                         {span (1, 0, 5), piece (4, 5, 15)}, {{4, 1}}, {1, 4, 2, 3}},
        StackCase{"splitting every clip of a chain renumbers nothing after", chain,
            {span (1, 0, 5), piece (4, 5, 15), span (2, 10, 18), piece (5, 18, 25)}, {{4, 1}, {5, 2}}, {1, 4, 2, 5, 3}},
        StackCase{"a piece of a hanging piece hangs too", chain_split, {span (4, 5, 8), piece (5, 8, 15)}, {{5, 1}},
            {1, 4, 5, 2, 3}},
        StackCase{"a piece ending the layer takes a place", chain, {span (3, 20, 25), piece (4, 25, 30)}, {{4, 4}},
            {1, 2, 3, 4}},
        StackCase{"a piece after a clip of another height takes a place",
            {span (1, 0, 20, 2), span (2, 0, 8), span (3, 30, 40)}, {span (1, 0, 10, 2), piece (4, 10, 20, 2)},
            {{4, 4}, {3, 6}}, {1, 2, 4, 3}},
        StackCase{"a piece that the clip before it overlaps takes a place",
            {span (1, 0, 20), span (2, 5, 12), span (3, 30, 40)}, {span (1, 0, 10), piece (4, 10, 20)},
            {{4, 3}, {3, 4}}, {1, 2, 4, 3}},
        StackCase{"a hanging piece takes a place when the clip before grows over it", chain_split, {span (1, 0, 8)},
            {{4, 2}, {2, 3}, {3, 4}}, {1, 4, 2, 3}},
        StackCase{"a hanging piece takes a place when it moves", chain_split, {span (4, 6, 15)},
            {{4, 2}, {2, 3}, {3, 4}}, {1, 4, 2, 3}},
        StackCase{"a hanging piece takes a place when the clip before moves in place over it", chain_split,
            {moved (1, 2)}, {{4, 2}, {2, 3}, {3, 4}}, {1, 4, 2, 3}},
        StackCase{"a ripple's shift gives a hanging piece a place", chain_split,
            {moved (1, 100), moved (4, 105), moved (2, 110), moved (3, 120)}, {{4, 2}, {2, 3}, {3, 4}}, {1, 4, 2, 3}},
        StackCase{"a hanging piece takes a place when it grows taller", chain_split, {span (4, 5, 15, 2)},
            {{4, 2}, {2, 4}, {3, 5}}, {1, 4, 2, 3}},
        StackCase{"a hanging piece takes a place when the clips after it leave", chain_split, {drop (2), drop (3)},
            {{4, 2}}, {1, 4}},
        StackCase{"a hanging piece takes a place when the clip before it grows taller", chain_split,
            {span (1, 0, 5, 2)}, {{4, 3}, {2, 4}, {3, 5}}, {1, 4, 2, 3}},
        StackCase{"the last of two hanging pieces takes a place when the clips after them leave",
            {span (1, 0, 15), span (2, 10, 25), span (3, 20, 30), span (1, 0, 5), piece (4, 5, 15), span (4, 5, 8),
                piece (5, 8, 15)},
            {drop (2), drop (3)}, {{5, 2}}, {1, 4, 5}},
        StackCase{"a piece hanging after another takes a place when the one before grows over it",
            {span (1, 0, 15), span (2, 10, 25), span (3, 20, 30), span (1, 0, 5), piece (4, 5, 15), span (4, 5, 8),
                piece (5, 8, 15)},
            {span (4, 5, 10)}, {{5, 2}, {2, 3}, {3, 4}}, {1, 4, 5, 2, 3}},
        StackCase{"a hanging piece follows the clip whose place it shares",
            {span (8, 0, 3), span (1, 5, 20), span (2, 15, 30), span (1, 5, 10), piece (4, 10, 20)}, {drop (8)},
            {{1, 1}, {4, 1}, {2, 2}}, {1, 4, 2}}));

TEST (Stacking, FindsTheClipsStartingAtATime)
{
  ClipStack stack;
  std::map<ClipStack::Id, ClipStack::Handle> handles;
  run (stack, handles, {put (1, 0), put (2, 10), transition (9, 10), put (3, 10), put (4, 20)});
  // Clips with equal starts come in stack order, so transition 9 is first although it was placed
  // after clip 2.
  EXPECT_EQ (stack.starting_at (10), (std::vector<ClipStack::Id>{9, 2, 3}));
  EXPECT_EQ (stack.starting_at (0), (std::vector<ClipStack::Id>{1}));
  // Only exact starts count: clip 1 covers time 5, and clip 4 ends at 30, yet neither is found.
  EXPECT_TRUE (stack.starting_at (5).empty ());
  EXPECT_TRUE (stack.starting_at (30).empty ());
}

struct ElementCase {
  // The level is the number of effects above the element within its clip, so the core child of a
  // clip with three effects is at level 3.
  uint32_t layer, clip, level, expected;
};

void
PrintTo (const ElementCase &c, std::ostream *os)
{
  *os << "layer " << c.layer << " clip " << c.clip << " level " << c.level;
}

class TrackElementPriority : public testing::TestWithParam<ElementCase> {};

TEST_P (TrackElementPriority, LayerSpanPlusClipPlusLevel)
{
  const ElementCase &c = GetParam ();
  EXPECT_EQ (track_element_priority (c.layer, c.clip, c.level), c.expected);
}

// Each layer spans 1000 and the elements begin 2 above the clip's own number: layer 2, clip 3,
// level 0 gives 2000 + 2 + 3 + 0 = 2005.
INSTANTIATE_TEST_SUITE_P (Elements, TrackElementPriority,
    testing::Values (ElementCase{0, 1, 0, 3},                     // core child of the first clip of layer 0
        ElementCase{1, 1, 0, 1003}, ElementCase{31, 1, 0, 31003}, // the layer priority counts, not its place
        ElementCase{2, 3, 0, 2005}, ElementCase{1, 1, 2, 1005},   // third effect of the first clip of layer 1
        ElementCase{0, 1, 3, 6}));                                // core child below three effects

struct MoveCase {
  const char *what;
  uint32_t priority, from, to, expected;
};

void
PrintTo (const MoveCase &c, std::ostream *os)
{
  *os << c.what;
}

class MovedLayer : public testing::TestWithParam<MoveCase> {};

// Gives the priority a layer has after some layer went from one place to another: the moved one
// takes the target, and those passed step by one towards the place it left.
TEST_P (MovedLayer, ShiftsTheLayersPassed)
{
  const MoveCase &c = GetParam ();
  EXPECT_EQ (moved_layer_priority (c.priority, c.from, c.to), c.expected) << c.what;
}

// Moving 0 to 2 turns layers 0, 1, 2 into 2, 0, 1. Moving up works the other way: with 31 to 0,
// layer 1 becomes 2. The target place itself is among those passed.
INSTANTIATE_TEST_SUITE_P (Moves, MovedLayer,
    testing::Values (MoveCase{"the moved layer takes its place", 0, 0, 2, 2},
        MoveCase{"moving down shifts the passed layers up", 1, 0, 2, 0},
        MoveCase{"the last passed layer shifts too", 2, 0, 2, 1},
        MoveCase{"moving up shifts the passed layers down", 1, 31, 0, 2},
        MoveCase{"the target place shifts", 0, 2, 0, 1}, MoveCase{"layers beyond the move stay", 5, 0, 2, 5},
        MoveCase{"layers before the move stay", 0, 1, 3, 0},
        MoveCase{"a move onto itself changes nothing", 3, 3, 3, 3}));
