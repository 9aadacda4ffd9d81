/* The layer program: layer properties and how layer and clip priorities
 * reach the engine objects. */
#include "test-utils.h"

// Follows one clip from creation through joining a layer to its engine object, then changes the
// layer's priority three times. After each change the clip's own priority must stay 1 while the
// engine priority moves with the layer, so the two numbers must not be confused: the first counts
// within the layer, the second across the whole timeline.
GST_START_TEST (test_layer_properties)
{
  vok_init ();

  VOKTimeline *timeline = vok_timeline_new ();
  VOKLayer *layer = vok_timeline_append_layer (timeline);
  fail_unless (layer != NULL);
  fail_unless_equals_int (vok_layer_get_priority (layer), 0);
  // The layer's reference is no longer floating once the timeline has made and appended it. The
  // test therefore borrows this pointer and does not release the layer itself.
  fail_if (g_object_is_floating (layer));
  VOKLayer *layer1 = vok_timeline_append_layer (timeline);
  fail_unless (layer1 != NULL);
  fail_unless_equals_int (vok_layer_get_priority (layer1), 1);

  // The track joins the timeline before any clip joins a layer, so that the clip added further
  // down gets a track element in it. The lookup of that element depends on this order.
  VOKTrack *track = VOK_TRACK (vok_video_track_new ());
  fail_unless (track != NULL);
  fail_unless (vok_timeline_add_track (timeline, track));

  VOKClip *clip = VOK_CLIP (vok_test_clip_new ());
  fail_unless (clip != NULL);
  // The guint64 casts are required because g_object_set takes variable arguments and reads 64 bits
  // for each of these properties. A plain int literal would be passed with the wrong width and
  // could spoil the values read after it.
  g_object_set (clip, "start", (guint64) 42, "duration", (guint64) 51, "in-point", (guint64) 12, NULL);
  fail_unless_equals_uint64 (_START (clip), 42);
  fail_unless_equals_uint64 (_DURATION (clip), 51);
  fail_unless_equals_uint64 (_INPOINT (clip), 12);
  // Outside a layer the clip has priority 0. The same check after the add expects 1, so the layer
  // numbers its clips from 1.
  fail_unless_equals_uint64 (_PRIORITY (clip), 0);

  // A new clip carries a floating reference, and adding it to the layer sinks that reference. From
  // then on the layer keeps the clip alive and the test has no reference of its own to drop.
  fail_unless (g_object_is_floating (clip));
  fail_unless (vok_layer_add_clip (layer, clip));
  fail_if (g_object_is_floating (clip));

  // The element found here comes with a reference, which is given back before the clip is removed.
  // The times checked next show that joining the layer changes the priority and leaves start,
  // duration and in-point alone.
  VOKTrackElement *trackelement = vok_clip_find_track_element (clip, track, G_TYPE_NONE);
  fail_unless (trackelement != NULL);
  fail_unless_equals_uint64 (_START (clip), 42);
  fail_unless_equals_uint64 (_DURATION (clip), 51);
  fail_unless_equals_uint64 (_INPOINT (clip), 12);
  fail_unless_equals_uint64 (_PRIORITY (clip), 1);
  // The engine object is compared only after a commit, here and after every later priority change.
  // The clip's own values are read before it, since they do not wait for the commit.
  vok_timeline_commit (timeline);
  // The engine object repeats start 42, duration 51 and in-point 12. Its priority 3 is the clip's
  // 1 in layer 0 plus the offset that the next test writes as MIN_RUZ_PRIO, so the two tests agree
  // when that offset is 2.
  require_ruz_object (vok_track_element_get_ruzobject (trackelement), 42, 51, 12, 3, TRUE);

  // Moving the layer from priority 0 to 1 shifts the engine priority by one LAYER_HEIGHT, from 3
  // to LAYER_HEIGHT + 3. The property is a plain int, so this literal needs no cast.
  g_object_set (layer, "priority", 1, NULL);
  fail_unless_equals_int (vok_layer_get_priority (layer), 1);
  fail_unless_equals_uint64 (_PRIORITY (clip), 1);
  vok_timeline_commit (timeline);
  require_ruz_object (vok_track_element_get_ruzobject (trackelement), 42, 51, 12, LAYER_HEIGHT + 3, TRUE);

  // A priority far above the number of layers is accepted and kept as given, not reduced to the
  // next free place. The engine priority follows by the same rule: 31 * LAYER_HEIGHT + 3.
  g_object_set (layer, "priority", 31, NULL);
  fail_unless_equals_int (vok_layer_get_priority (layer), 31);
  fail_unless_equals_uint64 (_PRIORITY (clip), 1);
  vok_timeline_commit (timeline);
  require_ruz_object (vok_track_element_get_ruzobject (trackelement), 42, 51, 12, 31 * LAYER_HEIGHT + 3, TRUE);

  // Moving through the timeline, not through the property, must bring the layer back to 0 and the
  // engine priority back to 3, whatever value the layer had before.
  fail_unless (vok_timeline_move_layer (timeline, layer, 0));
  fail_unless_equals_int (vok_layer_get_priority (layer), 0);
  fail_unless_equals_uint64 (_PRIORITY (clip), 1);
  vok_timeline_commit (timeline);
  require_ruz_object (vok_track_element_get_ruzobject (trackelement), 42, 51, 12, 3, TRUE);

  // The reference from the lookup goes first, then the timeline is taken apart from the inside
  // out: clip from layer, track and layer from timeline. The pointers removed here are borrowed,
  // so they are not used again after their removal.
  gst_object_unref (trackelement);
  fail_unless (vok_layer_remove_clip (layer, clip));
  fail_unless (vok_timeline_remove_track (timeline, track));
  fail_unless (vok_timeline_remove_layer (timeline, layer));
  gst_object_unref (timeline);

  // The library is shut down only after the timeline and what it holds have been released. Every
  // test in this program keeps this order.
  vok_deinit ();
}
GST_END_TEST;

