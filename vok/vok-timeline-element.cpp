/* VOKTimelineElement: the base of everything placed on a timeline.
 *
 * An element has a start, an in-point (where its content starts being
 * used), a duration, a max-duration (how much content there is, NONE for
 * unbounded) and a priority.  The public setters check the value and hand it
 * to the class, which plans the change over everything that moves with the
 * element (a clip and its children), checks the plan and applies it, so that
 * a refused change leaves every element untouched and emits nothing, and an
 * accepted one notifies each changed element once.
 *
 * Every element has a name, unique per type as long as the library hands
 * them out: the lower-cased type name without its prefix and a counter.
 * The element holds no reference to its parent or its timeline.
 */
#include "vok-timeline-element.h"
#include "vok-timeline-element-private.h"
#include "vok-children-properties-private.h"
#include "vok-edit-private.h"
#include "vok-meta-container.h"
#include "vok-private.h"
#include "vok-timeline-applier-private.h"
#include "vok-timeline-private.h"
#include "vok-timeline.h"
#include "core/limits.h"
#include "core/naming.h"

#include <mutex>
#include <new>

GST_DEBUG_CATEGORY_STATIC (vok_timeline_element_debug);
#define GST_CAT_DEFAULT vok_timeline_element_debug

enum {
  PROP_0,
  PROP_PARENT,
  PROP_NAME,
  PROP_START,
  PROP_INPOINT,
  PROP_DURATION,
  PROP_MAX_DURATION,
  PROP_PRIORITY,
  PROP_TIMELINE,
  N_PROPERTIES
};

static GParamSpec *properties[N_PROPERTIES];

static const int time_property[] = {PROP_START, PROP_INPOINT, PROP_DURATION, PROP_MAX_DURATION};

typedef struct {
  VOKChildRegistry children_properties; /* the exposed properties of inner objects; owned */
} VOKTimelineElementPrivate;

G_DEFINE_ABSTRACT_TYPE_WITH_CODE (VOKTimelineElement, vok_timeline_element, G_TYPE_INITIALLY_UNOWNED,
    G_ADD_PRIVATE (VOKTimelineElement)
    G_IMPLEMENT_INTERFACE (VOK_TYPE_META_CONTAINER, NULL)
    GST_DEBUG_CATEGORY_INIT (vok_timeline_element_debug, "voktimelineelement", 0, "vok timeline elements"));

static VOKTimelineElementPrivate *
get_priv (VOKTimelineElement *self)
{
  return (VOKTimelineElementPrivate *) vok_timeline_element_get_instance_private (self);
}

VOKChildRegistry &
_vok_timeline_element_child_registry (VOKTimelineElement *self)
{
  return get_priv (self)->children_properties;
}

/* Automatic names are handed out process-wide. */
static std::mutex names_lock;
static vok::core::NameCounters name_counters;

void
_vok_timeline_element_reset_names (void)
{
  std::lock_guard<std::mutex> lock (names_lock);
  name_counters.reset ();
}

static gchar *
resolve_name (VOKTimelineElement *self, const gchar *requested)
{
  std::lock_guard<std::mutex> lock (names_lock);
  std::optional<std::string> wanted;
  if (requested)
    wanted = requested;
  std::string prefix = vok::core::name_prefix_of_type (G_OBJECT_TYPE_NAME (self));
  std::string name = name_counters.resolve (prefix, self->name ? self->name : "", wanted);
  return g_strdup (name.c_str ());
}

static GstClockTime *
time_slot (VOKTimelineElement *self, VOKTimeField field)
{
  switch (field) {
    case VOK_TIME_START:
      return &self->start;
    case VOK_TIME_INPOINT:
      return &self->inpoint;
    case VOK_TIME_DURATION:
      return &self->duration;
    case VOK_TIME_MAX_DURATION:
      break;
  }
  return &self->max_duration;
}

gboolean
_vok_timeline_element_store_time (VOKTimelineElement *self, VOKTimeField field, GstClockTime value)
{
  GstClockTime *slot = time_slot (self, field);
  if (*slot == value)
    return FALSE;
  *slot = value;
  return TRUE;
}

