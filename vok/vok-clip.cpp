/* VOKClip: a container of track elements placed in a layer.
 *
 * A clip's children are its core children, which its class makes from the
 * clip's asset (one per track of a supported type), and its top effects,
 * ordered by their top-effect index above the core children.  The children
 * list is sorted by priority: the effects in index order, then the core
 * children.  The clip's height is the number of effects plus one.
 *
 * Times are shared: a start or duration set on the clip or on one of its
 * children is planned over the clip and every child, checked, and applied
 * to all at once, with one notification per changed element.  In-points,
 * max-durations and active flags follow the content rules of
 * core/clip-content.h: the core children share the clip's in-point, the
 * clip's max-duration is the least of its core children's, effects keep
 * their own, and the flags go together per track.  A clip in a layer of a
 * timeline plans each such change over the timeline's edit model, where the
 * "duration-limit" follows from its children and cuts the clip when it
 * falls below the duration; a clip outside one writes the rules' outcome
 * onto its children at once, and has no limit.
 *
 * The clip owns its children; it holds no reference to its layer.
 */
#include "vok-clip.h"
#include "vok-clip-private.h"
#include "vok-container-private.h"
#include "vok-timeline-element-private.h"
#include "vok-track-element-private.h"
#include "vok-timeline-private.h"
#include "vok-timeline-edit-model-private.h"
#include "vok-edit-private.h"
#include "vok-timeline-applier-private.h"
#include "vok-group-private.h"
#include "vok-children-properties-private.h"
#include "vok-clip-grouping-private.h"
#include "vok-source.h"
#include "vok-source-clip.h"
#include "vok-transition-clip-private.h"
#include "vok-base-effect-private.h"
#include "vok-extractable.h"
#include "vok-clip-asset.h"
#include "vok-layer.h"
#include "vok-timeline.h"
#include "core/clip-content.h"
#include "core/time-conversion.h"
#include "core/priorities.h"

#include <functional>
#include <optional>
#include <vector>

GST_DEBUG_CATEGORY_STATIC (vok_clip_debug);
#define GST_CAT_DEFAULT vok_clip_debug

typedef struct {
  VOKLayer *layer;                 /* the layer holding the clip; not owned */
  VOKTrackType supported_formats;  /* track types the clip makes core children for */
  GstClockTime asset_max_duration; /* the max-duration new core children get */
  gint source_fps_n, source_fps_d; /* the source's frame rate when its asset has none; 0/0 for none */
  GHashTable *join_tracks;         /* child -> track it enters when the clip joins its
                                    * timeline, instead of asking the timeline; owned */
  gboolean placing;                /* its children are entering their tracks one by one:
                                    * their curves wait for the content they will play */
  GWeakRef paste_layer;            /* a copy's: the layer it pastes into, which it
                                    * must not keep */
  gboolean piece;                  /* cut off the end of a clip of the layer it joins
                                    * next, whose stacking place it may share */
  /* The plan remove_child accepted, for child_was_removed to apply: what is
   * applied is what was checked. */
  std::optional<vok::core::Plan> released;
  /* Its place in its layer's stacking order, while it has one. */
  std::optional<vok::core::ClipStack::Handle> stack_place;
} VOKClipPrivate;

enum {
  PROP_0,
  PROP_LAYER,
  PROP_SUPPORTED_FORMATS,
  PROP_DURATION_LIMIT,
  N_PROPERTIES
};

static GParamSpec *properties[N_PROPERTIES];

static void vok_clip_extractable_init (VOKExtractableInterface *iface);

G_DEFINE_ABSTRACT_TYPE_WITH_CODE (VOKClip, vok_clip, VOK_TYPE_CONTAINER,
    G_ADD_PRIVATE (VOKClip)
    G_IMPLEMENT_INTERFACE (VOK_TYPE_EXTRACTABLE, vok_clip_extractable_init)
    GST_DEBUG_CATEGORY_INIT (vok_clip_debug, "vokclip", 0, "vok clips"));

static VOKClipPrivate *
get_priv (VOKClip *clip)
{
  return (VOKClipPrivate *) vok_clip_get_instance_private (clip);
}

static gchar *
check_id (GType type, const gchar *id, GError **error)
{
  return g_strdup (id ? id : "");
}

static void
vok_clip_extractable_init (VOKExtractableInterface *iface)
{
  iface->asset_type = VOK_TYPE_CLIP_ASSET;
  iface->check_id = check_id;
}

/* Children by kind. */

static gboolean
is_core (gpointer child)
{
  return vok_track_element_is_core (VOK_TRACK_ELEMENT (child));
}

/* A top effect: the core effects of an effect clip are its content. */
static gboolean
is_effect (gpointer child)
{
  return VOK_IS_BASE_EFFECT (child) && !is_core (child);
}

static VOKTrackType
type_of (gpointer child)
{
  return vok_track_element_get_track_type (VOK_TRACK_ELEMENT (child));
}

static VOKTrack *
track_of (gpointer child)
{
  return vok_track_element_get_track (VOK_TRACK_ELEMENT (child));
}

static guint
count_effects (VOKClip *clip)
{
  guint n = 0;
  for (GList *l = VOK_CONTAINER_CHILDREN (clip); l; l = l->next)
    n += is_effect (l->data);
  return n;
}

static VOKTrackElement *
trackless_core_of_type (VOKClip *clip, VOKTrackType type)
{
  for (GList *l = VOK_CONTAINER_CHILDREN (clip); l; l = l->next)
    if (is_core (l->data) && (type_of (l->data) & type) && !track_of (l->data))
      return VOK_TRACK_ELEMENT (l->data);
  return NULL;
}

static gboolean
has_core_of_type (VOKClip *clip, VOKTrackType type)
{
  for (GList *l = VOK_CONTAINER_CHILDREN (clip); l; l = l->next)
    if (is_core (l->data) && (type_of (l->data) & type))
      return TRUE;
  return FALSE;
}

/* Tracks holding a core child of @type, in the timeline's order. */
static GList *
tracks_with_core_of_type (VOKClip *clip, VOKTrackType type)
{
  GList *tracks = NULL;
  for (GList *l = VOK_CONTAINER_CHILDREN (clip); l; l = l->next)
    if (is_core (l->data) && (type_of (l->data) & type) && track_of (l->data) &&
        !g_list_find (tracks, track_of (l->data)))
      tracks = g_list_append (tracks, track_of (l->data));
  return tracks;
}

static GList *
trackless_effects (VOKClip *clip)
{
  GList *effects = NULL;
  for (GList *l = VOK_CONTAINER_CHILDREN (clip); l; l = l->next)
    if (is_effect (l->data) && !track_of (l->data))
      effects = g_list_append (effects, l->data);
  return effects;
}

/* The clip in its timeline's model. */

gboolean
_vok_clip_is_held (VOKClip *clip)
{
  VOKTimeline *timeline = VOK_TIMELINE_ELEMENT_TIMELINE (clip);
  VOKLayer *layer = get_priv (clip)->layer;
  return timeline && layer && layer->timeline == timeline && !_vok_transition_clip_is_automatic (clip);
}

static std::vector<vok::core::TrackId>
source_tracks_of (VOKClip *clip)
{
  std::vector<vok::core::TrackId> tracks;
  for (GList *l = VOK_CONTAINER_CHILDREN (clip); l; l = l->next)
    if (VOK_IS_SOURCE (l->data) && track_of (l->data))
      tracks.push_back (_vok_edit_model_id (track_of (l->data)));
  return tracks;
}

/* The clip as its timeline's model holds it; NULL for a clip it does not
 * hold. */
static const vok::core::Element *
held_element (VOKClip *clip)
{
  if (!_vok_clip_is_held (clip))
    return NULL;
  return _vok_timeline_get_edit_model (VOK_TIMELINE_ELEMENT_TIMELINE (clip)).find (_vok_edit_model_id (clip));
}

/* Would the clip, at its current times, break the overlap rule with a
 * source of its in @track?  TRUE for a clip the model does not hold. */
static gboolean
check_source (VOKClip *clip, VOKTrack *track, GError **error)
{
  const vok::core::Element *held = held_element (clip);
  if (!held)
    return TRUE;
  vok::core::Element candidate = *held;
  candidate.source_tracks = {_vok_edit_model_id (track)};
  return _vok_edit_model_check (VOK_TIMELINE_ELEMENT_TIMELINE (clip), candidate, error);
}

/* Priorities. */

void
_vok_clip_update_children_priorities (VOKClip *clip)
{
  VOKClipPrivate *priv = get_priv (clip);
  guint32 layer_priority = priv->layer ? vok_layer_get_priority (priv->layer) : 0;
  guint32 clip_priority = VOK_TIMELINE_ELEMENT_PRIORITY (clip);
  guint n_effects = count_effects (clip);
  guint index = 0;

  for (GList *l = VOK_CONTAINER_CHILDREN (clip); l; l = l->next) {
    guint level = is_effect (l->data) ? index++ : n_effects;
    _vok_timeline_element_write_priority (VOK_TIMELINE_ELEMENT (l->data),
        vok::core::track_element_priority (layer_priority, clip_priority, level));
  }
  _vok_container_set_height (VOK_CONTAINER (clip), vok::core::clip_height (n_effects));
}

/* The children's priorities and the clip's height; the layer takes a new
 * height or start in itself (by a plan in a timeline). */
static void
restack (VOKClip *clip)
{
  _vok_clip_update_children_priorities (clip);
}

/* Content: the children's in-points, max-durations and flags. */

static vok::core::Time
to_core_time (GstClockTime time)
{
  return GST_CLOCK_TIME_IS_VALID (time) ? time : vok::core::kNoTime;
}

/* A child's place in its clip's stack: its effect index for a top effect,
 * below every effect for the others; as it is once @gone, another child
 * or NULL, has left. */
static guint32
stacking_level (VOKTrackElement *child, gpointer gone = NULL)
{
  VOKTimelineElement *parent = VOK_TIMELINE_ELEMENT_PARENT (child);
  if (!VOK_IS_CLIP (parent))
    return 0;
  guint32 index = 0;
  for (GList *l = VOK_CONTAINER_CHILDREN (parent); l; l = l->next) {
    if (l->data == (gpointer) child && is_effect (child))
      return index;
    index += l->data != gone && is_effect (l->data);
  }
  return index;
}

