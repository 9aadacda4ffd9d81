/* VOKVideoTestSource: the video core child of a test clip.
 *
 * Its content is a videotestsrc, whose properties are the element's
 * children properties.
 */
#include "vok-video-test-source.h"

GST_DEBUG_CATEGORY_STATIC (vok_video_test_source_debug);
#define GST_CAT_DEFAULT vok_video_test_source_debug

G_DEFINE_TYPE_WITH_CODE (VOKVideoTestSource, vok_video_test_source, VOK_TYPE_VIDEO_SOURCE,
    GST_DEBUG_CATEGORY_INIT (vok_video_test_source_debug, "vokvideotestsource", 0, "vok video test sources"))

static GstElement *
create_element (VOKTrackElement *self)
{
  return gst_element_factory_make ("videotestsrc", NULL);
}

static void
vok_video_test_source_class_init (VOKVideoTestSourceClass *klass)
{
  VOK_TRACK_ELEMENT_CLASS (klass)->create_element = create_element;
}

static void
vok_video_test_source_init (VOKVideoTestSource *self)
{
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