void
_vok_timeline_element_placement_changed (VOKTimelineElement *self)
{
  VOKTimelineElementClass *klass = VOK_TIMELINE_ELEMENT_GET_CLASS (self);
  if (klass->placement_changed)
    klass->placement_changed (self);
}

gboolean
_vok_timeline_element_write_time (VOKTimelineElement *self, VOKTimeField field, GstClockTime value)
{
  if (!_vok_timeline_element_store_time (self, field, value))
    return FALSE;
  _vok_timeline_element_placement_changed (self);
  return TRUE;
}

void
_vok_timeline_element_fetch (gconstpointer self)
{
  /* The instance up to its own fields spans three cache lines. */
  for (gsize offset = 0; offset < sizeof (VOKTimelineElement); offset += 64)
    __builtin_prefetch ((const guint8 *) self + offset, 1);
}

void
_vok_timeline_element_notify_time (VOKTimelineElement *self, VOKTimeField field)
{
  g_object_notify_by_pspec (G_OBJECT (self), properties[time_property[field]]);
}

void
_vok_timeline_element_write_priority (VOKTimelineElement *self, guint32 priority)
{
  if (self->priority == priority)
    return;
  self->priority = priority;
  _vok_timeline_element_placement_changed (self);
  if (VOKNotices *held = _vok_notices_held ())
    held->property (G_OBJECT (self), properties[PROP_PRIORITY]);
  else
    g_object_notify_by_pspec (G_OBJECT (self), properties[PROP_PRIORITY]);
}

gboolean
_vok_timeline_element_store_parent (VOKTimelineElement *self, VOKTimelineElement *parent)
{
  if (self->parent == parent)
    return FALSE;
  self->parent = parent;
  return TRUE;
}

void
_vok_timeline_element_notify_parent (VOKTimelineElement *self)
{
  g_object_notify_by_pspec (G_OBJECT (self), properties[PROP_PARENT]);
}

void
_vok_timeline_element_write_parent (VOKTimelineElement *self, VOKTimelineElement *parent)
{
  if (!_vok_timeline_element_store_parent (self, parent))
    return;
  if (VOKNotices *held = _vok_notices_held ())
    held->property (G_OBJECT (self), properties[PROP_PARENT]);
  else
    _vok_timeline_element_notify_parent (self);
}

static void
store_timeline (VOKTimelineElement *self, VOKTimeline *timeline)
{
  if (self->timeline == timeline)
    return;
  self->timeline = timeline;
  g_object_notify_by_pspec (G_OBJECT (self), properties[PROP_TIMELINE]);
}

/* Whoever moves an element between timelines, the timeline keeps one
 * reference to each element it holds. */
void
_vok_timeline_element_write_timeline (VOKTimelineElement *self, VOKTimeline *timeline)
{
  VOKTimeline *old = self->timeline;

  store_timeline (self, timeline);
  if (timeline)
    _vok_timeline_add_element (timeline, self);
  if (old && old != timeline)
    _vok_timeline_remove_element (old, self);
}

/* The default: the element alone changes. */
static gboolean
set_time_alone (VOKTimelineElement *self, VOKTimeField field, GstClockTime value)
{
  if (_vok_timeline_element_write_time (self, field, value))
    _vok_timeline_element_notify_time (self, field);
  return TRUE;
}

static gboolean
default_set_start (VOKTimelineElement *self, GstClockTime start)
{
  return set_time_alone (self, VOK_TIME_START, start);
}

static gboolean
default_set_inpoint (VOKTimelineElement *self, GstClockTime inpoint)
{
  return set_time_alone (self, VOK_TIME_INPOINT, inpoint);
}

static gboolean
default_set_duration (VOKTimelineElement *self, GstClockTime duration)
{
  return set_time_alone (self, VOK_TIME_DURATION, duration);
}

static gboolean
default_set_max_duration (VOKTimelineElement *self, GstClockTime max_duration)
{
  return set_time_alone (self, VOK_TIME_MAX_DURATION, max_duration);
}

