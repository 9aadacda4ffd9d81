// Table tests of the stack builder: the stretches a composition plays and
// the tree each one wires.
#include "ruz-stack.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <string>
#include <vector>

namespace {

using ruz::Placement;
using ruz::Time;

constexpr Time s = 1000000000; // one second

Placement
source (Time start, Time stop, uint32_t priority)
{
  Placement p;
  p.span = ruz::TimeRange::between (start, stop);
  p.priority = priority;
  return p;
}

Placement
operation (Time start, Time stop, uint32_t priority, int inputs)
{
  Placement p = source (start, stop, priority);
  p.inputs = inputs;
  return p;
}

// A tree written as "object(input,input)", objects by index.
std::string
describe (const ruz::StackNode &node)
{
  std::string text = std::to_string (node.object);
  if (node.inputs.empty ())
    return text;
  text += "(";
  for (size_t i = 0; i < node.inputs.size (); ++i)
    text += (i ? "," : "") + describe (node.inputs[i]);
  return text + ")";
}

struct Stretch {
  Time start, stop;
  std::string tree; // "" for a gap

  bool operator== (const Stretch &o) const { return start == o.start && stop == o.stop && tree == o.tree; }
};

std::ostream &
operator<< (std::ostream &os, const Stretch &st)
{
  return os << "[" << st.start / s << "s-" << st.stop / s << "s " << st.tree << "]";
}

// Walks the composition from its start the way playback does.
std::vector<Stretch>
stretches (const std::vector<Placement> &objects)
{
  std::vector<Stretch> result;
  const ruz::TimeRange extent = ruz::composition_extent (objects);
  for (Time p = extent.start; p < extent.end ();) {
    const ruz::Stack stack = ruz::stack_at (objects, p);
    const Time stop = std::min (stack.stop, extent.end ());
    result.push_back ({p, stop, stack.empty () ? "" : describe (stack.tree.front ())});
    p = stop;
  }
  return result;
}

// Walks the composition backwards from its end, as playback at a negative
// rate does.
std::vector<Stretch>
stretches_backwards (const std::vector<Placement> &objects)
{
  std::vector<Stretch> result;
  const ruz::TimeRange extent = ruz::composition_extent (objects);
  for (Time p = extent.end (); p > extent.start;) {
    const ruz::Stack stack = ruz::stack_before (objects, p);
    const Time start = std::max (stack.start, extent.start);
    result.insert (result.begin (), {start, p, stack.empty () ? "" : describe (stack.tree.front ())});
    p = start;
  }
  return result;
}

// Neighbouring stretches playing the same tree, as one.
std::vector<Stretch>
merged (const std::vector<Stretch> &in)
{
  std::vector<Stretch> out;
  for (const Stretch &st : in) {
    if (!out.empty () && out.back ().tree == st.tree && out.back ().stop == st.start)
      out.back ().stop = st.stop;
    else
      out.push_back (st);
  }
  return out;
}

struct Case {
  const char *name;
  std::vector<Placement> objects;
  std::vector<Stretch> expected;
};

class StackTable : public ::testing::TestWithParam<Case> {};

TEST_P (StackTable, PlaysTheExpectedStretches)
{
  EXPECT_EQ (stretches (GetParam ().objects), GetParam ().expected);
}

// Played backwards, a composition shows the same trees over the same times;
// only where a stretch is cut may differ.
TEST_P (StackTable, PlaysTheSameTreesBackwards)
{
  EXPECT_EQ (merged (stretches_backwards (GetParam ().objects)), merged (GetParam ().expected));
}

Placement
expandable (Placement p)
{
  p.expandable = true;
  return p;
}

Placement
inactive (Placement p)
{
  p.active = false;
  return p;
}

const Case cases[] = {
    {"back_to_back", {source (0, 1 * s, 1), source (1 * s, 2 * s, 1)}, {{0, 1 * s, "0"}, {1 * s, 2 * s, "1"}}},
    // A lower source starting under a higher one still starts a stretch.
    {"one_under_another", {source (0, 2 * s, 1), source (1 * s, 3 * s, 2)},
        {{0, 1 * s, "0"}, {1 * s, 2 * s, "0"}, {2 * s, 3 * s, "1"}}},
    // A hidden object's stop does not end the stack above it.
    {"one_above_another", {source (0, 2 * s, 2), source (1 * s, 3 * s, 1)}, {{0, 1 * s, "0"}, {1 * s, 3 * s, "1"}}},
    {"gap", {source (0, 1 * s, 1), source (2 * s, 3 * s, 1)},
        {{0, 1 * s, "0"}, {1 * s, 2 * s, ""}, {2 * s, 3 * s, "1"}}},
    {"operation_in_the_middle", {source (0, 3 * s, 1), operation (1 * s, 2 * s, 0, 1)},
        {{0, 1 * s, "0"}, {1 * s, 2 * s, "1(0)"}, {2 * s, 3 * s, "0"}}},
    {"pyramid", {source (0, 10 * s, 2), operation (4 * s, 6 * s, 1, 1), operation (2 * s, 8 * s, 0, 1)},
        {{0, 2 * s, "0"}, {2 * s, 4 * s, "2(0)"}, {4 * s, 6 * s, "2(1(0))"}, {6 * s, 8 * s, "2(0)"},
            {8 * s, 10 * s, "0"}}},
    {"mixer_over_an_overlap", {source (0, 4 * s, 3), source (2 * s, 6 * s, 2), operation (2 * s, 4 * s, 1, -1)},
        {{0, 2 * s, "0"}, {2 * s, 4 * s, "2(1,0)"}, {4 * s, 6 * s, "1"}}},
    // An operation left without input drops out.
    {"operation_alone", {operation (1 * s, 2 * s, 0, 1)}, {{1 * s, 2 * s, ""}}},
    {"inactive_objects_do_not_play", {source (0, 2 * s, 2), inactive (source (0, 2 * s, 1))}, {{0, 2 * s, "0"}}},
    {"three_stretches_under_an_effect",
        {operation (0, 12 * s, 1, 1), operation (3 * s, 7 * s, 2, 1), source (3 * s, 7 * s, 3), source (0, 3 * s, 2),
            source (7 * s, 12 * s, 2)},
        {{0, 3 * s, "0(3)"}, {3 * s, 7 * s, "0(1(2))"}, {7 * s, 12 * s, "0(4)"}}},
};

INSTANTIATE_TEST_SUITE_P (Compositions, StackTable, ::testing::ValuesIn (cases),
    [] (const auto &info) { return std::string (info.param.name); });

struct ExtentCase {
  const char *name;
  std::vector<Placement> objects;
  Time start, stop;
};

class ExtentTable : public ::testing::TestWithParam<ExtentCase> {};

TEST_P (ExtentTable, SpansTheChildren)
{
  const ruz::TimeRange extent = ruz::composition_extent (GetParam ().objects);
  EXPECT_EQ (extent.start, GetParam ().start);
  EXPECT_EQ (extent.end (), GetParam ().stop);
}

const ExtentCase extent_cases[] = {
    {"empty", {}, 0, 0},
    {"earliest_start_latest_stop", {source (1 * s, 2 * s, 1), source (3 * s, 5 * s, 1)}, 1 * s, 5 * s},
    // An expandable child counts for the start, not for the stop.
    {"expandable_counts_for_start", {expandable (source (0, 5 * s, 1000)), source (1 * s, 2 * s, 1)}, 0, 2 * s},
    {"only_expandable", {expandable (source (0, 2 * s, 1))}, 0, 0},
    {"operation_alone", {operation (1 * s, 2 * s, 0, 1)}, 1 * s, 2 * s},
    {"inactive_count_for_nothing",
        {inactive (source (0, 1 * s, 1)), source (1 * s, 2 * s, 1), inactive (source (2 * s, 3 * s, 1))}, 1 * s, 2 * s},
    {"only_inactive", {inactive (source (1 * s, 2 * s, 1))}, 0, 0},
};

INSTANTIATE_TEST_SUITE_P (Compositions, ExtentTable, ::testing::ValuesIn (extent_cases),
    [] (const auto &info) { return std::string (info.param.name); });

// An operation that would only pass one input on leaves its place to that
// input's subtree; the other inputs drop out.
struct PassCase {
  const char *name;
  std::vector<Placement> objects;
  std::map<size_t, int> passes; // operation -> the input it passes; others pass none
  std::string tree;
  std::vector<size_t> members;
};

// Printed by name: the test library would otherwise print the case's
// bytes, padding of the map's header included.
void
PrintTo (const PassCase &c, std::ostream *os)
{
  *os << c.name;
}

class PassTable : public ::testing::TestWithParam<PassCase> {};

TEST_P (PassTable, PlaysThePassedInputInTheOperationsPlace)
{
  const PassCase &c = GetParam ();
  ruz::Stack stack = ruz::stack_at (c.objects, 0);
  const Time stop = stack.stop;
  ruz::pass_through (stack, [&] (const ruz::StackNode &node) {
    auto passed = c.passes.find (node.object);
    return passed == c.passes.end () ? -1 : passed->second;
  });
  EXPECT_EQ (describe (stack.tree.front ()), c.tree);
  EXPECT_EQ (stack.members, c.members);
  EXPECT_EQ (stack.stop, stop);
}

// A mixer over a clip and a filler below everything; an effect over both.
const std::vector<Placement> mixed = {operation (0, 4 * s, 1, -1), source (0, 2 * s, 2), source (0, 4 * s, 3)};
const std::vector<Placement> under_effect = {operation (0, 4 * s, 0, 1), operation (0, 4 * s, 1, -1),
    source (0, 2 * s, 2), source (0, 4 * s, 3)};

const PassCase pass_cases[] = {
    {"nothing_passes", mixed, {}, "0(1,2)", {0, 1, 2}},
    {"mixer_declines", mixed, {{0, -1}}, "0(1,2)", {0, 1, 2}},
    {"mixer_passes_its_top_input", mixed, {{0, 0}}, "1", {1}},
    {"mixer_passes_its_bottom_input", mixed, {{0, 1}}, "2", {2}},
    {"an_input_it_lacks_passes_nothing", mixed, {{0, 2}}, "0(1,2)", {0, 1, 2}},
    {"below_the_root", under_effect, {{1, 0}}, "0(2)", {0, 2}},
    {"passes_in_turn", under_effect, {{0, 0}, {1, 1}}, "3", {3}},
};

INSTANTIATE_TEST_SUITE_P (Compositions, PassTable, ::testing::ValuesIn (pass_cases),
    [] (const auto &info) { return std::string (info.param.name); });

// Played forwards with pass-through answers that may hold only so long:
// each operation passes `input` while a stack starts before `until`.
struct Answer {
  int input;
  Time until;
};

struct PlayedCase {
  const char *name;
  std::vector<Placement> objects;
  std::map<size_t, Answer> answers;
  std::vector<Stretch> expected;
};

void
PrintTo (const PlayedCase &c, std::ostream *os)
{
  *os << c.name;
}

class PlayedTable : public ::testing::TestWithParam<PlayedCase> {};

TEST_P (PlayedTable, PlaysTheExpectedStretches)
{
  const PlayedCase &c = GetParam ();
  std::vector<Stretch> result;
  const ruz::TimeRange extent = ruz::composition_extent (c.objects);
  for (Time p = extent.start; p < extent.end ();) {
    const ruz::Stack stack = ruz::played_stack_at (c.objects, p,
        [&] (const ruz::StackNode &node, Time start, Time &stop) {
          auto answer = c.answers.find (node.object);
          if (answer == c.answers.end () || start >= answer->second.until)
            return -1;
          stop = answer->second.until;
          return answer->second.input;
        });
    const Time stop = std::min (stack.stop, extent.end ());
    result.push_back ({p, stop, stack.empty () ? "" : describe (stack.tree.front ())});
    p = stop;
  }
  EXPECT_EQ (result, c.expected);
}

// A mixer over a clip from 0 to 4 s and one from 2 to 6 s below it.
const std::vector<Placement> overlap = {operation (0, 6 * s, 0, -1), source (0, 4 * s, 1), source (2 * s, 6 * s, 2)};
const Time forever = std::numeric_limits<Time>::max ();

const PlayedCase played_cases[] = {
    // Without an operation passing, a lower clip's start still starts a stretch.
    {"start_out_of_sight_unpassed", {source (0, 2 * s, 1), source (1 * s, 3 * s, 2)}, {},
        {{0, 1 * s, "0"}, {1 * s, 2 * s, "0"}, {2 * s, 3 * s, "1"}}},
    {"passed_stretches_join", overlap, {{0, {0, forever}}}, {{0, 4 * s, "1"}, {4 * s, 6 * s, "2"}}},
    {"cut_where_the_answer_ends", overlap, {{0, {0, 3 * s}}},
        {{0, 3 * s, "1"}, {3 * s, 4 * s, "0(1,2)"}, {4 * s, 6 * s, "0(2)"}}},
    {"mixing_declined_throughout", overlap, {{0, {-1, forever}}},
        {{0, 2 * s, "0(1)"}, {2 * s, 4 * s, "0(1,2)"}, {4 * s, 6 * s, "0(2)"}}},
};

INSTANTIATE_TEST_SUITE_P (Compositions, PlayedTable, ::testing::ValuesIn (played_cases),
    [] (const auto &info) { return std::string (info.param.name); });

} // namespace
