/* RuzObject: the base of every ruz element.
 *
 * A ruz object is a bin that a composition places in its own time: it plays
 * from "start" for "duration", beginning at "inpoint" of its content, at a
 * "priority" (smaller numbers lie above larger ones).  Setting a time only
 * records it as pending; the "commit" action applies the pending values,
 * which are the ones the composition plays by.  Reading a property gives the
 * last value set.  The object owns nothing beyond its bin children.
 */
#include "ruz-object.h"
#include "ruz-object-private.h"

GST_DEBUG_CATEGORY_STATIC (ruz_object_debug);
#define GST_CAT_DEFAULT ruz_object_debug

typedef struct {
  RuzTimes pending;    /* values set, not yet committed */
  RuzTimes committed;  /* values of the last commit; read from streaming threads */
  gboolean expandable; /* stretches over the composition's whole extent */
} RuzObjectPrivate;

G_DEFINE_TYPE_WITH_CODE (RuzObject, ruz_object, GST_TYPE_BIN,
    G_ADD_PRIVATE (RuzObject)
    GST_DEBUG_CATEGORY_INIT (ruz_object_debug, "ruzobject", 0, "ruz object"));

enum {
  PROP_0,
  PROP_START,
  PROP_DURATION,
  PROP_STOP,
  PROP_INPOINT,
  PROP_PRIORITY,
  PROP_ACTIVE,
  PROP_EXPANDABLE,
  N_PROPS
};

static GParamSpec *properties[N_PROPS];

enum {
  SIGNAL_COMMIT,
  N_SIGNALS
};

static guint signals[N_SIGNALS];

#define PRIV(o) ((RuzObjectPrivate *) ruz_object_get_instance_private (RUZ_OBJECT (o)))

static guint placement_generation;

guint
ruz_object_placement_generation (void)
{
  return (guint) g_atomic_int_get (&placement_generation);
}

/* After the change is written: a reader that took the count before it
 * reads again later. */
void
ruz_object_placement_changed (void)
{
  g_atomic_int_inc (&placement_generation);
}

static gboolean
times_equal (const RuzTimes *a, const RuzTimes *b)
{
  return a->start == b->start && a->duration == b->duration && a->inpoint == b->inpoint && a->priority == b->priority &&
      a->active == b->active;
}

static gboolean
ruz_object_commit_default (RuzObject *object, gboolean recurse)
{
  RuzObjectPrivate *priv = PRIV (object);
  gboolean changed;

  GST_OBJECT_LOCK (object);
  changed = !times_equal (&priv->pending, &priv->committed);
  priv->committed = priv->pending;
  GST_OBJECT_UNLOCK (object);
  if (changed)
    ruz_object_placement_changed ();

  if (recurse)
    ruz_object_commit_nested (GST_BIN (object));

  GST_DEBUG_OBJECT (object, "committed, changed: %d", changed);
  return changed;
}

static void
set_time (RuzObject *object, GstClockTime *field, GstClockTime value, gboolean moves_stop)
{
  GST_OBJECT_LOCK (object);
  *field = value;
  GST_OBJECT_UNLOCK (object);
  if (moves_stop)
    g_object_notify_by_pspec (G_OBJECT (object), properties[PROP_STOP]);
}

static void
ruz_object_set_property (GObject *gobject, guint prop_id, const GValue *value, GParamSpec *pspec)
{
  RuzObject *object = RUZ_OBJECT (gobject);
  RuzObjectPrivate *priv = PRIV (object);

  switch (prop_id) {
    case PROP_START:
      set_time (object, &priv->pending.start, g_value_get_uint64 (value), TRUE);
      break;
    case PROP_DURATION:
      set_time (object, &priv->pending.duration, g_value_get_uint64 (value), TRUE);
      break;
    case PROP_INPOINT:
      set_time (object, &priv->pending.inpoint, g_value_get_uint64 (value), FALSE);
      break;
    case PROP_PRIORITY:
      GST_OBJECT_LOCK (object);
      priv->pending.priority = g_value_get_uint (value);
      GST_OBJECT_UNLOCK (object);
      break;
    case PROP_ACTIVE:
      GST_OBJECT_LOCK (object);
      priv->pending.active = g_value_get_boolean (value);
      GST_OBJECT_UNLOCK (object);
      break;
    case PROP_EXPANDABLE:
      GST_OBJECT_LOCK (object);
      priv->expandable = g_value_get_boolean (value);
      GST_OBJECT_UNLOCK (object);
      ruz_object_placement_changed ();
      break;
    default:
      G_OBJECT_WARN_INVALID_PROPERTY_ID (gobject, prop_id, pspec);
      break;
  }
}