static gboolean
default_set_priority (VOKTimelineElement *self, guint32 priority)
{
  _vok_timeline_element_write_priority (self, priority);
  return TRUE;
}

static gboolean
default_set_parent (VOKTimelineElement *self, VOKTimelineElement *parent)
{
  return TRUE;
}

static guint32
default_get_layer_priority (VOKTimelineElement *self)
{
  return VOK_TIMELINE_ELEMENT_NO_LAYER_PRIORITY;
}

static GParamSpec **
default_list_children_properties (VOKTimelineElement *self, guint *n_properties)
{
  return _vok_children_properties_list (self, n_properties);
}

static gboolean
default_lookup_child (VOKTimelineElement *self, const gchar *prop_name, GObject **child, GParamSpec **pspec)
{
  return _vok_children_properties_lookup (self, prop_name, child, pspec);
}

static void
vok_timeline_element_set_property (GObject *object, guint property_id, const GValue *value, GParamSpec *pspec)
{
  VOKTimelineElement *self = VOK_TIMELINE_ELEMENT (object);

  switch (property_id) {
    case PROP_PARENT:
      vok_timeline_element_set_parent (self, VOK_TIMELINE_ELEMENT (g_value_get_object (value)));
      break;
    case PROP_NAME:
      vok_timeline_element_set_name (self, g_value_get_string (value));
      break;
    case PROP_START:
      vok_timeline_element_set_start (self, g_value_get_uint64 (value));
      break;
    case PROP_INPOINT:
      vok_timeline_element_set_inpoint (self, g_value_get_uint64 (value));
      break;
    case PROP_DURATION:
      vok_timeline_element_set_duration (self, g_value_get_uint64 (value));
      break;
    case PROP_MAX_DURATION:
      vok_timeline_element_set_max_duration (self, g_value_get_uint64 (value));
      break;
    case PROP_PRIORITY:
      vok_timeline_element_set_priority (self, g_value_get_uint (value));
      break;
    case PROP_TIMELINE:
      vok_timeline_element_set_timeline (self, VOK_TIMELINE (g_value_get_object (value)));
      break;
    default:
      G_OBJECT_WARN_INVALID_PROPERTY_ID (object, property_id, pspec);
  }
}

static void
vok_timeline_element_get_property (GObject *object, guint property_id, GValue *value, GParamSpec *pspec)
{
  VOKTimelineElement *self = VOK_TIMELINE_ELEMENT (object);

  switch (property_id) {
    case PROP_PARENT:
      g_value_set_object (value, self->parent);
      break;
    case PROP_NAME:
      g_value_set_string (value, self->name);
      break;
    case PROP_START:
      g_value_set_uint64 (value, self->start);
      break;
    case PROP_INPOINT:
      g_value_set_uint64 (value, self->inpoint);
      break;
    case PROP_DURATION:
      g_value_set_uint64 (value, self->duration);
      break;
    case PROP_MAX_DURATION:
      g_value_set_uint64 (value, self->max_duration);
      break;
    case PROP_PRIORITY:
      g_value_set_uint (value, self->priority);
      break;
    case PROP_TIMELINE:
      g_value_set_object (value, self->timeline);
      break;
    default:
      G_OBJECT_WARN_INVALID_PROPERTY_ID (object, property_id, pspec);
  }
}

static void
vok_timeline_element_constructed (GObject *object)
{
  VOKTimelineElement *self = VOK_TIMELINE_ELEMENT (object);

  /* Named only now: during instance init the instance does not carry its
   * final type yet. */
  if (!self->name)
    self->name = resolve_name (self, NULL);
  G_OBJECT_CLASS (vok_timeline_element_parent_class)->constructed (object);
}

static void
vok_timeline_element_finalize (GObject *object)
{
  VOKTimelineElement *self = VOK_TIMELINE_ELEMENT (object);

  _vok_children_properties_clear (self);
  get_priv (self)->children_properties.~VOKChildRegistry ();
  g_free (self->name);
  G_OBJECT_CLASS (vok_timeline_element_parent_class)->finalize (object);
}

