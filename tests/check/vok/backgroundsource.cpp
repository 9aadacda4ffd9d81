/* Test clips: times set before they join a layer, mute, and the pattern,
 * frequency and volume mirrored by their test sources. */
#include "test-utils.h"

// The volume a test clip has before one is set. It is compared with == further down, which holds
// because 1.0 has an exact double value.
#define DEFAULT_VOLUME 1.0

GST_START_TEST (test_test_source_basic)
{
  VOKTestClip *source;

  vok_init ();

  source = vok_test_clip_new ();
  fail_unless (source != NULL);

  // A new clip starts with a floating reference and has joined no layer, so this single unref
  // destroys it.
  gst_object_unref (source);

  vok_deinit ();
}
GST_END_TEST;

GST_START_TEST (test_test_source_properties)
{
  VOKClip *clip;
  VOKTrack *track;
  VOKTimeline *timeline;
  VOKLayer *layer;
  VOKTrackElement *trackelement;
  GstElement *ruz;

  vok_init ();

  // The caps go in with a reference of their own, and nothing here drops it afterwards.
  track = vok_track_new (VOK_TRACK_TYPE_AUDIO, gst_caps_ref (GST_CAPS_ANY));
  fail_unless (track != NULL);

  layer = vok_layer_new ();
  fail_unless (layer != NULL);
  timeline = vok_timeline_new ();
  fail_unless (timeline != NULL);
  fail_unless (vok_timeline_add_layer (timeline, layer));
  fail_unless (vok_timeline_add_track (timeline, track));

  clip = (VOKClip *) vok_test_clip_new ();
  fail_unless (clip != NULL);

  /* Set some properties */
  GST_DEBUG ("Setting start duration and inpoint to %p", clip);
  // The casts matter: g_object_set is variadic and reads 64 bits for these properties, so a plain
  // int literal would be fetched wrongly. The clip has no layer or track yet, so it must hold the
  // three times itself until a child exists.
  g_object_set (clip, "start", (guint64) 42, "duration", (guint64) 51, "in-point", (guint64) 12, NULL);
  assert_equals_uint64 (_START (clip), 42);
  assert_equals_uint64 (_DURATION (clip), 51);
  assert_equals_uint64 (_INPOINT (clip), 12);

  // Joining the layer makes the clip create its children. The timeline has just an audio track, so
  // exactly one appears, and it must take over the times set earlier.
  vok_layer_add_clip (layer, VOK_CLIP (clip));
  assert_equals_int (g_list_length (VOK_CONTAINER_CHILDREN (clip)), 1);
  trackelement = VOK_TRACK_ELEMENT (VOK_CONTAINER_CHILDREN (clip)->data);
  fail_unless (trackelement != NULL);
  fail_unless (VOK_TIMELINE_ELEMENT_PARENT (trackelement) == VOK_TIMELINE_ELEMENT (clip));
  fail_unless (vok_track_element_get_track (trackelement) == track);

  /* Make sure the properties propagated to the track element */
  assert_equals_uint64 (_START (trackelement), 42);
  assert_equals_uint64 (_DURATION (trackelement), 51);
  assert_equals_uint64 (_INPOINT (trackelement), 12);

  /* And let's also check that it propagated correctly to ruz */
  fail_unless (vok_timeline_commit (timeline));
  // The ruz object is checked after a commit, whereas the track element above already had the new
  // times without one.
  ruz = vok_track_element_get_ruzobject (trackelement);
  require_ruz_object (ruz, 42, 51, 12, 2 + 1, TRUE);

  /* Change more properties, see if they propagate */
  g_object_set (clip, "start", (guint64) 420, "duration", (guint64) 510, "in-point", (guint64) 120, NULL);
  // The times are now ten times the old ones (42 to 420), so a stale value cannot pass. The child
  // follows at once, before the commit.
  assert_equals_uint64 (_START (clip), 420);
  assert_equals_uint64 (_DURATION (clip), 510);
  assert_equals_uint64 (_INPOINT (clip), 120);
  assert_equals_uint64 (_START (trackelement), 420);
  assert_equals_uint64 (_DURATION (trackelement), 510);
  assert_equals_uint64 (_INPOINT (trackelement), 120);

  /* And let's also check that it propagated correctly to ruz */
  fail_unless (vok_timeline_commit (timeline));
  ruz = vok_track_element_get_ruzobject (trackelement);
  require_ruz_object (ruz, 420, 510, 120, 2 + 1, TRUE);

  /* Test mute support */
  g_object_set (clip, "mute", TRUE, NULL);
  // Mute leaves the times and priority alone and turns just the last checked value to FALSE.
  // Clearing it must bring back TRUE.
  fail_unless (vok_timeline_commit (timeline));
  ruz = vok_track_element_get_ruzobject (trackelement);
  require_ruz_object (ruz, 420, 510, 120, 2 + 1, FALSE);
  g_object_set (clip, "mute", FALSE, NULL);
  fail_unless (vok_timeline_commit (timeline));
  ruz = vok_track_element_get_ruzobject (trackelement);
  require_ruz_object (ruz, 420, 510, 120, 2 + 1, TRUE);

  // trackelement is a borrowed pointer, so it is not used once the clip has let it go.
  vok_container_remove (VOK_CONTAINER (clip), VOK_TIMELINE_ELEMENT (trackelement));
  gst_object_unref (timeline);

  vok_deinit ();
}
GST_END_TEST;

