/* VOKLayer: one level of a timeline's stack of clips.
 *
 * A layer owns one reference to each of its clips and sinks the floating
 * reference of a clip it takes.  Clips stack inside the layer by start, and
 * the layer's priority places the whole layer in the engine.  The layer
 * keeps its clips in stacking order (vok::core::ClipStack), so that a clip's
 * new start rewrites only the priorities between its old and its new place
 * and an added clip costs O(log n).  A layer can be filled before it belongs
 * to a timeline; joining one places its clips into the timeline's tracks.
 */
#include "vok-layer.h"
#include "vok-layer-private.h"
#include "vok-meta-container.h"
#include "vok-clip-private.h"
#include "vok-timeline-edit-model-private.h"
#include "vok-timeline-applier-private.h"
#include "vok-auto-transitions-private.h"
#include "vok-transition-clip.h"
#include "vok-transition-clip-private.h"
#include "vok-timeline-element-private.h"
#include "vok-asset.h"
#include "vok-timeline.h"
#include "core/priorities.h"

#include <vector>

GST_DEBUG_CATEGORY_STATIC (vok_layer_debug);
#define GST_CAT_DEFAULT vok_layer_debug

struct _VOKLayerPrivate {
  guint priority;              /* place of the layer in the timeline's stack */
  vok::core::ClipStack *stack; /* the clips, each holding a reference; owned */
  gboolean auto_transition;    /* whether overlaps get transitions */
};

enum {
  PROP_0,
  PROP_PRIORITY,
  PROP_AUTO_TRANSITION,
  N_PROPERTIES
};

static GParamSpec *properties[N_PROPERTIES];

enum {
  SIGNAL_CLIP_ADDED,
  SIGNAL_CLIP_REMOVED,
  N_SIGNALS
};

static guint signals[N_SIGNALS];

G_DEFINE_TYPE_WITH_CODE (VOKLayer, vok_layer, G_TYPE_INITIALLY_UNOWNED,
    G_ADD_PRIVATE (VOKLayer)
    G_IMPLEMENT_INTERFACE (VOK_TYPE_META_CONTAINER, NULL)
    GST_DEBUG_CATEGORY_INIT (vok_layer_debug, "voklayer", 0, "vok layers"));

static vok::core::ClipStack::Id
id_of (VOKClip *clip)
{
  return (vok::core::ClipStack::Id) (guintptr) clip;
}

static VOKClip *
clip_of (vok::core::ClipStack::Id id)
{
  return VOK_CLIP ((gpointer) (guintptr) id);
}

/* Transition clips sit above the clips they blend and take no stacking
 * place of their own; a piece split off a clip may share its place. */
static void
place (VOKLayer *layer, VOKClip *clip, gboolean piece)
{
  gboolean stacked = !VOK_IS_TRANSITION_CLIP (clip);
  if (!stacked)
    _vok_timeline_element_write_priority (VOK_TIMELINE_ELEMENT (clip), 0);
  /* Brings the clip's height up to date with its effects. */
  _vok_clip_update_children_priorities (clip);
  VOKTimelineElement *element = VOK_TIMELINE_ELEMENT (clip);
  if (piece && stacked)
    _vok_clip_stack_place (clip) = layer->priv->stack->place_piece (id_of (clip), element->start,
        VOK_TIMELINE_ELEMENT_END (element), VOK_CONTAINER_HEIGHT (clip));
  else
    _vok_clip_stack_place (clip) = layer->priv->stack->place (id_of (clip), element->start,
        VOK_TIMELINE_ELEMENT_END (element), VOK_CONTAINER_HEIGHT (clip), stacked);
}

/* The clip leaves the layer's stacking order. */
static void
unplace (VOKLayer *layer, VOKClip *clip)
{
  layer->priv->stack->remove (id_of (clip));
  _vok_clip_stack_place (clip).reset ();
}

void
_vok_layer_place_clip (VOKLayer *layer, VOKClip *clip)
{
  place (layer, clip, FALSE);
}

void
_vok_layer_place_moved_clip (VOKLayer *layer, VOKClip *clip)
{
  /* A clip has a place only in the layer holding it; one still joining
   * the timeline has none yet. */
  std::optional<vok::core::ClipStack::Handle> &place = _vok_clip_stack_place (clip);
  if (!place)
    return;
  VOKTimelineElement *element = VOK_TIMELINE_ELEMENT (clip);
  layer->priv->stack->move (*place, element->start, VOK_TIMELINE_ELEMENT_END (element), VOK_CONTAINER_HEIGHT (clip));
}

