// EditModel: the plain picture of a timeline that the edit planner works on.
//
// It holds every clip and group of one timeline as plain values, the layers
// by id and priority, one TrackIndex per (layer, track) pair for the clips'
// sources, the snap targets of all clips and the toplevels ordered by start,
// so that an edit costs O(log n) per element it moves.  A group's times and
// layer are not stored but follow from its members: start the earliest
// member start, end the latest member end, in-point 0, layer the smallest
// member layer priority.
//
// How the GObject layer keeps it: the timeline owns one model, and the
// model is the truth: every change of times, layer, group membership and
// track membership and layer priorities is a plan (edit-planner.h:
// plan_edit, plan_content, plan_membership, plan_tracks,
// plan_layer_priorities) that apply takes before the objects follow it.
// Layers are announced with add_layer / remove_layer; a clip that joins a layer of the timeline is added (add,
// after check_placement when it must be refused on an overlap) and removed
// when it leaves, a group added empty; its snappable markers come with
// set_snap_points.
// A clip whose markers may have changed is marked with stale_snap_points;
// the GObject layer reads afresh only the clips take_stale_snap_points
// gives before a snapping edit, so no edit walks every clip.
// What its children hold of their content (clip-content.h) comes in with
// the clip and changes only by plans (plan_content).
// Automatic transition clips stay out of the model: they follow from the
// indexes' transition spans.
#pragma once

#include <map>
#include <memory>
#include <memory_resource>
#include <optional>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "vok/core/clip-content.h"
#include "vok/core/edit-types.h"
#include "vok/core/group-extent.h"
#include "vok/core/snapping.h"
#include "vok/core/track-index.h"

namespace vok::core {

enum class ElementKind {
  Clip,
  Group
};

struct Element {
  ElementId id = kNoElement;
  ElementKind kind = ElementKind::Clip;
  Time start = 0;
  Time inpoint = 0;
  Time duration = 0;
  Time max_duration = kNoTime; // in-point + duration may not exceed it
  LayerId layer = 0;           // clips only
  // The track of each of the clip's sources that is in one (a track
  // appears once per source in it); empty for a clip without sources (a
  // transition clip), which the overlap rule ignores.
  std::vector<TrackId> source_tracks;
  ElementId parent = kNoElement; // the group holding it
  // What the clip's track elements hold of their content (clips only): the
  // duration limit and the in-point and max-duration rules work on it.
  std::vector<ChildContent> children;

  Time end () const { return start + duration; }
  TimeRange range () const { return {start, duration}; }
  ClipContent content () const { return {inpoint, max_duration, children}; }
  Time duration_limit () const { return vok::core::duration_limit (content ()); }
};

// Elements of a model, in a list of one edit.
using ElementList = std::pmr::vector<const Element *>;

struct ElementChange;
struct Plan;

class EditModel {
 public:
  // Layers.  Two layers may share a priority for a while (a reordering
  // in progress); plans then name the first one found.  A layer is removed
  // after its clips.
  void add_layer (LayerId layer, std::uint32_t priority);
  void remove_layer (LayerId layer);
  std::optional<std::uint32_t> layer_priority (LayerId layer) const;
  std::optional<LayerId> layer_at (std::uint32_t priority) const;

  // Would this clip, not in the model yet, break the overlap rule in its
  // layer?  The placement check of vok_layer_add_clip and of a single source
  // (a clip with one source track) put into a track.
  std::optional<Conflict> check_placement (const Element &clip) const;

  // Elements.  A clip's layer must have been added; a group is added empty
  // and filled by a plan (plan_membership).  Adding an id again replaces the element;
  // removing a group frees its members.
  void add (const Element &element);
  void remove (ElementId id);
  // kNoElement takes the child out of its group.  Refused (false) for an
  // unknown element and for a parent that is the child or lies inside it.
  bool set_parent (ElementId child, ElementId parent);
  // Snap points of a clip in its content time (markers of its snappable
  // lists); each counts at start + position - in-point while that is not
  // negative, and moves with the clip.
  void set_snap_points (ElementId clip, const std::vector<Time> &positions);
  // The clip's snap points are to be read again before the next snapping
  // edit; nothing for a clip not in the model.
  void stale_snap_points (ElementId clip);
  // The clips marked stale since the last call, each once; they count as
  // fresh from here on.
  std::vector<ElementId> take_stale_snap_points ();

  // A clip an applied plan changed, as apply found it: its change, the
  // model's own element (good until the model changes again) and the layer
  // it is in now, and whether the change reached what its children hold
  // (its in-point, a max-duration, the children's content), with its
  // duration and duration limit before.
  struct Applied {
    const ElementChange *change;
    const Element *element;
    LayerId layer;
    bool content_changes;
    Time duration_before;
    Time limit_before; // kNoTime unless content_changes
  };

  // Applies an accepted plan.  Every layer priority the plan names must
  // exist by then (Plan::missing_layers lists those to create first);
  // returns false, changing nothing, otherwise.  The clips changed are
  // added to `applied` in the plan's order, so that the objects follow
  // without looking them up again.
  bool apply (const Plan &plan, std::pmr::vector<Applied> *applied = nullptr);

