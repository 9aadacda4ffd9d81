/* Transition clips: made from a type or a nick, the vtype field, property
 * and child agreeing, which times reach the child, and type changes through
 * the property or an asset, notified. */
#include "test-utils.h"

// Builds one clip from the enum and one from a nick, then adds only the second to a layer, to see
// that the child created there carries the clip's type.
GST_START_TEST (test_transition_basic)
{
  VOKTrack *track;
  VOKTimeline *timeline;
  VOKLayer *layer;
  VOKTransitionClip *tr1, *tr2;
  VOKTrackElement *trackelement;

  vok_init ();

  track = VOK_TRACK (vok_video_track_new ());
  layer = vok_layer_new ();
  timeline = vok_timeline_new ();
  fail_unless (track != NULL);
  fail_unless (layer != NULL);
  fail_unless (timeline != NULL);

  fail_unless (vok_timeline_add_layer (timeline, layer));
  fail_unless (vok_timeline_add_track (timeline, track));
  // Taking in a layer and a track must leave the timeline with its single reference. An extra one
  // would keep it alive past the unref at the end of the test.
  ASSERT_OBJECT_REFCOUNT (timeline, "timeline", 1);

  tr1 = vok_transition_clip_new (VOK_VIDEO_STANDARD_TRANSITION_TYPE_CROSSFADE);
  fail_unless (tr1 != 0);
  fail_unless (tr1->vtype == VOK_VIDEO_STANDARD_TRANSITION_TYPE_CROSSFADE);

  // The nick "bar-wipe-lr" has to resolve to type 1, the value that the clip's field and later its
  // child are compared with.
  tr2 = vok_transition_clip_new_for_nick ((gchar *) "bar-wipe-lr");
  fail_unless (tr2 != 0);
  fail_unless (tr2->vtype == 1);

  /* Make sure track element is created and vtype is set */
  fail_unless (vok_layer_add_clip (layer, VOK_CLIP (tr2)));
  // The video track is the only track in this timeline, so the clip gets exactly one child.
  assert_equals_int (g_list_length (VOK_CONTAINER_CHILDREN (tr2)), 1);
  trackelement = VOK_TRACK_ELEMENT (VOK_CONTAINER_CHILDREN (tr2)->data);
  fail_unless (trackelement != NULL);
  fail_unless (vok_video_transition_get_transition_type (VOK_VIDEO_TRANSITION (trackelement)) == 1);

  // This clip never entered a layer, so the test releases it itself; tr2 was given to the layer
  // and is not released here.
  gst_object_unref (tr1);
  gst_object_unref (timeline);

  vok_deinit ();
}
GST_END_TEST;