static void
ruz_object_get_property (GObject *gobject, guint prop_id, GValue *value, GParamSpec *pspec)
{
  RuzObject *object = RUZ_OBJECT (gobject);
  RuzObjectPrivate *priv = PRIV (object);

  GST_OBJECT_LOCK (object);
  switch (prop_id) {
    case PROP_START:
      g_value_set_uint64 (value, priv->pending.start);
      break;
    case PROP_DURATION:
      g_value_set_uint64 (value, priv->pending.duration);
      break;
    case PROP_STOP:
      g_value_set_uint64 (value, priv->pending.start + priv->pending.duration);
      break;
    case PROP_INPOINT:
      g_value_set_uint64 (value, priv->pending.inpoint);
      break;
    case PROP_PRIORITY:
      g_value_set_uint (value, priv->pending.priority);
      break;
    case PROP_ACTIVE:
      g_value_set_boolean (value, priv->pending.active);
      break;
    case PROP_EXPANDABLE:
      g_value_set_boolean (value, priv->expandable);
      break;
    default:
      G_OBJECT_WARN_INVALID_PROPERTY_ID (gobject, prop_id, pspec);
      break;
  }
  GST_OBJECT_UNLOCK (object);
}

static void
ruz_object_class_init (RuzObjectClass *klass)
{
  GObjectClass *gobject_class = G_OBJECT_CLASS (klass);

  gobject_class->set_property = ruz_object_set_property;
  gobject_class->get_property = ruz_object_get_property;
  klass->commit = ruz_object_commit_default;

  /**
   * RuzObject:start:
   *
   * Composition time at which the object begins, in nanoseconds.
   */
  properties[PROP_START] = g_param_spec_uint64 ("start", "Start", "Composition time at which the object begins", 0,
      G_MAXUINT64, 0, (GParamFlags) (G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS));
  /**
   * RuzObject:duration:
   *
   * How long the object plays, in nanoseconds.
   */
  properties[PROP_DURATION] = g_param_spec_uint64 ("duration", "Duration", "How long the object plays", 0, G_MAXUINT64,
      0, (GParamFlags) (G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS));
  /**
   * RuzObject:stop:
   *
   * Composition time at which the object ends: start plus duration.
   */
  properties[PROP_STOP] = g_param_spec_uint64 ("stop", "Stop", "Composition time at which the object ends", 0,
      G_MAXUINT64, 0, (GParamFlags) (G_PARAM_READABLE | G_PARAM_STATIC_STRINGS));
  /**
   * RuzObject:inpoint:
   *
   * Time of the object's content played at its start, in nanoseconds.
   */
  properties[PROP_INPOINT] = g_param_spec_uint64 ("inpoint", "In-point", "Time of the content played at the start", 0,
      G_MAXUINT64, 0, (GParamFlags) (G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS));
  /**
   * RuzObject:priority:
   *
   * Stacking order: a smaller number lies above a larger one.
   */
  properties[PROP_PRIORITY] = g_param_spec_uint ("priority", "Priority", "Stacking order, smaller numbers above", 0,
      G_MAXUINT, 0, (GParamFlags) (G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS));
  /**
   * RuzObject:active:
   *
   * Whether the composition plays the object at all.
   */
  properties[PROP_ACTIVE] = g_param_spec_boolean ("active", "Active", "Whether the object is played", TRUE,
      (GParamFlags) (G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS));
  /**
   * RuzObject:expandable:
   *
   * Whether the object stretches over its composition's whole extent.
   */
  properties[PROP_EXPANDABLE] = g_param_spec_boolean ("expandable", "Expandable",
      "Stretch over the composition's whole extent", FALSE, (GParamFlags) (G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS));
  g_object_class_install_properties (gobject_class, N_PROPS, properties);

  /**
   * RuzObject::commit:
   * @object: the object
   * @recurse: also commit what the object contains
   *
   * Applies the pending property values.  Returns whether anything changed.
   * A composition's commit may restart what plays, with a flush, and so
   * waits for a state change of its pipeline, as a seek does: like a seek,
   * it is not for a streaming thread.
   */
  signals[SIGNAL_COMMIT] = g_signal_new ("commit", G_TYPE_FROM_CLASS (klass),
      (GSignalFlags) (G_SIGNAL_RUN_LAST | G_SIGNAL_ACTION), G_STRUCT_OFFSET (RuzObjectClass, commit), NULL, NULL, NULL,
      G_TYPE_BOOLEAN, 1, G_TYPE_BOOLEAN);
}

