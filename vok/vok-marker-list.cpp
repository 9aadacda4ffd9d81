/* VOKMarkerList: markers in position order.
 *
 * The list creates its markers and holds the only reference to each: the
 * caller of vok_marker_list_add() borrows the marker and takes a reference
 * of its own to keep it past its removal or the list's end.  Markers stay in
 * position order; markers at one position keep the order in which they
 * arrived there.  Adding, removing and moving emit "marker-added",
 * "marker-removed" and "marker-moved", during which the marker holds one
 * reference more than the list's.
 *
 * A marker list is a GValue type that GStreamer serialises: stored as a meta
 * it travels inside a container's metas text and a saved project, with its
 * flags, its markers and their metas (the text is vok-meta-text.cpp's).
 * Reading such a text gives a new list, or nothing when any part of it is
 * malformed or a marker refuses one of its metas.
 */
#include "vok-marker-list.h"
#include "vok-marker-list-private.h"
#include "vok-edit-private.h"
#include "vok-marker-private.h"
#include "vok-meta-container-private.h"
#include "vok-meta-text-private.h"
#include "vok-private.h"
#include "vok-types.h"

GST_DEBUG_CATEGORY_STATIC (vok_marker_list_debug);
#define GST_CAT_DEFAULT vok_marker_list_debug

G_DEFINE_FLAGS_TYPE (VOKMarkerFlags, vok_marker_flags,
    G_DEFINE_ENUM_VALUE (VOK_MARKER_FLAG_NONE, "none"),
    G_DEFINE_ENUM_VALUE (VOK_MARKER_FLAG_SNAPPABLE, "snappable"));

struct _VOKMarkerList {
  GObject parent_instance;

  VOKMarkerFlags flags; /* what the markers are used for */
  GList *markers;       /* the markers in position order; a reference each */
  GSList *holders;      /* VOKMetaContainer storing the list, once per key; not referenced */
};

enum {
  PROP_0,
  PROP_FLAGS,
  N_PROPERTIES
};

enum {
  MARKER_ADDED,
  MARKER_REMOVED,
  MARKER_MOVED,
  LAST_SIGNAL
};

static GParamSpec *properties[N_PROPERTIES];
static guint signals[LAST_SIGNAL];

static void register_value_functions (GType type);

G_DEFINE_TYPE_WITH_CODE (VOKMarkerList, vok_marker_list, G_TYPE_OBJECT,
    register_value_functions (g_define_type_id));

static void
vok_marker_list_get_property (GObject *object, guint property_id, GValue *value, GParamSpec *pspec)
{
  VOKMarkerList *self = VOK_MARKER_LIST (object);

  switch (property_id) {
    case PROP_FLAGS:
      g_value_set_flags (value, self->flags);
      break;
    default:
      G_OBJECT_WARN_INVALID_PROPERTY_ID (object, property_id, pspec);
      break;
  }
}

/* Edits snap to the markers of the containers holding the list. */
static void
tell_holders (VOKMarkerList *self)
{
  for (GSList *l = self->holders; l; l = l->next)
    _vok_edit_markers_changed (VOK_META_CONTAINER (l->data));
}

static void
set_flags (VOKMarkerList *self, VOKMarkerFlags flags)
{
  if (self->flags == flags)
    return;

  self->flags = flags;
  tell_holders (self);
  g_object_notify_by_pspec (G_OBJECT (self), properties[PROP_FLAGS]);
}

static void
vok_marker_list_set_property (GObject *object, guint property_id, const GValue *value, GParamSpec *pspec)
{
  VOKMarkerList *self = VOK_MARKER_LIST (object);

  switch (property_id) {
    case PROP_FLAGS:
      set_flags (self, (VOKMarkerFlags) g_value_get_flags (value));
      break;
    default:
      G_OBJECT_WARN_INVALID_PROPERTY_ID (object, property_id, pspec);
      break;
  }
}

