/* GType registration of the library's enumerations and its error domain. */
#include "vok-types.h"

// Registers the library's enumerations and flags with the GObject type system. Each type macro
// expands to a _get_type function that registers its type on the first call and returns the same
// GType afterwards. The quark and the error enumeration can share the prefix vok_error because
// they expand to vok_error_quark and vok_error_get_type. The name helpers look values up in these
// registered classes, so the nicks listed here are also the strings they return.
G_DEFINE_QUARK (vok-error-quark, vok_error)

G_DEFINE_ENUM_TYPE (VOKEditMode, vok_edit_mode,
    G_DEFINE_ENUM_VALUE (VOK_EDIT_MODE_NORMAL, "normal"),
    G_DEFINE_ENUM_VALUE (VOK_EDIT_MODE_RIPPLE, "ripple"),
    G_DEFINE_ENUM_VALUE (VOK_EDIT_MODE_ROLL, "roll"),
    G_DEFINE_ENUM_VALUE (VOK_EDIT_MODE_TRIM, "trim"))

G_DEFINE_ENUM_TYPE (VOKEdge, vok_edge,
    G_DEFINE_ENUM_VALUE (VOK_EDGE_START, "start"),
    G_DEFINE_ENUM_VALUE (VOK_EDGE_END, "end"),
    G_DEFINE_ENUM_VALUE (VOK_EDGE_NONE, "none"))

G_DEFINE_FLAGS_TYPE (VOKTrackType, vok_track_type,
    G_DEFINE_ENUM_VALUE (VOK_TRACK_TYPE_UNKNOWN, "unknown"),
    G_DEFINE_ENUM_VALUE (VOK_TRACK_TYPE_AUDIO, "audio"),
    G_DEFINE_ENUM_VALUE (VOK_TRACK_TYPE_VIDEO, "video"),
    G_DEFINE_ENUM_VALUE (VOK_TRACK_TYPE_TEXT, "text"),
    G_DEFINE_ENUM_VALUE (VOK_TRACK_TYPE_CUSTOM, "custom"))

G_DEFINE_FLAGS_TYPE (VOKPipelineFlags, vok_pipeline_flags,
    G_DEFINE_ENUM_VALUE (VOK_PIPELINE_FLAG_AUDIO_PREVIEW, "audio-preview"),
    G_DEFINE_ENUM_VALUE (VOK_PIPELINE_FLAG_VIDEO_PREVIEW, "video-preview"),
    G_DEFINE_ENUM_VALUE (VOK_PIPELINE_FLAG_FULL_PREVIEW, "full-preview"),
    G_DEFINE_ENUM_VALUE (VOK_PIPELINE_FLAG_RENDER, "render"),
    G_DEFINE_ENUM_VALUE (VOK_PIPELINE_FLAG_SMART_RENDER, "smart-render"))

G_DEFINE_ENUM_TYPE (VOKError, vok_error,
    G_DEFINE_ENUM_VALUE (VOK_ERROR_ASSET_WRONG_ID, "asset-wrong-id"),
    G_DEFINE_ENUM_VALUE (VOK_ERROR_ASSET_LOADING, "asset-loading"),
    G_DEFINE_ENUM_VALUE (VOK_ERROR_FORMATTER_MALFORMED_INPUT_FILE, "formatter-malformed-input-file"),
    G_DEFINE_ENUM_VALUE (VOK_ERROR_INVALID_FRAME_NUMBER, "invalid-frame-number"),
    G_DEFINE_ENUM_VALUE (VOK_ERROR_NEGATIVE_LAYER, "negative-layer"),
    G_DEFINE_ENUM_VALUE (VOK_ERROR_NEGATIVE_TIME, "negative-time"),
    G_DEFINE_ENUM_VALUE (VOK_ERROR_NOT_ENOUGH_INTERNAL_CONTENT, "not-enough-internal-content"),
    G_DEFINE_ENUM_VALUE (VOK_ERROR_INVALID_OVERLAP_IN_TRACK, "invalid-overlap-in-track"),
    G_DEFINE_ENUM_VALUE (VOK_ERROR_INVALID_EFFECT_BIN_DESCRIPTION, "invalid-effect-bin-description"))

static const gchar *
enum_nick (GType type, gint value)
{
  GEnumClass *klass = G_ENUM_CLASS (g_type_class_ref (type));
  // Matches the whole value, so a number outside the enumeration, such as 3 for an edge, gives
  // NULL and ends as "invalid".
  GEnumValue *v = g_enum_get_value (klass, value);
  const gchar *nick = v ? v->value_nick : "invalid";
  g_type_class_unref (klass);   /* static types keep their class alive */
  return nick;
}

// The string is static; callers must not free it.
const gchar *
vok_edge_name (VOKEdge edge)
{
  return enum_nick (VOK_TYPE_EDGE, edge);
}

const gchar *
vok_track_type_name (VOKTrackType type)
{
  GFlagsClass *klass = G_FLAGS_CLASS (g_type_class_ref (VOK_TYPE_TRACK_TYPE));
  // Flags can be combined, so this takes the first registered value whose bits are all set: audio
  // and video together, 2 | 4 = 6, give "audio". Zero matches none of them and gives "invalid".
  GFlagsValue *v = g_flags_get_first_value (klass, type);
  const gchar *nick = v ? v->value_nick : "invalid";
  g_type_class_unref (klass);
  return nick;
}
