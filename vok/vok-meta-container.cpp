/* VOKMetaContainer: typed metadata on any object that implements it.
 *
 * Timelines, layers, timeline elements, assets and markers carry metas:
 * values of any serialisable type under string keys.  The interface keeps
 * them itself, in a GstStructure hung on the object's qdata, so implementers
 * add G_IMPLEMENT_INTERFACE (VOK_TYPE_META_CONTAINER, NULL) and nothing else.
 *
 * A key is free until it is registered: a registration fixes the key's type
 * and flags, optionally with a first value.  A registered key takes values of
 * its type only, and none at all unless it is VOK_META_WRITABLE.  Unregistered
 * keys take any value and may change type.
 *
 * Every change emits "notify-meta" with the key as detail.  The metas convert
 * to and from a text (see vok-meta-text.cpp) in which marker lists nest; adding
 * metas from a text is all or nothing.  The structure owns the values: a
 * stored marker list holds one reference for it.
 */
#include "vok-meta-container.h"
#include "vok-meta-container-private.h"
#include "vok-marker-list.h"
#include "vok-marker-list-private.h"
#include "vok-edit-private.h"
#include "vok-meta-text-private.h"
#include "vok-types.h"
#include "core/structure-text.h"

#include <cstring>
#include <unordered_map>

GST_DEBUG_CATEGORY_STATIC (vok_meta_container_debug);
#define GST_CAT_DEFAULT vok_meta_container_debug

G_DEFINE_FLAGS_TYPE (VOKMetaFlag, vok_meta_flag,
    G_DEFINE_ENUM_VALUE (VOK_META_READABLE, "readable"),
    G_DEFINE_ENUM_VALUE (VOK_META_WRITABLE, "writable"),
    G_DEFINE_ENUM_VALUE (VOK_META_READ_WRITE, "readwrite"));

namespace {

struct Registration {
  VOKMetaFlag flags; /* what may be done with the key */
  GType type;        /* the only type the key takes */
};

/* A stored marker list tells its holder of its changes, so the holder
 * learns of them without looking. */
static VOKMarkerList *
marker_list_in (const GValue *value)
{
  if (!value || !G_VALUE_HOLDS (value, VOK_TYPE_MARKER_LIST))
    return NULL;
  return VOK_MARKER_LIST (g_value_get_object (value));
}

static gboolean
release_marker_list (GQuark key, const GValue *value, gpointer holder)
{
  if (VOKMarkerList *list = marker_list_in (value))
    _vok_marker_list_release (list, (VOKMetaContainer *) holder);
  return TRUE;
}

/* The metas of one container, kept in its qdata. */
struct MetaStore {
  VOKMetaContainer *holder;                            /* the container, not referenced */
  GstStructure *values = _vok_meta_text_new_metas ();  /* the metas, in the order first set */
  std::unordered_map<GQuark, Registration> registered; /* the registered keys */

  explicit MetaStore (VOKMetaContainer *container) : holder (container) {}
  MetaStore (const MetaStore &) = delete;
  MetaStore &operator= (const MetaStore &) = delete;
  ~MetaStore ()
  {
    gst_structure_foreach (values, release_marker_list, holder);
    gst_structure_free (values);
  }
};

} // namespace

enum {
  NOTIFY_META,
  LAST_SIGNAL
};

static guint signals[LAST_SIGNAL];

G_DEFINE_INTERFACE (VOKMetaContainer, vok_meta_container, G_TYPE_OBJECT)

static void
vok_meta_container_default_init (VOKMetaContainerInterface *iface)
{
  GST_DEBUG_CATEGORY_INIT (vok_meta_container_debug, "vokmetacontainer", 0, "vok meta container");

  /**
   * VOKMetaContainer::notify-meta:
   * @container: the container whose meta changed.
   * @key: the meta's key, also the signal's detail.
   * @value: (nullable): the new value, owned by the container; NULL when the
   *   meta was removed.
   */
  signals[NOTIFY_META] = g_signal_new ("notify-meta", G_TYPE_FROM_INTERFACE (iface),
      (GSignalFlags) (G_SIGNAL_RUN_FIRST | G_SIGNAL_DETAILED | G_SIGNAL_NO_HOOKS), 0, NULL, NULL, NULL, G_TYPE_NONE, 2,
      G_TYPE_STRING, G_TYPE_VALUE | G_SIGNAL_TYPE_STATIC_SCOPE);
}

static GQuark
store_quark (void)
{
  static GQuark quark = g_quark_from_static_string ("vok-meta-store");

  return quark;
}

static GObject *
as_object (const VOKMetaContainer *container)
{
  return G_OBJECT ((gpointer) container);
}

