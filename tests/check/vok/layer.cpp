/* The layer program: layer properties and how layer and clip priorities
 * reach the engine objects. */
#include "test-utils.h"

GST_START_TEST (test_layer_properties)
{
  vok_init ();

  VOKTimeline *timeline = vok_timeline_new ();
  VOKLayer *layer = vok_timeline_append_layer (timeline);
  fail_unless (layer != NULL);
  fail_unless_equals_int (vok_layer_get_priority (layer), 0);
  fail_if (g_object_is_floating (layer));
  VOKLayer *layer1 = vok_timeline_append_layer (timeline);
  fail_unless (layer1 != NULL);
  fail_unless_equals_int (vok_layer_get_priority (layer1), 1);

  VOKTrack *track = VOK_TRACK (vok_video_track_new ());
  fail_unless (track != NULL);
  fail_unless (vok_timeline_add_track (timeline, track));

  VOKClip *clip = VOK_CLIP (vok_test_clip_new ());
  fail_unless (clip != NULL);
  g_object_set (clip, "start", (guint64) 42, "duration", (guint64) 51, "in-point", (guint64) 12, NULL);
  fail_unless_equals_uint64 (_START (clip), 42);
  fail_unless_equals_uint64 (_DURATION (clip), 51);
  fail_unless_equals_uint64 (_INPOINT (clip), 12);
  fail_unless_equals_uint64 (_PRIORITY (clip), 0);

  fail_unless (g_object_is_floating (clip));
  fail_unless (vok_layer_add_clip (layer, clip));
  fail_if (g_object_is_floating (clip));

  VOKTrackElement *trackelement = vok_clip_find_track_element (clip, track, G_TYPE_NONE);
  fail_unless (trackelement != NULL);
  fail_unless_equals_uint64 (_START (clip), 42);
  fail_unless_equals_uint64 (_DURATION (clip), 51);
  fail_unless_equals_uint64 (_INPOINT (clip), 12);
  fail_unless_equals_uint64 (_PRIORITY (clip), 1);
  vok_timeline_commit (timeline);
  require_ruz_object (vok_track_element_get_ruzobject (trackelement), 42, 51, 12, 3, TRUE);

  g_object_set (layer, "priority", 1, NULL);
  fail_unless_equals_int (vok_layer_get_priority (layer), 1);
  fail_unless_equals_uint64 (_PRIORITY (clip), 1);
  vok_timeline_commit (timeline);
  require_ruz_object (vok_track_element_get_ruzobject (trackelement), 42, 51, 12, LAYER_HEIGHT + 3, TRUE);

  g_object_set (layer, "priority", 31, NULL);
  fail_unless_equals_int (vok_layer_get_priority (layer), 31);
  fail_unless_equals_uint64 (_PRIORITY (clip), 1);
  vok_timeline_commit (timeline);
  require_ruz_object (vok_track_element_get_ruzobject (trackelement), 42, 51, 12, 31 * LAYER_HEIGHT + 3, TRUE);

  fail_unless (vok_timeline_move_layer (timeline, layer, 0));
  fail_unless_equals_int (vok_layer_get_priority (layer), 0);
  fail_unless_equals_uint64 (_PRIORITY (clip), 1);
  vok_timeline_commit (timeline);
  require_ruz_object (vok_track_element_get_ruzobject (trackelement), 42, 51, 12, 3, TRUE);

  gst_object_unref (trackelement);
  fail_unless (vok_layer_remove_clip (layer, clip));
  fail_unless (vok_timeline_remove_track (timeline, track));
  fail_unless (vok_timeline_remove_layer (timeline, layer));
  gst_object_unref (timeline);

  vok_deinit ();
}
GST_END_TEST;