static void
vok_timeline_element_class_init (VOKTimelineElementClass *klass)
{
  GObjectClass *object_class = G_OBJECT_CLASS (klass);

  object_class->set_property = vok_timeline_element_set_property;
  object_class->get_property = vok_timeline_element_get_property;
  object_class->constructed = vok_timeline_element_constructed;
  object_class->finalize = vok_timeline_element_finalize;

  klass->set_parent = default_set_parent;
  klass->set_start = default_set_start;
  klass->set_inpoint = default_set_inpoint;
  klass->set_duration = default_set_duration;
  klass->set_max_duration = default_set_max_duration;
  klass->set_priority = default_set_priority;
  klass->get_layer_priority = default_get_layer_priority;
  klass->list_children_properties = default_list_children_properties;
  klass->lookup_child = default_lookup_child;

  /**
   * VOKTimelineElement:parent:
   * The container holding the element, or NULL.
   */
  properties[PROP_PARENT] = g_param_spec_object ("parent", "Parent", "The container holding the element",
      VOK_TYPE_TIMELINE_ELEMENT, (GParamFlags) (G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS | G_PARAM_EXPLICIT_NOTIFY));
  /**
   * VOKTimelineElement:name:
   * The element's name; setting NULL gives a fresh automatic name.
   */
  properties[PROP_NAME] = g_param_spec_string ("name", "Name", "The element's name", NULL,
      (GParamFlags) (G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS | G_PARAM_EXPLICIT_NOTIFY));
  /**
   * VOKTimelineElement:start:
   * Where the element starts on the timeline, in nanoseconds.
   */
  properties[PROP_START] = g_param_spec_uint64 ("start", "Start", "Position on the timeline", 0, G_MAXUINT64, 0,
      (GParamFlags) (G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS | G_PARAM_EXPLICIT_NOTIFY));
  /**
   * VOKTimelineElement:in-point:
   * Where in its content the element starts, in nanoseconds.
   */
  properties[PROP_INPOINT] = g_param_spec_uint64 ("in-point", "In-point", "Start of the used content", 0, G_MAXUINT64,
      0, (GParamFlags) (G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS | G_PARAM_EXPLICIT_NOTIFY));
  /**
   * VOKTimelineElement:duration:
   * How long the element lasts on the timeline, in nanoseconds.
   */
  properties[PROP_DURATION] = g_param_spec_uint64 ("duration", "Duration", "Length on the timeline", 0, G_MAXUINT64, 0,
      (GParamFlags) (G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS | G_PARAM_EXPLICIT_NOTIFY));
  /**
   * VOKTimelineElement:max-duration:
   * How much content the element has, GST_CLOCK_TIME_NONE when unbounded.
   */
  properties[PROP_MAX_DURATION] = g_param_spec_uint64 ("max-duration", "Max duration", "Length of the content", 0,
      G_MAXUINT64, GST_CLOCK_TIME_NONE,
      (GParamFlags) (G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS | G_PARAM_EXPLICIT_NOTIFY));
  /**
   * VOKTimelineElement:priority:
   * The element's place in the stacking, lower numbers on top.
   */
  properties[PROP_PRIORITY] = g_param_spec_uint ("priority", "Priority", "Place in the stacking", 0, G_MAXUINT32, 0,
      (GParamFlags) (G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS | G_PARAM_EXPLICIT_NOTIFY));
  /**
   * VOKTimelineElement:timeline:
   * The timeline the element belongs to, or NULL.
   */
  properties[PROP_TIMELINE] = g_param_spec_object ("timeline", "Timeline", "The timeline of the element",
      VOK_TYPE_TIMELINE, (GParamFlags) (G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS | G_PARAM_EXPLICIT_NOTIFY));

  g_object_class_install_properties (object_class, N_PROPERTIES, properties);
  _vok_children_properties_install_signals (object_class);
}