static MetaStore *
peek_store (const VOKMetaContainer *container)
{
  return (MetaStore *) g_object_get_qdata (as_object (container), store_quark ());
}

static void
free_store (gpointer store)
{
  delete (MetaStore *) store;
}

static MetaStore *
ensure_store (VOKMetaContainer *container)
{
  MetaStore *store = peek_store (container);

  if (!store) {
    store = new MetaStore (container);
    g_object_set_qdata_full (as_object (container), store_quark (), store, free_store);
  }
  return store;
}

/* Keys become field names in the metas text, so they hold only the
 * characters a field name can hold there; any other key would be saved in a
 * text that cannot be read back. */
static gboolean
is_valid_key (const gchar *key)
{
  if (*key == '\0')
    return FALSE;
  for (const gchar *c = key; *c; c++) {
    if (!vok::core::is_simple_char (*c))
      return FALSE;
  }
  return TRUE;
}

/* Whether @key may take a value of @type, or be removed for G_TYPE_INVALID. */
static gboolean
can_write (const MetaStore *store, GQuark key, GType type)
{
  if (!is_valid_key (g_quark_to_string (key))) {
    GST_DEBUG ("\"%s\" cannot be a meta key", g_quark_to_string (key));
    return FALSE;
  }
  if (!store)
    return TRUE;

  auto found = store->registered.find (key);
  if (found == store->registered.end ())
    return TRUE;

  const Registration &registration = found->second;
  if (!(registration.flags & VOK_META_WRITABLE)) {
    GST_DEBUG ("\"%s\" is read-only", g_quark_to_string (key));
    return FALSE;
  }
  if (type != G_TYPE_INVALID && !g_type_is_a (type, registration.type)) {
    GST_DEBUG ("\"%s\" takes %s, not %s", g_quark_to_string (key), g_type_name (registration.type), g_type_name (type));
    return FALSE;
  }
  return TRUE;
}

static void
notify (VOKMetaContainer *container, GQuark key, const GValue *value)
{
  g_signal_emit (container, signals[NOTIFY_META], key, g_quark_to_string (key), value);
}

/* Stores @value, taking it, without asking whether the key takes it. */
static void
store_value (VOKMetaContainer *container, GQuark key, GValue *value)
{
  MetaStore *store = ensure_store (container);
  VOKMarkerList *old_list = marker_list_in (gst_structure_id_get_value (store->values, key));

  if (old_list)
    _vok_marker_list_release (old_list, container);
  gst_structure_id_take_value (store->values, key, value);
  const GValue *stored = gst_structure_id_get_value (store->values, key);
  VOKMarkerList *new_list = marker_list_in (stored);
  if (new_list)
    _vok_marker_list_hold (new_list, container);
  if (old_list || new_list)
    _vok_edit_markers_changed (container);
  notify (container, key, stored);
}

/* Stores @value under @key if the key takes it; takes @value either way. */
static gboolean
take_value (VOKMetaContainer *container, const gchar *key, GValue *value)
{
  GQuark quark = g_quark_from_string (key);

  if (!_vok_meta_text_can_hold (value) || !can_write (peek_store (container), quark, G_VALUE_TYPE (value))) {
    GST_DEBUG ("\"%s\" not set to a %s", key, G_VALUE_TYPE_NAME (value));
    g_value_unset (value);
    return FALSE;
  }
  store_value (container, quark, value);
  return TRUE;
}

static gboolean
remove_meta (VOKMetaContainer *container, const gchar *key)
{
  GQuark quark = g_quark_from_string (key);
  MetaStore *store = peek_store (container);

  if (!can_write (store, quark, G_TYPE_INVALID))
    return FALSE;
  if (store && gst_structure_id_has_field (store->values, quark)) {
    if (VOKMarkerList *old_list = marker_list_in (gst_structure_id_get_value (store->values, quark))) {
      _vok_marker_list_release (old_list, container);
      _vok_edit_markers_changed (container);
    }
    gst_structure_remove_field (store->values, key);
    notify (container, quark, NULL);
  }
  return TRUE;
}

template <typename T, typename Setter>
static GValue
make_value (GType type, Setter setter, T content)
{
  GValue value = G_VALUE_INIT;

  g_value_init (&value, type);
  setter (&value, content);
  return value;
}

template <typename T, typename Setter>
static gboolean
set_typed (VOKMetaContainer *container, const gchar *key, GType type, Setter setter, T content)
{
  g_return_val_if_fail (VOK_IS_META_CONTAINER (container), FALSE);
  g_return_val_if_fail (key != NULL, FALSE);

  GValue value = make_value (type, setter, content);
  return take_value (container, key, &value);
}

