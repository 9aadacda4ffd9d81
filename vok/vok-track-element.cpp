/* VOKTrackElement: a clip's child that sits in a track.
 *
 * Each track element owns one engine object, made by factory name from its
 * class's ruz_factory_name, with the element's media content inside it.  The
 * element's start, duration, in-point, priority and active flag are mirrored
 * onto the engine object as soon as they change; a commit of the timeline
 * makes the engine use them.
 *
 * Inside a clip the element's start and duration are the clip's: setting
 * one on the element sets it on the clip, which passes it to every child.
 * Its in-point, max-duration, active flag and internal source are changed
 * through the clip too, which applies its content rules over all its
 * children (vok-clip.cpp).  An element without internal source keeps
 * in-point 0 and no max-duration.
 *
 * The properties of the content's elements are the element's children
 * properties; the element keeps a reference to each object owning one, and
 * to the control bindings set on them.
 *
 * The content (and its tail) is made with the element, since its objects
 * own the children properties; a kind whose content follows from its
 * construct-time settings alone may leave it until the children properties
 * are first read (every reader fills them first, see
 * vok-children-properties-private.h) or the engine object is made.  The
 * wrapping and the engine object around it are made when first needed:
 * when asked for, when the element's track commits or leaves the NULL
 * state, or on entering a track that already has.  A timeline of many
 * clips that never plays them does not pay for their engine objects.
 */
#include "vok-track-element.h"
#include "vok-track-element-private.h"
#include "vok-timeline-element-private.h"
#include "vok-children-properties-private.h"
#include "vok-clip.h"
#include "vok-clip-private.h"
#include "vok-track.h"
#include "vok-track-private.h"
#include "core/clip-split.h"
#include "core/curve-clamp.h"

#include <gst/controller/gstdirectcontrolbinding.h>
#include <gst/controller/gsttimedvaluecontrolsource.h>
#include <gst/controller/gstinterpolationcontrolsource.h>
#include <string.h>
#include <initializer_list>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

GST_DEBUG_CATEGORY_STATIC (vok_track_element_debug);
#define GST_CAT_DEFAULT vok_track_element_debug

struct _VOKTrackElementPrivate {
  VOKTrack *track;              /* the track holding the element; not owned */
  GstElement *ruzobject;        /* engine object; owned, may be NULL without the engine */
  gboolean engine_made;         /* whether ruzobject was made (see _vok_track_element_make_engine) */
  GstElement *element;          /* media content; owned by ruzobject once inside it, else by the element */
  GstElement *tail;             /* what element plays through, until wrapped with it; owned */
  VOKTrackType track_type;      /* kind of media the element handles */
  gboolean has_internal_source; /* whether its content has an in-point of its own */
  gboolean core;                /* made by its clip from the clip's asset */
  GHashTable *bindings;         /* property name -> GstControlBinding; owned */
  gboolean auto_clamp;          /* whether bound curves keep to the used content */
  gboolean curves_placed;       /* whether curves_start/curves_end are known */
  GstClockTime curves_start;    /* the stretch of content the curves were */
  GstClockTime curves_end;      /*   last kept to */
  /* What ruzobject was last given, so a placement writes only what it
   * changes: each write is a property set with its notifications. */
  struct {
    GstClockTime start, duration, inpoint;
    guint priority;
    gboolean active;
    gboolean written;
    gboolean queued; /* with the notices of a plan being applied */
  } engine;
};

enum {
  PROP_0,
  PROP_ACTIVE,
  PROP_TRACK_TYPE,
  PROP_TRACK,
  PROP_HAS_INTERNAL_SOURCE,
  PROP_AUTO_CLAMP_CONTROL_SOURCES,
  N_PROPERTIES
};

static GParamSpec *properties[N_PROPERTIES];

G_DEFINE_ABSTRACT_TYPE_WITH_CODE (VOKTrackElement, vok_track_element, VOK_TYPE_TIMELINE_ELEMENT,
    G_ADD_PRIVATE (VOKTrackElement)
    GST_DEBUG_CATEGORY_INIT (vok_track_element_debug, "voktrackelement", 0, "vok track elements"));

/* Queues @value for @name when it differs from what the engine object was
 * given last (@written), or when it never was given anything. */
template <typename T>
static void
queue_engine_value (const gchar *name, T &written, T value, gboolean fresh, const gchar **names, GValue *values,
    guint &n, GType type)
{
  if (!fresh && written == value)
    return;
  written = value;
  names[n] = name;
  g_value_init (&values[n], type);
  if (type == G_TYPE_UINT64)
    g_value_set_uint64 (&values[n], (guint64) value);
  else if (type == G_TYPE_UINT)
    g_value_set_uint (&values[n], (guint) value);
  else
    g_value_set_boolean (&values[n], (gboolean) value);
  n++;
}

void
_vok_track_element_fetch (VOKTrackElement *self, guint step)
{
  if (step == 0)
    _vok_timeline_element_fetch (self);
  else if (step == 1)
    __builtin_prefetch (self->priv, 1);
  else if (self->priv->ruzobject)
    for (gsize offset = 0; offset < sizeof (GstElement); offset += 64)
      __builtin_prefetch ((const guint8 *) self->priv->ruzobject + offset, 1);
}

