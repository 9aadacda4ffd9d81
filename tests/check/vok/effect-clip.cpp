/* Effect clips: asset ids, core effects per track type, and how top
 * effects stack over the core effects. */
#include "test-utils.h"

// Each row pairs an id with what must come of it, so a new rule for ids needs just a new row.
// Spaces around a description go and the halves keep their order: "  agingtv||audioecho " becomes
// "agingtv || audioecho". An empty half is dropped, but two descriptions of one type, or no
// description at all, are refused.
GST_START_TEST (test_effect_clip_ids)
{
  vok_init ();

  const struct {
    const gchar *id;
    const gchar *canonical; /* NULL: the id is refused */
    // In an accepted row, NULL here or in audio means that the clip has no effect of that type.
    const gchar *video;
    const gchar *audio;
  } cases[] = {
      {"audioecho || agingtv", "audioecho || agingtv", "agingtv", "audioecho"},
      {"  agingtv||audioecho ", "agingtv || audioecho", "agingtv", "audioecho"},
      {"videobalance", "videobalance", "videobalance", NULL},
      {"audioecho ||", "audioecho", NULL, "audioecho"},
      {"agingtv || videobalance", NULL, NULL, NULL},
      {"identity", NULL, NULL, NULL},
      {"no-such-element", NULL, NULL, NULL},
      {" || ", NULL, NULL, NULL},
      {NULL, NULL, NULL, NULL},
  };
  for (const auto &c : cases) {
    GError *error = NULL;
    VOKAsset *asset = vok_asset_request (VOK_TYPE_EFFECT_CLIP, c.id, &error);
    if (!c.canonical) {
      fail_unless (asset == NULL, "\"%s\" accepted", c.id);
      // A NULL asset alone would not do: the code must say that the id itself was at fault.
      fail_unless (g_error_matches (error, VOK_ERROR, VOK_ERROR_ASSET_WRONG_ID), "\"%s\" refused wrongly", c.id);
      g_clear_error (&error);
      continue;
    }
    fail_unless (asset != NULL, "\"%s\" refused: %s", c.id, error ? error->message : "");
    fail_unless_equals_string (vok_asset_get_id (asset), c.canonical);

    VOKClip *clip = VOK_CLIP (vok_asset_extract (asset, NULL));
    gchar *video, *audio;
    // g_object_get hands out copies of the strings, so both are freed below; g_free takes the NULL
    // of a missing half.
    g_object_get (clip, "video-bin-description", &video, "audio-bin-description", &audio, NULL);
    fail_unless_equals_string (video, c.video);
    fail_unless_equals_string (audio, c.audio);
    // The formats are the union of the halves present, so "videobalance" gives video alone.
    fail_unless_equals_int (vok_clip_get_supported_formats (clip),
        (c.video ? VOK_TRACK_TYPE_VIDEO : 0) | (c.audio ? VOK_TRACK_TYPE_AUDIO : 0));
    g_free (video);
    g_free (audio);
    // No layer took this clip, so the test sinks its floating reference and then drops it.
    gst_object_unref (g_object_ref_sink (clip));
    gst_object_unref (asset);
  }

  // The arguments are video first, then audio, and the id is written in that order.
  VOKEffectClip *made = vok_effect_clip_new ("agingtv", "audioecho");
  gchar *id = vok_extractable_get_id (VOK_EXTRACTABLE (made));
  fail_unless_equals_string (id, "agingtv || audioecho");
  g_free (id);
  gst_object_unref (g_object_ref_sink (made));

  vok_deinit ();
}
GST_END_TEST;

/* Core effects go one to each track of their type, share the clip's one
 * level and are not top effects; top effects stack above them. */
GST_START_TEST (test_effect_clip_core_effects)
{
  vok_init ();

  VOKTimeline *timeline = vok_timeline_new ();
  VOKTrack *audio_track = VOK_TRACK (vok_audio_track_new ());
  VOKTrack *video_track = VOK_TRACK (vok_video_track_new ());
  fail_unless (vok_timeline_add_track (timeline, audio_track));
  fail_unless (vok_timeline_add_track (timeline, video_track));
  VOKLayer *layer = vok_timeline_append_layer (timeline);
  VOKAsset *asset = vok_asset_request (VOK_TYPE_EFFECT_CLIP, "audioecho || agingtv", NULL);

  VOKClip *clip = vok_layer_add_asset (layer, asset, 0, 0, 10, VOK_TRACK_TYPE_UNKNOWN);
  // With no track type asked for, both halves of the id become children, one for each track.
  require_num_children (clip, 2);
  for (GList *l = VOK_CONTAINER_CHILDREN (clip); l; l = l->next) {
    VOKTrackElement *core = VOK_TRACK_ELEMENT (l->data);
    fail_unless (VOK_IS_EFFECT (core));
    fail_unless (vok_track_element_is_core (core));
    fail_unless (vok_track_element_get_track (core) ==
        (vok_track_element_get_track_type (core) == VOK_TRACK_TYPE_AUDIO ? audio_track : video_track));
    // Both core effects may sit on the same level because they are in different tracks.
    fail_unless_equals_int (_PRIORITY (core), MIN_RUZ_PRIO + 1);
    fail_if (vok_clip_set_top_effect_index (clip, VOK_BASE_EFFECT (core), 0));
  }
  fail_unless_equals_int (VOK_CONTAINER_HEIGHT (clip), 1);
  fail_unless (vok_clip_get_top_effects (clip) == NULL);

  VOKBaseEffect *effect = VOK_BASE_EFFECT (vok_effect_new ("videobalance"));
  fail_unless (vok_container_add (VOK_CONTAINER (clip), VOK_TIMELINE_ELEMENT (effect)));
  fail_unless (vok_track_element_get_track (VOK_TRACK_ELEMENT (effect)) == video_track);
  fail_unless_equals_int (vok_clip_get_top_effect_index (clip, effect), 0);
  fail_unless_equals_int (VOK_CONTAINER_HEIGHT (clip), 2);
  // The top effect takes the level the core effects had, index 0 being the uppermost.
  fail_unless_equals_int (_PRIORITY (effect), MIN_RUZ_PRIO + 1);
  // The top effect is now the first child, so the walk starts after it. Both core effects move
  // down one level, even the audio one, whose track got no new effect.
  for (GList *l = VOK_CONTAINER_CHILDREN (clip)->next; l; l = l->next)
    fail_unless_equals_int (_PRIORITY (l->data), MIN_RUZ_PRIO + 2);
  require_num_in_track (audio_track, 1);
  require_num_in_track (video_track, 2);

  // The timeline takes its tracks, layer and clip with it; the asset reference came from the
  // request and is dropped separately.
  gst_object_unref (timeline);
  gst_object_unref (asset);

  vok_deinit ();
}
GST_END_TEST;

int
main (int argc, char **argv)
{
  gst_check_init (&argc, &argv);

  Suite *s = suite_create ("vok-effect-clip");
  TCase *tc_chain = tcase_create ("effect-clip");
  suite_add_tcase (s, tc_chain);
  tcase_add_test (tc_chain, test_effect_clip_ids);
  tcase_add_test (tc_chain, test_effect_clip_core_effects);

  return gst_check_run_suite (s, "vok", "tests/check/vok/effect-clip");
}
