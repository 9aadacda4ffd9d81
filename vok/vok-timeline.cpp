/* VOKTimeline: an editing project's tracks and its stack of layers.
 *
 * The timeline is a bin holding its tracks; it owns its layers, one
 * reference to each clip of its layers and one to each element of its
 * tracks.  A layer added to the timeline places its clips into the tracks;
 * a track added later gives each clip at most one element of its type.
 * Layers are kept sorted by priority; moving a layer shifts the layers it
 * passes by one.  Releasing the timeline releases everything it holds.
 * Timelines are extracted from projects (VOKProject assets).
 */
#include "vok-timeline.h"
#include "vok-timeline-private.h"
#include "vok-timeline-edit-model-private.h"
#include "vok-timeline-applier-private.h"
#include "vok-auto-transitions-private.h"
#include "vok-meta-container.h"
#include "vok-layer-private.h"
#include "vok-clip-private.h"
#include "vok-track-private.h"
#include "vok-track-output-private.h"
#include "vok-audio-track.h"
#include "vok-video-track.h"
#include "vok-project-private.h"
#include "core/limits.h"
#include "core/priorities.h"

GST_DEBUG_CATEGORY_STATIC (vok_timeline_debug);
#define GST_CAT_DEFAULT vok_timeline_debug

struct _VOKTimelinePrivate {
  GHashTable *elements;                 /* set of VOKTimelineElement held; owned */
  GList *groups;                        /* VOKGroup of the timeline; owned */
  vok::core::EditModel *edit_model;     /* plain picture of layers, clips and sources; owned */
  VOKAutoTransitions *auto_transitions; /* the layers' automatic transition clips; owned */
  gboolean auto_transition;             /* given to every layer added */
  GstClockTime snapping_distance;       /* how near an edited edge snaps; 0: never */
};

enum {
  PROP_0,
  PROP_SNAPPING_DISTANCE,
  PROP_AUTO_TRANSITION,
  N_PROPERTIES
};

static GParamSpec *properties[N_PROPERTIES];

enum {
  SIGNAL_TRACK_ADDED,
  SIGNAL_TRACK_REMOVED,
  SIGNAL_LAYER_ADDED,
  SIGNAL_LAYER_REMOVED,
  SIGNAL_SELECT_TRACKS_FOR_OBJECT,
  N_SIGNALS
};

static guint signals[N_SIGNALS];

static void vok_timeline_extractable_init (VOKExtractableInterface *iface);

G_DEFINE_TYPE_WITH_CODE (VOKTimeline, vok_timeline, GST_TYPE_BIN,
    G_ADD_PRIVATE (VOKTimeline)
    G_IMPLEMENT_INTERFACE (VOK_TYPE_META_CONTAINER, NULL)
    G_IMPLEMENT_INTERFACE (VOK_TYPE_EXTRACTABLE, vok_timeline_extractable_init)
    GST_DEBUG_CATEGORY_INIT (vok_timeline_debug, "voktimeline", 0, "vok timelines"));

static void
vok_timeline_extractable_init (VOKExtractableInterface *iface)
{
  iface->asset_type = VOK_TYPE_PROJECT;
  iface->check_id = _vok_project_check_id;
}

vok::core::EditModel &
_vok_timeline_get_edit_model (VOKTimeline *timeline)
{
  return *timeline->priv->edit_model;
}

VOKAutoTransitions &
_vok_timeline_get_auto_transitions (VOKTimeline *timeline)
{
  return *timeline->priv->auto_transitions;
}

void
_vok_timeline_add_element (VOKTimeline *timeline, VOKTimelineElement *element)
{
  if (!g_hash_table_contains (timeline->priv->elements, element))
    g_hash_table_add (timeline->priv->elements, g_object_ref (element));
}

void
_vok_timeline_remove_element (VOKTimeline *timeline, VOKTimelineElement *element)
{
  g_hash_table_remove (timeline->priv->elements, element);
}

void
_vok_timeline_add_group (VOKTimeline *timeline, VOKGroup *group)
{
  timeline->priv->groups = g_list_append (timeline->priv->groups, g_object_ref_sink (group));
  _vok_timeline_add_element (timeline, VOK_TIMELINE_ELEMENT (group));
}

