/* The requests that reach a timeline's vok::core::EditModel besides plans,
 * and the checks of the overlap rule through it.
 *
 * The model lives in the timeline (_vok_timeline_get_edit_model) and is the
 * truth for times, layers, group membership and the tracks of clips'
 * children: those change only by plans (vok-timeline-applier-private.h).
 * Here the layers and clips announce what enters and leaves: layers, clips
 * joining a layer of the timeline.  Only clips in a layer of a timeline are
 * held; a clip's source tracks are the tracks holding one of its VOKSource
 * children.
 */
#include "vok-timeline-edit-model-private.h"
#include "vok-private.h"
#include "vok-clip-private.h"
#include "vok-edit-private.h"
#include "vok-auto-transitions-private.h"
#include "vok-transition-clip-private.h"
#include "vok-source.h"
#include "vok-group.h"
#include "vok-types.h"

GST_DEBUG_CATEGORY_STATIC (vok_edit_model_debug);
#define GST_CAT_DEFAULT vok_edit_model_debug

void
_vok_edit_model_init_debug (void)
{
  static gsize initialised = 0;

  if (g_once_init_enter (&initialised)) {
    GST_DEBUG_CATEGORY_INIT (vok_edit_model_debug, "vokeditmodel", 0, "vok timeline edit models");
    g_once_init_leave (&initialised, 1);
  }
}

vok::core::ElementId
_vok_edit_model_id (gconstpointer object)
{
  return (vok::core::ElementId) (guintptr) object;
}

gpointer
_vok_edit_model_object (vok::core::ElementId id)
{
  return (gpointer) (guintptr) id;
}

void
_vok_edit_model_add_layer (VOKTimeline *timeline, VOKLayer *layer)
{
  _vok_timeline_get_edit_model (timeline).add_layer (_vok_edit_model_id (layer), vok_layer_get_priority (layer));
}

void
_vok_edit_model_remove_layer (VOKTimeline *timeline, VOKLayer *layer)
{
  _vok_timeline_get_edit_model (timeline).remove_layer (_vok_edit_model_id (layer));
}

gboolean
_vok_edit_model_holds (VOKClip *clip)
{
  VOKTimeline *timeline = VOK_TIMELINE_ELEMENT_TIMELINE (clip);
  VOKLayer *layer = _vok_clip_peek_layer (clip);
  return timeline && layer && layer->timeline == timeline && !_vok_transition_clip_is_automatic (clip);
}

static std::vector<vok::core::TrackId>
source_tracks_of (VOKClip *clip)
{
  std::vector<vok::core::TrackId> tracks;
  for (GList *l = VOK_CONTAINER_CHILDREN (clip); l; l = l->next) {
    if (!VOK_IS_SOURCE (l->data))
      continue;
    if (VOKTrack *track = vok_track_element_get_track (VOK_TRACK_ELEMENT (l->data)))
      tracks.push_back (_vok_edit_model_id (track));
  }
  return tracks;
}

vok::core::Element
_vok_edit_model_describe (VOKClip *clip)
{
  VOKTimelineElement *self = VOK_TIMELINE_ELEMENT (clip);
  vok::core::Element element;

  element.id = _vok_edit_model_id (clip);
  element.kind = vok::core::ElementKind::Clip;
  element.start = self->start;
  element.inpoint = self->inpoint;
  element.duration = self->duration;
  element.max_duration = GST_CLOCK_TIME_IS_VALID (self->max_duration) ? self->max_duration : vok::core::kNoTime;
  element.layer = _vok_edit_model_id (_vok_clip_peek_layer (clip));
  element.source_tracks = source_tracks_of (clip);
  element.children = _vok_clip_describe_children (clip);
  if (VOK_IS_GROUP (self->parent))
    element.parent = _vok_edit_model_id (self->parent);
  return element;
}

static vok::core::EditModel &
model_of (VOKClip *clip)
{
  return _vok_timeline_get_edit_model (VOK_TIMELINE_ELEMENT_TIMELINE (clip));
}

void
_vok_edit_model_enter_clip (VOKClip *clip)
{
  if (!_vok_edit_model_holds (clip))
    return;
  model_of (clip).add (_vok_edit_model_describe (clip));
  _vok_edit_read_snap_points (clip);
  _vok_auto_transitions_update_clip (clip);
}

void
_vok_edit_model_remove_clip (VOKTimeline *timeline, VOKClip *clip)
{
  _vok_timeline_get_edit_model (timeline).remove (_vok_edit_model_id (clip));
  _vok_auto_transitions_forget_clip (timeline, clip);
}

static const gchar *
violation_text (vok::core::Violation violation)
{
  switch (violation) {
    case vok::core::Violation::StartTogether:
      return "would start together with";
    case vok::core::Violation::Inside:
      return "would lie wholly inside or around";
    case vok::core::Violation::ThreeDeep:
      return "would make three sources play at once with";
  }
  return "would overlap";
}

static const gchar *
name_of (vok::core::ElementId id)
{
  return VOK_TIMELINE_ELEMENT_NAME (_vok_edit_model_object (id));
}

gboolean
_vok_edit_model_check (VOKTimeline *timeline, const vok::core::Element &candidate, GError **error)
{
  _vok_edit_model_init_debug ();
  std::optional<vok::core::Conflict> conflict = _vok_timeline_get_edit_model (timeline).check_placement (candidate);
  if (!conflict)
    return TRUE;
  GST_INFO_OBJECT (timeline, "%s %s %s", name_of (conflict->element), violation_text (conflict->violation),
      name_of (conflict->other));
  g_set_error (error, VOK_ERROR, VOK_ERROR_INVALID_OVERLAP_IN_TRACK, "%s %s %s", name_of (conflict->element),
      violation_text (conflict->violation), name_of (conflict->other));
  return FALSE;
}

gboolean
_vok_edit_model_check_source (VOKClip *clip, VOKTrack *track, GError **error)
{
  const vok::core::Element *held = _vok_edit_model_holds (clip) ? model_of (clip).find (_vok_edit_model_id (clip))
                                                                : NULL;
  if (!held)
    return TRUE;
  vok::core::Element candidate = *held;
  candidate.source_tracks = {_vok_edit_model_id (track)};
  return _vok_edit_model_check (VOK_TIMELINE_ELEMENT_TIMELINE (clip), candidate, error);
}

gboolean
_vok_edit_model_check_join (VOKTimeline *timeline, VOKClip *clip, VOKLayer *layer,
    const std::vector<vok::core::TrackId> &tracks, GstClockTime duration, GError **error)
{
  vok::core::Element candidate = _vok_edit_model_describe (clip);
  candidate.duration = duration;
  candidate.layer = _vok_edit_model_id (layer);
  candidate.source_tracks = tracks;
  return _vok_edit_model_check (timeline, candidate, error);
}

std::vector<vok::core::TrackId>
_vok_edit_model_source_tracks (VOKClip *clip)
{
  const vok::core::Element *held = _vok_edit_model_holds (clip) ? model_of (clip).find (_vok_edit_model_id (clip))
                                                                : NULL;
  return held ? held->source_tracks : std::vector<vok::core::TrackId> ();
}