/**
 * vok_meta_container_set_boolean:
 * @container: a #VOKMetaContainer
 * @key: the meta's key
 * @value: the value, which the container copies
 *
 * Returns: TRUE when set; FALSE for an invalid key, or one registered
 * read-only or for another type.
 */
gboolean
vok_meta_container_set_boolean (VOKMetaContainer *container, const gchar *key, gboolean value)
{
  return set_typed (container, key, G_TYPE_BOOLEAN, g_value_set_boolean, value);
}

/**
 * vok_meta_container_set_int:
 * @container: a #VOKMetaContainer
 * @key: the meta's key
 * @value: the value, which the container copies
 *
 * Returns: TRUE when set; FALSE for an invalid key, or one registered
 * read-only or for another type.
 */
gboolean
vok_meta_container_set_int (VOKMetaContainer *container, const gchar *key, gint value)
{
  return set_typed (container, key, G_TYPE_INT, g_value_set_int, value);
}

/**
 * vok_meta_container_set_uint:
 * @container: a #VOKMetaContainer
 * @key: the meta's key
 * @value: the value, which the container copies
 *
 * Returns: TRUE when set; FALSE for an invalid key, or one registered
 * read-only or for another type.
 */
gboolean
vok_meta_container_set_uint (VOKMetaContainer *container, const gchar *key, guint value)
{
  return set_typed (container, key, G_TYPE_UINT, g_value_set_uint, value);
}

/**
 * vok_meta_container_set_int64:
 * @container: a #VOKMetaContainer
 * @key: the meta's key
 * @value: the value, which the container copies
 *
 * Returns: TRUE when set; FALSE for an invalid key, or one registered
 * read-only or for another type.
 */
gboolean
vok_meta_container_set_int64 (VOKMetaContainer *container, const gchar *key, gint64 value)
{
  return set_typed (container, key, G_TYPE_INT64, g_value_set_int64, value);
}

/**
 * vok_meta_container_set_uint64:
 * @container: a #VOKMetaContainer
 * @key: the meta's key
 * @value: the value, which the container copies
 *
 * Returns: TRUE when set; FALSE for an invalid key, or one registered
 * read-only or for another type.
 */
gboolean
vok_meta_container_set_uint64 (VOKMetaContainer *container, const gchar *key, guint64 value)
{
  return set_typed (container, key, G_TYPE_UINT64, g_value_set_uint64, value);
}

/**
 * vok_meta_container_set_float:
 * @container: a #VOKMetaContainer
 * @key: the meta's key
 * @value: the value, which the container copies
 *
 * Returns: TRUE when set; FALSE for an invalid key, or one registered
 * read-only or for another type.
 */
gboolean
vok_meta_container_set_float (VOKMetaContainer *container, const gchar *key, gfloat value)
{
  return set_typed (container, key, G_TYPE_FLOAT, g_value_set_float, value);
}

/**
 * vok_meta_container_set_double:
 * @container: a #VOKMetaContainer
 * @key: the meta's key
 * @value: the value, which the container copies
 *
 * Returns: TRUE when set; FALSE for an invalid key, or one registered
 * read-only or for another type.
 */
gboolean
vok_meta_container_set_double (VOKMetaContainer *container, const gchar *key, gdouble value)
{
  return set_typed (container, key, G_TYPE_DOUBLE, g_value_set_double, value);
}

/**
 * vok_meta_container_set_date:
 * @container: a #VOKMetaContainer
 * @key: the meta's key
 * @value: (transfer none): the value, which the container copies
 *
 * Returns: TRUE when set; FALSE for an invalid key, or one registered
 * read-only or for another type.
 */
gboolean
vok_meta_container_set_date (VOKMetaContainer *container, const gchar *key, const GDate *value)
{
  return set_typed (container, key, G_TYPE_DATE, g_value_set_boxed, (gconstpointer) value);
}

/**
 * vok_meta_container_set_date_time:
 * @container: a #VOKMetaContainer
 * @key: the meta's key
 * @value: (transfer none): the value, which the container copies
 *
 * Returns: TRUE when set; FALSE for an invalid key, or one registered
 * read-only or for another type.
 */
gboolean
vok_meta_container_set_date_time (VOKMetaContainer *container, const gchar *key, const GstDateTime *value)
{
  return set_typed (container, key, GST_TYPE_DATE_TIME, g_value_set_boxed, (gconstpointer) value);
}

/**
 * vok_meta_container_set_string:
 * @container: a #VOKMetaContainer
 * @key: the meta's key
 * @value: (transfer none): the value, which the container copies
 *
 * Returns: TRUE when set; FALSE for an invalid key, or one registered
 * read-only or for another type.
 */
gboolean
vok_meta_container_set_string (VOKMetaContainer *container, const gchar *key, const gchar *value)
{
  return set_typed (container, key, G_TYPE_STRING, g_value_set_string, value);
}