static void
vok_timeline_element_init (VOKTimelineElement *self)
{
  new (&get_priv (self)->children_properties) VOKChildRegistry ();
  self->max_duration = GST_CLOCK_TIME_NONE;
}

static_assert (VOK_TIMELINE_ELEMENT_LATEST_TIME == vok::core::kLatestTime, "one latest time");

/* Whether the element, given these times, still ends in time on the
 * timeline and in its content. */
static gboolean
ends_in_time (VOKTimelineElement *self, GstClockTime start, GstClockTime inpoint, GstClockTime duration)
{
  if (vok::core::ends_in_time (start, duration) && vok::core::ends_in_time (inpoint, duration))
    return TRUE;
  GST_INFO_OBJECT (self, "refused: would end after the latest time");
  return FALSE;
}

/**
 * vok_timeline_element_set_start:
 * @self: a #VOKTimelineElement
 * @start: the new start
 *
 * Moves the element, and what moves with it (a clip's children, a member's
 * whole group), to @start.  In a timeline this is an edit without snapping.
 *
 * Returns: TRUE when taken; FALSE, with nothing changed or emitted, when
 * refused (also when the element would end after
 * %VOK_TIMELINE_ELEMENT_LATEST_TIME).
 */
gboolean
vok_timeline_element_set_start (VOKTimelineElement *self, GstClockTime start)
{
  g_return_val_if_fail (VOK_IS_TIMELINE_ELEMENT (self), FALSE);
  g_return_val_if_fail (GST_CLOCK_TIME_IS_VALID (start), FALSE);
  if (!ends_in_time (self, start, self->inpoint, self->duration))
    return FALSE;
  return VOK_TIMELINE_ELEMENT_GET_CLASS (self)->set_start (self, start);
}

/**
 * vok_timeline_element_set_inpoint:
 * @self: a #VOKTimelineElement
 * @inpoint: the new in-point, a valid time
 *
 * Sets where the element's content starts being used; a clip's in-point
 * reaches its children with internal content.  Refused when it lies past the
 * max-duration.
 *
 * Returns: TRUE when taken; FALSE, with nothing changed or emitted, when
 * refused (also when the element would end after
 * %VOK_TIMELINE_ELEMENT_LATEST_TIME).
 */
gboolean
vok_timeline_element_set_inpoint (VOKTimelineElement *self, GstClockTime inpoint)
{
  g_return_val_if_fail (VOK_IS_TIMELINE_ELEMENT (self), FALSE);
  g_return_val_if_fail (GST_CLOCK_TIME_IS_VALID (inpoint), FALSE);
  if (!ends_in_time (self, self->start, inpoint, self->duration))
    return FALSE;
  return VOK_TIMELINE_ELEMENT_GET_CLASS (self)->set_inpoint (self, inpoint);
}

/**
 * vok_timeline_element_set_duration:
 * @self: a #VOKTimelineElement
 * @duration: the new duration
 *
 * Sets the duration of the element and of what moves with it; in a timeline
 * this is an end trim that must keep the overlap rule and the content.
 *
 * Returns: TRUE when taken; FALSE, with nothing changed or emitted, when
 * refused (also when the element would end after
 * %VOK_TIMELINE_ELEMENT_LATEST_TIME).
 */
gboolean
vok_timeline_element_set_duration (VOKTimelineElement *self, GstClockTime duration)
{
  g_return_val_if_fail (VOK_IS_TIMELINE_ELEMENT (self), FALSE);
  if (!ends_in_time (self, self->start, self->inpoint, duration))
    return FALSE;
  return VOK_TIMELINE_ELEMENT_GET_CLASS (self)->set_duration (self, duration);
}

/**
 * vok_timeline_element_set_max_duration:
 * @self: a #VOKTimelineElement
 * @max_duration: how much content there is, or GST_CLOCK_TIME_NONE
 *
 * Returns: TRUE when taken; FALSE, with nothing changed or emitted, when it
 * lies before the in-point.
 */