// Checks the engine priority as a sum: layer priority * LAYER_HEIGHT + MIN_RUZ_PRIO + the clip's
// priority in its layer. Three layers with one clip each are first reordered, which changes the
// layer part, and then two clips move to another layer, which changes both parts.
GST_START_TEST (test_layer_priorities)
{
  // g_object_get writes through these pointers with the property's own type, so the variables must
  // be guint to match it.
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
  // The clips lie end to end, at 0 to 10, 10 to 20 and 20 to 30. They start in different layers,
  // but all three end up in one, and without any overlap the later moves can be accepted.
  g_object_set (clip1, "start", (guint64) 0, "duration", (guint64) 10, NULL);
  g_object_set (clip2, "start", (guint64) 10, "duration", (guint64) 10, NULL);
  g_object_set (clip3, "start", (guint64) 20, "duration", (guint64) 10, NULL);

  // Each clip is looked up only after it has joined its layer, as its track element for the video
  // track is what the lookup returns. The three references are held to the end of the test.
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
  // The engine object is borrowed from the track element and is not released here. The same three
  // pointers are read again after the layer move and the clip moves, so each track element must
  // keep its engine object throughout.
  GstElement *ruzobj1 = vok_track_element_get_ruzobject (trackelement1);
  fail_unless (ruzobj1 != NULL);
  g_object_get (ruzobj1, "priority", &prio1, NULL);
  fail_unless_equals_int (prio1, 3);

  fail_unless_equals_int (_PRIORITY (clip2), 1);
  GstElement *ruzobj2 = vok_track_element_get_ruzobject (trackelement2);
  fail_unless (ruzobj2 != NULL);
  g_object_get (ruzobj2, "priority", &prio2, NULL);
  // Layer 1 with clip priority 1 gives 1 * LAYER_HEIGHT + MIN_RUZ_PRIO + 1. The band of
  // LAYER_HEIGHT values for each layer keeps all its clips apart from those of the next layer.
  fail_unless_equals_int (prio2, LAYER_HEIGHT + MIN_RUZ_PRIO + 1);

  fail_unless_equals_int (_PRIORITY (clip3), 1);
  GstElement *ruzobj3 = vok_track_element_get_ruzobject (trackelement3);
  fail_unless (ruzobj3 != NULL);
  g_object_get (ruzobj3, "priority", &prio3, NULL);
  fail_unless_equals_int (prio3, 2 * LAYER_HEIGHT + MIN_RUZ_PRIO + 1);

  // Taking the first layer to place 2 closes the gap behind it: layer2 goes from 1 to 0 and layer3
  // from 2 to 1. The priorities stay a run from 0 without duplicates.
  fail_unless (vok_timeline_move_layer (timeline, layer1, 2));
  vok_timeline_commit (timeline);

  fail_unless_equals_int (vok_layer_get_priority (layer1), 2);
  fail_unless_equals_int (vok_layer_get_priority (layer2), 0);
  fail_unless_equals_int (vok_layer_get_priority (layer3), 1);

  // The clips did not change layer, so their own priorities remain 1. Only the layer part of the
  // engine priority changes: clip1 goes up by two bands, clip2 and clip3 each go down by one.
  fail_unless_equals_int (_PRIORITY (clip1), 1);
  fail_unless_equals_int (_PRIORITY (clip2), 1);
  fail_unless_equals_int (_PRIORITY (clip3), 1);
  g_object_get (ruzobj1, "priority", &prio1, NULL);
  g_object_get (ruzobj2, "priority", &prio2, NULL);
  g_object_get (ruzobj3, "priority", &prio3, NULL);
  fail_unless_equals_int (prio1, 2 * LAYER_HEIGHT + MIN_RUZ_PRIO + 1);
  fail_unless_equals_int (prio2, MIN_RUZ_PRIO + 1);
  fail_unless_equals_int (prio3, LAYER_HEIGHT + MIN_RUZ_PRIO + 1);

  // layer1 now has priority 2, so both clips enter the highest band in use. They follow clip1 in
  // time and take the next priorities in the layer, 2 and 3, which gives the engine values 2 *
  // LAYER_HEIGHT + MIN_RUZ_PRIO + 2 and + 3.
  fail_unless (vok_clip_move_to_layer (clip2, layer1));
  fail_unless (vok_clip_move_to_layer (clip3, layer1));
  vok_timeline_commit (timeline);

  // The list belongs to the caller and holds a reference to each clip, so both are released
  // together. A layer without clips gives NULL, which is the empty GList and needs no release.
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

  // These references come from the lookups and are separate from those of the clips, so they must
  // be dropped here. Releasing the timeline alone would leave the track elements alive.
  gst_object_unref (trackelement1);
  gst_object_unref (trackelement2);
  gst_object_unref (trackelement3);
  gst_object_unref (timeline);

  vok_deinit ();
}
GST_END_TEST;

/* Layer metadata: one value of each type stored and read back, a read-only
 * registration, a stored marker list with its reference counts, the
 * serialisation of all metas into another layer, and the visitor. */

/* The clips of @layer in the layer's order, each with a reference. */
#define require_layer_length(layer, n)                   \
  G_STMT_START                                           \
  {                                                      \
    objects = vok_layer_get_clips (layer);               \
    fail_unless_equals_int (g_list_length (objects), n); \
  }                                                      \
  G_STMT_END

/* Elements @from to @to (counting from 1) of objects are transitions
 * spanning @start / @duration; the last becomes `transition`. */
#define require_transitions(from, to, start, duration)                       \
  G_STMT_START                                                               \
  {                                                                          \
    for (guint _k = (from); _k <= (to); _k++) {                              \
      transition = (VOKTimelineElement *) g_list_nth_data (objects, _k - 1); \
      require_type (transition, VOK_TYPE_TRANSITION_CLIP);                   \
      fail_unless_equals_uint64 (_START (transition), start);                \
      fail_unless_equals_uint64 (_DURATION (transition), duration);          \
    }                                                                        \
  }                                                                          \
  G_STMT_END

// Releases the list of the last query and then checks that `transition` is held by its layer and
// the timeline alone. The order matters, because a list containing the transition holds one more
// reference and the count would be 3. The macro needs `transition` to point at a living object,
// even when the list itself has no transition in it.
#define release_objects()                                       \
  G_STMT_START                                                  \
  {                                                             \
    g_list_free_full (objects, gst_object_unref);               \
    ASSERT_OBJECT_REFCOUNT (transition, "layer + timeline", 2); \
  }                                                             \
  G_STMT_END

// Compares start and duration and leaves the in-point out. The element expression is evaluated
// twice, so it should have no side effects.
#define require_times(element, start, duration)                \
  G_STMT_START                                                 \
  {                                                            \
    fail_unless_equals_uint64 (_START (element), start);       \
    fail_unless_equals_uint64 (_DURATION (element), duration); \
  }                                                            \
  G_STMT_END

// Works on the caller's variables src, src1, src2 and src3, which must all be set, and expects a
// duration of 1000 for each. It suits tests where clips are moved but not resized.
#define require_four_times(s0, s1, s2, s3) \
  G_STMT_START                             \
  {                                        \
    require_times (src, s0, 1000);         \
    require_times (src1, s1, 1000);        \
    require_times (src2, s2, 1000);        \
    require_times (src3, s3, 1000);        \
  }                                        \
  G_STMT_END

// The switch exists on the layer and on the timeline. Values set on the layers must survive being
// added to a timeline, and a later change on the timeline must overwrite the value of every layer,
// in both directions.
GST_START_TEST (test_timeline_auto_transition)
{
  VOKAsset *asset;
  VOKTimeline *timeline;
  VOKLayer *layer, *layer1, *layer2;

  vok_init ();

  asset = vok_asset_request (VOK_TYPE_TEST_CLIP, NULL, NULL);
  fail_unless (VOK_IS_ASSET (asset));
  gst_object_unref (asset);

  GST_DEBUG ("Create timeline");
  timeline = vok_timeline_new_audio_video ();
  require_type (timeline, VOK_TYPE_TIMELINE);

  GST_DEBUG ("Create layers");
  layer = vok_layer_new ();
  require_type (layer, VOK_TYPE_LAYER);
  layer1 = vok_layer_new ();
  require_type (layer1, VOK_TYPE_LAYER);
  layer2 = vok_layer_new ();
  require_type (layer2, VOK_TYPE_LAYER);

  GST_DEBUG ("Set auto-transition to the layers");
  // The layers are not in a timeline yet. The switch is set this early so that the checks after
  // the add show that joining a timeline does not reset it.
  vok_layer_set_auto_transition (layer, TRUE);
  vok_layer_set_auto_transition (layer1, TRUE);
  vok_layer_set_auto_transition (layer2, TRUE);

  GST_DEBUG ("Add layers to the timeline");
  vok_timeline_add_layer (timeline, layer);
  vok_timeline_add_layer (timeline, layer1);
  vok_timeline_add_layer (timeline, layer2);

  GST_DEBUG ("Check that auto-transition was properly set to the layers");
  fail_unless (vok_layer_get_auto_transition (layer));
  fail_unless (vok_layer_get_auto_transition (layer1));
  fail_unless (vok_layer_get_auto_transition (layer2));

  GST_DEBUG ("Set timeline auto-transition property to FALSE");
  // Each layer was switched on individually, and still the timeline's FALSE replaces all three
  // values. The second call with TRUE shows that the layers go on following the timeline
  // afterwards.
  vok_timeline_set_auto_transition (timeline, FALSE);

  GST_DEBUG ("Check that layers auto-transition has the same value as timeline");
  fail_if (vok_layer_get_auto_transition (layer));
  fail_if (vok_layer_get_auto_transition (layer1));
  fail_if (vok_layer_get_auto_transition (layer2));

  GST_DEBUG ("Set timeline auto-transition property to TRUE");
  vok_timeline_set_auto_transition (timeline, TRUE);

  GST_DEBUG ("Check that layers auto-transition has the same value as timeline");
  fail_unless (vok_layer_get_auto_transition (layer));
  fail_unless (vok_layer_get_auto_transition (layer1));
  fail_unless (vok_layer_get_auto_transition (layer2));

  gst_object_unref (timeline);

  vok_deinit ();
}
GST_END_TEST;