void
_vok_layer_restack (VOKLayer *layer)
{
  for (const auto &[id, priority] : layer->priv->stack->restack ()) {
    _vok_timeline_element_write_priority (VOK_TIMELINE_ELEMENT (clip_of (id)), priority);
    _vok_clip_update_children_priorities (clip_of (id));
  }
}

/* A change of a held clip's start or height is a plan, whose applier
 * restacks the layer.  No plan restacks a clip in a layer outside a
 * timeline, nor an automatic transition: the layer watches those itself.
 * Only those are watched, since a handler makes every notification of its
 * clip cost a signal emission. */
static gboolean
watched (VOKLayer *layer, VOKClip *clip)
{
  return !layer->timeline || _vok_transition_clip_is_automatic (clip);
}

static void
clip_changed (VOKClip *clip, GParamSpec *pspec, VOKLayer *layer)
{
  const gchar *name = g_param_spec_get_name (pspec);
  if (!g_str_equal (name, "start") && !g_str_equal (name, "height"))
    return;
  _vok_layer_place_clip (layer, clip);
  _vok_layer_restack (layer);
}

static void
watch_clip (VOKLayer *layer, VOKClip *clip, gboolean watch)
{
  g_signal_handlers_disconnect_by_func (clip, (gpointer) clip_changed, layer);
  if (watch)
    g_signal_connect (clip, "notify", G_CALLBACK (clip_changed), layer);
}

static void
hold_clip (VOKLayer *layer, VOKClip *clip)
{
  watch_clip (layer, clip, watched (layer, clip));
}

static void
release_clip (VOKLayer *layer, VOKClip *clip)
{
  watch_clip (layer, clip, FALSE);
}

/* Calls @visit on each clip the layer holds when its turn comes: automatic
 * transitions come and go while clips join, leave or get tracks. */
static void
for_each_clip (VOKLayer *layer, void (*visit) (VOKClip *clip, gpointer data), gpointer data)
{
  std::vector<vok::core::ClipStack::Id> snapshot = layer->priv->stack->in_order_placed ();
  for (vok::core::ClipStack::Id id : snapshot)
    gst_object_ref (clip_of (id));
  for (vok::core::ClipStack::Id id : snapshot)
    if (layer->priv->stack->contains (id))
      visit (clip_of (id), data);
  for (vok::core::ClipStack::Id id : snapshot)
    gst_object_unref (clip_of (id));
}

static void
leave_timeline (VOKClip *clip, gpointer unused)
{
  _vok_clip_leave_timeline (clip);
}

static void
join_timeline (VOKClip *clip, gpointer timeline)
{
  if (VOK_TIMELINE_ELEMENT_TIMELINE (clip) != timeline)
    _vok_clip_join_timeline (clip, VOK_TIMELINE (timeline));
}

static void
rewatch (VOKClip *clip, gpointer layer)
{
  hold_clip (VOK_LAYER (layer), clip);
}

static void
fill_new_track (VOKClip *clip, gpointer track)
{
  _vok_clip_fill_new_track (clip, VOK_TRACK (track));
}

void
_vok_layer_set_timeline (VOKLayer *layer, VOKTimeline *timeline)
{
  if (layer->timeline) {
    for_each_clip (layer, leave_timeline, NULL);
    _vok_edit_model_remove_layer (layer->timeline, layer);
  }
  layer->timeline = timeline;
  for_each_clip (layer, rewatch, layer);
  if (!timeline)
    return;
  _vok_edit_model_add_layer (timeline, layer);
  for_each_clip (layer, join_timeline, timeline);
}

void
_vok_layer_fill_new_track (VOKLayer *layer, VOKTrack *track)
{
  for_each_clip (layer, fill_new_track, track);
}

static void
vok_layer_set_property (GObject *object, guint property_id, const GValue *value, GParamSpec *pspec)
{
  VOKLayer *self = VOK_LAYER (object);

  switch (property_id) {
    case PROP_PRIORITY:
      vok_layer_set_priority (self, g_value_get_uint (value));
      break;
    case PROP_AUTO_TRANSITION:
      vok_layer_set_auto_transition (self, g_value_get_boolean (value));
      break;
    default:
      G_OBJECT_WARN_INVALID_PROPERTY_ID (object, property_id, pspec);
  }
}

