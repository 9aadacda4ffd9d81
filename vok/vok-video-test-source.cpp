/* VOKVideoTestSource: the video core child of a test clip.
 *
 * Its content is a videotestsrc, whose properties are the element's
 * children properties.
 */
#include "vok-video-test-source.h"
#include "vok-video-test-source-private.h"
#include "vok-track-element-private.h"

GST_DEBUG_CATEGORY_STATIC (vok_video_test_source_debug);
#define GST_CAT_DEFAULT vok_video_test_source_debug

typedef struct {
  gboolean time_overlay;       /* whether the running time is drawn over the picture */
  VOKVideoTestPattern pattern; /* the picture the content starts with */
} VOKVideoTestSourcePrivate;

enum {
  PROP_0,
  PROP_TIME_OVERLAY,
  N_PROPERTIES
};

static GParamSpec *properties[N_PROPERTIES];

G_DEFINE_TYPE_WITH_CODE (VOKVideoTestSource, vok_video_test_source, VOK_TYPE_VIDEO_SOURCE,
    G_ADD_PRIVATE (VOKVideoTestSource)
    GST_DEBUG_CATEGORY_INIT (vok_video_test_source_debug, "vokvideotestsource", 0, "vok video test sources"));

static VOKVideoTestSourcePrivate *
get_priv (VOKVideoTestSource *self)
{
  return (VOKVideoTestSourcePrivate *) vok_video_test_source_get_instance_private (self);
}

static GstElement *
create_element (VOKTrackElement *self)
{
  VOKVideoTestSourcePrivate *priv = get_priv (VOK_VIDEO_TEST_SOURCE (self));

  if (!priv->time_overlay) {
    GstElement *src = gst_element_factory_make ("videotestsrc", NULL);
    if (src)
      g_object_set (src, "pattern", (gint) priv->pattern, NULL);
    return src;
  }
  GError *error = NULL;
  gchar *description = g_strdup_printf ("videotestsrc pattern=%d ! timeoverlay", (gint) priv->pattern);
  GstElement *bin = gst_parse_bin_from_description (description, TRUE, &error);
  g_free (description);
  if (!bin) {
    GST_ERROR_OBJECT (self, "no time overlay: %s", error->message);
    g_clear_error (&error);
  }
  return bin;
}

static void
vok_video_test_source_set_property (GObject *object, guint property_id, const GValue *value, GParamSpec *pspec)
{
  switch (property_id) {
    case PROP_TIME_OVERLAY:
      get_priv (VOK_VIDEO_TEST_SOURCE (object))->time_overlay = g_value_get_boolean (value);
      break;
    default:
      G_OBJECT_WARN_INVALID_PROPERTY_ID (object, property_id, pspec);
  }
}

static void
vok_video_test_source_get_property (GObject *object, guint property_id, GValue *value, GParamSpec *pspec)
{
  switch (property_id) {
    case PROP_TIME_OVERLAY:
      g_value_set_boolean (value, get_priv (VOK_VIDEO_TEST_SOURCE (object))->time_overlay);
      break;
    default:
      G_OBJECT_WARN_INVALID_PROPERTY_ID (object, property_id, pspec);
  }
}

static void
vok_video_test_source_class_init (VOKVideoTestSourceClass *klass)
{
  GObjectClass *object_class = G_OBJECT_CLASS (klass);

  object_class->set_property = vok_video_test_source_set_property;
  object_class->get_property = vok_video_test_source_get_property;
  VOK_TRACK_ELEMENT_CLASS (klass)->create_element = create_element;
  /* A timeline of test clips that never plays them pays for no content. */
  _vok_track_element_class_make_content_when_read (VOK_TRACK_ELEMENT_CLASS (klass));

  /**
   * VOKVideoTestSource:time-overlay:
   * Whether the running time is drawn over the picture, with the time
   * overlay's settings ("font-desc" among them) as children properties.
   */
  properties[PROP_TIME_OVERLAY] = g_param_spec_boolean ("time-overlay", "Time overlay",
      "Whether the running time is drawn over the picture", FALSE,
      (GParamFlags) (G_PARAM_READWRITE | G_PARAM_CONSTRUCT_ONLY | G_PARAM_STATIC_STRINGS));
  g_object_class_install_properties (object_class, N_PROPERTIES, properties);
}

static void
vok_video_test_source_init (VOKVideoTestSource *self)
{
}

void
_vok_video_test_source_start_with (VOKVideoTestSource *self, VOKVideoTestPattern pattern)
{
  if (_vok_track_element_has_content (VOK_TRACK_ELEMENT (self)))
    vok_video_test_source_set_pattern (self, pattern);
  else
    get_priv (self)->pattern = pattern;
}

/**
 * vok_video_test_source_set_pattern:
 * @self: a video test source
 * @pattern: the picture to show
 */
void
vok_video_test_source_set_pattern (VOKVideoTestSource *self, VOKVideoTestPattern pattern)
{
  g_return_if_fail (VOK_IS_VIDEO_TEST_SOURCE (self));
  vok_timeline_element_set_child_properties (VOK_TIMELINE_ELEMENT (self), "pattern", (gint) pattern, NULL);
}

/**
 * vok_video_test_source_get_pattern:
 * @self: a video test source
 *
 * Returns: the picture the source shows.
 */
VOKVideoTestPattern
vok_video_test_source_get_pattern (VOKVideoTestSource *self)
{
  gint pattern = VOK_VIDEO_TEST_PATTERN_SMPTE;

  g_return_val_if_fail (VOK_IS_VIDEO_TEST_SOURCE (self), VOK_VIDEO_TEST_PATTERN_SMPTE);
  vok_timeline_element_get_child_properties (VOK_TIMELINE_ELEMENT (self), "pattern", &pattern, NULL);
  return (VOKVideoTestPattern) pattern;
}