/**
 * vok_meta_container_set_marker_list:
 * @container: a #VOKMetaContainer
 * @key: the meta's key
 * @list: (transfer none) (nullable): the list, which the container takes a
 *   reference to; NULL removes the meta
 *
 * Returns: TRUE when set or removed; FALSE for an invalid key, or one
 * registered read-only or for another type.
 */
gboolean
vok_meta_container_set_marker_list (VOKMetaContainer *container, const gchar *key, VOKMarkerList *list)
{
  g_return_val_if_fail (list == NULL || VOK_IS_MARKER_LIST (list), FALSE);

  if (!list) {
    g_return_val_if_fail (VOK_IS_META_CONTAINER (container) && key != NULL, FALSE);
    return remove_meta (container, key);
  }
  return set_typed (container, key, VOK_TYPE_MARKER_LIST, g_value_set_object, (gpointer) list);
}

/**
 * vok_meta_container_set_meta:
 * @container: a #VOKMetaContainer
 * @key: the meta's key
 * @value: (transfer none) (nullable): the value, which the container copies;
 *   NULL removes the meta
 *
 * Returns: TRUE when set or removed; FALSE for an invalid key, a type that
 * metadata cannot hold, or a key registered read-only or for another type.
 */
gboolean
vok_meta_container_set_meta (VOKMetaContainer *container, const gchar *key, const GValue *value)
{
  g_return_val_if_fail (VOK_IS_META_CONTAINER (container), FALSE);
  g_return_val_if_fail (key != NULL, FALSE);
  g_return_val_if_fail (value == NULL || G_IS_VALUE (value), FALSE);

  if (!value)
    return remove_meta (container, key);

  GValue copy = G_VALUE_INIT;
  g_value_init (&copy, G_VALUE_TYPE (value));
  g_value_copy (value, &copy);
  return take_value (container, key, &copy);
}

static const GValue *
lookup (const VOKMetaContainer *container, const gchar *key)
{
  g_return_val_if_fail (VOK_IS_META_CONTAINER ((gpointer) container), NULL);
  g_return_val_if_fail (key != NULL, NULL);

  const MetaStore *store = peek_store (container);
  return store ? gst_structure_get_value (store->values, key) : NULL;
}

static const GValue *
lookup_typed (const VOKMetaContainer *container, const gchar *key, GType type)
{
  const GValue *value = lookup (container, key);

  return value && G_VALUE_HOLDS (value, type) ? value : NULL;
}

template <typename T, typename Getter>
static gboolean
get_typed (const VOKMetaContainer *container, const gchar *key, GType type, Getter getter, T *dest)
{
  g_return_val_if_fail (dest != NULL, FALSE);

  const GValue *value = lookup_typed (container, key, type);
  if (!value)
    return FALSE;
  *dest = (T) getter (value);
  return TRUE;
}

/**
 * vok_meta_container_get_boolean:
 * @container: a #VOKMetaContainer
 * @key: the meta's key
 * @dest: (out): where the value goes
 *
 * Returns: TRUE when the key holds a boolean.
 */
gboolean
vok_meta_container_get_boolean (const VOKMetaContainer *container, const gchar *key, gboolean *dest)
{
  return get_typed (container, key, G_TYPE_BOOLEAN, g_value_get_boolean, dest);
}

/**
 * vok_meta_container_get_int:
 * @container: a #VOKMetaContainer
 * @key: the meta's key
 * @dest: (out): where the value goes
 *
 * Returns: TRUE when the key holds an int.
 */
gboolean
vok_meta_container_get_int (const VOKMetaContainer *container, const gchar *key, gint *dest)
{
  return get_typed (container, key, G_TYPE_INT, g_value_get_int, dest);
}

/**
 * vok_meta_container_get_uint:
 * @container: a #VOKMetaContainer
 * @key: the meta's key
 * @dest: (out): where the value goes
 *
 * Returns: TRUE when the key holds a uint.
 */
gboolean
vok_meta_container_get_uint (const VOKMetaContainer *container, const gchar *key, guint *dest)
{
  return get_typed (container, key, G_TYPE_UINT, g_value_get_uint, dest);
}

/**
 * vok_meta_container_get_int64:
 * @container: a #VOKMetaContainer
 * @key: the meta's key
 * @dest: (out): where the value goes
 *
 * Returns: TRUE when the key holds an int64.
 */
gboolean
vok_meta_container_get_int64 (const VOKMetaContainer *container, const gchar *key, gint64 *dest)
{
  return get_typed (container, key, G_TYPE_INT64, g_value_get_int64, dest);
}