static void
vok_layer_get_property (GObject *object, guint property_id, GValue *value, GParamSpec *pspec)
{
  VOKLayer *self = VOK_LAYER (object);

  switch (property_id) {
    case PROP_PRIORITY:
      g_value_set_uint (value, self->priv->priority);
      break;
    case PROP_AUTO_TRANSITION:
      g_value_set_boolean (value, self->priv->auto_transition);
      break;
    default:
      G_OBJECT_WARN_INVALID_PROPERTY_ID (object, property_id, pspec);
  }
}

static void
vok_layer_dispose (GObject *object)
{
  VOKLayer *self = VOK_LAYER (object);

  for (vok::core::ClipStack::Id id : self->priv->stack->in_order_placed ()) {
    if (!self->priv->stack->contains (id))
      continue;
    unplace (self, clip_of (id));
    release_clip (self, clip_of (id));
    _vok_clip_set_layer (clip_of (id), NULL);
    gst_object_unref (clip_of (id));
  }
  G_OBJECT_CLASS (vok_layer_parent_class)->dispose (object);
}

static void
vok_layer_finalize (GObject *object)
{
  delete VOK_LAYER (object)->priv->stack;
  G_OBJECT_CLASS (vok_layer_parent_class)->finalize (object);
}

static void
vok_layer_class_init (VOKLayerClass *klass)
{
  GObjectClass *object_class = G_OBJECT_CLASS (klass);

  object_class->set_property = vok_layer_set_property;
  object_class->get_property = vok_layer_get_property;
  object_class->dispose = vok_layer_dispose;
  object_class->finalize = vok_layer_finalize;

  /**
   * VOKLayer:priority:
   * The layer's place in the timeline's stack, 0 on top, below
   * %VOK_TIMELINE_MAX_LAYERS.
   */
  properties[PROP_PRIORITY] = g_param_spec_uint ("priority", "Priority", "Place in the stack of layers", 0,
      VOK_TIMELINE_MAX_LAYERS - 1, 0,
      (GParamFlags) (G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS | G_PARAM_EXPLICIT_NOTIFY));
  /**
   * VOKLayer:auto-transition:
   * Whether overlapping clips of the layer get transitions.
   */
  properties[PROP_AUTO_TRANSITION] = g_param_spec_boolean ("auto-transition", "Auto transition",
      "Whether overlaps get transitions", FALSE,
      (GParamFlags) (G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS | G_PARAM_EXPLICIT_NOTIFY));
  g_object_class_install_properties (object_class, N_PROPERTIES, properties);

  /**
   * VOKLayer::clip-added:
   * @layer: the layer
   * @clip: the clip added
   */
  signals[SIGNAL_CLIP_ADDED] = g_signal_new ("clip-added", G_TYPE_FROM_CLASS (klass), G_SIGNAL_RUN_FIRST,
      G_STRUCT_OFFSET (VOKLayerClass, clip_added), NULL, NULL, NULL, G_TYPE_NONE, 1, VOK_TYPE_CLIP);
  /**
   * VOKLayer::clip-removed:
   * @layer: the layer
   * @clip: the clip removed, still alive during the emission
   */
  signals[SIGNAL_CLIP_REMOVED] = g_signal_new ("clip-removed", G_TYPE_FROM_CLASS (klass), G_SIGNAL_RUN_FIRST,
      G_STRUCT_OFFSET (VOKLayerClass, clip_removed), NULL, NULL, NULL, G_TYPE_NONE, 1, VOK_TYPE_CLIP);
}

static void
vok_layer_init (VOKLayer *self)
{
  self->priv = (VOKLayerPrivate *) vok_layer_get_instance_private (self);
  self->priv->stack = new vok::core::ClipStack ();
}

/**
 * vok_layer_new:
 * Returns: (transfer floating): a new layer of priority 0.
 */
VOKLayer *
vok_layer_new (void)
{
  return VOK_LAYER (g_object_new (VOK_TYPE_LAYER, NULL));
}

/**
 * vok_layer_add_clip:
 * @layer: a #VOKLayer
 * @clip: (transfer floating): the clip; the layer sinks a floating reference
 *   and keeps one
 *
 * vok_layer_add_clip_full() without an error.
 *
 * Returns: TRUE when added.
 */
gboolean
vok_layer_add_clip (VOKLayer *layer, VOKClip *clip)
{
  return vok_layer_add_clip_full (layer, clip, NULL);
}

