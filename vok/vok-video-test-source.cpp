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