gboolean
vok_timeline_element_set_max_duration (VOKTimelineElement *self, GstClockTime max_duration)
{
  g_return_val_if_fail (VOK_IS_TIMELINE_ELEMENT (self), FALSE);
  return VOK_TIMELINE_ELEMENT_GET_CLASS (self)->set_max_duration (self, max_duration);
}

/**
 * vok_timeline_element_set_priority:
 * @self: a #VOKTimelineElement
 * @priority: the new priority
 *
 * Returns: TRUE when taken.
 */
gboolean
vok_timeline_element_set_priority (VOKTimelineElement *self, guint32 priority)
{
  g_return_val_if_fail (VOK_IS_TIMELINE_ELEMENT (self), FALSE);
  return VOK_TIMELINE_ELEMENT_GET_CLASS (self)->set_priority (self, priority);
}

/**
 * vok_timeline_element_get_start:
 * @self: a #VOKTimelineElement
 *
 * Returns: the start.
 */
GstClockTime
vok_timeline_element_get_start (VOKTimelineElement *self)
{
  g_return_val_if_fail (VOK_IS_TIMELINE_ELEMENT (self), GST_CLOCK_TIME_NONE);
  return self->start;
}

/**
 * vok_timeline_element_get_inpoint:
 * @self: a #VOKTimelineElement
 *
 * Returns: the in-point.
 */
GstClockTime
vok_timeline_element_get_inpoint (VOKTimelineElement *self)
{
  g_return_val_if_fail (VOK_IS_TIMELINE_ELEMENT (self), GST_CLOCK_TIME_NONE);
  return self->inpoint;
}

/**
 * vok_timeline_element_get_duration:
 * @self: a #VOKTimelineElement
 *
 * Returns: the duration.
 */
GstClockTime
vok_timeline_element_get_duration (VOKTimelineElement *self)
{
  g_return_val_if_fail (VOK_IS_TIMELINE_ELEMENT (self), GST_CLOCK_TIME_NONE);
  return self->duration;
}

/**
 * vok_timeline_element_get_max_duration:
 * @self: a #VOKTimelineElement
 *
 * Returns: the max-duration, GST_CLOCK_TIME_NONE when unbounded.
 */
GstClockTime
vok_timeline_element_get_max_duration (VOKTimelineElement *self)
{
  g_return_val_if_fail (VOK_IS_TIMELINE_ELEMENT (self), GST_CLOCK_TIME_NONE);
  return self->max_duration;
}

/**
 * vok_timeline_element_get_priority:
 * @self: a #VOKTimelineElement
 *
 * Returns: the priority.
 */
guint32
vok_timeline_element_get_priority (VOKTimelineElement *self)
{
  g_return_val_if_fail (VOK_IS_TIMELINE_ELEMENT (self), 0);
  return self->priority;
}

/**
 * vok_timeline_element_set_parent:
 * @self: a #VOKTimelineElement
 * @parent: (transfer none) (nullable): the new parent, or NULL to clear it
 *
 * Links the element to @parent without adding it to @parent's children; the
 * containers call it.  The element holds no reference to its parent.
 *
 * Returns: TRUE when taken; FALSE when the element already has a parent or
 * the class refuses.
 */
gboolean
vok_timeline_element_set_parent (VOKTimelineElement *self, VOKTimelineElement *parent)
{
  g_return_val_if_fail (VOK_IS_TIMELINE_ELEMENT (self), FALSE);
  g_return_val_if_fail (parent == NULL || VOK_IS_TIMELINE_ELEMENT (parent), FALSE);

  if (parent && self->parent) {
    GST_INFO_OBJECT (self, "already has a parent");
    return FALSE;
  }
  if (parent == self)
    return FALSE;
  if (!VOK_TIMELINE_ELEMENT_GET_CLASS (self)->set_parent (self, parent))
    return FALSE;
  _vok_timeline_element_write_parent (self, parent);
  return TRUE;
}

/**
 * vok_timeline_element_get_parent:
 * @self: a #VOKTimelineElement
 *
 * Returns: (transfer full) (nullable): the parent, a new reference, or NULL.
 */
