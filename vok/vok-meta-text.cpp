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
 *
 * Texts come from files and command lines, so each is checked before
 * GStreamer's parser sees it (vok/core/structure-text.h): only the form the
 * writer produces, only the value types metas hold, enum and flags values of
 * their types, and marker lists nested at most MAX_LIST_DEPTH deep.  Every
 * text then costs time linear in its length.
 */
#include "vok-meta-text-private.h"
#include "vok-private.h"
#include "vok-marker-list.h"
#include "vok-meta-container.h"
#include "vok-types.h"
#include "core/structure-text.h"

#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <string>

GST_DEBUG_CATEGORY_STATIC (_vok_meta_text_debug);
#define GST_CAT_DEFAULT _vok_meta_text_debug

static const gchar METAS_NAME[] = "metas";
static const gchar LIST_NAME[] = "marker-list";
static const gchar MARKER_NAME[] = "marker";

/* How much of the offending text a refusal quotes. */
static const int QUOTED_CONTEXT = 40;

/* Marker lists within metas of markers within marker lists: deeper texts
 * are refused. */
static const guint MAX_LIST_DEPTH = 8;

/* How deep the marker list being read on this thread is nested; GStreamer
 * calls the list's reader without a context of ours. */
static thread_local guint list_depth = 0;

/* The library's own value types, which texts may name before any value of
 * theirs exists in this process. */
