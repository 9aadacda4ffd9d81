/* The time-overlay clip as it plays: its picture shows the running time,
 * so frames a second apart differ where the time is drawn and nowhere
 * else. */
#include "pictures.h"

#define WIDTH 320
#define HEIGHT 240

/* The frame the pipeline shows at @position, as a WIDTH x HEIGHT RGB picture. */
static Picture
grab (VOKPipeline *pipeline, GstClockTime position)
{
  GstElement *element = GST_ELEMENT (pipeline);
  fail_unless (gst_element_seek_simple (element, GST_FORMAT_TIME,
      (GstSeekFlags) (GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE), position));
  run_until_async_done (element);

  return take_picture (pipeline, WIDTH, HEIGHT);
}

/* How many pixels of rows [y0, y1) differ clearly between the pictures. */
static gint
count_different (const Picture *a, const Picture *b, gint y0, gint y1)
{
  gint n = 0;
  for (gint y = y0; y < y1; y++)
    for (gint x = 0; x < WIDTH; x++) {
      const guint8 *p = a->map.data + y * a->stride + 3 * x;
      const guint8 *q = b->map.data + y * b->stride + 3 * x;
      n += ABS (p[0] - q[0]) + ABS (p[1] - q[1]) + ABS (p[2] - q[2]) > 96;
    }
  return n;
}

GST_START_TEST (test_time_overlay_draws_the_running_time)
{
  vok_init ();

  VOKTimeline *timeline = vok_timeline_new_audio_video ();
  VOKLayer *layer = vok_timeline_append_layer (timeline);
  VOKClip *clip = VOK_CLIP (vok_source_clip_new_time_overlay ());
  fail_unless (clip != NULL);
  require_set_ok (duration, clip, 3 * GST_SECOND);
  fail_unless (vok_layer_add_clip (layer, clip));
  /* A still black picture: only the drawn time changes; large, at the top. */
  vok_test_clip_set_vpattern (VOK_TEST_CLIP (clip), VOK_VIDEO_TEST_PATTERN_BLACK);
  vok_timeline_element_set_child_properties (VOK_TIMELINE_ELEMENT (clip), "font-desc", "sans bold 48", NULL);
  vok_timeline_element_set_child_properties (VOK_TIMELINE_ELEMENT (clip), "valignment", 2, NULL);
  fail_unless (vok_timeline_commit (timeline));

  VOKPipeline *pipeline = vok_test_create_pipeline (timeline);
  fail_if (gst_element_set_state (GST_ELEMENT (pipeline), GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE);
  run_until_async_done (GST_ELEMENT (pipeline));

  Picture first = grab (pipeline, GST_SECOND / 2);
  Picture second = grab (pipeline, GST_SECOND / 2 + GST_SECOND);
  gint top = count_different (&first, &second, 0, HEIGHT / 2);
  gint bottom = count_different (&first, &second, HEIGHT / 2, HEIGHT);
  fail_unless (top > 50, "only %d pixels of the drawn time changed in a second", top);
  fail_unless (bottom == 0, "%d pixels changed away from the drawn time", bottom);
  release_picture (&first);
  release_picture (&second);

  ASSERT_SET_STATE (GST_ELEMENT (pipeline), GST_STATE_NULL, GST_STATE_CHANGE_SUCCESS);
  gst_object_unref (pipeline);
  vok_deinit ();
}
GST_END_TEST;

/* Each call makes a clip of its own from the one asset. */
GST_START_TEST (test_time_overlay_clips_are_distinct)
{
  vok_init ();

  VOKSourceClip *a = vok_source_clip_new_time_overlay ();
  VOKSourceClip *b = vok_source_clip_new_time_overlay ();
  fail_unless (VOK_IS_SOURCE_CLIP (a));
  fail_unless (VOK_IS_SOURCE_CLIP (b));
  fail_unless (a != b);
  fail_unless (g_object_is_floating (a));
  VOKAsset *asset = vok_extractable_get_asset (VOK_EXTRACTABLE (a));
  fail_unless (asset != NULL);
  fail_unless_equals_string (vok_asset_get_id (asset), "time-overlay");
  fail_unless (vok_extractable_get_asset (VOK_EXTRACTABLE (b)) == asset);
  gst_object_unref (g_object_ref_sink (a));
  gst_object_unref (g_object_ref_sink (b));

  GError *error = NULL;
  fail_unless (vok_asset_request (VOK_TYPE_SOURCE_CLIP, "no-such-clip", &error) == NULL);
  require_vok_error (error, VOK_ERROR_ASSET_WRONG_ID);
  g_clear_error (&error);

  vok_deinit ();
}
GST_END_TEST;

int
main (int argc, char **argv)
{
  gst_check_init (&argc, &argv);

  Suite *s = suite_create ("vok-time-overlay");
  TCase *tc_chain = tcase_create ("time-overlay");
  suite_add_tcase (s, tc_chain);

  tcase_add_test (tc_chain, test_time_overlay_clips_are_distinct);
  tcase_add_test (tc_chain, test_time_overlay_draws_the_running_time);

  return gst_check_run_suite (s, "vok", "tests/check/vok/time-overlay");
}
