/* The duration limit where a user meets it beyond the clip program: a clip
 * joining a layer with effects that cut it, the engine objects following
 * cuts and active flags, and a URI clip on its medium. */
#include "test-utils.h"

/* A test clip at 10..30 beside one at 0..20, with a trackless effect of
 * content @max_duration: joining cuts the clip to it. */
static VOKClip *
clip_with_effect (VOKTimeline *timeline, VOKLayer *layer, GstClockTime max_duration, VOKTrackElement **effect)
{
  // This clip joins the layer at once and fills 0..20. The second one is only prepared, so the
  // caller decides when the join, and with it the cut, takes place.
  VOKClip *first = VOK_CLIP (vok_test_clip_new ());
  require_set_ok (duration, first, 20);
  fail_unless (vok_layer_add_clip (layer, first));

  VOKClip *clip = VOK_CLIP (vok_test_clip_new ());
  require_set_ok (start, clip, 10);
  require_set_ok (duration, clip, 20);
  *effect = VOK_TRACK_ELEMENT (vok_effect_new ("agingtv"));
  // Set before max-duration, which describes the length of internal content and so needs an
  // element that has some.
  vok_track_element_set_has_internal_source (*effect, TRUE);
  require_set_ok (max_duration, *effect, max_duration);
  fail_unless (vok_container_add (VOK_CONTAINER (clip), VOK_TIMELINE_ELEMENT (*effect)));
  // The clip is returned in no layer and with its reference still floating. The effect is borrowed
  // from the clip, so it must not be used once the clip is gone.
  return clip;
}

// Runs one layout twice with limits one unit apart. Cut to 10 the clip would cover 10..20, wholly
// inside the first clip's 0..20. Cut to 11 it covers 10..21 and reaches one unit past it, which is
// an allowed overlap.
GST_START_TEST (test_joining_cut_into_an_overlap_is_refused)
{
  GError *error = NULL;
  VOKTrackElement *effect;

  vok_init ();

  VOKTimeline *timeline = vok_timeline_new_audio_video ();
  VOKLayer *layer = vok_timeline_append_layer (timeline);
  VOKClip *clip = clip_with_effect (timeline, layer, 10, &effect);
  // The refused join gives the clip no owner, so the test takes a reference to inspect it
  // afterwards. In the second run the layer takes the clip instead.
  gst_object_ref_sink (clip);

  /* Cut to 10 the clip would lie inside the first one: nothing changes. */
  fail_if (vok_layer_add_clip_full (layer, clip, &error));
  // The same error variable is passed to the second join, so it has to be NULL again after this
  // check.
  require_vok_error (error, VOK_ERROR_INVALID_OVERLAP_IN_TRACK);
  fail_if (vok_clip_get_layer (clip));
  // The one child is the effect: no source made for a track may remain after the refusal.
  require_num_children (clip, 1);
  fail_if (vok_track_element_get_track (effect));
  require_element_times_max (clip, 10, 0, 20, GST_CLOCK_TIME_NONE);
  // The effect keeps a duration of 20 beside a maximum of 10, because it limits nothing while it
  // is in no track.
  require_element_times_max (effect, 10, 0, 20, 10);
  fail_unless_equals_uint64 (vok_clip_get_duration_limit (clip), GST_CLOCK_TIME_NONE);
  gst_object_unref (clip);
  gst_object_unref (timeline);

  /* Cut to 11 it joins, in one change of each property. */
  gint limit_count = 0, duration_count = 0;
  timeline = vok_timeline_new_audio_video ();
  layer = vok_timeline_append_layer (timeline);
  clip = clip_with_effect (timeline, layer, 11, &effect);
  // Connected before the join, since the limit and the duration both change during it.
  g_signal_connect (clip, "notify::duration-limit", G_CALLBACK (count_notify), &limit_count);
  g_signal_connect (clip, "notify::duration", G_CALLBACK (count_notify), &duration_count);
  fail_unless (vok_layer_add_clip_full (layer, clip, &error));
  fail_if (error);
  fail_unless_equals_uint64 (vok_clip_get_duration_limit (clip), 11);
  fail_unless_equals_int (limit_count, 1);
  fail_unless_equals_int (duration_count, 1);
  // One source for each of the two tracks plus the effect. The loop then checks that the cut
  // reached them all.
  require_num_children (clip, 3);
  for (GList *l = VOK_CONTAINER_CHILDREN (clip); l; l = l->next)
    require_element_times (l->data, 10, 0, 11);
  fail_unless (vok_track_element_get_track (effect));

  gst_object_unref (timeline);

  vok_deinit ();
}
GST_END_TEST;