void
_vok_track_element_mirror (VOKTrackElement *self)
{
  VOKTimelineElement *element = VOK_TIMELINE_ELEMENT (self);
  VOKTrackElementPrivate *priv = self->priv;
  const gchar *names[5];
  GValue values[5] = {G_VALUE_INIT, G_VALUE_INIT, G_VALUE_INIT, G_VALUE_INIT, G_VALUE_INIT};
  guint n = 0;

  priv->engine.queued = FALSE;
  if (!priv->ruzobject)
    return;
  gboolean fresh = !priv->engine.written;
  priv->engine.written = TRUE;
  queue_engine_value ("start", priv->engine.start, element->start, fresh, names, values, n, G_TYPE_UINT64);
  queue_engine_value ("duration", priv->engine.duration, element->duration, fresh, names, values, n, G_TYPE_UINT64);
  queue_engine_value ("inpoint", priv->engine.inpoint, element->inpoint, fresh, names, values, n, G_TYPE_UINT64);
  queue_engine_value ("priority", priv->engine.priority, element->priority, fresh, names, values, n, G_TYPE_UINT);
  queue_engine_value ("active", priv->engine.active, self->active, fresh, names, values, n, G_TYPE_BOOLEAN);
  if (n)
    g_object_setv (G_OBJECT (priv->ruzobject), n, names, values);
  for (guint i = 0; i < n; i++)
    g_value_unset (&values[i]);
}

gboolean
_vok_track_element_store_track (VOKTrackElement *self, VOKTrack *track)
{
  self->priv->track = track;
  if (!track || self->priv->track_type != VOK_TRACK_TYPE_UNKNOWN)
    return FALSE;
  self->priv->track_type = vok_track_get_track_type (track);
  return TRUE;
}

void
_vok_track_element_notify_track (VOKTrackElement *self, gboolean typed)
{
  if (typed)
    g_object_notify_by_pspec (G_OBJECT (self), properties[PROP_TRACK_TYPE]);
  g_object_notify_by_pspec (G_OBJECT (self), properties[PROP_TRACK]);
}

void
_vok_track_element_set_core (VOKTrackElement *self, gboolean core)
{
  self->priv->core = core;
}

/* Properties that every element of a kind has say nothing of the content,
 * except the object's own "name" and "parent", which callers list too. */
static gboolean
is_content_property (GParamSpec *pspec)
{
  static const GType generic[] = {GST_TYPE_OBJECT, GST_TYPE_ELEMENT, GST_TYPE_BIN};
  const GParamFlags wanted = (GParamFlags) (G_PARAM_READABLE | G_PARAM_WRITABLE);

  if ((pspec->flags & wanted) != wanted || (pspec->flags & G_PARAM_CONSTRUCT_ONLY))
    return FALSE;
  if (pspec->owner_type == GST_TYPE_OBJECT)
    return g_str_equal (pspec->name, "name") || g_str_equal (pspec->name, "parent");
  for (GType type : generic)
    if (pspec->owner_type == type)
      return FALSE;
  return TRUE;
}

static GQuark
hidden_properties_quark (void)
{
  return g_quark_from_static_string ("vok-hidden-properties");
}

void
_vok_track_element_hide_properties (GstElement *element)
{
  g_object_set_qdata (G_OBJECT (element), hidden_properties_quark (), GINT_TO_POINTER (TRUE));
}

/* The content properties of an element type, in the class's order, listed
 * once per type: a listing walks every property the type system holds. */
static std::vector<GParamSpec *>
content_properties_of (GObjectClass *klass)
{
  static std::mutex lock;
  static std::unordered_map<GType, std::vector<GParamSpec *>> listed;
  std::lock_guard<std::mutex> held (lock);

  auto found = listed.find (G_OBJECT_CLASS_TYPE (klass));
  if (found != listed.end ())
    return found->second;
  guint n;
  GParamSpec **pspecs = g_object_class_list_properties (klass, &n);
  std::vector<GParamSpec *> &content = listed[G_OBJECT_CLASS_TYPE (klass)];
  for (guint i = 0; i < n; i++)
    if (is_content_property (pspecs[i]))
      content.push_back (pspecs[i]);
  g_free (pspecs);
  return content;
}

static void
add_children_properties_of (VOKTrackElement *self, GstElement *element)
{
  if (g_object_get_qdata (G_OBJECT (element), hidden_properties_quark ()))
    return;
  _vok_children_properties_add_all (VOK_TIMELINE_ELEMENT (self), content_properties_of (G_OBJECT_GET_CLASS (element)),
      G_OBJECT (element));
}

static void
register_children_properties (VOKTrackElement *self, GstElement *content)
{
  if (!GST_IS_BIN (content)) {
    add_children_properties_of (self, content);
    return;
  }
  GstIterator *it = gst_bin_iterate_recurse (GST_BIN (content));
  GValue item = G_VALUE_INIT;
  while (gst_iterator_next (it, &item) == GST_ITERATOR_OK) {
    add_children_properties_of (self, GST_ELEMENT (g_value_get_object (&item)));
    g_value_reset (&item);
  }
  g_value_unset (&item);
  gst_iterator_free (it);
}

/* What the engine object will hold, less the wrapping: the tail, then the
 * content, each with what it holds, in the order a walk of the wrapped
 * whole gives. */
static void
register_content_properties (VOKTrackElement *self)
{
  VOKTrackElementPrivate *priv = self->priv;

  if (!VOK_TRACK_ELEMENT_GET_CLASS (self)->wrap_element) {
    register_children_properties (self, priv->element);
    return;
  }
  for (GstElement *part : {priv->tail, priv->element}) {
    if (!part)
      continue;
    add_children_properties_of (self, part);
    if (GST_IS_BIN (part))
      register_children_properties (self, part);
  }
}

void
_vok_track_element_make_content (VOKTrackElement *self)
{
  VOKTrackElementClass *klass = VOK_TRACK_ELEMENT_GET_CLASS (self);
  GstElement *content = klass->create_element ? klass->create_element (self) : NULL;

  if (!content)
    return;
  self->priv->element = GST_ELEMENT (gst_object_ref_sink (content));
  GstElement *tail = klass->create_tail ? klass->create_tail (self) : NULL;
  if (tail)
    self->priv->tail = GST_ELEMENT (gst_object_ref_sink (tail));
  register_content_properties (self);
  _vok_children_properties_trim (VOK_TIMELINE_ELEMENT (self));
}

