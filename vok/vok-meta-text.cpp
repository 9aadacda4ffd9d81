/* The text forms of metadata.
 *
 * A container's metas are one GStreamer structure named "metas", a field per
 * meta with its type:
 *
 *   metas, name=(string)"Example project", a=(uint)3;
 *
 * A marker list, a value type of its own inside such a field, is a run of
 * structures: a header with the list's flags, then for each marker in
 * position order a "marker" structure with its position, followed by the
 * marker's own "metas" structure.  The whole run is quoted, so that it stays
 * one token in the field that holds it:
 *
 *   "marker-list\,\ flags\=\(uint\)1\;\ marker\,\ position\=\(guint64\)10\;\ metas\;"
 *
 * GStreamer's quoting nests, so a marker's metas may hold marker lists of
 * their own.  Writing is deterministic: text read back and written again is
 * byte for byte the text that was read.
 *
 * Reading is strict: a text must hold exactly that form and nothing more.
 * Anything else is refused with VOK_ERROR_FORMATTER_MALFORMED_INPUT_FILE and
 * a message that says what was expected where; nothing is returned then.
 */
#include "vok-meta-text.h"
#include "vok-types.h"

#include <cstdarg>
#include <cstring>

GST_DEBUG_CATEGORY_STATIC (vok_meta_text_debug);
#define GST_CAT_DEFAULT vok_meta_text_debug

static const gchar METAS_NAME[] = "metas";
static const gchar LIST_NAME[] = "marker-list";
static const gchar MARKER_NAME[] = "marker";

/* How much of the offending text a refusal quotes. */
static const int QUOTED_CONTEXT = 40;

static void
ensure_debug_category (void)
{
  static gsize initialized = 0;

  if (g_once_init_enter (&initialized)) {
    GST_DEBUG_CATEGORY_INIT (vok_meta_text_debug, "vokmetatext", 0, "vok metadata text");
    g_once_init_leave (&initialized, 1);
  }
}

static void refuse (GError **error, const gchar *format, ...) G_GNUC_PRINTF (2, 3);

static void
refuse (GError **error, const gchar *format, ...)
{
  va_list args;

  va_start (args, format);
  g_autofree gchar *message = g_strdup_vprintf (format, args);
  va_end (args);

  GST_DEBUG ("refused: %s", message);
  g_set_error_literal (error, VOK_ERROR, VOK_ERROR_FORMATTER_MALFORMED_INPUT_FILE, message);
}

static const gchar *
skip_spaces (const gchar *text)
{
  while (g_ascii_isspace (*text))
    text++;
  return text;
}

/* Reads the structure named @name at *@cursor and moves the cursor past it
 * and the blanks after it.  A structure followed by more text must end in
 * ';', or two structures would run into one another. */
static GstStructure *
read_structure (const gchar **cursor, const gchar *name, GError **error)
{
  gchar *end = NULL;
  g_autoptr (GstStructure) structure = gst_structure_from_string (*cursor, &end);

  if (!structure) {
    refuse (error, "expected a \"%s\" structure at \"%.*s\"", name, QUOTED_CONTEXT, *cursor);
    return NULL;
  }
  if (!gst_structure_has_name (structure, name)) {
    refuse (error, "expected a \"%s\" structure, found \"%s\"", name, gst_structure_get_name (structure));
    return NULL;
  }

  const gchar *rest = skip_spaces (end);
  if (*rest != '\0' && (end == *cursor || end[-1] != ';')) {
    refuse (error, "missing ';' after the \"%s\" structure, before \"%.*s\"", name, QUOTED_CONTEXT, rest);
    return NULL;
  }

  *cursor = rest;
  return (GstStructure *) g_steal_pointer (&structure);
}

GstStructure *
vok_meta_text_new_metas (void)
{
  return gst_structure_new_empty (METAS_NAME);
}

gchar *
vok_meta_text_write_metas (const GstStructure *metas)
{
  if (metas)
    return gst_structure_to_string (metas);

  g_autoptr (GstStructure) empty = vok_meta_text_new_metas ();
  return gst_structure_to_string (empty);
}

GstStructure *
vok_meta_text_read_metas (const gchar *text, GError **error)
{
  ensure_debug_category ();

  if (!text) {
    refuse (error, "no metas text");
    return NULL;
  }

  const gchar *cursor = skip_spaces (text);
  g_autoptr (GstStructure) metas = read_structure (&cursor, METAS_NAME, error);
  if (!metas)
    return NULL;

  if (*cursor != '\0') {
    refuse (error, "unexpected text after the metas: \"%.*s\"", QUOTED_CONTEXT, cursor);
    return NULL;
  }
  return (GstStructure *) g_steal_pointer (&metas);
}

static void
append_structure (GString *text, const GstStructure *structure)
{
  g_autofree gchar *serialized = gst_structure_to_string (structure);

  if (text->len > 0)
    g_string_append_c (text, ' ');
  g_string_append (text, serialized);
}