/**
 * vok_layer_add_clip_full:
 * @layer: a #VOKLayer
 * @clip: (transfer floating): the clip; the layer sinks a floating reference
 *   and keeps one
 * @error: (optional): the refusal's reason
 *
 * In a timeline the clip gets its elements in the timeline's tracks; it must
 * keep the overlap rule there.
 *
 * Returns: TRUE when added; FALSE, dropping the reference it took, when the
 * clip is in a layer already or would break the overlap rule (with @error
 * set to VOK_ERROR_INVALID_OVERLAP_IN_TRACK).
 */
gboolean
vok_layer_add_clip_full (VOKLayer *layer, VOKClip *clip, GError **error)
{
  g_return_val_if_fail (VOK_IS_LAYER (layer), FALSE);
  g_return_val_if_fail (VOK_IS_CLIP (clip), FALSE);

  gst_object_ref_sink (clip);
  if (_vok_clip_peek_layer (clip) || !_vok_clip_can_join_layer (clip, layer, error)) {
    gst_object_unref (clip);
    return FALSE;
  }

  /* Announced before its children enter their tracks, so that handlers see
   * them arrive. */
  place (layer, clip, _vok_clip_take_piece_mark (clip));
  _vok_clip_set_layer (clip, layer);
  hold_clip (layer, clip);
  g_signal_emit (layer, signals[SIGNAL_CLIP_ADDED], 0, clip);
  if (layer->timeline)
    _vok_clip_join_timeline (clip, layer->timeline);
  _vok_layer_restack (layer);
  return TRUE;
}

/**
 * vok_layer_add_asset:
 * @layer: a #VOKLayer
 * @asset: (transfer none): an asset of a clip type
 * @start: the clip's start
 * @inpoint: the clip's in-point
 * @duration: the clip's duration, or GST_CLOCK_TIME_NONE for the asset's
 * @track_types: the clip's supported formats, or VOK_TRACK_TYPE_UNKNOWN for
 *   the asset's
 *
 * vok_layer_add_asset_full() without an error.
 *
 * Returns: (transfer none) (nullable): the new clip, held by the layer.
 */
VOKClip *
vok_layer_add_asset (VOKLayer *layer, VOKAsset *asset, GstClockTime start, GstClockTime inpoint, GstClockTime duration,
    VOKTrackType track_types)
{
  return vok_layer_add_asset_full (layer, asset, start, inpoint, duration, track_types, NULL);
}

/* Whether the new clip took the times asked for, GST_CLOCK_TIME_NONE asking
 * for the asset's own duration: a setter refuses times that end too late,
 * and a clip without a duration would show nothing. */
static gboolean
has_times (VOKClip *clip, GstClockTime start, GstClockTime inpoint, GstClockTime duration, GError **error)
{
  VOKTimelineElement *element = VOK_TIMELINE_ELEMENT (clip);

  if (element->start != start || element->inpoint != inpoint ||
      (GST_CLOCK_TIME_IS_VALID (duration) && element->duration != duration)) {
    g_set_error (error, VOK_ERROR, VOK_ERROR_INVALID_TIME, "%s would end after the latest time", element->name);
    return FALSE;
  }
  if (!GST_CLOCK_TIME_IS_VALID (duration) && element->duration == 0) {
    g_set_error (error, VOK_ERROR, VOK_ERROR_INVALID_TIME, "no duration given, and %s has none of its own",
        element->name);
    return FALSE;
  }
  return TRUE;
}

/**
 * vok_layer_add_asset_full:
 * @layer: a #VOKLayer
 * @asset: (transfer none): an asset of a clip type
 * @start: the clip's start
 * @inpoint: the clip's in-point
 * @duration: the clip's duration, or GST_CLOCK_TIME_NONE for the asset's own
 *   (a media file's length); refused for an asset without one
 * @track_types: the clip's supported formats, or VOK_TRACK_TYPE_UNKNOWN for
 *   the asset's
 * @error: (optional): the refusal's reason
 *
 * Returns: (transfer none) (nullable): the new clip with exactly those times,
 * held by the layer, or NULL when it cannot be made or added: among others
 * %VOK_ERROR_INVALID_TIME for times that end after
 * %VOK_TIMELINE_ELEMENT_LATEST_TIME or for no duration at all.
 */