GST_START_TEST (test_layer_priorities)
{
  guint prio1, prio2, prio3;

  vok_init ();

  VOKTimeline *timeline = vok_timeline_new ();
  VOKLayer *layer1 = vok_timeline_append_layer (timeline);
  VOKLayer *layer2 = vok_timeline_append_layer (timeline);
  VOKLayer *layer3 = vok_timeline_append_layer (timeline);
  fail_unless (layer1 != NULL);
  fail_unless (layer2 != NULL);
  fail_unless (layer3 != NULL);
  fail_unless_equals_int (vok_layer_get_priority (layer1), 0);
  fail_unless_equals_int (vok_layer_get_priority (layer2), 1);
  fail_unless_equals_int (vok_layer_get_priority (layer3), 2);

  VOKTrack *track = VOK_TRACK (vok_video_track_new ());
  fail_unless (track != NULL);
  fail_unless (vok_timeline_add_track (timeline, track));

  VOKClip *clip1 = VOK_CLIP (vok_test_clip_new ());
  VOKClip *clip2 = VOK_CLIP (vok_test_clip_new ());
  VOKClip *clip3 = VOK_CLIP (vok_test_clip_new ());
  fail_unless (clip1 != NULL);
  fail_unless (clip2 != NULL);
  fail_unless (clip3 != NULL);
  g_object_set (clip1, "start", (guint64) 0, "duration", (guint64) 10, NULL);
  g_object_set (clip2, "start", (guint64) 10, "duration", (guint64) 10, NULL);
  g_object_set (clip3, "start", (guint64) 20, "duration", (guint64) 10, NULL);

  fail_unless (vok_layer_add_clip (layer1, clip1));
  VOKTrackElement *trackelement1 = vok_clip_find_track_element (clip1, track, G_TYPE_NONE);
  fail_unless (trackelement1 != NULL);
  fail_unless (vok_layer_add_clip (layer2, clip2));
  VOKTrackElement *trackelement2 = vok_clip_find_track_element (clip2, track, G_TYPE_NONE);
  fail_unless (trackelement2 != NULL);
  fail_unless (vok_layer_add_clip (layer3, clip3));
  VOKTrackElement *trackelement3 = vok_clip_find_track_element (clip3, track, G_TYPE_NONE);
  fail_unless (trackelement3 != NULL);

  vok_timeline_commit (timeline);

  fail_unless_equals_int (_PRIORITY (clip1), 1);
  GstElement *ruzobj1 = vok_track_element_get_ruzobject (trackelement1);
  fail_unless (ruzobj1 != NULL);
  g_object_get (ruzobj1, "priority", &prio1, NULL);
  fail_unless_equals_int (prio1, 3);

  fail_unless_equals_int (_PRIORITY (clip2), 1);
  GstElement *ruzobj2 = vok_track_element_get_ruzobject (trackelement2);
  fail_unless (ruzobj2 != NULL);
  g_object_get (ruzobj2, "priority", &prio2, NULL);
  fail_unless_equals_int (prio2, LAYER_HEIGHT + MIN_RUZ_PRIO + 1);

  fail_unless_equals_int (_PRIORITY (clip3), 1);
  GstElement *ruzobj3 = vok_track_element_get_ruzobject (trackelement3);
  fail_unless (ruzobj3 != NULL);
  g_object_get (ruzobj3, "priority", &prio3, NULL);
  fail_unless_equals_int (prio3, 2 * LAYER_HEIGHT + MIN_RUZ_PRIO + 1);

  fail_unless (vok_timeline_move_layer (timeline, layer1, 2));
  vok_timeline_commit (timeline);

  fail_unless_equals_int (vok_layer_get_priority (layer1), 2);
  fail_unless_equals_int (vok_layer_get_priority (layer2), 0);
  fail_unless_equals_int (vok_layer_get_priority (layer3), 1);

  fail_unless_equals_int (_PRIORITY (clip1), 1);
  fail_unless_equals_int (_PRIORITY (clip2), 1);
  fail_unless_equals_int (_PRIORITY (clip3), 1);
  g_object_get (ruzobj1, "priority", &prio1, NULL);
  g_object_get (ruzobj2, "priority", &prio2, NULL);
  g_object_get (ruzobj3, "priority", &prio3, NULL);
  fail_unless_equals_int (prio1, 2 * LAYER_HEIGHT + MIN_RUZ_PRIO + 1);
  fail_unless_equals_int (prio2, MIN_RUZ_PRIO + 1);
  fail_unless_equals_int (prio3, LAYER_HEIGHT + MIN_RUZ_PRIO + 1);

  fail_unless (vok_clip_move_to_layer (clip2, layer1));
  fail_unless (vok_clip_move_to_layer (clip3, layer1));
  vok_timeline_commit (timeline);

  GList *objs = vok_layer_get_clips (layer1);
  fail_unless_equals_int (g_list_length (objs), 3);
  g_list_free_full (objs, gst_object_unref);
  fail_unless (vok_layer_get_clips (layer2) == NULL);
  fail_unless (vok_layer_get_clips (layer3) == NULL);

  fail_unless_equals_int (_PRIORITY (clip1), 1);
  fail_unless_equals_int (_PRIORITY (clip2), 2);
  fail_unless_equals_int (_PRIORITY (clip3), 3);
  g_object_get (ruzobj1, "priority", &prio1, NULL);
  g_object_get (ruzobj2, "priority", &prio2, NULL);
  g_object_get (ruzobj3, "priority", &prio3, NULL);
  fail_unless_equals_int (prio1, 2 * LAYER_HEIGHT + MIN_RUZ_PRIO + 1);
  fail_unless_equals_int (prio2, 2 * LAYER_HEIGHT + MIN_RUZ_PRIO + 2);
  fail_unless_equals_int (prio3, 2 * LAYER_HEIGHT + MIN_RUZ_PRIO + 3);

  gst_object_unref (trackelement1);
  gst_object_unref (trackelement2);
  gst_object_unref (trackelement3);
  gst_object_unref (timeline);

  vok_deinit ();
}
GST_END_TEST;

int
main (int argc, char **argv)
{
  gst_check_init (&argc, &argv);

  Suite *s = suite_create ("vok-layer");
  TCase *tc_chain = tcase_create ("timeline-layer");
  suite_add_tcase (s, tc_chain);

  tcase_add_test (tc_chain, test_layer_properties);
  tcase_add_test (tc_chain, test_layer_priorities);

  return gst_check_run_suite (s, "vok", "tests/check/vok/layer");
}
