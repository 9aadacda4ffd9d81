/* Text-overlay clips: times reaching their child in a video track, the
 * child's in-point staying 0, and the text settings read back from the clip
 * and from its text overlay. */
#include "test-utils.h"

GST_START_TEST (test_overlay_basic)
{
  VOKTextOverlayClip *source;

  vok_init ();

  source = vok_text_overlay_clip_new ();
  fail_unless (source != NULL);

  gst_object_unref (source);

  vok_deinit ();
}
GST_END_TEST;

GST_START_TEST (test_overlay_properties)
{
  VOKTrack *track;
  VOKTimeline *timeline;
  VOKLayer *layer;
  VOKTrackElement *trackelement;
  VOKClip *clip;
  GstElement *ruz;

  vok_init ();

  // GST_CAPS_ANY is shared by the whole process, so the call is handed a reference of its own.
  track = vok_track_new (VOK_TRACK_TYPE_VIDEO, gst_caps_ref (GST_CAPS_ANY));
  fail_unless (track != NULL);
  layer = vok_layer_new ();
  fail_unless (layer != NULL);
  timeline = vok_timeline_new ();
  fail_unless (timeline != NULL);
  fail_unless (vok_timeline_add_layer (timeline, layer));
  fail_unless (vok_timeline_add_track (timeline, track));
  // Neither the layer nor the track may hold a reference to the timeline, or the single unref at
  // the end would not free it.
  ASSERT_OBJECT_REFCOUNT (timeline, "timeline", 1);

  clip = (VOKClip *) vok_text_overlay_clip_new ();
  fail_unless (clip != NULL);

  /* Set some properties */
  g_object_set (clip, "start", (guint64) 42, "duration", (guint64) 51, "in-point", (guint64) 12, NULL);
  // Read back before the clip is in a layer: the clip holds its times by itself, without a track
  // or a child.
  assert_equals_uint64 (_START (clip), 42);
  assert_equals_uint64 (_DURATION (clip), 51);
  assert_equals_uint64 (_INPOINT (clip), 12);

  vok_layer_add_clip (layer, VOK_CLIP (clip));
  vok_timeline_commit (timeline);
  // The clip gets its child on joining the layer, one for the single video track. The layer and
  // the track therefore have to be in the timeline first.
  assert_equals_int (g_list_length (VOK_CONTAINER_CHILDREN (clip)), 1);
  trackelement = VOK_TRACK_ELEMENT (VOK_CONTAINER_CHILDREN (clip)->data);
  fail_unless (trackelement != NULL);
  fail_unless (VOK_TIMELINE_ELEMENT_PARENT (trackelement) == VOK_TIMELINE_ELEMENT (clip));
  fail_unless (vok_track_element_get_track (trackelement) == track);

  /* Check that trackelement has the same properties */
  assert_equals_uint64 (_START (trackelement), 42);
  assert_equals_uint64 (_DURATION (trackelement), 51);
  assert_equals_uint64 (_INPOINT (trackelement), 0);

  /* And let's also check that it propagated correctly to ruz */
  ruz = vok_track_element_get_ruzobject (trackelement);
  // Expects the start and duration of the clip but 0 for the in-point, not the clip's 12. The
  // timeline is committed before each of these checks.
  require_ruz_object (ruz, 42, 51, 0, 2 + 1, TRUE);

  /* Change more properties, see if they propagate */
  g_object_set (clip, "start", (guint64) 420, "duration", (guint64) 510, "in-point", (guint64) 120, NULL);
  // This round changes a clip that is already in a layer, where the first one set the values
  // beforehand.
  vok_timeline_commit (timeline);
  assert_equals_uint64 (_START (clip), 420);
  assert_equals_uint64 (_DURATION (clip), 510);
  assert_equals_uint64 (_INPOINT (clip), 120);
  // The pointer is the one from the first round: the new times must reach the existing child
  // rather than a replacement.
  assert_equals_uint64 (_START (trackelement), 420);
  assert_equals_uint64 (_DURATION (trackelement), 510);
  assert_equals_uint64 (_INPOINT (trackelement), 0);

  /* And let's also check that it propagated correctly to ruz */
  ruz = vok_track_element_get_ruzobject (trackelement);
  require_ruz_object (ruz, 420, 510, 0, 2 + 1 + 0, TRUE);

  // The child is taken out of its clip before the timeline goes; the pointer must not be used
  // after this.
  vok_container_remove (VOK_CONTAINER (clip), VOK_TIMELINE_ELEMENT (trackelement));
  gst_object_unref (timeline);

  vok_deinit ();
}
GST_END_TEST;