static vok::core::ChildContent
child_content (VOKTrackElement *child)
{
  VOKTimelineElement *element = VOK_TIMELINE_ELEMENT (child);
  vok::core::ChildContent content;

  content.id = _vok_edit_model_id (child);
  content.core = is_core (child);
  content.internal = vok_track_element_has_internal_source (child);
  content.active = vok_track_element_is_active (child);
  content.track = track_of (child) ? _vok_edit_model_id (track_of (child)) : vok::core::kNoTrack;
  content.inpoint = element->inpoint;
  content.max_duration = to_core_time (element->max_duration);
  content.priority = stacking_level (child);
  content.rate = VOK_IS_BASE_EFFECT (child) ? _vok_base_effect_rate (VOK_BASE_EFFECT (child)) : 1.0;
  content.source = VOK_IS_SOURCE (child);
  return content;
}

/* The content as the objects hold it: what a clip brings into a timeline's
 * model, and what the rules work on outside one; @leaving still counts,
 * @joining not yet. */
static vok::core::ClipContent
describe_content (VOKClip *clip, VOKTrackElement *leaving, VOKTrackElement *joining)
{
  VOKTimelineElement *self = VOK_TIMELINE_ELEMENT (clip);
  vok::core::ClipContent content{self->inpoint, to_core_time (self->max_duration), {}};

  for (GList *l = VOK_CONTAINER_CHILDREN (clip); l; l = l->next)
    if (VOK_IS_TRACK_ELEMENT (l->data) && l->data != (gpointer) joining)
      content.children.push_back (child_content (VOK_TRACK_ELEMENT (l->data)));
  if (leaving)
    content.children.push_back (child_content (leaving));
  return content;
}

vok::core::Element
_vok_clip_describe (VOKClip *clip)
{
  VOKTimelineElement *self = VOK_TIMELINE_ELEMENT (clip);
  vok::core::Element element;

  element.id = _vok_edit_model_id (clip);
  element.kind = vok::core::ElementKind::Clip;
  element.start = self->start;
  element.inpoint = self->inpoint;
  element.duration = self->duration;
  element.max_duration = to_core_time (self->max_duration);
  element.layer = _vok_edit_model_id (get_priv (clip)->layer);
  element.source_tracks = source_tracks_of (clip);
  element.children = describe_content (clip, NULL, NULL).children;
  if (VOK_IS_GROUP (self->parent))
    element.parent = _vok_edit_model_id (self->parent);
  return element;
}

static GstClockTime
to_clock_time (vok::core::Time time)
{
  return time == vok::core::kNoTime ? GST_CLOCK_TIME_NONE : time;
}

static void
store_time (VOKTimelineElement *element, VOKTimeField field, GstClockTime value, VOKNotices &notices)
{
  if (_vok_timeline_element_store_time (element, field, value))
    notices.time (element, field);
}

/* Each child's bound curves follow the content it plays for @duration.  A
 * child in no track plays nothing, and one whose clip is being placed does
 * not know yet what it will play: their curves stay as they are. */
static void
keep_curves (VOKClip *clip, const vok::core::ClipContent &content, GstClockTime duration, VOKNotices &notices)
{
  if (get_priv (clip)->placing)
    return;
  for (const vok::core::ChildContent &child : content.children) {
    VOKTrackElement *object = VOK_TRACK_ELEMENT (_vok_edit_model_object (child.id));
    if (VOK_TIMELINE_ELEMENT_PARENT (object) == VOK_TIMELINE_ELEMENT (clip) && child.track != vok::core::kNoTrack)
      notices.used_content (object, vok::core::used_content (content, child, duration));
  }
}

/* Writes @content onto the clip and the children it names. */
static void
write_content (VOKClip *clip, const vok::core::ClipContent &content, VOKNotices &notices)
{
  VOKTimelineElement *self = VOK_TIMELINE_ELEMENT (clip);

  store_time (self, VOK_TIME_INPOINT, content.inpoint, notices);
  store_time (self, VOK_TIME_MAX_DURATION, to_clock_time (content.max_duration), notices);
  for (const vok::core::ChildContent &child : content.children) {
    VOKTrackElement *object = VOK_TRACK_ELEMENT (_vok_edit_model_object (child.id));
    if (VOK_TIMELINE_ELEMENT_PARENT (object) != self)
      continue;
    _vok_track_element_store_internal_source (object, child.internal);
    store_time (VOK_TIMELINE_ELEMENT (object), VOK_TIME_INPOINT, child.inpoint, notices);
    store_time (VOK_TIMELINE_ELEMENT (object), VOK_TIME_MAX_DURATION, to_clock_time (child.max_duration), notices);
    if (_vok_track_element_store_active (object, child.active))
      notices.active (object);
  }
}

typedef std::function<vok::core::ContentResult (vok::core::ClipContent)> VOKContentRule;

/* @rule, then the stacking of the clip's children as they are listed now,
 * without @gone (a child about to leave, or NULL): every change keeps the
 * order that time effects act in current. */
static VOKContentRule
restacked (VOKClip *clip, const VOKContentRule &rule, gpointer gone = NULL)
{
  std::vector<vok::core::ChildContent> stacking;
  for (GList *l = VOK_CONTAINER_CHILDREN (clip); l; l = l->next)
    if (VOK_IS_TRACK_ELEMENT (l->data) && l->data != gone) {
      vok::core::ChildContent stacked;
      stacked.id = _vok_edit_model_id (l->data);
      stacked.priority = stacking_level (VOK_TRACK_ELEMENT (l->data), gone);
      stacking.push_back (stacked);
    }
  return [=] (vok::core::ClipContent c) {
    vok::core::ContentResult result = rule (std::move (c));
    return result.accepted () ? vok::core::with_stacking (std::move (result.content), stacking) : result;
  };
}

/* A change of the content: planned over the model for a held clip, where
 * the duration limit may cut the clip, written onto the objects at once
 * otherwise. */
static gboolean
change_content (VOKClip *clip, const VOKContentRule &change, GError **error, VOKTrackElement *leaving = NULL,
    VOKTrackElement *joining = NULL)
{
  VOKTimelineElement *self = VOK_TIMELINE_ELEMENT (clip);
  VOKContentRule rule = restacked (clip, change);

  if (const vok::core::Element *held = held_element (clip))
    return _vok_edit_apply (self,
        vok::core::plan_content (_vok_timeline_get_edit_model (self->timeline), held->id, rule (held->content ())),
        error);
  vok::core::ContentResult result = rule (describe_content (clip, leaving, joining));
  if (!result.accepted ()) {
    GST_INFO_OBJECT (clip, "content change refused (%d)", (int) result.refusal);
    return FALSE;
  }
  _vok_notices_collect ([&] (VOKNotices &notices) {
    write_content (clip, result.content, notices);
    keep_curves (clip, result.content, self->duration, notices);
    for (GList *l = VOK_CONTAINER_CHILDREN (clip); l; l = l->next)
      _vok_timeline_element_placement_changed (VOK_TIMELINE_ELEMENT (l->data));
  });
  return TRUE;
}

/* Would the change be accepted?  Only a held clip refuses changes that are
 * allowed by the content rules alone. */
static gboolean
content_change_allowed (VOKClip *clip, const VOKContentRule &rule, GError **error)
{
  const vok::core::Element *held = held_element (clip);
  if (!held)
    return TRUE;
  VOKTimelineElement *self = VOK_TIMELINE_ELEMENT (clip);
  vok::core::EditModel &model = _vok_timeline_get_edit_model (self->timeline);
  vok::core::PlanResult result = vok::core::plan_content (model, held->id, restacked (clip, rule) (held->content ()));
  if (result.accepted ())
    return TRUE;
  return _vok_edit_apply (self, result, error);
}

gboolean
_vok_clip_set_child_inpoint (VOKClip *clip, VOKTrackElement *child, GstClockTime inpoint)
{
  vok::core::ElementId id = _vok_edit_model_id (child);
  return change_content (
      clip, [=] (vok::core::ClipContent c) { return vok::core::with_child_inpoint (c, id, inpoint); }, NULL);
}

gboolean
_vok_clip_set_child_max_duration (VOKClip *clip, VOKTrackElement *child, GstClockTime max_duration)
{
  vok::core::ElementId id = _vok_edit_model_id (child);
  vok::core::Time max = to_core_time (max_duration);
  return change_content (
      clip, [=] (vok::core::ClipContent c) { return vok::core::with_child_max_duration (c, id, max); }, NULL);
}

gboolean
_vok_clip_set_child_active (VOKClip *clip, VOKTrackElement *child, gboolean active)
{
  vok::core::ElementId id = _vok_edit_model_id (child);
  return change_content (
      clip, [=] (vok::core::ClipContent c) { return vok::core::with_active (c, id, active); }, NULL);
}

gboolean
_vok_clip_set_child_internal_source (VOKClip *clip, VOKTrackElement *child, gboolean internal)
{
  vok::core::ElementId id = _vok_edit_model_id (child);
  return change_content (
      clip, [=] (vok::core::ClipContent c) { return vok::core::with_internal_content (c, id, internal); }, NULL);
}

gboolean
_vok_clip_set_child_rate (VOKClip *clip, VOKTrackElement *child, gdouble rate, GError **error)
{
  vok::core::ElementId id = _vok_edit_model_id (child);
  return change_content (
      clip, [=] (vok::core::ClipContent c) { return vok::core::with_child_rate (c, id, rate); }, error);
}

static VOKContentRule
track_rule (VOKTrackElement *child, VOKTrack *track)
{
  vok::core::ElementId id = _vok_edit_model_id (child);
  vok::core::TrackId track_id = track ? _vok_edit_model_id (track) : vok::core::kNoTrack;
  return [=] (vok::core::ClipContent c) { return vok::core::with_track (c, id, track_id); };
}

gboolean
_vok_clip_plans_tracks (VOKClip *clip)
{
  return held_element (clip) != NULL;
}