void
_vok_timeline_remove_group (VOKTimeline *timeline, VOKGroup *group)
{
  GList *link = g_list_find (timeline->priv->groups, group);
  if (!link)
    return;
  timeline->priv->groups = g_list_delete_link (timeline->priv->groups, link);
  _vok_timeline_remove_element (timeline, VOK_TIMELINE_ELEMENT (group));
  g_object_unref (group);
}

GList *
_vok_timeline_tracks_of_type (VOKTimeline *timeline, VOKTrackType type)
{
  GList *result = NULL;
  for (GList *l = timeline->tracks; l; l = l->next)
    if (vok_track_get_track_type (VOK_TRACK (l->data)) & type)
      result = g_list_append (result, l->data);
  return result;
}

gboolean
_vok_timeline_has_track_selector (VOKTimeline *timeline)
{
  return g_signal_has_handler_pending (timeline, signals[SIGNAL_SELECT_TRACKS_FOR_OBJECT], 0, FALSE);
}

GList *
_vok_timeline_select_tracks (VOKTimeline *timeline, VOKClip *clip, VOKTrackElement *object, GList *defaults)
{
  if (!_vok_timeline_has_track_selector (timeline))
    return g_list_copy (defaults);

  GPtrArray *chosen = NULL;
  g_signal_emit (timeline, signals[SIGNAL_SELECT_TRACKS_FOR_OBJECT], 0, clip, object, &chosen);
  if (!chosen)
    return NULL;

  GList *result = NULL;
  for (guint i = 0; i < chosen->len; i++) {
    VOKTrack *track = VOK_TRACK (g_ptr_array_index (chosen, i));
    if (g_list_find (timeline->tracks, track) && !g_list_find (result, track))
      result = g_list_append (result, track);
    else
      GST_WARNING_OBJECT (timeline, "ignoring track %" GST_PTR_FORMAT " chosen for %s", track,
          VOK_TIMELINE_ELEMENT_NAME (object));
    gst_object_unref (track);
  }
  g_ptr_array_unref (chosen);
  return result;
}

static gint
compare_layer_priority (gconstpointer a, gconstpointer b)
{
  guint pa = vok_layer_get_priority (VOK_LAYER (a)), pb = vok_layer_get_priority (VOK_LAYER (b));
  return pa < pb ? -1 : pa > pb;
}

void
_vok_timeline_resort_layers (VOKTimeline *timeline)
{
  timeline->layers = g_list_sort (timeline->layers, compare_layer_priority);
}

/* The first handler's answer wins. */
static gboolean
first_answer (GSignalInvocationHint *ihint, GValue *return_accu, const GValue *handler_return, gpointer data)
{
  g_value_copy (handler_return, return_accu);
  return FALSE;
}

static void
take_out_layer (VOKTimeline *self, VOKLayer *layer)
{
  self->layers = g_list_remove (self->layers, layer);
  _vok_layer_set_timeline (layer, NULL);
}

static void
take_out_track (VOKTimeline *self, VOKTrack *track)
{
  _vok_track_take_all_elements (track);
  _vok_track_set_timeline (track, NULL);
  _vok_timeline_hide_track (self, track);
  self->tracks = g_list_remove (self->tracks, track);
}

static void
vok_timeline_dispose (GObject *object)
{
  VOKTimeline *self = VOK_TIMELINE (object);

  while (self->layers) {
    VOKLayer *layer = VOK_LAYER (self->layers->data);
    take_out_layer (self, layer);
    gst_object_unref (layer);
  }
  while (self->tracks) {
    VOKTrack *track = VOK_TRACK (self->tracks->data);
    take_out_track (self, track);
    gst_bin_remove (GST_BIN (self), GST_ELEMENT (track));
  }
  g_list_free_full (self->priv->groups, gst_object_unref);
  self->priv->groups = NULL;
  g_hash_table_remove_all (self->priv->elements);
  G_OBJECT_CLASS (vok_timeline_parent_class)->dispose (object);
}

static void
vok_timeline_finalize (GObject *object)
{
  g_hash_table_unref (VOK_TIMELINE (object)->priv->elements);
  delete VOK_TIMELINE (object)->priv->edit_model;
  delete VOK_TIMELINE (object)->priv->auto_transitions;
  G_OBJECT_CLASS (vok_timeline_parent_class)->finalize (object);
}