/* The content in the shape the engine object holds it. */
static void
wrap_content (VOKTrackElement *self)
{
  VOKTrackElementPrivate *priv = self->priv;
  GstElement *content = priv->element, *tail = priv->tail;
  VOKTrackElementClass *klass = VOK_TRACK_ELEMENT_GET_CLASS (self);

  if (!content || !klass->wrap_element)
    return;
  priv->element = GST_ELEMENT (gst_object_ref_sink (klass->wrap_element (self, content, tail)));
  priv->tail = NULL;
  gst_object_unref (content);
  gst_clear_object (&tail);
}

gboolean
_vok_track_element_has_engine (VOKTrackElement *self)
{
  return self->priv->engine_made;
}

GstElement *
_vok_track_element_engine (VOKTrackElement *self)
{
  return self->priv->ruzobject;
}

GstElement *
_vok_track_element_make_engine (VOKTrackElement *self)
{
  VOKTrackElementPrivate *priv = self->priv;
  const gchar *factory = VOK_TRACK_ELEMENT_GET_CLASS (self)->ruz_factory_name;

  if (priv->engine_made)
    return priv->ruzobject;
  priv->engine_made = TRUE;
  /* Reading the children properties makes content left until then. */
  _vok_timeline_element_children_properties (VOK_TIMELINE_ELEMENT (self));
  wrap_content (self);
  if (!factory)
    return NULL;
  priv->ruzobject = gst_element_factory_make (factory, NULL);
  if (!priv->ruzobject) {
    GST_WARNING_OBJECT (self, "no engine element %s", factory);
    return NULL;
  }
  gst_object_ref_sink (priv->ruzobject);
  /* The engine object takes the content over. */
  if (priv->element && GST_IS_BIN (priv->ruzobject) && gst_bin_add (GST_BIN (priv->ruzobject), priv->element))
    gst_object_unref (priv->element);
  _vok_track_element_mirror (self);
  return priv->ruzobject;
}

/* Made at once by the track holding the element, which places it in its
 * composition. */
static void
ensure_engine (VOKTrackElement *self)
{
  if (self->priv->engine_made)
    return;
  if (self->priv->track)
    _vok_track_make_engine_of (self->priv->track, self);
  else
    _vok_track_element_make_engine (self);
}

/* Inside a clip, times belong to the clip and all its children. */
static gboolean
set_start (VOKTimelineElement *self, GstClockTime start)
{
  if (VOK_IS_CLIP (self->parent))
    return vok_timeline_element_set_start (self->parent, start);
  return VOK_TIMELINE_ELEMENT_CLASS (vok_track_element_parent_class)->set_start (self, start);
}

static gboolean
set_duration (VOKTimelineElement *self, GstClockTime duration)
{
  if (VOK_IS_CLIP (self->parent))
    return vok_timeline_element_set_duration (self->parent, duration);
  return VOK_TIMELINE_ELEMENT_CLASS (vok_track_element_parent_class)->set_duration (self, duration);
}

static gboolean
set_inpoint (VOKTimelineElement *self, GstClockTime inpoint)
{
  if (VOK_IS_CLIP (self->parent))
    return _vok_clip_set_child_inpoint (VOK_CLIP (self->parent), VOK_TRACK_ELEMENT (self), inpoint);
  if (!VOK_TRACK_ELEMENT (self)->priv->has_internal_source)
    return inpoint == 0;
  if (GST_CLOCK_TIME_IS_VALID (self->max_duration) && inpoint > self->max_duration)
    return FALSE;
  return VOK_TIMELINE_ELEMENT_CLASS (vok_track_element_parent_class)->set_inpoint (self, inpoint);
}

static gboolean
set_max_duration (VOKTimelineElement *self, GstClockTime max_duration)
{
  if (VOK_IS_CLIP (self->parent))
    return _vok_clip_set_child_max_duration (VOK_CLIP (self->parent), VOK_TRACK_ELEMENT (self), max_duration);
  if (GST_CLOCK_TIME_IS_VALID (max_duration) && self->inpoint > max_duration)
    return FALSE;
  return VOK_TIMELINE_ELEMENT_CLASS (vok_track_element_parent_class)->set_max_duration (self, max_duration);
}

static gboolean
set_parent (VOKTimelineElement *self, VOKTimelineElement *parent)
{
  return parent == NULL || VOK_IS_CLIP (parent);
}

static guint32
get_layer_priority (VOKTimelineElement *self)
{
  if (!self->parent)
    return VOK_TIMELINE_ELEMENT_NO_LAYER_PRIORITY;
  return vok_timeline_element_get_layer_priority (self->parent);
}

static void
vok_track_element_set_property (GObject *object, guint property_id, const GValue *value, GParamSpec *pspec)
{
  VOKTrackElement *self = VOK_TRACK_ELEMENT (object);

  switch (property_id) {
    case PROP_ACTIVE:
      vok_track_element_set_active (self, g_value_get_boolean (value));
      break;
    case PROP_TRACK_TYPE:
      vok_track_element_set_track_type (self, (VOKTrackType) g_value_get_flags (value));
      break;
    case PROP_HAS_INTERNAL_SOURCE:
      vok_track_element_set_has_internal_source (self, g_value_get_boolean (value));
      break;
    case PROP_AUTO_CLAMP_CONTROL_SOURCES:
      vok_track_element_set_auto_clamp_control_sources (self, g_value_get_boolean (value));
      break;
    default:
      G_OBJECT_WARN_INVALID_PROPERTY_ID (object, property_id, pspec);
  }
}