static vok::core::TrackId
track_id (VOKTrack *track)
{
  return track ? _vok_edit_model_id (track) : vok::core::kNoTrack;
}

/* @child entering @track, or leaving its own for NULL, planned over the
 * model that holds the clip. */
static vok::core::PlanResult
track_plan (VOKClip *clip, VOKTrackElement *child, VOKTrack *track)
{
  vok::core::EditModel &model = _vok_timeline_get_edit_model (VOK_TIMELINE_ELEMENT_TIMELINE (clip));
  const vok::core::Element *held = model.find (_vok_edit_model_id (clip));
  vok::core::TrackChange change{held->id, _vok_edit_model_id (child), track_id (track_of (child)), track_id (track)};
  return vok::core::plan_tracks (model, {change}, restacked (clip, track_rule (child, track)) (held->content ()));
}

gboolean
_vok_clip_move_child_to_track (VOKClip *clip, VOKTrackElement *child, VOKTrack *track, GError **error)
{
  return _vok_edit_apply (VOK_TIMELINE_ELEMENT (clip), track_plan (clip, child, track), error);
}

gboolean
_vok_clip_child_may_enter_track (VOKClip *clip, VOKTrackElement *child, VOKTrack *track, GError **error)
{
  if (!_vok_clip_plans_tracks (clip))
    return TRUE;
  vok::core::PlanResult result = track_plan (clip, child, track);
  /* A refusal is reported as the applier would. */
  return result.accepted () || _vok_edit_apply (VOK_TIMELINE_ELEMENT (clip), result, error);
}

void
_vok_clip_child_track_changed (VOKClip *clip, VOKTrackElement *child)
{
  change_content (clip, track_rule (child, track_of (child)), NULL);
}

static VOKContentRule
joining_rule (VOKTrackElement *child)
{
  vok::core::ChildContent content = child_content (child);
  return [=] (vok::core::ClipContent c) { return vok::core::with_child (c, content); };
}

static VOKContentRule
leaving_rule (VOKTrackElement *child)
{
  vok::core::ElementId id = _vok_edit_model_id (child);
  return [=] (vok::core::ClipContent c) { return vok::core::without_child (c, id); };
}

static void
child_joined (VOKClip *clip, VOKTrackElement *child)
{
  change_content (clip, joining_rule (child), NULL, NULL, child);
}

static void
child_left (VOKClip *clip, VOKTrackElement *child)
{
  change_content (clip, leaving_rule (child), NULL, child, NULL);
}

/**
 * vok_clip_get_duration_limit:
 * @clip: a clip
 *
 * The longest duration @clip may have: the least of (max-duration minus
 * in-point) over its children that are active, in a track and have a
 * max-duration.
 *
 * Returns: the limit, or GST_CLOCK_TIME_NONE when no child bounds the clip
 * or the clip is in no layer of a timeline.
 */
GstClockTime
vok_clip_get_duration_limit (VOKClip *clip)
{
  g_return_val_if_fail (VOK_IS_CLIP (clip), GST_CLOCK_TIME_NONE);
  const vok::core::Element *held = held_element (clip);
  return held ? to_clock_time (held->duration_limit ()) : GST_CLOCK_TIME_NONE;
}

/* Conversions between timeline times and the children's internal times. */

/* The content the clip's timeline holds of it, or its objects' outside one. */
static vok::core::ClipContent
current_content (VOKClip *clip)
{
  if (const vok::core::Element *held = held_element (clip))
    return held->content ();
  return describe_content (clip, NULL, NULL);
}

static vok::core::ChildTiming
timing_of (VOKClip *clip, const vok::core::ClipContent &content, const vok::core::ChildContent &child)
{
  return {VOK_TIMELINE_ELEMENT_START (clip), child.inpoint, vok::core::rate_above (content, child)};
}

static vok::core::ChildTiming
child_timing (VOKClip *clip, VOKTrackElement *child)
{
  vok::core::ClipContent content = current_content (clip);
  const vok::core::ChildContent *found = content.find (_vok_edit_model_id (child));
  return found ? timing_of (clip, content, *found)
               : vok::core::ChildTiming{VOK_TIMELINE_ELEMENT_START (clip), VOK_TIMELINE_ELEMENT_INPOINT (child), 1.0};
}

/* The timing of the clip's source: that of its first core child in a track,
 * or of the clip itself when it has none. */
static vok::core::ChildTiming
source_timing (VOKClip *clip)
{
  vok::core::ClipContent content = current_content (clip);
  for (const vok::core::ChildContent &child : content.children)
    if (child.core && child.track != vok::core::kNoTrack)
      return timing_of (clip, content, child);
  return {VOK_TIMELINE_ELEMENT_START (clip), VOK_TIMELINE_ELEMENT_INPOINT (clip), 1.0};
}

static GstClockTime
converted (std::optional<vok::core::Time> time, VOKError code, GstClockTime given, GError **error)
{
  if (time)
    return *time;
  g_set_error (error, VOK_ERROR, code, "%" GST_TIME_FORMAT " converts to a time before 0", GST_TIME_ARGS (given));
  return GST_CLOCK_TIME_NONE;
}

/**
 * vok_clip_get_internal_time_from_timeline_time:
 * @clip: a #VOKClip
 * @child: a track element of @clip
 * @timeline_time: a time of the timeline
 * @error: (optional): where to tell why there is no such time
 *
 * The time of @child's content that plays at @timeline_time: its in-point
 * plus the time since @clip's start, scaled by the rates of the time
 * effects above @child in its track.  Times outside @clip convert alike.
 *
 * Returns: the internal time, or GST_CLOCK_TIME_NONE with
 * %VOK_ERROR_NEGATIVE_TIME when it would be below 0.
 */
GstClockTime
vok_clip_get_internal_time_from_timeline_time (VOKClip *clip, VOKTrackElement *child, GstClockTime timeline_time,
    GError **error)
{
  g_return_val_if_fail (VOK_IS_CLIP (clip), GST_CLOCK_TIME_NONE);
  g_return_val_if_fail (VOK_IS_TRACK_ELEMENT (child), GST_CLOCK_TIME_NONE);
  g_return_val_if_fail (VOK_TIMELINE_ELEMENT_PARENT (child) == VOK_TIMELINE_ELEMENT (clip), GST_CLOCK_TIME_NONE);
  g_return_val_if_fail (GST_CLOCK_TIME_IS_VALID (timeline_time), GST_CLOCK_TIME_NONE);

  return converted (vok::core::internal_from_timeline (child_timing (clip, child), timeline_time),
      VOK_ERROR_NEGATIVE_TIME, timeline_time, error);
}

/**
 * vok_clip_get_timeline_time_from_internal_time:
 * @clip: a #VOKClip
 * @child: a track element of @clip
 * @internal_time: a time of @child's content
 * @error: (optional): where to tell why there is no such time
 *
 * The inverse of vok_clip_get_internal_time_from_timeline_time().
 *
 * Returns: the timeline time, or GST_CLOCK_TIME_NONE with
 * %VOK_ERROR_NEGATIVE_TIME when it would be below 0.
 */
GstClockTime
vok_clip_get_timeline_time_from_internal_time (VOKClip *clip, VOKTrackElement *child, GstClockTime internal_time,
    GError **error)
{
  g_return_val_if_fail (VOK_IS_CLIP (clip), GST_CLOCK_TIME_NONE);
  g_return_val_if_fail (VOK_IS_TRACK_ELEMENT (child), GST_CLOCK_TIME_NONE);
  g_return_val_if_fail (VOK_TIMELINE_ELEMENT_PARENT (child) == VOK_TIMELINE_ELEMENT (clip), GST_CLOCK_TIME_NONE);
  g_return_val_if_fail (GST_CLOCK_TIME_IS_VALID (internal_time), GST_CLOCK_TIME_NONE);

  return converted (vok::core::timeline_from_internal (child_timing (clip, child), internal_time),
      VOK_ERROR_NEGATIVE_TIME, internal_time, error);
}

/**
 * vok_clip_get_timeline_time_from_source_frame:
 * @clip: a #VOKClip
 * @frame_number: a frame of the clip's source, at its asset's natural
 *   frame rate
 * @error: (optional): where to tell why there is no such time
 *
 * The timeline time at which @frame_number of the source plays, through
 * the time effects above the clip's first core child in a track.
 *
 * Returns: the timeline time, or GST_CLOCK_TIME_NONE with
 * %VOK_ERROR_INVALID_FRAME_NUMBER for a negative frame, a source without a
 * frame rate, or a time below 0.
 */
GstClockTime
vok_clip_get_timeline_time_from_source_frame (VOKClip *clip, VOKFrameNumber frame_number, GError **error)
{
  g_return_val_if_fail (VOK_IS_CLIP (clip), GST_CLOCK_TIME_NONE);

  VOKAsset *asset = vok_extractable_get_asset (VOK_EXTRACTABLE (clip));
  gint fps_n = 0, fps_d = 1;
  if (!VOK_IS_CLIP_ASSET (asset) || !vok_clip_asset_get_natural_framerate (VOK_CLIP_ASSET (asset), &fps_n, &fps_d)) {
    fps_n = get_priv (clip)->source_fps_n;
    fps_d = get_priv (clip)->source_fps_d;
  }
  if (fps_n <= 0 || fps_d <= 0 || frame_number < 0) {
    g_set_error (error, VOK_ERROR, VOK_ERROR_INVALID_FRAME_NUMBER, "no frame %" G_GINT64_FORMAT " in the source",
        frame_number);
    return GST_CLOCK_TIME_NONE;
  }
  std::optional<vok::core::Time> source_time = vok::core::frame_time (frame_number, fps_n, fps_d);
  std::optional<vok::core::Time> time = source_time
      ? vok::core::timeline_from_internal (source_timing (clip), *source_time)
      : std::nullopt;
  if (time)
    return *time;
  g_set_error (error, VOK_ERROR, VOK_ERROR_INVALID_FRAME_NUMBER, "frame %" G_GINT64_FORMAT " plays before 0",
      frame_number);
  return GST_CLOCK_TIME_NONE;
}