// Two overlapping clips in one layer get a transition for each of the two tracks, audio and video,
// covering exactly the overlap. The test moves the first clip toward and past the second, tries
// edits that must be refused, and adds a third clip. Overlap runs from the later start to the
// earlier end.
GST_START_TEST (test_single_layer_automatic_transition)
{
  VOKAsset *asset;
  VOKTimeline *timeline;
  VOKLayer *layer;
  VOKClip *src, *src1, *src2;
  VOKTimelineElement *transition = NULL;
  GList *objects;

  vok_init ();

  asset = vok_asset_request (VOK_TYPE_TEST_CLIP, NULL, NULL);
  fail_unless (VOK_IS_ASSET (asset));

  GST_DEBUG ("Create timeline");
  timeline = vok_timeline_new_audio_video ();
  require_type (timeline, VOK_TYPE_TIMELINE);
  GST_DEBUG ("Create first layer");
  layer = vok_layer_new ();
  require_type (layer, VOK_TYPE_LAYER);
  GST_DEBUG ("Add first layer to timeline");
  fail_unless (vok_timeline_add_layer (timeline, layer));
  GST_DEBUG ("Set auto transition to first layer");
  vok_layer_set_auto_transition (layer, TRUE);
  GST_DEBUG ("Check that auto-transition was properly set");
  fail_unless (vok_layer_get_auto_transition (layer));

  GST_DEBUG ("Adding assets to first layer");
  GST_DEBUG ("Adding clip from 0 -- 1000 to first layer");
  src = vok_layer_add_asset (layer, asset, 0, 0, 1000, VOK_TRACK_TYPE_UNKNOWN);
  fail_unless (VOK_IS_CLIP (src));
  // The message gives start and duration, not start and end. This clip covers 500 to 1500 and so
  // shares 500 to 1000 with src.
  GST_DEBUG ("Adding clip from 500 -- 1000 to first layer");
  src1 = vok_layer_add_asset (layer, asset, 500, 0, 1000, VOK_TRACK_TYPE_UNKNOWN);
  fail_unless (VOK_IS_CLIP (src1));

  GST_DEBUG ("Checking src timing values");
  require_times (src, 0, 1000);
  require_times (src1, 500, 1000);
  vok_timeline_commit (timeline);

  GST_DEBUG ("Checking that a transition has been added");
  // Four entries are two clips and two transitions, one for each track of the audio and video
  // timeline.
  require_layer_length (layer, 4);
  require_type (g_list_nth_data (objects, 0), VOK_TYPE_TEST_CLIP);
  // src starts at 0 and comes first. The transitions start at 500 like src1 but are listed before
  // it, so they are entries 2 and 3, lasting from 500 to the end of src at 1000.
  require_transitions (2, 3, 500, 500);
  release_objects ();

  GST_DEBUG ("Moving first source to 250");
  // src now covers 250 to 1250 and src1 still 500 to 1500. The overlap starts at 500 as before but
  // grows to 750, and the existing pair of transitions must show that without a commit.
  vok_timeline_element_set_start (VOK_TIMELINE_ELEMENT (src), 250);
  GST_DEBUG ("Checking src timing values");
  require_element_times (src, 250, 0, 1000);
  require_element_times (src1, 500, 0, 1000);
  require_layer_length (layer, 4);
  // Here the index counts from 0, unlike in require_transitions, so 1 and 2 are the second and
  // third entries.
  for (guint k = 1; k <= 2; k++) {
    require_type (g_list_nth_data (objects, k), VOK_TYPE_TRANSITION_CLIP);
    require_element_times (g_list_nth_data (objects, k), 500, 0, 750);
  }
  g_list_free_full (objects, gst_object_unref);

  /* Refused edits leave every time as it was. */
  fail_if (vok_timeline_element_set_start (VOK_TIMELINE_ELEMENT (src1), 250));
  // The edit before this one would give src1 the start of src, 250. This trim would cut src to 500
  // to 1250, starting together with src1 and lying wholly inside it. Neither layout leaves one
  // clip running into the other, as a transition needs.
  fail_if (vok_container_edit (VOK_CONTAINER (src), NULL, -1, VOK_EDIT_MODE_TRIM, VOK_EDGE_START, 500));
  require_element_times (src, 250, 0, 1000);
  require_element_times (src1, 500, 0, 1000);
  // The same trim through the element call instead of the container edit must be refused too, with
  // no part of it applied.
  fail_if (vok_timeline_element_trim (VOK_TIMELINE_ELEMENT (src), 500));
  require_element_times (src, 250, 0, 1000);
  require_element_times (src1, 500, 0, 1000);
  // Trimming to 750 would leave src at 750 to 1250, inside the 500 to 1500 of src1. The starts
  // differ this time, so it is the full cover and not only an equal start that is refused.
  fail_if (vok_timeline_element_trim (VOK_TIMELINE_ELEMENT (src), 750));
  require_element_times (src, 250, 0, 1000);
  require_element_times (src1, 500, 0, 1000);
  // At 500 with duration 1000, src would cover exactly the same span as src1.
  fail_if (vok_timeline_element_set_start (VOK_TIMELINE_ELEMENT (src), 500));
  require_element_times (src, 250, 0, 1000);
  require_element_times (src1, 500, 0, 1000);

  // A start of 600 is accepted because src, now 600 to 1600, ends after src1 again. The clips have
  // changed places: src1 is first, and the overlap runs from 600 to 1500, which is 900.
  vok_timeline_element_set_start (VOK_TIMELINE_ELEMENT (src), 600);
  require_element_times (src, 600, 0, 1000);
  require_element_times (src1, 500, 0, 1000);
  require_layer_length (layer, 4);
  require_type (g_list_nth_data (objects, 1), VOK_TYPE_TRANSITION_CLIP);
  require_element_times (g_list_nth_data (objects, 1), 600, 0, 900);
  g_list_free_full (objects, gst_object_unref);

  GST_DEBUG ("Adding asset to first layer");
  GST_DEBUG ("Adding clip from 1250 -- 1000 to first layer");
  // A clip from 1250 to 2250 would meet both src1, which ends at 1500, and src, which ends at
  // 1600. Three clips would overlap between 1250 and 1500, so the add returns NULL and the layer
  // stays as it was.
  fail_unless (vok_layer_add_asset (layer, asset, 1250, 0, 1000, VOK_TRACK_TYPE_UNKNOWN) == NULL);

  // Starting at 1500 is accepted: src1 ends exactly there, and touching is not overlapping. Only
  // src reaches further, to 1600, which leaves an overlap of 100.
  src2 = vok_layer_add_asset (layer, asset, 1500, 0, 500, VOK_TRACK_TYPE_UNKNOWN);
  require_type (src2, VOK_TYPE_TEST_CLIP);
  require_element_times (src, 600, 0, 1000);
  require_element_times (src1, 500, 0, 1000);
  require_element_times (src2, 1500, 0, 500);
  // Three clips and two pairs of transitions make seven. The order is src1, two transitions at
  // 600, src, two transitions at 1500, src2, so index 2 is the second of the first pair and index
  // 4 the first of the second pair.
  require_layer_length (layer, 7);
  require_type (g_list_nth_data (objects, 2), VOK_TYPE_TRANSITION_CLIP);
  require_element_times (g_list_nth_data (objects, 2), 600, 0, 900);
  require_type (g_list_nth_data (objects, 4), VOK_TYPE_TRANSITION_CLIP);
  require_element_times (g_list_nth_data (objects, 4), 1500, 0, 100);
  g_list_free_full (objects, gst_object_unref);

  gst_object_unref (timeline);
  gst_object_unref (asset);

  vok_deinit ();
}
GST_END_TEST;

