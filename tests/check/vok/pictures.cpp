/*
 * Grabs a pipeline's current frame as mapped RGB pixels, failing the test unless the size is
 * exactly as asked; the mapping stays open until release_picture.
 */
#include "pictures.h"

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
  // The buffer belongs to the sample, so it is unmapped first.
  gst_buffer_unmap (gst_sample_get_buffer (picture->sample), &picture->map);
  gst_sample_unref (picture->sample);
}