// Compares the engine objects with the timeline after a cut and after each change of the active
// flag. The effect has 40 of content and starts 10 into it, so it can fill 30 of the clip's 50.
GST_START_TEST (test_engine_objects_follow_cuts_and_flags)
{
  vok_init ();

  VOKTimeline *timeline = vok_timeline_new ();
  VOKTrack *track = VOK_TRACK (vok_video_track_new ());
  fail_unless (vok_timeline_add_track (timeline, track));
  VOKLayer *layer = vok_timeline_append_layer (timeline);
  VOKClip *clip = VOK_CLIP (vok_test_clip_new ());
  require_set_ok (duration, clip, 50);
  fail_unless (vok_layer_add_clip (layer, clip));
  VOKTrackElement *effect = VOK_TRACK_ELEMENT (vok_effect_new ("agingtv"));
  vok_track_element_set_has_internal_source (effect, TRUE);
  require_set_ok (max_duration, effect, 40);
  require_set_ok (inpoint, effect, 10);
  fail_unless (vok_container_add (VOK_CONTAINER (clip), VOK_TIMELINE_ELEMENT (effect)));
  VOKTrackElement *source = vok_clip_find_track_element (clip, track, VOK_TYPE_SOURCE);
  fail_unless (source);
  // The clip keeps its child alive, so the reference from the lookup can go at once and the
  // pointer stays usable until the timeline is dropped.
  gst_object_unref (source);

  /* The effect's 30 cut the clip: the engine plays the cut. */
  fail_unless_equals_uint64 (_DURATION (clip), 30);
  GstElement *source_object = vok_track_element_get_ruzobject (source);
  GstElement *effect_object = vok_track_element_get_ruzobject (effect);
  fail_unless (source_object && effect_object);
  // The arguments after the object are start, duration, in-point, priority and active flag. The
  // effect's in-point of 10 stays its own; the source still starts at 0.
  require_ruz_object (effect_object, 0, 30, 10, _PRIORITY (effect), TRUE);
  require_ruz_object (source_object, 0, 30, 0, _PRIORITY (source), TRUE);

  /* The core's flag takes the effect's along, on the engine objects too. */
  fail_unless (vok_track_element_set_active (source, FALSE));
  require_ruz_object (effect_object, 0, 30, 10, _PRIORITY (effect), FALSE);
  require_ruz_object (source_object, 0, 30, 0, _PRIORITY (source), FALSE);
  // An inactive effect no longer limits the clip, but the clip does not grow back: the engine
  // objects above still last 30.
  fail_unless_equals_uint64 (vok_clip_get_duration_limit (clip), GST_CLOCK_TIME_NONE);
  // The link works the other way too: activating the effect switches its source back on, and the
  // limit returns to 40 - 10 = 30.
  fail_unless (vok_track_element_set_active (effect, TRUE));
  require_ruz_object (source_object, 0, 30, 0, _PRIORITY (source), TRUE);
  fail_unless_equals_uint64 (vok_clip_get_duration_limit (clip), 30);

  gst_object_unref (timeline);

  vok_deinit ();
}
GST_END_TEST;

// Follows one second of medium through changes of duration and in-point, testing each limit with a
// value one nanosecond beyond it.
GST_START_TEST (test_uri_clip_keeps_to_its_medium)
{
  vok_init ();

  VOKTimeline *timeline = vok_timeline_new_audio_video ();
  VOKLayer *layer = vok_timeline_append_layer (timeline);
  gchar *uri = vok_test_get_audio_video_uri ();
  VOKClip *clip = VOK_CLIP (vok_uri_clip_new (uri));
  g_free (uri);
  fail_unless (clip);
  fail_unless (vok_layer_add_clip (layer, clip));
  // The test sets no duration or limit, so this second comes from the medium itself.
  fail_unless_equals_uint64 (vok_clip_get_duration_limit (clip), GST_SECOND);

  require_set_refused (duration, clip, GST_SECOND + 1);
  // Skipping 250 ms leaves 750 ms, so the clip is shortened as well: the children checked below
  // show the new in-point and duration, while their maximum stays at the full second.
  require_set_ok (inpoint, clip, GST_SECOND / 4);
  fail_unless_equals_uint64 (vok_clip_get_duration_limit (clip), 3 * GST_SECOND / 4);
  for (GList *l = VOK_CONTAINER_CHILDREN (clip); l; l = l->next)
    require_element_times_max (l->data, 0, GST_SECOND / 4, 3 * GST_SECOND / 4, GST_SECOND);
  // This length would have fitted before the in-point moved, so the refusal shows that the new
  // limit is in force.
  require_set_refused (duration, clip, 3 * GST_SECOND / 4 + 1);
  /* Nothing of the medium left is no clip at all. */
  require_set_refused (inpoint, clip, GST_SECOND);
  // The refused change leaves the previous in-point in place.
  fail_unless_equals_uint64 (_INPOINT (clip), GST_SECOND / 4);

  gst_object_unref (timeline);

  vok_deinit ();
}
GST_END_TEST;