GstClockTime
_vok_timeline_get_snapping_distance (VOKTimeline *timeline)
{
  return timeline->priv->snapping_distance;
}

static void
vok_timeline_set_property (GObject *object, guint property_id, const GValue *value, GParamSpec *pspec)
{
  VOKTimelinePrivate *priv = VOK_TIMELINE (object)->priv;

  switch (property_id) {
    case PROP_SNAPPING_DISTANCE:
      if (priv->snapping_distance == g_value_get_uint64 (value))
        break;
      priv->snapping_distance = g_value_get_uint64 (value);
      g_object_notify_by_pspec (object, pspec);
      break;
    case PROP_AUTO_TRANSITION:
      vok_timeline_set_auto_transition (VOK_TIMELINE (object), g_value_get_boolean (value));
      break;
    default:
      G_OBJECT_WARN_INVALID_PROPERTY_ID (object, property_id, pspec);
  }
}

static void
vok_timeline_get_property (GObject *object, guint property_id, GValue *value, GParamSpec *pspec)
{
  switch (property_id) {
    case PROP_SNAPPING_DISTANCE:
      g_value_set_uint64 (value, VOK_TIMELINE (object)->priv->snapping_distance);
      break;
    case PROP_AUTO_TRANSITION:
      g_value_set_boolean (value, VOK_TIMELINE (object)->priv->auto_transition);
      break;
    default:
      G_OBJECT_WARN_INVALID_PROPERTY_ID (object, property_id, pspec);
  }
}

static void
vok_timeline_class_init (VOKTimelineClass *klass)
{
  GObjectClass *object_class = G_OBJECT_CLASS (klass);

  object_class->dispose = vok_timeline_dispose;
  object_class->finalize = vok_timeline_finalize;
  object_class->set_property = vok_timeline_set_property;
  object_class->get_property = vok_timeline_get_property;

  /**
   * VOKTimeline:snapping-distance:
   * How near, in nanoseconds and inclusive, an edited edge must come to
   * another clip's edge or a snappable marker to land on it; 0 disables
   * snapping.
   */
  properties[PROP_SNAPPING_DISTANCE] = g_param_spec_uint64 ("snapping-distance", "Snapping distance",
      "Distance within which edited edges snap", 0, G_MAXUINT64, 0,
      (GParamFlags) (G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS | G_PARAM_EXPLICIT_NOTIFY));
  /**
   * VOKTimeline:auto-transition:
   * Whether the timeline's layers, also those added later, make transitions
   * where their clips overlap; setting it sets every layer's flag.
   */
  properties[PROP_AUTO_TRANSITION] = g_param_spec_boolean ("auto-transition", "Auto transition",
      "Whether layers make transitions over overlaps", FALSE,
      (GParamFlags) (G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS | G_PARAM_EXPLICIT_NOTIFY));
  g_object_class_install_properties (object_class, N_PROPERTIES, properties);

  /**
   * VOKTimeline::track-added:
   * @timeline: the timeline
   * @track: the track added
   */
  signals[SIGNAL_TRACK_ADDED] = g_signal_new ("track-added", G_TYPE_FROM_CLASS (klass), G_SIGNAL_RUN_FIRST,
      G_STRUCT_OFFSET (VOKTimelineClass, track_added), NULL, NULL, NULL, G_TYPE_NONE, 1, VOK_TYPE_TRACK);
  /**
   * VOKTimeline::track-removed:
   * @timeline: the timeline
   * @track: the track removed
   */
  signals[SIGNAL_TRACK_REMOVED] = g_signal_new ("track-removed", G_TYPE_FROM_CLASS (klass), G_SIGNAL_RUN_FIRST,
      G_STRUCT_OFFSET (VOKTimelineClass, track_removed), NULL, NULL, NULL, G_TYPE_NONE, 1, VOK_TYPE_TRACK);
  /**
   * VOKTimeline::layer-added:
   * @timeline: the timeline
   * @layer: the layer added
   */
  signals[SIGNAL_LAYER_ADDED] = g_signal_new ("layer-added", G_TYPE_FROM_CLASS (klass), G_SIGNAL_RUN_FIRST,
      G_STRUCT_OFFSET (VOKTimelineClass, layer_added), NULL, NULL, NULL, G_TYPE_NONE, 1, VOK_TYPE_LAYER);
  /**
   * VOKTimeline::layer-removed:
   * @timeline: the timeline
   * @layer: the layer removed
   */
  signals[SIGNAL_LAYER_REMOVED] = g_signal_new ("layer-removed", G_TYPE_FROM_CLASS (klass), G_SIGNAL_RUN_FIRST,
      G_STRUCT_OFFSET (VOKTimelineClass, layer_removed), NULL, NULL, NULL, G_TYPE_NONE, 1, VOK_TYPE_LAYER);
  /**
   * VOKTimeline::select-tracks-for-object:
   * @timeline: the timeline
   * @clip: the clip @element belongs to
   * @element: the track element to place
   *
   * Asks which tracks @element goes to.  The handler returns a new
   * #GPtrArray holding a new reference to each track, or NULL for none;
   * the element goes to the first and a copy of it to each further track.
   * Without a handler the library chooses the tracks of the element's type.
   *
   * Returns: (transfer full): the tracks
   */
  signals[SIGNAL_SELECT_TRACKS_FOR_OBJECT] = g_signal_new ("select-tracks-for-object", G_TYPE_FROM_CLASS (klass),
      G_SIGNAL_RUN_LAST, 0, first_answer, NULL, NULL, G_TYPE_PTR_ARRAY, 2, VOK_TYPE_CLIP, VOK_TYPE_TRACK_ELEMENT);
}