/**
 * vok_meta_container_get_uint64:
 * @container: a #VOKMetaContainer
 * @key: the meta's key
 * @dest: (out): where the value goes
 *
 * Returns: TRUE when the key holds a uint64.
 */
gboolean
vok_meta_container_get_uint64 (const VOKMetaContainer *container, const gchar *key, guint64 *dest)
{
  return get_typed (container, key, G_TYPE_UINT64, g_value_get_uint64, dest);
}

/**
 * vok_meta_container_get_float:
 * @container: a #VOKMetaContainer
 * @key: the meta's key
 * @dest: (out): where the value goes
 *
 * Returns: TRUE when the key holds a float.
 */
gboolean
vok_meta_container_get_float (const VOKMetaContainer *container, const gchar *key, gfloat *dest)
{
  return get_typed (container, key, G_TYPE_FLOAT, g_value_get_float, dest);
}

/**
 * vok_meta_container_get_double:
 * @container: a #VOKMetaContainer
 * @key: the meta's key
 * @dest: (out): where the value goes
 *
 * Returns: TRUE when the key holds a double.
 */
gboolean
vok_meta_container_get_double (const VOKMetaContainer *container, const gchar *key, gdouble *dest)
{
  return get_typed (container, key, G_TYPE_DOUBLE, g_value_get_double, dest);
}

/**
 * vok_meta_container_get_date:
 * @container: a #VOKMetaContainer
 * @key: the meta's key
 * @dest: (out) (transfer full): where a copy of the value goes, to free with
 *   g_date_free()
 *
 * Returns: TRUE when the key holds a date.
 */
gboolean
vok_meta_container_get_date (const VOKMetaContainer *container, const gchar *key, GDate **dest)
{
  return get_typed (container, key, G_TYPE_DATE, g_value_dup_boxed, dest);
}

/**
 * vok_meta_container_get_date_time:
 * @container: a #VOKMetaContainer
 * @key: the meta's key
 * @dest: (out) (transfer full): where a copy of the value goes
 *
 * Returns: TRUE when the key holds a date and time.
 */
gboolean
vok_meta_container_get_date_time (const VOKMetaContainer *container, const gchar *key, GstDateTime **dest)
{
  return get_typed (container, key, GST_TYPE_DATE_TIME, g_value_dup_boxed, dest);
}

/**
 * vok_meta_container_get_string:
 * @container: a #VOKMetaContainer
 * @key: the meta's key
 *
 * Returns: (transfer none) (nullable): the string, owned by the container, or
 * NULL when the key holds no string.
 */
const gchar *
vok_meta_container_get_string (const VOKMetaContainer *container, const gchar *key)
{
  const GValue *value = lookup_typed (container, key, G_TYPE_STRING);

  return value ? g_value_get_string (value) : NULL;
}

/**
 * vok_meta_container_get_marker_list:
 * @container: a #VOKMetaContainer
 * @key: the meta's key
 *
 * Returns: (transfer full) (nullable): the list, a new reference, or NULL when
 * the key holds no marker list.
 */
VOKMarkerList *
vok_meta_container_get_marker_list (const VOKMetaContainer *container, const gchar *key)
{
  const GValue *value = lookup_typed (container, key, VOK_TYPE_MARKER_LIST);

  return value ? VOK_MARKER_LIST (g_value_dup_object (value)) : NULL;
}

/**
 * vok_meta_container_get_meta:
 * @container: a #VOKMetaContainer
 * @key: the meta's key
 *
 * Returns: (transfer none) (nullable): the value, owned by the container, or
 * NULL.
 */
const GValue *
vok_meta_container_get_meta (const VOKMetaContainer *container, const gchar *key)
{
  return lookup (container, key);
}

static gboolean
register_type (VOKMetaContainer *container, VOKMetaFlag flags, const gchar *key, GType type)
{
  GQuark quark = g_quark_from_string (key);

  if (!is_valid_key (key)) {
    GST_DEBUG_OBJECT (container, "\"%s\" cannot be a meta key", key);
    return FALSE;
  }

  MetaStore *store = ensure_store (container);
  if (store->registered.count (quark)) {
    GST_DEBUG_OBJECT (container, "\"%s\" is already registered", key);
    return FALSE;
  }

  const GValue *current = gst_structure_id_get_value (store->values, quark);
  if (current && !G_VALUE_HOLDS (current, type)) {
    GST_DEBUG_OBJECT (container, "\"%s\" already holds a %s, not a %s", key, G_VALUE_TYPE_NAME (current),
        g_type_name (type));
    return FALSE;
  }

  store->registered[quark] = Registration{flags, type};
  return TRUE;
}