static void
vok_track_element_get_property (GObject *object, guint property_id, GValue *value, GParamSpec *pspec)
{
  VOKTrackElement *self = VOK_TRACK_ELEMENT (object);

  switch (property_id) {
    case PROP_ACTIVE:
      g_value_set_boolean (value, self->active);
      break;
    case PROP_TRACK_TYPE:
      g_value_set_flags (value, self->priv->track_type);
      break;
    case PROP_TRACK:
      g_value_set_object (value, self->priv->track);
      break;
    case PROP_HAS_INTERNAL_SOURCE:
      g_value_set_boolean (value, self->priv->has_internal_source);
      break;
    case PROP_AUTO_CLAMP_CONTROL_SOURCES:
      g_value_set_boolean (value, self->priv->auto_clamp);
      break;
    default:
      G_OBJECT_WARN_INVALID_PROPERTY_ID (object, property_id, pspec);
  }
}

/* A bound curve kept to [start, end], the content in use; the rule is the
 * core's.  Only the values that change are touched, each once, so the
 * source tells each change once. */
static void
clamp_control_source (GstControlSource *source, GstClockTime start, GstClockTime end)
{
  if (!GST_IS_TIMED_VALUE_CONTROL_SOURCE (source))
    return;
  GstTimedValueControlSource *timed = GST_TIMED_VALUE_CONTROL_SOURCE (source);
  std::vector<vok::core::CurvePoint> points;
  GList *values = gst_timed_value_control_source_get_all (timed);
  for (GList *l = values; l; l = l->next) {
    GstTimedValue *value = (GstTimedValue *) l->data;
    points.push_back ({value->timestamp, value->value});
  }
  g_list_free (values);

  vok::core::CurveChanges changes = vok::core::curve_changes (points, vok::core::clamped_curve (points, start, end));
  for (vok::core::Time time : changes.removed)
    gst_timed_value_control_source_unset (timed, time);
  for (const vok::core::CurvePoint &point : changes.set)
    gst_timed_value_control_source_set (timed, point.time, point.value);
}

static void
clamp_binding (VOKTrackElement *self, GstControlBinding *binding)
{
  GstControlSource *source;

  if (!self->priv->auto_clamp || !self->priv->curves_placed)
    return;
  g_object_get (binding, "control-source", &source, NULL);
  clamp_control_source (source, self->priv->curves_start, self->priv->curves_end);
  gst_object_unref (source);
}

static void
clamp_bindings (VOKTrackElement *self)
{
  GHashTableIter iter;
  gpointer binding;

  g_hash_table_iter_init (&iter, self->priv->bindings);
  while (g_hash_table_iter_next (&iter, NULL, &binding))
    clamp_binding (self, GST_CONTROL_BINDING (binding));
}

/* Records the stretch; TRUE when it is another than the one kept to. */
static gboolean
place_curves (VOKTrackElement *self, GstClockTime start, GstClockTime end)
{
  VOKTrackElementPrivate *priv = self->priv;

  if (priv->curves_placed && priv->curves_start == start && priv->curves_end == end)
    return FALSE;
  priv->curves_placed = TRUE;
  priv->curves_start = start;
  priv->curves_end = end;
  return TRUE;
}

void
_vok_track_element_keep_curves_to (VOKTrackElement *self, GstClockTime start, GstClockTime end)
{
  if (place_curves (self, start, end))
    clamp_bindings (self);
}

/* Records the stretch of content the element plays now: inside a clip the
 * clip knows the rates above it; alone it plays at its own pace.  FALSE,
 * recording nothing, while it plays nothing. */
static gboolean
place_curves_now (VOKTrackElement *self)
{
  VOKTimelineElement *element = VOK_TIMELINE_ELEMENT (self);
  GstClockTime start = element->inpoint, end = element->inpoint + element->duration;

  if (VOK_IS_CLIP (element->parent)) {
    if (!_vok_clip_child_used_content (VOK_CLIP (element->parent), self, &start, &end))
      return FALSE;
  } else if (!self->priv->track)
    return FALSE;
  place_curves (self, start, end);
  return TRUE;
}

static GQuark
content_when_read_quark (void)
{
  static const GQuark quark = g_quark_from_static_string ("vok-content-when-read");
  return quark;
}

void
_vok_track_element_class_make_content_when_read (VOKTrackElementClass *klass)
{
  g_type_set_qdata (G_TYPE_FROM_CLASS (klass), content_when_read_quark (), GINT_TO_POINTER (TRUE));
}

gboolean
_vok_track_element_has_content (VOKTrackElement *self)
{
  return !_vok_timeline_element_child_registry (VOK_TIMELINE_ELEMENT (self)).unfilled;
}

static void
vok_track_element_constructed (GObject *object)
{
  VOKTrackElement *self = VOK_TRACK_ELEMENT (object);

  G_OBJECT_CLASS (vok_track_element_parent_class)->constructed (object);
  if (g_type_get_qdata (G_OBJECT_TYPE (object), content_when_read_quark ()))
    _vok_children_properties_fill_when_read (VOK_TIMELINE_ELEMENT (self));
  else
    _vok_track_element_make_content (self);
}

static void
vok_track_element_dispose (GObject *object)
{
  VOKTrackElementPrivate *priv = VOK_TRACK_ELEMENT (object)->priv;

  g_hash_table_remove_all (priv->bindings);
  _vok_children_properties_clear (VOK_TIMELINE_ELEMENT (object));
  if (priv->element && (!priv->ruzobject || GST_OBJECT_PARENT (priv->element) != GST_OBJECT (priv->ruzobject)))
    gst_object_unref (priv->element);
  priv->element = NULL;
  gst_clear_object (&priv->tail);
  gst_clear_object (&priv->ruzobject);
  G_OBJECT_CLASS (vok_track_element_parent_class)->dispose (object);
}

