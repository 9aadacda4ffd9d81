/* VOKTrack: one output stream of a timeline.
 *
 * A track is a bin around one engine composition ("ruzcomposition") that
 * holds the engine objects of the track's elements.  The track owns one
 * reference to each of its elements; the timeline holding the track owns
 * one more, so that the timeline keeps every element in any of its tracks.
 * An element's engine object sits in the composition exactly while the
 * element sits in the track.  Engine objects are made when the composition
 * first needs them: the track makes the missing ones when it commits or
 * leaves the NULL state, and makes an entering element's at once when it
 * has.  An element of a clip the timeline's edit model holds enters and
 * leaves by a plan of its clip, which the timeline's applier writes back
 * here; any other element is written at once.
 *
 * The restriction caps say what the track's output must be (format, size,
 * rate, channels); the output keeps one format for the whole timeline
 * within them.  The list of elements is guarded by a lock, since the
 * track's mixers look elements up from streaming threads.
 *
 * With mixing off the track's mixing operation leaves the composition, so
 * that where layers overlap only the topmost plays, untouched; the next
 * commit applies the change.
 */
#include "vok-track.h"
#include "vok-track-private.h"
#include "vok-track-output-private.h"
#include "vok-track-element-private.h"
#include "vok-timeline-element-private.h"
#include "vok-clip.h"
#include "vok-clip-private.h"
#include "vok-base-effect.h"

GST_DEBUG_CATEGORY_STATIC (vok_track_debug);
#define GST_CAT_DEFAULT vok_track_debug

typedef struct {
  VOKTrackType type;         /* kind of media the track carries */
  GstCaps *caps;             /* caps of its output; owned */
  GstCaps *restriction;      /* what the output must be within @caps; owned, never NULL */
  GstElement *composition;   /* engine composition; owned by the bin, may be NULL */
  GstElement *output_filter; /* fixes the output's format; a child, may be NULL */
  GstElement *mixer;         /* the mixing operation; owned, may be NULL */
  gboolean mixer_placed;     /* whether @mixer is in @composition */
  gboolean mixing;           /* whether overlapping layers are mixed */
  GMutex lock;               /* guards @elements, @links and @engines */
  GQueue elements;           /* VOKTrackElement in the order added; owned */
  gboolean unmade;           /* whether some of @elements may have no engine object yet */
  GHashTable *links;         /* each element to its link in @elements */
  GHashTable *engines;       /* the engine object of each of @elements that has one, to the element */
  VOKTimeline *timeline;     /* the timeline holding the track; not owned */
} VOKTrackPrivate;

enum {
  PROP_0,
  PROP_TRACK_TYPE,
  PROP_CAPS,
  PROP_RESTRICTION_CAPS,
  PROP_MIXING,
  N_PROPERTIES
};

static GParamSpec *properties[N_PROPERTIES];

enum {
  SIGNAL_TRACK_ELEMENT_ADDED,
  SIGNAL_TRACK_ELEMENT_REMOVED,
  N_SIGNALS
};

static guint signals[N_SIGNALS];

G_DEFINE_TYPE_WITH_CODE (VOKTrack, vok_track, GST_TYPE_BIN,
    G_ADD_PRIVATE (VOKTrack)
    GST_DEBUG_CATEGORY_INIT (vok_track_debug, "voktrack", 0, "vok tracks"));

static VOKTrackPrivate *
get_priv (VOKTrack *track)
{
  return (VOKTrackPrivate *) vok_track_get_instance_private (track);
}

static void
join_timeline (VOKTrackElement *object, VOKTimeline *timeline)
{
  if (!timeline)
    return;
  _vok_timeline_element_write_timeline (VOK_TIMELINE_ELEMENT (object), timeline);
}

static void
leave_timeline (VOKTrackElement *object, VOKTimeline *timeline)
{
  if (!timeline)
    return;
  _vok_timeline_element_write_timeline (VOK_TIMELINE_ELEMENT (object), NULL);
}

void
_vok_track_set_timeline (VOKTrack *track, VOKTimeline *timeline)
{
  VOKTrackPrivate *priv = get_priv (track);

  for (GList *l = priv->elements.head; l; l = l->next)
    leave_timeline (VOK_TRACK_ELEMENT (l->data), priv->timeline);
  priv->timeline = timeline;
  for (GList *l = priv->elements.head; l; l = l->next)
    join_timeline (VOK_TRACK_ELEMENT (l->data), timeline);
}