// Overlapping clips are placed while automatic transitions are off, and one transition is added by
// hand. Switching the layer on must then fill in what is missing without doubling the one already
// there, and later moves must keep all of them in step.
GST_START_TEST (test_layer_activate_automatic_transition)
{
  VOKAsset *asset, *transition_asset;
  VOKTimeline *timeline;
  VOKLayer *layer;
  VOKClip *src, *src1, *src2, *src3;
  VOKTimelineElement *transition = NULL;
  GList *objects;

  vok_init ();

  asset = vok_asset_request (VOK_TYPE_TEST_CLIP, NULL, NULL);
  transition_asset = vok_asset_request (VOK_TYPE_TRANSITION_CLIP, "crossfade", NULL);
  fail_unless (VOK_IS_ASSET (asset));

  GST_DEBUG ("Create timeline");
  timeline = vok_timeline_new_audio_video ();
  require_type (timeline, VOK_TYPE_TIMELINE);
  GST_DEBUG ("Append a layer to the timeline");
  layer = vok_timeline_append_layer (timeline);
  require_type (layer, VOK_TYPE_LAYER);

  GST_DEBUG ("Adding clip from 0 -- 1000 to layer");
  src = vok_layer_add_asset (layer, asset, 0, 0, 1000, VOK_TRACK_TYPE_UNKNOWN);
  fail_unless (VOK_IS_CLIP (src));
  GST_DEBUG ("Adding clip from 500 -- 1000 to first layer");
  src1 = vok_layer_add_asset (layer, asset, 500, 0, 1000, VOK_TRACK_TYPE_UNKNOWN);
  fail_unless (VOK_IS_CLIP (src1));
  // This message and the next give start and end, unlike the two before them. The clip covers 1000
  // to 2000, overlaps src1 from 1000 to 1500 and only touches the end of src.
  GST_DEBUG ("Adding clip from 1000 -- 2000 to layer");
  src2 = vok_layer_add_asset (layer, asset, 1000, 0, 1000, VOK_TRACK_TYPE_UNKNOWN);
  fail_unless (VOK_IS_CLIP (src2));
  GST_DEBUG ("Adding clip from 2000 -- 2500 to layer");
  src3 = vok_layer_add_asset (layer, asset, 2000, 0, 500, VOK_TRACK_TYPE_UNKNOWN);
  fail_unless (VOK_IS_CLIP (src3));

  GST_DEBUG ("Checking src timing values");
  require_times (src, 0, 1000);
  require_times (src1, 500, 1000);
  require_times (src2, 1000, 1000);
  require_times (src3, 2000, 500);

  GST_DEBUG ("Checking that no transition has been added");
  // Two pairs of clips overlap already, yet the layer holds just the four clips, because the
  // switch is still off.
  require_layer_length (layer, 4);
  require_type (g_list_nth_data (objects, 0), VOK_TYPE_TEST_CLIP);
  g_list_free_full (objects, gst_object_unref);

  GST_DEBUG ("Adding transition from 1000 -- 1500 to layer");
  // The transition is restricted to video, so it has a single child and covers the overlap of src1
  // and src2 in one of the two tracks. The audio track still lacks its transition there.
  transition = VOK_TIMELINE_ELEMENT (vok_layer_add_asset (layer, transition_asset, 1000, 0, 500, VOK_TRACK_TYPE_VIDEO));
  g_object_unref (transition_asset);
  fail_unless (VOK_IS_TRANSITION_CLIP (transition));
  // This list belongs to the transition and is only borrowed, so it is not freed. The next
  // require_layer_length overwrites the variable with a list that the test does own.
  objects = VOK_CONTAINER_CHILDREN (transition);
  fail_unless_equals_int (g_list_length (objects), 1);

  GST_DEBUG ("Checking the transitions");
  require_layer_length (layer, 5);
  require_type (g_list_nth_data (objects, 1), VOK_TYPE_TEST_CLIP);
  // The transition and src2 both start at 1000, and the transition is listed first. The full order
  // is src, src1, transition, src2, src3.
  require_type (g_list_nth_data (objects, 2), VOK_TYPE_TRANSITION_CLIP);
  require_type (g_list_nth_data (objects, 3), VOK_TYPE_TEST_CLIP);
  require_type (g_list_nth_data (objects, 4), VOK_TYPE_TEST_CLIP);
  g_list_free_full (objects, gst_object_unref);

  // Switching on adds three transitions to the five entries: two for src and src1, and one for
  // src1 and src2, where video already has its own. src3 starts at 2000, just where src2 ends, and
  // gets none.
  vok_layer_set_auto_transition (layer, TRUE);
  require_layer_length (layer, 8);
  require_times (src, 0, 1000);
  require_times (src1, 500, 1000);
  require_times (src2, 1000, 1000);
  require_times (src3, 2000, 500);

  GST_DEBUG ("Checking transitions");
  fail_unless (g_list_nth_data (objects, 0) == src);
  require_transitions (2, 3, 500, 500);
  fail_unless (g_list_nth_data (objects, 3) == src1);
  require_transitions (5, 6, 1000, 500);
  fail_unless (g_list_nth_data (objects, 6) == src2);
  fail_unless (g_list_nth_data (objects, 7) == src3);
  release_objects ();

  GST_DEBUG ("Moving src2 to 1200, check everything updates properly");
  // src2 now covers 1200 to 2200. Its overlap with src1 shrinks to 1200 to 1500, which is 300, and
  // a new one with src3 appears from 2000 to 2200, which is 200. Four clips and three pairs of
  // transitions give ten entries.
  vok_timeline_element_set_start (VOK_TIMELINE_ELEMENT (src2), 1200);
  vok_timeline_commit (timeline);
  require_layer_length (layer, 10);
  require_times (src, 0, 1000);
  require_times (src1, 500, 1000);
  require_times (src2, 1200, 1000);
  require_times (src3, 2000, 500);

  GST_DEBUG ("Checking transitions");
  fail_unless (g_list_nth_data (objects, 0) == src);
  require_transitions (2, 3, 500, 500);
  fail_unless (g_list_nth_data (objects, 3) == src1);
  require_transitions (5, 6, 1200, 300);
  fail_unless (g_list_nth_data (objects, 6) == src2);
  require_transitions (8, 9, 2000, 200);
  fail_unless (g_list_nth_data (objects, 9) == src3);
  release_objects ();

  gst_object_unref (timeline);
  gst_object_unref (asset);

  vok_deinit ();
}
GST_END_TEST;

