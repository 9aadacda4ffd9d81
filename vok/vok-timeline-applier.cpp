/* The timeline's applier.
 *
 * Every change of placement (an edit, a setter of start, in-point,
 * duration or max-duration, a clip moved to another layer) and of
 * membership (a child of a clip entering or leaving a track, a member
 * entering or leaving a group) is planned in vok/core over the timeline's
 * edit model, and an accepted plan comes here.
 * The model takes it first, since it is the truth; the objects then follow
 * in one fixed order, and nothing is told before every object has its new
 * state, so that a handler of any notification sees the whole plan applied.
 */
#include "vok-timeline-applier-private.h"
#include "vok-private.h"
#include "vok-auto-transitions-private.h"
#include "vok-clip-private.h"
#include "vok-container-private.h"
#include "vok-group-private.h"
#include "vok-layer-private.h"
#include "vok-timeline-edit-model-private.h"
#include "vok-timeline-private.h"
#include "vok-track-element-private.h"
#include "vok-track-private.h"

#include <set>

GST_DEBUG_CATEGORY_STATIC (vok_applier_debug);
#define GST_CAT_DEFAULT vok_applier_debug

void
_vok_timeline_applier_init_debug (void)
{
  static gsize initialised = 0;

  if (g_once_init_enter (&initialised)) {
    GST_DEBUG_CATEGORY_INIT (vok_applier_debug, "vokapplier", 0, "vok plans applied to the objects");
    g_once_init_leave (&initialised, 1);
  }
}

/* How many entries ahead of the one at hand a pass over many objects
 * starts fetching them: a plan's objects lie far apart in memory and are
 * reached through each other (clip, its list of children, each child, its
 * engine object), so each step is taken some entries before its object is
 * used and their misses overlap instead of coming one after another. */
enum {
  FETCH_FAR = 12,
  FETCH_NEAR = 6,
  FETCH_NEAREST = 3
};

/* The editing API runs on one thread, so one plan is applied at a time. */
static VOKNotices *held_notices;

VOKNotices *
_vok_notices_held (void)
{
  return held_notices;
}

void
_vok_notices_collect (const std::function<void (VOKNotices &)> &change)
{
  if (held_notices) {
    change (*held_notices);
    return;
  }
  VOKNotices notices;
  held_notices = &notices;
  change (notices);
  held_notices = NULL;
  notices.emit ();
}

void
VOKNotices::property (GObject *object, GParamSpec *pspec)
{
  if (queued_.insert ({object, pspec}).second)
    properties_.push_back ({object, pspec});
}

void
VOKNotices::write_engines ()
{
  static const std::size_t steps[] = {FETCH_FAR, FETCH_NEAR, FETCH_NEAREST};
  for (std::size_t i = 0; i < engines_.size (); i++) {
    for (guint step = 0; step < G_N_ELEMENTS (steps); step++)
      if (i + steps[step] < engines_.size ())
        _vok_track_element_fetch (engines_[i + steps[step]], step);
    _vok_track_element_mirror (engines_[i]);
  }
  engines_.clear ();
}

void
VOKNotices::emit () const
{
  for (const Used &u : used_)
    _vok_track_element_keep_curves_to (u.element, u.range.start, u.range.end ());
  for (const auto &[object, pspec] : properties_)
    g_object_notify_by_pspec (object, pspec);
  for (std::size_t i = 0; i < times_.size (); i++) {
    if (i + FETCH_FAR < times_.size ())
      _vok_timeline_element_fetch (times_[i + FETCH_FAR].element);
    _vok_timeline_element_notify_time (times_[i].element, times_[i].field);
  }
  for (VOKTrackElement *element : actives_)
    _vok_track_element_notify_active (element);
  for (VOKClip *clip : limits_)
    _vok_clip_notify_duration_limit (clip);
  for (const Transfer &t : layers_) {
    _vok_clip_notify_layer (t.clip);
    _vok_layer_announce_transfer (t.from, t.to, t.clip);
  }
  for (const TrackTransfer &t : tracks_)
    _vok_track_announce_membership (t.from, t.to, t.element, t.typed);
}

/* Container, children, engine objects, for one clip: the clip goes to the
 * layer the model gives it, takes its times with its track elements and its
 * new place in the layer's stack, and its engine objects follow.  The model
 * names each object by id, which is the object itself. */
static void
apply_to_clip (const vok::core::EditModel::Applied &changed, VOKNotices &notices, std::set<VOKLayer *> &touched)
{
  VOKClip *clip = (VOKClip *) _vok_edit_model_object (changed.change->id);
  const vok::core::ElementChange &change = *changed.change;
  VOKLayer *from = _vok_clip_peek_layer (clip), *to = (VOKLayer *) _vok_edit_model_object (changed.layer);
  if (to != from) {
    _vok_layer_transfer_clip (from, to, clip);
    notices.layer (clip, from, to);
    touched.insert (from);
  }
  _vok_clip_write_times (clip, change, changed.content_changes ? changed.element : NULL, notices);
  /* The stretch of content a child plays may change with the content or
   * the duration; its bound curves then follow. */
  if (changed.content_changes || change.duration != changed.duration_before)
    _vok_clip_keep_curves (clip, *changed.element, notices);
  /* New children take their stacking, and the clip its height, before the
   * layer places it; a clip that only moves keeps both (its new layer gave
   * its children their place there). */
  if (changed.content_changes)
    _vok_clip_update_children_priorities (clip);
  _vok_layer_place_moved_clip (to, clip);
  touched.insert (to);
  for (GList *l = VOK_CONTAINER_CHILDREN (clip); l; l = l->next)
    _vok_timeline_element_placement_changed (VOK_TIMELINE_ELEMENT (l->data));
}

