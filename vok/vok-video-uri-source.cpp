/* VOKVideoUriSource: the video of a media file, a URI clip's video child.
 *
 * Its engine object is a ruz source holding a decoder of the file named by
 * the construct-only "uri", which exposes only its video stream, followed by
 * the frame positioner every video source has (so "posx" and the others are
 * children properties here too).  Its frames leave as the decoder gives
 * them: a track's mixer scales and converts them, unless the media already
 * has the output's shape (see _vok_video_uri_source_fills_output()).
 */
#include "vok-video-uri-source.h"
#include "vok-uri-source-private.h"
#include "vok-clip.h"
#include "vok-extractable.h"
#include "vok-uri-clip-asset.h"
#include "core/media-fit.h"

#include <gst/video/video.h>

GST_DEBUG_CATEGORY_STATIC (vok_video_uri_source_debug);
#define GST_CAT_DEFAULT vok_video_uri_source_debug

struct _VOKVideoUriSource {
  VOKVideoSource parent_instance;

  gchar *uri; /* the media file; owned */
};

enum {
  PROP_0,
  PROP_URI,
  N_PROPERTIES
};

G_DEFINE_TYPE_WITH_CODE (VOKVideoUriSource, vok_video_uri_source, VOK_TYPE_VIDEO_SOURCE,
    GST_DEBUG_CATEGORY_INIT (vok_video_uri_source_debug, "vokvideourisource", 0, "vok video URI sources"));

static void
vok_video_uri_source_set_property (GObject *object, guint property_id, const GValue *value, GParamSpec *pspec)
{
  VOKVideoUriSource *self = VOK_VIDEO_URI_SOURCE (object);

  switch (property_id) {
    case PROP_URI:
      g_free (self->uri);
      self->uri = g_value_dup_string (value);
      break;
    default:
      G_OBJECT_WARN_INVALID_PROPERTY_ID (object, property_id, pspec);
  }
}

static void
vok_video_uri_source_get_property (GObject *object, guint property_id, GValue *value, GParamSpec *pspec)
{
  switch (property_id) {
    case PROP_URI:
      g_value_set_string (value, VOK_VIDEO_URI_SOURCE (object)->uri);
      break;
    default:
      G_OBJECT_WARN_INVALID_PROPERTY_ID (object, property_id, pspec);
  }
}

#define VIDEO_CAPS "video/x-raw(ANY)"

static GstElement *
create_element (VOKTrackElement *self)
{
  return _vok_uri_source_make_decoder (VOK_VIDEO_URI_SOURCE (self)->uri, VIDEO_CAPS);
}

/* A stream whose frames may carry alpha: the mixer would lay them over
 * black, and passing them straight would show what lies under their
 * transparent parts. */
static gboolean
may_carry_alpha (GstDiscovererStreamInfo *stream)
{
  GstCaps *caps = gst_discoverer_stream_info_get_caps (stream);
  const GstStructure *structure = caps && !gst_caps_is_empty (caps) ? gst_caps_get_structure (caps, 0) : NULL;
  gboolean alpha = !structure;
  gboolean codec_alpha = FALSE;

  if (structure && gst_structure_get_boolean (structure, "codec-alpha", &codec_alpha) && codec_alpha)
    alpha = TRUE;
  if (structure && gst_structure_has_name (structure, "video/x-raw")) {
    const gchar *format = gst_structure_get_string (structure, "format");
    GstVideoFormat video_format = format ? gst_video_format_from_string (format) : GST_VIDEO_FORMAT_UNKNOWN;
    alpha = video_format == GST_VIDEO_FORMAT_UNKNOWN ||
        GST_VIDEO_FORMAT_INFO_HAS_ALPHA (gst_video_format_get_info (video_format));
  }
  gst_clear_caps (&caps);
  return alpha;
}

static vok::core::FrameShape
media_shape (GstDiscovererVideoInfo *video)
{
  vok::core::FrameShape shape;

  shape.width = (gint) gst_discoverer_video_info_get_width (video);
  shape.height = (gint) gst_discoverer_video_info_get_height (video);
  shape.fps_n = (gint) gst_discoverer_video_info_get_framerate_num (video);
  shape.fps_d = (gint) gst_discoverer_video_info_get_framerate_denom (video);
  shape.par_n = (gint) gst_discoverer_video_info_get_par_num (video);
  shape.par_d = (gint) gst_discoverer_video_info_get_par_denom (video);
  shape.interlaced = gst_discoverer_video_info_is_interlaced (video);
  return shape;
}