/* A slowing time effect leaving its clip lowers the limit: a removal that
 * would cut the clip inside its neighbour is refused by every road, with
 * nothing changed, and accepted once the neighbour has made room. */
GST_START_TEST (test_removal_cut_into_an_overlap_is_refused)
{
  GError *error = NULL;
  GValue rate = G_VALUE_INIT;

  vok_init ();

  VOKTimeline *timeline = vok_timeline_new ();
  fail_unless (vok_timeline_add_track (timeline, VOK_TRACK (vok_video_track_new ())));
  VOKLayer *layer = vok_timeline_append_layer (timeline);
  // The asset's id gives its clips 10 of content, which is the limit the clip falls back to
  // without its effect.
  VOKAsset *asset = vok_asset_request (vok_test_clip_get_type (), "max-duration=10", &error);
  fail_unless (asset);
  VOKClip *clip = vok_layer_add_asset (layer, asset, 10, 0, 10, VOK_TRACK_TYPE_UNKNOWN);
  fail_unless (clip);
  VOKTrackElement *effect = VOK_TRACK_ELEMENT (vok_effect_new ("videorate"));
  g_value_init (&rate, G_TYPE_DOUBLE);
  g_value_set_double (&rate, 0.5);
  // The rate is set before the effect joins the clip. At 0.5 the 10 of content last 10 / 0.5 = 20,
  // which is why the longer duration set below is accepted.
  fail_unless (vok_timeline_element_set_child_property_full (VOK_TIMELINE_ELEMENT (effect), "rate", &rate, &error));
  fail_unless (vok_clip_add_top_effect (clip, VOK_BASE_EFFECT (effect), 0, &error));
  fail_if (error);
  require_set_ok (duration, clip, 20);
  // Added only after the clip has grown to 10..30. The neighbour at 0..20 then overlaps it in
  // part, which is allowed.
  VOKClip *first = VOK_CLIP (vok_test_clip_new ());
  require_set_ok (duration, first, 20);
  fail_unless (vok_layer_add_clip (layer, first));
  VOKTrack *track = vok_track_element_get_track (effect);
  fail_unless (track);

  // Without the effect the clip would shrink to 10..20, inside the neighbour. The container call
  // only reports failure, while the clip's own call also says why.
  fail_if (vok_container_remove (VOK_CONTAINER (clip), VOK_TIMELINE_ELEMENT (effect)));
  fail_if (vok_clip_remove_top_effect (clip, VOK_BASE_EFFECT (effect), &error));
  require_vok_error (error, VOK_ERROR_INVALID_OVERLAP_IN_TRACK);
  fail_unless (VOK_TIMELINE_ELEMENT_PARENT (effect) == VOK_TIMELINE_ELEMENT (clip));
  // The same track as before, so a refused removal does not take the effect out of its track even
  // for good measure.
  fail_unless (vok_track_element_get_track (effect) == track);
  require_element_times (clip, 10, 0, 20);
  fail_unless_equals_uint64 (vok_clip_get_duration_limit (clip), 20);

  // With the neighbour at 0..15 the shortened clip at 10..20 overlaps it only in 10..15 and
  // reaches beyond it.
  require_set_ok (duration, first, 15);
  // Removal drops the clip's hold on the effect, so this reference keeps it alive for the checks
  // on its parent and track.
  gst_object_ref (effect);
  fail_unless (vok_container_remove (VOK_CONTAINER (clip), VOK_TIMELINE_ELEMENT (effect)));
  fail_if (VOK_TIMELINE_ELEMENT_PARENT (effect));
  fail_if (vok_track_element_get_track (effect));
  require_element_times (clip, 10, 0, 10);
  fail_unless_equals_uint64 (vok_clip_get_duration_limit (clip), 10);
  gst_object_unref (effect);

  g_value_unset (&rate);
  gst_object_unref (timeline);
  gst_object_unref (asset);

  vok_deinit ();
}
GST_END_TEST;

// Returns the number of failed tests as the exit status, so 0 means success.
int
main (int argc, char **argv)
{
  gst_check_init (&argc, &argv);

  Suite *s = suite_create ("vok-duration-limit");
  TCase *tc_chain = tcase_create ("duration-limit");
  suite_add_tcase (s, tc_chain);

  tcase_add_test (tc_chain, test_joining_cut_into_an_overlap_is_refused);
  tcase_add_test (tc_chain, test_engine_objects_follow_cuts_and_flags);
  tcase_add_test (tc_chain, test_uri_clip_keeps_to_its_medium);
  tcase_add_test (tc_chain, test_removal_cut_into_an_overlap_is_refused);

  return gst_check_run_suite (s, "vok", "tests/check/vok/duration-limit");
}