/* Registers @key with the type of @value and stores @value, taking it. */
static gboolean
register_value (VOKMetaContainer *container, VOKMetaFlag flags, const gchar *key, GValue *value)
{
  if (!register_type (container, flags, key, G_VALUE_TYPE (value))) {
    g_value_unset (value);
    return FALSE;
  }
  store_value (container, g_quark_from_string (key), value);
  return TRUE;
}

template <typename T, typename Setter>
static gboolean
register_typed (VOKMetaContainer *container, VOKMetaFlag flags, const gchar *key, GType type, Setter setter, T content)
{
  g_return_val_if_fail (VOK_IS_META_CONTAINER (container), FALSE);
  g_return_val_if_fail (key != NULL, FALSE);

  GValue value = make_value (type, setter, content);
  return register_value (container, flags, key, &value);
}

/**
 * vok_meta_container_register_meta:
 * @container: a #VOKMetaContainer
 * @flags: whether the meta may be read and written
 * @key: the meta's key
 * @value: (transfer none): its first value, which the container copies
 *
 * Registers the key for values of @value's type only, with @flags.
 *
 * Returns: TRUE when registered; FALSE for an invalid key, one registered
 * already, or one holding a value of another type.
 */
gboolean
vok_meta_container_register_meta (VOKMetaContainer *container, VOKMetaFlag flags, const gchar *key, const GValue *value)
{
  g_return_val_if_fail (G_IS_VALUE (value), FALSE);

  auto copy = [] (GValue *dest, const GValue *src) { g_value_copy (src, dest); };
  return register_typed (container, flags, key, G_VALUE_TYPE (value), copy, value);
}

/**
 * vok_meta_container_register_static_meta:
 * @container: a #VOKMetaContainer
 * @flags: whether the meta may be read and written
 * @key: the meta's key
 * @type: the only type its values may have
 *
 * Registers @key without a value: it holds none until one is set.
 *
 * Returns: TRUE when registered; FALSE for an invalid key, one registered
 * already, or one holding a value of another type.
 */
gboolean
vok_meta_container_register_static_meta (VOKMetaContainer *container, VOKMetaFlag flags, const gchar *key, GType type)
{
  g_return_val_if_fail (VOK_IS_META_CONTAINER (container), FALSE);
  g_return_val_if_fail (key != NULL, FALSE);

  return register_type (container, flags, key, type);
}

/**
 * vok_meta_container_register_meta_boolean:
 * @container: a #VOKMetaContainer
 * @flags: whether the meta may be read and written
 * @key: the meta's key
 * @value: its first value, which the container copies
 *
 * Registers the key for a boolean only, with @flags.
 *
 * Returns: TRUE when registered; FALSE for an invalid key, one registered
 * already, or one holding a value of another type.
 */
gboolean
vok_meta_container_register_meta_boolean (VOKMetaContainer *container, VOKMetaFlag flags, const gchar *key,
    gboolean value)
{
  return register_typed (container, flags, key, G_TYPE_BOOLEAN, g_value_set_boolean, value);
}

/**
 * vok_meta_container_register_meta_int:
 * @container: a #VOKMetaContainer
 * @flags: whether the meta may be read and written
 * @key: the meta's key
 * @value: its first value, which the container copies
 *
 * Registers the key for an int only, with @flags.
 *
 * Returns: TRUE when registered; FALSE for an invalid key, one registered
 * already, or one holding a value of another type.
 */
gboolean
vok_meta_container_register_meta_int (VOKMetaContainer *container, VOKMetaFlag flags, const gchar *key, gint value)
{
  return register_typed (container, flags, key, G_TYPE_INT, g_value_set_int, value);
}

/**
 * vok_meta_container_register_meta_uint:
 * @container: a #VOKMetaContainer
 * @flags: whether the meta may be read and written
 * @key: the meta's key
 * @value: its first value, which the container copies
 *
 * Registers the key for a uint only, with @flags.
 *
 * Returns: TRUE when registered; FALSE for an invalid key, one registered
 * already, or one holding a value of another type.
 */
gboolean
vok_meta_container_register_meta_uint (VOKMetaContainer *container, VOKMetaFlag flags, const gchar *key, guint value)
{
  return register_typed (container, flags, key, G_TYPE_UINT, g_value_set_uint, value);
}

/**
 * vok_meta_container_register_meta_int64:
 * @container: a #VOKMetaContainer
 * @flags: whether the meta may be read and written
 * @key: the meta's key
 * @value: its first value, which the container copies
 *
 * Registers the key for an int64 only, with @flags.
 *
 * Returns: TRUE when registered; FALSE for an invalid key, one registered
 * already, or one holding a value of another type.
 */