static void
ruz_object_init (RuzObject *object)
{
  RuzObjectPrivate *priv = PRIV (object);

  priv->pending.active = TRUE;
  priv->committed = priv->pending;
}

void
ruz_object_get_committed (RuzObject *object, RuzTimes *times)
{
  GST_OBJECT_LOCK (object);
  *times = PRIV (object)->committed;
  GST_OBJECT_UNLOCK (object);
}

gboolean
ruz_object_is_expandable (RuzObject *object)
{
  gboolean expandable;

  GST_OBJECT_LOCK (object);
  expandable = PRIV (object)->expandable;
  GST_OBJECT_UNLOCK (object);
  return expandable;
}

void
ruz_object_set_extent (RuzObject *object, GstClockTime start, GstClockTime duration)
{
  RuzObjectPrivate *priv = PRIV (object);
  gboolean start_changed, duration_changed, moved;

  GST_OBJECT_LOCK (object);
  start_changed = priv->pending.start != start;
  duration_changed = priv->pending.duration != duration;
  moved = priv->committed.start != start || priv->committed.duration != duration;
  priv->pending.start = priv->committed.start = start;
  priv->pending.duration = priv->committed.duration = duration;
  GST_OBJECT_UNLOCK (object);
  if (moved)
    ruz_object_placement_changed ();

  if (start_changed)
    g_object_notify_by_pspec (G_OBJECT (object), properties[PROP_START]);
  if (duration_changed)
    g_object_notify_by_pspec (G_OBJECT (object), properties[PROP_DURATION]);
  if (start_changed || duration_changed)
    g_object_notify_by_pspec (G_OBJECT (object), properties[PROP_STOP]);
}

static GstClockTime
shift (GstClockTime time, GstClockTime from, GstClockTime to)
{
  if (!GST_CLOCK_TIME_IS_VALID (time))
    return time;
  if (time + to < from)
    return 0;
  return time + to - from;
}

GstClockTime
ruz_object_to_internal (RuzObject *object, GstClockTime time)
{
  RuzTimes times;

  ruz_object_get_committed (object, &times);
  return shift (time, times.start, times.inpoint);
}

GstClockTime
ruz_object_to_composition (RuzObject *object, GstClockTime time)
{
  RuzTimes times;

  ruz_object_get_committed (object, &times);
  return shift (time, times.inpoint, times.start);
}

/* A nested ruz object (a composition inside a source's content) commits
 * what it holds itself, so the walk stops there. */
void
ruz_object_commit_nested (GstBin *bin)
{
  GList *children, *l;

  GST_OBJECT_LOCK (bin);
  children = g_list_copy_deep (bin->children, (GCopyFunc) gst_object_ref, NULL);
  GST_OBJECT_UNLOCK (bin);

  for (l = children; l; l = l->next) {
    gboolean ignored;

    if (RUZ_IS_OBJECT (l->data))
      g_signal_emit (l->data, signals[SIGNAL_COMMIT], 0, TRUE, &ignored);
    else if (GST_IS_BIN (l->data))
      ruz_object_commit_nested (GST_BIN (l->data));
  }
  g_list_free_full (children, gst_object_unref);
}
