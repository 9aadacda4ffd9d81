#include "vok/core/priorities.h"

#include <gtest/gtest.h>

using namespace vok::core;

struct StackCase {
  const char *what;
  std::vector<StackedClip> clips;
  std::vector<uint32_t> expected;
};

void PrintTo (const StackCase &c, std::ostream *os) { *os << c.what; }

class StackClips : public testing::TestWithParam<StackCase> {};

TEST_P (StackClips, StacksByStartAddingHeights)
{
  EXPECT_EQ (stack_clips (GetParam ().clips), GetParam ().expected) << GetParam ().what;
}

INSTANTIATE_TEST_SUITE_P (Layers, StackClips, testing::Values (
    StackCase{"empty layer", {}, {}},
    StackCase{"a clip alone", {{42, 1}}, {1}},
    StackCase{"three plain clips in start order", {{0, 1}, {10, 1}, {20, 1}}, {1, 2, 3}},
    StackCase{"clips given out of start order", {{20, 1}, {0, 1}, {10, 1}}, {3, 1, 2}},
    StackCase{"a clip with two effects pushes the next by three", {{0, 3}, {10, 1}}, {1, 4}},
    StackCase{"equal starts keep their order", {{5, 2}, {5, 1}, {0, 1}}, {2, 4, 1}}));

struct ElementCase {
  uint32_t layer, clip, level, expected;
};

void PrintTo (const ElementCase &c, std::ostream *os)
{
  *os << "layer " << c.layer << " clip " << c.clip << " level " << c.level;
}

class TrackElementPriority : public testing::TestWithParam<ElementCase> {};

TEST_P (TrackElementPriority, LayerSpanPlusClipPlusLevel)
{
  const ElementCase &c = GetParam ();
  EXPECT_EQ (track_element_priority (c.layer, c.clip, c.level), c.expected);
}

INSTANTIATE_TEST_SUITE_P (Elements, TrackElementPriority, testing::Values (
    ElementCase{0, 1, 0, 3},        // core child of the first clip of layer 0
    ElementCase{1, 1, 0, 1003},
    ElementCase{31, 1, 0, 31003},   // the layer priority counts, not its place
    ElementCase{2, 3, 0, 2005},
    ElementCase{1, 1, 2, 1005},     // third effect of the first clip of layer 1
    ElementCase{0, 1, 3, 6}));      // core child below three effects

struct MoveCase {
  const char *what;
  uint32_t priority, from, to, expected;
};

void PrintTo (const MoveCase &c, std::ostream *os) { *os << c.what; }

class MovedLayer : public testing::TestWithParam<MoveCase> {};

TEST_P (MovedLayer, ShiftsTheLayersPassed)
{
  const MoveCase &c = GetParam ();
  EXPECT_EQ (moved_layer_priority (c.priority, c.from, c.to), c.expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P (Moves, MovedLayer, testing::Values (
    MoveCase{"the moved layer takes its place", 0, 0, 2, 2},
    MoveCase{"moving down shifts the passed layers up", 1, 0, 2, 0},
    MoveCase{"the last passed layer shifts too", 2, 0, 2, 1},
    MoveCase{"moving up shifts the passed layers down", 1, 31, 0, 2},
    MoveCase{"the target place shifts", 0, 2, 0, 1},
    MoveCase{"layers beyond the move stay", 5, 0, 2, 5},
    MoveCase{"layers before the move stay", 0, 1, 3, 0},
    MoveCase{"a move onto itself changes nothing", 3, 3, 3, 3}));
