/* Splits beyond the clip program's: the new clip's place in the layer's
 * stack among clips after it, a split inside a group, and a split in a
 * layer that no timeline holds yet. */
#include "test-utils.h"

#include <initializer_list>

static guint32
core_priority (VOKClip *clip)
{
  VOKTrackElement *core = vok_clip_find_track_element (clip, NULL, VOK_TYPE_SOURCE);
  fail_unless (core != NULL);
  guint32 priority = _PRIORITY (core);
  gst_object_unref (core);
  return priority;
}

#define require_priorities(clip, expected, expected_core)            \
  G_STMT_START                                                       \
  {                                                                  \
    fail_unless_equals_uint64 (_PRIORITY (clip), expected);          \
    fail_unless_equals_uint64 (core_priority (clip), expected_core); \
  }                                                                  \
  G_STMT_END

/* Each clip overlaps the next: the piece shares the place of the clip it was
 * cut from, so the clips after it keep theirs, until the cut clip reaches
 * over the piece again. */
GST_START_TEST (test_split_keeps_the_later_clips_places)
{
  vok_init ();

  VOKTimeline *timeline = vok_timeline_new ();
  fail_unless (vok_timeline_add_track (timeline, VOK_TRACK (vok_video_track_new ())));
  VOKLayer *layer = vok_timeline_append_layer (timeline);
  VOKAsset *asset = vok_asset_request (VOK_TYPE_TEST_CLIP, NULL, NULL);
  VOKClip *clip1 = vok_layer_add_asset (layer, asset, 0, 0, 15, VOK_TRACK_TYPE_UNKNOWN);
  VOKClip *clip2 = vok_layer_add_asset (layer, asset, 10, 0, 15, VOK_TRACK_TYPE_UNKNOWN);
  VOKClip *clip3 = vok_layer_add_asset (layer, asset, 20, 0, 15, VOK_TRACK_TYPE_UNKNOWN);
  gst_object_unref (asset);
  fail_unless (clip1 && clip2 && clip3);

  VOKClip *piece = vok_clip_split (clip1, 5);
  fail_unless (piece != NULL);
  require_element_times (piece, 5, 5, 10);
  require_priorities (clip1, 1, MIN_RUZ_PRIO + 1);
  require_priorities (piece, 1, MIN_RUZ_PRIO + 1);
  require_priorities (clip2, 2, MIN_RUZ_PRIO + 2);
  require_priorities (clip3, 3, MIN_RUZ_PRIO + 3);
  VOKTrackElement *core = vok_clip_find_track_element (piece, NULL, VOK_TYPE_SOURCE);
  guint ruz_priority = 0;
  g_object_get (vok_track_element_get_ruzobject (core), "priority", &ruz_priority, NULL);
  fail_unless_equals_int (ruz_priority, MIN_RUZ_PRIO + 1);

  /* Once the two meet they cannot share a place. */
  require_set_ok (duration, clip1, 8);
  require_priorities (clip1, 1, MIN_RUZ_PRIO + 1);
  require_priorities (piece, 2, MIN_RUZ_PRIO + 2);
  require_priorities (clip2, 3, MIN_RUZ_PRIO + 3);
  require_priorities (clip3, 4, MIN_RUZ_PRIO + 4);
  g_object_get (vok_track_element_get_ruzobject (core), "priority", &ruz_priority, NULL);
  fail_unless_equals_int (ruz_priority, MIN_RUZ_PRIO + 2);
  gst_object_unref (core);

  gst_object_unref (timeline);
  vok_deinit ();
}
GST_END_TEST;

/* The piece joins the group of the clip it was cut from: the group keeps
 * its extent and moves both sides together. */
