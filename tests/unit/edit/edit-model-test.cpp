// The edit model's bookkeeping: placements, groups, snap points, spans.
#include <gtest/gtest.h>

#include <algorithm>

#include "test-timeline.h"

using namespace vok::core;
using namespace vok::core::edit_test;

namespace {

TEST (EditModel, CheckPlacementOfANewClip)
{
  Timeline t ({kVideo}, 1);
  t.add ({1, 0, 0, 0, 10});
  t.add ({2, 0, 20, 0, 10});
  t.add ({3, 0, 25, 0, 10});
  Element clip;
  clip.id = 9;
  clip.layer = layer_id (0);
  clip.source_tracks = {kVideo};

  clip.start = 0;
  clip.duration = 10;
  ASSERT_TRUE (t.model ().check_placement (clip).has_value ());
  EXPECT_EQ (t.model ().check_placement (clip)->violation, Violation::StartTogether);
  clip.start = 23;
  EXPECT_EQ (t.model ().check_placement (clip)->violation, Violation::ThreeDeep);
  clip.start = 5;
  EXPECT_FALSE (t.model ().check_placement (clip).has_value ());
  clip.source_tracks = {};
  clip.start = 0;
  EXPECT_FALSE (t.model ().check_placement (clip).has_value ());
}

TEST (EditModel, GroupsKeepTheirTreeWhenEdited)
{
  Timeline t ({kVideo}, 2);
  t.add ({1, 0, 0, 0, 10});
  t.add ({2, 1, 30, 0, 10});
  t.add ({3, 0, 50, 0, 10});
  t.group (10, {1, 2});
  t.group (11, {});
  EditModel &model = t.model ();

  EXPECT_TRUE (model.set_parent (10, 11));
  EXPECT_FALSE (model.set_parent (11, 10));
  EXPECT_FALSE (model.set_parent (11, 11));
  EXPECT_FALSE (model.set_parent (3, 1));
  EXPECT_EQ (model.toplevel (1), 11u);
  EXPECT_EQ (model.toplevels_from (0), (std::vector<ElementId>{11, 3}));

  model.remove (10);
  EXPECT_EQ (model.find (1)->parent, kNoElement);
  EXPECT_TRUE (model.children (11).empty ());
  EXPECT_EQ (model.toplevels_from (0), (std::vector<ElementId>{1, 11, 2, 3}));
  EXPECT_EQ (model.toplevels_from (1), (std::vector<ElementId>{2, 3}));
}

TEST (EditModel, SnapPointsFollowTheirClip)
{
  Timeline t ({kVideo}, 1);
  t.add ({1, 0, 20, 5, 30});
  t.add ({2, 0, 100, 0, 10});
  EditModel &model = t.model ();
  // Content positions count at start + position - in-point.
  model.set_snap_points (1, {2, 15, 25});
  const ElementSet none;

  EXPECT_EQ (model.snap_targets ().nearest (17, 0, none), std::optional<Time> (17));
  EXPECT_EQ (model.snap_targets ().nearest (41, 1, none), std::optional<Time> (40));

  // At start 0 the position 2 would lie before the timeline's 0: it is dropped.
  ASSERT_TRUE (t.run (edit (1, M::Normal, E::None, 0)).accepted ());
  EXPECT_EQ (model.snap_targets ().nearest (11, 1, none), std::optional<Time> (10));
  EXPECT_EQ (model.snap_targets ().nearest (21, 1, none), std::optional<Time> (20));
  EXPECT_FALSE (model.snap_targets ().nearest (3, 2, none).has_value ());
  EXPECT_FALSE (model.snap_targets ().nearest (41, 1, none).has_value ());
}

TEST (EditModel, StaleSnapPointsAreTakenOnceAndForgottenWithTheirClip)
{
  Timeline t ({kVideo}, 1);
  t.add ({1, 0, 0, 0, 10});
  t.add ({2, 0, 20, 0, 10});
  t.add ({3, 0, 40, 0, 10});
  t.group (10, {3});
  EditModel &model = t.model ();

  model.stale_snap_points (1);
  model.stale_snap_points (2);
  model.stale_snap_points (1);
  model.stale_snap_points (10); // a group has no markers of its own
  model.stale_snap_points (99); // nor has a clip the model lacks
  std::vector<ElementId> stale = model.take_stale_snap_points ();
  std::sort (stale.begin (), stale.end ());
  EXPECT_EQ (stale, (std::vector<ElementId>{1, 2}));
  EXPECT_TRUE (model.take_stale_snap_points ().empty ());

  model.stale_snap_points (2);
  model.stale_snap_points (3);
  model.remove (2);
  EXPECT_EQ (model.take_stale_snap_points (), (std::vector<ElementId>{3}));
}

TEST (EditModel, SpansOfAClipPerTrack)
{
  Timeline t ({kAudio, kVideo}, 1);
  t.add ({1, 0, 0, 0, 1000});
  t.add ({2, 0, 500, 0, 1000});
  t.add ({3, 0, 1500, 0, 500});

  using TrackSpan = std::pair<TrackId, TransitionSpan>;
  EXPECT_EQ (t.model ().spans_of (1),
      (std::vector<TrackSpan>{{kAudio, {1, 2, 500, 1000}}, {kVideo, {1, 2, 500, 1000}}}));
  EXPECT_TRUE (t.model ().spans_of (3).empty ());

  ASSERT_TRUE (t.run (edit (3, M::Normal, E::None, 1200)).accepted ());
  EXPECT_EQ (t.model ().spans_of (3),
      (std::vector<TrackSpan>{{kAudio, {2, 3, 1200, 1500}}, {kVideo, {2, 3, 1200, 1500}}}));
}

TEST (EditModel, AddingAnIdAgainReplacesTheClip)
{
  Timeline t ({kVideo}, 1);
  t.add ({1, 0, 0, 0, 10});
  t.add ({1, 0, 100, 0, 10});
  t.add ({2, 0, 0, 0, 10});

  EXPECT_EQ (t.model ().track_index (layer_id (0), kVideo)->size (), 2u);
  EXPECT_EQ (t.model ().toplevels_from (0), (std::vector<ElementId>{2, 1}));
  EXPECT_TRUE (t.run (edit (2, M::Normal, E::None, 5)).accepted ());
}

// A plan applied once its clips were taken out and put in again (as the
// library may do between planning and applying) reaches the clips the model
// holds then; each clip it changes comes back once, in the plan's order,
// with what it was before.
TEST (EditModel, APlanAppliedAfterRemovalsReachesTheClipsHeldThen)
{
  Timeline t ({kVideo}, 1);
  t.add ({1, 0, 0, 0, 10});
  t.add ({2, 0, 20, 0, 10});
  t.add ({3, 0, 40, 0, 10, 100});
  PlanResult result = plan_edit (t.model (), edit (2, M::Ripple, E::None, 25));
  ASSERT_TRUE (result.accepted ());
  t.model ().remove (3);
  t.add ({4, 0, 60, 0, 10});
  t.add ({3, 0, 40, 0, 10, 100});

  std::pmr::vector<EditModel::Applied> applied;
  ASSERT_TRUE (t.model ().apply (result.plan, &applied));
  EXPECT_EQ (t.model ().find (2)->start, 25u);
  EXPECT_EQ (t.model ().find (3)->start, 45u);
  EXPECT_EQ (t.model ().find (4)->start, 60u);
  EXPECT_EQ (t.model ().track_index (layer_id (0), kVideo)->find (3)->range.start, 45u);
  ASSERT_EQ (applied.size (), 2u);
  EXPECT_EQ (applied[0].element, t.model ().find (2));
  EXPECT_EQ (applied[1].element, t.model ().find (3));
  EXPECT_FALSE (applied[1].content_changes);
  EXPECT_EQ (applied[1].duration_before, 10u);

  // An in-point change reaches the content, whose limit it was is kept.
  result = plan_edit (t.model (), edit (3, M::Trim, E::Start, 50));
  ASSERT_TRUE (result.accepted ());
  applied.clear ();
  ASSERT_TRUE (t.model ().apply (result.plan, &applied));
  ASSERT_EQ (applied.size (), 1u);
  EXPECT_TRUE (applied[0].content_changes);
  EXPECT_EQ (applied[0].limit_before, 100u);
  EXPECT_EQ (t.model ().find (3)->duration_limit (), 95u);
}

// A refused move of a group down a layer checks one member out of its
// layer's index while the other comes in; that member's next move in its
// layer must still find it.
TEST (EditModel, AMemberRefusedAnotherLayerStillMovesInItsOwn)
{
  Timeline t ({kVideo}, 3);
  t.add ({1, 0, 0, 0, 10});
  t.add ({2, 1, 20, 0, 10});
  t.add ({3, 2, 20, 0, 10});
  t.group (10, {1, 2});

  EXPECT_FALSE (t.run (edit (1, M::Normal, E::None, 0, 1)).accepted ());
  EXPECT_TRUE (t.run (edit (1, M::Normal, E::None, 5)).accepted ());
  EXPECT_TRUE (t.run (edit (1, M::Normal, E::None, 40)).accepted ());
  const TrackIndex *index = t.model ().track_index (layer_id (1), kVideo);
  ASSERT_NE (index, nullptr);
  EXPECT_EQ (index->size (), 1u);
  EXPECT_EQ (index->find (2)->range.start, 60u);
}

// The toplevels' start order after each edit, walked from 0 and from a
// time inside it: a ripple's shift keeps it, a move past neighbours or of
// a group changes it, and equal starts go by id.
TEST (EditModel, ToplevelsKeepTheirStartOrderThroughEdits)
{
  Timeline t ({kVideo}, 2);
  t.add ({1, 0, 0, 0, 10});
  t.add ({2, 0, 20, 0, 10});
  t.add ({3, 0, 40, 0, 10});
  t.add ({4, 1, 60, 0, 10});
  t.add ({5, 1, 80, 0, 10});
  t.group (10, {4, 5});
  struct Case {
    const char *what;
    EditRequest request;
    std::vector<ElementId> from_0, from_35;
  };
  const std::vector<Case> cases = {
      {"ripple shift of all", edit (1, M::Ripple, E::None, 5), {1, 2, 3, 10}, {3, 10}},
      {"ripple back", edit (2, M::Ripple, E::None, 20), {1, 2, 3, 10}, {3, 10}},
      {"past two neighbours", edit (1, M::Normal, E::None, 52), {2, 3, 1, 10}, {3, 1, 10}},
      {"back to the front", edit (1, M::Normal, E::None, 0), {1, 2, 3, 10}, {3, 10}},
      {"group onto the first start", edit (4, M::Normal, E::None, 0, 1), {1, 10, 2, 3}, {3}},
      {"group to the end", edit (4, M::Normal, E::None, 100, 1), {1, 2, 3, 10}, {3, 10}},
      {"ripple from the middle", edit (2, M::Ripple, E::None, 11), {1, 2, 3, 10}, {10}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE (c.what);
    EXPECT_TRUE (t.run (c.request).accepted ());
    EXPECT_EQ (t.model ().toplevels_from (0), c.from_0);
    EXPECT_EQ (t.model ().toplevels_from (35), c.from_35);
  }
}

} // namespace

namespace {

// A clip at the top layer whose children (id * 10 + i) are `sources`
// sources and one effect, in no track yet.
Element
clip_with_sources (ElementId id, Time start, Time duration, int sources)
{
  Element clip;
  clip.id = id;
  clip.start = start;
  clip.duration = duration;
  clip.layer = layer_id (0);
  for (int i = 0; i <= sources; ++i) {
    ChildContent child;
    child.id = id * 10 + i;
    child.source = i < sources;
    clip.children.push_back (child);
  }
  return clip;
}

PlanResult
move_child (EditModel &model, ElementId clip, ElementId child, TrackId to)
{
  ClipContent content = model.find (clip)->content ();
  TrackChange change{clip, child, content.find (child)->track, to};
  PlanResult result = plan_tracks (model, {change}, with_track (content, child, to));
  if (result.accepted ()) {
    EXPECT_TRUE (model.apply (result.plan));
  }
  return result;
}

// Children entering and leaving tracks by plans: the overlap rule counts a
// clip in a track while any of its sources is there.
TEST (EditModel, SourcesEnterAndLeaveTracksByPlans)
{
  Timeline t ({}, 1);
  EditModel &model = t.model ();
  model.add (clip_with_sources (1, 0, 10, 1));
  model.add (clip_with_sources (2, 5, 10, 2));
  model.add (clip_with_sources (3, 0, 4, 1));

  PlanResult entered = move_child (model, 1, 10, kVideo);
  ASSERT_TRUE (entered.accepted ());
  ASSERT_EQ (entered.plan.tracks.size (), 1u);
  EXPECT_EQ (entered.plan.tracks[0].to, kVideo);
  EXPECT_EQ (model.find (1)->source_tracks, std::vector<TrackId>{kVideo});
  EXPECT_EQ (model.find (1)->content ().find (10)->track, kVideo);
  ASSERT_TRUE (move_child (model, 2, 20, kVideo).accepted ());
  EXPECT_EQ (model.spans_of (1).size (), 1u);

  // A source entering where its clip breaks the rule is refused, naming
  // the clip it meets; nothing changes.
  PlanResult refused = move_child (model, 3, 30, kVideo);
  EXPECT_EQ (refused.refusal, Refusal::InvalidOverlap);
  ASSERT_TRUE (refused.conflict.has_value ());
  EXPECT_EQ (refused.conflict->other, 1u);
  EXPECT_FALSE (model.track_index (layer_id (0), kVideo)->contains (3));
  EXPECT_EQ (model.find (3)->content ().find (30)->track, kNoTrack);

  // A child that is no source counts for no track.
  ASSERT_TRUE (move_child (model, 3, 31, kVideo).accepted ());
  EXPECT_TRUE (model.find (3)->source_tracks.empty ());
  EXPECT_FALSE (model.track_index (layer_id (0), kVideo)->contains (3));

  // A second source of clip 2 in the same track, then one leaves.
  ASSERT_TRUE (move_child (model, 2, 21, kVideo).accepted ());
  ASSERT_TRUE (move_child (model, 2, 20, kNoTrack).accepted ());
  EXPECT_TRUE (model.track_index (layer_id (0), kVideo)->contains (2));
  ASSERT_TRUE (move_child (model, 2, 21, kNoTrack).accepted ());
  EXPECT_FALSE (model.track_index (layer_id (0), kVideo)->contains (2));
  EXPECT_TRUE (model.spans_of (1).empty ());

  // A source changing track leaves the old one for the new.
  ASSERT_TRUE (move_child (model, 1, 10, kAudio).accepted ());
  EXPECT_EQ (model.find (1)->source_tracks, std::vector<TrackId>{kAudio});
  EXPECT_EQ (model.track_index (layer_id (0), kVideo), nullptr);
}

// Memberships planned together: every group above an old or a new parent
// takes its members' extent after the change, nearest first.
TEST (EditModel, MembershipsByPlans)
{
  Timeline t ({kVideo}, 2);
  t.add ({1, 0, 0, 0, 10});
  t.add ({2, 1, 20, 0, 10});
  t.add ({3, 0, 40, 0, 5});
  t.group (10, {1, 2});
  t.group (11, {10});
  EditModel &model = t.model ();

  PlanResult joined = plan_membership (model, {{3, 10}});
  ASSERT_TRUE (joined.accepted ());
  ASSERT_EQ (joined.plan.changes.size (), 2u);
  EXPECT_EQ (joined.plan.changes[0].id, 10u);
  EXPECT_EQ (joined.plan.changes[0].duration, 45u);
  EXPECT_EQ (joined.plan.changes[1].id, 11u);
  EXPECT_TRUE (model.find (3)->parent == kNoElement);
  ASSERT_TRUE (model.apply (joined.plan));
  EXPECT_EQ (model.toplevel (3), 11u);
  t.check ({{10, 0, 0, 45, 0}, {11, 0, 0, 45, 0}});

  // Leaving one group for another, in one plan.
  PlanResult moved = plan_membership (model, {{1, kNoElement}, {3, 11}});
  ASSERT_TRUE (moved.accepted ());
  ASSERT_TRUE (model.apply (moved.plan));
  EXPECT_EQ (model.children (10), std::vector<ElementId>{2});
  t.check ({{10, 20, 0, 10, 1}, {11, 20, 0, 25, 0}});
  EXPECT_EQ (model.toplevel (1), 1u);

  struct Refused {
    const char *what;
    std::vector<MembershipChange> changes;
  };
  const Refused kRefused[] = {
      {"a group into itself", {{10, 10}}},
      {"a group into a group inside it", {{11, 10}}},
      {"two groups into each other", {{12, 10}, {10, 12}}},
      {"a clip into a clip", {{1, 2}}},
      {"into an unknown group", {{1, 99}}},
  };
  Element empty;
  empty.id = 12;
  empty.kind = ElementKind::Group;
  model.add (empty);
  for (const Refused &r : kRefused) {
    SCOPED_TRACE (r.what);
    EXPECT_EQ (plan_membership (model, r.changes).refusal, Refusal::InvalidMembership);
  }
  // An element the model does not hold has no membership in it.
  PlanResult unknown = plan_membership (model, {{98, 10}});
  ASSERT_TRUE (unknown.accepted ());
  EXPECT_TRUE (unknown.plan.memberships.empty ());

  // Leaving, and filling a group new to the model, are planned alike.
  ASSERT_TRUE (model.apply (plan_leaving_groups (model, {3})));
  t.check ({{11, 20, 0, 10, 1}});
  ASSERT_TRUE (model.apply (plan_new_group (model, 12, {1, 3})));
  t.check ({{12, 0, 0, 45, 0}});
  EXPECT_EQ (model.toplevel (3), 12u);
  EXPECT_EQ (model.children (11), std::vector<ElementId>{10});
}

struct ContentSetterCase {
  const char *name;
  bool inpoint; // else the max-duration
  Time value;
  bool accepted;
  Time inpoint_after, max_duration_after, duration_after;
};

// Clip 1 plays 20 from in-point 5 of content 30 long.
const ContentSetterCase kContentSetters[] = {
    {"in-point within the content", true, 10, true, 10, 30, 20},
    {"in-point cutting the clip", true, 15, true, 15, 30, 15},
    {"in-point at the content's end leaves nothing", true, 30, false, 5, 30, 20},
    {"in-point past the content", true, 31, false, 5, 30, 20},
    {"max-duration cutting the clip", false, 6, true, 5, 6, 1},
    {"max-duration down to the in-point leaves nothing", false, 5, false, 5, 30, 20},
    {"max-duration before the in-point", false, 4, false, 5, 30, 20},
    {"no max-duration", false, kNoTime, true, 5, kNoTime, 20},
};

TEST (EditModel, ContentSettersArePlansThatApplyTakes)
{
  for (const ContentSetterCase &c : kContentSetters) {
    SCOPED_TRACE (c.name);
    Timeline t ({kVideo}, 1);
    t.add ({1, 0, 0, 5, 20, 30});
    EditModel &model = t.model ();

    ClipContent content = model.find (1)->content ();
    PlanResult result = plan_content (model, 1,
        c.inpoint ? with_clip_inpoint (content, c.value) : with_clip_max_duration (content, c.value));
    EXPECT_EQ (result.accepted (), c.accepted);
    if (result.accepted ()) {
      EXPECT_TRUE (model.apply (result.plan));
    } else {
      EXPECT_EQ (result.refusal, Refusal::NotEnoughInternalContent);
      EXPECT_EQ (result.culprit, 1u);
    }
    EXPECT_EQ (model.find (1)->inpoint, c.inpoint_after);
    EXPECT_EQ (model.find (1)->max_duration, c.max_duration_after);
    EXPECT_EQ (model.find (1)->start, 0u);
    EXPECT_EQ (model.find (1)->duration, c.duration_after);
  }
  Timeline t ({kVideo}, 1);
  EXPECT_EQ (plan_content (t.model (), 99, {}).refusal, Refusal::UnknownElement);
}

} // namespace