gboolean
_vok_clip_child_used_content (VOKClip *clip, VOKTrackElement *child, GstClockTime *start, GstClockTime *end)
{
  vok::core::ClipContent content = current_content (clip);
  const vok::core::ChildContent *found = content.find (_vok_edit_model_id (child));
  if (get_priv (clip)->placing || !found || found->track == vok::core::kNoTrack)
    return FALSE;
  vok::core::TimeRange used = vok::core::used_content (content, *found, VOK_TIMELINE_ELEMENT_DURATION (clip));
  *start = used.start;
  *end = used.end ();
  return TRUE;
}

/* Runs @place with the children's curves held, then keeps each to the
 * content it plays once all are in their tracks. */
static void
placing_children (VOKClip *clip, const std::function<void ()> &place)
{
  VOKClipPrivate *priv = get_priv (clip);
  gboolean outer = priv->placing;
  priv->placing = TRUE;
  place ();
  priv->placing = outer;
  VOKNotices notices;
  keep_curves (clip, current_content (clip), VOK_TIMELINE_ELEMENT_DURATION (clip), notices);
  notices.emit ();
}

void
_vok_clip_notify_duration_limit (VOKClip *clip)
{
  g_object_notify_by_pspec (G_OBJECT (clip), properties[PROP_DURATION_LIMIT]);
}

/* A curve's values come from the streaming thread at every frame: taken
 * into the clip they would race its own setters and rewrite its other
 * children. */
gboolean
_vok_clip_is_child_setting (GObject *owner, GParamSpec *pspec, const gchar *kind)
{
  if (!g_str_equal (G_OBJECT_TYPE_NAME (owner), kind))
    return FALSE;
  GstControlBinding *binding = GST_IS_OBJECT (owner) ? gst_object_get_control_binding (GST_OBJECT (owner), pspec->name)
                                                     : NULL;
  gboolean driven = binding && !gst_control_binding_is_disabled (binding);
  if (binding)
    gst_object_unref (binding);
  return !driven;
}

void
_vok_clip_set_source_framerate (VOKClip *clip, gint fps_n, gint fps_d)
{
  get_priv (clip)->source_fps_n = fps_n;
  get_priv (clip)->source_fps_d = fps_d;
}

void
_vok_clip_set_asset_max_duration (VOKClip *clip, GstClockTime max_duration)
{
  get_priv (clip)->asset_max_duration = max_duration;
  vok_timeline_element_set_max_duration (VOK_TIMELINE_ELEMENT (clip), max_duration);
}

/* A clip outside a timeline's layers has nothing to keep apart from: the
 * value is written onto it and its children, a duration only as the
 * content rule allows, and told once all of it is written. */
static gboolean
set_time_alone (VOKClip *clip, VOKTimeField field, GstClockTime value)
{
  if (field == VOK_TIME_DURATION && !vok::core::duration_fits (describe_content (clip, NULL, NULL), value)) {
    GST_INFO_OBJECT (clip, "duration %" GST_TIME_FORMAT " plays past its content", GST_TIME_ARGS (value));
    return FALSE;
  }
  _vok_notices_collect ([&] (VOKNotices &notices) {
    if (_vok_timeline_element_write_time (VOK_TIMELINE_ELEMENT (clip), field, value))
      notices.time (VOK_TIMELINE_ELEMENT (clip), field);
    for (GList *l = VOK_CONTAINER_CHILDREN (clip); l; l = l->next)
      if (_vok_timeline_element_write_time (VOK_TIMELINE_ELEMENT (l->data), field, value))
        notices.time (VOK_TIMELINE_ELEMENT (l->data), field);
    if (field == VOK_TIME_DURATION)
      keep_curves (clip, describe_content (clip, NULL, NULL), value, notices);
    /* The layer stacks clips by their spans. */
    if (field == VOK_TIME_START || field == VOK_TIME_DURATION)
      restack (clip);
    _vok_group_refresh_parent_of (VOK_TIMELINE_ELEMENT (clip));
  });
  return TRUE;
}

/* In a timeline every setter is a plan over its edit model. */
static gboolean
set_time (VOKClip *clip, VOKTimeField field, GstClockTime value)
{
  VOKTimelineElement *self = VOK_TIMELINE_ELEMENT (clip);

  if (field == VOK_TIME_INPOINT)
    return change_content (
        clip, [=] (vok::core::ClipContent c) { return vok::core::with_clip_inpoint (c, value); }, NULL);
  if (field == VOK_TIME_MAX_DURATION) {
    vok::core::Time max = to_core_time (value);
    return change_content (
        clip, [=] (vok::core::ClipContent c) { return vok::core::with_clip_max_duration (c, max); }, NULL);
  }
  if (!_vok_clip_is_held (clip))
    return set_time_alone (clip, field, value);
  if (field == VOK_TIME_START)
    return _vok_edit (self, -1, VOK_EDIT_MODE_NORMAL, VOK_EDGE_NONE, value, FALSE, NULL);
  return _vok_edit (self, -1, VOK_EDIT_MODE_TRIM, VOK_EDGE_END, self->start + value, FALSE, NULL);
}

/* A handover keeps the child whole: it stays in its track. */
void
_vok_clip_release_child (VOKClip *clip, VOKTrackElement *child)
{
  _vok_container_release_child (VOK_CONTAINER (clip), VOK_TIMELINE_ELEMENT (child));
  child_left (clip, child);
  _vok_children_properties_unmirror (VOK_TIMELINE_ELEMENT (clip), VOK_TIMELINE_ELEMENT (child));
  restack (clip);
}

void
_vok_clip_take_child (VOKClip *clip, VOKTrackElement *child)
{
  VOKTimelineElement *element = VOK_TIMELINE_ELEMENT (child);

  _vok_container_adopt_child (VOK_CONTAINER (clip), element, is_effect (child) ? (gint) count_effects (clip) : -1);
  child_joined (clip, child);
  _vok_children_properties_mirror (VOK_TIMELINE_ELEMENT (clip), element);
  restack (clip);
}

void
_vok_clip_write_times (VOKClip *clip, const vok::core::ElementChange &change, const vok::core::Element *content,
    VOKNotices &notices)
{
  VOKTimelineElement *self = VOK_TIMELINE_ELEMENT (clip);
  store_time (self, VOK_TIME_START, change.start, notices);
  store_time (self, VOK_TIME_DURATION, change.duration, notices);
  for (GList *l = VOK_CONTAINER_CHILDREN (clip); l; l = l->next) {
    VOKTimelineElement *child = VOK_TIMELINE_ELEMENT (l->data);
    store_time (child, VOK_TIME_START, change.start, notices);
    store_time (child, VOK_TIME_DURATION, change.duration, notices);
  }
  if (content)
    write_content (clip, content->content (), notices);
}

void
_vok_clip_keep_curves (VOKClip *clip, const vok::core::Element &element, VOKNotices &notices)
{
  keep_curves (clip, element.content (), element.duration, notices);
}

/* A member's start moves its whole group, planned over the timeline. */
static gboolean
set_start (VOKTimelineElement *self, GstClockTime start)
{
  return set_time (VOK_CLIP (self), VOK_TIME_START, start);
}

static gboolean
set_inpoint (VOKTimelineElement *self, GstClockTime inpoint)
{
  return set_time (VOK_CLIP (self), VOK_TIME_INPOINT, inpoint);
}

static gboolean
set_duration (VOKTimelineElement *self, GstClockTime duration)
{
  return set_time (VOK_CLIP (self), VOK_TIME_DURATION, duration);
}

static gboolean
set_max_duration (VOKTimelineElement *self, GstClockTime max_duration)
{
  return set_time (VOK_CLIP (self), VOK_TIME_MAX_DURATION, max_duration);
}

gboolean
_vok_clip_set_initial_times (VOKClip *clip, GstClockTime start, GstClockTime inpoint, GstClockTime duration,
    GError **error)
{
  VOKTimelineElement *self = VOK_TIMELINE_ELEMENT (clip);

  if (!vok_timeline_element_set_inpoint (self, inpoint)) {
    g_set_error (error, VOK_ERROR, VOK_ERROR_NOT_ENOUGH_INTERNAL_CONTENT,
        "in-point %" GST_TIME_FORMAT " of %s lies beyond its content (%" GST_TIME_FORMAT ")", GST_TIME_ARGS (inpoint),
        self->name, GST_TIME_ARGS (self->max_duration));
    return FALSE;
  }
  vok_timeline_element_set_start (self, start);
  if (GST_CLOCK_TIME_IS_VALID (duration))
    vok_timeline_element_set_duration (VOK_TIMELINE_ELEMENT (clip), duration);
  return TRUE;
}

static guint32
get_layer_priority (VOKTimelineElement *self)
{
  VOKLayer *layer = get_priv (VOK_CLIP (self))->layer;
  return layer ? vok_layer_get_priority (layer) : VOK_TIMELINE_ELEMENT_NO_LAYER_PRIORITY;
}

/* Children. */

/* A new child of a clip no model holds takes the clip's start and
 * duration here; a held clip's plan of its new content gives them with
 * the rest. */
static void
adopt_times (VOKClip *clip, VOKTimelineElement *child, VOKNotices &notices)
{
  VOKTimelineElement *self = VOK_TIMELINE_ELEMENT (clip);

  for (VOKTimeField field : {VOK_TIME_START, VOK_TIME_DURATION})
    if (_vok_timeline_element_write_time (child, field, field == VOK_TIME_START ? self->start : self->duration))
      notices.time (child, field);
}

/* Where @sibling sits among the children other than @child. */
static gint
position_among_others (VOKClip *clip, gpointer sibling, gpointer child)
{
  gint i = 0;
  for (GList *l = VOK_CONTAINER_CHILDREN (clip); l; l = l->next) {
    if (l->data == sibling)
      return i;
    i += l->data != child;
  }
  return -1;
}

static void place_effect (VOKClip *clip, VOKTrackElement *effect);

