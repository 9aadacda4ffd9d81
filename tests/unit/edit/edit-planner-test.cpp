// The edit planner, step by step over small timelines: each table runs its
// edits in order on one model, applying the accepted ones, and checks the
// clips and groups after each step.
#include <gtest/gtest.h>

#include "test-timeline.h"
#include "vok/core/limits.h"

using namespace vok::core;
using namespace vok::core::edit_test;

namespace {

// One audio track, one layer: ripple, plain moves, trims and refused rolls.
TEST (EditPlanner, BasicEditsInOneLayer)
{
  // Rows given to add are id, layer, start, in-point, duration and an optional max-duration;
  // expected rows are id, start, in-point, duration and layer. The order differs, so a row cannot
  // be copied from one to the other.
  Timeline t ({kAudio}, 1);
  t.add ({1, 0, 0, 0, 10});
  t.add ({2, 0, 10, 0, 10});
  t.add ({3, 0, 50, 0, 60});

  // Each step starts from what the step before left, so steps cannot be reordered or dropped on
  // their own. Whether a ripple of the end shifts a clip depends on the old end: clip 1 ends at 37
  // when clip 3 starts at 35, which stays, and at 42 when clip 3 starts at 42, which moves by 10
  // to 52. The first refused roll would take the start from 40 back to 25, 15 earlier with only 3
  // of in-point to give.
  t.run_steps ({
      {"ripple shifts the clips behind", edit (1, M::Ripple, E::None, 10), true,
          {{1, 10, 0, 10}, {2, 20, 0, 10}, {3, 60, 0, 60}}},
      {"ripple forward", edit (2, M::Ripple, E::None, 40), true, {{1, 10, 0, 10}, {2, 40, 0, 10}, {3, 80, 0, 60}}},
      {"ripple back", edit (2, M::Ripple, E::None, 20), true, {{1, 10, 0, 10}, {2, 20, 0, 10}, {3, 60, 0, 60}}},
      {"move over a neighbour", edit (1, M::Normal, E::None, 27), true, {{1, 27, 0, 10}}},
      {"partial overlaps are allowed", edit (3, M::Normal, E::None, 35), true,
          {{1, 27, 0, 10}, {2, 20, 0, 10}, {3, 35, 0, 60}}},
      {"start trim keeps the end", edit (1, M::Trim, E::Start, 32), true, {{1, 32, 5, 5}}},
      {"ripple end leaves a clip starting before the old end", edit (1, M::Ripple, E::End, 42), true,
          {{1, 32, 5, 10}, {3, 35, 0, 60}}},
      {"move to touch", edit (3, M::Normal, E::None, 42), true, {{3, 42, 0, 60}}},
      {"ripple end shifts a clip at the old end", edit (1, M::Ripple, E::End, 52), true,
          {{1, 32, 5, 20}, {2, 20, 0, 10}, {3, 52, 0, 60}}},
      {"ripple end shifts the later clips", edit (2, M::Ripple, E::End, 40), true,
          {{1, 42, 5, 20}, {2, 20, 0, 20}, {3, 62, 0, 60}}},
      {"start trim backward", edit (1, M::Trim, E::Start, 40), true, {{1, 40, 3, 22}}},
      {"roll before the content", edit (1, M::Roll, E::Start, 25), false,
          {{1, 40, 3, 22}, {2, 20, 0, 20}, {3, 62, 0, 60}}},
      {"roll past the neighbour's end", edit (2, M::Roll, E::End, 65), false,
          {{1, 40, 3, 22}, {2, 20, 0, 20}, {3, 62, 0, 60}}},
  });
}

// One video track, one layer, with snapping distances 3, 0 and 4.
TEST (EditPlanner, SnappingInOneLayer)
{
  Timeline t ({kVideo}, 1);
  t.add ({1, 0, 25, 0, 37});
  t.add ({2, 0, 20, 0, 15});
  t.add ({3, 0, 62, 0, 60});
  // Handed to the step that needs it and run before that step's edit. The change stays although
  // the step is refused: clip 3 is expected with in-point 5 from there on.
  auto set_inpoint_of_3 = set_inpoint (3, 5);

  // The first trim asks for 27 and gets 25, clip 1's start 2 away. The distance itself still
  // counts: clip 2 moved to 26 with distance 4 is pulled to 30, where clip 1 starts, and is
  // refused for starting together with it. The overlap rule thus judges the snapped position, not
  // the one asked for. In the last step 125 goes to 122, where clip 3 ends (62 + 60).
  t.run_steps ({
      {"end snaps onto a start", edit (2, M::Trim, E::End, 27, -1, 3), true,
          {{1, 25, 0, 37}, {2, 20, 0, 5}, {3, 62, 0, 60}}},
      {"the same trim again changes nothing", edit (2, M::Trim, E::End, 27, -1, 3), true, {{2, 20, 0, 5}}},
      {"a duration back into a partial overlap", edit (2, M::Trim, E::End, 30), true, {{2, 20, 0, 10}}},
      {"roll end that swallows a clip", edit (2, M::Roll, E::End, 62), false,
          {{1, 25, 0, 37}, {2, 20, 0, 10}, {3, 62, 0, 60}}},
      {"roll end further", edit (2, M::Roll, E::End, 72), false, {{1, 25, 0, 37}, {2, 20, 0, 10}}},
      {"snapped start trim moves the in-point by the snap", edit (1, M::Trim, E::Start, 28, -1, 4), true,
          {{1, 30, 5, 32}, {2, 20, 0, 10}, {3, 62, 0, 60}}},
      {"a snap onto a start is refused", edit (2, M::Normal, E::None, 26, -1, 4), false,
          {{1, 30, 5, 32}, {2, 20, 0, 10}, {3, 62, 5, 60}}, set_inpoint_of_3},
      {"a move snaps its start onto an end", edit (2, M::Normal, E::None, 125, -1, 4), true,
          {{1, 30, 5, 32}, {2, 122, 0, 10}, {3, 62, 5, 60}}},
  });
}

// One video track, two layers: ripples and rolls across layers.
TEST (EditPlanner, EditModesAcrossLayers)
{
  Timeline t ({kVideo}, 2);
  t.add ({1, 0, 0, 0, 10});
  t.add ({2, 1, 10, 0, 10});
  t.add ({3, 1, 50, 0, 60});
  // Clip 1 stands at 40 with in-point 3 when the roll of clip 2's end takes its start to 25, 15
  // earlier. In-point 15 gives it just that much: it comes to 0 and the duration grows from 22 to
  // 37.
  auto set_inpoint_of_1 = set_inpoint (1, 15);

  // A ripple with a new layer shifts the clips behind by the same number of layers: clip 2 going
  // from layer 1 to 3 takes clip 3 along to 3. Clip 1 going from 2 to 0 would put clip 3, in layer
  // 1, at -1, which refuses the whole edit. The roll to 62 passes although clip 2 then covers all
  // of clip 1, 25 to 62, since by then they are in different layers; within one layer the snapping
  // test has it refused.
  t.run_steps ({
      {"ripple pulls a clip of another layer at the old end", edit (1, M::Ripple, E::None, 10), true,
          {{1, 10, 0, 10, 0}, {2, 20, 0, 10, 1}, {3, 60, 0, 60, 1}}},
      {"ripple into layers still to be made", edit (2, M::Ripple, E::None, 40, 3), true,
          {{1, 10, 0, 10, 0}, {2, 40, 0, 10, 3}, {3, 80, 0, 60, 3}}},
      {"ripple back up", edit (2, M::Ripple, E::None, 20, 1), true,
          {{1, 10, 0, 10, 0}, {2, 20, 0, 10, 1}, {3, 60, 0, 60, 1}}},
      {"move", edit (1, M::Normal, E::None, 27), true, {{1, 27, 0, 10, 0}}},
      {"move over another layer's clip", edit (3, M::Normal, E::None, 35), true,
          {{1, 27, 0, 10}, {2, 20, 0, 10}, {3, 35, 0, 60}}},
      {"start trim", edit (1, M::Trim, E::Start, 32), true, {{1, 32, 5, 5}}},
      {"ripple end with a new layer", edit (1, M::Ripple, E::End, 35, 2), true,
          {{1, 32, 5, 3, 2}, {2, 20, 0, 10, 1}, {3, 35, 0, 60, 1}}},
      {"roll trims a neighbour in another layer", edit (1, M::Roll, E::End, 50, 2), true,
          {{1, 32, 5, 18, 2}, {2, 20, 0, 10}, {3, 50, 15, 45, 1}}},
      {"roll back", edit (1, M::Roll, E::End, 35, 2), true, {{1, 32, 5, 3, 2}, {3, 35, 0, 60, 1}}},
      {"ripple that pushes a clip above layer 0", edit (1, M::Ripple, E::End, 52, 0), false,
          {{1, 32, 5, 3, 2}, {2, 20, 0, 10, 1}, {3, 35, 0, 60, 1}}},
      {"ripple end", edit (1, M::Ripple, E::End, 52), true, {{1, 32, 5, 20, 2}, {3, 52, 0, 60, 1}}},
      {"ripple end one layer up", edit (2, M::Ripple, E::End, 40, 0), true,
          {{1, 42, 5, 20, 1}, {2, 20, 0, 20, 0}, {3, 62, 0, 60, 0}}},
      {"start trim backward", edit (1, M::Trim, E::Start, 40), true, {{1, 40, 3, 22}}},
      {"roll end moves the start of a clip in another layer", edit (2, M::Roll, E::End, 25), true,
          {{1, 25, 0, 37}, {2, 20, 0, 5}, {3, 62, 0, 60}}, set_inpoint_of_1},
      {"roll start beyond the end", edit (1, M::Roll, E::Start, 65), false, {{1, 25, 0, 37}, {2, 20, 0, 5}}},
      {"roll end beyond the neighbour's end", edit (2, M::Roll, E::End, 65), false,
          {{1, 25, 0, 37}, {2, 20, 0, 5}, {3, 62, 0, 60}}},
      {"snapped trim lands where it was", edit (2, M::Trim, E::End, 27, -1, 3), true, {{2, 20, 0, 5}}},
      {"unsnapped trim", edit (2, M::Trim, E::End, 30), true, {{1, 25, 0, 37}, {2, 20, 0, 10}}},
      {"roll end onto a start", edit (2, M::Roll, E::End, 62), true, {{2, 20, 0, 42}, {3, 62, 0, 60}}},
      {"roll end trims the clip starting there, not the one ending there", edit (2, M::Roll, E::End, 72), true,
          {{1, 25, 0, 37}, {2, 20, 0, 52}, {3, 72, 10, 50}}},
      {"snapped start trim", edit (2, M::Trim, E::Start, 28, -1, 4), true,
          {{1, 25, 0, 37}, {2, 25, 5, 47}, {3, 72, 10, 50}}},
  });

  // The ripple into layer 3 made layer 2 as well.
  EXPECT_EQ (t.model ().highest_layer_priority (), std::optional<std::uint32_t> (3));
  EXPECT_TRUE (t.model ().layer_at (2).has_value ());
}

// Two tracks, a group of three clips over two layers beside three others.
TEST (EditPlanner, GroupEditsAcrossLayers)
{
  Timeline t ({kAudio, kVideo}, 4);
  t.add ({1, 0, 0, 0, 10});
  t.add ({2, 1, 10, 0, 10});
  t.add ({3, 1, 20, 0, 10});
  t.group (10, {3, 2, 1});
  t.add ({4, 0, 30, 0, 20});
  t.add ({5, 1, 40, 0, 20});
  t.add ({6, 2, 50, 0, 20});
  // A group's extent comes from its members: the earliest start and the latest end, 0 and 30 here,
  // and the smallest of their layers.
  t.check ({{10, 0, 0, 30, 0}});

  // A ripple of clip 1 by 10 moves its whole group and the clips behind by 10. With the start left
  // at 10 and the layer going from 0 to 1, the time shift is 0 and only the layers move, each by
  // 1. The refused step would bring clip 2's end to 40, where clip 3 of the same layer ends too.
  // Trimming clip 1's start to 5 leaves the other members alone, yet the group follows to 5 with
  // duration 25.
  t.run_steps ({
      {"ripple of a member moves its group and the clips behind", edit (1, M::Ripple, E::None, 10), true,
          {{1, 10, 0, 10, 0}, {2, 20, 0, 10, 1}, {3, 30, 0, 10, 1}, {4, 40, 0, 20, 0}, {5, 50, 0, 20, 1},
              {6, 60, 0, 20, 2}}},
      {"ripple in place with a new layer is a layer move", edit (1, M::Ripple, E::None, 10, 1), true,
          {{1, 10, 0, 10, 1}, {2, 20, 0, 10, 2}, {3, 30, 0, 10, 2}, {4, 40, 0, 20, 1}, {5, 50, 0, 20, 2},
              {6, 60, 0, 20, 3}}},
      {"ripple end of a member over a fellow member", edit (2, M::Ripple, E::End, 40, 2), false,
          {{1, 10, 0, 10, 1}, {2, 20, 0, 10, 2}, {3, 30, 0, 10, 2}, {4, 40, 0, 20, 1}, {5, 50, 0, 20, 2},
              {6, 60, 0, 20, 3}}},
      {"ripple back", edit (1, M::Ripple, E::None, 0, 0), true,
          {{1, 0, 0, 10, 0}, {2, 10, 0, 10, 1}, {3, 20, 0, 10, 1}, {4, 30, 0, 20, 0}, {5, 40, 0, 20, 1},
              {6, 50, 0, 20, 2}, {10, 0, 0, 30, 0}}},
      {"start trim of a member trims only it", edit (1, M::Trim, E::Start, 5, 0), true,
          {{1, 5, 5, 5, 0}, {2, 10, 0, 10, 1}, {3, 20, 0, 10, 1}, {4, 30, 0, 20, 0}, {10, 5, 0, 25}}},
  });
}

// A group snaps by the edge of a member other than the edited one.
TEST (EditPlanner, GroupSnapsAsAWhole)
{
  Timeline t ({kAudio, kVideo}, 4);
  t.add ({1, 0, 0, 0, 10});
  t.add ({2, 1, 10, 0, 10});
  t.add ({3, 1, 20, 0, 5});
  t.group (10, {3, 2, 1});
  t.add ({4, 0, 30, 0, 20});
  t.add ({5, 1, 40, 0, 20});
  t.add ({6, 2, 50, 0, 20});

  // The move by 3 would end clip 3 at 28, 2 before clip 4's start at 30, and that is the edge that
  // snaps. The correction goes to the whole move, so every member shifts by 5 and the edited clip
  // ends up at 5, not 3.
  PlanResult result = t.run (edit (1, M::Normal, E::None, 3, -1, 3));

  ASSERT_TRUE (result.accepted ());
  t.check ({{1, 5, 0, 10, 0}, {2, 15, 0, 10, 1}, {3, 25, 0, 5, 1}, {4, 30, 0, 20, 0}, {10, 5, 0, 25, 0}});
  // The plan lists the group as an element of its own, while clip 4, only a snap target, is not in
  // it.
  const ElementChange *group = result.plan.change_of (10);
  ASSERT_NE (group, nullptr);
  EXPECT_EQ (group->start, 5u);
  EXPECT_EQ (result.plan.change_of (4), nullptr);
}

// Markers of other clips are targets at start + position - in-point; the
// moved clip's own markers are not.
TEST (EditPlanner, MarkerSnapping)
{
  Timeline t ({kVideo}, 1);
  t.add ({1, 0, 20, 0, 30});
  t.add ({2, 0, 50, 0, 60});
  // With clip 1 at 20 and in-point 0 these lie at 30 and 40 on the timeline, so the move to 32
  // below lands on 30.
  t.model ().set_snap_points (1, {10, 20});

  t.run_steps ({
      {"start snaps onto a marker", edit (2, M::Normal, E::None, 32, -1, 3), true, {{1, 20, 0, 30}, {2, 30, 0, 60}}},
      {"a marker exactly the distance away", edit (1, M::Normal, E::None, 77, -1, 3), true,
          {{1, 80, 0, 30}, {2, 30, 0, 60}},
          [] (EditModel &model) {
            // Runs before the step's edit, when clip 2 starts at 30: the markers lie at 70 and 80,
            // and 77 reaches 80 with exactly the distance 3. The last step clears them, so 82
            // stays though 80 is 2 away.
            model.set_snap_points (2, {40, 50});
          }},
      {"nothing near", edit (1, M::Normal, E::None, 102, -1, 3), true, {{1, 102, 0, 30}}},
      {"cleared markers and own markers do not pull", edit (1, M::Normal, E::None, 82, -1, 3), true,
          {{1, 82, 0, 30}, {2, 30, 0, 60}}, [] (EditModel &model) { model.set_snap_points (2, {}); }},
  });
}

// Moves within and between the layers of an automatic-transition test.
TEST (EditPlanner, MovesAndRipplesBetweenLayers)
{
  Timeline t ({kAudio, kVideo}, 2);
  t.add ({1, 0, 0, 0, 1000});
  t.add ({2, 0, 500, 0, 1000});
  t.add ({3, 1, 0, 0, 1000});
  t.add ({4, 0, 1000, 0, 1000});

  // The ripple goes by start: clip 2 moves from 500 to 700 and clip 4, at 1000, moves along by 200
  // although it starts before clip 2's old end at 1500. Clip 3 starts at 0, before clip 2, and
  // stays. In the step before, clip 1 at 1500 touches clip 2's end and overlaps the second half of
  // clip 4, 1000 to 2000, which the overlap rule allows.
  t.run_steps ({
      {"a layer move onto a start is refused", edit (1, M::Normal, E::None, 0, 1), false,
          {{1, 0, 0, 1000, 0}, {3, 0, 0, 1000, 1}}},
      {"move to touch one clip and overlap another", edit (1, M::Normal, E::None, 1500, 0), true,
          {{1, 1500, 0, 1000, 0}, {2, 500, 0, 1000, 0}, {4, 1000, 0, 1000, 0}}},
      {"ripple shifts later clips of its layer, one starting before its end too", edit (2, M::Ripple, E::None, 700, 0),
          true, {{1, 1700, 0, 1000, 0}, {2, 700, 0, 1000, 0}, {3, 0, 0, 1000, 1}, {4, 1200, 0, 1000, 0}}},
  });
}

// Member and group edits of a group over two layers.
TEST (EditPlanner, GroupMovesAndTrims)
{
  Timeline t ({kAudio, kVideo}, 2);
  t.add ({1, 0, 0, 0, 10});
  t.add ({2, 1, 10, 0, 10});
  t.add ({3, 1, 50, 0, 60});
  t.group (10, {3, 2, 1});
  // Gives clip 2 room before its start for the last step, which takes the group back from 30 to
  // 25: its in-point is 7 by then and goes to 2. Without the 5 it would come to -3.
  auto set_inpoint_of_2 = set_inpoint (2, 5);

  // A trim of the group's start reaches the members that start with the group or before the new
  // start: at 12 only clip 1 changes, at 30 clips 1 and 2 both do. Both then start at 30, so the
  // trim back to 25 extends both. It is refused when a member would vanish, as clip 1 (10 to 15)
  // for a start at 20, or when a leading in-point is too small, 2 where going from 20 back to 10
  // needs 10.
  t.run_steps ({
      {"a member move that takes another member before 0", edit (2, M::Normal, E::None, 5), false,
          {{1, 0, 0, 10}, {2, 10, 0, 10}, {3, 50, 0, 60}, {10, 0, 0, 110}}},
      {"a member move moves the group", edit (1, M::Normal, E::None, 10), true,
          {{1, 10, 0, 10}, {2, 20, 0, 10}, {3, 60, 0, 60}, {10, 10, 0, 110}}},
      {"a member duration", edit (1, M::Trim, E::End, 15), true, {{1, 10, 0, 5}, {10, 10, 0, 110}}},
      {"the last member's duration", edit (3, M::Trim, E::End, 110), true, {{3, 60, 0, 50}, {10, 10, 0, 100}}},
      {"group trim past a member's end", edit (10, M::Trim, E::Start, 20), false,
          {{1, 10, 0, 5}, {2, 20, 5, 10}, {3, 60, 0, 50}, {10, 10, 0, 100}}, set_inpoint_of_2},
      {"group trim further past", edit (10, M::Trim, E::Start, 25), false, {{1, 10, 0, 5}, {10, 10, 0, 100}}},
      {"group trim at its start", edit (10, M::Trim, E::Start, 10), true, {{1, 10, 0, 5}, {10, 10, 0, 100}}},
      {"group trim cuts the members starting before", edit (10, M::Trim, E::Start, 12), true,
          {{1, 12, 2, 3}, {2, 20, 5, 10}, {3, 60, 0, 50}, {10, 12, 0, 98}}},
      {"group end before a member's start", edit (10, M::Trim, E::End, 22), false,
          {{1, 12, 2, 3}, {3, 60, 0, 50}, {10, 12, 0, 98}}},
      {"group end moves the member ending with it", edit (10, M::Trim, E::End, 112), true,
          {{1, 12, 2, 3}, {2, 20, 5, 10}, {3, 60, 0, 52}, {10, 12, 0, 100}}},
      {"group move", edit (10, M::Normal, E::None, 20), true,
          {{1, 20, 2, 3}, {2, 28, 5, 10}, {3, 68, 0, 52}, {10, 20, 0, 100}}},
      {"group trim backward below an in-point", edit (10, M::Trim, E::Start, 10), false,
          {{1, 20, 2, 3}, {10, 20, 0, 100}}},
      {"group trim backward extends the leading member", edit (10, M::Trim, E::Start, 18), true,
          {{1, 18, 0, 5}, {2, 28, 5, 10}, {3, 68, 0, 52}, {10, 18, 0, 102}}},
      {"members of different layers may overlap", edit (1, M::Trim, E::End, 35), true,
          {{1, 18, 0, 17}, {2, 28, 5, 10}, {10, 18, 0, 102}}},
      {"group trim cuts two members", edit (10, M::Trim, E::Start, 30), true,
          {{1, 30, 12, 5}, {2, 30, 7, 8}, {3, 68, 0, 52}, {10, 30, 0, 90}}},
      {"group trim backward extends both leading members", edit (10, M::Trim, E::Start, 25), true,
          {{1, 25, 7, 10}, {2, 25, 2, 13}, {3, 68, 0, 52}, {10, 25, 0, 95}}},
  });
}

// A group inside a group moves and changes layers as one tree.
TEST (EditPlanner, NestedGroupsMoveAsOneTree)
{
  Timeline t ({kAudio, kVideo}, 4);
  t.add ({1, 0, 0, 0, 10});
  t.add ({2, 1, 10, 0, 10});
  t.add ({3, 1, 20, 0, 10});
  t.group (10, {3, 2, 1});
  t.add ({4, 0, 30, 0, 20});
  t.add ({5, 1, 40, 0, 20});
  t.add ({6, 2, 50, 0, 20});
  t.group (11, {6, 5, 4});
  // Makes group 11 a member of group 10, whose extent grows from 0..30 to 0..70 with it.
  t.join (10, {11});
  t.check ({{10, 0, 0, 70, 0}, {11, 30, 0, 40, 0}});

  // A member's move becomes one shift in time and layer for the whole tree: clip 5 going from 40
  // to 50 moves all six clips and both groups by 10. Its move from layer 2 to 0 would take clips 1
  // and 4 from layer 1 to -1, so nothing moves.
  t.run_steps ({
      {"a start change of an inner member moves the whole tree", edit (5, M::Normal, E::None, 50), true,
          {{1, 10, 0, 10}, {2, 20, 0, 10}, {3, 30, 0, 10}, {4, 40, 0, 20}, {5, 50, 0, 20}, {6, 60, 0, 20},
              {10, 10, 0, 70}, {11, 40, 0, 40}}},
      {"a layer move of a member moves the tree", edit (1, M::Normal, E::None, 10, 1), true,
          {{1, 10, 0, 10, 1}, {2, 20, 0, 10, 2}, {3, 30, 0, 10, 2}, {4, 40, 0, 20, 1}, {5, 50, 0, 20, 2},
              {6, 60, 0, 20, 3}, {10, 10, 0, 70, 1}, {11, 40, 0, 40, 1}}},
      {"a layer move that takes a member above layer 0", edit (5, M::Normal, E::None, 50, 0), false,
          {{1, 10, 0, 10, 1}, {5, 50, 0, 20, 2}, {10, 10, 0, 70, 1}, {11, 40, 0, 40, 1}}},
  });
  // The toplevel is the outermost group, not clip 4's direct parent 11, and the leaves are the six
  // clips without the inner group.
  EXPECT_EQ (t.model ().toplevel (4), 10u);
  EXPECT_EQ (t.model ().leaves (10).size (), 6u);
}

// Layers that share a priority while they are reordered: the plan names
// priorities and the model resolves them to the layers that hold them.  A
// reordering names a group only when its layer, its members' smallest
// priority, moves.
TEST (EditPlanner, LayerMovesAfterReordering)
{
  Timeline t ({kAudio, kVideo}, 4);
  t.add ({1, 0, 0, 0, 10});
  t.add ({2, 1, 10, 0, 10});
  t.group (10, {2, 1});
  EditModel &model = t.model ();

  ASSERT_TRUE (t.run (edit (1, M::Normal, E::None, 10)).accepted ());
  // Each plan renumbers one layer, so after the first step layers 2 and 0 both hold priority 0.
  // The group follows in the second step only, when layer 0 with clip 1 goes from 0 to 1; when
  // layer 1 goes to 2, the smallest priority stays 1. At the end the priorities 0, 1 and 2 belong
  // to layers 2, 0 and 1.
  const struct {
    std::uint32_t layer, priority;
    std::vector<ElementId> followers;
  } reordering[] = {{2, 0, {}}, {0, 1, {10}}, {1, 2, {}}};
  for (const auto &step : reordering) {
    PlanResult result = plan_layer_priorities (model, {{layer_id (step.layer), step.priority}});
    ASSERT_TRUE (result.accepted ());
    std::vector<ElementId> followers;
    for (const ElementChange &change : result.plan.changes)
      followers.push_back (change.id);
    EXPECT_EQ (followers, step.followers) << "layer " << step.layer;
    EXPECT_TRUE (model.apply (result.plan));
  }
  // One unknown layer refuses the whole list, the entry for layer 0 included.
  EXPECT_EQ (plan_layer_priorities (model, {{layer_id (0), 0}, {layer_id (9), 0}}).refusal, Refusal::UnknownElement);
  EXPECT_EQ (model.layer_priority_of (1), std::optional<std::uint32_t> (1));
  EXPECT_EQ (model.layer_priority_of (10), std::optional<std::uint32_t> (1));

  // The edit names priority 0, which layer 2 now holds. Clip 1 goes there from priority 1, and
  // clip 2 shifts with it from 2 to 1, which is layer 0.
  ASSERT_TRUE (t.run (edit (1, M::Normal, E::None, 10, 0)).accepted ());
  EXPECT_EQ (model.find (1)->layer, layer_id (2));
  EXPECT_EQ (model.find (2)->layer, layer_id (0));

  ASSERT_TRUE (t.run (edit (1, M::Normal, E::None, 10, 1)).accepted ());
  EXPECT_EQ (model.find (1)->layer, layer_id (0));
  EXPECT_EQ (model.find (2)->layer, layer_id (1));
  t.check ({{1, 10, 0, 10, 1}, {2, 20, 0, 10, 2}});
}

// The culprit is the element that breaks the rule, which need not be the edited one: a ripple of
// clip 2 can fail on clip 3.
struct RefusalCase {
  const char *name;
  EditRequest request;
  Refusal refusal;
  ElementId culprit;
};

// Failure messages name the case rather than dumping its bytes.
void
PrintTo (const RefusalCase &c, std::ostream *os)
{
  *os << c.name;
}

class RefusalTest : public ::testing::TestWithParam<RefusalCase> {};

// Clip 1 0..10 (max-duration 30, in-point 5), clip 2 20..40, clip 3 40..50,
// all in layer 0 of one video track; clip 4 0..100 in layer 1.
TEST_P (RefusalTest, NamesTheReasonAndChangesNothing)
{
  const RefusalCase &c = GetParam ();
  Timeline t ({kVideo}, 2);
  t.add ({1, 0, 0, 5, 10, 30});
  t.add ({2, 0, 20, 0, 20});
  t.add ({3, 0, 40, 0, 10});
  t.add ({4, 1, 0, 0, 100});

  PlanResult result = t.run (c.request);

  EXPECT_EQ (result.refusal, c.refusal);
  EXPECT_EQ (result.culprit, c.culprit);
  // A refusal carries no changes, not even for clips that would have fitted, so nothing can be
  // applied in part.
  EXPECT_TRUE (result.plan.changes.empty ());
  t.check ({{1, 0, 5, 10, 0}, {2, 20, 0, 20, 0}, {3, 40, 0, 10, 0}, {4, 0, 0, 100, 1}});
}

// Clip 1's end at 26 needs content up to 5 + 26 = 31 of 30. Clip 4 rippled from layer 1 to 0 would
// take clip 1, starting at 0 as well, from layer 0 to -1, so clip 1 is named. Clip 2 rippled to
// kLatestTime - 20 ends exactly at the latest time, which is allowed, but clip 3 then starts there
// and ends 10 past it. The move to 18 snaps to 20, clip 2's start.
INSTANTIATE_TEST_SUITE_P (Cases, RefusalTest,
    ::testing::Values (RefusalCase{"unknown_element", edit (99, M::Normal, E::None, 0), Refusal::UnknownElement,
                           kNoElement},
        RefusalCase{"trim_needs_an_edge", edit (1, M::Trim, E::None, 5), Refusal::EdgeRequired, 1},
        RefusalCase{"roll_needs_an_edge", edit (1, M::Roll, E::None, 5), Refusal::EdgeRequired, 1},
        RefusalCase{"in_point_below_0", edit (2, M::Trim, E::Start, 15), Refusal::NegativeTime, 2},
        RefusalCase{"end_before_start", edit (2, M::Trim, E::End, 15), Refusal::NegativeTime, 2},
        RefusalCase{"ripple_end_past_the_content", edit (1, M::Ripple, E::End, 26), Refusal::NotEnoughInternalContent,
            1},
        RefusalCase{"layer_below_0", edit (4, M::Ripple, E::None, 0, 0), Refusal::NegativeLayer, 1},
        RefusalCase{"start_together", edit (1, M::Normal, E::None, 20), Refusal::InvalidOverlap, 1},
        RefusalCase{"swallowing", edit (2, M::Trim, E::End, 50), Refusal::InvalidOverlap, 2},
        RefusalCase{"swallowing_after_a_layer_move", edit (4, M::Normal, E::None, 25, 0), Refusal::InvalidOverlap, 4},
        RefusalCase{"snapped_onto_a_start", edit (1, M::Normal, E::None, 18, -1, 2), Refusal::InvalidOverlap, 1},
        RefusalCase{"end_past_the_latest_time", edit (3, M::Normal, E::None, kLatestTime - 5), Refusal::PastLatestTime,
            3},
        RefusalCase{"start_past_the_latest_time", edit (3, M::Normal, E::None, kNoTime - 1), Refusal::PastLatestTime,
            3},
        RefusalCase{"ripple_pushing_past_the_latest_time", edit (2, M::Ripple, E::None, kLatestTime - 20),
            Refusal::PastLatestTime, 3},
        RefusalCase{"layer_past_the_limit", edit (1, M::Normal, E::None, 0, kMaxLayers), Refusal::TooManyLayers, 1},
        RefusalCase{"layer_far_past_the_limit", edit (1, M::Normal, E::None, 0, 1000000), Refusal::TooManyLayers, 1}),
    [] (const auto &info) { return std::string (info.param.name); });

TEST (EditPlanner, TheLastLayerAndTheLatestEndAreWithinTheLimits)
{
  Timeline t ({kVideo}, 1);
  t.add ({1, 0, 0, 0, 10});

  // Both values sit on their limits: the clip ends at exactly kLatestTime, and layers count from
  // 0, so kMaxLayers - 1 is the last. With layer 0 present, that leaves kMaxLayers - 1 layers to
  // be made.
  PlanResult result = plan_edit (t.model (), edit (1, M::Normal, E::None, kLatestTime - 10, kMaxLayers - 1));

  ASSERT_TRUE (result.accepted ());
  EXPECT_EQ (result.plan.missing_layers.size (), kMaxLayers - 1);
}

TEST (EditPlanner, MissingLayersAreListedUpToTheHighest)
{
  Timeline t ({kVideo}, 1);
  t.add ({1, 0, 0, 0, 10});

  PlanResult result = plan_edit (t.model (), edit (1, M::Normal, E::None, 0, 3));

  ASSERT_TRUE (result.accepted ());
  EXPECT_EQ (result.plan.missing_layers, (std::vector<std::uint32_t>{1, 2, 3}));
  // apply makes no layers itself: while a listed one is lacking it returns false and leaves the
  // clip in layer 0. The caller has to add the missing layers first.
  EXPECT_FALSE (t.model ().apply (result.plan));
  t.check ({{1, 0, 0, 10, 0}});
}

TEST (EditPlanner, NoLayerIsMissingBelowTheLowestOne)
{
  Timeline t ({kVideo}, 3);
  // Leaves layers 1 and 2, with a gap at 0. The gap is not listed as missing: a move to 4 lacks
  // just 3 and 4.
  t.model ().remove_layer (layer_id (0));
  t.add ({1, 1, 0, 0, 10});

  EXPECT_EQ (plan_edit (t.model (), edit (1, M::Normal, E::None, 0, 4)).plan.missing_layers,
      (std::vector<std::uint32_t>{3, 4}));
  EXPECT_TRUE (plan_edit (t.model (), edit (1, M::Normal, E::None, 5, 2)).plan.missing_layers.empty ());
  EXPECT_TRUE (plan_edit (t.model (), edit (1, M::Normal, E::None, 0)).plan.missing_layers.empty ());
}

// The codes are VOKError's values.
TEST (EditPlanner, ErrorCodesOfRefusals)
{
  EXPECT_EQ (error_code (Refusal::NegativeLayer), std::optional<ErrorCode> (static_cast<ErrorCode> (4)));
  EXPECT_EQ (error_code (Refusal::NegativeTime), std::optional<ErrorCode> (static_cast<ErrorCode> (5)));
  EXPECT_EQ (error_code (Refusal::NotEnoughInternalContent), std::optional<ErrorCode> (static_cast<ErrorCode> (6)));
  EXPECT_EQ (error_code (Refusal::InvalidOverlap), std::optional<ErrorCode> (static_cast<ErrorCode> (7)));
  // Not every refusal has a code: these two give an empty optional, so a caller has to check
  // before reading it.
  EXPECT_FALSE (error_code (Refusal::EdgeRequired).has_value ());
  EXPECT_FALSE (error_code (Refusal::UnknownElement).has_value ());
}

struct PlacementCase {
  const char *name;
  Time start, inpoint, duration;
  Refusal refusal;
};

void
PrintTo (const PlacementCase &c, std::ostream *os)
{
  *os << c.name;
}

class PlacementTest : public ::testing::TestWithParam<PlacementCase> {};

// Clip 1 10..30 (max-duration 40) in a group, clip 2 40..60, in one layer.
TEST_P (PlacementTest, ChecksNewTimesOfAClip)
{
  const PlacementCase &c = GetParam ();
  Timeline t ({kVideo}, 1);
  t.add ({1, 0, 10, 0, 20, 40});
  t.add ({2, 0, 40, 0, 20});
  t.group (10, {1});

  PlanResult result = plan_placement (t.model (), 1, c.start, c.inpoint, c.duration);

  EXPECT_EQ (result.refusal, c.refusal);
  // The group holds clip 1 alone, so its change must carry the clip's own new start and duration.
  // A case that changes only the in-point leaves the group's extent as it was, and no change of
  // the group is looked for.
  if (result.accepted () && (c.start != 10 || c.duration != 20)) {
    const ElementChange *group = result.plan.change_of (10);
    ASSERT_NE (group, nullptr);
    EXPECT_EQ (group->start, c.start);
    EXPECT_EQ (group->duration, c.duration);
  }
}

// The content must reach in-point plus duration: 15 + 20 = 35 fits into 40, 25 + 20 = 45 does not.
// Ending with a neighbour counts as swallowing it: 30 to 60 holds all of clip 2, 40 to 60. 10 to
// 45 overlaps it by 5 and 0 to 40 only touches it, and both pass.
INSTANTIATE_TEST_SUITE_P (Cases, PlacementTest,
    ::testing::Values (PlacementCase{"new_in_point", 10, 15, 20, Refusal::None},
        PlacementCase{"in_point_past_the_content", 10, 25, 20, Refusal::NotEnoughInternalContent},
        PlacementCase{"duration_into_a_partial_overlap", 10, 0, 35, Refusal::None},
        PlacementCase{"ending_with_the_next", 30, 0, 30, Refusal::InvalidOverlap},
        PlacementCase{"touching_the_next", 0, 0, 40, Refusal::None},
        PlacementCase{"start_together", 40, 0, 10, Refusal::InvalidOverlap}),
    [] (const auto &info) { return std::string (info.param.name); });

struct ModeCase {
  const char *name;
  EditRequest request;
  std::vector<Expected> after; // every clip
};

void
PrintTo (const ModeCase &c, std::ostream *os)
{
  *os << c.name;
}

class ModeTest : public ::testing::TestWithParam<ModeCase> {};

// Layer 0: A (1) 0..10 and B (2) 10..30, both with in-point 10, C (3)
// 40..50; layer 1: D (4) 30..60.  One edit each.
TEST_P (ModeTest, EachModeAndEdge)
{
  const ModeCase &c = GetParam ();
  Timeline t ({kVideo}, 2);
  t.add ({1, 0, 0, 10, 10});
  // In-point 10 lets clip 2 be extended backward by at most 10: the start taken to 5 uses 5 of it,
  // to 2 uses 8.
  t.add ({2, 0, 10, 10, 20});
  t.add ({3, 0, 40, 0, 10});
  t.add ({4, 1, 30, 0, 30});

  ASSERT_TRUE (t.run (c.request).accepted ());
  t.check (c.after);
}

// An edge turns a normal edit into a trim, and a ripple of the start trims too, shifting nothing.
// A ripple of clip 2's end from 30 to 35 shifts clips 3 and 4 by 5; a roll to 35 leaves clip 3 and
// trims clip 4, to 35 with in-point 5. Clips the edit shifts or trims are no snap targets: with
// distance 2 the ripple to 39 ignores clip 3's start at 40, while the roll to 38 goes to 40, as
// clip 3 stays put.
INSTANTIATE_TEST_SUITE_P (Cases, ModeTest,
    ::testing::Values (ModeCase{"normal_moves", edit (2, M::Normal, E::None, 15),
                           {{1, 0, 10, 10, 0}, {2, 15, 10, 20, 0}, {3, 40, 0, 10, 0}, {4, 30, 0, 30, 1}}},
        ModeCase{"normal_on_the_start_trims", edit (2, M::Normal, E::Start, 15),
            {{1, 0, 10, 10}, {2, 15, 15, 15}, {3, 40, 0, 10}, {4, 30, 0, 30}}},
        ModeCase{"normal_on_the_end_trims", edit (2, M::Normal, E::End, 25),
            {{1, 0, 10, 10}, {2, 10, 10, 15}, {3, 40, 0, 10}, {4, 30, 0, 30}}},
        ModeCase{"ripple_moves_what_starts_from_its_start", edit (2, M::Ripple, E::None, 20),
            {{1, 0, 10, 10}, {2, 20, 10, 20}, {3, 50, 0, 10}, {4, 40, 0, 30}}},
        ModeCase{"ripple_on_the_start_trims", edit (2, M::Ripple, E::Start, 15),
            {{1, 0, 10, 10}, {2, 15, 15, 15}, {3, 40, 0, 10}, {4, 30, 0, 30}}},
        ModeCase{"ripple_on_the_end_shifts_from_the_old_end", edit (2, M::Ripple, E::End, 35),
            {{1, 0, 10, 10}, {2, 10, 10, 25}, {3, 45, 0, 10}, {4, 35, 0, 30}}},
        ModeCase{"ripple_on_the_end_backward", edit (2, M::Ripple, E::End, 20),
            {{1, 0, 10, 10}, {2, 10, 10, 10}, {3, 30, 0, 10}, {4, 20, 0, 30}}},
        ModeCase{"roll_start_forward", edit (2, M::Roll, E::Start, 15),
            {{1, 0, 10, 15}, {2, 15, 15, 15}, {3, 40, 0, 10}, {4, 30, 0, 30}}},
        ModeCase{"roll_start_backward", edit (2, M::Roll, E::Start, 5),
            {{1, 0, 10, 5}, {2, 5, 5, 25}, {3, 40, 0, 10}, {4, 30, 0, 30}}},
        ModeCase{"roll_end_into_another_layer", edit (2, M::Roll, E::End, 35),
            {{1, 0, 10, 10}, {2, 10, 10, 25}, {3, 40, 0, 10}, {4, 35, 5, 25}}},
        ModeCase{"trim_start", edit (2, M::Trim, E::Start, 5),
            {{1, 0, 10, 10}, {2, 5, 5, 25}, {3, 40, 0, 10}, {4, 30, 0, 30}}},
        ModeCase{"trim_end", edit (2, M::Trim, E::End, 40),
            {{1, 0, 10, 10}, {2, 10, 10, 30}, {3, 40, 0, 10}, {4, 30, 0, 30}}},
        ModeCase{"trim_ignores_a_new_layer", edit (2, M::Trim, E::End, 40, 1), {{2, 10, 10, 30, 0}, {4, 30, 0, 30, 1}}},
        ModeCase{"normal_with_a_new_layer", edit (3, M::Normal, E::None, 60, 1),
            {{3, 60, 0, 10, 1}, {4, 30, 0, 30, 1}}},
        ModeCase{"ripple_end_does_not_snap_to_what_it_shifts", edit (2, M::Ripple, E::End, 39, -1, 2),
            {{2, 10, 10, 29}, {3, 49, 0, 10}, {4, 39, 0, 30}}},
        ModeCase{"roll_does_not_snap_to_the_clips_it_trims", edit (2, M::Roll, E::Start, 2, -1, 2),
            {{1, 0, 10, 2}, {2, 2, 2, 28}}},
        ModeCase{"snapped_roll_end", edit (2, M::Roll, E::End, 38, -1, 2),
            {{2, 10, 10, 30}, {3, 40, 0, 10}, {4, 40, 10, 20}}}),
    [] (const auto &info) { return std::string (info.param.name); });

} // namespace