/* The clip of any element, whose content follows it in and out of tracks. */
static VOKClip *
clip_of (VOKTrackElement *object)
{
  VOKTimelineElement *parent = VOK_TIMELINE_ELEMENT_PARENT (object);
  return VOK_IS_CLIP (parent) ? VOK_CLIP (parent) : NULL;
}

/* Membership, written in the applier's order: the track's list and the
 * element's track, then (once the clips have their times) the engine
 * object; the notifications come last, through the notices. */
gboolean
_vok_track_write_membership (VOKTrack *from, VOKTrack *to, VOKTrackElement *object)
{
  if (from) {
    VOKTrackPrivate *priv = get_priv (from);
    g_mutex_lock (&priv->lock);
    GList *link = (GList *) g_hash_table_lookup (priv->links, object);
    if (link) {
      g_queue_delete_link (&priv->elements, link);
      g_hash_table_remove (priv->links, object);
      g_hash_table_remove (priv->engines, _vok_track_element_engine (object));
    }
    g_mutex_unlock (&priv->lock);
  }
  if (to) {
    VOKTrackPrivate *priv = get_priv (to);
    GstElement *ruzobject = _vok_track_element_engine (object);
    g_mutex_lock (&priv->lock);
    g_queue_push_tail (&priv->elements, object);
    g_hash_table_insert (priv->links, object, priv->elements.tail);
    if (ruzobject)
      g_hash_table_insert (priv->engines, ruzobject, object);
    g_mutex_unlock (&priv->lock);
  }
  return _vok_track_element_store_track (object, to);
}

/* Whether the track has left the NULL state or is leaving it. */
static gboolean
is_started (VOKTrack *track)
{
  GST_OBJECT_LOCK (track);
  gboolean started = GST_STATE (track) != GST_STATE_NULL || GST_STATE_PENDING (track) != GST_STATE_VOID_PENDING;
  GST_OBJECT_UNLOCK (track);
  return started;
}

void
_vok_track_make_engine_of (VOKTrack *track, VOKTrackElement *object)
{
  VOKTrackPrivate *priv = get_priv (track);
  GstElement *ruzobject = _vok_track_element_make_engine (object);
  if (!ruzobject)
    return;
  g_mutex_lock (&priv->lock);
  if (g_hash_table_contains (priv->links, object))
    g_hash_table_insert (priv->engines, ruzobject, object);
  g_mutex_unlock (&priv->lock);
  if (priv->composition)
    gst_bin_add (GST_BIN (priv->composition), ruzobject);
}

/* Before the composition builds anything from its objects. */
static void
make_missing_engines (VOKTrack *track)
{
  VOKTrackPrivate *priv = get_priv (track);

  if (!priv->unmade)
    return;
  for (GList *l = priv->elements.head; l; l = l->next)
    if (!_vok_track_element_has_engine (VOK_TRACK_ELEMENT (l->data)))
      _vok_track_make_engine_of (track, VOK_TRACK_ELEMENT (l->data));
  priv->unmade = FALSE;
}

void
_vok_track_write_engine_membership (VOKTrack *from, VOKTrack *to, VOKTrackElement *object)
{
  gboolean made = _vok_track_element_has_engine (object);
  GstElement *ruzobject = _vok_track_element_engine (object);
  if (from) {
    if (ruzobject && get_priv (from)->composition)
      gst_bin_remove (GST_BIN (get_priv (from)->composition), ruzobject);
    leave_timeline (object, get_priv (from)->timeline);
  }
  if (to) {
    if (made) {
      if (ruzobject && get_priv (to)->composition)
        gst_bin_add (GST_BIN (get_priv (to)->composition), ruzobject);
    } else if (is_started (to)) {
      _vok_track_make_engine_of (to, object);
    } else {
      get_priv (to)->unmade = TRUE;
    }
    join_timeline (object, get_priv (to)->timeline);
  }
}

void
_vok_track_announce_membership (VOKTrack *from, VOKTrack *to, VOKTrackElement *object, gboolean typed)
{
  _vok_track_element_notify_track (object, typed);
  if (from) {
    g_signal_emit (from, signals[SIGNAL_TRACK_ELEMENT_REMOVED], 0, object);
    /* The list's reference, kept through the signal. */
    g_object_unref (object);
  }
  if (to)
    g_signal_emit (to, signals[SIGNAL_TRACK_ELEMENT_ADDED], 0, object);
}