static gboolean
add_child (VOKContainer *container, VOKTimelineElement *element)
{
  VOKClip *clip = VOK_CLIP (container);

  if (!VOK_IS_TRACK_ELEMENT (element))
    return FALSE;
  if (is_effect (element) && !VOK_CLIP_GET_CLASS (clip)->can_add_effects)
    return FALSE;
  VOKTrack *track = track_of (element);
  if (track && vok_track_get_timeline (track) != VOK_TIMELINE_ELEMENT_TIMELINE (clip))
    return FALSE;
  /* A child already in a track may cut the clip. */
  return content_change_allowed (clip, joining_rule (VOK_TRACK_ELEMENT (element)), NULL);
}

static void
child_was_added (VOKContainer *container, VOKTimelineElement *element)
{
  VOKClip *clip = VOK_CLIP (container);

  /* The child takes its place among the effects first, for its content to
   * be planned where it acts. */
  _vok_container_move_child (container, element, is_effect (element) ? (gint) count_effects (clip) - 1 : -1);
  auto take_in = [=] () {
    child_joined (clip, VOK_TRACK_ELEMENT (element));
    _vok_children_properties_mirror (VOK_TIMELINE_ELEMENT (clip), element);
    restack (clip);
  };
  /* No plan gives a new child of a clip outside the model its values: they
   * are told together, once all are written. */
  if (_vok_clip_plans_tracks (clip))
    take_in ();
  else
    _vok_notices_collect ([&] (VOKNotices &notices) {
      adopt_times (clip, element, notices);
      take_in ();
    });
  _vok_edit_child_markers_changed (clip, element);
  if (is_effect (element) && !track_of (element) && VOK_TIMELINE_ELEMENT_TIMELINE (clip))
    place_effect (clip, VOK_TRACK_ELEMENT (element));
}

/* The children that leave their tracks with @child, which is in one, top
 * effects before the core children they sit on: a core child takes its
 * clip's effects of its track along. */
static std::vector<VOKTrackElement *>
leaving_with (VOKClip *clip, VOKTrackElement *child)
{
  std::vector<VOKTrackElement *> leaving;
  if (is_core (child))
    for (GList *l = VOK_CONTAINER_CHILDREN (clip); l; l = l->next)
      if (is_effect (l->data) && track_of (l->data) == track_of (child))
        leaving.push_back (VOK_TRACK_ELEMENT (l->data));
  leaving.push_back (child);
  return leaving;
}

/* What the content takes when @changes are made and @gone, the child of
 * one of them or none, leaves the clip too. */
static VOKContentRule
leaving_tracks_rule (const std::vector<vok::core::TrackChange> &changes, vok::core::ElementId gone)
{
  return [=] (vok::core::ClipContent c) {
    vok::core::ContentResult result{std::move (c)};
    for (const vok::core::TrackChange &change : changes)
      if (result.accepted ())
        result = change.child == gone ? vok::core::without_child (std::move (result.content), gone)
                                      : vok::core::with_track (std::move (result.content), change.child, change.to);
    return result;
  };
}

/* @child, still listed, leaving the clip that its timeline's model holds,
 * with the children that leave their tracks with it: one plan, which
 * tells each value once, with the state whole.  Refused when the duration
 * limit it leaves would cut the clip into an invalid overlap (a slowing
 * time effect going). */
static vok::core::PlanResult
removal_plan (VOKClip *clip, VOKTrackElement *child)
{
  vok::core::EditModel &model = _vok_timeline_get_edit_model (VOK_TIMELINE_ELEMENT_TIMELINE (clip));
  const vok::core::Element *held = model.find (_vok_edit_model_id (clip));
  if (!track_of (child))
    return vok::core::plan_content (model, held->id, restacked (clip, leaving_rule (child), child) (held->content ()));
  std::vector<vok::core::TrackChange> changes;
  for (VOKTrackElement *leaving : leaving_with (clip, child))
    changes.push_back ({held->id, _vok_edit_model_id (leaving), track_id (track_of (leaving)), vok::core::kNoTrack});
  VOKContentRule rule = leaving_tracks_rule (changes, _vok_edit_model_id (child));
  return vok::core::plan_tracks (model, changes, restacked (clip, rule, child) (held->content ()));
}

static gboolean
remove_child (VOKContainer *container, VOKTimelineElement *element)
{
  VOKClip *clip = VOK_CLIP (container);

  if (!_vok_clip_plans_tracks (clip))
    return TRUE;
  vok::core::PlanResult result = removal_plan (clip, VOK_TRACK_ELEMENT (element));
  if (!result.accepted ()) {
    GST_INFO_OBJECT (clip, "%s cannot leave it: refusal %d", element->name, (int) result.refusal);
    return FALSE;
  }
  get_priv (clip)->released.emplace (std::move (result.plan));
  return TRUE;
}

/* The tracks of a clip no model holds take its children out one by one,
 * and its content follows each. */
static void
leave_tracks_alone (const std::vector<VOKTrackElement *> &leaving)
{
  for (VOKTrackElement *child : leaving)
    vok_track_remove_element (track_of (child), child);
}

static void
child_was_removed (VOKContainer *container, VOKTimelineElement *element)
{
  VOKClip *clip = VOK_CLIP (container);
  VOKClipPrivate *priv = get_priv (clip);
  VOKTrackElement *child = VOK_TRACK_ELEMENT (element);

  if (priv->released) {
    vok::core::Plan plan = std::move (*priv->released);
    priv->released.reset ();
    _vok_timeline_apply (VOK_TIMELINE_ELEMENT_TIMELINE (clip), plan);
  } else {
    if (track_of (child))
      leave_tracks_alone (leaving_with (clip, child));
    child_left (clip, child);
  }
  _vok_children_properties_unmirror (VOK_TIMELINE_ELEMENT (clip), element);
  restack (clip);
  _vok_edit_child_markers_changed (clip, element);
}

/* Placement into tracks. */

/* Tracks that can take @child: a source only where it keeps the overlap
 * rule; a new list. */
static GList *
tracks_keeping_overlap_rule (VOKClip *clip, VOKTrackElement *child, GList *tracks)
{
  GList *kept = NULL;
  for (GList *t = tracks; t; t = t->next)
    if (!VOK_IS_SOURCE (child) || check_source (clip, VOK_TRACK (t->data), NULL))
      kept = g_list_append (kept, t->data);
  return kept;
}

/* A copy of @child in @track, a new child of the clip right behind @child;
 * the copy enters its track before the clip, so that it is not placed
 * again.  NULL when the track refuses it. */
static VOKTrackElement *
add_copy_in_track (VOKClip *clip, VOKTrackElement *child, VOKTrack *track)
{
  VOKTrackElement *copy = _vok_track_element_copy (child);
  if (!vok_track_add_element (track, copy))
    return NULL;
  vok_container_add (VOK_CONTAINER (clip), VOK_TIMELINE_ELEMENT (copy));
  _vok_container_move_child (VOK_CONTAINER (clip), VOK_TIMELINE_ELEMENT (copy),
      position_among_others (clip, child, copy) + 1);
  _vok_clip_update_children_priorities (clip);
  return copy;
}

/* @child goes to the first track, a copy of it to each further one. */
static void
place_with_copies (VOKClip *clip, VOKTrackElement *child, GList *tracks)
{
  if (!tracks)
    return;
  vok_track_add_element (VOK_TRACK (tracks->data), child);
  for (GList *t = tracks->next; t; t = t->next)
    add_copy_in_track (clip, child, VOK_TRACK (t->data));
}

static void
place_selected (VOKClip *clip, VOKTrackElement *child, GList *defaults)
{
  GList *chosen = _vok_timeline_select_tracks (VOK_TIMELINE_ELEMENT_TIMELINE (clip), clip, child, defaults);
  GList *possible = tracks_keeping_overlap_rule (clip, child, chosen);
  place_with_copies (clip, child, possible);
  g_list_free (possible);
  g_list_free (chosen);
}

/* An effect working on any media goes with the video by default. */
static void
place_effect (VOKClip *clip, VOKTrackElement *effect)
{
  VOKTrackType type = type_of (effect);
  GList *defaults = tracks_with_core_of_type (clip, type == VOK_TRACK_TYPE_UNKNOWN ? VOK_TRACK_TYPE_VIDEO : type);
  place_selected (clip, effect, defaults);
  g_list_free (defaults);
}

VOKTrackElement *
_vok_clip_new_core_child (VOKClip *clip, VOKTrackType type)
{
  VOKClipClass *klass = VOK_CLIP_GET_CLASS (clip);
  VOKTrackElement *child = klass->create_track_element ? klass->create_track_element (clip, type) : NULL;

  if (!child)
    return NULL;
  _vok_track_element_set_core (child, TRUE);
  _vok_timeline_element_store_time (VOK_TIMELINE_ELEMENT (child), VOK_TIME_MAX_DURATION,
      get_priv (clip)->asset_max_duration);
  if (!vok_container_add (VOK_CONTAINER (clip), VOK_TIMELINE_ELEMENT (child)))
    return NULL;
  return child;
}

static const VOKTrackType media_types[] = {VOK_TRACK_TYPE_AUDIO, VOK_TRACK_TYPE_VIDEO, VOK_TRACK_TYPE_TEXT};

/* Automatic transitions get their one element from their layer. */
static void
place_core_children (VOKClip *clip, VOKTimeline *timeline)
{
  if (_vok_transition_clip_is_automatic (clip))
    return;
  for (VOKTrackType type : media_types) {
    if (!(get_priv (clip)->supported_formats & type))
      continue;
    GList *tracks = _vok_timeline_tracks_of_type (timeline, type);
    if (tracks) {
      /* Content already in a track, as after an ungroup, stays as it is. */
      VOKTrackElement *child = trackless_core_of_type (clip, type);
      if (!child && !has_core_of_type (clip, type))
        child = _vok_clip_new_core_child (clip, type);
      if (child)
        place_selected (clip, child, tracks);
    }
    g_list_free (tracks);
  }
}

/* Each child whose track was given enters it: the cores first, for the
 * effects to go on top of them. */