/* What the output's caps fix; fields they leave open stay unknown (an
 * aspect open, which means square). */
static vok::core::FrameShape
output_shape (const GstStructure *output)
{
  vok::core::FrameShape shape;
  const gchar *interlacing = gst_structure_get_string (output, "interlace-mode");

  if (!gst_structure_get_int (output, "width", &shape.width) ||
      !gst_structure_get_int (output, "height", &shape.height) ||
      !gst_structure_get_fraction (output, "framerate", &shape.fps_n, &shape.fps_d))
    return vok::core::FrameShape ();
  if (gst_structure_has_field (output, "pixel-aspect-ratio") &&
      !gst_structure_get_fraction (output, "pixel-aspect-ratio", &shape.par_n, &shape.par_d))
    shape.par_d = shape.par_n = -1;
  shape.interlaced = interlacing && g_strcmp0 (interlacing, "progressive") != 0;
  return shape;
}

/* The media's one video stream; NULL for images, for media of several
 * video streams (which one plays is the decoder's choice) or none. */
static GstDiscovererVideoInfo *
lone_video_stream (VOKUriClipAsset *asset)
{
  GstDiscovererInfo *info = vok_uri_clip_asset_get_info (asset);
  GList *streams = info ? gst_discoverer_info_get_video_streams (info) : NULL;
  GstDiscovererVideoInfo *video = NULL;

  if (streams && !streams->next && !gst_discoverer_video_info_is_image (GST_DISCOVERER_VIDEO_INFO (streams->data)))
    video = GST_DISCOVERER_VIDEO_INFO (gst_discoverer_stream_info_ref (streams->data));
  gst_discoverer_stream_info_list_free (streams);
  return video;
}

gboolean
_vok_video_uri_source_fills_output (VOKTrackElement *self, const GstStructure *output, GstClockTime until)
{
  VOKTimelineElement *clip = VOK_TIMELINE_ELEMENT_PARENT (self);
  VOKAsset *asset = VOK_IS_CLIP (clip) ? vok_extractable_get_asset (VOK_EXTRACTABLE (clip)) : NULL;

  if (!VOK_IS_URI_CLIP_ASSET (asset) || !GST_CLOCK_TIME_IS_VALID (until))
    return FALSE;
  VOKUriClipAsset *media = VOK_URI_CLIP_ASSET (asset);
  GstDiscovererVideoInfo *video = lone_video_stream (media);
  gboolean fills = video && !may_carry_alpha (GST_DISCOVERER_STREAM_INFO (video)) &&
      vok::core::fills_output (media_shape (video), output_shape (output)) &&
      vok::core::lasts_until (vok_uri_clip_asset_get_duration (media), until);

  if (video)
    gst_discoverer_stream_info_unref (video);
  GST_LOG_OBJECT (self, "%s the output until %" GST_TIME_FORMAT, fills ? "fills" : "does not fill",
      GST_TIME_ARGS (until));
  return fills;
}

static void
vok_video_uri_source_constructed (GObject *object)
{
  G_OBJECT_CLASS (vok_video_uri_source_parent_class)->constructed (object);
  _vok_uri_source_restrict (VOK_TRACK_ELEMENT (object), VIDEO_CAPS);
}

static void
vok_video_uri_source_finalize (GObject *object)
{
  g_free (VOK_VIDEO_URI_SOURCE (object)->uri);
  G_OBJECT_CLASS (vok_video_uri_source_parent_class)->finalize (object);
}

static void
vok_video_uri_source_class_init (VOKVideoUriSourceClass *klass)
{
  GObjectClass *object_class = G_OBJECT_CLASS (klass);

  object_class->set_property = vok_video_uri_source_set_property;
  object_class->get_property = vok_video_uri_source_get_property;
  object_class->constructed = vok_video_uri_source_constructed;
  object_class->finalize = vok_video_uri_source_finalize;
  VOK_TRACK_ELEMENT_CLASS (klass)->create_element = create_element;

  /**
   * VOKVideoUriSource:uri:
   * The URI of the media file.
   */
  g_object_class_install_property (object_class, PROP_URI, _vok_uri_source_uri_pspec ());
}

static void
vok_video_uri_source_init (VOKVideoUriSource *self)
{
}