/* An element of a clip the timeline's model holds moves by a plan of its
 * clip; any other is written and told at once, its clip's content
 * following. */
static gboolean
move_element (VOKTrack *from, VOKTrack *to, VOKTrackElement *object, GError **error)
{
  VOKClip *clip = clip_of (object);
  if (clip && _vok_clip_plans_tracks (clip))
    return _vok_clip_move_child_to_track (clip, object, to, error);
  gboolean typed = _vok_track_write_membership (from, to, object);
  _vok_track_write_engine_membership (from, to, object);
  _vok_track_announce_membership (from, to, object, typed);
  if (clip)
    _vok_clip_child_track_changed (clip, object);
  return TRUE;
}

static void
take_element (VOKTrack *track, VOKTrackElement *object)
{
  move_element (track, NULL, object, NULL);
}

void
_vok_track_take_all_elements (VOKTrack *track)
{
  VOKTrackPrivate *priv = get_priv (track);

  while (priv->elements.tail)
    take_element (track, VOK_TRACK_ELEMENT (priv->elements.tail->data));
}

static gboolean
types_match (VOKTrack *track, VOKTrackElement *object)
{
  VOKTrackType type = vok_track_element_get_track_type (object);
  return type == VOK_TRACK_TYPE_UNKNOWN || (type & get_priv (track)->type);
}

/* A core child stays while top effects of its clip sit above it in the
 * track; the core effects of an effect clip are its content, not on it. */
static gboolean
has_effects_above (VOKTrack *track, VOKTrackElement *object)
{
  VOKTimelineElement *clip = VOK_TIMELINE_ELEMENT (object)->parent;

  if (!clip || !vok_track_element_is_core (object))
    return FALSE;
  for (GList *l = VOK_CONTAINER_CHILDREN (clip); l; l = l->next)
    if (VOK_IS_BASE_EFFECT (l->data) && !vok_track_element_is_core (VOK_TRACK_ELEMENT (l->data)) &&
        vok_track_element_get_track (VOK_TRACK_ELEMENT (l->data)) == track)
      return TRUE;
  return FALSE;
}

static void
vok_track_set_property (GObject *object, guint property_id, const GValue *value, GParamSpec *pspec)
{
  VOKTrackPrivate *priv = get_priv (VOK_TRACK (object));

  switch (property_id) {
    case PROP_TRACK_TYPE:
      priv->type = (VOKTrackType) g_value_get_flags (value);
      break;
    case PROP_CAPS:
      gst_caps_replace (&priv->caps, (GstCaps *) g_value_get_boxed (value));
      break;
    case PROP_RESTRICTION_CAPS:
      vok_track_set_restriction_caps (VOK_TRACK (object), (const GstCaps *) g_value_get_boxed (value));
      break;
    case PROP_MIXING:
      vok_track_set_mixing (VOK_TRACK (object), g_value_get_boolean (value));
      break;
    default:
      G_OBJECT_WARN_INVALID_PROPERTY_ID (object, property_id, pspec);
  }
}

static void
vok_track_get_property (GObject *object, guint property_id, GValue *value, GParamSpec *pspec)
{
  VOKTrackPrivate *priv = get_priv (VOK_TRACK (object));

  switch (property_id) {
    case PROP_TRACK_TYPE:
      g_value_set_flags (value, priv->type);
      break;
    case PROP_CAPS:
      g_value_set_boxed (value, priv->caps);
      break;
    case PROP_RESTRICTION_CAPS:
      g_value_set_boxed (value, priv->restriction);
      break;
    case PROP_MIXING:
      g_value_set_boolean (value, priv->mixing);
      break;
    default:
      G_OBJECT_WARN_INVALID_PROPERTY_ID (object, property_id, pspec);
  }
}

/* The output's adapter stands in for the mixer. */
static void
place_adapter (VOKTrack *track)
{
  VOKTrackPrivate *priv = get_priv (track);

  if (priv->output_filter)
    _vok_track_output_adapt (track, priv->composition, !priv->mixing);
}

static gboolean
is_stopped (VOKTrack *track)
{
  GST_OBJECT_LOCK (track);
  gboolean stopped = GST_STATE (track) <= GST_STATE_READY && GST_STATE_PENDING (track) <= GST_STATE_READY;
  GST_OBJECT_UNLOCK (track);
  return stopped;
}