static void
place_in_given_tracks (VOKClip *clip)
{
  GHashTable *tracks = get_priv (clip)->join_tracks;
  get_priv (clip)->join_tracks = NULL;
  for (bool cores : {true, false})
    for (GList *l = VOK_CONTAINER_CHILDREN (clip); l; l = l->next)
      if ((is_core (l->data) != FALSE) == cores && !track_of (l->data))
        if (gpointer track = g_hash_table_lookup (tracks, l->data))
          vok_track_add_element (VOK_TRACK (track), VOK_TRACK_ELEMENT (l->data));
  g_hash_table_unref (tracks);
}

void
_vok_clip_join_in_tracks (VOKClip *clip, GHashTable *tracks)
{
  VOKClipPrivate *priv = get_priv (clip);
  if (priv->join_tracks)
    g_hash_table_unref (priv->join_tracks);
  priv->join_tracks = tracks;
}

static void
place_children (VOKClip *clip, VOKTimeline *timeline)
{
  if (get_priv (clip)->join_tracks) {
    place_in_given_tracks (clip);
    return;
  }
  place_core_children (clip, timeline);

  GList *effects = trackless_effects (clip);
  for (GList *l = effects; l; l = l->next)
    place_effect (clip, VOK_TRACK_ELEMENT (l->data));
  g_list_free (effects);
}

void
_vok_clip_set_paste_layer (VOKClip *copy, VOKLayer *layer)
{
  g_weak_ref_set (&get_priv (copy)->paste_layer, layer);
}

VOKLayer *
_vok_clip_get_paste_layer (VOKClip *copy)
{
  return VOK_LAYER (g_weak_ref_get (&get_priv (copy)->paste_layer));
}

void
_vok_clip_mark_piece (VOKClip *piece)
{
  get_priv (piece)->piece = TRUE;
}

gboolean
_vok_clip_take_piece_mark (VOKClip *clip)
{
  gboolean piece = get_priv (clip)->piece;
  get_priv (clip)->piece = FALSE;
  return piece;
}

void
_vok_clip_join_timeline (VOKClip *clip, VOKTimeline *timeline)
{
  _vok_timeline_element_write_timeline (VOK_TIMELINE_ELEMENT (clip), timeline);
  if (_vok_clip_is_held (clip)) {
    _vok_edit_model_enter_clip (clip, _vok_clip_describe (clip));
    /* Now, not at the next snapping edit, which would then read every
     * clip of a timeline just built. */
    _vok_edit_read_snap_points (clip);
  }
  placing_children (clip, [=] { place_children (clip, timeline); });
}

/* The children in tracks, top effects before the core children they sit
 * on. */
static std::vector<VOKTrackElement *>
children_in_tracks (VOKClip *clip)
{
  std::vector<VOKTrackElement *> placed;
  for (bool effects : {true, false})
    for (GList *l = VOK_CONTAINER_CHILDREN (clip); l; l = l->next)
      if (track_of (l->data) && (is_effect (l->data) != FALSE) == effects)
        placed.push_back (VOK_TRACK_ELEMENT (l->data));
  return placed;
}

void
_vok_clip_leave_timeline (VOKClip *clip)
{
  VOKTimeline *timeline = VOK_TIMELINE_ELEMENT_TIMELINE (clip);

  /* The children leave their tracks while the model still holds the clip,
   * so that its content and duration limit follow them in one plan. */
  if (_vok_clip_plans_tracks (clip)) {
    vok::core::Plan plan = vok::core::plan_leaving_tracks (_vok_timeline_get_edit_model (timeline),
        _vok_edit_model_id (clip));
    if (!plan.tracks.empty ())
      _vok_timeline_apply (timeline, plan);
  } else
    leave_tracks_alone (children_in_tracks (clip));
  if (timeline)
    _vok_edit_model_remove_clip (timeline, clip);
  _vok_timeline_element_write_timeline (VOK_TIMELINE_ELEMENT (clip), NULL);
}

void
_vok_clip_fill_new_track (VOKClip *clip, VOKTrack *track)
{
  VOKTrackType type = vok_track_get_track_type (track);

  if (!VOK_TIMELINE_ELEMENT_TIMELINE (clip) || !(get_priv (clip)->supported_formats & type) ||
      _vok_transition_clip_is_automatic (clip))
    return;
  VOKTrackElement *child = trackless_core_of_type (clip, type);
  if (!child && !has_core_of_type (clip, type))
    child = _vok_clip_new_core_child (clip, type);
  if (!child)
    return;

  GList *defaults = g_list_append (NULL, track);
  GList *chosen = _vok_timeline_select_tracks (VOK_TIMELINE_ELEMENT_TIMELINE (clip), clip, child, defaults);
  if (g_list_find (chosen, track))
    placing_children (clip, [=] {
      vok_track_add_element (track, child);
      GList *effects = trackless_effects (clip);
      for (GList *l = effects; l; l = l->next)
        if (type_of (l->data) & type)
          vok_track_add_element (track, VOK_TRACK_ELEMENT (l->data));
      g_list_free (effects);
    });
  g_list_free (chosen);
  g_list_free (defaults);
}

/* Layers. */

gboolean
_vok_clip_write_layer (VOKClip *clip, VOKLayer *layer)
{
  VOKClipPrivate *priv = get_priv (clip);
  if (priv->layer == layer)
    return FALSE;
  priv->layer = layer;
  _vok_clip_update_children_priorities (clip);
  return TRUE;
}

void
_vok_clip_notify_layer (VOKClip *clip)
{
  g_object_notify_by_pspec (G_OBJECT (clip), properties[PROP_LAYER]);
}

void
_vok_clip_set_layer (VOKClip *clip, VOKLayer *layer)
{
  if (_vok_clip_write_layer (clip, layer))
    _vok_clip_notify_layer (clip);
}

VOKLayer *
_vok_clip_peek_layer (VOKClip *clip)
{
  return get_priv (clip)->layer;
}

void
_vok_clip_fetch (VOKClip *clip)
{
  _vok_timeline_element_fetch (clip);
  __builtin_prefetch (get_priv (clip), 1);
}

std::optional<vok::core::ClipStack::Handle> &
_vok_clip_stack_place (VOKClip *clip)
{
  return get_priv (clip)->stack_place;
}

/* The tracks a clip new to the timeline would put its sources in: its
 * core children go to every track of their type unless a handler chooses.
 * Only source clips bring sources. */
static std::vector<vok::core::TrackId>
predicted_source_tracks (VOKClip *clip, VOKTimeline *timeline)
{
  std::vector<vok::core::TrackId> tracks;
  if (!VOK_CLIP_GET_CLASS (clip)->brings_sources || _vok_timeline_has_track_selector (timeline))
    return tracks;
  for (VOKTrackType type : media_types) {
    if (!(get_priv (clip)->supported_formats & type))
      continue;
    GList *of_type = _vok_timeline_tracks_of_type (timeline, type);
    for (GList *t = of_type; t; t = t->next)
      tracks.push_back (_vok_edit_model_id (t->data));
    g_list_free (of_type);
  }
  return tracks;
}

static gboolean
has_tracks_of_type (VOKTimeline *timeline, VOKTrackType type)
{
  GList *tracks = _vok_timeline_tracks_of_type (timeline, type);
  g_list_free (tracks);
  return tracks != NULL;
}

/* The duration a clip new to the timeline keeps there: its content cuts it
 * once its effects and the core children it would make are in tracks (one
 * per media type is enough for the limit; a made core's id is its type). */
static GstClockTime
joining_duration (VOKClip *clip, VOKTimeline *timeline)
{
  vok::core::ClipContent content = describe_content (clip, NULL, NULL);
  auto media_of = [] (VOKTrackType type) { return type == VOK_TRACK_TYPE_UNKNOWN ? VOK_TRACK_TYPE_VIDEO : type; };

  for (vok::core::ChildContent &child : content.children) {
    VOKTrackType type = media_of (type_of (_vok_edit_model_object (child.id)));
    if (child.track == vok::core::kNoTrack && has_tracks_of_type (timeline, type))
      child.track = type;
  }
  for (VOKTrackType type : media_types) {
    if (!(get_priv (clip)->supported_formats & type) || has_core_of_type (clip, type) ||
        !has_tracks_of_type (timeline, type))
      continue;
    vok::core::ChildContent core;
    core.id = core.track = type;
    core.core = core.internal = true;
    core.priority = count_effects (clip);
    core.max_duration = to_core_time (get_priv (clip)->asset_max_duration);
    content = vok::core::with_child (content, core).content;
  }
  vok::core::Time limit = vok::core::duration_limit (content);
  GstClockTime duration = VOK_TIMELINE_ELEMENT (clip)->duration;
  return limit < duration ? limit : duration;
}

/* Would @layer of @timeline take the clip with its sources in @tracks,
 * lasting @duration there? */
static gboolean
check_join (VOKTimeline *timeline, VOKClip *clip, VOKLayer *layer, const std::vector<vok::core::TrackId> &tracks,
    GstClockTime duration, GError **error)
{
  vok::core::Element candidate = _vok_clip_describe (clip);
  candidate.duration = duration;
  candidate.layer = _vok_edit_model_id (layer);
  candidate.source_tracks = tracks;
  return _vok_edit_model_check (timeline, candidate, error);
}

gboolean
_vok_clip_can_join_layer (VOKClip *clip, VOKLayer *layer, GError **error)
{
  VOKTimeline *timeline = layer->timeline;
  if (!timeline)
    return TRUE;
  if (VOK_TIMELINE_ELEMENT_TIMELINE (clip) == timeline) {
    const vok::core::Element *held = held_element (clip);
    return check_join (timeline, clip, layer, held ? held->source_tracks : std::vector<vok::core::TrackId> (),
        VOK_TIMELINE_ELEMENT (clip)->duration, error);
  }
  return check_join (timeline, clip, layer, predicted_source_tracks (clip, timeline), joining_duration (clip, timeline),
      error);
}

/* Object. */

static void
vok_clip_set_property (GObject *object, guint property_id, const GValue *value, GParamSpec *pspec)
{
  switch (property_id) {
    case PROP_SUPPORTED_FORMATS:
      vok_clip_set_supported_formats (VOK_CLIP (object), (VOKTrackType) g_value_get_flags (value));
      break;
    default:
      G_OBJECT_WARN_INVALID_PROPERTY_ID (object, property_id, pspec);
  }
}

