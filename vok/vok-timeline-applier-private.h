/* The timeline's applier: the one way an accepted plan reaches the objects.
 * C++ only. */
#ifndef VOK_TIMELINE_APPLIER_PRIVATE_H
#define VOK_TIMELINE_APPLIER_PRIVATE_H

#include "vok-clip.h"
#include "vok-layer.h"
#include "vok-timeline.h"
#include "vok-track.h"
#include "vok-track-element.h"
#include "vok-timeline-element-private.h"
#include "core/edit-planner.h"
#include "core/spare-blocks.h"

#include <functional>
#include <set>
#include <utility>
#include <vector>

/* What an applied plan has changed and not told yet; each entry is emitted
 * once, after every object has its new state. */
class VOKNotices {
 public:
  void time (VOKTimelineElement *element, VOKTimeField field) { times_.push_back ({element, field}); }
  void layer (VOKClip *clip, VOKLayer *from, VOKLayer *to) { layers_.push_back ({clip, from, to}); }
  void active (VOKTrackElement *element) { actives_.push_back (element); }
  void duration_limit (VOKClip *clip) { limits_.push_back (clip); }
  /* A track element whose engine object is to take its placement, once. */
  void engine (VOKTrackElement *element) { engines_.push_back (element); }
  void write_engines ();
  /* Room for what applying @n_clips clips mostly gives: a time of each
   * clip and of one child, and one engine object, so that a plan of many
   * clips grows the lists once. */
  void expect_clips (std::size_t n_clips)
  {
    times_.reserve (times_.size () + 2 * n_clips);
    engines_.reserve (engines_.size () + n_clips);
  }
  /* The stretch of content a child plays, for its bound curves to keep to;
   * they are cut first, once every object has its new state. */
  void used_content (VOKTrackElement *element, vok::core::TimeRange used) { used_.push_back ({element, used}); }
  void track (VOKTrackElement *element, VOKTrack *from, VOKTrack *to, gboolean typed)
  {
    tracks_.push_back ({element, from, to, typed});
  }
  /* Any other property, such as a priority or a height a restack writes. */
  void property (GObject *object, GParamSpec *pspec);
  void emit () const;

 private:
  struct Time {
    VOKTimelineElement *element;
    VOKTimeField field;
  };
  struct Used {
    VOKTrackElement *element;
    vok::core::TimeRange range;
  };
  struct Transfer {
    VOKClip *clip;
    VOKLayer *from, *to;
  };
  struct TrackTransfer {
    VOKTrackElement *element;
    VOKTrack *from, *to;
    gboolean typed;
  };
  /* The lists that grow with the clips come from the edit's spare blocks. */
  std::pmr::vector<Time> times_{vok::core::edit_lists ()};
  std::vector<Transfer> layers_;
  std::vector<TrackTransfer> tracks_;
  std::vector<VOKTrackElement *> actives_;
  std::vector<VOKClip *> limits_;
  std::pmr::vector<VOKTrackElement *> engines_{vok::core::edit_lists ()};
  std::vector<Used> used_;
  std::vector<std::pair<GObject *, GParamSpec *>> properties_;
  std::set<std::pair<GObject *, GParamSpec *>> queued_;
};

/* The notices of the plan being applied, where the writers of priorities
 * and heights put their notifications; NULL outside the applier. */
VOKNotices *_vok_notices_held (void);

/* Runs @change, a change no plan makes (of objects outside any model), with
 * its notifications held in the notices it is given, and tells them once
 * it is whole; inside a plan being applied, that plan's notices take them. */
void _vok_notices_collect (const std::function<void (VOKNotices &)> &change);

/* Applies an accepted plan of @timeline's edit model: the layers it needs
 * are made, the model takes the plan, then the objects follow in one fixed
 * order: the tracks' lists and their elements' tracks; then each clip: its
 * container (the layer), its children (the times of the clip and of its
 * track elements, their content and active flags), its engine objects; then
 * the extents of groups, the stacking priorities and the engine objects
 * entering and leaving the tracks' compositions.
 * The notifications and layer signals come last, each once, and the
 * automatic transitions follow the whole plan. */
void _vok_timeline_apply (VOKTimeline *timeline, const vok::core::Plan &plan);

#endif /* VOK_TIMELINE_APPLIER_PRIVATE_H */