static void
vok_marker_list_finalize (GObject *object)
{
  VOKMarkerList *self = VOK_MARKER_LIST (object);

  g_list_free_full (self->markers, g_object_unref);

  G_OBJECT_CLASS (vok_marker_list_parent_class)->finalize (object);
}

static void
vok_marker_list_class_init (VOKMarkerListClass *klass)
{
  GObjectClass *object_class = G_OBJECT_CLASS (klass);

  object_class->get_property = vok_marker_list_get_property;
  object_class->set_property = vok_marker_list_set_property;
  object_class->finalize = vok_marker_list_finalize;

  /**
   * VOKMarkerList:flags:
   *
   * What the markers are used for; with %VOK_MARKER_FLAG_SNAPPABLE, edits of
   * other elements snap to them.  A change counts from the next edit on.
   */
  properties[PROP_FLAGS] = g_param_spec_flags ("flags", "Flags", "What the markers are used for", VOK_TYPE_MARKER_FLAGS,
      VOK_MARKER_FLAG_NONE, (GParamFlags) (G_PARAM_READWRITE | G_PARAM_EXPLICIT_NOTIFY | G_PARAM_STATIC_STRINGS));

  g_object_class_install_properties (object_class, N_PROPERTIES, properties);

  /**
   * VOKMarkerList::marker-added:
   * @list: the list.
   * @position: where the marker was added.
   * @marker: the new marker.
   */
  signals[MARKER_ADDED] = g_signal_new ("marker-added", G_TYPE_FROM_CLASS (klass), G_SIGNAL_RUN_FIRST, 0, NULL, NULL,
      NULL, G_TYPE_NONE, 2, G_TYPE_UINT64, VOK_TYPE_MARKER);

  /**
   * VOKMarkerList::marker-removed:
   * @list: the list.
   * @marker: the marker, no longer in the list; the list drops its reference
   *   after the emission.
   */
  signals[MARKER_REMOVED] = g_signal_new ("marker-removed", G_TYPE_FROM_CLASS (klass), G_SIGNAL_RUN_FIRST, 0, NULL,
      NULL, NULL, G_TYPE_NONE, 1, VOK_TYPE_MARKER);

  /**
   * VOKMarkerList::marker-moved:
   * @list: the list.
   * @previous_position: where the marker stood.
   * @new_position: where it stands now.
   * @marker: the marker.
   */
  signals[MARKER_MOVED] = g_signal_new ("marker-moved", G_TYPE_FROM_CLASS (klass), G_SIGNAL_RUN_FIRST, 0, NULL, NULL,
      NULL, G_TYPE_NONE, 3, G_TYPE_UINT64, G_TYPE_UINT64, VOK_TYPE_MARKER);
}

static void
vok_marker_list_init (VOKMarkerList *self)
{
}

/**
 * vok_marker_list_new:
 *
 * Returns: (transfer full): a new empty marker list.
 */
VOKMarkerList *
vok_marker_list_new (void)
{
  return VOK_MARKER_LIST (g_object_new (VOK_TYPE_MARKER_LIST, NULL));
}

/* Inserts @marker after the markers at or before its position. */
static void
insert_in_order (VOKMarkerList *self, VOKMarker *marker)
{
  GstClockTime position = _vok_marker_get_position (marker);
  GList *next = self->markers;

  while (next && _vok_marker_get_position (VOK_MARKER (next->data)) <= position)
    next = next->next;
  self->markers = g_list_insert_before (self->markers, next, marker);
}

/**
 * vok_marker_list_add:
 * @list: a #VOKMarkerList
 * @position: the marker's position
 *
 * Returns: (transfer none): the new marker, held by the list; "marker-added"
 * has been emitted.
 */
VOKMarker *
vok_marker_list_add (VOKMarkerList *list, GstClockTime position)
{
  g_return_val_if_fail (VOK_IS_MARKER_LIST (list), NULL);

  VOKMarker *marker = _vok_marker_new (position);
  insert_in_order (list, marker);
  GST_DEBUG_OBJECT (list, "added a marker at %" G_GUINT64_FORMAT, position);
  tell_holders (list);

  g_signal_emit (list, signals[MARKER_ADDED], 0, position, marker);
  return marker;
}