// Transitions belong to a layer: each of the two layers has its own switch, and clips in different
// layers may overlap in time without one. The test then shows transitions made, removed and moved
// as clips are shifted, change layer, and are edited in normal and ripple mode, with the other
// layer checked after most steps.
GST_START_TEST (test_multi_layer_automatic_transition)
{
  VOKAsset *asset;
  VOKTimeline *timeline;
  VOKLayer *layer, *layer1;
  VOKClip *src, *src1, *src2, *src3;
  VOKTimelineElement *transition = NULL;
  GList *objects;

  vok_init ();

  asset = vok_asset_request (VOK_TYPE_TEST_CLIP, NULL, NULL);
  fail_unless (VOK_IS_ASSET (asset));

  GST_DEBUG ("Create timeline");
  timeline = vok_timeline_new_audio_video ();
  require_type (timeline, VOK_TYPE_TIMELINE);
  GST_DEBUG ("Create first layer");
  layer = vok_layer_new ();
  require_type (layer, VOK_TYPE_LAYER);
  GST_DEBUG ("Add first layer to timeline");
  fail_unless (vok_timeline_add_layer (timeline, layer));
  GST_DEBUG ("Append a new layer to the timeline");
  layer1 = vok_timeline_append_layer (timeline);
  require_type (layer1, VOK_TYPE_LAYER);
  GST_DEBUG ("Set auto transition to first layer");
  vok_layer_set_auto_transition (layer, TRUE);
  GST_DEBUG ("Check that auto-transition was properly set");
  fail_unless (vok_layer_get_auto_transition (layer));
  // The switch was set on the first layer alone, and the appended layer must still be off.
  fail_if (vok_layer_get_auto_transition (layer1));

  GST_DEBUG ("Adding assets to first layer");
  GST_DEBUG ("Adding clip from 0 -- 1000 to first layer");
  src = vok_layer_add_asset (layer, asset, 0, 0, 1000, VOK_TRACK_TYPE_UNKNOWN);
  fail_unless (VOK_IS_CLIP (src));
  GST_DEBUG ("Adding clip from 500 -- 1000 to first layer");
  src1 = vok_layer_add_asset (layer, asset, 500, 0, 1000, VOK_TRACK_TYPE_UNKNOWN);
  vok_timeline_commit (timeline);
  fail_unless (VOK_IS_CLIP (src1));

  GST_DEBUG ("Checking src timing values");
  require_times (src, 0, 1000);
  require_times (src1, 500, 1000);
  GST_DEBUG ("Checking that a transition has been added");
  require_layer_length (layer, 4);
  require_type (objects->data, VOK_TYPE_TEST_CLIP);
  require_transitions (2, 3, 500, 500);
  release_objects ();

  /* The second layer has no automatic transitions yet. */
  src2 = vok_layer_add_asset (layer1, asset, 0, 0, 1000, VOK_TRACK_TYPE_UNKNOWN);
  GST_DEBUG ("Adding clip 3 from 500 -- 1000 to second layer");
  src3 = vok_layer_add_asset (layer1, asset, 500, 0, 1000, VOK_TRACK_TYPE_UNKNOWN);
  require_type (src3, VOK_TYPE_TEST_CLIP);
  GST_DEBUG ("Checking src timing values");
  // Both layers now hold the same arrangement, 0 to 1000 and 500 to 1500. The first keeps its two
  // transitions, while the second has just its two clips.
  require_four_times (0, 500, 0, 500);
  GST_DEBUG ("Checking transitions on first layer");
  require_layer_length (layer, 4);
  require_type (objects->data, VOK_TYPE_TEST_CLIP);
  require_transitions (2, 3, 500, 500);
  release_objects ();
  GST_DEBUG ("Checking transitions on second layer");
  objects = vok_layer_get_clips (layer1);
  fail_unless_equals_int (g_list_length (objects), 2);
  fail_unless (objects->data == src2);
  fail_unless (objects->next->data == src3);
  g_list_free_full (objects, gst_object_unref);

  GST_DEBUG ("Set auto transition to second layer, a new transition should be added");
  // Switching on works on clips that are already there: the overlap from 500 to 1000 gets its two
  // transitions at once, without moving a clip.
  vok_layer_set_auto_transition (layer1, TRUE);
  GST_DEBUG ("Checking src timing values");
  require_four_times (0, 500, 0, 500);
  GST_DEBUG ("Checking transitions on first layer");
  require_layer_length (layer, 4);
  require_type (objects->data, VOK_TYPE_TEST_CLIP);
  require_transitions (2, 3, 500, 500);
  release_objects ();
  GST_DEBUG ("Checking transitions has been added on second layer");
  require_layer_length (layer1, 4);
  require_type (objects->data, VOK_TYPE_TEST_CLIP);
  require_transitions (2, 3, 500, 500);
  release_objects ();

  GST_DEBUG ("Moving src3 to 1000. should remove transition");
  // src3 now starts at 1000, where src2 ends. The overlap has shrunk to nothing, so both
  // transitions must leave the layer, not remain with zero duration.
  vok_timeline_element_set_start (VOK_TIMELINE_ELEMENT (src3), 1000);
  GST_DEBUG ("Checking src timing values");
  require_four_times (0, 500, 0, 1000);
  GST_DEBUG ("Checking transitions on first layer");
  require_layer_length (layer, 4);
  require_type (objects->data, VOK_TYPE_TEST_CLIP);
  require_transitions (2, 3, 500, 500);
  release_objects ();
  GST_DEBUG ("Checking transitions has been removed on second layer");
  objects = vok_layer_get_clips (layer1);
  fail_unless_equals_int (g_list_length (objects), 2);
  fail_unless (objects->data == src2);
  fail_unless (objects->next->data == src3);
  // This list has no transition in it. `transition` still points at the last one seen in the first
  // layer, so the macro checks that changes in the second layer left its reference count alone.
  release_objects ();

  GST_DEBUG ("Moving src3 to first layer, should add a transition");
  // The move keeps the start at 1000. In the first layer src3 then meets src1, which ends at 1500,
  // giving a pair of transitions of 500, while src ends at 1000 and only touches it.
  vok_clip_move_to_layer (src3, layer);
  GST_DEBUG ("Checking src timing values");
  require_four_times (0, 500, 0, 1000);
  GST_DEBUG ("Checking transitions on first layer");
  require_layer_length (layer, 7);
  fail_unless (objects->data == src);
  require_transitions (2, 3, 500, 500);
  fail_unless (g_list_nth_data (objects, 3) == src1);
  require_transitions (5, 6, 1000, 500);
  fail_unless (g_list_nth_data (objects, 6) == src3);
  release_objects ();
  GST_DEBUG ("Checking second layer");
  objects = vok_layer_get_clips (layer1);
  fail_unless_equals_int (g_list_length (objects), 1);
  fail_unless (objects->data == src2);
  release_objects ();

  /* src would start together with src2. */
  fail_if (vok_clip_move_to_layer (src, layer1));
  GST_DEBUG ("Checking src timing values");
  require_four_times (0, 500, 0, 1000);
  GST_DEBUG ("Checking transitions on first layer");
  // Seven entries show that the refused move did not take src out of its old layer on the way, nor
  // drop its transitions.
  require_layer_length (layer, 7);
  release_objects ();

  GST_DEBUG ("Edit src to first layer start=1500");
  // The third argument is the priority of the target layer, 0 for the first. src goes to 1500 to
  // 2500, past both other clips: its overlap with src1 ends, and a new one with src3 runs from
  // 1500 to 2000.
  vok_container_edit (VOK_CONTAINER (src), NULL, 0, VOK_EDIT_MODE_NORMAL, VOK_EDGE_NONE, 1500);
  GST_DEBUG ("Checking src timing values");
  require_four_times (1500, 500, 0, 1000);
  GST_DEBUG ("Checking transitions on first layer");
  require_layer_length (layer, 7);
  // The order follows the new starts: src1 at 500, src3 at 1000, src at 1500. The pair for src1
  // and src3 is unaffected by the edit.
  fail_unless (objects->data == src1);
  require_transitions (2, 3, 1000, 500);
  fail_unless (g_list_nth_data (objects, 3) == src3);
  require_transitions (5, 6, 1500, 500);
  fail_unless (g_list_nth_data (objects, 6) == src);
  release_objects ();
  GST_DEBUG ("Checking second layer");
  require_layer_length (layer1, 1);
  require_type (objects->data, VOK_TYPE_TEST_CLIP);
  release_objects ();

  /* src3 and src start after src1 in its layer; src2 stays. */
  GST_DEBUG ("Ripple src1 to 700");
  // src1 moves from 500 to 700, and the same 200 is added to src3, from 1000 to 1200, and to src,
  // from 1500 to 1700. As all three shift together, both overlaps keep their length of 500 and
  // only their starts change.
  vok_container_edit (VOK_CONTAINER (src1), NULL, 0, VOK_EDIT_MODE_RIPPLE, VOK_EDGE_NONE, 700);
  GST_DEBUG ("Checking src timing values");
  require_four_times (1700, 700, 0, 1200);
  GST_DEBUG ("Checking transitions on first layer");
  require_layer_length (layer, 7);
  fail_unless (objects->data == src1);
  require_transitions (2, 3, 1200, 500);
  fail_unless (g_list_nth_data (objects, 3) == src3);
  require_transitions (5, 6, 1700, 500);
  fail_unless (g_list_nth_data (objects, 6) == src);
  release_objects ();
  GST_DEBUG ("Checking second layer");
  require_layer_length (layer1, 1);
  require_type (objects->data, VOK_TYPE_TEST_CLIP);
  release_objects ();

  gst_object_unref (timeline);
  gst_object_unref (asset);

  vok_deinit ();
}
GST_END_TEST;