void
_vok_meta_text_init (void)
{
  static gsize initialized = 0;

  if (g_once_init_enter (&initialized)) {
    GST_DEBUG_CATEGORY_INIT (_vok_meta_text_debug, "vokmetatext", 0, "vok metadata text");
    for (GType type : {VOK_TYPE_MARKER_LIST, VOK_TYPE_MARKER_FLAGS, VOK_TYPE_META_FLAG, VOK_TYPE_EDIT_MODE,
             VOK_TYPE_EDGE, VOK_TYPE_TRACK_TYPE, VOK_TYPE_PIPELINE_FLAGS, VOK_TYPE_VIDEO_STANDARD_TRANSITION_TYPE})
      g_type_ensure (type);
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

/* The type names GStreamer's parser knows for the types that metas hold,
 * besides each type's own name. */
static const struct {
  const gchar *name;
  GType (*type) (void);
} type_abbreviations[] = {
    {"int", [] { return G_TYPE_INT; }},
    {"i", [] { return G_TYPE_INT; }},
    {"uint", [] { return G_TYPE_UINT; }},
    {"u", [] { return G_TYPE_UINT; }},
    {"float", [] { return G_TYPE_FLOAT; }},
    {"f", [] { return G_TYPE_FLOAT; }},
    {"double", [] { return G_TYPE_DOUBLE; }},
    {"d", [] { return G_TYPE_DOUBLE; }},
    {"boolean", [] { return G_TYPE_BOOLEAN; }},
    {"bool", [] { return G_TYPE_BOOLEAN; }},
    {"b", [] { return G_TYPE_BOOLEAN; }},
    {"string", [] { return G_TYPE_STRING; }},
    {"str", [] { return G_TYPE_STRING; }},
    {"s", [] { return G_TYPE_STRING; }},
    {"date", [] { return G_TYPE_DATE; }},
    {"datetime", [] { return GST_TYPE_DATE_TIME; }},
};

static gboolean
is_meta_value_type (GType type)
{
  static const GType plain[] = {
      G_TYPE_BOOLEAN,
      G_TYPE_INT,
      G_TYPE_UINT,
      G_TYPE_INT64,
      G_TYPE_UINT64,
      G_TYPE_FLOAT,
      G_TYPE_DOUBLE,
      G_TYPE_STRING,
  };

  for (GType t : plain) {
    if (type == t)
      return TRUE;
  }
  return type == G_TYPE_DATE || type == GST_TYPE_DATE_TIME || type == VOK_TYPE_MARKER_LIST || G_TYPE_IS_ENUM (type) ||
      G_TYPE_IS_FLAGS (type);
}

/* The value type a type name of the text stands for, G_TYPE_INVALID for a
 * name that is not one of the types metas hold. */
static GType
meta_type_from_name (const std::string &name)
{
  for (const auto &abbreviation : type_abbreviations) {
    if (name == abbreviation.name)
      return abbreviation.type ();
  }
  GType type = g_type_from_name (name.c_str ());
  return type != G_TYPE_INVALID && is_meta_value_type (type) ? type : G_TYPE_INVALID;
}

/* Whether the text can hold @value so that it reads back: a type metas hold,
 * and for enums and flags a value inside the type, which GStreamer would
 * otherwise write as a text that reads back as something else. */
gboolean
_vok_meta_text_can_hold (const GValue *value)
{
  GType type = G_VALUE_TYPE (value);

  if (!is_meta_value_type (type))
    return FALSE;
  if (G_TYPE_IS_ENUM (type))
    return _vok_enum_has_value (type, g_value_get_enum (value));
  if (G_TYPE_IS_FLAGS (type))
    return _vok_flags_are_known (type, g_value_get_flags (value));
  return TRUE;
}

/* A whole-text number as GStreamer's enum and flags readers take it. */
static gboolean
parse_number (const std::string &text, gint64 *number)
{
  gchar *end = NULL;

  if (text.empty () || !g_ascii_isdigit (text[0]))
    return FALSE;
  errno = 0;
  *number = g_ascii_strtoll (text.c_str (), &end, 0);
  return errno == 0 && *end == '\0';
}

static gboolean
is_enum_text (GType type, const std::string &text)
{
  g_autoptr (GEnumClass) klass = (GEnumClass *) g_type_class_ref (type);
  gint64 number;

  if (g_enum_get_value_by_name (klass, text.c_str ()) || g_enum_get_value_by_nick (klass, text.c_str ()))
    return TRUE;
  return parse_number (text, &number) && number >= G_MININT && number <= G_MAXINT &&
      _vok_enum_has_value (type, (gint) number);
}

/* A number within the type's flags, or names and nicks of its flags joined
 * by '+'. */
static gboolean
is_flags_text (GType type, const std::string &text)
{
  gint64 number;

  if (parse_number (text, &number))
    return number >= 0 && number <= G_MAXUINT && _vok_flags_are_known (type, (guint) number);

  g_autoptr (GFlagsClass) klass = (GFlagsClass *) g_type_class_ref (type);
  g_auto (GStrv) names = g_strsplit (text.c_str (), "+", -1);
  for (gchar **name = names; *name; name++) {
    if (!g_flags_get_value_by_name (klass, *name) && !g_flags_get_value_by_nick (klass, *name))
      return FALSE;
  }
  return TRUE;
}

static std::optional<std::string>
check_field_value (std::string_view type_name, std::string_view value)
{
  std::string name (type_name);
  GType type = meta_type_from_name (name);

  if (type == G_TYPE_INVALID)
    return "\"" + name + "\" is not a type that metas hold";
  if (G_TYPE_IS_ENUM (type) && !is_enum_text (type, std::string (value)))
    return "\"" + std::string (value) + "\" is not a value of " + name;
  if (G_TYPE_IS_FLAGS (type) && !is_flags_text (type, std::string (value)))
    return "\"" + std::string (value) + "\" are not flags of " + name;
  return std::nullopt;
}

/* Whether @text may go to GStreamer's parser as a run of structures. */
static gboolean
check_text (const gchar *text, GError **error)
{
  auto refused = vok::core::check_structure_run (text, check_field_value);

  if (refused) {
    refuse (error, "%s", refused->c_str ());
    return FALSE;
  }
  return TRUE;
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
  /* GStreamer warns about some names as it makes the structure. */
  if (!vok::core::starts_with_structure_name (*cursor, name)) {
    refuse (error, "expected a \"%s\" structure at \"%.*s\"", name, QUOTED_CONTEXT, *cursor);
    return NULL;
  }

  gchar *end = NULL;
  g_autoptr (GstStructure) structure = gst_structure_from_string (*cursor, &end);
  if (!structure) {
    refuse (error, "expected a \"%s\" structure at \"%.*s\"", name, QUOTED_CONTEXT, *cursor);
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
_vok_meta_text_new_metas (void)
{
  return gst_structure_new_empty (METAS_NAME);
}

gchar *
_vok_meta_text_write_metas (const GstStructure *metas)
{
  if (metas)
    return gst_structure_to_string (metas);

  g_autoptr (GstStructure) empty = _vok_meta_text_new_metas ();
  return gst_structure_to_string (empty);
}

GstStructure *
_vok_meta_text_read_metas (const gchar *text, GError **error)
{
  _vok_meta_text_init ();

  if (!text) {
    refuse (error, "no metas text");
    return NULL;
  }

  if (!check_text (text, error))
    return NULL;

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
_vok_meta_text_begin_marker_list (guint flags)
{
  g_autoptr (GstStructure) header = gst_structure_new (LIST_NAME, "flags", G_TYPE_UINT, flags, NULL);
  GString *text = g_string_new (NULL);

  append_structure (text, header);
  return text;
}

void
_vok_meta_text_append_marker (GString *text, guint64 position, const GstStructure *metas)
{
  g_autoptr (GstStructure) marker = gst_structure_new (MARKER_NAME, "position", G_TYPE_UINT64, position, NULL);
  g_autoptr (GstStructure) empty = metas ? NULL : _vok_meta_text_new_metas ();

  append_structure (text, marker);
  append_structure (text, metas ? metas : empty);
}

/* Quotes the run of structures, taking @text. */
gchar *
_vok_meta_text_end_marker_list (GString *text)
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

static GArray *
read_marker_list (const gchar *text, guint *flags, GError **error)
{
  g_autofree gchar *run = unquote (text, error);
  if (!run || !check_text (run, error))
    return NULL;

  const gchar *cursor = skip_spaces (run);
  if (!read_header (&cursor, flags, error))
    return NULL;

  g_autoptr (GArray) markers = g_array_new (FALSE, FALSE, sizeof (VOKMetaTextMarker));
  g_array_set_clear_func (markers, clear_marker);

  while (*cursor != '\0') {
    VOKMetaTextMarker marker = {0, NULL};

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

/* The markers of a marker list's text, in position order, as an array of
 * VOKMetaTextMarker that owns their metas. */
GArray *
_vok_meta_text_read_marker_list (const gchar *text, guint *flags, GError **error)
{
  _vok_meta_text_init ();

  if (!text) {
    refuse (error, "no marker list text");
    return NULL;
  }
  if (list_depth >= MAX_LIST_DEPTH) {
    refuse (error, "marker lists nested more than %u deep", MAX_LIST_DEPTH);
    return NULL;
  }

  list_depth++;
  GArray *markers = read_marker_list (text, flags, error);
  list_depth--;
  return markers;
}
