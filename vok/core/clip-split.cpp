/*
 * Plans how a clip is cut in two, and cuts curves at an instant. plan_split builds the piece with
 * split_piece, checks both sides against the neighbours, has plan_placement shorten the clip, and
 * last collects the transition spans that go to the piece. The first step that fails ends the
 * plan, with its refusal in split.cut. cut_curve stands apart and works on plain points.
 */
#include "vok/core/clip-split.h"

#include <cmath>

namespace vok::core {

namespace {

SplitPlan
refused_split (Refusal refusal, ElementId culprit)
{
  SplitPlan split;
  split.cut.refusal = refusal;
  split.cut.culprit = culprit;
  return split;
}

// The rest of the clip from the position on, with its content advanced at
// the pace the clip plays it.
Element
piece_of (const Element &clip, ElementId id, Time position)
{
  Element piece = clip;
  Time cut_off = position - clip.start;
  piece.id = id;
  piece.start = position;
  // A clip from 10 to 30 with in-point 5, playing at rate 2 and cut at 16, gives a piece with
  // in-point 5 + 6 x 2 = 17 and duration 14.
  piece.inpoint = clip.inpoint +
      static_cast<Time> (std::llround (static_cast<long double> (cut_off) * inpoint_rate (clip.content ())));
  piece.duration = clip.end () - position;
  piece.parent = kNoElement;
  for (ChildContent &child : piece.children)
    if (child.core && child.internal)
      child.inpoint = piece.inpoint;
  return piece;
}

// Both sides in place of the clip, in every track of its sources.
std::optional<Conflict>
sides_conflict (EditModel &model, const Element &clip, const Element &piece, Time position)
{
  // The sides meet at the position without sharing any time: [10, 30) cut at 16 becomes [10, 16)
  // and [16, 30).
  TrackIndex::Intervals sides{{clip.id, clip.start, position}, {piece.id, position, piece.end ()}};
  for (TrackId track : clip.source_tracks) {
    TrackIndex *index = model.track_index (clip.layer, track);
    if (!index)
      continue;
    if (auto conflict = index->check_replacement ({clip.id}, sides))
      return conflict;
  }
  return std::nullopt;
}

} // namespace

std::optional<Element>
split_piece (const Element &clip, ElementId piece, Time position)
{
  if (position <= clip.start || position >= clip.end ())
    return std::nullopt;
  return piece_of (clip, piece, position);
}

SplitPlan
plan_split (EditModel &model, ElementId clip_id, ElementId piece_id, Time position)
{
  const Element *clip = model.find (clip_id);
  // An element of another kind is refused just like an id the model does not hold.
  if (!clip || clip->kind != ElementKind::Clip)
    return refused_split (Refusal::UnknownElement, kNoElement);
  std::optional<Element> piece = split_piece (*clip, piece_id, position);
  if (!piece)
    return refused_split (Refusal::OutsideElement, clip_id);

  SplitPlan split;
  split.piece = *piece;
  // The plan_placement call below names only the clip, so the piece's place must be checked here.
  if (auto conflict = sides_conflict (model, *clip, split.piece, position)) {
    split = refused_split (Refusal::InvalidOverlap, conflict->element);
    // Set after refused_split, which replaces the whole plan and would drop it.
    split.cut.conflict = conflict;
    return split;
  }
  split.cut = plan_placement (model, clip_id, clip->start, clip->inpoint, position - clip->start);
  if (!split.cut.accepted ())
    return split;
  // Spans that start before the position stay with the clip.
  for (const auto &[track, span] : model.spans_of (clip_id))
    if (span.range.start >= position)
      split.handed_over.emplace_back (track, span);
  return split;
}

CutCurve
cut_curve (const std::vector<ControlPoint> &points, Time cut, double value_at_cut)
{
  CutCurve curve;
  // Both loops compare strictly, so a point at the cut gives way to value_at_cut. Points at 0, 5
  // and 10 cut at 5 give 0, 5 and 5, 10.
  for (const ControlPoint &point : points)
    if (point.time < cut)
      curve.before.push_back (point);
  curve.before.push_back ({cut, value_at_cut});
  curve.after.push_back ({cut, value_at_cut});
  for (const ControlPoint &point : points)
    if (point.time > cut)
      curve.after.push_back (point);
  return curve;
}

} // namespace vok::core
