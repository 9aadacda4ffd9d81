// Snapping: the edges an edit moves are pulled onto the nearest edge of
// another clip, or onto a snap point (a marker mapped to timeline time),
// when it lies within the snapping distance, the distance itself included.
//
// SnapTargets keeps every target of the timeline in one ordered index, each
// with its owner, so a query costs O(log n) plus the targets of the moving
// elements it has to step over.  The edit model (edit-model.h) owns one and
// keeps it in step with the clips; the GObject layer never feeds it
// directly but passes the timeline's "snapping-distance" with each edit
// request, and tells the model about snappable markers
// (EditModel::set_snap_points).
//
// Ties: the smallest shift wins; between equal shifts the edge listed
// first wins (the planner lists the edited element's own edges first), and
// for one edge the target before it wins over the one after it.
#pragma once

#include <map>
#include <memory>
#include <memory_resource>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "vok/core/edit-types.h"

namespace vok::core {

enum class TargetKind {
  Start, // a clip's start
  End,   // a clip's end
  Point, // a snap point, e.g. a marker
};

using ElementSet = std::unordered_set<ElementId>;

class SnapTargets {
 public:
  // Its nodes come from a pool of its own, as a track index's do; not
  // assigned, which would drop the pool before the nodes.
  SnapTargets () = default;
  SnapTargets (SnapTargets &&) = default;
  SnapTargets &operator= (SnapTargets &&) = delete;

  // The owner's targets, to move its edges without finding it first; good
  // while the owner has its edges (and when the targets are moved).
  class Handle;

  // The owner's start and end edges, replacing the ones it had; moving
  // edges keep their nodes, so an edit allocates nothing here.
  Handle set_edges (ElementId owner, Time start, Time end);
  // The same for the owner the handle names.
  void set_edges (Handle handle, Time start, Time end);
  // The owner's snap points in timeline time, replacing the ones it had.
  void set_points (ElementId owner, const std::vector<Time> &times);
  // Forgets the owner's edges and points.
  void remove (ElementId owner);

  // The owners that have a target of this kind exactly at `time`.
  std::vector<ElementId> owners_at (Time time, TargetKind kind) const;

  // The target nearest to `edge` within `distance` whose owner is not
  // excluded; the earlier one of two at the same distance.
  std::optional<Time> nearest (Time edge, Time distance, const ElementSet &excluded) const;

 private:
  struct Target {
    ElementId owner;
    TargetKind kind;
  };
  // The time is mutable so that an edge moving between its neighbours is
  // rewritten in place; lookups go by plain times.
  struct At {
    mutable Time time;
  };
  struct Earlier {
    using is_transparent = void;
    bool operator() (const At &a, const At &b) const { return a.time < b.time; }
    bool operator() (const At &a, Time b) const { return a.time < b; }
    bool operator() (Time a, const At &b) const { return a < b.time; }
  };
  using Map = std::pmr::multimap<At, Target, Earlier>;

  enum class Which {
    Edges,
    Points,
    All
  };

  using Owned = std::pmr::vector<Map::iterator>;

  void add (Owned &owned, Time time, ElementId owner, TargetKind kind);
  Map::iterator rekey (Map::iterator it, Time time);
  void place_edges (Owned &owned, ElementId owner, Time start, Time end);
  void drop (ElementId owner, Which which);

  // (By pointer, so that the targets can be moved.)
  std::unique_ptr<std::pmr::unsynchronized_pool_resource> pool_ =
      std::make_unique<std::pmr::unsynchronized_pool_resource> ();
  Map targets_{pool_.get ()};
  // Where each owner's targets sit, to remove them without a search.
  std::pmr::unordered_map<ElementId, Owned> by_owner_{pool_.get ()};

 public:
  class Handle {
    friend class SnapTargets;
    // The nodes of the two edges, which keep their place in memory while
    // they move in the order: moving them reads nothing else.
    Map::iterator start_, end_;
  };
};

struct Snap {
  Time edge;   // the moved edge as asked for
  Time target; // where it lands
  TimeDiff shift () const { return static_cast<TimeDiff> (target) - static_cast<TimeDiff> (edge); }
};

// The snap of the moved `edges` (in order of preference) against the
// targets of everything not in `excluded`; nothing when the distance is 0
// or no target is near enough.
std::optional<Snap> snap_edges (const SnapTargets &targets, const std::vector<Time> &edges, Time distance,
    const ElementSet &excluded);

} // namespace vok::core
