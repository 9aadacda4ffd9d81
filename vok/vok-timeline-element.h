/* vok: the base of everything that sits on a timeline. */
#ifndef VOK_TIMELINE_ELEMENT_H
#define VOK_TIMELINE_ELEMENT_H

#include <glib-object.h>
#include <gst/gst.h>
#include <vok/vok-types.h>

G_BEGIN_DECLS

typedef struct _VOKTimeline VOKTimeline;

#define VOK_TYPE_TIMELINE_ELEMENT (vok_timeline_element_get_type ())
#define VOK_TIMELINE_ELEMENT(o) (G_TYPE_CHECK_INSTANCE_CAST ((o), VOK_TYPE_TIMELINE_ELEMENT, VOKTimelineElement))
#define VOK_TIMELINE_ELEMENT_CLASS(k) \
  (G_TYPE_CHECK_CLASS_CAST ((k), VOK_TYPE_TIMELINE_ELEMENT, VOKTimelineElementClass))
#define VOK_IS_TIMELINE_ELEMENT(o) (G_TYPE_CHECK_INSTANCE_TYPE ((o), VOK_TYPE_TIMELINE_ELEMENT))
#define VOK_TIMELINE_ELEMENT_GET_CLASS(o) \
  (G_TYPE_INSTANCE_GET_CLASS ((o), VOK_TYPE_TIMELINE_ELEMENT, VOKTimelineElementClass))

#define VOK_TIMELINE_ELEMENT_START(e) (((VOKTimelineElement *) (e))->start)
#define VOK_TIMELINE_ELEMENT_INPOINT(e) (((VOKTimelineElement *) (e))->inpoint)
#define VOK_TIMELINE_ELEMENT_DURATION(e) (((VOKTimelineElement *) (e))->duration)
#define VOK_TIMELINE_ELEMENT_MAX_DURATION(e) (((VOKTimelineElement *) (e))->max_duration)
#define VOK_TIMELINE_ELEMENT_END(e) (((VOKTimelineElement *) (e))->start + ((VOKTimelineElement *) (e))->duration)
#define VOK_TIMELINE_ELEMENT_PRIORITY(e) (((VOKTimelineElement *) (e))->priority)
#define VOK_TIMELINE_ELEMENT_PARENT(e) (((VOKTimelineElement *) (e))->parent)
#define VOK_TIMELINE_ELEMENT_TIMELINE(e) (((VOKTimelineElement *) (e))->timeline)
#define VOK_TIMELINE_ELEMENT_NAME(e) (((VOKTimelineElement *) (e))->name)
#define VOK_TIMELINE_ELEMENT_LAYER_PRIORITY(e) (vok_timeline_element_get_layer_priority (VOK_TIMELINE_ELEMENT (e)))

/**
 * VOK_TIMELINE_ELEMENT_LATEST_TIME:
 *
 * The latest time an element may reach, about 73 years: its start +
 * duration and its in-point + duration stay at or before it.  It is a
 * quarter of the signed 64-bit range seeks and segments take, so that the
 * sums and differences edits work with cannot overflow.  Setters and edits
 * that would pass it are refused.
 */
#define VOK_TIMELINE_ELEMENT_LATEST_TIME ((GstClockTime) (G_MAXINT64 / 4))

/* The layer priority of an element that belongs to no layer. */
#define VOK_TIMELINE_ELEMENT_NO_LAYER_PRIORITY ((guint32) -1)

typedef struct _VOKTimelineElement VOKTimelineElement;
typedef struct _VOKTimelineElementClass VOKTimelineElementClass;

struct _VOKTimelineElement {
  GInitiallyUnowned parent_instance;

  /*< public >*/
  VOKTimelineElement *parent;
  GstClockTime start;
  GstClockTime inpoint;
  GstClockTime duration;
  GstClockTime max_duration;
  guint32 priority;
  VOKTimeline *timeline;
  gchar *name;

  /*< private >*/
  gpointer _vok_reserved[4];
};

/**
 * VOKTimelineElementClass:
 * @set_parent: accept or refuse a new parent.
 * @set_start, @set_inpoint, @set_duration, @set_max_duration, @set_priority:
 *   plan, check and apply a change of one value over the element and
 *   whatever moves with it; return FALSE, changing nothing, to refuse.
 * @lookup_child: find a children property by name.
 * @list_children_properties: the children properties as new references.
 * @get_layer_priority: the priority of the layer the element is in.
 * @placement_changed: the element's times or priority were written; track
 *   elements mirror them onto their engine object.  Called by the library,
 *   once per change of placement.
 */
struct _VOKTimelineElementClass {
  GInitiallyUnownedClass parent_class;

