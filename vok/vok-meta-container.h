/* vok: typed metadata carried by timelines, layers, elements, assets and markers. */
#ifndef VOK_META_CONTAINER_H
#define VOK_META_CONTAINER_H

#include <glib-object.h>
#include <gst/gst.h>

G_BEGIN_DECLS

/* VOKMarkerList, declared in vok-marker-list.h, which includes this header. */
struct _VOKMarkerList;

/**
 * VOKMetaFlag:
 * @VOK_META_READABLE: the meta can be read.
 * @VOK_META_WRITABLE: the meta can be set again after its registration.
 * @VOK_META_READ_WRITE: both.
 *
 * What may be done with a registered meta.
 */
typedef enum {
  VOK_META_READABLE = 1 << 0,
  VOK_META_WRITABLE = 1 << 1,
  VOK_META_READ_WRITE = VOK_META_READABLE | VOK_META_WRITABLE,
} VOKMetaFlag;

#define VOK_TYPE_META_FLAG (vok_meta_flag_get_type ())
GType vok_meta_flag_get_type (void);

/**
 * VOK_META_FORMAT_VERSION:
 * The version of the project format a project was loaded from or saved in, a string.
 */
#define VOK_META_FORMAT_VERSION "format-version"

/**
 * VOK_META_MARKER_COLOR:
 * A marker's colour as 0xRRGGBB, an unsigned integer; unset on a new marker.
 */
#define VOK_META_MARKER_COLOR "marker-color"

#define VOK_TYPE_META_CONTAINER (vok_meta_container_get_type ())
G_DECLARE_INTERFACE (VOKMetaContainer, vok_meta_container, VOK, META_CONTAINER, GObject)

/**
 * VOKMetaContainerInterface:
 *
 * The interface keeps the metas itself: an implementer adds
 * G_IMPLEMENT_INTERFACE (VOK_TYPE_META_CONTAINER, NULL) and nothing else.
 */
struct _VOKMetaContainerInterface {
  GTypeInterface parent_iface;

  gpointer _vok_reserved[4];
};

/**
 * VOKMetaForeachFunc:
 * @container: the container visited.
 * @key: the meta's key.
 * @value: the meta's value, owned by the container.
 * @user_data: the data given to vok_meta_container_foreach().
 */
typedef void (
    *VOKMetaForeachFunc) (const VOKMetaContainer *container, const gchar *key, const GValue *value, gpointer user_data);

gboolean vok_meta_container_set_boolean (VOKMetaContainer *container, const gchar *key, gboolean value);
gboolean vok_meta_container_set_int (VOKMetaContainer *container, const gchar *key, gint value);
gboolean vok_meta_container_set_uint (VOKMetaContainer *container, const gchar *key, guint value);
gboolean vok_meta_container_set_int64 (VOKMetaContainer *container, const gchar *key, gint64 value);
gboolean vok_meta_container_set_uint64 (VOKMetaContainer *container, const gchar *key, guint64 value);
gboolean vok_meta_container_set_float (VOKMetaContainer *container, const gchar *key, gfloat value);
gboolean vok_meta_container_set_double (VOKMetaContainer *container, const gchar *key, gdouble value);
gboolean vok_meta_container_set_date (VOKMetaContainer *container, const gchar *key, const GDate *value);
gboolean vok_meta_container_set_date_time (VOKMetaContainer *container, const gchar *key, const GstDateTime *value);
gboolean vok_meta_container_set_string (VOKMetaContainer *container, const gchar *key, const gchar *value);
gboolean vok_meta_container_set_marker_list (VOKMetaContainer *container, const gchar *key,
    struct _VOKMarkerList *list);
gboolean vok_meta_container_set_meta (VOKMetaContainer *container, const gchar *key, const GValue *value);

gboolean vok_meta_container_get_boolean (const VOKMetaContainer *container, const gchar *key, gboolean *dest);
gboolean vok_meta_container_get_int (const VOKMetaContainer *container, const gchar *key, gint *dest);
gboolean vok_meta_container_get_uint (const VOKMetaContainer *container, const gchar *key, guint *dest);
gboolean vok_meta_container_get_int64 (const VOKMetaContainer *container, const gchar *key, gint64 *dest);
gboolean vok_meta_container_get_uint64 (const VOKMetaContainer *container, const gchar *key, guint64 *dest);
gboolean vok_meta_container_get_float (const VOKMetaContainer *container, const gchar *key, gfloat *dest);
gboolean vok_meta_container_get_double (const VOKMetaContainer *container, const gchar *key, gdouble *dest);
gboolean vok_meta_container_get_date (const VOKMetaContainer *container, const gchar *key, GDate **dest);
gboolean vok_meta_container_get_date_time (const VOKMetaContainer *container, const gchar *key, GstDateTime **dest);
const gchar *vok_meta_container_get_string (const VOKMetaContainer *container, const gchar *key);
struct _VOKMarkerList *vok_meta_container_get_marker_list (const VOKMetaContainer *container, const gchar *key);
const GValue *vok_meta_container_get_meta (const VOKMetaContainer *container, const gchar *key);

gboolean vok_meta_container_register_meta (VOKMetaContainer *container, VOKMetaFlag flags, const gchar *key,
    const GValue *value);
gboolean vok_meta_container_register_static_meta (VOKMetaContainer *container, VOKMetaFlag flags, const gchar *key,
    GType type);
gboolean vok_meta_container_register_meta_boolean (VOKMetaContainer *container, VOKMetaFlag flags, const gchar *key,
    gboolean value);
gboolean vok_meta_container_register_meta_int (VOKMetaContainer *container, VOKMetaFlag flags, const gchar *key,
    gint value);
gboolean vok_meta_container_register_meta_uint (VOKMetaContainer *container, VOKMetaFlag flags, const gchar *key,
    guint value);
gboolean vok_meta_container_register_meta_int64 (VOKMetaContainer *container, VOKMetaFlag flags, const gchar *key,
    gint64 value);
gboolean vok_meta_container_register_meta_uint64 (VOKMetaContainer *container, VOKMetaFlag flags, const gchar *key,
    guint64 value);
gboolean vok_meta_container_register_meta_float (VOKMetaContainer *container, VOKMetaFlag flags, const gchar *key,
    gfloat value);
gboolean vok_meta_container_register_meta_double (VOKMetaContainer *container, VOKMetaFlag flags, const gchar *key,
    gdouble value);
gboolean vok_meta_container_register_meta_date (VOKMetaContainer *container, VOKMetaFlag flags, const gchar *key,
    const GDate *value);
gboolean vok_meta_container_register_meta_date_time (VOKMetaContainer *container, VOKMetaFlag flags, const gchar *key,
    const GstDateTime *value);
gboolean vok_meta_container_register_meta_string (VOKMetaContainer *container, VOKMetaFlag flags, const gchar *key,
    const gchar *value);
gboolean vok_meta_container_check_meta_registered (const VOKMetaContainer *container, const gchar *key,
    VOKMetaFlag *flags, GType *type);

void vok_meta_container_foreach (const VOKMetaContainer *container, VOKMetaForeachFunc func, gpointer user_data);
gchar *vok_meta_container_metas_to_string (const VOKMetaContainer *container);
gboolean vok_meta_container_add_metas_from_string (VOKMetaContainer *container, const gchar *str);

G_END_DECLS

#endif /* VOK_META_CONTAINER_H */