static void
vok_timeline_init (VOKTimeline *self)
{
  self->priv = (VOKTimelinePrivate *) vok_timeline_get_instance_private (self);
  self->priv->elements = g_hash_table_new_full (NULL, NULL, g_object_unref, NULL);
  self->priv->edit_model = new vok::core::EditModel ();
  self->priv->auto_transitions = new VOKAutoTransitions ();
}

/**
 * vok_timeline_new:
 *
 * Every timeline comes from a project of its own, which it holds.
 *
 * Returns: (transfer floating): a new empty timeline, with a project as its
 * asset.
 */
VOKTimeline *
vok_timeline_new (void)
{
  VOKTimeline *timeline = VOK_TIMELINE (g_object_new (VOK_TYPE_TIMELINE, NULL));
  VOKProject *project = vok_project_new (NULL);
  vok_extractable_set_asset (VOK_EXTRACTABLE (timeline), VOK_ASSET (project));
  g_object_unref (project);
  return timeline;
}

/**
 * vok_timeline_new_audio_video:
 * Returns: (transfer floating): a new timeline with one audio and one video track.
 */
VOKTimeline *
vok_timeline_new_audio_video (void)
{
  VOKTimeline *timeline = vok_timeline_new ();
  vok_timeline_add_track (timeline, VOK_TRACK (vok_audio_track_new ()));
  vok_timeline_add_track (timeline, VOK_TRACK (vok_video_track_new ()));
  return timeline;
}

static_assert (VOK_TIMELINE_MAX_LAYERS == vok::core::kMaxLayers, "one layer limit");

/* The layer, already in the list, joins the timeline, untold. */
static void
take_layer (VOKTimeline *timeline, VOKLayer *layer)
{
  if (timeline->priv->auto_transition)
    vok_layer_set_auto_transition (layer, TRUE);
  _vok_layer_set_timeline (layer, timeline);
}

void
_vok_timeline_announce_layer (VOKTimeline *timeline, VOKLayer *layer)
{
  g_signal_emit (timeline, signals[SIGNAL_LAYER_ADDED], 0, layer);
}

/**
 * vok_timeline_add_layer:
 * @timeline: a #VOKTimeline
 * @layer: (transfer floating): the layer; the timeline sinks a floating
 *   reference and keeps one
 *
 * The layer's clips join the timeline and its tracks; "layer-added" follows.
 *
 * Returns: TRUE when added; FALSE, dropping the reference it took, when the
 * layer is already in a timeline.
 */
gboolean
vok_timeline_add_layer (VOKTimeline *timeline, VOKLayer *layer)
{
  g_return_val_if_fail (VOK_IS_TIMELINE (timeline), FALSE);
  g_return_val_if_fail (VOK_IS_LAYER (layer), FALSE);

  gst_object_ref_sink (layer);
  if (layer->timeline) {
    GST_INFO_OBJECT (timeline, "layer already in a timeline");
    gst_object_unref (layer);
    return FALSE;
  }
  timeline->layers = g_list_insert_sorted (timeline->layers, layer, compare_layer_priority);
  take_layer (timeline, layer);
  _vok_timeline_announce_layer (timeline, layer);
  return TRUE;
}

