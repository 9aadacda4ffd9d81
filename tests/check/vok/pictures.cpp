#include "pictures.h"

void
run_until_async_done (GstElement *pipeline)
{
  GstBus *bus = gst_element_get_bus (pipeline);
  GstMessage *message = gst_bus_timed_pop_filtered (bus, 60 * GST_SECOND,
      (GstMessageType) (GST_MESSAGE_ASYNC_DONE | GST_MESSAGE_ERROR));

  fail_unless (message != NULL, "the pipeline did not preroll within a minute");
  if (GST_MESSAGE_TYPE (message) == GST_MESSAGE_ERROR) {
    GError *error = NULL;
    gst_message_parse_error (message, &error, NULL);
    fail_unless (FALSE, "error from %s: %s", GST_OBJECT_NAME (GST_MESSAGE_SRC (message)), error->message);
  }
  gst_message_unref (message);
  gst_object_unref (bus);
}

Picture
take_picture (VOKPipeline *pipeline, gint width, gint height)
{
  Picture picture;
  picture.sample = vok_pipeline_get_thumbnail_rgb24 (pipeline, width, height);
  fail_unless (picture.sample != NULL);
  GstVideoInfo info;
  fail_unless (gst_video_info_from_caps (&info, gst_sample_get_caps (picture.sample)));
  fail_unless_equals_int (GST_VIDEO_INFO_WIDTH (&info), width);
  fail_unless_equals_int (GST_VIDEO_INFO_HEIGHT (&info), height);
  picture.stride = GST_VIDEO_INFO_PLANE_STRIDE (&info, 0);
  fail_unless (gst_buffer_map (gst_sample_get_buffer (picture.sample), &picture.map, GST_MAP_READ));
  return picture;
}

void
release_picture (Picture *picture)
{
  gst_buffer_unmap (gst_sample_get_buffer (picture->sample), &picture->map);
  gst_sample_unref (picture->sample);
}
