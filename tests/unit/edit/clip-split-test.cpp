// The split rule: where a clip may be cut, what each side keeps of its
// times and content, which transitions the new piece takes over, and how a
// bound curve is cut.
#include "vok/core/clip-split.h"
#include "test-timeline.h"

namespace vok::core::edit_test {
namespace {

// kPiece is the id handed to the split for the new clip, and no clip in these timelines uses it.
constexpr ElementId kPrev = 1, kClip = 2, kPost = 3, kPiece = 99;

// prev [0, 10), clip [5, 25), post [20, 30): the clip overlaps both.
Timeline
chained ()
{
  // Two tracks, so each overlap between neighbours yields one transition per track.
  Timeline timeline ({kAudio, kVideo}, 1);
  timeline.add ({kPrev, 0, 0, 0, 10});
  // In-point 3 and max-duration 100 leave far more content than the duration of 20 needs, so only
  // the neighbours restrict where this clip can be cut.
  timeline.add ({kClip, 0, 5, 3, 20, 100});
  timeline.add ({kPost, 0, 20, 0, 10});
  return timeline;
}

TEST (ClipSplit, RefusedWhereASideWouldBreakTheOverlapRule)
{
  struct Case {
    const char *what;
    Time position;
    Refusal refusal;
  };
  // A side may not lie wholly inside a neighbour. A cut at 7 leaves [5, 7) within prev's [0, 10),
  // and a cut at 20 leaves [20, 25) within post's [20, 30). A cut on the clip's own edge would
  // leave an empty side and is refused as outside the element.
  const Case cases[] = {
      {"at the clip's own start", 5, Refusal::OutsideElement},
      {"at its end", 25, Refusal::OutsideElement},
      {"after it", 40, Refusal::OutsideElement},
      {"inside the overlap with prev: the left side lies inside prev", 7, Refusal::InvalidOverlap},
      {"where post starts: the right side lies inside post", 20, Refusal::InvalidOverlap},
      {"inside the overlap with post", 22, Refusal::InvalidOverlap},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE (c.what);
    Timeline timeline = chained ();
    SplitPlan split = plan_split (timeline.model (), kClip, kPiece, c.position);
    EXPECT_FALSE (split.accepted ());
    EXPECT_EQ (split.cut.refusal, c.refusal);
    timeline.check ({{kClip, 5, 3, 20}});
  }
}

TEST (ClipSplit, UnknownClipIsRefused)
{
  Timeline timeline = chained ();
  EXPECT_EQ (plan_split (timeline.model (), 1234, kPiece, 10).cut.refusal, Refusal::UnknownElement);
}

TEST (ClipSplit, SidesShareTheClipsTimesAndContent)
{
  struct Case {
    Time position;
    Time left_duration;
    Time piece_inpoint, piece_duration;
  };
  // For a cut at 15 the left side keeps 15 - 5 = 10, and the piece starts its content at 3 + 10 =
  // 13 and lasts 25 - 15 = 10. Position 11 leaves the left side just past prev's end at 10, and 19
  // starts the piece just before post.
  const Case cases[] = {{15, 10, 13, 10}, {11, 6, 9, 14}, {19, 14, 17, 6}};
  for (const Case &c : cases) {
    SCOPED_TRACE (c.position);
    Timeline timeline = chained ();
    SplitPlan split = plan_split (timeline.model (), kClip, kPiece, c.position);
    ASSERT_TRUE (split.accepted ());
    const ElementChange *cut = split.cut.plan.change_of (kClip);
    // Stops the test before the pointer is used if the plan holds no change for the clip.
    ASSERT_NE (cut, nullptr);
    EXPECT_EQ (cut->start, 5u);
    EXPECT_EQ (cut->inpoint, 3u);
    EXPECT_EQ (cut->duration, c.left_duration);

    const Element &piece = split.piece;
    EXPECT_EQ (piece.id, kPiece);
    EXPECT_EQ (piece.start, c.position);
    EXPECT_EQ (piece.inpoint, c.piece_inpoint);
    EXPECT_EQ (piece.duration, c.piece_duration);
    EXPECT_EQ (piece.end (), 25u);
    // The piece reads the same content as the clip, so the max-duration is not reduced by what the
    // left side plays. Only the in-point advances, and the child's advances with it.
    EXPECT_EQ (piece.max_duration, 100u);
    EXPECT_EQ (piece.layer, layer_id (0));
    EXPECT_EQ (piece.source_tracks, (std::vector<TrackId>{kAudio, kVideo}));
    ASSERT_EQ (piece.children.size (), 1u);
    EXPECT_EQ (piece.children[0].inpoint, c.piece_inpoint);
    // The model is untouched until the plan is applied.
    timeline.check ({{kClip, 5, 3, 20}});
  }
}

// Under a time effect the piece starts where the content has got to.
TEST (ClipSplit, ThePieceAdvancesAtTheRateAboveTheCore)
{
  Timeline timeline = chained ();
  ClipContent content = timeline.model ().find (kClip)->content ();
  ASSERT_EQ (content.children.size (), 1u);
  // Moves the existing child below priority 0, where the rate effect goes next. The effect acts
  // only on children with a larger priority number in the same track.
  content.children[0].priority = 1;
  ChildContent rate{50, false, false, true, content.children[0].track, 0, kNoTime, 0, 2.0};
  content = with_child (content, rate).content;
  PlanResult added = plan_content (timeline.model (), kClip, {content, ContentRefusal::None});
  ASSERT_TRUE (added.accepted ());
  ASSERT_TRUE (timeline.model ().apply (added.plan));

  SplitPlan split = plan_split (timeline.model (), kClip, kPiece, 15);
  ASSERT_TRUE (split.accepted ());
  // The left side lasts 10 at rate 2.0 and plays 20 of content, so the piece starts at 3 + 20 =
  // 23. Its duration is timeline time and stays 10.
  EXPECT_EQ (split.piece.inpoint, 23u);
  EXPECT_EQ (split.piece.duration, 10u);
  EXPECT_EQ (split.cut.plan.change_of (kClip)->inpoint, 3u);
}

TEST (ClipSplit, ThePieceTakesTheTransitionsAtTheClipsEnd)
{
  Timeline timeline = chained ();
  SplitPlan split = plan_split (timeline.model (), kClip, kPiece, 15);
  ASSERT_TRUE (split.accepted ());
  // Both entries concern the overlap with post. The overlap with prev stays with the left side and
  // is not handed over. The spans still name kClip as the earlier element, since they describe the
  // transitions as they stand before the split.
  ASSERT_EQ (split.handed_over.size (), 2u); // one per track
  for (const auto &[track, span] : split.handed_over) {
    EXPECT_EQ (span.earlier, kClip);
    EXPECT_EQ (span.later, kPost);
    EXPECT_EQ (span.range.start, 20u);
    EXPECT_EQ (span.range.end (), 25u);
  }
}

// Outside a timeline only the clip's own span bounds the cut.
TEST (ClipSplit, OutsideATimelineThePieceIsTheRestOfTheClip)
{
  Element clip;
  clip.id = kClip;
  clip.start = 5;
  clip.inpoint = 3;
  clip.duration = 20;
  clip.parent = 7;
  // Before the clip, on its start, on its end and past it: both edges are excluded because one
  // side would be empty.
  for (Time refused : {Time (0), Time (5), Time (25), Time (40)})
    EXPECT_FALSE (split_piece (clip, kPiece, refused).has_value ()) << refused;
  std::optional<Element> piece = split_piece (clip, kPiece, 12);
  ASSERT_TRUE (piece.has_value ());
  EXPECT_EQ (piece->id, kPiece);
  EXPECT_EQ (piece->start, 12u);
  EXPECT_EQ (piece->inpoint, 10u);
  EXPECT_EQ (piece->end (), 25u);
  // The clip's parent is 7, but the piece comes back without one, so a caller must attach it.
  EXPECT_EQ (piece->parent, kNoElement);
}

TEST (ClipSplit, ALoneClipSplitsAnywhereInside)
{
  Timeline timeline ({kVideo}, 1);
  timeline.add ({kClip, 0, 0, 0, 10});
  // Positions 1 and 9 leave a side of length 1, which is enough when there is no neighbour to
  // overlap. For the same reason there are no transitions to hand over.
  for (Time position : {Time (1), Time (5), Time (9)}) {
    SplitPlan split = plan_split (timeline.model (), kClip, kPiece, position);
    EXPECT_TRUE (split.accepted ()) << position;
    EXPECT_TRUE (split.handed_over.empty ());
  }
}

TEST (CutCurve, EachSideKeepsItsPointsAndTheValueAtTheCut)
{
  using Points = std::vector<ControlPoint>;
  struct Case {
    const char *what;
    Points points;
    Time cut;
    // The curve's value at the cut is passed in by the caller. With no points it is the only
    // source for the one point each side receives.
    double value;
    Points before, after;
  };
  // Both sides get a point at the cut, so neither changes its value there. A point already at 15
  // is replaced, leaving one point per side at that time and not two. The piece's points keep
  // their times: its curve starts at 15 or 30, not at 0. The point at 200 goes to the piece
  // however far it lies past the cut.
  const Case cases[] = {
      {"half-way between two points", {{10, 0.0}, {20, 1.0}}, 15, 0.5, {{10, 0.0}, {15, 0.5}}, {{15, 0.5}, {20, 1.0}}},
      {"a point at the cut is replaced on both sides", {{10, 0.0}, {15, 0.7}, {20, 1.0}}, 15, 0.7,
          {{10, 0.0}, {15, 0.7}}, {{15, 0.7}, {20, 1.0}}},
      {"points beyond the old end stay with the piece", {{0, 20.0}, {20, 10.0}, {40, 50.0}, {200, 5.0}}, 30, 30.0,
          {{0, 20.0}, {20, 10.0}, {30, 30.0}}, {{30, 30.0}, {40, 50.0}, {200, 5.0}}},
      {"no points: both sides hold the value at the cut", {}, 5, 2.0, {{5, 2.0}}, {{5, 2.0}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE (c.what);
    CutCurve curve = cut_curve (c.points, c.cut, c.value);
    EXPECT_EQ (curve.before, c.before);
    EXPECT_EQ (curve.after, c.after);
  }
}

} // namespace
} // namespace vok::core::edit_test