VOKTimelineElement *
vok_timeline_element_get_parent (VOKTimelineElement *self)
{
  g_return_val_if_fail (VOK_IS_TIMELINE_ELEMENT (self), NULL);
  return self->parent ? VOK_TIMELINE_ELEMENT (g_object_ref (self->parent)) : NULL;
}

/**
 * vok_timeline_element_get_toplevel_parent:
 * @self: a #VOKTimelineElement
 *
 * Returns: (transfer full): the outermost parent, or @self when it has none;
 * a new reference either way.
 */
VOKTimelineElement *
vok_timeline_element_get_toplevel_parent (VOKTimelineElement *self)
{
  g_return_val_if_fail (VOK_IS_TIMELINE_ELEMENT (self), NULL);
  VOKTimelineElement *top = self;
  while (top->parent)
    top = top->parent;
  return VOK_TIMELINE_ELEMENT (g_object_ref (top));
}

/**
 * vok_timeline_element_set_timeline:
 * @self: a #VOKTimelineElement
 * @timeline: (transfer none) (nullable): the timeline, or NULL
 *
 * Returns: TRUE when taken; FALSE when the element is in another timeline.
 */
gboolean
vok_timeline_element_set_timeline (VOKTimelineElement *self, VOKTimeline *timeline)
{
  g_return_val_if_fail (VOK_IS_TIMELINE_ELEMENT (self), FALSE);
  if (timeline && self->timeline && self->timeline != timeline)
    return FALSE;
  store_timeline (self, timeline);
  return TRUE;
}

/**
 * vok_timeline_element_get_timeline:
 * @self: a #VOKTimelineElement
 *
 * Returns: (transfer full) (nullable): the timeline, a new reference, or NULL.
 */
VOKTimeline *
vok_timeline_element_get_timeline (VOKTimelineElement *self)
{
  g_return_val_if_fail (VOK_IS_TIMELINE_ELEMENT (self), NULL);
  return self->timeline ? VOK_TIMELINE (gst_object_ref (self->timeline)) : NULL;
}

/**
 * vok_timeline_element_get_layer_priority:
 * @self: a #VOKTimelineElement
 *
 * Returns: the priority of the element's layer (a group's smallest one), or
 * VOK_TIMELINE_ELEMENT_NO_LAYER_PRIORITY.
 */
guint32
vok_timeline_element_get_layer_priority (VOKTimelineElement *self)
{
  g_return_val_if_fail (VOK_IS_TIMELINE_ELEMENT (self), VOK_TIMELINE_ELEMENT_NO_LAYER_PRIORITY);
  return VOK_TIMELINE_ELEMENT_GET_CLASS (self)->get_layer_priority (self);
}

/* Edits move or trim the element and whatever its mode takes along, in its
 * timeline, snapping within the timeline's "snapping-distance". */

/**
 * vok_timeline_element_edit_full:
 * @self: a #VOKTimelineElement
 * @new_layer_priority: the layer priority to move to, or -1 to keep the layers
 * @mode: the edit mode
 * @edge: the edge that moves, or VOK_EDGE_NONE for a move
 * @position: the new position of the edge or of the start, a valid time
 * @error: (optional): the refusal's reason
 *
 * Edits the element in its timeline, snapping within the timeline's
 * "snapping-distance".  A refused edit changes and emits nothing; a mode or
 * an edge outside its enum is a programming error.  Refusals include
 * %VOK_ERROR_LAYER_LIMIT for a layer priority of %VOK_TIMELINE_MAX_LAYERS or
 * more and %VOK_ERROR_INVALID_TIME for an end after
 * %VOK_TIMELINE_ELEMENT_LATEST_TIME.
 *
 * Returns: TRUE when the edit is taken; FALSE, with @error set when the
 * refusal has a #VOKError code, otherwise.
 */