static void
vok_track_element_finalize (GObject *object)
{
  VOKTrackElementPrivate *priv = VOK_TRACK_ELEMENT (object)->priv;

  g_hash_table_unref (priv->bindings);
  G_OBJECT_CLASS (vok_track_element_parent_class)->finalize (object);
}

/* A clip keeps its children's curves to their content itself, through the
 * rates above them; an element on its own plays at its own pace. */
static void
placement_changed (VOKTimelineElement *self)
{
  VOKTrackElement *element = VOK_TRACK_ELEMENT (self);
  VOKNotices *held = _vok_notices_held ();

  /* While a plan is applied a placement may change more than once (a new
   * layer, then a restack): the engine object is written once, at its end.
   * One not made yet takes the placement of its time when it is made. */
  if (!held) {
    _vok_track_element_mirror (element);
  } else if (element->priv->ruzobject && !element->priv->engine.queued) {
    element->priv->engine.queued = TRUE;
    held->engine (element);
  }
  if (!VOK_IS_CLIP (self->parent) && element->priv->track)
    _vok_track_element_keep_curves_to (element, self->inpoint, self->inpoint + self->duration);
}

static void
vok_track_element_class_init (VOKTrackElementClass *klass)
{
  GObjectClass *object_class = G_OBJECT_CLASS (klass);
  VOKTimelineElementClass *element_class = VOK_TIMELINE_ELEMENT_CLASS (klass);

  object_class->set_property = vok_track_element_set_property;
  object_class->get_property = vok_track_element_get_property;
  object_class->constructed = vok_track_element_constructed;
  object_class->dispose = vok_track_element_dispose;
  object_class->finalize = vok_track_element_finalize;
  element_class->set_start = set_start;
  element_class->set_duration = set_duration;
  element_class->set_inpoint = set_inpoint;
  element_class->set_max_duration = set_max_duration;
  element_class->set_parent = set_parent;
  element_class->get_layer_priority = get_layer_priority;
  element_class->placement_changed = placement_changed;

  /**
   * VOKTrackElement:active:
   * Whether the engine uses the element's content.
   */
  properties[PROP_ACTIVE] = g_param_spec_boolean ("active", "Active", "Whether the content is used", TRUE,
      (GParamFlags) (G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS | G_PARAM_EXPLICIT_NOTIFY));
  /**
   * VOKTrackElement:track-type:
   * The kind of media the element handles.
   */
  properties[PROP_TRACK_TYPE] = g_param_spec_flags ("track-type", "Track type", "Kind of media handled",
      VOK_TYPE_TRACK_TYPE, VOK_TRACK_TYPE_UNKNOWN,
      (GParamFlags) (G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS | G_PARAM_EXPLICIT_NOTIFY));
  /**
   * VOKTrackElement:track:
   * The track holding the element, or NULL.
   */
  properties[PROP_TRACK] = g_param_spec_object ("track", "Track", "The track holding the element", VOK_TYPE_TRACK,
      (GParamFlags) (G_PARAM_READABLE | G_PARAM_STATIC_STRINGS));
  /**
   * VOKTrackElement:has-internal-source:
   * Whether the content has an in-point of its own, so that the clip's
   * in-point applies to it.
   */
  properties[PROP_HAS_INTERNAL_SOURCE] = g_param_spec_boolean ("has-internal-source", "Has internal source",
      "Whether the content has an in-point of its own", FALSE,
      (GParamFlags) (G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS | G_PARAM_EXPLICIT_NOTIFY));

  /**
   * VOKTrackElement:auto-clamp-control-sources:
   * Whether the curves of the element's control bindings are cut to the
   * content in use: from the in-point for the duration, scaled by the
   * rates of the time effects above the element in its clip.  A curve is
   * cut when it is bound and whenever that stretch changes; values set on
   * a bound source in between stay as set.
   */
  properties[PROP_AUTO_CLAMP_CONTROL_SOURCES] = g_param_spec_boolean ("auto-clamp-control-sources",
      "Auto-clamp control sources", "Whether bound curves keep to the content in use", TRUE,
      (GParamFlags) (G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS | G_PARAM_EXPLICIT_NOTIFY));

  g_object_class_install_properties (object_class, N_PROPERTIES, properties);
}

static void
vok_track_element_init (VOKTrackElement *self)
{
  self->priv = (VOKTrackElementPrivate *) vok_track_element_get_instance_private (self);
  self->active = TRUE;
  self->priv->auto_clamp = TRUE;
  self->priv->track_type = VOK_TRACK_TYPE_UNKNOWN;
  self->priv->bindings = g_hash_table_new_full (g_str_hash, g_str_equal, g_free, gst_object_unref);
}

static GstControlBinding *bind_property (VOKTrackElement *self, GstControlSource *source, const gchar *property_name,
    gboolean absolute);

/* A source of its own for a copy: a timed-value source with the same
 * kind, mode and points; any other kind is shared. */
static GstControlSource *
copy_control_source (GstControlSource *source)
{
  if (!GST_IS_TIMED_VALUE_CONTROL_SOURCE (source))
    return GST_CONTROL_SOURCE (gst_object_ref (source));
  GstControlSource *copy = GST_CONTROL_SOURCE (g_object_new (G_OBJECT_TYPE (source), NULL));
  if (GST_IS_INTERPOLATION_CONTROL_SOURCE (source)) {
    gint mode;
    g_object_get (source, "mode", &mode, NULL);
    g_object_set (copy, "mode", mode, NULL);
  }
  GList *values = gst_timed_value_control_source_get_all (GST_TIMED_VALUE_CONTROL_SOURCE (source));
  for (GList *l = values; l; l = l->next) {
    GstTimedValue *point = (GstTimedValue *) l->data;
    gst_timed_value_control_source_set (GST_TIMED_VALUE_CONTROL_SOURCE (copy), point->timestamp, point->value);
  }
  g_list_free (values);
  return copy;
}