GST_START_TEST (test_test_source_in_layer)
{
  VOKTimeline *timeline;
  VOKLayer *layer;
  VOKTrack *a, *v;
  VOKTrackElement *track_element;
  VOKTestClip *source;
  VOKVideoTestPattern ptrn;
  gdouble freq, volume;

  vok_init ();

  timeline = vok_timeline_new ();
  layer = vok_layer_new ();
  a = VOK_TRACK (vok_audio_track_new ());
  v = VOK_TRACK (vok_video_track_new ());

  // Both tracks and the layer are in place before the clip joins, so the clip has a video and an
  // audio element as soon as it is added.
  vok_timeline_add_track (timeline, a);
  vok_timeline_add_track (timeline, v);
  vok_timeline_add_layer (timeline, layer);

  // The nick alone selects the pattern: "red" must read back as the red enum value while the clip
  // still has no element.
  source = vok_test_clip_new_for_nick ((gchar *) "red");
  g_object_get (source, "vpattern", &ptrn, NULL);
  assert_equals_int (ptrn, VOK_VIDEO_TEST_PATTERN_RED);

  g_object_set (source, "duration", (guint64) 1000000000, NULL);

  vok_layer_add_clip (layer, (VOKClip *) source);

  /* specifically test the vpattern property */
  g_object_set (source, "vpattern", (gint) VOK_VIDEO_TEST_PATTERN_WHITE, NULL);
  g_object_get (source, "vpattern", &ptrn, NULL);
  assert_equals_int (ptrn, VOK_VIDEO_TEST_PATTERN_WHITE);

  // The element comes back with a reference that the test must drop before the variable is reused
  // for the audio element.
  track_element = vok_clip_find_track_element (VOK_CLIP (source), v, VOK_TYPE_VIDEO_TEST_SOURCE);

  g_assert (track_element && VOK_IS_VIDEO_TEST_SOURCE (track_element));

  ptrn = (vok_video_test_source_get_pattern ((VOKVideoTestSource *) track_element));
  assert_equals_int (ptrn, VOK_VIDEO_TEST_PATTERN_WHITE);
  gst_object_unref (track_element);

  /* test audio properties as well */

  track_element = vok_clip_find_track_element (VOK_CLIP (source), a, VOK_TYPE_AUDIO_TEST_SOURCE);
  g_assert (track_element && VOK_IS_AUDIO_TEST_SOURCE (track_element));
  // The defaults are read in three ways: by the clip's getters, by its properties and from the
  // audio element. A value kept in one place but not passed on would show up as a mismatch.
  assert_equals_float (vok_test_clip_get_frequency (source), 440);
  assert_equals_float (vok_test_clip_get_volume (source), DEFAULT_VOLUME);

  g_object_get (source, "freq", &freq, "volume", &volume, NULL);
  assert_equals_float (freq, 440);
  assert_equals_float (volume, DEFAULT_VOLUME);

  freq = vok_audio_test_source_get_freq (VOK_AUDIO_TEST_SOURCE (track_element));
  volume = vok_audio_test_source_get_volume (VOK_AUDIO_TEST_SOURCE (track_element));
  g_assert (freq == 440);
  g_assert (volume == DEFAULT_VOLUME);

  // The gdouble cast on 2000 is needed because a variadic call would otherwise pass an int where a
  // double is read. Both new values are exact doubles, so the == checks below hold.
  g_object_set (source, "freq", (gdouble) 2000, "volume", (gdouble) 0.5, NULL);

  g_object_get (source, "freq", &freq, "volume", &volume, NULL);
  assert_equals_float (freq, 2000);
  assert_equals_float (volume, 0.5);

  freq = vok_audio_test_source_get_freq (VOK_AUDIO_TEST_SOURCE (track_element));
  volume = vok_audio_test_source_get_volume (VOK_AUDIO_TEST_SOURCE (track_element));
  g_assert (freq == 2000);
  g_assert (volume == 0.5);

  gst_object_unref (track_element);

  // This drops the layer's hold on the clip, so source must not be used from here on.
  vok_layer_remove_clip (layer, (VOKClip *) source);

  GST_DEBUG ("removing the layer");

  gst_object_unref (timeline);

  vok_deinit ();
}
GST_END_TEST;

int
main (int argc, char **argv)
{
  gst_check_init (&argc, &argv);

  Suite *s = suite_create ("vok-backgroundsource");
  TCase *tc_chain = tcase_create ("backgroundsource");
  suite_add_tcase (s, tc_chain);

  tcase_add_test (tc_chain, test_test_source_basic);
  tcase_add_test (tc_chain, test_test_source_properties);
  tcase_add_test (tc_chain, test_test_source_in_layer);

  // The result is the number of failed tests, so the process exits with 0 when none failed.
  return gst_check_run_suite (s, "vok", "tests/check/vok/backgroundsource");
}
