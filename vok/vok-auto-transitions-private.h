/* Automatic transitions: one VOKTransitionClip per track and per partly
 * overlapping pair of sources in a layer whose "auto-transition" is on,
 * spanning [later start, earlier end) with in-point 0.
 *
 * The pairs come from the edit model's track indexes, so the transitions
 * follow whatever changed in the model: call _vok_auto_transitions_update_clip
 * for a clip whose times, layer or sources changed (the edit-model sync
 * does), or _vok_auto_transitions_follow_plan after applying an edit plan.
 * A transition clip is held by its layer and the timeline only.  C++ only. */
#ifndef VOK_AUTO_TRANSITIONS_PRIVATE_H
#define VOK_AUTO_TRANSITIONS_PRIVATE_H

#include "vok-clip.h"
#include "vok-layer.h"
#include "vok-timeline.h"
#include "core/edit-planner.h"

#include <map>
#include <set>
#include <tuple>
#include <unordered_map>

/* The automatic transition clips of one timeline, by the pair they join. */
class VOKAutoTransitions {
 public:
  /* layer, track, earlier source's clip, later source's clip */
  using Key = std::tuple<vok::core::ElementId, vok::core::TrackId, vok::core::ElementId, vok::core::ElementId>;

  VOKClip *find (const Key &key) const;
  void add (const Key &key, VOKClip *transition);
  void remove (const Key &key);
  std::set<Key> keys_of_clip (vok::core::ElementId clip) const;
  std::set<Key> keys_of_layer (vok::core::ElementId layer) const;
  /* A held clip's transitions are left alone until it is released, while
   * it enters its tracks one by one. */
  void hold (vok::core::ElementId clip) { held_.insert (clip); }
  void release (vok::core::ElementId clip) { held_.erase (clip); }
  bool held (vok::core::ElementId clip) const { return held_.count (clip) > 0; }
  bool empty () const { return transitions_.empty (); }

 private:
  std::map<Key, VOKClip *> transitions_; /* borrowed: the layer holds them */
  std::unordered_map<vok::core::ElementId, std::set<Key>> by_clip_;
  std::set<vok::core::ElementId> held_;
};

/* The timeline's registry; created with the timeline. */
VOKAutoTransitions &_vok_timeline_get_auto_transitions (VOKTimeline *timeline);

/* Makes, moves or drops the transitions of @clip's overlaps. */
void _vok_auto_transitions_update_clip (VOKClip *clip);

/* The transitions of @clip's @spans now join @piece in its place: the same
 * clips, registered under @piece's pairs. */
void _vok_auto_transitions_hand_over (VOKLayer *layer, VOKClip *clip, VOKClip *piece,
    const std::vector<std::pair<vok::core::TrackId, vok::core::TransitionSpan>> &spans);

/* Drops the transitions of a clip leaving @timeline's model. */
void _vok_auto_transitions_forget_clip (VOKTimeline *timeline, VOKClip *clip);

/* After the layer's flag changed: makes the transitions of every overlap, or
 * drops them all. */
void _vok_auto_transitions_refresh_layer (VOKLayer *layer);

/* After an edit plan was applied to the objects and the model. */
void _vok_auto_transitions_follow_plan (VOKTimeline *timeline, const vok::core::Plan &plan);

#endif /* VOK_AUTO_TRANSITIONS_PRIVATE_H */
