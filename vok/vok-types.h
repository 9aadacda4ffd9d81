/* vok: shared enumerations and the error domain of the editing library. */
#ifndef VOK_TYPES_H
#define VOK_TYPES_H

#include <glib-object.h>
#include <gst/gst.h>

G_BEGIN_DECLS

/**
 * VOKEditMode:
 * How an edit of an element's position or edge propagates to its neighbours.
 */
typedef enum {
  VOK_EDIT_MODE_NORMAL = 0,
  VOK_EDIT_MODE_RIPPLE = 1,
  VOK_EDIT_MODE_ROLL = 2,
  VOK_EDIT_MODE_TRIM = 3,
} VOKEditMode;

/**
 * VOKEdge:
 * The edge of an element an edit acts on; NONE moves the whole element.
 */
typedef enum {
  VOK_EDGE_START = 0,
  VOK_EDGE_END = 1,
  VOK_EDGE_NONE = 2,
} VOKEdge;

/**
 * VOKTrackType:
 * The kind of media a track carries; bit flags, so a clip can name several.
 */
typedef enum {
  VOK_TRACK_TYPE_UNKNOWN = 1 << 0,
  VOK_TRACK_TYPE_AUDIO = 1 << 1,
  VOK_TRACK_TYPE_VIDEO = 1 << 2,
  VOK_TRACK_TYPE_TEXT = 1 << 3,
  VOK_TRACK_TYPE_CUSTOM = 1 << 4,
} VOKTrackType;

/**
 * VOKPipelineFlags:
 * What a vok pipeline does with its timeline: preview it, render it, or both.
 */
typedef enum {
  VOK_PIPELINE_FLAG_AUDIO_PREVIEW = 1 << 0,
  VOK_PIPELINE_FLAG_VIDEO_PREVIEW = 1 << 1,
  VOK_PIPELINE_FLAG_FULL_PREVIEW = VOK_PIPELINE_FLAG_AUDIO_PREVIEW | VOK_PIPELINE_FLAG_VIDEO_PREVIEW,
  VOK_PIPELINE_FLAG_RENDER = 1 << 2,
  VOK_PIPELINE_FLAG_SMART_RENDER = 1 << 3,
} VOKPipelineFlags;

/**
 * VOKError:
 * Codes of refusals reported in the %VOK_ERROR domain.
 */
typedef enum {
  VOK_ERROR_ASSET_WRONG_ID = 0,
  VOK_ERROR_ASSET_LOADING = 1,
  VOK_ERROR_FORMATTER_MALFORMED_INPUT_FILE = 2,
  VOK_ERROR_INVALID_FRAME_NUMBER = 3,
  VOK_ERROR_NEGATIVE_LAYER = 4,
  VOK_ERROR_NEGATIVE_TIME = 5,
  VOK_ERROR_NOT_ENOUGH_INTERNAL_CONTENT = 6,
  VOK_ERROR_INVALID_OVERLAP_IN_TRACK = 7,
  VOK_ERROR_INVALID_EFFECT_BIN_DESCRIPTION = 8,
} VOKError;

#define VOK_ERROR (vok_error_quark ())
GQuark vok_error_quark (void);

#define VOK_TYPE_EDIT_MODE (vok_edit_mode_get_type ())
GType vok_edit_mode_get_type (void);
#define VOK_TYPE_EDGE (vok_edge_get_type ())
GType vok_edge_get_type (void);
#define VOK_TYPE_TRACK_TYPE (vok_track_type_get_type ())
GType vok_track_type_get_type (void);
#define VOK_TYPE_PIPELINE_FLAGS (vok_pipeline_flags_get_type ())
GType vok_pipeline_flags_get_type (void);
#define VOK_TYPE_ERROR (vok_error_get_type ())
GType vok_error_get_type (void);

const gchar *vok_edge_name (VOKEdge edge);
const gchar *vok_track_type_name (VOKTrackType type);

G_END_DECLS

#endif /* VOK_TYPES_H */