  const Element *find (ElementId id) const;
  // How many elements were removed so far: an element the model handed
  // out is still its own while the count stays.
  std::uint64_t removals () const { return removals_; }
  // The group's extent or the clip itself; nullopt for an unknown id.
  std::optional<Element> current (ElementId id) const;
  ElementId toplevel (ElementId id) const;
  const std::vector<ElementId> &children (ElementId group) const;
  // The clips at the bottom of an element's tree (the clip itself for a clip).
  std::vector<ElementId> leaves (ElementId id) const;
  // The layer priority of a clip, or the smallest one of a group's members.
  std::optional<std::uint32_t> layer_priority_of (ElementId id) const;
  // Toplevels starting at or after `time`, in start order.
  std::vector<ElementId> toplevels_from (Time time) const;
  // The same toplevels as the model's own elements, good until it changes.
  ElementList toplevel_elements_from (Time time) const;
  std::optional<std::uint32_t> highest_layer_priority () const;

  // The transition spans a clip's sources share with their neighbours, per
  // track of its layer: read before applying a plan for the transitions to
  // drop or move, and after it for those to keep or make.
  std::vector<std::pair<TrackId, TransitionSpan>> spans_of (ElementId clip) const;

  // A clip's entry in the track index of one of its sources.
  struct Source {
    TrackId track;
    TrackIndex *index;
    TrackIndex::Handle handle;
  };
  // The entries of a clip of the model (an element it handed out), one per
  // source track, in the order of its source tracks.
  const std::pmr::vector<Source> &sources_of (const Element &clip) const;

  const TrackIndex *track_index (LayerId layer, TrackId track) const;
  TrackIndex *track_index (LayerId layer, TrackId track);
  const SnapTargets &snap_targets () const { return snap_targets_; }

  // The group's extent from its members (group-extent.h), or the clip's own.
  GroupExtent extent_of (ElementId id) const;

 private:
  struct Record;
  void set_layer_priority (LayerId layer, std::uint32_t priority);
  void index_clip (Record &record);
  void unindex_clip (Record &record);
  // The clip's new times in the indexes of its layer, moving its entries.
  void reindex_clip (Record &record);
  // The clip taking the change, in `layer`, with its indexes.
  void update_clip (Record &record, const ElementChange &change, LayerId layer);
  void index_toplevel (ElementId id);
  void unindex_toplevel (ElementId id);
  // A toplevel in the start order at its new start.
  void reindex_toplevel (Record &record);
  void reindex_snap_points (const Element &clip);

  // The track index of the pair, made on first use.
  TrackIndex &index_at (LayerId layer, TrackId track);

  // The per-clip nodes below come from pools, in the order the clips came:
  // an edit walks them in start order, and nodes scattered among the
  // objects' own allocations would each cost a miss.  Each order walked
  // has a pool of its own (the track indexes and the snap targets hold
  // theirs), so that a walk reads nodes packed together: nodes of several
  // orders in one pool spread every walk over as many times the pages.
  // (Held by pointer, so that a model can still be moved.)
  std::unique_ptr<std::pmr::unsynchronized_pool_resource> pool_ =
      std::make_unique<std::pmr::unsynchronized_pool_resource> ();
  std::unique_ptr<std::pmr::unsynchronized_pool_resource> toplevels_pool_ =
      std::make_unique<std::pmr::unsynchronized_pool_resource> ();
  // Toplevels by start; the start is mutable so that a move keeping the
  // order (a ripple's shift) rewrites it in place.
  struct TopKey {
    mutable Time start;
    ElementId id;
    const Element *element; // not part of the order
    bool operator<(const TopKey &other) const { return start < other.start || (start == other.start && id < other.id); }
  };
  using Toplevels = std::pmr::set<TopKey>;
  // An element with its node in the start order while it is a toplevel,
  // and a clip with its entries in the track indexes and its edges, so that
  // moving it in place searches nothing.  The elements the model hands out
  // are its records'.
  struct Record : Element {
    Record (const Element &element, std::pmr::memory_resource *memory) : Element (element), placed (memory) {}

    std::optional<Toplevels::iterator> top;
    std::pmr::vector<Source> placed;
    std::optional<SnapTargets::Handle> edges;
  };
  static Record &record_of (const Element &element);
  Record *find_record (ElementId id);
  std::pmr::unordered_map<ElementId, Record> elements_{pool_.get ()};
  std::unordered_map<ElementId, std::vector<ElementId>> children_;
  std::unordered_map<LayerId, std::uint32_t> layers_;
  std::multimap<std::uint32_t, LayerId> layers_by_priority_;
  std::map<std::pair<LayerId, TrackId>, TrackIndex> tracks_;
  SnapTargets snap_targets_;
  std::unordered_map<ElementId, std::vector<Time>> snap_positions_;
  std::unordered_set<ElementId> stale_snap_points_;
  Toplevels toplevels_{toplevels_pool_.get ()};
  std::uint64_t removals_ = 0;
};

} // namespace vok::core