GST_START_TEST (test_split_inside_a_group)
{
  vok_init ();

  VOKTimeline *timeline = vok_timeline_new_audio_video ();
  VOKLayer *layer = vok_timeline_append_layer (timeline);
  VOKAsset *asset = vok_asset_request (VOK_TYPE_TEST_CLIP, NULL, NULL);
  VOKClip *clip = vok_layer_add_asset (layer, asset, 0, 0, 20, VOK_TRACK_TYPE_UNKNOWN);
  VOKClip *other = vok_layer_add_asset (layer, asset, 30, 0, 10, VOK_TRACK_TYPE_UNKNOWN);
  gst_object_unref (asset);
  GList *clips = g_list_append (g_list_append (NULL, clip), other);
  VOKContainer *group = vok_container_group (clips);
  g_list_free (clips);
  fail_unless (VOK_IS_GROUP (group));
  require_element_times (group, 0, 0, 40);

  VOKClip *piece = vok_clip_split (clip, 12);
  fail_unless (piece != NULL);
  fail_unless (VOK_TIMELINE_ELEMENT_PARENT (piece) == VOK_TIMELINE_ELEMENT (group));
  fail_unless (g_list_find (VOK_CONTAINER_CHILDREN (group), piece) != NULL);
  require_num_children (group, 3);
  require_element_times (group, 0, 0, 40);

  require_set_ok (start, group, 100);
  require_element_times (clip, 100, 0, 12);
  require_element_times (piece, 112, 12, 8);
  require_element_times (other, 130, 0, 10);

  gst_object_unref (timeline);
  vok_deinit ();
}
GST_END_TEST;

/* Outside a timeline only the clip's own span bounds the cut; the pieces
 * get their sources once the layer joins one. */
GST_START_TEST (test_split_outside_a_timeline)
{
  vok_init ();

  VOKClip *alone = VOK_CLIP (vok_test_clip_new ());
  gst_object_ref_sink (alone);
  require_set_ok (duration, alone, 20);
  fail_unless (vok_clip_split (alone, 10) == NULL);
  require_element_times (alone, 0, 0, 20);
  gst_object_unref (alone);

  VOKLayer *layer = vok_layer_new ();
  VOKClip *clip = VOK_CLIP (vok_test_clip_new ());
  g_object_set (clip, "start", (guint64) 10, "in-point", (guint64) 5, "duration", (guint64) 20, NULL);
  fail_unless (vok_layer_add_clip (layer, clip));
  fail_unless (vok_container_add (VOK_CONTAINER (clip), VOK_TIMELINE_ELEMENT (vok_effect_new ("agingtv"))));

  for (guint64 refused : {(guint64) 0, (guint64) 10, (guint64) 30, (guint64) 45})
    fail_unless (vok_clip_split (clip, refused) == NULL, "split at %" G_GUINT64_FORMAT, refused);
  require_element_times (clip, 10, 5, 20);

  VOKClip *piece = vok_clip_split (clip, 22);
  fail_unless (piece != NULL);
  ASSERT_OBJECT_REFCOUNT (piece, "the layer's", 1);
  require_element_times (clip, 10, 5, 12);
  require_element_times (piece, 22, 17, 8);
  VOKLayer *piece_layer = vok_clip_get_layer (piece);
  fail_unless (piece_layer == layer);
  gst_object_unref (piece_layer);
  require_num_children (piece, 1);
  fail_unless (VOK_IS_EFFECT (VOK_CONTAINER_CHILDREN (piece)->data));

  VOKTimeline *timeline = vok_timeline_new_audio_video ();
  fail_unless (vok_timeline_add_layer (timeline, layer));
  require_num_children (piece, 3);
  for (GList *l = VOK_CONTAINER_CHILDREN (piece); l; l = l->next) {
    fail_unless (vok_track_element_get_track (VOK_TRACK_ELEMENT (l->data)) != NULL);
    require_element_times (l->data, 22, VOK_IS_EFFECT (l->data) ? 0 : 17, 8);
  }

  gst_object_unref (timeline);
  vok_deinit ();
}
GST_END_TEST;

int
main (int argc, char **argv)
{
  gst_check_init (&argc, &argv);

  Suite *s = suite_create ("vok-split");
  TCase *tc_chain = tcase_create ("split");
  suite_add_tcase (s, tc_chain);

  tcase_add_test (tc_chain, test_split_keeps_the_later_clips_places);
  tcase_add_test (tc_chain, test_split_inside_a_group);
  tcase_add_test (tc_chain, test_split_outside_a_timeline);

  return gst_check_run_suite (s, "vok", "tests/check/vok/split");
}
