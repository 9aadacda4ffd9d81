/* The tempo-change program: splitting a clip under a time effect advances
 * the new part's in-point at the effect's pace. */
#include "test-utils.h"

// A 9 s clip is cut at 3 s, and the part after the cut is cut again at 6 s once it carries an
// effect with tempo 1.5. The 3 s of timeline between the two cuts use up 3 * 1.5 = 4.5 s of
// source, so the third clip's in-point is 3 + 4.5 = 7.5 s.
GST_START_TEST (test_tempochange)
{
  VOKTimeline *timeline;
  VOKLayer *layer;
  VOKTrack *track_audio;
  VOKClip *clip, *clip2, *clip3;
  VOKEffect *effect;

  vok_init ();

  timeline = vok_timeline_new ();
  layer = vok_layer_new ();
  track_audio = VOK_TRACK (vok_audio_track_new ());
  vok_timeline_add_track (timeline, track_audio);
  vok_timeline_add_layer (timeline, layer);

  clip = VOK_CLIP (vok_test_clip_new ());
  g_object_set (clip, "duration", (guint64) 9 * GST_SECOND, NULL);
  vok_layer_add_clip (layer, clip);

  clip2 = vok_clip_split (clip, 3 * GST_SECOND);

  // The effect goes on after the first split, so that cut still counts source and timeline time
  // alike and clip2's in-point stays at 3 s.
  effect = vok_effect_new ("pitch tempo=1.5");
  fail_unless (VOK_IS_EFFECT (effect));
  fail_unless (vok_container_add (VOK_CONTAINER (clip2), VOK_TIMELINE_ELEMENT (effect)));
  fail_unless (vok_track_element_get_track (VOK_TRACK_ELEMENT (effect)) != NULL);
  assert_equals_int (VOK_TRACK_ELEMENT (effect)->active, TRUE);

  clip3 = vok_clip_split (clip2, 6 * GST_SECOND);

  assert_equals_int64 (_START (clip), 0 * GST_SECOND);
  assert_equals_int64 (_INPOINT (clip), 0 * GST_SECOND);
  assert_equals_int64 (_DURATION (clip), 3 * GST_SECOND);
  assert_equals_int64 (_START (clip2), 3 * GST_SECOND);
  assert_equals_int64 (_INPOINT (clip2), 3 * GST_SECOND);
  assert_equals_int64 (_DURATION (clip2), 3 * GST_SECOND);
  assert_equals_int64 (_START (clip3), 6 * GST_SECOND);
  assert_equals_int64 (_INPOINT (clip3), 7.5 * GST_SECOND);
  assert_equals_int64 (_DURATION (clip3), 3 * GST_SECOND);

  gst_object_unref (timeline);

  vok_deinit ();
}
GST_END_TEST;

int
main (int argc, char **argv)
{
  gst_check_init (&argc, &argv);

  Suite *s = suite_create ("vok");
  // The effect needs the pitch element, which an installation may lack. Then the suite stays empty
  // and the program ends without running the test.
  GstPluginFeature *pitch = gst_registry_find_feature (gst_registry_get (), "pitch", GST_TYPE_ELEMENT_FACTORY);
  if (pitch) {
    TCase *tc_chain = tcase_create ("tempochange");
    gst_object_unref (pitch);
    suite_add_tcase (s, tc_chain);
    tcase_add_test (tc_chain, test_tempochange);
  }

  return gst_check_run_suite (s, "vok", "tests/check/vok/tempochange");
}