// Follows one clip through two sets of times, two type changes, and a removal and return to its
// layer, comparing the clip, its child and the ruz object on the way.
GST_START_TEST (test_transition_properties)
{
  VOKTrack *track;
  VOKTimeline *timeline;
  VOKLayer *layer;
  VOKTrackElement *trackelement;
  VOKClip *clip;

  vok_init ();

  clip = VOK_CLIP (vok_transition_clip_new (VOK_VIDEO_STANDARD_TRANSITION_TYPE_CROSSFADE));

  track = VOK_TRACK (vok_video_track_new ());
  layer = vok_layer_new ();
  timeline = vok_timeline_new ();
  fail_unless (track != NULL);
  fail_unless (layer != NULL);
  fail_unless (timeline != NULL);

  fail_unless (vok_timeline_add_layer (timeline, layer));
  fail_unless (vok_timeline_add_track (timeline, track));
  ASSERT_OBJECT_REFCOUNT (timeline, "timeline", 1);

  /* Set some properties */
  g_object_set (clip, "start", (guint64) 42, "duration", (guint64) 51, "in-point", (guint64) 12, NULL);

  // The clip is in no layer yet, so these values are the clip's own, set before there is a child
  // to pass them to.
  assert_equals_uint64 (_START (clip), 42);
  assert_equals_uint64 (_DURATION (clip), 51);
  assert_equals_uint64 (_INPOINT (clip), 12);

  fail_unless (vok_layer_add_clip (layer, VOK_CLIP (clip)));
  // Each change of times is committed before the ruz object is checked against it.
  vok_timeline_commit (timeline);
  assert_equals_int (g_list_length (VOK_CONTAINER_CHILDREN (clip)), 1);
  trackelement = VOK_TRACK_ELEMENT (VOK_CONTAINER_CHILDREN (clip)->data);
  fail_unless (trackelement != NULL);

  /* Check that trackelement has the same properties */
  assert_equals_uint64 (_START (trackelement), 42);
  assert_equals_uint64 (_DURATION (trackelement), 51);
  // Start and duration match the clip, but its in-point of 12 does not reach the child, which
  // stays at 0. The second round repeats this with 120.
  assert_equals_uint64 (_INPOINT (trackelement), 0);

  /* And let's also check that it propagated correctly to ruz */
  require_ruz_object (vok_track_element_get_ruzobject (trackelement), 42, 51, 0, 2, TRUE);

  /* Change more properties, see if they propagate */
  g_object_set (clip, "start", (guint64) 420, "duration", (guint64) 510, "in-point", (guint64) 120, NULL);
  vok_timeline_commit (timeline);
  assert_equals_uint64 (_START (clip), 420);
  assert_equals_uint64 (_DURATION (clip), 510);
  assert_equals_uint64 (_INPOINT (clip), 120);
  assert_equals_uint64 (_START (trackelement), 420);
  assert_equals_uint64 (_DURATION (trackelement), 510);
  assert_equals_uint64 (_INPOINT (trackelement), 0);

  /* And let's also check that it propagated correctly to ruz */
  require_ruz_object (vok_track_element_get_ruzobject (trackelement), 420, 510, 0, 2 + 0, TRUE);

  /* test changing vtype */
  GST_DEBUG ("Setting to crossfade");
  // The clip was created as a crossfade, so this sets the value it already has; clip and child
  // must still agree afterwards.
  g_object_set (clip, "vtype", VOK_VIDEO_STANDARD_TRANSITION_TYPE_CROSSFADE, NULL);
  assert_equals_int (VOK_TRANSITION_CLIP (clip)->vtype, VOK_VIDEO_STANDARD_TRANSITION_TYPE_CROSSFADE);
  assert_equals_int (vok_video_transition_get_transition_type (VOK_VIDEO_TRANSITION (trackelement)),
      VOK_VIDEO_STANDARD_TRANSITION_TYPE_CROSSFADE);

  /* From a crossfade to a wipe: the child changes its blend. */
  g_object_set (clip, "vtype", 1, NULL);

  // The trackelement pointer is the one fetched before the change, so the type has to arrive in
  // the existing child.
  assert_equals_int (VOK_TRANSITION_CLIP (clip)->vtype, 1);
  assert_equals_int (vok_video_transition_get_transition_type (VOK_VIDEO_TRANSITION (trackelement)), 1);

  GST_DEBUG ("Removing clip from layer");
  gst_object_ref (clip); /* We do not want it to be destroyed */
  vok_layer_remove_clip (layer, clip);

  // The type is set while the clip is outside the layer, so adding it again has to build the child
  // from the clip's stored value.
  g_object_set (clip, "vtype", 1, NULL);
  GST_DEBUG ("Read it to the layer");
  fail_unless (vok_layer_add_clip (layer, VOK_CLIP (clip)));
  // The layer holds the clip again, so the reference taken before the removal can go.
  g_object_unref (clip);
  assert_equals_int (g_list_length (VOK_CONTAINER_CHILDREN (clip)), 1);
  // The child is fetched afresh, because the pointer from before the removal may no longer be
  // valid.
  trackelement = VOK_TRACK_ELEMENT (VOK_CONTAINER_CHILDREN (clip)->data);
  fail_unless (trackelement != NULL);

  /* The new track element should have taken the previously set
   * transition type (in this case 1) */
  GST_DEBUG ("Setting to vtype:1");
  assert_equals_int (vok_video_transition_get_transition_type (VOK_VIDEO_TRANSITION (trackelement)), 1);
  assert_equals_int (VOK_TRANSITION_CLIP (clip)->vtype, 1);

  check_destroyed (G_OBJECT (timeline), G_OBJECT (track), clip, NULL);

  vok_deinit ();
}
GST_END_TEST;

// Reads the property back from the object while the notification runs, so the test sees the value
// a listener would see at that moment. The result goes into the integer passed as user data.
static void
notify_vtype_cb (GObject *object, GParamSpec *pspec, gint *vtype)
{
  g_object_get (object, "vtype", vtype, NULL);
}

GST_START_TEST (test_transition_notify_vtype)
{
  VOKTransitionClip *tclip;
  VOKAsset *asset;
  gint vtype = 0;

  tclip = vok_transition_clip_new ((VOKVideoStandardTransitionType) 0);
  g_signal_connect (tclip, "notify::vtype", G_CALLBACK (notify_vtype_cb), &vtype);

  // GObject emits the notification before g_object_set returns, so the result can be checked at
  // once, without a main loop.
  g_object_set (tclip, "vtype", VOK_VIDEO_STANDARD_TRANSITION_TYPE_CROSSFADE, NULL);
  assert_equals_int (vtype, VOK_VIDEO_STANDARD_TRANSITION_TYPE_CROSSFADE);

  // The second route to a type change: the asset's id is a transition nick, and giving the asset
  // to the clip must set the type it names.
  asset = vok_asset_request (VOK_TYPE_TRANSITION_CLIP, "fade-in", NULL);
  g_assert (vok_extractable_set_asset (VOK_EXTRACTABLE (tclip), asset));
  // The variable still holds the crossfade value unless the handler ran a second time, so this
  // also proves that the asset change was notified.
  assert_equals_int (vtype, VOK_VIDEO_STANDARD_TRANSITION_TYPE_FADE_IN);

  gst_object_unref (asset);
  gst_object_unref (tclip);
}
GST_END_TEST;

int
main (int argc, char **argv)
{
  gst_check_init (&argc, &argv);

  Suite *s = suite_create ("vok-transition");
  TCase *tc_chain = tcase_create ("transition");
  suite_add_tcase (s, tc_chain);

  tcase_add_test (tc_chain, test_transition_basic);
  tcase_add_test (tc_chain, test_transition_properties);
  tcase_add_test (tc_chain, test_transition_notify_vtype);

  return gst_check_run_suite (s, "vok", "tests/check/vok/transition");
}