gboolean
vok_meta_container_register_meta_int64 (VOKMetaContainer *container, VOKMetaFlag flags, const gchar *key, gint64 value)
{
  return register_typed (container, flags, key, G_TYPE_INT64, g_value_set_int64, value);
}

/**
 * vok_meta_container_register_meta_uint64:
 * @container: a #VOKMetaContainer
 * @flags: whether the meta may be read and written
 * @key: the meta's key
 * @value: its first value, which the container copies
 *
 * Registers the key for a uint64 only, with @flags.
 *
 * Returns: TRUE when registered; FALSE for an invalid key, one registered
 * already, or one holding a value of another type.
 */
gboolean
vok_meta_container_register_meta_uint64 (VOKMetaContainer *container, VOKMetaFlag flags, const gchar *key,
    guint64 value)
{
  return register_typed (container, flags, key, G_TYPE_UINT64, g_value_set_uint64, value);
}

/**
 * vok_meta_container_register_meta_float:
 * @container: a #VOKMetaContainer
 * @flags: whether the meta may be read and written
 * @key: the meta's key
 * @value: its first value, which the container copies
 *
 * Registers the key for a float only, with @flags.
 *
 * Returns: TRUE when registered; FALSE for an invalid key, one registered
 * already, or one holding a value of another type.
 */
gboolean
vok_meta_container_register_meta_float (VOKMetaContainer *container, VOKMetaFlag flags, const gchar *key, gfloat value)
{
  return register_typed (container, flags, key, G_TYPE_FLOAT, g_value_set_float, value);
}

/**
 * vok_meta_container_register_meta_double:
 * @container: a #VOKMetaContainer
 * @flags: whether the meta may be read and written
 * @key: the meta's key
 * @value: its first value, which the container copies
 *
 * Registers the key for a double only, with @flags.
 *
 * Returns: TRUE when registered; FALSE for an invalid key, one registered
 * already, or one holding a value of another type.
 */
gboolean
vok_meta_container_register_meta_double (VOKMetaContainer *container, VOKMetaFlag flags, const gchar *key,
    gdouble value)
{
  return register_typed (container, flags, key, G_TYPE_DOUBLE, g_value_set_double, value);
}

/**
 * vok_meta_container_register_meta_date:
 * @container: a #VOKMetaContainer
 * @flags: whether the meta may be read and written
 * @key: the meta's key
 * @value: (transfer none): its first value, which the container copies
 *
 * Registers the key for a date only, with @flags.
 *
 * Returns: TRUE when registered; FALSE for an invalid key, one registered
 * already, or one holding a value of another type.
 */
gboolean
vok_meta_container_register_meta_date (VOKMetaContainer *container, VOKMetaFlag flags, const gchar *key,
    const GDate *value)
{
  return register_typed (container, flags, key, G_TYPE_DATE, g_value_set_boxed, (gconstpointer) value);
}

/**
 * vok_meta_container_register_meta_date_time:
 * @container: a #VOKMetaContainer
 * @flags: whether the meta may be read and written
 * @key: the meta's key
 * @value: (transfer none): its first value, which the container copies
 *
 * Registers the key for a date and time only, with @flags.
 *
 * Returns: TRUE when registered; FALSE for an invalid key, one registered
 * already, or one holding a value of another type.
 */
gboolean
vok_meta_container_register_meta_date_time (VOKMetaContainer *container, VOKMetaFlag flags, const gchar *key,
    const GstDateTime *value)
{
  return register_typed (container, flags, key, GST_TYPE_DATE_TIME, g_value_set_boxed, (gconstpointer) value);
}

/**
 * vok_meta_container_register_meta_string:
 * @container: a #VOKMetaContainer
 * @flags: whether the meta may be read and written
 * @key: the meta's key
 * @value: (transfer none): its first value, which the container copies
 *
 * Registers the key for a string only, with @flags.
 *
 * Returns: TRUE when registered; FALSE for an invalid key, one registered
 * already, or one holding a value of another type.
 */
gboolean
vok_meta_container_register_meta_string (VOKMetaContainer *container, VOKMetaFlag flags, const gchar *key,
    const gchar *value)
{
  return register_typed (container, flags, key, G_TYPE_STRING, g_value_set_string, value);
}

/**
 * vok_meta_container_check_meta_registered:
 * @container: a #VOKMetaContainer
 * @key: the meta's key
 * @flags: (out) (optional): its flags
 * @type: (out) (optional): its type
 *
 * Returns: TRUE when the key is registered.
 */
gboolean
vok_meta_container_check_meta_registered (const VOKMetaContainer *container, const gchar *key, VOKMetaFlag *flags,
    GType *type)
{
  g_return_val_if_fail (VOK_IS_META_CONTAINER ((gpointer) container), FALSE);
  g_return_val_if_fail (key != NULL, FALSE);

  const MetaStore *store = peek_store (container);
  if (!store)
    return FALSE;

  auto found = store->registered.find (g_quark_from_string (key));
  if (found == store->registered.end ())
    return FALSE;
  if (flags)
    *flags = found->second.flags;
  if (type)
    *type = found->second.type;
  return TRUE;
}

