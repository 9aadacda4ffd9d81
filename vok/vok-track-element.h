/* vok: a clip's child that sits in a track, backed by an engine object. */
#ifndef VOK_TRACK_ELEMENT_H
#define VOK_TRACK_ELEMENT_H

#include <gst/gst.h>
#include <vok/vok-timeline-element.h>

G_BEGIN_DECLS

typedef struct _VOKTrack VOKTrack;

#define VOK_TYPE_TRACK_ELEMENT (vok_track_element_get_type ())
#define VOK_TRACK_ELEMENT(o) (G_TYPE_CHECK_INSTANCE_CAST ((o), VOK_TYPE_TRACK_ELEMENT, VOKTrackElement))
#define VOK_TRACK_ELEMENT_CLASS(k) (G_TYPE_CHECK_CLASS_CAST ((k), VOK_TYPE_TRACK_ELEMENT, VOKTrackElementClass))
#define VOK_IS_TRACK_ELEMENT(o) (G_TYPE_CHECK_INSTANCE_TYPE ((o), VOK_TYPE_TRACK_ELEMENT))
#define VOK_TRACK_ELEMENT_GET_CLASS(o) (G_TYPE_INSTANCE_GET_CLASS ((o), VOK_TYPE_TRACK_ELEMENT, VOKTrackElementClass))

typedef struct _VOKTrackElement VOKTrackElement;
typedef struct _VOKTrackElementClass VOKTrackElementClass;
typedef struct _VOKTrackElementPrivate VOKTrackElementPrivate;

struct _VOKTrackElement {
  VOKTimelineElement parent_instance;

  /*< public >*/
  gboolean active; /* whether the engine uses the element */

  /*< private >*/
  VOKTrackElementPrivate *priv;
};

/**
 * VOKTrackElementClass:
 * @ruz_factory_name: factory of the engine object made for each instance.
 * @create_element: the media element put inside the engine object, or NULL.
 * @create_tail: what the media element plays through inside the engine
 *   object (a video source's positioner), made with the element so that
 *   its properties are children properties from the start; NULL for none.
 * @wrap_element: puts the media element, and its tail when it has one,
 *   into what the engine object holds, once the engine object is made;
 *   NULL keeps the element as it is.
 */
struct _VOKTrackElementClass {
  VOKTimelineElementClass parent_class;

  const gchar *ruz_factory_name;
  GstElement *(*create_element) (VOKTrackElement *self);
  GstElement *(*wrap_element) (VOKTrackElement *self, GstElement *element, GstElement *tail);
  GstElement *(*create_tail) (VOKTrackElement *self);

  gpointer _vok_reserved[6];
};

GType vok_track_element_get_type (void);

VOKTrack *vok_track_element_get_track (VOKTrackElement *object);
VOKTrackType vok_track_element_get_track_type (VOKTrackElement *object);
void vok_track_element_set_track_type (VOKTrackElement *object, VOKTrackType type);
GstElement *vok_track_element_get_ruzobject (VOKTrackElement *object);
GstElement *vok_track_element_get_element (VOKTrackElement *object);

gboolean vok_track_element_set_active (VOKTrackElement *object, gboolean active);
gboolean vok_track_element_is_active (VOKTrackElement *object);
gboolean vok_track_element_has_internal_source (VOKTrackElement *object);
gboolean vok_track_element_set_has_internal_source (VOKTrackElement *object, gboolean has_internal_source);
gboolean vok_track_element_is_core (VOKTrackElement *object);

gboolean vok_track_element_set_control_source (VOKTrackElement *object, GstControlSource *source,
    const gchar *property_name, const gchar *binding_type);
GstControlBinding *vok_track_element_get_control_binding (VOKTrackElement *object, const gchar *property_name);
gboolean vok_track_element_remove_control_binding (VOKTrackElement *object, const gchar *property_name);
gboolean vok_track_element_get_auto_clamp_control_sources (VOKTrackElement *object);
void vok_track_element_set_auto_clamp_control_sources (VOKTrackElement *object, gboolean auto_clamp);

G_DEFINE_AUTOPTR_CLEANUP_FUNC (VOKTrackElement, g_object_unref)

G_END_DECLS

#endif /* VOK_TRACK_ELEMENT_H */