/* Each of the copy's bindings gets a source of its own with the same
 * points, so that its curves change apart from the original's. */
static void
copy_bindings (VOKTrackElement *self, VOKTrackElement *copy)
{
  GHashTableIter iter;
  gpointer name, binding;

  g_hash_table_iter_init (&iter, self->priv->bindings);
  while (g_hash_table_iter_next (&iter, &name, &binding)) {
    GstControlSource *source;
    gboolean absolute;
    g_object_get (binding, "control-source", &source, "absolute", &absolute, NULL);
    GstControlSource *own = copy_control_source (source);
    bind_property (copy, own, (const gchar *) name, absolute);
    gst_object_unref (own);
    gst_object_unref (source);
  }
}

static std::vector<vok::core::ControlPoint>
points_of (GstTimedValueControlSource *source)
{
  std::vector<vok::core::ControlPoint> points;
  GList *values = gst_timed_value_control_source_get_all (source);
  for (GList *l = values; l; l = l->next)
    points.push_back ({((GstTimedValue *) l->data)->timestamp, ((GstTimedValue *) l->data)->value});
  g_list_free (values);
  return points;
}

static void
set_points (GstTimedValueControlSource *source, const std::vector<vok::core::ControlPoint> &points)
{
  gst_timed_value_control_source_unset_all (source);
  for (const vok::core::ControlPoint &point : points)
    gst_timed_value_control_source_set (source, point.time, point.value);
}

void
_vok_track_element_cut_bindings (VOKTrackElement *self, VOKTrackElement *copy, GstClockTime cut)
{
  GHashTableIter iter;
  gpointer name, binding;

  g_hash_table_iter_init (&iter, self->priv->bindings);
  while (g_hash_table_iter_next (&iter, &name, &binding)) {
    GstControlSource *source;
    gboolean absolute;
    gdouble at_cut;
    g_object_get (binding, "control-source", &source, "absolute", &absolute, NULL);
    if (GST_IS_TIMED_VALUE_CONTROL_SOURCE (source) && gst_control_source_get_value (source, cut, &at_cut)) {
      vok::core::CutCurve curve = vok::core::cut_curve (points_of (GST_TIMED_VALUE_CONTROL_SOURCE (source)), cut,
          at_cut);
      GstControlSource *own = copy_control_source (source);
      set_points (GST_TIMED_VALUE_CONTROL_SOURCE (source), curve.before);
      set_points (GST_TIMED_VALUE_CONTROL_SOURCE (own), curve.after);
      bind_property (copy, own, (const gchar *) name, absolute);
      gst_object_unref (own);
    }
    gst_object_unref (source);
  }
}

VOKTrackElement *
_vok_track_element_copy (VOKTrackElement *self)
{
  guint n;
  GParamSpec **pspecs = g_object_class_list_properties (G_OBJECT_GET_CLASS (self), &n);
  std::vector<const char *> names;
  std::vector<GValue> values;

  /* Construct-only settings (an effect's bin description) make the kind. */
  for (guint i = 0; i < n; i++) {
    if (!(pspecs[i]->flags & G_PARAM_CONSTRUCT_ONLY) || !(pspecs[i]->flags & G_PARAM_READABLE))
      continue;
    GValue value = G_VALUE_INIT;
    g_value_init (&value, pspecs[i]->value_type);
    g_object_get_property (G_OBJECT (self), pspecs[i]->name, &value);
    names.push_back (pspecs[i]->name);
    values.push_back (value);
  }
  g_free (pspecs);

  VOKTrackElement *copy = VOK_TRACK_ELEMENT (
      g_object_new_with_properties (G_OBJECT_TYPE (self), names.size (), names.data (), values.data ()));
  for (GValue &value : values)
    g_value_unset (&value);

  copy->active = self->active;
  _vok_timeline_element_store_time (VOK_TIMELINE_ELEMENT (copy), VOK_TIME_MAX_DURATION,
      VOK_TIMELINE_ELEMENT (self)->max_duration);
  copy->priv->track_type = self->priv->track_type;
  copy->priv->has_internal_source = self->priv->has_internal_source;
  copy->priv->core = self->priv->core;
  copy->priv->auto_clamp = self->priv->auto_clamp;
  copy->priv->curves_placed = self->priv->curves_placed;
  copy->priv->curves_start = self->priv->curves_start;
  copy->priv->curves_end = self->priv->curves_end;

  _vok_children_properties_copy_values (VOK_TIMELINE_ELEMENT (self), VOK_TIMELINE_ELEMENT (copy));
  copy_bindings (self, copy);
  return copy;
}

/**
 * vok_track_element_get_track:
 * @object: a #VOKTrackElement
 *
 * Returns: (transfer none) (nullable): the track holding the element.
 */
VOKTrack *
vok_track_element_get_track (VOKTrackElement *object)
{
  g_return_val_if_fail (VOK_IS_TRACK_ELEMENT (object), NULL);
  return object->priv->track;
}

/**
 * vok_track_element_get_track_type:
 * @object: a #VOKTrackElement
 *
 * Returns: the kind of track the element goes to.
 */
VOKTrackType
vok_track_element_get_track_type (VOKTrackElement *object)
{
  g_return_val_if_fail (VOK_IS_TRACK_ELEMENT (object), VOK_TRACK_TYPE_UNKNOWN);
  return object->priv->track_type;
}

/**
 * vok_track_element_set_track_type:
 * @object: a #VOKTrackElement
 * @type: the kind of track the element goes to
 */
void
vok_track_element_set_track_type (VOKTrackElement *object, VOKTrackType type)
{
  g_return_if_fail (VOK_IS_TRACK_ELEMENT (object));
  if (object->priv->track_type == type)
    return;
  object->priv->track_type = type;
  g_object_notify_by_pspec (G_OBJECT (object), properties[PROP_TRACK_TYPE]);
}