/* The composition holds the mixing operation exactly while mixing is on.
 * Changed only on commit: the composition takes no object back before it
 * has committed its removal.  The adapter is relinked only while the
 * track is stopped, else when it stops. */
static void
place_mixer (VOKTrack *track)
{
  VOKTrackPrivate *priv = get_priv (track);

  if (is_stopped (track))
    place_adapter (track);
  if (!priv->mixer || priv->mixer_placed == priv->mixing)
    return;
  if (priv->mixing)
    gst_bin_add (GST_BIN (priv->composition), priv->mixer);
  else
    gst_bin_remove (GST_BIN (priv->composition), priv->mixer);
  priv->mixer_placed = priv->mixing;
}

static void
restrict_output (VOKTrack *track)
{
  VOKTrackPrivate *priv = get_priv (track);

  if (priv->output_filter)
    _vok_track_output_restrict (track, priv->output_filter, priv->restriction);
}

/* A new run of the timeline fixes its output format anew. */
static GstStateChangeReturn
vok_track_change_state (GstElement *element, GstStateChange transition)
{
  /* A track without its composition would never play nor end. */
  if (transition == GST_STATE_CHANGE_NULL_TO_READY && !get_priv (VOK_TRACK (element))->composition) {
    GST_ELEMENT_ERROR (element, CORE, MISSING_PLUGIN,
        ("The composition engine's element \"ruzcomposition\" is missing: the ruz plug-in was not found."), (NULL));
    return GST_STATE_CHANGE_FAILURE;
  }
  if (transition == GST_STATE_CHANGE_NULL_TO_READY)
    make_missing_engines (VOK_TRACK (element));
  GstStateChangeReturn result = GST_ELEMENT_CLASS (vok_track_parent_class)->change_state (element, transition);

  if (transition == GST_STATE_CHANGE_PAUSED_TO_READY) {
    restrict_output (VOK_TRACK (element));
    place_adapter (VOK_TRACK (element));
  }
  return result;
}

static void
vok_track_constructed (GObject *object)
{
  VOKTrackPrivate *priv = get_priv (VOK_TRACK (object));

  G_OBJECT_CLASS (vok_track_parent_class)->constructed (object);
  priv->composition = gst_element_factory_make ("ruzcomposition", NULL);
  if (priv->composition) {
    gst_bin_add (GST_BIN (object), priv->composition);
    priv->output_filter = _vok_track_output_build (VOK_TRACK (object), priv->composition, priv->mixing, &priv->mixer);
    priv->mixer_placed = priv->mixer && priv->mixing;
    restrict_output (VOK_TRACK (object));
  } else {
    GST_WARNING_OBJECT (object, "no engine composition available");
  }
}

static void
vok_track_dispose (GObject *object)
{
  VOKTrackPrivate *priv = get_priv (VOK_TRACK (object));

  _vok_track_take_all_elements (VOK_TRACK (object));
  gst_clear_object (&priv->mixer);
  G_OBJECT_CLASS (vok_track_parent_class)->dispose (object);
}

static void
vok_track_finalize (GObject *object)
{
  VOKTrackPrivate *priv = get_priv (VOK_TRACK (object));

  gst_caps_replace (&priv->caps, NULL);
  gst_caps_replace (&priv->restriction, NULL);
  g_hash_table_unref (priv->links);
  g_hash_table_unref (priv->engines);
  g_mutex_clear (&priv->lock);
  G_OBJECT_CLASS (vok_track_parent_class)->finalize (object);
}