/* Adds a new layer at each of @priorities, ascending, in one walk over the
 * layers: an edit may need thousands. */
std::vector<VOKLayer *>
_vok_timeline_add_new_layers (VOKTimeline *timeline, const std::vector<std::uint32_t> &priorities)
{
  std::vector<VOKLayer *> added;
  GList *next = timeline->layers; /* the first layer after the new one */
  GList *previous = NULL;         /* the last layer before it */

  for (std::uint32_t priority : priorities) {
    while (next && vok_layer_get_priority (VOK_LAYER (next->data)) <= priority) {
      previous = next;
      next = next->next;
    }
    VOKLayer *layer = VOK_LAYER (gst_object_ref_sink (vok_layer_new ()));
    vok_layer_set_priority (layer, priority);
    if (next) {
      timeline->layers = g_list_insert_before (timeline->layers, next, layer);
      previous = next->prev;
    } else if (previous) {
      /* previous is the list's last link: the new one goes after it. */
      previous = g_list_append (previous, layer)->next;
    } else {
      timeline->layers = previous = g_list_prepend (NULL, layer);
    }
    take_layer (timeline, layer);
    added.push_back (layer);
  }
  return added;
}

/**
 * vok_timeline_append_layer:
 * @timeline: a #VOKTimeline
 *
 * Returns: (transfer none) (nullable): a new layer below the others, held by
 * the timeline; NULL when the last one already has priority
 * %VOK_TIMELINE_MAX_LAYERS - 1.
 */
VOKLayer *
vok_timeline_append_layer (VOKTimeline *timeline)
{
  g_return_val_if_fail (VOK_IS_TIMELINE (timeline), NULL);

  guint priority = 0;
  if (timeline->layers)
    priority = vok_layer_get_priority (VOK_LAYER (g_list_last (timeline->layers)->data)) + 1;
  if (priority >= VOK_TIMELINE_MAX_LAYERS) {
    GST_INFO_OBJECT (timeline, "holds its last layer already");
    return NULL;
  }

  VOKLayer *layer = vok_layer_new ();
  vok_layer_set_priority (layer, priority);
  vok_timeline_add_layer (timeline, layer);
  return layer;
}

/**
 * vok_timeline_remove_layer:
 * @timeline: a #VOKTimeline
 * @layer: (transfer none): a layer of the timeline
 *
 * The layer's clips leave the timeline and its tracks; the timeline drops its
 * reference after "layer-removed".
 *
 * Returns: TRUE when removed; FALSE when @layer is not in the timeline.
 */
gboolean
vok_timeline_remove_layer (VOKTimeline *timeline, VOKLayer *layer)
{
  g_return_val_if_fail (VOK_IS_TIMELINE (timeline), FALSE);
  g_return_val_if_fail (VOK_IS_LAYER (layer), FALSE);

  if (!g_list_find (timeline->layers, layer))
    return FALSE;
  take_out_layer (timeline, layer);
  g_signal_emit (timeline, signals[SIGNAL_LAYER_REMOVED], 0, layer);
  gst_object_unref (layer);
  return TRUE;
}

/**
 * vok_timeline_move_layer:
 * @timeline: a #VOKTimeline
 * @layer: (transfer none): a layer of the timeline
 * @new_layer_priority: its new priority
 *
 * The layers between the old and the new priority move by one.  A priority
 * past the last layer's makes @layer the last one, at that layer's priority.
 *
 * Returns: TRUE; FALSE when @layer is not in the timeline.
 */
