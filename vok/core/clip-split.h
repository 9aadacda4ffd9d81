// Splitting a clip in two at a position of the timeline, and what each side
// keeps.
//
//   before   [start .................. end)
//   after    [start .... position)[position .... end)
//             the clip             the piece
//
// The clip keeps its start and in-point and ends at the position; the piece
// starts there, its in-point advanced by the time cut off (its core
// children's too), and lasts the rest.  A split is refused unless both
// sides keep the overlap rule in every track the clip's sources are in:
// the position must lie strictly inside the clip, and neither side may end
// up inside a neighbour (a cut at the start of a clip overlapping the end,
// or inside an overlap, would leave one side contained).
//
// The transitions of the clip's overlaps stay where they are: those at its
// start keep joining the clip, those at its end now join the piece.
//
// Bound curves are cut at the same instant, in the child's content time:
// the clip keeps the points before the cut, the piece the points after it,
// and both get the curve's value at the cut.
#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "vok/core/edit-model.h"
#include "vok/core/edit-planner.h"

namespace vok::core {

struct SplitPlan {
  // Ends the clip at the position; its refusal is the split's.
  PlanResult cut;
  // The piece, as it enters the model: the clip's layer and tracks.
  Element piece;
  // The clip's transition spans that the piece takes over, per track.
  std::vector<std::pair<TrackId, TransitionSpan>> handed_over;

  bool accepted () const { return cut.accepted (); }
};

// Plans the split of `clip` at `position`; `piece` is the id the new clip
// will have.  The model is left as it was found.
SplitPlan plan_split (EditModel &model, ElementId clip, ElementId piece, Time position);

// The piece of a clip that no timeline holds, where no overlap rule binds:
// none unless the position lies strictly inside the clip.
std::optional<Element> split_piece (const Element &clip, ElementId piece, Time position);

struct ControlPoint {
  Time time = 0;
  double value = 0.0;

  bool operator== (const ControlPoint &other) const { return time == other.time && value == other.value; }
};

struct CutCurve {
  std::vector<ControlPoint> before; // the clip's: up to and at the cut
  std::vector<ControlPoint> after;  // the piece's: from the cut on
};

// Cuts a curve (points in time order) at `cut`, where it is worth
// `value_at_cut`.  A point at the cut itself is replaced on both sides.
CutCurve cut_curve (const std::vector<ControlPoint> &points, Time cut, double value_at_cut);

} // namespace vok::core