// The string returned is owned by the layer's metadata. It is declared const and is not freed, and
// it is read before the timeline, which keeps the layer alive, is released.
GST_START_TEST (test_layer_meta_string)
{
  VOKTimeline *timeline;
  VOKLayer *layer;
  const gchar *result;

  vok_init ();

  timeline = vok_timeline_new_audio_video ();
  layer = vok_layer_new ();
  vok_timeline_add_layer (timeline, layer);

  vok_meta_container_set_string (VOK_META_CONTAINER (layer), "vok-test", "blub");

  fail_unless ((result = vok_meta_container_get_string (VOK_META_CONTAINER (layer), "vok-test")) != NULL);
  fail_unless (g_strcmp0 (result, "blub") == 0);

  gst_object_unref (timeline);

  vok_deinit ();
}
GST_END_TEST;

// The return value says whether the key was found with this type, and the value itself arrives
// through the pointer. `result` has no initial value, so the return must be checked before it is
// read.
GST_START_TEST (test_layer_meta_boolean)
{
  VOKTimeline *timeline;
  VOKLayer *layer;
  gboolean result;

  vok_init ();

  timeline = vok_timeline_new_audio_video ();
  layer = vok_layer_new ();
  vok_timeline_add_layer (timeline, layer);

  vok_meta_container_set_boolean (VOK_META_CONTAINER (layer), "vok-test", TRUE);

  fail_unless (vok_meta_container_get_boolean (VOK_META_CONTAINER (layer), "vok-test", &result));
  fail_unless (result);

  gst_object_unref (timeline);

  vok_deinit ();
}
GST_END_TEST;

// The setter has a full prototype, so the literal is converted to the parameter type. No cast is
// needed here, unlike in the g_object_set calls above.
GST_START_TEST (test_layer_meta_int)
{
  VOKTimeline *timeline;
  VOKLayer *layer;
  gint result;

  vok_init ();

  timeline = vok_timeline_new_audio_video ();
  layer = vok_layer_new ();
  vok_timeline_add_layer (timeline, layer);

  vok_meta_container_set_int (VOK_META_CONTAINER (layer), "vok-test", 1234);

  fail_unless (vok_meta_container_get_int (VOK_META_CONTAINER (layer), "vok-test", &result));
  fail_unless_equals_int (result, 1234);

  gst_object_unref (timeline);

  vok_deinit ();
}
GST_END_TEST;

// Same round trip with an unsigned value. The key is the one the other tests use, which does not
// clash because each test makes a new layer.
GST_START_TEST (test_layer_meta_uint)
{
  VOKTimeline *timeline;
  VOKLayer *layer;
  guint result;

  vok_init ();

  timeline = vok_timeline_new_audio_video ();
  layer = vok_layer_new ();
  vok_timeline_add_layer (timeline, layer);

  vok_meta_container_set_uint (VOK_META_CONTAINER (layer), "vok-test", 42);

  fail_unless (vok_meta_container_get_uint (VOK_META_CONTAINER (layer), "vok-test", &result));
  fail_unless_equals_int (result, 42);

  gst_object_unref (timeline);

  vok_deinit ();
}
GST_END_TEST;

// The out variable must have exactly the width that the getter writes, 64 bits here. A gint in its
// place would be overrun.
GST_START_TEST (test_layer_meta_int64)
{
  VOKTimeline *timeline;
  VOKLayer *layer;
  gint64 result;

  vok_init ();

  timeline = vok_timeline_new_audio_video ();
  layer = vok_layer_new ();
  vok_timeline_add_layer (timeline, layer);

  vok_meta_container_set_int64 (VOK_META_CONTAINER (layer), "vok-test", 1234);

  fail_unless (vok_meta_container_get_int64 (VOK_META_CONTAINER (layer), "vok-test", &result));
  fail_unless_equals_int64 (result, 1234);

  gst_object_unref (timeline);

  vok_deinit ();
}
GST_END_TEST;

// Uses the unsigned 64-bit comparison, so that both sides keep their full width.
GST_START_TEST (test_layer_meta_uint64)
{
  VOKTimeline *timeline;
  VOKLayer *layer;
  guint64 result;

  vok_init ();

  timeline = vok_timeline_new_audio_video ();
  layer = vok_layer_new ();
  vok_timeline_add_layer (timeline, layer);

  vok_meta_container_set_uint64 (VOK_META_CONTAINER (layer), "vok-test", 42);

  fail_unless (vok_meta_container_get_uint64 (VOK_META_CONTAINER (layer), "vok-test", &result));
  fail_unless_equals_uint64 (result, 42);

  gst_object_unref (timeline);

  vok_deinit ();
}
GST_END_TEST;

GST_START_TEST (test_layer_meta_float)
{
  VOKTimeline *timeline;
  VOKLayer *layer;
  gfloat result;

  vok_init ();

  timeline = vok_timeline_new_audio_video ();
  layer = vok_layer_new ();
  vok_timeline_add_layer (timeline, layer);

  fail_unless (vok_meta_container_set_float (VOK_META_CONTAINER (layer), "vok-test", 23.456f) == TRUE);

  fail_unless (vok_meta_container_get_float (VOK_META_CONTAINER (layer), "vok-test", &result));
  // The expected value is the float constant widened to double, not 23.456 itself. The nearest
  // float lies about 0.0000006 below 23.456, which is more than the tolerance of 0.0000001, so
  // comparing with the double constant would fail even for a perfect round trip.
  fail_unless (fabs ((gdouble) result - (gdouble) 23.456f) < 0.0000001);

  gst_object_unref (timeline);

  vok_deinit ();
}
GST_END_TEST;

GST_START_TEST (test_layer_meta_double)
{
  VOKTimeline *timeline;
  VOKLayer *layer;
  gdouble result;

  vok_init ();

  timeline = vok_timeline_new_audio_video ();
  layer = vok_layer_new ();
  vok_timeline_add_layer (timeline, layer);

  vok_meta_container_set_double (VOK_META_CONTAINER (layer), "vok-test", 23.456);

  fail_unless (vok_meta_container_get_double (VOK_META_CONTAINER (layer), "vok-test", &result));
  // Exact equality is justified here: the same double goes in and comes out with no conversion
  // between.
  fail_unless (result == 23.456);
  fail_unless (fabs (result - 23.456) < 0.0000001);

  gst_object_unref (timeline);

  vok_deinit ();
}
GST_END_TEST;