static void
vok_clip_get_property (GObject *object, guint property_id, GValue *value, GParamSpec *pspec)
{
  VOKClipPrivate *priv = get_priv (VOK_CLIP (object));

  switch (property_id) {
    case PROP_LAYER:
      g_value_set_object (value, priv->layer);
      break;
    case PROP_SUPPORTED_FORMATS:
      g_value_set_flags (value, priv->supported_formats);
      break;
    case PROP_DURATION_LIMIT:
      g_value_set_uint64 (value, vok_clip_get_duration_limit (VOK_CLIP (object)));
      break;
    default:
      G_OBJECT_WARN_INVALID_PROPERTY_ID (object, property_id, pspec);
  }
}

static GList *
ungroup (VOKContainer *container, gboolean recursive)
{
  return _vok_clip_grouping_split (VOK_CLIP (container));
}

/* Clips that were one clip become one again; any others form a group. */
static VOKContainer *
group_containers (GList *containers)
{
  if (_vok_clip_grouping_can_merge (containers))
    return VOK_CONTAINER (_vok_clip_grouping_merge (containers));
  return VOK_CONTAINER (_vok_group_gather (containers));
}

static void
vok_clip_finalize (GObject *object)
{
  VOKClipPrivate *priv = get_priv (VOK_CLIP (object));
  g_weak_ref_clear (&priv->paste_layer);
  if (priv->join_tracks)
    g_hash_table_unref (priv->join_tracks);
  priv->~VOKClipPrivate ();
  G_OBJECT_CLASS (vok_clip_parent_class)->finalize (object);
}

static void
vok_clip_class_init (VOKClipClass *klass)
{
  GObjectClass *object_class = G_OBJECT_CLASS (klass);
  VOKTimelineElementClass *element_class = VOK_TIMELINE_ELEMENT_CLASS (klass);
  VOKContainerClass *container_class = VOK_CONTAINER_CLASS (klass);

  object_class->set_property = vok_clip_set_property;
  object_class->get_property = vok_clip_get_property;
  object_class->finalize = vok_clip_finalize;
  element_class->set_start = set_start;
  element_class->set_inpoint = set_inpoint;
  element_class->set_duration = set_duration;
  element_class->set_max_duration = set_max_duration;
  element_class->get_layer_priority = get_layer_priority;
  /* A clip mirrors its children's properties in its own registry. */
  element_class->list_children_properties = _vok_children_properties_list;
  element_class->lookup_child = _vok_children_properties_lookup;
  container_class->add_child = add_child;
  container_class->child_was_added = child_was_added;
  container_class->remove_child = remove_child;
  container_class->child_was_removed = child_was_removed;
  container_class->ungroup = ungroup;
  container_class->group = group_containers;

  /**
   * VOKClip:layer:
   * The layer holding the clip, or NULL.
   */
  properties[PROP_LAYER] = g_param_spec_object ("layer", "Layer", "The layer holding the clip", VOK_TYPE_LAYER,
      (GParamFlags) (G_PARAM_READABLE | G_PARAM_STATIC_STRINGS));
  /**
   * VOKClip:supported-formats:
   * The track types the clip makes core children for.
   */
  properties[PROP_SUPPORTED_FORMATS] = g_param_spec_flags ("supported-formats", "Supported formats",
      "Track types the clip makes content for", VOK_TYPE_TRACK_TYPE,
      (VOKTrackType) (VOK_TRACK_TYPE_AUDIO | VOK_TRACK_TYPE_VIDEO),
      (GParamFlags) (G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS | G_PARAM_EXPLICIT_NOTIFY));
  /**
   * VOKClip:duration-limit:
   * The longest duration the clip's content allows: the least of
   * (max-duration - in-point) over the children that are active, in a track
   * and have a max-duration, or GST_CLOCK_TIME_NONE when none does or the
   * clip is in no layer.  A change that brings it below the duration cuts
   * the clip and all its children to it.
   */
  properties[PROP_DURATION_LIMIT] = g_param_spec_uint64 ("duration-limit", "Duration limit",
      "The longest duration the content allows", 0, G_MAXUINT64, GST_CLOCK_TIME_NONE,
      (GParamFlags) (G_PARAM_READABLE | G_PARAM_STATIC_STRINGS | G_PARAM_EXPLICIT_NOTIFY));
  g_object_class_install_properties (object_class, N_PROPERTIES, properties);
}

static void
vok_clip_init (VOKClip *self)
{
  new (get_priv (self)) VOKClipPrivate ();
  g_weak_ref_init (&get_priv (self)->paste_layer, NULL);
  get_priv (self)->supported_formats = (VOKTrackType) (VOK_TRACK_TYPE_AUDIO | VOK_TRACK_TYPE_VIDEO);
  get_priv (self)->asset_max_duration = GST_CLOCK_TIME_NONE;
  VOK_CONTAINER_HEIGHT (self) = vok::core::clip_height (0);
}

/**
 * vok_clip_get_layer:
 * @clip: a #VOKClip
 *
 * Returns: (transfer full) (nullable): the layer holding the clip, a new
 * reference, or NULL.
 */
VOKLayer *
vok_clip_get_layer (VOKClip *clip)
{
  g_return_val_if_fail (VOK_IS_CLIP (clip), NULL);
  VOKLayer *layer = get_priv (clip)->layer;
  return layer ? VOK_LAYER (gst_object_ref (layer)) : NULL;
}

/**
 * vok_clip_move_to_layer:
 * @clip: a #VOKClip
 * @layer: (transfer none): the layer to move to
 *
 * vok_clip_move_to_layer_full() without an error.
 *
 * Returns: TRUE when moved, or when the clip is in @layer already.
 */
gboolean
vok_clip_move_to_layer (VOKClip *clip, VOKLayer *layer)
{
  return vok_clip_move_to_layer_full (clip, layer, NULL);
}

/**
 * vok_clip_move_to_layer_full:
 * @clip: a #VOKClip
 * @layer: (transfer none): the layer to move to
 * @error: (optional): the refusal's reason
 *
 * Within the clip's timeline the move is an edit: a member takes its whole
 * group along, by the same number of layers, and the overlap rule must hold
 * where the clips land.
 *
 * Returns: TRUE when moved, or when the clip is in @layer already; FALSE for
 * a clip in no layer or a refused move (with @error set).
 */
gboolean
vok_clip_move_to_layer_full (VOKClip *clip, VOKLayer *layer, GError **error)
{
  g_return_val_if_fail (VOK_IS_CLIP (clip), FALSE);
  g_return_val_if_fail (VOK_IS_LAYER (layer), FALSE);

  VOKLayer *current = get_priv (clip)->layer;
  if (current == layer)
    return TRUE;
  if (!current)
    return FALSE;
  /* Within its timeline the move is an edit; a member takes its whole group
   * along, by the same number of layers. */
  VOKTimelineElement *self = VOK_TIMELINE_ELEMENT (clip);
  if (layer->timeline == self->timeline && _vok_clip_is_held (clip))
    return _vok_edit (self, vok_layer_get_priority (layer), VOK_EDIT_MODE_NORMAL, VOK_EDGE_NONE, self->start, FALSE,
        error);
  /* Elsewhere the clip leaves its layer for the other, and comes back when
   * the other refuses it. */
  gst_object_ref (clip);
  vok_layer_remove_clip (current, clip);
  gboolean moved = vok_layer_add_clip_full (layer, clip, error);
  if (!moved)
    vok_layer_add_clip (current, clip);
  gst_object_unref (clip);
  return moved;
}

/**
 * vok_clip_get_supported_formats:
 * @clip: a #VOKClip
 *
 * Returns: the track types the clip makes core children for.
 */
VOKTrackType
vok_clip_get_supported_formats (VOKClip *clip)
{
  g_return_val_if_fail (VOK_IS_CLIP (clip), VOK_TRACK_TYPE_UNKNOWN);
  return get_priv (clip)->supported_formats;
}

/**
 * vok_clip_set_supported_formats:
 * @clip: a #VOKClip
 * @supported_formats: the track types the clip makes core children for
 */
void
vok_clip_set_supported_formats (VOKClip *clip, VOKTrackType supported_formats)
{
  g_return_if_fail (VOK_IS_CLIP (clip));
  VOKClipPrivate *priv = get_priv (clip);
  if (priv->supported_formats == supported_formats)
    return;
  priv->supported_formats = supported_formats;
  g_object_notify_by_pspec (G_OBJECT (clip), properties[PROP_SUPPORTED_FORMATS]);
}

static gboolean
child_matches (gpointer child, VOKTrack *track, VOKTrackType track_type, GType type)
{
  if (type != G_TYPE_NONE && !g_type_is_a (G_OBJECT_TYPE (child), type))
    return FALSE;
  if (!track && track_type == VOK_TRACK_TYPE_UNKNOWN)
    return TRUE;
  return (track && track_of (child) == track) ||
      (track_type != VOK_TRACK_TYPE_UNKNOWN && (type_of (child) & track_type));
}

/**
 * vok_clip_find_track_element:
 * @clip: a #VOKClip
 * @track: (transfer none) (nullable): the track the child must be in, or NULL
 *   for any
 * @type: the child's type, or G_TYPE_NONE for any
 *
 * Returns: (transfer full) (nullable): the first matching child, a new
 * reference, or NULL.
 */
VOKTrackElement *
vok_clip_find_track_element (VOKClip *clip, VOKTrack *track, GType type)
{
  g_return_val_if_fail (VOK_IS_CLIP (clip), NULL);

  for (GList *l = VOK_CONTAINER_CHILDREN (clip); l; l = l->next)
    if (child_matches (l->data, track, VOK_TRACK_TYPE_UNKNOWN, type))
      return VOK_TRACK_ELEMENT (g_object_ref (l->data));
  return NULL;
}