GString *
vok_meta_text_begin_marker_list (guint flags)
{
  g_autoptr (GstStructure) header = gst_structure_new (LIST_NAME, "flags", G_TYPE_UINT, flags, NULL);
  GString *text = g_string_new (NULL);

  append_structure (text, header);
  return text;
}

void
vok_meta_text_append_marker (GString *text, guint64 position, const GstStructure *metas)
{
  g_autoptr (GstStructure) marker = gst_structure_new (MARKER_NAME, "position", G_TYPE_UINT64, position, NULL);
  g_autoptr (GstStructure) empty = metas ? NULL : vok_meta_text_new_metas ();

  append_structure (text, marker);
  append_structure (text, metas ? metas : empty);
}

/* Quotes the run of structures, taking @text. */
gchar *
vok_meta_text_end_marker_list (GString *text)
{
  g_auto (GValue) run = G_VALUE_INIT;

  g_value_init (&run, G_TYPE_STRING);
  g_value_take_string (&run, g_string_free (text, FALSE));
  return gst_value_serialize (&run);
}

static gboolean
is_quoted (const gchar *text)
{
  gsize length = strlen (text);

  return length >= 2 && text[0] == '"' && text[length - 1] == '"';
}

/* GStreamer unquotes "\000" to a NUL, which would end the run early and
 * silently drop whatever follows it. */
static gboolean
has_nul_escape (const gchar *quoted)
{
  for (const gchar *c = quoted; *c; c++) {
    if (*c != '\\')
      continue;
    if (c[1] == '0' && c[2] == '0' && c[3] == '0')
      return TRUE;
    if (c[1])
      c++;
  }
  return FALSE;
}

/* The run of structures inside the quotes of a marker list's text. */
static gchar *
unquote (const gchar *text, GError **error)
{
  g_auto (GValue) run = G_VALUE_INIT;

  if (!is_quoted (text)) {
    refuse (error, "a marker list's text must be quoted: \"%.*s\"", QUOTED_CONTEXT, text);
    return NULL;
  }
  if (has_nul_escape (text)) {
    refuse (error, "a marker list's text holds a NUL: \"%.*s\"", QUOTED_CONTEXT, text);
    return NULL;
  }

  g_value_init (&run, G_TYPE_STRING);
  if (!gst_value_deserialize (&run, text) || !g_value_get_string (&run)) {
    refuse (error, "badly quoted marker list: \"%.*s\"", QUOTED_CONTEXT, text);
    return NULL;
  }
  return g_value_dup_string (&run);
}

static gboolean
read_header (const gchar **cursor, guint *flags, GError **error)
{
  g_autoptr (GstStructure) header = read_structure (cursor, LIST_NAME, error);

  if (!header)
    return FALSE;
  if (gst_structure_n_fields (header) != 1 || !gst_structure_get_uint (header, "flags", flags)) {
    refuse (error, "a marker list's header holds exactly \"flags\", an unsigned integer");
    return FALSE;
  }
  return TRUE;
}

static gboolean
read_position (const gchar **cursor, guint64 *position, GError **error)
{
  g_autoptr (GstStructure) marker = read_structure (cursor, MARKER_NAME, error);

  if (!marker)
    return FALSE;
  if (gst_structure_n_fields (marker) != 1 || !gst_structure_get_uint64 (marker, "position", position)) {
    refuse (error, "a marker holds exactly \"position\", an unsigned 64-bit integer");
    return FALSE;
  }
  return TRUE;
}

static void
clear_marker (gpointer data)
{
  VOKMetaTextMarker *marker = (VOKMetaTextMarker *) data;

  g_clear_pointer (&marker->metas, gst_structure_free);
}

/* The markers of a marker list's text, in position order, as an array of
 * VOKMetaTextMarker that owns their metas. */
GArray *
vok_meta_text_read_marker_list (const gchar *text, guint *flags, GError **error)
{
  ensure_debug_category ();

  if (!text) {
    refuse (error, "no marker list text");
    return NULL;
  }

  g_autofree gchar *run = unquote (text, error);
  if (!run)
    return NULL;

  const gchar *cursor = skip_spaces (run);
  if (!read_header (&cursor, flags, error))
    return NULL;

  g_autoptr (GArray) markers = g_array_new (FALSE, FALSE, sizeof (VOKMetaTextMarker));
  g_array_set_clear_func (markers, clear_marker);

  while (*cursor != '\0') {
    VOKMetaTextMarker marker = { 0, NULL };

    if (!read_position (&cursor, &marker.position, error))
      return NULL;
    if (markers->len > 0 && marker.position < g_array_index (markers, VOKMetaTextMarker, markers->len - 1).position) {
      refuse (error, "marker at %" G_GUINT64_FORMAT " is out of position order", marker.position);
      return NULL;
    }
    marker.metas = read_structure (&cursor, METAS_NAME, error);
    if (!marker.metas)
      return NULL;
    g_array_append_val (markers, marker);
  }
  return (GArray *) g_steal_pointer (&markers);
}