GST_START_TEST (test_overlay_in_layer)
{
  VOKTimeline *timeline;
  VOKLayer *layer;
  VOKTrack *a, *v;
  VOKTrackElement *track_element;
  VOKTextOverlayClip *source;
  gchar *text;
  gint halign, valign;
  guint32 color;
  gdouble xpos;
  gdouble ypos;

  vok_init ();

  timeline = vok_timeline_new ();
  layer = vok_layer_new ();
  a = VOK_TRACK (vok_audio_track_new ());
  v = VOK_TRACK (vok_video_track_new ());

  // With an audio track present as well, the child has to be looked up by track below.
  vok_timeline_add_track (timeline, a);
  vok_timeline_add_track (timeline, v);
  vok_timeline_add_layer (timeline, layer);

  source = vok_text_overlay_clip_new ();

  g_object_set (source, "duration", (guint64) GST_SECOND, NULL);

  vok_layer_add_clip (layer, (VOKClip *) source);

  /* specifically test the text property */
  g_object_set (source, "text", (gchar *) "some text", NULL);
  // g_object_get hands back a newly allocated copy, so each string read this way is freed before
  // the variable is used again.
  g_object_get (source, "text", &text, NULL);
  assert_equals_string ("some text", text);
  g_free (text);

  // The returned reference is held to the end of the test and dropped there. The settings from
  // here on are checked twice, on the clip and on this child.
  track_element = vok_clip_find_track_element (VOK_CLIP (source), v, G_TYPE_NONE);

  /* test the font-desc property */
  g_object_set (source, "font-desc", (gchar *) "sans 72", NULL);
  g_object_get (source, "font-desc", &text, NULL);
  assert_equals_string ("sans 72", text);
  g_free (text);

  assert_equals_string ("sans 72", vok_text_overlay_get_font_desc (VOK_TEXT_OVERLAY (track_element)));

  /* test halign and valign */
  g_object_set (source, "halignment", (gint) VOK_TEXT_HALIGN_LEFT, "valignment", (gint) VOK_TEXT_VALIGN_TOP, NULL);
  g_object_get (source, "halignment", &halign, "valignment", &valign, NULL);
  assert_equals_int (halign, VOK_TEXT_HALIGN_LEFT);
  assert_equals_int (valign, VOK_TEXT_VALIGN_TOP);

  // Overwrites the values read from the clip, so the asserts that follow test the child alone.
  halign = vok_text_overlay_get_halignment (VOK_TEXT_OVERLAY (track_element));
  valign = vok_text_overlay_get_valignment (VOK_TEXT_OVERLAY (track_element));
  assert_equals_int (halign, VOK_TEXT_HALIGN_LEFT);
  assert_equals_int (valign, VOK_TEXT_VALIGN_TOP);

  /* test color */
  g_object_set (source, "color", (gint) 2147483647, NULL);
  // 2147483647 is the largest gint, so the value survives both the signed cast when it is set and
  // the signed comparison, although the variable is unsigned.
  g_object_get (source, "color", &color, NULL);
  assert_equals_int (color, 2147483647);

  color = vok_text_overlay_get_color (VOK_TEXT_OVERLAY (track_element));
  assert_equals_int (color, 2147483647);

  /* test xpos */
  g_object_set (source, "xpos", (gdouble) 0.5, NULL);
  g_object_get (source, "xpos", &xpos, NULL);
  assert_equals_float (xpos, 0.5);

  xpos = vok_text_overlay_get_xpos (VOK_TEXT_OVERLAY (track_element));
  assert_equals_float (xpos, 0.5);

  /* test ypos */
  g_object_set (source, "ypos", (gdouble) 0.33, NULL);
  g_object_get (source, "ypos", &ypos, NULL);
  // Unlike 0.5, 0.33 has no exact binary form, so it passes an exact comparison only if it is kept
  // as a double all the way.
  assert_equals_float (ypos, 0.33);

  ypos = vok_text_overlay_get_ypos (VOK_TEXT_OVERLAY (track_element));
  assert_equals_float (ypos, 0.33);

  GST_DEBUG ("removing the source");

  // The clip leaves the layer while the test still holds its reference to the child, which is
  // released only afterwards.
  vok_layer_remove_clip (layer, (VOKClip *) source);

  GST_DEBUG ("removing the layer");

  gst_object_unref (track_element);
  gst_object_unref (timeline);

  vok_deinit ();
}
GST_END_TEST;

int
main (int argc, char **argv)
{
  // Has to come first: it initialises GStreamer and the check library before any suite is built.
  gst_check_init (&argc, &argv);

  Suite *s = suite_create ("vok-overlays");
  TCase *tc_chain = tcase_create ("overlays");
  suite_add_tcase (s, tc_chain);

  tcase_add_test (tc_chain, test_overlay_basic);
  tcase_add_test (tc_chain, test_overlay_properties);
  tcase_add_test (tc_chain, test_overlay_in_layer);

  // The number of failed tests becomes the exit status, so 0 means that all passed.
  return gst_check_run_suite (s, "vok", "tests/check/vok/overlays");
}