gboolean
vok_timeline_move_layer (VOKTimeline *timeline, VOKLayer *layer, guint new_layer_priority)
{
  g_return_val_if_fail (VOK_IS_TIMELINE (timeline), FALSE);
  g_return_val_if_fail (VOK_IS_LAYER (layer), FALSE);

  if (layer->timeline != timeline)
    return FALSE;
  /* Past the last layer is the last place. */
  new_layer_priority = MIN (new_layer_priority,
      vok_layer_get_priority (VOK_LAYER (g_list_last (timeline->layers)->data)));
  /* One plan for all, so that no layer is told its place while another
   * still shares it. */
  guint from = vok_layer_get_priority (layer);
  std::vector<vok::core::LayerChange> changes;
  for (GList *l = timeline->layers; l; l = l->next) {
    guint priority = vok_layer_get_priority (VOK_LAYER (l->data));
    guint moved = vok::core::moved_layer_priority (priority, from, new_layer_priority);
    if (moved != priority)
      changes.push_back ({_vok_edit_model_id (l->data), moved});
  }
  vok::core::PlanResult result = vok::core::plan_layer_priorities (_vok_timeline_get_edit_model (timeline), changes);
  if (result.accepted ())
    _vok_timeline_apply (timeline, result.plan);
  return TRUE;
}

/**
 * vok_timeline_get_layers:
 * @timeline: a #VOKTimeline
 *
 * Returns: (transfer full) (element-type VOKLayer): the layers by priority,
 * each with a new reference.
 */
GList *
vok_timeline_get_layers (VOKTimeline *timeline)
{
  g_return_val_if_fail (VOK_IS_TIMELINE (timeline), NULL);
  return g_list_copy_deep (timeline->layers, (GCopyFunc) gst_object_ref, NULL);
}

/**
 * vok_timeline_get_layer:
 * @timeline: a #VOKTimeline
 * @priority: a layer priority
 *
 * Returns: (transfer full) (nullable): the first layer of that priority, a new
 * reference, or NULL.
 */
VOKLayer *
vok_timeline_get_layer (VOKTimeline *timeline, guint priority)
{
  g_return_val_if_fail (VOK_IS_TIMELINE (timeline), NULL);
  for (GList *l = timeline->layers; l; l = l->next)
    if (vok_layer_get_priority (VOK_LAYER (l->data)) == priority)
      return VOK_LAYER (gst_object_ref (l->data));
  return NULL;
}

/**
 * vok_timeline_is_empty:
 * @timeline: a #VOKTimeline
 *
 * Returns: whether no layer holds a clip.
 */
gboolean
vok_timeline_is_empty (VOKTimeline *timeline)
{
  g_return_val_if_fail (VOK_IS_TIMELINE (timeline), TRUE);
  for (GList *l = timeline->layers; l; l = l->next)
    if (!vok_layer_is_empty (VOK_LAYER (l->data)))
      return FALSE;
  return TRUE;
}

/**
 * vok_timeline_add_track:
 * @timeline: a #VOKTimeline
 * @track: (transfer floating): the track; the timeline (a bin) takes it as a
 *   child
 *
 * The layers' clips get their elements in the new track; "track-added"
 * comes first.
 *
 * Returns: TRUE when added; FALSE when the track is in a timeline already.
 */
gboolean
vok_timeline_add_track (VOKTimeline *timeline, VOKTrack *track)
{
  g_return_val_if_fail (VOK_IS_TIMELINE (timeline), FALSE);
  g_return_val_if_fail (VOK_IS_TRACK (track), FALSE);

  if (vok_track_get_timeline (track) || !gst_bin_add (GST_BIN (timeline), GST_ELEMENT (track))) {
    GST_INFO_OBJECT (timeline, "refusing track %" GST_PTR_FORMAT, track);
    return FALSE;
  }
  timeline->tracks = g_list_append (timeline->tracks, track);
  _vok_track_set_timeline (track, timeline);
  _vok_timeline_expose_track (timeline, track);
  g_signal_emit (timeline, signals[SIGNAL_TRACK_ADDED], 0, track);

  for (GList *l = timeline->layers; l; l = l->next)
    _vok_layer_fill_new_track (VOK_LAYER (l->data), track);
  return TRUE;
}

/**
 * vok_timeline_remove_track:
 * @timeline: a #VOKTimeline
 * @track: (transfer none): a track of the timeline
 *
 * Returns: TRUE when removed; FALSE when @track is not in the timeline.
 */
gboolean
vok_timeline_remove_track (VOKTimeline *timeline, VOKTrack *track)
{
  g_return_val_if_fail (VOK_IS_TIMELINE (timeline), FALSE);
  g_return_val_if_fail (VOK_IS_TRACK (track), FALSE);

  if (!g_list_find (timeline->tracks, track))
    return FALSE;
  gst_object_ref (track);
  take_out_track (timeline, track);
  g_signal_emit (timeline, signals[SIGNAL_TRACK_REMOVED], 0, track);
  gst_bin_remove (GST_BIN (timeline), GST_ELEMENT (track));
  gst_object_unref (track);
  return TRUE;
}