static void
vok_track_class_init (VOKTrackClass *klass)
{
  GObjectClass *object_class = G_OBJECT_CLASS (klass);

  object_class->set_property = vok_track_set_property;
  object_class->get_property = vok_track_get_property;
  object_class->constructed = vok_track_constructed;
  object_class->dispose = vok_track_dispose;
  object_class->finalize = vok_track_finalize;
  GST_ELEMENT_CLASS (klass)->change_state = vok_track_change_state;

  /**
   * VOKTrack:track-type:
   * The kind of media the track carries.
   */
  properties[PROP_TRACK_TYPE] = g_param_spec_flags ("track-type", "Track type", "Kind of media carried",
      VOK_TYPE_TRACK_TYPE, VOK_TRACK_TYPE_UNKNOWN,
      (GParamFlags) (G_PARAM_READWRITE | G_PARAM_CONSTRUCT_ONLY | G_PARAM_STATIC_STRINGS));
  /**
   * VOKTrack:caps:
   * The caps of the track's output.
   */
  properties[PROP_CAPS] = g_param_spec_boxed ("caps", "Caps", "Caps of the output", GST_TYPE_CAPS,
      (GParamFlags) (G_PARAM_READWRITE | G_PARAM_CONSTRUCT_ONLY | G_PARAM_STATIC_STRINGS));
  /**
   * VOKTrack:restriction-caps:
   * What the track's output must be (format, size, frame rate, sample
   * rate, channels); what it leaves open the first stream fixes.  ANY by
   * default.  Reading it gives a new reference.
   */
  properties[PROP_RESTRICTION_CAPS] = g_param_spec_boxed ("restriction-caps", "Restriction caps",
      "What the output must be", GST_TYPE_CAPS,
      (GParamFlags) (G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS | G_PARAM_EXPLICIT_NOTIFY));
  /**
   * VOKTrack:mixing:
   * Whether overlapping layers are mixed together (blended, laid out,
   * summed); without mixing the topmost of them plays alone.  TRUE by
   * default.
   */
  properties[PROP_MIXING] = g_param_spec_boolean ("mixing", "Mixing", "Mix overlapping layers", TRUE,
      (GParamFlags) (G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS | G_PARAM_EXPLICIT_NOTIFY));
  g_object_class_install_properties (object_class, N_PROPERTIES, properties);

  /**
   * VOKTrack::track-element-added:
   * @track: the track
   * @element: the element now in the track
   */
  signals[SIGNAL_TRACK_ELEMENT_ADDED] = g_signal_new ("track-element-added", G_TYPE_FROM_CLASS (klass),
      G_SIGNAL_RUN_FIRST, 0, NULL, NULL, NULL, G_TYPE_NONE, 1, VOK_TYPE_TRACK_ELEMENT);
  /**
   * VOKTrack::track-element-removed:
   * @track: the track
   * @element: the element no longer in the track
   */
  signals[SIGNAL_TRACK_ELEMENT_REMOVED] = g_signal_new ("track-element-removed", G_TYPE_FROM_CLASS (klass),
      G_SIGNAL_RUN_FIRST, 0, NULL, NULL, NULL, G_TYPE_NONE, 1, VOK_TYPE_TRACK_ELEMENT);
}

static void
vok_track_init (VOKTrack *self)
{
  VOKTrackPrivate *priv = get_priv (self);

  g_mutex_init (&priv->lock);
  g_queue_init (&priv->elements);
  priv->links = g_hash_table_new (NULL, NULL);
  priv->engines = g_hash_table_new (NULL, NULL);
  priv->restriction = gst_caps_new_any ();
  priv->mixing = TRUE;
}

/**
 * vok_track_new:
 * @type: the kind of media the track carries
 * @caps: (transfer full) (nullable): the caps of its output
 *
 * Returns: (transfer floating): a new track.
 */
VOKTrack *
vok_track_new (VOKTrackType type, GstCaps *caps)
{
  VOKTrack *track = VOK_TRACK (g_object_new (VOK_TYPE_TRACK, "track-type", type, "caps", caps, NULL));
  if (caps)
    gst_caps_unref (caps);
  return track;
}

/**
 * vok_track_add_element:
 * @track: a #VOKTrack
 * @object: (transfer floating): the element; the track sinks a floating
 *   reference and keeps one
 *
 * vok_track_add_element_full() without an error.
 *
 * Returns: TRUE when added.
 */
gboolean
vok_track_add_element (VOKTrack *track, VOKTrackElement *object)
{
  return vok_track_add_element_full (track, object, NULL);
}

/**
 * vok_track_add_element_full:
 * @track: a #VOKTrack
 * @object: (transfer floating): the element; the track sinks a floating
 *   reference and keeps one
 * @error: (optional): the refusal's reason
 *
 * A source of a clip must keep the overlap rule in the track.
 *
 * Returns: TRUE when added, after "track-element-added"; FALSE, dropping the
 * reference it took, when the element is in a track, of another type, or
 * would break the overlap rule (with @error set).
 */