VOKClip *
vok_layer_add_asset_full (VOKLayer *layer, VOKAsset *asset, GstClockTime start, GstClockTime inpoint,
    GstClockTime duration, VOKTrackType track_types, GError **error)
{
  g_return_val_if_fail (VOK_IS_LAYER (layer), NULL);
  g_return_val_if_fail (VOK_IS_ASSET (asset), NULL);
  g_return_val_if_fail (g_type_is_a (vok_asset_get_extractable_type (asset), VOK_TYPE_CLIP), NULL);

  GObject *extracted = vok_asset_extract (asset, error);
  if (!extracted)
    return NULL;
  VOKClip *clip = VOK_CLIP (g_object_ref_sink (extracted));

  if (!_vok_clip_set_initial_times (clip, start, inpoint, duration, error) ||
      !has_times (clip, start, inpoint, duration, error)) {
    gst_object_unref (clip);
    return NULL;
  }
  if (track_types != VOK_TRACK_TYPE_UNKNOWN)
    vok_clip_set_supported_formats (clip, track_types);

  gboolean added = vok_layer_add_clip_full (layer, clip, error);
  gst_object_unref (clip);
  return added ? clip : NULL;
}

void
_vok_layer_transfer_clip (VOKLayer *from, VOKLayer *to, VOKClip *clip)
{
  unplace (from, clip);
  release_clip (from, clip);
  hold_clip (to, clip);
  _vok_clip_write_layer (clip, to);
  _vok_layer_place_clip (to, clip);
}

void
_vok_layer_announce_transfer (VOKLayer *from, VOKLayer *to, VOKClip *clip)
{
  g_signal_emit (from, signals[SIGNAL_CLIP_REMOVED], 0, clip);
  g_signal_emit (to, signals[SIGNAL_CLIP_ADDED], 0, clip);
}

/**
 * vok_layer_remove_clip:
 * @layer: a #VOKLayer
 * @clip: (transfer none): a clip of the layer
 *
 * The clip leaves the timeline; the layer drops its reference after
 * "clip-removed".
 *
 * Returns: TRUE when removed; FALSE when @clip is not in the layer.
 */
gboolean
vok_layer_remove_clip (VOKLayer *layer, VOKClip *clip)
{
  g_return_val_if_fail (VOK_IS_LAYER (layer), FALSE);
  g_return_val_if_fail (VOK_IS_CLIP (clip), FALSE);

  if (!layer->priv->stack->contains (id_of (clip)))
    return FALSE;

  /* The layer's reference keeps the clip alive through the signal.  The
   * clip leaves the timeline from its place here: its children leave their
   * tracks by a plan of the clip in its layer. */
  if (layer->timeline)
    _vok_clip_leave_timeline (clip);
  unplace (layer, clip);
  release_clip (layer, clip);
  _vok_clip_set_layer (clip, NULL);
  _vok_layer_restack (layer);
  g_signal_emit (layer, signals[SIGNAL_CLIP_REMOVED], 0, clip);
  gst_object_unref (clip);
  return TRUE;
}

GList *
_vok_layer_peek_clips_at (VOKLayer *layer, GstClockTime start)
{
  GList *clips = NULL;
  for (vok::core::ClipStack::Id id : layer->priv->stack->starting_at (start))
    clips = g_list_prepend (clips, clip_of (id));
  return g_list_reverse (clips);
}

/**
 * vok_layer_get_clips:
 * @layer: a #VOKLayer
 *
 * In start order; at equal starts transition clips come first, the rest in
 * the order added.
 *
 * Returns: (transfer full) (element-type VOKClip): the clips by start, each
 * with a new reference.
 */
GList *
vok_layer_get_clips (VOKLayer *layer)
{
  g_return_val_if_fail (VOK_IS_LAYER (layer), NULL);
  GList *clips = NULL;
  for (vok::core::ClipStack::Id id : layer->priv->stack->in_start_order ())
    clips = g_list_prepend (clips, gst_object_ref (clip_of (id)));
  return g_list_reverse (clips);
}

/**
 * vok_layer_get_clips_in_interval:
 * @layer: a #VOKLayer
 * @start: the interval's start
 * @end: the interval's end
 *
 * Returns: (transfer full) (element-type VOKClip): the clips overlapping
 * [@start, @end), by start, each with a new reference.
 */