/* Takes @marker out of the list's order, keeping the list's reference; FALSE
 * when it is not one of the list's markers. */
static gboolean
unlink_marker (VOKMarkerList *self, VOKMarker *marker)
{
  GList *link = g_list_find (self->markers, marker);
  if (!link) {
    GST_DEBUG_OBJECT (self, "%p is not one of the list's markers", marker);
    return FALSE;
  }
  self->markers = g_list_delete_link (self->markers, link);
  return TRUE;
}

/**
 * vok_marker_list_remove:
 * @list: a #VOKMarkerList
 * @marker: (transfer none): a marker of the list
 *
 * The list drops its reference after "marker-removed".
 *
 * Returns: TRUE when removed; FALSE when @marker is not in the list.
 */
gboolean
vok_marker_list_remove (VOKMarkerList *list, VOKMarker *marker)
{
  g_return_val_if_fail (VOK_IS_MARKER_LIST (list), FALSE);
  g_return_val_if_fail (VOK_IS_MARKER (marker), FALSE);

  if (!unlink_marker (list, marker))
    return FALSE;
  tell_holders (list);
  g_signal_emit (list, signals[MARKER_REMOVED], 0, marker);
  g_object_unref (marker);
  return TRUE;
}

/**
 * vok_marker_list_move:
 * @list: a #VOKMarkerList
 * @marker: (transfer none): a marker of the list
 * @position: its new position
 *
 * Moves @marker to @position, after any marker already there.
 *
 * Returns: TRUE when moved; FALSE when @marker is not in the list.
 */
gboolean
vok_marker_list_move (VOKMarkerList *list, VOKMarker *marker, GstClockTime position)
{
  g_return_val_if_fail (VOK_IS_MARKER_LIST (list), FALSE);
  g_return_val_if_fail (VOK_IS_MARKER (marker), FALSE);

  if (!unlink_marker (list, marker))
    return FALSE;
  GstClockTime previous = _vok_marker_get_position (marker);
  _vok_marker_set_position (marker, position);
  insert_in_order (list, marker);
  tell_holders (list);

  g_signal_emit (list, signals[MARKER_MOVED], 0, previous, position, marker);
  return TRUE;
}

/**
 * vok_marker_list_size:
 * @list: a #VOKMarkerList
 *
 * Returns: the number of markers.
 */
guint
vok_marker_list_size (VOKMarkerList *list)
{
  g_return_val_if_fail (VOK_IS_MARKER_LIST (list), 0);

  return g_list_length (list->markers);
}

/**
 * vok_marker_list_get_markers:
 * @list: a #VOKMarkerList
 *
 * Returns: (transfer full) (element-type VOKMarker): the markers by position,
 * each with a new reference.
 */
GList *
vok_marker_list_get_markers (VOKMarkerList *list)
{
  g_return_val_if_fail (VOK_IS_MARKER_LIST (list), NULL);

  return g_list_copy_deep (list->markers, (GCopyFunc) (void (*) (void)) g_object_ref, NULL);
}

static void
append_snappable_positions (const VOKMetaContainer *container, const gchar *key, const GValue *value,
    gpointer positions)
{
  if (!G_VALUE_HOLDS (value, VOK_TYPE_MARKER_LIST))
    return;

  VOKMarkerList *list = VOK_MARKER_LIST (g_value_get_object (value));
  if (!list || !(list->flags & VOK_MARKER_FLAG_SNAPPABLE))
    return;

  for (GList *l = list->markers; l; l = l->next) {
    GstClockTime position = _vok_marker_get_position (VOK_MARKER (l->data));
    g_array_append_val ((GArray *) positions, position);
  }
}