gboolean
vok_track_add_element_full (VOKTrack *track, VOKTrackElement *object, GError **error)
{
  g_return_val_if_fail (VOK_IS_TRACK (track), FALSE);
  g_return_val_if_fail (VOK_IS_TRACK_ELEMENT (object), FALSE);

  g_object_ref_sink (object);
  if (vok_track_element_get_track (object) || !types_match (track, object)) {
    GST_INFO_OBJECT (track, "refusing %s", VOK_TIMELINE_ELEMENT_NAME (object));
    g_object_unref (object);
    return FALSE;
  }
  if (!move_element (NULL, track, object, error)) {
    g_object_unref (object);
    return FALSE;
  }
  return TRUE;
}

/**
 * vok_track_remove_element:
 * @track: a #VOKTrack
 * @object: (transfer none): an element of the track
 *
 * vok_track_remove_element_full() without an error.
 *
 * Returns: TRUE when removed.
 */
gboolean
vok_track_remove_element (VOKTrack *track, VOKTrackElement *object)
{
  return vok_track_remove_element_full (track, object, NULL);
}

/**
 * vok_track_remove_element_full:
 * @track: a #VOKTrack
 * @object: (transfer none): an element of the track
 * @error: (optional): unused; the refusals have no code
 *
 * The track drops its reference after "track-element-removed".
 *
 * Returns: TRUE when removed; FALSE when @object is not in the track or
 * effects of its clip sit on it there.
 */
gboolean
vok_track_remove_element_full (VOKTrack *track, VOKTrackElement *object, GError **error)
{
  g_return_val_if_fail (VOK_IS_TRACK (track), FALSE);
  g_return_val_if_fail (VOK_IS_TRACK_ELEMENT (object), FALSE);

  if (vok_track_element_get_track (object) != track || has_effects_above (track, object))
    return FALSE;
  take_element (track, object);
  return TRUE;
}

static gint
compare_start_priority (gconstpointer a, gconstpointer b)
{
  const VOKTimelineElement *ea = VOK_TIMELINE_ELEMENT (a), *eb = VOK_TIMELINE_ELEMENT (b);
  if (ea->start != eb->start)
    return ea->start < eb->start ? -1 : 1;
  return ea->priority < eb->priority ? -1 : ea->priority > eb->priority;
}

/**
 * vok_track_get_elements:
 * @track: a #VOKTrack
 *
 * Returns: (transfer full) (element-type VOKTrackElement): the elements by
 * start and priority, each with a new reference.
 */
GList *
vok_track_get_elements (VOKTrack *track)
{
  g_return_val_if_fail (VOK_IS_TRACK (track), NULL);

  VOKTrackPrivate *priv = get_priv (track);
  g_mutex_lock (&priv->lock);
  GList *copy = g_list_copy_deep (priv->elements.head, (GCopyFunc) g_object_ref, NULL);
  g_mutex_unlock (&priv->lock);
  return g_list_sort (copy, compare_start_priority);
}

VOKTrackElement *
_vok_track_find_element (VOKTrack *track, GstObject *ruzobject)
{
  VOKTrackPrivate *priv = get_priv (track);

  g_mutex_lock (&priv->lock);
  gpointer found = g_hash_table_lookup (priv->engines, ruzobject);
  if (found)
    g_object_ref (found);
  g_mutex_unlock (&priv->lock);
  return (VOKTrackElement *) found;
}

/**
 * vok_track_get_timeline:
 * @track: a #VOKTrack
 *
 * Returns: (transfer none) (nullable): the timeline holding the track.
 */
VOKTimeline *
vok_track_get_timeline (VOKTrack *track)
{
  g_return_val_if_fail (VOK_IS_TRACK (track), NULL);
  return get_priv (track)->timeline;
}

/**
 * vok_track_get_track_type:
 * @track: a #VOKTrack
 *
 * Returns: the kind of media the track carries.
 */
VOKTrackType
vok_track_get_track_type (VOKTrack *track)
{
  g_return_val_if_fail (VOK_IS_TRACK (track), VOK_TRACK_TYPE_UNKNOWN);
  return get_priv (track)->type;
}

/**
 * vok_track_get_caps:
 * @track: a #VOKTrack
 *
 * Returns: (transfer none) (nullable): the caps of the track's output.
 */
const GstCaps *
vok_track_get_caps (VOKTrack *track)
{
  g_return_val_if_fail (VOK_IS_TRACK (track), NULL);
  return get_priv (track)->caps;
}