  gboolean (*set_parent) (VOKTimelineElement *self, VOKTimelineElement *parent);
  gboolean (*set_start) (VOKTimelineElement *self, GstClockTime start);
  gboolean (*set_inpoint) (VOKTimelineElement *self, GstClockTime inpoint);
  gboolean (*set_duration) (VOKTimelineElement *self, GstClockTime duration);
  gboolean (*set_max_duration) (VOKTimelineElement *self, GstClockTime max_duration);
  gboolean (*set_priority) (VOKTimelineElement *self, guint32 priority);
  gboolean (*lookup_child) (VOKTimelineElement *self, const gchar *prop_name, GObject **child, GParamSpec **pspec);
  GParamSpec **(*list_children_properties) (VOKTimelineElement *self, guint *n_properties);
  guint32 (*get_layer_priority) (VOKTimelineElement *self);
  void (*placement_changed) (VOKTimelineElement *self);

  gpointer _vok_reserved[7];
};

GType vok_timeline_element_get_type (void);

gboolean vok_timeline_element_set_start (VOKTimelineElement *self, GstClockTime start);
gboolean vok_timeline_element_set_inpoint (VOKTimelineElement *self, GstClockTime inpoint);
gboolean vok_timeline_element_set_duration (VOKTimelineElement *self, GstClockTime duration);
gboolean vok_timeline_element_set_max_duration (VOKTimelineElement *self, GstClockTime max_duration);
gboolean vok_timeline_element_set_priority (VOKTimelineElement *self, guint32 priority);
GstClockTime vok_timeline_element_get_start (VOKTimelineElement *self);
GstClockTime vok_timeline_element_get_inpoint (VOKTimelineElement *self);
GstClockTime vok_timeline_element_get_duration (VOKTimelineElement *self);
GstClockTime vok_timeline_element_get_max_duration (VOKTimelineElement *self);
guint32 vok_timeline_element_get_priority (VOKTimelineElement *self);

gboolean vok_timeline_element_set_parent (VOKTimelineElement *self, VOKTimelineElement *parent);
VOKTimelineElement *vok_timeline_element_get_parent (VOKTimelineElement *self);
VOKTimelineElement *vok_timeline_element_get_toplevel_parent (VOKTimelineElement *self);
gboolean vok_timeline_element_set_timeline (VOKTimelineElement *self, VOKTimeline *timeline);
VOKTimeline *vok_timeline_element_get_timeline (VOKTimelineElement *self);
guint32 vok_timeline_element_get_layer_priority (VOKTimelineElement *self);

gboolean vok_timeline_element_edit (VOKTimelineElement *self, GList *layers, gint64 new_layer_priority,
    VOKEditMode mode, VOKEdge edge, guint64 position);
gboolean vok_timeline_element_edit_full (VOKTimelineElement *self, gint64 new_layer_priority, VOKEditMode mode,
    VOKEdge edge, guint64 position, GError **error);
gboolean vok_timeline_element_trim (VOKTimelineElement *self, GstClockTime start);
gboolean vok_timeline_element_roll_start (VOKTimelineElement *self, GstClockTime start);
gboolean vok_timeline_element_roll_end (VOKTimelineElement *self, GstClockTime end);

gboolean vok_timeline_element_set_name (VOKTimelineElement *self, const gchar *name);
gchar *vok_timeline_element_get_name (VOKTimelineElement *self);

VOKTimelineElement *vok_timeline_element_copy (VOKTimelineElement *self, gboolean deep);
VOKTimelineElement *vok_timeline_element_paste (VOKTimelineElement *self, GstClockTime paste_position);

GParamSpec **vok_timeline_element_list_children_properties (VOKTimelineElement *self, guint *n_properties);
gboolean vok_timeline_element_lookup_child (VOKTimelineElement *self, const gchar *prop_name, GObject **child,
    GParamSpec **pspec);
gboolean vok_timeline_element_set_child_property (VOKTimelineElement *self, const gchar *property_name,
    const GValue *value);
gboolean vok_timeline_element_get_child_property (VOKTimelineElement *self, const gchar *property_name, GValue *value);
gboolean vok_timeline_element_set_child_property_full (VOKTimelineElement *self, const gchar *property_name,
    const GValue *value, GError **error);
void vok_timeline_element_set_child_property_by_pspec (VOKTimelineElement *self, GParamSpec *pspec,
    const GValue *value);
void vok_timeline_element_get_child_property_by_pspec (VOKTimelineElement *self, GParamSpec *pspec, GValue *value);
gboolean vok_timeline_element_add_child_property (VOKTimelineElement *self, GParamSpec *pspec, GObject *child);
gboolean vok_timeline_element_remove_child_property (VOKTimelineElement *self, GParamSpec *pspec);
void vok_timeline_element_set_child_properties (VOKTimelineElement *self, const gchar *first_property_name,
    ...) G_GNUC_NULL_TERMINATED;
void vok_timeline_element_get_child_properties (VOKTimelineElement *self, const gchar *first_property_name,
    ...) G_GNUC_NULL_TERMINATED;

G_DEFINE_AUTOPTR_CLEANUP_FUNC (VOKTimelineElement, g_object_unref)

G_END_DECLS

#endif /* VOK_TIMELINE_ELEMENT_H */
