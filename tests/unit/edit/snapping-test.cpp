// Snapping targets, the inclusive distance and ties.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "vok/core/snapping.h"

using namespace vok::core;

namespace {

// Two clips, 20..50 (owner 1) and 62..122 (owner 2), and a marker at 30 on owner 3.
SnapTargets
sample_targets ()
{
  SnapTargets targets;
  targets.set_edges (1, 20, 50);
  targets.set_edges (2, 62, 122);
  targets.set_points (3, {30});
  return targets;
}

struct SnapCase {
  const char *name;
  std::vector<Time> edges;
  Time distance;
  ElementSet excluded;
  std::optional<Time> target; // where the winning edge lands
  Time edge;                  // which edge won
};

// Failure messages name the case rather than dumping its bytes.
void
PrintTo (const SnapCase &c, std::ostream *os)
{
  *os << c.name;
}

class SnapTest : public ::testing::TestWithParam<SnapCase> {};

TEST_P (SnapTest, PicksTheNearestTarget)
{
  const SnapCase &c = GetParam ();
  std::optional<Snap> snap = snap_edges (sample_targets (), c.edges, c.distance, c.excluded);

  ASSERT_EQ (snap.has_value (), c.target.has_value ());
  if (snap) {
    EXPECT_EQ (snap->target, *c.target);
    EXPECT_EQ (snap->edge, c.edge);
  }
}

INSTANTIATE_TEST_SUITE_P (Cases, SnapTest,
    ::testing::Values (SnapCase{"off_at_distance_0", {21}, 0, {}, std::nullopt, 0},
        SnapCase{"start_to_start", {22}, 3, {}, 20, 22}, SnapCase{"distance_is_inclusive", {26}, 4, {}, 30, 26},
        SnapCase{"one_past_the_distance", {26}, 3, {}, std::nullopt, 0},
        SnapCase{"end_to_end_of_other", {125}, 3, {}, 122, 125}, SnapCase{"marker_point", {32}, 3, {}, 30, 32},
        SnapCase{"excluded_owner_is_no_target", {32}, 3, {3}, std::nullopt, 0},
        SnapCase{"stepping_over_excluded_targets", {21}, 10, {1}, 30, 21},
        SnapCase{"nearest_of_two_edges_wins", {27, 60}, 3, {}, 62, 60},
        // 25 lies 5 from both 20 and 30: the target before wins.
        SnapCase{"tie_on_one_edge_goes_back", {25}, 5, {}, 20, 25},
        // Both edges 2 away: the edge listed first wins.
        SnapCase{"tie_between_edges_keeps_the_first", {52, 60}, 3, {}, 50, 52},
        SnapCase{"tie_between_edges_keeps_the_first_reversed", {60, 52}, 3, {}, 62, 60},
        SnapCase{"already_on_a_target", {50}, 3, {}, 50, 50}, SnapCase{"near_time_zero", {1}, 5, {}, std::nullopt, 0}),
    [] (const auto &info) { return std::string (info.param.name); });

TEST (SnapTargets, FollowTheirOwners)
{
  SnapTargets targets = sample_targets ();

  targets.set_edges (1, 200, 230);
  EXPECT_FALSE (targets.nearest (21, 3, {}).has_value ());
  EXPECT_EQ (targets.nearest (201, 3, {}), std::optional<Time> (200));
  EXPECT_EQ (targets.owners_at (200, TargetKind::Start), std::vector<ElementId>{1});
  EXPECT_TRUE (targets.owners_at (20, TargetKind::Start).empty ());

  targets.set_points (3, {});
  EXPECT_FALSE (targets.nearest (31, 3, {}).has_value ());

  targets.remove (2);
  EXPECT_FALSE (targets.nearest (63, 3, {}).has_value ());
  EXPECT_EQ (targets.nearest (229, 3, {}), std::optional<Time> (230));

  // Moving edges leave the owner's points where they are.
  targets.set_points (1, {300});
  targets.set_edges (1, 400, 430);
  EXPECT_EQ (targets.owners_at (300, TargetKind::Point), std::vector<ElementId>{1});
  EXPECT_EQ (targets.owners_at (430, TargetKind::End), std::vector<ElementId>{1});
  EXPECT_TRUE (targets.owners_at (230, TargetKind::End).empty ());
}

// Edges moved through their handles, in place and past neighbours, with
// the owner's points changing in between: each move lands where asked, and
// removing the owners afterwards leaves no target behind.
TEST (SnapTargets, HandlesMoveTheEdgesTheOwnersHold)
{
  struct Move {
    ElementId owner;
    Time start, end;
  };
  const Move moves[] = {
      {1, 25, 55},   // in place
      {2, 10, 15},   // before the other owner
      {1, 300, 330}, // past every other target
      {2, 320, 400}, // onto the other owner's edges
      {1, 0, 5},
  };
  SnapTargets targets = sample_targets ();
  SnapTargets::Handle handles[] = {{}, targets.set_edges (1, 20, 50), targets.set_edges (2, 62, 122)};
  std::pair<Time, Time> at[] = {{0, 0}, {20, 50}, {62, 122}};
  for (const Move &m : moves) {
    SCOPED_TRACE (m.owner * 1000 + m.start);
    targets.set_points (m.owner, {m.start + 1});
    targets.set_edges (handles[m.owner], m.start, m.end);
    targets.set_points (m.owner, {});
    auto [was_start, was_end] = at[m.owner];
    at[m.owner] = {m.start, m.end};
    auto owns = [&] (Time time, TargetKind kind) {
      std::vector<ElementId> owners = targets.owners_at (time, kind);
      return std::count (owners.begin (), owners.end (), m.owner);
    };
    EXPECT_EQ (owns (m.start, TargetKind::Start), 1);
    EXPECT_EQ (owns (m.end, TargetKind::End), 1);
    EXPECT_EQ (owns (was_start, TargetKind::Start), was_start == m.start);
    EXPECT_EQ (owns (was_end, TargetKind::End), was_end == m.end);
    EXPECT_EQ (owns (m.start + 1, TargetKind::Point), 0);
  }
  for (ElementId owner : {1, 2, 3})
    targets.remove (owner);
  EXPECT_FALSE (targets.nearest (200, 1000, {}).has_value ());
}

TEST (SnapTargets, OwnersAtAnInstantByKind)
{
  SnapTargets targets;
  targets.set_edges (1, 0, 40);
  targets.set_edges (2, 40, 60);
  targets.set_edges (3, 40, 70);
  targets.set_points (4, {40});

  EXPECT_EQ (targets.owners_at (40, TargetKind::End), std::vector<ElementId>{1});
  std::vector<ElementId> starts = targets.owners_at (40, TargetKind::Start);
  std::sort (starts.begin (), starts.end ());
  EXPECT_EQ (starts, (std::vector<ElementId>{2, 3}));
}

} // namespace