static void
fetch_clip_ahead (const std::pmr::vector<vok::core::EditModel::Applied> &clips, std::size_t applying)
{
  auto clip_at = [&clips, applying] (std::size_t ahead) -> VOKClip * {
    return applying + ahead < clips.size () ? (VOKClip *) _vok_edit_model_object (clips[applying + ahead].change->id)
                                            : NULL;
  };
  if (VOKClip *clip = clip_at (FETCH_FAR))
    _vok_clip_fetch (clip);
  if (VOKClip *clip = clip_at (FETCH_NEAR))
    __builtin_prefetch (VOK_CONTAINER_CHILDREN (clip));
  if (VOKClip *clip = clip_at (FETCH_NEAREST))
    for (GList *l = VOK_CONTAINER_CHILDREN (clip); l; l = l->next)
      _vok_timeline_element_fetch (l->data);
}

/* "layer-added" for the layers a plan made comes after everything else;
 * a handler may take one away before the next is told. */
static void
announce_layers (VOKTimeline *timeline, const std::vector<VOKLayer *> &layers)
{
  for (VOKLayer *layer : layers)
    gst_object_ref (layer);
  for (VOKLayer *layer : layers)
    if (layer->timeline == timeline)
      _vok_timeline_announce_layer (timeline, layer);
  for (VOKLayer *layer : layers)
    gst_object_unref (layer);
}

void
_vok_timeline_apply (VOKTimeline *timeline, const vok::core::Plan &plan)
{
  _vok_timeline_applier_init_debug ();
  vok::core::EditModel &model = _vok_timeline_get_edit_model (timeline);
  std::set<VOKLayer *> touched;
  VOKNotices notices;

  /* The layers the plan needs are made untold, so no handler runs between
   * planning and applying: the model has every layer the plan names.  It
   * gives back the clips it changed, with their duration limits before. */
  std::vector<VOKLayer *> new_layers = _vok_timeline_add_new_layers (timeline, plan.missing_layers);
  std::pmr::vector<vok::core::EditModel::Applied> clips (vok::core::edit_lists ());
  if (!model.apply (plan, &clips))
    g_assert_not_reached ();
  notices.expect_clips (clips.size ());
  /* Priorities and heights written from here on, by restacks too, are told
   * with the rest once the plan is whole. */
  VOKNotices *outer = held_notices;
  held_notices = &notices;

  /* The layers' places first: they hold everything else. */
  for (const vok::core::LayerChange &l : plan.layers)
    _vok_layer_write_priority (VOK_LAYER (_vok_edit_model_object (l.layer)), l.priority, notices);
  if (!plan.layers.empty ())
    _vok_timeline_resort_layers (timeline);

  /* Group membership: the groups' children and the members' parents. */
  for (const vok::core::MembershipChange &m : plan.memberships) {
    VOKTimelineElement *element = VOK_TIMELINE_ELEMENT (_vok_edit_model_object (m.element));
    VOKContainer *to = m.parent != vok::core::kNoElement ? VOK_CONTAINER (_vok_edit_model_object (m.parent)) : NULL;
    _vok_container_write_membership (VOK_CONTAINER (element->parent), to, element);
  }

  /* Track membership: the tracks' lists and the elements' tracks. */
  for (const vok::core::TrackChange &t : plan.tracks) {
    VOKTrack *from = VOK_TRACK (_vok_edit_model_object (t.from)), *to = VOK_TRACK (_vok_edit_model_object (t.to));
    VOKTrackElement *element = VOK_TRACK_ELEMENT (_vok_edit_model_object (t.child));
    notices.track (element, from, to, _vok_track_write_membership (from, to, element));
  }

  /* One visit per element, in the plan's order, clips before the groups
   * above them: a plan may move much of a timeline, and nothing is told
   * before the end, so no order between two elements can be seen. */
  auto next_clip = clips.cbegin ();
  for (const vok::core::ElementChange &change : plan.changes) {
    if (next_clip != clips.cend () && next_clip->change == &change) {
      fetch_clip_ahead (clips, next_clip - clips.cbegin ());
      apply_to_clip (*next_clip++, notices, touched);
      continue;
    }
    gpointer object = _vok_edit_model_object (change.id);
    if (VOK_IS_GROUP (object))
      _vok_group_write_extent (VOK_GROUP (object), model.extent_of (change.id), notices);
  }
  /* Stacking priorities, one restack per layer; then each engine object
   * takes its element's final placement in one write. */
  for (VOKLayer *layer : touched)
    _vok_layer_restack (layer);
  notices.write_engines ();
  for (const vok::core::TrackChange &t : plan.tracks)
    _vok_track_write_engine_membership (VOK_TRACK (_vok_edit_model_object (t.from)),
        VOK_TRACK (_vok_edit_model_object (t.to)), VOK_TRACK_ELEMENT (_vok_edit_model_object (t.child)));

  for (const vok::core::EditModel::Applied &changed : clips)
    if (changed.content_changes && changed.element->duration_limit () != changed.limit_before)
      notices.duration_limit ((VOKClip *) _vok_edit_model_object (changed.change->id));

  held_notices = outer;
  notices.emit ();
  _vok_auto_transitions_follow_plan (timeline, plan);
  GST_LOG_OBJECT (timeline, "applied %zu changes", plan.changes.size ());
  announce_layers (timeline, new_layers);
}