namespace {

struct ForeachData {
  const VOKMetaContainer *container;
  VOKMetaForeachFunc func;
  gpointer user_data;
};

} // namespace

static gboolean
visit_meta (GQuark key, const GValue *value, gpointer data)
{
  const ForeachData *foreach = (const ForeachData *) data;

  foreach
    ->func (foreach->container, g_quark_to_string (key), value, foreach->user_data);
  return TRUE;
}

/**
 * vok_meta_container_foreach:
 * @container: a #VOKMetaContainer
 * @func: (scope call): called with each key and value
 * @user_data: passed to @func
 *
 * Calls @func for each meta holding a value, in the order the keys were
 * first set; @func must not change the container's metas.
 */
void
vok_meta_container_foreach (const VOKMetaContainer *container, VOKMetaForeachFunc func, gpointer user_data)
{
  g_return_if_fail (VOK_IS_META_CONTAINER ((gpointer) container));
  g_return_if_fail (func != NULL);

  const MetaStore *store = peek_store (container);
  if (!store)
    return;

  ForeachData data = {container, func, user_data};
  gst_structure_foreach (store->values, visit_meta, &data);
}

/**
 * vok_meta_container_metas_to_string:
 * @container: a #VOKMetaContainer
 *
 * A new text of all metas, marker lists included, which
 * vok_meta_container_add_metas_from_string() reads back.
 *
 * Returns: (transfer full): the metas as text, a new string.
 */
gchar *
vok_meta_container_metas_to_string (const VOKMetaContainer *container)
{
  g_return_val_if_fail (VOK_IS_META_CONTAINER ((gpointer) container), NULL);

  const MetaStore *store = peek_store (container);
  return _vok_meta_text_write_metas (store ? store->values : NULL);
}

/**
 * vok_meta_container_add_metas_from_string:
 * @container: a #VOKMetaContainer
 * @str: metas as vok_meta_container_metas_to_string() writes them
 *
 * Returns: TRUE when every meta of the text was added; FALSE, with none
 * added, for text that does not read or a meta the container refuses.
 */
gboolean
vok_meta_container_add_metas_from_string (VOKMetaContainer *container, const gchar *str)
{
  g_return_val_if_fail (VOK_IS_META_CONTAINER (container), FALSE);

  /* The text may name the marker-list type, which the parser must know. */
  g_type_ensure (VOK_TYPE_MARKER_LIST);

  g_autoptr (GError) error = NULL;
  g_autoptr (GstStructure) metas = _vok_meta_text_read_metas (str, &error);
  if (!metas || !_vok_meta_container_add_metas (container, metas, &error)) {
    GST_WARNING_OBJECT (container, "metas not added: %s", error->message);
    return FALSE;
  }
  return TRUE;
}

const GstStructure *
_vok_meta_container_peek_metas (const VOKMetaContainer *container)
{
  const MetaStore *store = peek_store (container);

  return store ? store->values : NULL;
}

static gboolean
check_all_writable (VOKMetaContainer *container, const GstStructure *metas, GError **error)
{
  const MetaStore *store = peek_store (container);

  for (gint i = 0; i < gst_structure_n_fields (metas); i++) {
    const gchar *key = gst_structure_nth_field_name (metas, i);
    const GValue *value = gst_structure_get_value (metas, key);

    if (!can_write (store, g_quark_from_string (key), G_VALUE_TYPE (value))) {
      g_set_error (error, VOK_ERROR, VOK_ERROR_FORMATTER_MALFORMED_INPUT_FILE, "the meta \"%s\" cannot take a %s here",
          key, G_VALUE_TYPE_NAME (value));
      return FALSE;
    }
  }
  return TRUE;
}

/* Sets every field of @metas, or none when one of them cannot be set. */
gboolean
_vok_meta_container_add_metas (VOKMetaContainer *container, const GstStructure *metas, GError **error)
{
  if (!check_all_writable (container, metas, error))
    return FALSE;

  for (gint i = 0; i < gst_structure_n_fields (metas); i++) {
    const gchar *key = gst_structure_nth_field_name (metas, i);
    GValue copy = G_VALUE_INIT;

    g_value_init (&copy, G_VALUE_TYPE (gst_structure_get_value (metas, key)));
    g_value_copy (gst_structure_get_value (metas, key), &copy);
    store_value (container, g_quark_from_string (key), &copy);
  }
  return TRUE;
}