GST_START_TEST (test_layer_meta_date)
{
  VOKTimeline *timeline;
  VOKLayer *layer;
  GDate *input;
  GDate *result = NULL;

  vok_init ();

  timeline = vok_timeline_new_audio_video ();
  layer = vok_layer_new ();
  vok_timeline_add_layer (timeline, layer);

  // C++ does not convert an int to an enum by itself, hence the cast for the month. The date is 1
  // January 2012.
  input = g_date_new_dmy (1, (GDateMonth) 1, 2012);

  vok_meta_container_set_date (VOK_META_CONTAINER (layer), "vok-test", input);

  fail_unless (vok_meta_container_get_date (VOK_META_CONTAINER (layer), "vok-test", &result));
  fail_unless (g_date_compare (result, input) == 0);

  // Both dates belong to the test. Setting the meta leaves `input` with the caller, and the getter
  // hands out a date that the caller must free.
  g_date_free (input);
  g_date_free (result);

  gst_object_unref (timeline);

  vok_deinit ();
}
GST_END_TEST;

GST_START_TEST (test_layer_meta_date_time)
{
  VOKTimeline *timeline;
  VOKLayer *layer;
  GstDateTime *input;
  GstDateTime *result = NULL;

  vok_init ();

  timeline = vok_timeline_new_audio_video ();
  layer = vok_layer_new ();
  vok_timeline_add_layer (timeline, layer);

  // The epoch value is turned into local time, so day and hour depend on the time zone of the
  // machine. The checks therefore compare the stored object with `input` and not with fixed
  // numbers.
  input = gst_date_time_new_from_unix_epoch_local_time (123456789);

  fail_unless (vok_meta_container_set_date_time (VOK_META_CONTAINER (layer), "vok-test", input));

  fail_unless (vok_meta_container_get_date_time (VOK_META_CONTAINER (layer), "vok-test", &result));
  fail_unless (result != NULL);
  fail_unless (gst_date_time_get_day (input) == gst_date_time_get_day (result));
  fail_unless (gst_date_time_get_hour (input) == gst_date_time_get_hour (result));

  // GstDateTime is reference counted: one reference comes from creating `input` and one from the
  // getter, and each is dropped once.
  gst_date_time_unref (input);
  gst_date_time_unref (result);

  gst_object_unref (timeline);

  vok_deinit ();
}
GST_END_TEST;

// Stores a value through the generic call, which takes any GValue instead of one fixed type. The
// result is a const pointer into the metadata and is not unset, while `data` is the test's own and
// must be.
GST_START_TEST (test_layer_meta_value)
{
  VOKTimeline *timeline;
  VOKLayer *layer;
  GValue data = G_VALUE_INIT;
  const GValue *result;

  vok_init ();

  timeline = vok_timeline_new_audio_video ();
  layer = vok_layer_new ();
  vok_timeline_add_layer (timeline, layer);

  // A GValue has to start zeroed and be given its type before a value is set. Setting the string
  // copies it, and g_value_unset frees that copy later.
  g_value_init (&data, G_TYPE_STRING);
  g_value_set_string (&data, "Hello world!");

  vok_meta_container_set_meta (VOK_META_CONTAINER (layer), "vok-test-value", &data);

  result = vok_meta_container_get_meta (VOK_META_CONTAINER (layer), "vok-test-value");
  fail_unless (g_strcmp0 (g_value_get_string (result), "Hello world!") == 0);

  g_value_unset (&data);

  gst_object_unref (timeline);

  vok_deinit ();
}
GST_END_TEST;

// Covers two things: who holds a reference to a marker list at each step, and whether a list
// nested in the metadata survives being written to text and read into another layer.
GST_START_TEST (test_layer_meta_marker_list)
{
  VOKTimeline *timeline;
  VOKLayer *layer, *layer2;
  VOKMarkerList *mlist, *mlist2;
  VOKMarker *marker;
  gchar *metas1, *metas2;

  vok_init ();

  timeline = vok_timeline_new_audio_video ();
  layer = vok_layer_new ();
  vok_timeline_add_layer (timeline, layer);
  layer2 = vok_layer_new ();
  vok_timeline_add_layer (timeline, layer2);

  mlist = vok_marker_list_new ();
  // The marker is borrowed from the list, so the variable can be reused for the second one without
  // a release.
  marker = vok_marker_list_add (mlist, 42);
  vok_meta_container_set_string (VOK_META_CONTAINER (marker), "bar", "baz");
  marker = vok_marker_list_add (mlist, 84);
  // The tab, the quote and the semicolon are characters that a text format has to escape. They are
  // here so that the round trip through a string fails if any of them is mishandled.
  vok_meta_container_set_string (VOK_META_CONTAINER (marker), "lorem", "ip\tsu\"m;");

  ASSERT_OBJECT_REFCOUNT (mlist, "local ref", 1);

  fail_unless (vok_meta_container_set_marker_list (VOK_META_CONTAINER (layer), "foo", mlist));

  ASSERT_OBJECT_REFCOUNT (mlist, "GstStructure + local ref", 2);

  // The getter returns the stored object itself, not a copy, and adds a reference for the caller.
  // That makes three: the metadata, the getter's and the one from creation.
  mlist2 = vok_meta_container_get_marker_list (VOK_META_CONTAINER (layer), "foo");

  fail_unless (mlist == mlist2);
  ASSERT_OBJECT_REFCOUNT (mlist, "GstStructure + getter + local ref", 3);

  // mlist and mlist2 are the same object, so giving up one reference leaves both names usable. The
  // remaining local one is dropped through mlist2 at the end.
  g_object_unref (mlist);

  ASSERT_OBJECT_REFCOUNT (mlist, "GstStructure + local ref", 2);

  // The metas go from the first layer to text, into the second layer and back to text. Equal
  // strings mean that nothing was lost or changed, including the markers' positions and their own
  // metas. Both strings are newly allocated and are freed by the test.
  metas1 = vok_meta_container_metas_to_string (VOK_META_CONTAINER (layer));
  vok_meta_container_add_metas_from_string (VOK_META_CONTAINER (layer2), metas1);
  metas2 = vok_meta_container_metas_to_string (VOK_META_CONTAINER (layer2));

  fail_unless_equals_string (metas1, metas2);
  g_free (metas1);
  g_free (metas2);

  // Setting NULL is the way to remove the list. The metadata drops its reference, and the count
  // falls from 2 to 1.
  fail_unless (vok_meta_container_set_marker_list (VOK_META_CONTAINER (layer), "foo", NULL));

  ASSERT_OBJECT_REFCOUNT (mlist, "local ref", 1);

  g_object_unref (mlist2);
  gst_object_unref (timeline);

  vok_deinit ();
}
GST_END_TEST;

GST_START_TEST (test_layer_meta_register)
{
  VOKTimeline *timeline;
  VOKLayer *layer;
  const gchar *result;

  vok_init ();

  timeline = vok_timeline_new_audio_video ();
  layer = vok_layer_new ();
  vok_timeline_add_layer (timeline, layer);

  // Registering sets the first value and fixes the permission at the same time. With
  // VOK_META_READABLE and no write flag, later setters are refused.
  fail_unless (vok_meta_container_register_meta_string (VOK_META_CONTAINER (layer), VOK_META_READABLE, "vok-test-value",
      "Hello world!"));

  result = vok_meta_container_get_string (VOK_META_CONTAINER (layer), "vok-test-value");
  fail_unless (g_strcmp0 (result, "Hello world!") == 0);

  fail_if (vok_meta_container_set_int (VOK_META_CONTAINER (layer), "vok-test-value", 123456));

  // The string is fetched again instead of reusing the earlier pointer, to see what the metadata
  // holds after the refused write.
  result = vok_meta_container_get_string (VOK_META_CONTAINER (layer), "vok-test-value");
  fail_unless (g_strcmp0 (result, "Hello world!") == 0);

  gst_object_unref (timeline);

  vok_deinit ();
}
GST_END_TEST;