/**
 * vok_track_element_get_ruzobject:
 * @object: a #VOKTrackElement
 *
 * The engine object is made when first needed, at the latest by this call.
 *
 * Returns: (transfer none) (nullable): the engine object the element owns.
 */
GstElement *
vok_track_element_get_ruzobject (VOKTrackElement *object)
{
  g_return_val_if_fail (VOK_IS_TRACK_ELEMENT (object), NULL);
  ensure_engine (object);
  return object->priv->ruzobject;
}

/**
 * vok_track_element_get_element:
 * @object: a #VOKTrackElement
 *
 * Makes the engine object around the media element when it was not made
 * yet.
 *
 * Returns: (transfer none) (nullable): the media element inside the engine
 * object.
 */
GstElement *
vok_track_element_get_element (VOKTrackElement *object)
{
  g_return_val_if_fail (VOK_IS_TRACK_ELEMENT (object), NULL);
  ensure_engine (object);
  return object->priv->element;
}

/**
 * vok_track_element_set_active:
 * @object: a #VOKTrackElement
 * @active: whether the engine uses the element
 *
 * Returns: TRUE.
 */
gboolean
_vok_track_element_store_active (VOKTrackElement *self, gboolean active)
{
  if (self->active == active)
    return FALSE;
  self->active = active;
  return TRUE;
}

void
_vok_track_element_notify_active (VOKTrackElement *self)
{
  g_object_notify_by_pspec (G_OBJECT (self), properties[PROP_ACTIVE]);
}

void
_vok_track_element_store_internal_source (VOKTrackElement *self, gboolean internal)
{
  self->priv->has_internal_source = internal;
}

/* In a clip the flag goes with the flags of its track (vok-clip.cpp), and
 * activating a child may be refused when its content would cut the clip
 * into an invalid overlap. */
gboolean
vok_track_element_set_active (VOKTrackElement *object, gboolean active)
{
  g_return_val_if_fail (VOK_IS_TRACK_ELEMENT (object), FALSE);
  active = !!active;
  if (object->active == active)
    return TRUE;
  VOKTimelineElement *parent = VOK_TIMELINE_ELEMENT_PARENT (object);
  if (VOK_IS_CLIP (parent))
    return _vok_clip_set_child_active (VOK_CLIP (parent), object, active);
  _vok_track_element_store_active (object, active);
  _vok_track_element_mirror (object);
  _vok_track_element_notify_active (object);
  return TRUE;
}

/**
 * vok_track_element_is_active:
 * @object: a #VOKTrackElement
 *
 * Returns: whether the engine uses the element.
 */
gboolean
vok_track_element_is_active (VOKTrackElement *object)
{
  g_return_val_if_fail (VOK_IS_TRACK_ELEMENT (object), FALSE);
  return object->active;
}

/**
 * vok_track_element_has_internal_source:
 * @object: a #VOKTrackElement
 *
 * Returns: whether the element has content of its own, which its in-point and
 * max-duration describe.
 */
gboolean
vok_track_element_has_internal_source (VOKTrackElement *object)
{
  g_return_val_if_fail (VOK_IS_TRACK_ELEMENT (object), FALSE);
  return object->priv->has_internal_source;
}

/**
 * vok_track_element_set_has_internal_source:
 * @object: a #VOKTrackElement
 * @has_internal_source: whether the element has content of its own
 *
 * Returns: TRUE.
 */
gboolean
vok_track_element_set_has_internal_source (VOKTrackElement *object, gboolean has_internal_source)
{
  g_return_val_if_fail (VOK_IS_TRACK_ELEMENT (object), FALSE);
  has_internal_source = !!has_internal_source;
  if (object->priv->has_internal_source == has_internal_source)
    return TRUE;
  VOKTimelineElement *element = VOK_TIMELINE_ELEMENT (object), *parent = element->parent;
  if (VOK_IS_CLIP (parent)) {
    if (!_vok_clip_set_child_internal_source (VOK_CLIP (parent), object, has_internal_source))
      return FALSE;
  } else {
    /* Without content of its own, nothing of it is used. */
    object->priv->has_internal_source = has_internal_source;
    if (!has_internal_source) {
      VOKTimelineElementClass *base = VOK_TIMELINE_ELEMENT_CLASS (vok_track_element_parent_class);
      base->set_inpoint (element, 0);
      base->set_max_duration (element, GST_CLOCK_TIME_NONE);
    }
  }
  g_object_notify_by_pspec (G_OBJECT (object), properties[PROP_HAS_INTERNAL_SOURCE]);
  return TRUE;
}

/**
 * vok_track_element_is_core:
 * @object: a #VOKTrackElement
 *
 * Returns: whether the element is its clip's content rather than an added
 * effect.
 */
gboolean
vok_track_element_is_core (VOKTrackElement *object)
{
  g_return_val_if_fail (VOK_IS_TRACK_ELEMENT (object), FALSE);
  return object->priv->core;
}

/* What a direct binding can drive: a controllable number (or flag) of a
 * GStreamer object; anything else would leave the binding without its
 * property. */
static gboolean
can_bind (GObject *child, GParamSpec *pspec)
{
  GType type = G_TYPE_FUNDAMENTAL (pspec->value_type);
  gboolean numeric = type == G_TYPE_INT || type == G_TYPE_UINT || type == G_TYPE_LONG || type == G_TYPE_ULONG ||
      type == G_TYPE_INT64 || type == G_TYPE_UINT64 || type == G_TYPE_FLOAT || type == G_TYPE_DOUBLE ||
      type == G_TYPE_BOOLEAN || type == G_TYPE_ENUM;
  return numeric && GST_IS_OBJECT (child) && (pspec->flags & GST_PARAM_CONTROLLABLE) &&
      (pspec->flags & G_PARAM_WRITABLE) && !(pspec->flags & G_PARAM_CONSTRUCT_ONLY);
}

