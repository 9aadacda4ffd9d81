// TrackIndex: the sources of one layer in one track, ordered by start.
//
// It holds the overlap rule that every edit must keep, answers neighbour
// and overlap queries in O(log n) and lists the spans that automatic
// transitions cover.  Only sources count: effects and transitions never
// enter an index.
//
// How the GObject layer uses it: the edit model (edit-model.h) keeps one
// index per (layer, track) pair and updates it; the library reads it for
// checks of a single placement (`check`, e.g. vok_clip_add_child_to_track
// or a clip joining a layer) and for the transition spans of a layer
// (`transition_spans` when the auto-transition flag is switched on,
// `spans_of` for the pairs around a moved clip).
#pragma once

#include <map>
#include <memory>
#include <memory_resource>
#include <optional>
#include <unordered_map>
#include <vector>

#include "time-range.h"
#include "vok/core/edit-types.h"
#include "vok/core/spare-blocks.h"

namespace vok::core {

// The stretch that one source covers.
struct Interval {
  Interval () = default;
  constexpr Interval (ElementId id, Time start, Time end) : id (id), range (TimeRange::between (start, end)) {}

  ElementId id = kNoElement;
  TimeRange range;
};

// How two intervals a and b lie, whichever comes first (the overlap rule's
// reading of the relations in time-range.h):
enum class Relation {
  Apart,         // [a  )    [b  )
  Touching,      // [a  )[b  )        touching is not overlapping
  Partial,       // [a   [b  a)  b)   the only overlap allowed
  StartTogether, // [a   )
                 // [b     )
  Inside,        // [a [b  b)  a)     also [a [b  a)b) with equal ends
};

Relation relate (const Interval &a, const Interval &b);

// Why a placement breaks the overlap rule.
enum class Violation {
  StartTogether, // two sources start at the same instant
  Inside,        // one source lies wholly inside another
  ThreeDeep,     // [a    a)        some instant is covered by three
                 //   [b    b)
                 //     [c    c)
};

struct Conflict {
  Violation violation;
  ElementId element; // the source being placed
  ElementId other;   // a source it clashes with
};

// The stretch two partly overlapping sources share: [later start, earlier end).
struct TransitionSpan {
  TransitionSpan () = default;
  constexpr TransitionSpan (ElementId earlier, ElementId later, Time start, Time end)
      : earlier (earlier), later (later), range (TimeRange::between (start, end))
  {
  }

  ElementId earlier = kNoElement;
  ElementId later = kNoElement;
  TimeRange range;
};

bool operator== (const TransitionSpan &a, const TransitionSpan &b);

class TrackIndex {
 public:
  // Not copied: its entries point into its own order.  Not assigned
  // either: its nodes come from a pool of its own, so that they lie
  // together and a walk over them stays in few pages, and an assignment
  // would drop the pool before the nodes.
  TrackIndex () = default;
  TrackIndex (const TrackIndex &) = delete;
  TrackIndex &operator= (const TrackIndex &) = delete;
  TrackIndex (TrackIndex &&) = default;
  TrackIndex &operator= (TrackIndex &&) = delete;

  // Where a source sits, to move it without finding it first; good while
  // the source stays in the index (and when the index is moved).
  class Handle;
  // The lists a replacement check takes.
  using Intervals = std::pmr::vector<Interval>;
  using Handles = std::pmr::vector<Handle>;

  // The id must not be in the index yet.
  Handle insert (const Interval &interval);
  void erase (ElementId id);
  // Puts the source at the interval's place, inserting it if it is not in
  // the index; a source already in keeps its node, so moving allocates
  // nothing.
  void move (const Interval &interval);
  // The same for the source the handle names (the interval's id).
  void move (Handle handle, const Interval &interval);

  bool contains (ElementId id) const;
  std::optional<Interval> find (ElementId id) const;
  std::size_t size () const { return by_start_.size (); }
  bool empty () const { return by_start_.empty (); }

  // Neighbours in start order.
  std::optional<Interval> previous (ElementId id) const;
  std::optional<Interval> next (ElementId id) const;

  // Would the candidate break the rule, replacing the source of the same id
  // if there is one?  Only the neighbours around it are looked at: the
  // rest of the index is valid by construction.
  std::optional<Conflict> check (const Interval &candidate) const;

  // The same for a set of sources at once: `leaving` are taken out (they
  // move to another track or layer, or are replaced), `arriving` are put in,
  // and each arrival is checked against the resulting order.  The index is
  // left exactly as it was.
  std::optional<Conflict> check_replacement (const std::vector<ElementId> &leaving, const Intervals &arriving);
  // The same, given the handle of each arrival already in the index (a
  // default one for an arrival that is not), so that none is looked up.
  std::optional<Conflict> check_replacement (const std::vector<ElementId> &leaving, const Intervals &arriving,
      const Handles &handles);

  // Every partial overlap of neighbours, in start order.
  std::vector<TransitionSpan> transition_spans () const;
  // The (at most two) spans the source shares with its neighbours.
  std::vector<TransitionSpan> spans_of (ElementId id) const;

  // The sources that overlap the range (touching excluded), in start order.
  std::vector<Interval> overlapping (const TimeRange &range) const;

 private:
  // The start is mutable so that a move keeping the order (a ripple's
  // shift, a nudge between neighbours) rewrites it in place.
  struct Key {
    mutable Time start;
    ElementId id;
    bool operator<(const Key &other) const { return start < other.start || (start == other.start && id < other.id); }
  };
  using Map = std::pmr::map<Key, Time>; // (start, id) -> end

  static Interval interval_at (Map::const_iterator it);
  // Whether `key` lies between the neighbours of `it`'s node.
  bool fits_at (Map::const_iterator it, const Key &key) const;
  // Moves the source's node, returning where it was; `kept_place` tells
  // whether it kept its place in the order, so that only its key changed.
  Interval move_node (Map::iterator &node, const Interval &interval, bool *kept_place = nullptr);
  std::optional<Conflict> conflict_around (const Interval &x, Map::const_iterator position, ElementId skip) const;
  // Sources moved by a replacement check and where each was.
  using Moves = std::pmr::vector<std::pair<Map::iterator, Interval>>;
  // Whether each arrival is its moved source, in the same order, shifted by
  // one time with its length kept.
  static bool shifted_alike (const Moves &moved, const Intervals &arriving);
  // Whether each arrival's node is followed by the next arrival's.
  static std::vector<bool> runs_on (const std::pmr::vector<Map::const_iterator> &placed);
  // Whether the two nodes before and the two after the i-th arrival's are
  // the arrivals next to it, given runs_on.
  static bool among_arrivals (const std::vector<bool> &runs_on, std::size_t i);

  // A node keeps its place in memory while it is moved, so each source's
  // node is found without a search of the order.
  Map::const_iterator node_of (ElementId id) const;

  // (By pointer, so that an index can be moved.)
  std::unique_ptr<std::pmr::unsynchronized_pool_resource> pool_ =
      std::make_unique<std::pmr::unsynchronized_pool_resource> ();
  Map by_start_{pool_.get ()};
  std::pmr::unordered_map<ElementId, Map::iterator> node_of_{pool_.get ()};

 public:
  class Handle {
    friend class TrackIndex;
    // A node keeps its place in memory while it moves in the order, and
    // while a replacement check takes it out and puts it back.
    Map::iterator node_;
    bool held_ = false;
  };
};

} // namespace vok::core