static gint
compare_positions (gconstpointer a, gconstpointer b)
{
  GstClockTime first = *(const GstClockTime *) a;
  GstClockTime second = *(const GstClockTime *) b;

  return first < second ? -1 : first > second;
}

void
_vok_marker_list_hold (VOKMarkerList *list, VOKMetaContainer *holder)
{
  list->holders = g_slist_prepend (list->holders, holder);
}

void
_vok_marker_list_release (VOKMarkerList *list, VOKMetaContainer *holder)
{
  list->holders = g_slist_remove (list->holders, holder);
}

/* The positions, ascending, of the markers of every snappable marker list
 * among @container's metas: what edits snap to, in the container's own
 * time.  An array of GstClockTime for the caller. */
GArray *
_vok_marker_list_snappable_positions (const VOKMetaContainer *container)
{
  GArray *positions = g_array_new (FALSE, FALSE, sizeof (GstClockTime));

  vok_meta_container_foreach (container, append_snappable_positions, positions);
  g_array_sort (positions, compare_positions);
  return positions;
}

static gchar *
serialize_marker_list (const GValue *value)
{
  VOKMarkerList *self = VOK_MARKER_LIST (g_value_get_object (value));

  if (!self)
    return NULL;

  GString *text = _vok_meta_text_begin_marker_list (self->flags);
  for (GList *l = self->markers; l; l = l->next) {
    VOKMarker *marker = VOK_MARKER (l->data);

    _vok_meta_text_append_marker (text, _vok_marker_get_position (marker),
        _vok_meta_container_peek_metas (VOK_META_CONTAINER (marker)));
  }
  return _vok_meta_text_end_marker_list (text);
}

static VOKMarkerList *
read_marker_list (const gchar *text, GError **error)
{
  guint flags = 0;
  g_autoptr (GArray) markers = _vok_meta_text_read_marker_list (text, &flags, error);

  if (!markers)
    return NULL;

  g_autoptr (VOKMarkerList) list = vok_marker_list_new ();
  if (!_vok_flags_are_known (VOK_TYPE_MARKER_FLAGS, flags)) {
    g_set_error (error, VOK_ERROR, VOK_ERROR_FORMATTER_MALFORMED_INPUT_FILE, "unknown marker flags 0x%x", flags);
    return NULL;
  }
  list->flags = (VOKMarkerFlags) flags;

  for (guint i = 0; i < markers->len; i++) {
    const VOKMetaTextMarker *read = &g_array_index (markers, VOKMetaTextMarker, i);
    VOKMarker *marker = vok_marker_list_add (list, read->position);

    if (!_vok_meta_container_add_metas (VOK_META_CONTAINER (marker), read->metas, error))
      return NULL;
  }
  return (VOKMarkerList *) g_steal_pointer (&list);
}

static gboolean
deserialize_marker_list (GValue *dest, const gchar *text)
{
  g_autoptr (GError) error = NULL;
  VOKMarkerList *list = read_marker_list (text, &error);

  if (!list) {
    GST_WARNING ("not a marker list: %s", error->message);
    return FALSE;
  }
  g_value_take_object (dest, list);
  return TRUE;
}

/* Lists are equal only to themselves: two lists with the same markers are
 * still two lists, each with its own listeners. */
static gint
compare_marker_lists (const GValue *a, const GValue *b)
{
  return g_value_get_object (a) == g_value_get_object (b) ? GST_VALUE_EQUAL : GST_VALUE_UNORDERED;
}

/* Runs once, when the type is registered: GStreamer may parse a list's text
 * before any list exists.  GStreamer keeps a pointer to the table, so it is
 * static. */
static void
register_value_functions (GType type)
{
  static GstValueTable table = {G_TYPE_INVALID, compare_marker_lists, serialize_marker_list, deserialize_marker_list,
      NULL, {NULL}};

  GST_DEBUG_CATEGORY_INIT (vok_marker_list_debug, "vokmarkerlist", 0, "vok marker list");
  table.type = type;
  gst_value_register (&table);
}
