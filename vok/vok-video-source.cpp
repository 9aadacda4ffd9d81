/* VOKVideoSource: a source of video.
 *
 * Its instances handle video tracks only.
 */
#include "vok-video-source.h"
#include "vok-frame-positioner.h"
#include "vok-source-private.h"

GST_DEBUG_CATEGORY_STATIC (vok_video_source_debug);
#define GST_CAT_DEFAULT vok_video_source_debug

G_DEFINE_ABSTRACT_TYPE_WITH_CODE (VOKVideoSource, vok_video_source, VOK_TYPE_SOURCE,
    GST_DEBUG_CATEGORY_INIT (vok_video_source_debug, "vokvideosource", 0, "vok video sources"));

/* Video goes through a positioner, which places it in the frame. */
static GstElement *
create_tail (VOKTrackElement *self)
{
  return vok_frame_positioner_new ();
}

static GstElement *
wrap_element (VOKTrackElement *self, GstElement *element, GstElement *tail)
{
  return _vok_source_wrap (element, tail);
}

static void
vok_video_source_class_init (VOKVideoSourceClass *klass)
{
  VOK_TRACK_ELEMENT_CLASS (klass)->create_tail = create_tail;
  VOK_TRACK_ELEMENT_CLASS (klass)->wrap_element = wrap_element;
}

static void
vok_video_source_init (VOKVideoSource *self)
{
  vok_track_element_set_track_type (VOK_TRACK_ELEMENT (self), VOK_TRACK_TYPE_VIDEO);
}