gboolean
vok_timeline_element_edit_full (VOKTimelineElement *self, gint64 new_layer_priority, VOKEditMode mode, VOKEdge edge,
    guint64 position, GError **error)
{
  g_return_val_if_fail (VOK_IS_TIMELINE_ELEMENT (self), FALSE);
  g_return_val_if_fail (_vok_enum_has_value (VOK_TYPE_EDIT_MODE, mode), FALSE);
  g_return_val_if_fail (_vok_enum_has_value (VOK_TYPE_EDGE, edge), FALSE);
  g_return_val_if_fail (GST_CLOCK_TIME_IS_VALID (position), FALSE);
  g_return_val_if_fail (error == NULL || *error == NULL, FALSE);
  return _vok_edit (self, new_layer_priority, mode, edge, position, TRUE, error);
}

/**
 * vok_timeline_element_edit:
 * @self: a #VOKTimelineElement
 * @layers: (element-type VOKLayer) (nullable) (transfer none): ignored; edits
 *   find their layers by priority
 * @new_layer_priority: the layer priority to move to, or -1 to keep the layers
 * @mode: the edit mode
 * @edge: the edge that moves, or VOK_EDGE_NONE for a move
 * @position: the new position of the edge or of the start
 *
 * vok_timeline_element_edit_full() without an error.
 *
 * Returns: TRUE when the edit is taken.
 */
gboolean
vok_timeline_element_edit (VOKTimelineElement *self, GList *layers, gint64 new_layer_priority, VOKEditMode mode,
    VOKEdge edge, guint64 position)
{
  return vok_timeline_element_edit_full (self, new_layer_priority, mode, edge, position, NULL);
}

/**
 * vok_timeline_element_trim:
 * @self: a #VOKTimelineElement
 * @start: the new start
 *
 * A TRIM edit of the start edge: the end stays and the in-point follows.
 *
 * Returns: TRUE when taken.
 */
gboolean
vok_timeline_element_trim (VOKTimelineElement *self, GstClockTime start)
{
  return vok_timeline_element_edit_full (self, -1, VOK_EDIT_MODE_TRIM, VOK_EDGE_START, start, NULL);
}

/**
 * vok_timeline_element_roll_start:
 * @self: a #VOKTimelineElement
 * @start: the new start
 *
 * A ROLL edit of the start edge: the clips ending where it starts follow it.
 *
 * Returns: TRUE when taken.
 */
gboolean
vok_timeline_element_roll_start (VOKTimelineElement *self, GstClockTime start)
{
  return vok_timeline_element_edit_full (self, -1, VOK_EDIT_MODE_ROLL, VOK_EDGE_START, start, NULL);
}

/**
 * vok_timeline_element_roll_end:
 * @self: a #VOKTimelineElement
 * @end: the new end
 *
 * A ROLL edit of the end edge: the clips starting where it ends follow it.
 *
 * Returns: TRUE when taken.
 */
gboolean
vok_timeline_element_roll_end (VOKTimelineElement *self, GstClockTime end)
{
  return vok_timeline_element_edit_full (self, -1, VOK_EDIT_MODE_ROLL, VOK_EDGE_END, end, NULL);
}

/**
 * vok_timeline_element_set_name:
 * @self: a #VOKTimelineElement
 * @name: (nullable): the new name, or NULL for an automatic one
 *
 * A name already used by an automatic name is made unique.
 *
 * Returns: TRUE.
 */
gboolean
vok_timeline_element_set_name (VOKTimelineElement *self, const gchar *name)
{
  g_return_val_if_fail (VOK_IS_TIMELINE_ELEMENT (self), FALSE);

  gchar *resolved = resolve_name (self, name);
  if (g_strcmp0 (resolved, self->name) == 0) {
    g_free (resolved);
    return TRUE;
  }
  g_free (self->name);
  self->name = resolved;
  g_object_notify_by_pspec (G_OBJECT (self), properties[PROP_NAME]);
  return TRUE;
}

/**
 * vok_timeline_element_get_name:
 * @self: a #VOKTimelineElement
 *
 * Returns: (transfer full): a copy of the name.
 */
gchar *
vok_timeline_element_get_name (VOKTimelineElement *self)
{
  g_return_val_if_fail (VOK_IS_TIMELINE_ELEMENT (self), NULL);
  return g_strdup (self->name);
}