GList *
vok_layer_get_clips_in_interval (VOKLayer *layer, GstClockTime start, GstClockTime end)
{
  g_return_val_if_fail (VOK_IS_LAYER (layer), NULL);

  GList *found = NULL;
  for (vok::core::ClipStack::Id id : layer->priv->stack->in_start_order ()) {
    VOKClip *clip = clip_of (id);
    if (VOK_TIMELINE_ELEMENT_START (clip) >= end)
      break;
    if (VOK_TIMELINE_ELEMENT_END (clip) > start)
      found = g_list_prepend (found, gst_object_ref (clip));
  }
  return g_list_reverse (found);
}

/**
 * vok_layer_is_empty:
 * @layer: a #VOKLayer
 *
 * Returns: whether the layer holds no clip.
 */
gboolean
vok_layer_is_empty (VOKLayer *layer)
{
  g_return_val_if_fail (VOK_IS_LAYER (layer), TRUE);
  return layer->priv->stack->empty ();
}

/**
 * vok_layer_get_duration:
 * @layer: a #VOKLayer
 *
 * Returns: the latest end of its clips.
 */
GstClockTime
vok_layer_get_duration (VOKLayer *layer)
{
  g_return_val_if_fail (VOK_IS_LAYER (layer), 0);
  GstClockTime end = 0;
  for (vok::core::ClipStack::Id id : layer->priv->stack->in_order_placed ())
    end = MAX (end, VOK_TIMELINE_ELEMENT_END (clip_of (id)));
  return end;
}

/**
 * vok_layer_get_priority:
 * @layer: a #VOKLayer
 *
 * Returns: the layer's place in the timeline's stack, 0 on top.
 */
guint
vok_layer_get_priority (VOKLayer *layer)
{
  g_return_val_if_fail (VOK_IS_LAYER (layer), 0);
  return layer->priv->priority;
}

void
_vok_layer_write_priority (VOKLayer *layer, guint priority, VOKNotices &notices)
{
  if (layer->priv->priority == priority)
    return;
  layer->priv->priority = priority;
  for (vok::core::ClipStack::Id id : layer->priv->stack->in_order_placed ())
    _vok_clip_update_children_priorities (clip_of (id));
  notices.property (G_OBJECT (layer), properties[PROP_PRIORITY]);
}

/**
 * vok_layer_set_priority:
 * @layer: a #VOKLayer
 * @priority: the new priority
 *
 * In a timeline the layer's clips, their children and the groups whose
 * layer follows have their new priorities when "notify::priority" is told.
 */
void
vok_layer_set_priority (VOKLayer *layer, guint priority)
{
  g_return_if_fail (VOK_IS_LAYER (layer));
  g_return_if_fail (priority < VOK_TIMELINE_MAX_LAYERS);
  if (layer->priv->priority == priority)
    return;
  if (layer->timeline) {
    vok::core::PlanResult result = vok::core::plan_layer_priorities (_vok_timeline_get_edit_model (layer->timeline),
        {{_vok_edit_model_id (layer), priority}});
    if (result.accepted ())
      _vok_timeline_apply (layer->timeline, result.plan);
    return;
  }
  VOKNotices notices;
  _vok_layer_write_priority (layer, priority, notices);
  notices.emit ();
}

/**
 * vok_layer_get_timeline:
 * @layer: a #VOKLayer
 *
 * Returns: (transfer none) (nullable): the timeline holding the layer.
 */
VOKTimeline *
vok_layer_get_timeline (VOKLayer *layer)
{
  g_return_val_if_fail (VOK_IS_LAYER (layer), NULL);
  return layer->timeline;
}

/**
 * vok_layer_get_auto_transition:
 * @layer: a #VOKLayer
 *
 * Returns: whether overlapping clips get transitions.
 */
gboolean
vok_layer_get_auto_transition (VOKLayer *layer)
{
  g_return_val_if_fail (VOK_IS_LAYER (layer), FALSE);
  return layer->priv->auto_transition;
}

/**
 * vok_layer_set_auto_transition:
 * @layer: a #VOKLayer
 * @auto_transition: whether overlapping clips get transitions
 */
void
vok_layer_set_auto_transition (VOKLayer *layer, gboolean auto_transition)
{
  g_return_if_fail (VOK_IS_LAYER (layer));
  auto_transition = !!auto_transition;
  if (layer->priv->auto_transition == auto_transition)
    return;
  layer->priv->auto_transition = auto_transition;
  _vok_auto_transitions_refresh_layer (layer);
  g_object_notify_by_pspec (G_OBJECT (layer), properties[PROP_AUTO_TRANSITION]);
}