/**
 * vok_timeline_get_tracks:
 * @timeline: a #VOKTimeline
 *
 * Returns: (transfer full) (element-type VOKTrack): the tracks in the order
 * added, each with a new reference.
 */
GList *
vok_timeline_get_tracks (VOKTimeline *timeline)
{
  g_return_val_if_fail (VOK_IS_TIMELINE (timeline), NULL);
  return g_list_copy_deep (timeline->tracks, (GCopyFunc) gst_object_ref, NULL);
}

/**
 * vok_timeline_get_groups:
 * @timeline: a #VOKTimeline
 *
 * Returns: (transfer none) (element-type VOKGroup): the timeline's own list of
 * its groups; do not modify or free it.
 */
GList *
vok_timeline_get_groups (VOKTimeline *timeline)
{
  g_return_val_if_fail (VOK_IS_TIMELINE (timeline), NULL);
  return timeline->priv->groups;
}

/**
 * vok_timeline_get_element:
 * @timeline: a #VOKTimeline
 * @name: an element's name
 *
 * Returns: (transfer full) (nullable): the clip, group or track element of
 * that name, a new reference, or NULL.
 */
VOKTimelineElement *
vok_timeline_get_element (VOKTimeline *timeline, const gchar *name)
{
  g_return_val_if_fail (VOK_IS_TIMELINE (timeline), NULL);
  GHashTableIter iter;
  gpointer key;

  g_hash_table_iter_init (&iter, timeline->priv->elements);
  while (g_hash_table_iter_next (&iter, &key, NULL))
    if (g_strcmp0 (VOK_TIMELINE_ELEMENT_NAME (key), name) == 0)
      return VOK_TIMELINE_ELEMENT (g_object_ref (key));
  return NULL;
}

/**
 * vok_timeline_get_duration:
 * @timeline: a #VOKTimeline
 *
 * Returns: the latest end of any clip.
 */
GstClockTime
vok_timeline_get_duration (VOKTimeline *timeline)
{
  g_return_val_if_fail (VOK_IS_TIMELINE (timeline), 0);
  GstClockTime duration = 0;
  for (GList *l = timeline->layers; l; l = l->next)
    duration = MAX (duration, vok_layer_get_duration (VOK_LAYER (l->data)));
  return duration;
}

/**
 * vok_timeline_get_auto_transition:
 * @timeline: a #VOKTimeline
 *
 * Returns: whether new layers get automatic transitions.
 */
gboolean
vok_timeline_get_auto_transition (VOKTimeline *timeline)
{
  g_return_val_if_fail (VOK_IS_TIMELINE (timeline), FALSE);
  return timeline->priv->auto_transition;
}

/**
 * vok_timeline_set_auto_transition:
 * @timeline: a #VOKTimeline
 * @auto_transition: whether overlaps get transitions
 *
 * Every layer takes the value, and so do the layers added later.
 */
void
vok_timeline_set_auto_transition (VOKTimeline *timeline, gboolean auto_transition)
{
  g_return_if_fail (VOK_IS_TIMELINE (timeline));
  gboolean changed = timeline->priv->auto_transition != !!auto_transition;
  timeline->priv->auto_transition = !!auto_transition;
  for (GList *l = timeline->layers; l; l = l->next)
    vok_layer_set_auto_transition (VOK_LAYER (l->data), auto_transition);
  if (changed)
    g_object_notify_by_pspec (G_OBJECT (timeline), properties[PROP_AUTO_TRANSITION]);
}

/**
 * vok_timeline_commit:
 * @timeline: a #VOKTimeline
 *
 * Commits the changes to the tracks' compositions.
 *
 * Returns: TRUE when some track had changes to commit.
 */
gboolean
vok_timeline_commit (VOKTimeline *timeline)
{
  g_return_val_if_fail (VOK_IS_TIMELINE (timeline), FALSE);

  gboolean committed = FALSE;
  for (GList *l = timeline->tracks; l; l = l->next)
    committed |= vok_track_commit (VOK_TRACK (l->data));
  return committed;
}