// Called once for each meta visited, and fails the test on an unexpected key. "volume" is allowed
// although the test does not set it, so a layer that carries such a meta passes. The callback does
// not count its calls.
static void
test_foreach (const VOKMetaContainer *container, const gchar *key, const GValue *value, gpointer user_data)
{
  fail_unless (
      (0 == g_strcmp0 (key, "some-string")) || (0 == g_strcmp0 (key, "some-int")) || (0 == g_strcmp0 (key, "volume")));
}

GST_START_TEST (test_layer_meta_foreach)
{
  VOKTimeline *timeline;
  VOKLayer *layer;

  vok_init ();

  timeline = vok_timeline_new_audio_video ();
  layer = vok_layer_new ();
  vok_timeline_add_layer (timeline, layer);

  vok_meta_container_set_string (VOK_META_CONTAINER (layer), "some-string", "some-content");
  vok_meta_container_set_int (VOK_META_CONTAINER (layer), "some-int", 123456);

  // The checks happen inside the callback, so nothing is compared after this call. The last
  // argument is user data, which the callback does not read.
  vok_meta_container_foreach (VOK_META_CONTAINER (layer), test_foreach, NULL);

  gst_object_unref (timeline);

  vok_deinit ();
}
GST_END_TEST;

/* The clips of the layer overlapping [@start, @end), in start order. */
#define require_clips_in_interval(layer, start, end, ...)                \
  G_STMT_START                                                           \
  {                                                                      \
    VOKClip *_expected[] = {__VA_ARGS__};                                \
    GList *_found = vok_layer_get_clips_in_interval (layer, start, end); \
    guint _n = 0;                                                        \
    for (guint _i = 0; _i < G_N_ELEMENTS (_expected); _i++)              \
      _n += _expected[_i] != NULL;                                       \
    fail_unless_equals_int (g_list_length (_found), _n);                 \
    for (guint _i = 0; _i < _n; _i++)                                    \
      fail_unless (g_list_nth_data (_found, _i) == _expected[_i]);       \
    g_list_free_full (_found, gst_object_unref);                         \
  }                                                                      \
  G_STMT_END

// The interval includes its start and excludes its end, and a clip is found if any part of it lies
// inside. The first part tests the limits around one clip, the second the order of several.
GST_START_TEST (test_layer_get_clips_in_interval)
{
  vok_init ();

  VOKTimeline *timeline = vok_timeline_new_audio_video ();
  VOKLayer *layer = vok_layer_new ();
  vok_timeline_add_layer (timeline, layer);

  VOKClip *clip = VOK_CLIP (vok_test_clip_new ());
  fail_unless (clip != NULL);
  g_object_set (clip, "start", (guint64) 10, "duration", (guint64) 30, NULL);
  fail_unless_equals_uint64 (_START (clip), 10);
  fail_unless_equals_uint64 (_DURATION (clip), 30);
  vok_layer_add_clip (layer, clip);

  // The clip covers 10 to 40. {0, 11} and {39, 50} share a single unit with it and must find it,
  // while {0, 10} stops where it begins and {40, 50} begins where it has ended. The others cover
  // it partly, exactly or with room to spare, or lie inside it.
  const struct {
    GstClockTime start, end;
    gboolean found;
  } queries[] = {
      {0, 30, TRUE},
      {0, 11, TRUE},
      {30, 50, TRUE},
      {39, 50, TRUE},
      {10, 40, TRUE},
      {0, 50, TRUE},
      {20, 30, TRUE},
      {0, 10, FALSE},
      {40, 50, FALSE},
  };
  // For a query that should find nothing, NULL is passed as the single expected clip. The macro
  // does not count it, so it requires an empty list.
  for (const auto &query : queries)
    require_clips_in_interval (layer, query.start, query.end, query.found ? clip : NULL);

  VOKClip *clip2 = VOK_CLIP (vok_test_clip_new ());
  fail_unless (clip2 != NULL);
  g_object_set (clip2, "start", (guint64) 50, "duration", (guint64) 10, NULL);
  fail_unless_equals_uint64 (_START (clip2), 50);
  fail_unless_equals_uint64 (_DURATION (clip2), 10);
  vok_layer_add_clip (layer, clip2);
  // This clip is added last but starts first, at 0. The next query must list it first, which shows
  // that the result follows the start times and not the order of adding.
  VOKClip *clip3 = VOK_CLIP (vok_test_clip_new ());
  fail_unless (clip3 != NULL);
  g_object_set (clip3, "start", (guint64) 0, "duration", (guint64) 5, NULL);
  fail_unless_equals_uint64 (_START (clip3), 0);
  fail_unless_equals_uint64 (_DURATION (clip3), 5);
  vok_layer_add_clip (layer, clip3);

  // 4 to 52 catches the last unit of clip3, which ends at 5, all of clip, and the first two units
  // of clip2, which starts at 50.
  require_clips_in_interval (layer, 4, 52, clip3, clip, clip2);
  // Starting at 39 still catches the last unit of clip, which ends at 40. clip3 ended at 5 and
  // must be left out.
  require_clips_in_interval (layer, 39, 65, clip, clip2);

  gst_object_unref (timeline);

  vok_deinit ();
}
GST_END_TEST;

// Runs all tests as one case. There is no shared setup: each test starts and stops the library
// itself. A new test has to be added to this list, as defining it does not make it run.
int
main (int argc, char **argv)
{
  // This comes before the suite is built and run. It sets up GStreamer and the check support that
  // the tests and their assertions rely on.
  gst_check_init (&argc, &argv);

  Suite *s = suite_create ("vok-layer");
  TCase *tc_chain = tcase_create ("timeline-layer");
  suite_add_tcase (s, tc_chain);

  tcase_add_test (tc_chain, test_layer_properties);
  tcase_add_test (tc_chain, test_layer_priorities);
  tcase_add_test (tc_chain, test_timeline_auto_transition);
  tcase_add_test (tc_chain, test_single_layer_automatic_transition);
  tcase_add_test (tc_chain, test_multi_layer_automatic_transition);
  tcase_add_test (tc_chain, test_layer_activate_automatic_transition);
  tcase_add_test (tc_chain, test_layer_meta_string);
  tcase_add_test (tc_chain, test_layer_meta_boolean);
  tcase_add_test (tc_chain, test_layer_meta_int);
  tcase_add_test (tc_chain, test_layer_meta_uint);
  tcase_add_test (tc_chain, test_layer_meta_int64);
  tcase_add_test (tc_chain, test_layer_meta_uint64);
  tcase_add_test (tc_chain, test_layer_meta_float);
  tcase_add_test (tc_chain, test_layer_meta_double);
  tcase_add_test (tc_chain, test_layer_meta_date);
  tcase_add_test (tc_chain, test_layer_meta_date_time);
  tcase_add_test (tc_chain, test_layer_meta_value);
  tcase_add_test (tc_chain, test_layer_meta_marker_list);
  tcase_add_test (tc_chain, test_layer_meta_register);
  tcase_add_test (tc_chain, test_layer_meta_foreach);
  tcase_add_test (tc_chain, test_layer_get_clips_in_interval);

  // The result is the number of failed tests, so the program exits with 0 when all of them pass.
  return gst_check_run_suite (s, "vok", "tests/check/vok/layer");
}