/**
 * vok_clip_find_track_elements:
 * @clip: a #VOKClip
 * @track: (transfer none) (nullable): a track the children may be in
 * @track_type: track types the children may carry, or VOK_TRACK_TYPE_UNKNOWN
 * @type: the children's type, or G_TYPE_NONE for any
 *
 * A child matches when it is of @type and in @track or of @track_type (any
 * child when both are unset).
 *
 * Returns: (transfer full) (element-type VOKTrackElement): the matching
 * children, each with a new reference.
 */
GList *
vok_clip_find_track_elements (VOKClip *clip, VOKTrack *track, VOKTrackType track_type, GType type)
{
  g_return_val_if_fail (VOK_IS_CLIP (clip), NULL);

  GList *found = NULL;
  for (GList *l = VOK_CONTAINER_CHILDREN (clip); l; l = l->next)
    if (child_matches (l->data, track, track_type, type))
      found = g_list_append (found, g_object_ref (l->data));
  return found;
}

/**
 * vok_clip_get_top_effects:
 * @clip: a #VOKClip
 *
 * Returns: (transfer full) (element-type VOKBaseEffect): the top effects in
 * index order, each with a new reference.
 */
GList *
vok_clip_get_top_effects (VOKClip *clip)
{
  g_return_val_if_fail (VOK_IS_CLIP (clip), NULL);

  GList *effects = NULL;
  for (GList *l = VOK_CONTAINER_CHILDREN (clip); l; l = l->next)
    if (is_effect (l->data))
      effects = g_list_append (effects, g_object_ref (l->data));
  return effects;
}

/**
 * vok_clip_get_top_effect_index:
 * @clip: a #VOKClip
 * @effect: (transfer none): a top effect of the clip
 *
 * Returns: the effect's index among the top effects, 0 on top, or -1.
 */
gint
vok_clip_get_top_effect_index (VOKClip *clip, VOKBaseEffect *effect)
{
  g_return_val_if_fail (VOK_IS_CLIP (clip), -1);

  gint index = 0;
  for (GList *l = VOK_CONTAINER_CHILDREN (clip); l; l = l->next) {
    if (l->data == (gpointer) effect)
      return index;
    index += is_effect (l->data);
  }
  return -1;
}

/**
 * vok_clip_get_top_effect_position:
 * @clip: a clip
 * @effect: one of @clip's top effects
 *
 * The same as vok_clip_get_top_effect_index(), under its older name.
 *
 * Returns: the index of @effect, 0 nearest the output, or -1 when it is not
 * a top effect of @clip.
 */
gint
vok_clip_get_top_effect_position (VOKClip *clip, VOKBaseEffect *effect)
{
  return vok_clip_get_top_effect_index (clip, effect);
}

/**
 * vok_clip_set_top_effect_index:
 * @clip: a #VOKClip
 * @effect: (transfer none): a top effect of the clip
 * @newindex: its new index
 *
 * Returns: TRUE when moved; FALSE for an effect not on the clip or an index
 * past the last effect.
 */
gboolean
vok_clip_set_top_effect_index (VOKClip *clip, VOKBaseEffect *effect, guint newindex)
{
  return vok_clip_set_top_effect_index_full (clip, effect, newindex, NULL);
}

static VOKContentRule
unchanged_rule (void)
{
  return [] (vok::core::ClipContent c) { return vok::core::ContentResult{std::move (c)}; };
}

/**
 * vok_clip_set_top_effect_index_full:
 * @clip: a #VOKClip
 * @effect: (transfer none): a top effect of the clip
 * @newindex: its new index
 * @error: (optional): where to tell why the move is refused
 *
 * Moving a time effect changes which children it speeds up, and so the
 * clip's duration limit: a move whose limit would cut the clip into an
 * invalid overlap is refused with %VOK_ERROR_INVALID_OVERLAP_IN_TRACK.
 *
 * Returns: TRUE when moved; FALSE for an effect not on the clip, an index
 * past the last effect, or a refused move.
 */
gboolean
vok_clip_set_top_effect_index_full (VOKClip *clip, VOKBaseEffect *effect, guint newindex, GError **error)
{
  g_return_val_if_fail (VOK_IS_CLIP (clip), FALSE);

  gint index = vok_clip_get_top_effect_index (clip, effect);
  if (index < 0 || newindex >= count_effects (clip))
    return FALSE;
  _vok_container_move_child (VOK_CONTAINER (clip), VOK_TIMELINE_ELEMENT (effect), newindex);
  if (!content_change_allowed (clip, unchanged_rule (), error)) {
    _vok_container_move_child (VOK_CONTAINER (clip), VOK_TIMELINE_ELEMENT (effect), index);
    return FALSE;
  }
  change_content (clip, unchanged_rule (), NULL);
  _vok_clip_update_children_priorities (clip);
  return TRUE;
}

/* A track that @effect would enter once in @clip: one holding a core child
 * of its kind. */
static VOKTrack *
track_for_effect (VOKClip *clip, VOKTrackElement *effect)
{
  GList *tracks = tracks_with_core_of_type (clip, type_of (effect));
  VOKTrack *track = tracks ? VOK_TRACK (tracks->data) : NULL;
  g_list_free (tracks);
  return track;
}

/**
 * vok_clip_add_top_effect:
 * @clip: a #VOKClip
 * @effect: (transfer floating): an effect in no clip
 * @index: its top-effect index; -1 or past the end appends it
 * @error: (optional): where to tell why the effect is refused
 *
 * An effect that would bring the clip's duration limit down so far that
 * the clip would be cut into an invalid overlap is refused with
 * %VOK_ERROR_INVALID_OVERLAP_IN_TRACK, leaving the clip as it was.
 *
 * Returns: TRUE when added.
 */
gboolean
vok_clip_add_top_effect (VOKClip *clip, VOKBaseEffect *effect, gint index, GError **error)
{
  g_return_val_if_fail (VOK_IS_CLIP (clip), FALSE);
  g_return_val_if_fail (VOK_IS_BASE_EFFECT (effect), FALSE);

  VOKTimelineElement *child = VOK_TIMELINE_ELEMENT (effect);
  gst_object_ref_sink (effect);
  gboolean added = vok_container_add (VOK_CONTAINER (clip), child);
  if (added && _vok_clip_is_held (clip) && !track_of (effect)) {
    VOKTrack *track = track_for_effect (clip, VOK_TRACK_ELEMENT (effect));
    if (track && !_vok_clip_child_may_enter_track (clip, VOK_TRACK_ELEMENT (effect), track, error)) {
      vok_container_remove (VOK_CONTAINER (clip), child);
      added = FALSE;
    }
  }
  guint last = count_effects (clip) - 1;
  if (added && index >= 0 && (guint) index < last && !vok_clip_set_top_effect_index_full (clip, effect, index, error)) {
    vok_container_remove (VOK_CONTAINER (clip), child);
    added = FALSE;
  }
  gst_object_unref (effect);
  return added;
}

/**
 * vok_clip_remove_top_effect:
 * @clip: a #VOKClip
 * @effect: (transfer none): a top effect of the clip
 * @error: (optional): where to tell why the removal is refused
 *
 * Removing an effect may lower the clip's duration limit (a time effect
 * slowing what plays below it); a removal whose limit would cut the clip
 * into an invalid overlap is refused with %VOK_ERROR_INVALID_OVERLAP_IN_TRACK.
 *
 * Returns: TRUE when removed.
 */
gboolean
vok_clip_remove_top_effect (VOKClip *clip, VOKBaseEffect *effect, GError **error)
{
  g_return_val_if_fail (VOK_IS_CLIP (clip), FALSE);

  if (vok_clip_get_top_effect_index (clip, effect) < 0)
    return FALSE;
  /* The container's own check refuses without a reason to give. */
  if (_vok_clip_plans_tracks (clip)) {
    vok::core::PlanResult result = removal_plan (clip, VOK_TRACK_ELEMENT (effect));
    if (!result.accepted ())
      return _vok_edit_apply (VOK_TIMELINE_ELEMENT (clip), result, error);
  }
  return vok_container_remove (VOK_CONTAINER (clip), VOK_TIMELINE_ELEMENT (effect));
}

static gboolean
has_core_in_track (VOKClip *clip, VOKTrack *track)
{
  for (GList *l = VOK_CONTAINER_CHILDREN (clip); l; l = l->next)
    if (is_core (l->data) && track_of (l->data) == track)
      return TRUE;
  return FALSE;
}

/**
 * vok_clip_add_child_to_track:
 * @clip: a #VOKClip
 * @child: (transfer none): a child of the clip
 * @track: (transfer none): a track of the clip's timeline
 * @error: (optional): the refusal's reason
 *
 * A child in no track goes itself; one in another track sends a copy, a new
 * child of the clip; a source only where it keeps the overlap rule, an effect
 * only where the clip's content is.
 *
 * Returns: (transfer none) (nullable): the element now in @track (@child or
 * its copy), held by the clip, or NULL when refused.
 */
VOKTrackElement *
vok_clip_add_child_to_track (VOKClip *clip, VOKTrackElement *child, VOKTrack *track, GError **error)
{
  g_return_val_if_fail (VOK_IS_CLIP (clip), NULL);
  g_return_val_if_fail (VOK_IS_TRACK_ELEMENT (child), NULL);
  g_return_val_if_fail (VOK_IS_TRACK (track), NULL);
  g_return_val_if_fail (error == NULL || *error == NULL, NULL);

  VOKTimeline *timeline = VOK_TIMELINE_ELEMENT_TIMELINE (clip);
  if (VOK_TIMELINE_ELEMENT_PARENT (child) != VOK_TIMELINE_ELEMENT (clip) || !timeline ||
      vok_track_get_timeline (track) != timeline || track_of (child) == track ||
      (is_effect (child) && !has_core_in_track (clip, track))) {
    GST_INFO_OBJECT (clip, "not placing %s in %" GST_PTR_FORMAT, VOK_TIMELINE_ELEMENT_NAME (child), track);
    return NULL;
  }
  if (VOK_IS_SOURCE (child) && !check_source (clip, track, error))
    return NULL;
  if (!track_of (child))
    return vok_track_add_element_full (track, child, error) ? child : NULL;
  return add_copy_in_track (clip, child, track);
}