/**
 * vok_track_commit:
 * @track: a #VOKTrack
 *
 * Commits the changes to the track's composition.
 *
 * Returns: TRUE when there were changes to commit.
 */
gboolean
vok_track_commit (VOKTrack *track)
{
  g_return_val_if_fail (VOK_IS_TRACK (track), FALSE);

  VOKTrackPrivate *priv = get_priv (track);
  gboolean committed = FALSE;
  if (!priv->composition)
    return FALSE;
  make_missing_engines (track);
  place_mixer (track);
  g_signal_emit_by_name (priv->composition, "commit", TRUE, &committed);
  return committed;
}

/**
 * vok_track_set_restriction_caps:
 * @track: a track
 * @caps: (transfer none): what the track's output must be
 *
 * Sets the track's restriction caps to a copy of @caps; a track already
 * playing renegotiates its output.
 */
void
vok_track_set_restriction_caps (VOKTrack *track, const GstCaps *caps)
{
  g_return_if_fail (VOK_IS_TRACK (track));
  g_return_if_fail (caps == NULL || GST_IS_CAPS (caps));

  VOKTrackPrivate *priv = get_priv (track);
  GstCaps *copy = caps ? gst_caps_copy (caps) : gst_caps_new_any ();
  gst_caps_take (&priv->restriction, copy);
  GST_DEBUG_OBJECT (track, "restriction caps %" GST_PTR_FORMAT, priv->restriction);
  restrict_output (track);
  g_object_notify_by_pspec (G_OBJECT (track), properties[PROP_RESTRICTION_CAPS]);
}

/* Sets the fields of @from on @into, replacing those of the same name. */
static void
merge_structure (GstStructure *into, const GstStructure *from)
{
  for (gint i = 0; i < gst_structure_n_fields (from); i++) {
    const gchar *field = gst_structure_nth_field_name (from, i);
    gst_structure_set_value (into, field, gst_structure_get_value (from, field));
  }
}

/**
 * vok_track_update_restriction_caps:
 * @track: a track
 * @caps: (transfer none): fields to change in the restriction caps
 *
 * Merges structure i of @caps into structure i of the track's restriction
 * caps, adding the fields it lacks and replacing those of the same name;
 * the structures of @caps beyond the track's own are appended as they are.
 * No reference to @caps is kept.
 */
void
vok_track_update_restriction_caps (VOKTrack *track, const GstCaps *caps)
{
  g_return_if_fail (VOK_IS_TRACK (track));
  g_return_if_fail (GST_IS_CAPS (caps));

  VOKTrackPrivate *priv = get_priv (track);
  GstCaps *updated = gst_caps_is_any (priv->restriction) ? gst_caps_new_empty () : gst_caps_copy (priv->restriction);
  guint own = gst_caps_get_size (updated);

  for (guint i = 0; i < gst_caps_get_size (caps); i++) {
    const GstStructure *structure = gst_caps_get_structure (caps, i);
    if (i < own)
      merge_structure (gst_caps_get_structure (updated, i), structure);
    else
      gst_caps_append_structure (updated, gst_structure_copy (structure));
  }
  vok_track_set_restriction_caps (track, updated);
  gst_caps_unref (updated);
}

/**
 * vok_track_set_mixing:
 * @track: a track
 * @mixing: whether overlapping layers are mixed
 *
 * Turns the mixing of overlapping layers on or off; the next commit of the
 * track applies it.  Without mixing, where layers overlap the topmost
 * plays alone.
 */
void
vok_track_set_mixing (VOKTrack *track, gboolean mixing)
{
  g_return_if_fail (VOK_IS_TRACK (track));

  VOKTrackPrivate *priv = get_priv (track);
  mixing = !!mixing;
  if (priv->mixing == mixing)
    return;
  priv->mixing = mixing;
  GST_DEBUG_OBJECT (track, "mixing %s", mixing ? "on" : "off");
  g_object_notify_by_pspec (G_OBJECT (track), properties[PROP_MIXING]);
}

/**
 * vok_track_get_mixing:
 * @track: a track
 *
 * Returns: whether overlapping layers are mixed.
 */
gboolean
vok_track_get_mixing (VOKTrack *track)
{
  g_return_val_if_fail (VOK_IS_TRACK (track), FALSE);
  return get_priv (track)->mixing;
}