/* Binds the property to @source as it is, without cutting its values: the
 * curves a copy or a cut hands on are cut already.  NULL when the property
 * is unknown or cannot be controlled. */
static GstControlBinding *
bind_property (VOKTrackElement *self, GstControlSource *source, const gchar *property_name, gboolean absolute)
{
  GObject *child;
  GParamSpec *pspec;

  if (!vok_timeline_element_lookup_child (VOK_TIMELINE_ELEMENT (self), property_name, &child, &pspec))
    return NULL;
  GstControlBinding *binding = NULL;
  if (can_bind (child, pspec)) {
    /* Made before the old one goes, so that a replacement never takes the
     * old one's place in memory and passes for it. */
    binding = absolute ? gst_direct_control_binding_new_absolute (GST_OBJECT (child), pspec->name, source)
                       : gst_direct_control_binding_new (GST_OBJECT (child), pspec->name, source);
    gst_object_ref_sink (binding);
    vok_track_element_remove_control_binding (self, pspec->name);
    gst_object_add_control_binding (GST_OBJECT (child), binding);
    g_hash_table_insert (self->priv->bindings, g_strdup (pspec->name), binding);
  } else
    GST_WARNING_OBJECT (self, "%s cannot be controlled", property_name);
  g_object_unref (child);
  g_param_spec_unref (pspec);
  return binding;
}

gboolean
_vok_track_element_restore_binding (VOKTrackElement *self, GstControlSource *source, const gchar *property_name,
    gboolean absolute)
{
  if (!bind_property (self, source, property_name, absolute))
    return FALSE;
  place_curves_now (self);
  return TRUE;
}

/**
 * vok_track_element_set_control_source:
 * @object: a #VOKTrackElement
 * @source: (transfer none): the control source; the binding takes a reference
 * @property_name: a children property, "name" or "Type::name"
 * @binding_type: "direct" or "direct-absolute"
 *
 * Binds the property to @source, replacing an earlier binding of it.  With
 * #VOKTrackElement:auto-clamp-control-sources the source's values are cut
 * to the content the element plays at once.
 *
 * Returns: TRUE when bound; FALSE for an unknown property or binding type, or
 * a property that cannot be controlled.
 */
gboolean
vok_track_element_set_control_source (VOKTrackElement *object, GstControlSource *source, const gchar *property_name,
    const gchar *binding_type)
{
  g_return_val_if_fail (VOK_IS_TRACK_ELEMENT (object), FALSE);
  g_return_val_if_fail (GST_IS_CONTROL_SOURCE (source), FALSE);
  g_return_val_if_fail (property_name != NULL, FALSE);

  gboolean absolute = g_strcmp0 (binding_type, "direct-absolute") == 0;
  if (!absolute && g_strcmp0 (binding_type, "direct") != 0) {
    GST_WARNING_OBJECT (object, "unknown binding type %s", binding_type);
    return FALSE;
  }
  GstControlBinding *binding = bind_property (object, source, property_name, absolute);
  if (!binding)
    return FALSE;
  if (place_curves_now (object))
    clamp_binding (object, binding);
  return TRUE;
}

/**
 * vok_track_element_get_control_binding:
 * @object: a #VOKTrackElement
 * @property_name: a children property, "name" or "Type::name"
 *
 * Returns: (transfer none) (nullable): the property's binding, held by the
 * element.
 */
GstControlBinding *
vok_track_element_get_control_binding (VOKTrackElement *object, const gchar *property_name)
{
  g_return_val_if_fail (VOK_IS_TRACK_ELEMENT (object), NULL);
  g_return_val_if_fail (property_name != NULL, NULL);

  const gchar *sep = strstr (property_name, "::");
  return GST_CONTROL_BINDING (g_hash_table_lookup (object->priv->bindings, sep ? sep + 2 : property_name));
}

/**
 * vok_track_element_remove_control_binding:
 * @object: a #VOKTrackElement
 * @property_name: a children property, "name" or "Type::name"
 *
 * Returns: TRUE when the property had a binding.
 */
gboolean
vok_track_element_remove_control_binding (VOKTrackElement *object, const gchar *property_name)
{
  g_return_val_if_fail (VOK_IS_TRACK_ELEMENT (object), FALSE);

  GstControlBinding *binding = vok_track_element_get_control_binding (object, property_name);
  if (!binding)
    return FALSE;
  gst_object_remove_control_binding (GST_OBJECT_PARENT (binding), binding);
  g_hash_table_remove (object->priv->bindings, binding->name);
  return TRUE;
}

/**
 * vok_track_element_get_auto_clamp_control_sources:
 * @object: a #VOKTrackElement
 *
 * Returns: whether bound curves are cut to the content in use.
 */
gboolean
vok_track_element_get_auto_clamp_control_sources (VOKTrackElement *object)
{
  g_return_val_if_fail (VOK_IS_TRACK_ELEMENT (object), FALSE);
  return object->priv->auto_clamp;
}

/**
 * vok_track_element_set_auto_clamp_control_sources:
 * @object: a #VOKTrackElement
 * @auto_clamp: whether bound curves are cut to the content in use
 */
void
vok_track_element_set_auto_clamp_control_sources (VOKTrackElement *object, gboolean auto_clamp)
{
  g_return_if_fail (VOK_IS_TRACK_ELEMENT (object));
  auto_clamp = !!auto_clamp;
  if (object->priv->auto_clamp == auto_clamp)
    return;
  object->priv->auto_clamp = auto_clamp;
  if (place_curves_now (object))
    clamp_bindings (object);
  g_object_notify_by_pspec (G_OBJECT (object), properties[PROP_AUTO_CLAMP_CONTROL_SOURCES]);
}
