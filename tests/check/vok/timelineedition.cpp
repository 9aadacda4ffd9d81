/* The editing program: moves, ripples, rolls and trims within a layer and
 * across layers, snapping to clip edges and to markers, and the edits the
 * library must refuse. */
#include "test-utils.h"

/* @element and each of its children carry the same times. */
#define require_element_times_deep(element, start, inpoint, duration)         \
  G_STMT_START                                                                \
  {                                                                           \
    require_element_times (element, start, inpoint, duration);                \
    for (GList *tmp = VOK_CONTAINER_CHILDREN (element); tmp; tmp = tmp->next) \
      require_element_times (tmp->data, start, inpoint, duration);            \
  }                                                                           \
  G_STMT_END

/* The four checks of a test clip placed in the one-track timeline. */
#define place_clip(layer, clip, trackelement, track)                                \
  G_STMT_START                                                                      \
  {                                                                                 \
    fail_unless (vok_layer_add_clip (layer, VOK_CLIP (clip)));                      \
    fail_unless ((trackelements = VOK_CONTAINER_CHILDREN (clip)) != NULL);          \
    fail_unless ((trackelement = VOK_TRACK_ELEMENT (trackelements->data)) != NULL); \
    fail_unless (vok_track_element_get_track (trackelement) == track);              \
  }                                                                                 \
  G_STMT_END

// The numbers come in triples of start, in-point and duration, one triple per element in the order
// the elements are passed. Children are not looked at, so this form suits track elements, which
// are themselves the children of clips.
#define require_three_times(first, second, third, s0, i0, d0, s1, i1, d1, s2, i2, d2) \
  G_STMT_START                                                                        \
  {                                                                                   \
    require_element_times (first, s0, i0, d0);                                        \
    require_element_times (second, s1, i1, d1);                                       \
    require_element_times (third, s2, i2, d2);                                        \
  }                                                                                   \
  G_STMT_END

// The same triples as above, but each clip's children must carry the clip's times too. This
// catches an edit that changes a clip and leaves its track elements behind.
#define require_three_times_deep(first, second, third, s0, i0, d0, s1, i1, d1, s2, i2, d2) \
  G_STMT_START                                                                             \
  {                                                                                        \
    require_element_times_deep (first, s0, i0, d0);                                        \
    require_element_times_deep (second, s1, i1, d1);                                       \
    require_element_times_deep (third, s2, i2, d2);                                        \
  }                                                                                        \
  G_STMT_END

// The element names are fixed here, not passed in, so a test that uses this macro must have
// trackelement, trackelement1 and trackelement2 in scope and already assigned.
#define require_track_elements(s0, i0, d0, s1, i1, d1, s2, i2, d2) \
  require_three_times (trackelement, trackelement1, trackelement2, s0, i0, d0, s1, i1, d1, s2, i2, d2)

// This relies on clip, clip1 and clip2 in the calling test, in that order, which is the order of
// the triples whatever the clips' places in time.
#define require_clips_deep(s0, i0, d0, s1, i1, d1, s2, i2, d2) \
  require_three_times_deep (clip, clip1, clip2, s0, i0, d0, s1, i1, d1, s2, i2, d2)

// One audio track and one layer. The edits form a chain: each starts from the times the one before
// left, so adding, dropping or reordering a step changes the expected numbers of those after it.
// Times are tiny raw values, which keeps the sums easy to follow.
GST_START_TEST (test_basic_timeline_edition)
{
  VOKTrack *track;
  VOKTimeline *timeline;
  VOKLayer *layer;
  VOKAsset *asset;
  VOKContainer *clip, *clip1, *clip2;
  VOKTrackElement *trackelement, *trackelement1, *trackelement2;

  vok_init ();

  track = VOK_TRACK (vok_audio_track_new ());
  fail_unless (track != NULL);
  timeline = vok_timeline_new ();
  fail_unless (timeline != NULL);
  // The track and the layer are handed to the timeline and never released by the test. The single
  // unref of the timeline at the end is meant to cover them.
  fail_unless (vok_timeline_add_track (timeline, track));
  layer = vok_layer_new ();
  fail_unless (layer != NULL);
  fail_unless (vok_timeline_add_layer (timeline, layer));

  asset = vok_asset_request (vok_test_clip_get_type (), NULL, NULL);
  fail_unless (VOK_IS_ASSET (asset));

  // The numbers after the asset are start, in-point and duration. With a single track in the
  // timeline, the first child is taken as the clip's track element.
  clip = VOK_CONTAINER (vok_layer_add_asset (layer, asset, 0, 0, 10, VOK_TRACK_TYPE_UNKNOWN));
  trackelement = VOK_TRACK_ELEMENT (VOK_CONTAINER_CHILDREN (clip)->data);
  fail_unless (VOK_IS_TRACK_ELEMENT (trackelement));
  clip1 = VOK_CONTAINER (vok_layer_add_asset (layer, asset, 10, 0, 10, VOK_TRACK_TYPE_UNKNOWN));
  trackelement1 = VOK_TRACK_ELEMENT (VOK_CONTAINER_CHILDREN (clip1)->data);
  fail_unless (VOK_IS_TRACK_ELEMENT (trackelement1));
  clip2 = VOK_CONTAINER (vok_layer_add_asset (layer, asset, 50, 0, 60, VOK_TRACK_TYPE_UNKNOWN));
  // The reference from vok_asset_request() belongs to the test and is dropped once the last clip
  // has been made from the asset.
  g_object_unref (asset);
  trackelement2 = VOK_TRACK_ELEMENT (VOK_CONTAINER_CHILDREN (clip2)->data);
  fail_unless (VOK_IS_TRACK_ELEMENT (trackelement2));
  require_track_elements (0, 0, 10, 10, 0, 10, 50, 0, 60);

  // The position is absolute, not an offset, and -1 keeps the clip in its layer. Moving clip from
  // 0 to 10 is a shift of 10, and the clips that start later take the same shift: 10 becomes 20
  // and 50 becomes 60.
  fail_unless (vok_container_edit (clip, NULL, -1, VOK_EDIT_MODE_RIPPLE, VOK_EDGE_NONE, 10) == TRUE);
  require_track_elements (10, 0, 10, 20, 0, 10, 60, 0, 60);
  // The shift is 40 - 20 = 20, so clip2 goes from 60 to 80. clip starts at 10, before the edited
  // clip, and must stay.
  fail_unless (vok_container_edit (clip1, NULL, -1, VOK_EDIT_MODE_RIPPLE, VOK_EDGE_NONE, 40) == TRUE);
  require_track_elements (10, 0, 10, 40, 0, 10, 80, 0, 60);
  // A ripple works backwards as well: the shift is now -20, which restores the times from before
  // the last edit.
  fail_unless (vok_container_edit (clip1, NULL, -1, VOK_EDIT_MODE_RIPPLE, VOK_EDGE_NONE, 20) == TRUE);
  require_track_elements (10, 0, 10, 20, 0, 10, 60, 0, 60);

  /* Plain moves may leave partial overlaps. */
  fail_unless (vok_container_edit (clip, NULL, -1, VOK_EDIT_MODE_NORMAL, VOK_EDGE_NONE, 27) == TRUE);
  fail_unless (vok_container_edit (clip2, NULL, -1, VOK_EDIT_MODE_NORMAL, VOK_EDGE_NONE, 35) == TRUE);
  // The spans are now 27 to 37, 20 to 30 and 35 to 95. Neighbours overlap at 27 to 30 and at 35 to
  // 37, but no clip lies wholly inside another.
  require_track_elements (27, 0, 10, 20, 0, 10, 35, 0, 60);

  // Trimming the start keeps the end at 37. The start moves by 5, so the in-point rises from 0 to
  // 5 and the duration falls from 10 to 5.
  fail_unless (vok_container_edit (clip, NULL, -1, VOK_EDIT_MODE_TRIM, VOK_EDGE_START, 32) == TRUE);
  require_track_elements (32, 5, 5, 20, 0, 10, 35, 0, 60);

  /* clip2 starts before the old end, so it stays. */
  fail_unless (vok_container_edit (clip, NULL, -1, VOK_EDIT_MODE_RIPPLE, VOK_EDGE_END, 42) == TRUE);
  // The end went from 37 to 42, which lengthens clip by 5. clip2 starts at 35, before the old end
  // of 37, so the ripple does not take it along.
  require_track_elements (32, 5, 10, 20, 0, 10, 35, 0, 60);

  // This puts clip2 exactly at clip's end, 42. A start equal to the old end counts as following,
  // so the next ripple moves clip2 by 52 - 42 = 10.
  fail_unless (vok_container_edit (clip2, NULL, -1, VOK_EDIT_MODE_NORMAL, VOK_EDGE_NONE, 42) == TRUE);
  fail_unless (vok_container_edit (clip, NULL, -1, VOK_EDIT_MODE_RIPPLE, VOK_EDGE_END, 52) == TRUE);
  require_track_elements (32, 5, 20, 20, 0, 10, 52, 0, 60);

  // clip1's end goes from 30 to 40. Both other clips start at or after 30, so they move by 10:
  // clip from 32 to 42 and clip2 from 52 to 62.
  fail_unless (vok_container_edit (clip1, NULL, -1, VOK_EDIT_MODE_RIPPLE, VOK_EDGE_END, 40) == TRUE);
  require_track_elements (42, 5, 20, 20, 0, 20, 62, 0, 60);

  // Trimming outwards uses up content before the in-point: the start moves back by 2, so the
  // in-point drops from 5 to 3 and the duration grows to 22. The end stays at 62.
  fail_unless (vok_container_edit (clip, NULL, -1, VOK_EDIT_MODE_TRIM, VOK_EDGE_START, 40) == TRUE);
  require_track_elements (40, 3, 22, 20, 0, 20, 62, 0, 60);

  /* Not enough content before the in-point. */
  fail_if (vok_container_edit (clip, NULL, -1, VOK_EDIT_MODE_ROLL, VOK_EDGE_START, 25));
  // Rolling the start from 40 to 25 would need an in-point of 3 - 15 = -12. A refused edit must
  // change nothing, including clip1, whose end meets this edge at 40.
  require_track_elements (40, 3, 22, 20, 0, 20, 62, 0, 60);

  /* The neighbour would start after its end. */
  fail_if (vok_container_edit (clip1, NULL, -1, VOK_EDIT_MODE_ROLL, VOK_EDGE_END, 65) == TRUE);
  // clip1's end and clip's start share the edge at 40. clip ends at 40 + 22 = 62, so rolling the
  // edge to 65 would leave it a negative duration.
  require_track_elements (40, 3, 22, 20, 0, 20, 62, 0, 60);

  gst_object_unref (timeline);

  vok_deinit ();
}
GST_END_TEST;

// All three clips share one layer, so snapping is tested together with the rule that no clip may
// wholly cover another. Reference counts are checked before and after the edits.
GST_START_TEST (test_snapping)
{
  VOKTrack *track;
  VOKTimeline *timeline;
  VOKLayer *layer;
  VOKTrackElement *trackelement, *trackelement1, *trackelement2;
  VOKContainer *clip, *clip1, *clip2;
  // place_clip() assigns to this name without taking it as an argument, so a test that uses the
  // macro must declare it.
  GList *trackelements;

  vok_init ();

  track = VOK_TRACK (vok_video_track_new ());
  fail_unless (track != NULL);
  timeline = vok_timeline_new ();
  fail_unless (timeline != NULL);
  fail_unless (vok_timeline_add_track (timeline, track));

  clip = VOK_CONTAINER (vok_test_clip_new ());
  clip1 = VOK_CONTAINER (vok_test_clip_new ());
  clip2 = VOK_CONTAINER (vok_test_clip_new ());
  fail_unless (clip && clip1 && clip2);

  /* clip1 overlaps the start of clip; clip2 starts where clip ends. */
  g_object_set (clip, "start", (guint64) 25, "duration", (guint64) 37, "in-point", (guint64) 0, NULL);
  // The spans are 25 to 62, 20 to 35 and 62 to 122. They are set before the clips enter a layer,
  // so adding the clips is what first puts the overlap before the timeline.
  g_object_set (clip1, "start", (guint64) 20, "duration", (guint64) 15, "in-point", (guint64) 0, NULL);
  g_object_set (clip2, "start", (guint64) 62, "duration", (guint64) 60, "in-point", (guint64) 0, NULL);

  fail_unless ((layer = vok_timeline_append_layer (timeline)) != NULL);
  fail_unless_equals_int (vok_layer_get_priority (layer), 0);

  place_clip (layer, clip, trackelement, track);
  fail_unless_equals_uint64 (_DURATION (trackelement), 37);
  // The message names the holders of the three references. The same counts are checked again after
  // the edits, so a reference leaked or lost by an edit would show.
  ASSERT_OBJECT_REFCOUNT (trackelement, "track + timeline + clip", 3);
  ASSERT_OBJECT_REFCOUNT (clip, "layer + timeline", 2);

  place_clip (layer, clip1, trackelement1, track);
  fail_unless_equals_uint64 (_DURATION (trackelement1), 15);
  ASSERT_OBJECT_REFCOUNT (trackelement1, "Second trackelement", 3);
  ASSERT_OBJECT_REFCOUNT (clip1, "Second clip", 2);

  place_clip (layer, clip2, trackelement2, track);
  fail_unless_equals_uint64 (_DURATION (trackelement2), 60);
  ASSERT_OBJECT_REFCOUNT (trackelement2, "Third trackelement", 3);
  ASSERT_OBJECT_REFCOUNT (clip2, "Third clip", 2);

  // With a distance of 3, an edge dropped within 3 of another clip's edge is pulled onto it.
  // Trimming clip1's end to 27 is 2 away from clip's start at 25, so clip1 ends at 25 with a
  // duration of 5, not 7.
  g_object_set (timeline, "snapping-distance", (guint64) 3, NULL);
  fail_unless (vok_container_edit (clip1, NULL, -1, VOK_EDIT_MODE_TRIM, VOK_EDGE_END, 27) == TRUE);
  require_track_elements (25, 0, 37, 20, 0, 5, 62, 0, 60);

  // The end already sits at 25, and asking for 27 again must give the same snap. The result of the
  // call is ignored; just the times matter here.
  vok_container_edit (clip1, NULL, -1, VOK_EDIT_MODE_TRIM, VOK_EDGE_END, 27);
  require_track_elements (25, 0, 37, 20, 0, 5, 62, 0, 60);

  // A distance of 0 turns snapping off, so the edits that follow are judged at the exact positions
  // asked for. clip1 now spans 20 to 30.
  g_object_set (timeline, "snapping-distance", (guint64) 0, NULL);
  vok_timeline_element_set_duration (VOK_TIMELINE_ELEMENT (clip1), 10);
  require_clips_deep (25, 0, 37, 20, 0, 10, 62, 0, 60);

  // clip1 would span 20 to 62 and so cover clip, at 25 to 62, in the same layer. The next test
  // makes this same roll with the two clips in different layers, where it is allowed.
  fail_if (vok_timeline_element_roll_end (VOK_TIMELINE_ELEMENT (clip1), 62));
  require_clips_deep (25, 0, 37, 20, 0, 10, 62, 0, 60);

  // Going on to 72 covers clip just the same, so this is refused too and clip2 keeps its start at
  // 62.
  fail_if (vok_timeline_element_roll_end (VOK_TIMELINE_ELEMENT (clip1), 72) == TRUE);
  require_clips_deep (25, 0, 37, 20, 0, 10, 62, 0, 60);

  /* The start lands on clip1's end, 2 away, and the in-point follows. */
  g_object_set (timeline, "snapping-distance", (guint64) 4, NULL);
  // The start goes from 25 to 30, not 28. The in-point therefore rises by 5 and the duration falls
  // from 37 to 32, which keeps the end at 62.
  fail_unless (vok_timeline_element_trim (VOK_TIMELINE_ELEMENT (clip), 28) == TRUE);
  require_clips_deep (30, 5, 32, 20, 0, 10, 62, 0, 60);

  // Setting the in-point changes which content is shown but not where: start and duration stay,
  // and the child must take the new in-point as well.
  fail_unless (vok_timeline_element_set_inpoint (VOK_TIMELINE_ELEMENT (clip2), 5));
  require_clips_deep (30, 5, 32, 20, 0, 10, 62, 5, 60);

  /* Snaps onto clip's start, exactly 4 away, where it may not start. */
  fail_if (vok_container_edit (clip1, NULL, -1, VOK_EDIT_MODE_NORMAL, VOK_EDGE_NONE, 26) == TRUE);
  // Snapped to 30, clip1 would span 30 to 40, wholly inside clip's 30 to 62. The refusal comes
  // from the snapped position: even a legal request can fail once it has been pulled.
  require_clips_deep (30, 5, 32, 20, 0, 10, 62, 5, 60);

  // Snapping also works on the end of another clip: clip2 ends at 62 + 60 = 122, 3 away from 125,
  // so clip1 lands there.
  fail_unless (vok_container_edit (clip1, NULL, -1, VOK_EDIT_MODE_NORMAL, VOK_EDGE_NONE, 125) == TRUE);
  require_clips_deep (30, 5, 32, 122, 0, 10, 62, 5, 60);

  ASSERT_OBJECT_REFCOUNT (trackelement, "First trackelement", 3);
  ASSERT_OBJECT_REFCOUNT (trackelement1, "Second trackelement", 3);
  ASSERT_OBJECT_REFCOUNT (trackelement2, "Third trackelement", 3);
  ASSERT_OBJECT_REFCOUNT (clip, "First clip", 2);
  ASSERT_OBJECT_REFCOUNT (clip1, "Second clip", 2);
  ASSERT_OBJECT_REFCOUNT (clip2, "Third clip", 2);

  // This takes the place of the plain timeline unref used in other tests. The objects after the
  // timeline must go away with it, and NULL ends the list.
  check_destroyed (timeline, trackelement, trackelement1, trackelement2, clip, clip1, clip2, layer, NULL);

  vok_deinit ();
}
GST_END_TEST;

// Much the same chain of edits as in the first test, now with clip in one layer and clip1 and
// clip2 in the next. It shows that ripples, rolls and snapping reach across layers, and that an
// edit can change layer and time in one call.
GST_START_TEST (test_timeline_edition_mode)
{
  VOKTrack *track;
  VOKTimeline *timeline;
  VOKTrackElement *trackelement, *trackelement1, *trackelement2;
  VOKContainer *clip, *clip1, *clip2;
  VOKLayer *layer, *layer1, *layer2;
  GList *trackelements, *layers, *tmp;

  vok_init ();

  track = VOK_TRACK (vok_video_track_new ());
  fail_unless (track != NULL);
  timeline = vok_timeline_new ();
  fail_unless (timeline != NULL);
  fail_unless (vok_timeline_add_track (timeline, track));

  clip = VOK_CONTAINER (vok_test_clip_new ());
  clip1 = VOK_CONTAINER (vok_test_clip_new ());
  clip2 = VOK_CONTAINER (vok_test_clip_new ());
  fail_unless (clip && clip1 && clip2);

  g_object_set (clip, "start", (guint64) 0, "duration", (guint64) 10, "in-point", (guint64) 0, NULL);
  g_object_set (clip1, "start", (guint64) 10, "duration", (guint64) 10, "in-point", (guint64) 0, NULL);
  g_object_set (clip2, "start", (guint64) 50, "duration", (guint64) 60, "in-point", (guint64) 0, NULL);

  fail_unless ((layer = vok_timeline_append_layer (timeline)) != NULL);
  fail_unless_equals_int (vok_layer_get_priority (layer), 0);
  place_clip (layer, clip, trackelement, track);
  fail_unless_equals_uint64 (_DURATION (trackelement), 10);

  fail_unless ((layer1 = vok_timeline_append_layer (timeline)) != NULL);
  fail_unless (layer != layer1);
  fail_unless_equals_int (vok_layer_get_priority (layer1), 1);
  place_clip (layer1, clip1, trackelement1, track);
  fail_unless_equals_uint64 (_DURATION (trackelement1), 10);
  place_clip (layer1, clip2, trackelement2, track);
  fail_unless_equals_uint64 (_DURATION (trackelement2), 60);

  /* clip1 starts at clip's old end, in another layer: it follows. */
  fail_unless (vok_container_edit (clip, NULL, -1, VOK_EDIT_MODE_RIPPLE, VOK_EDGE_NONE, 10) == TRUE);
  // The starts move by 10 just as they would within a single layer.
  require_track_elements (10, 0, 10, 20, 0, 10, 60, 0, 60);

  /* Layers 2 and 3 are made on the way. */
  fail_unless (vok_container_edit (clip1, NULL, 3, VOK_EDIT_MODE_RIPPLE, VOK_EDGE_NONE, 40) == TRUE);
  // clip1 moves by 20 in time and by 2 layers. clip2 follows it and takes both shifts, from 60 to
  // 80 and from layer 1 to 3. clip starts earlier and is left alone.
  require_track_elements (10, 0, 10, 40, 0, 10, 80, 0, 60);
  layer2 = vok_clip_get_layer (VOK_CLIP (clip1));
  fail_unless_equals_int (vok_layer_get_priority (layer2), 3);
  fail_unless (vok_clip_get_layer (VOK_CLIP (clip2)) == layer2);
  // vok_clip_get_layer() returns a new reference, and it was called twice for this same layer,
  // once for clip1 and once inside the check on clip2. Hence the two unrefs.
  gst_object_unref (layer2);
  gst_object_unref (layer2);

  // The reverse edit: -20 in time and -2 layers, which brings both clips back to layer 1.
  fail_unless (vok_container_edit (clip1, NULL, 1, VOK_EDIT_MODE_RIPPLE, VOK_EDGE_NONE, 20) == TRUE);
  require_track_elements (10, 0, 10, 20, 0, 10, 60, 0, 60);
  layer2 = vok_clip_get_layer (VOK_CLIP (clip1));
  fail_unless_equals_int (vok_layer_get_priority (layer2), 1);
  fail_unless (vok_clip_get_layer (VOK_CLIP (clip2)) == layer2);
  gst_object_unref (layer2);
  gst_object_unref (layer2);

  fail_unless (vok_container_edit (clip, NULL, -1, VOK_EDIT_MODE_NORMAL, VOK_EDGE_NONE, 27) == TRUE);
  fail_unless (vok_container_edit (clip2, NULL, -1, VOK_EDIT_MODE_NORMAL, VOK_EDGE_NONE, 35) == TRUE);
  require_track_elements (27, 0, 10, 20, 0, 10, 35, 0, 60);

  fail_unless (vok_container_edit (clip, NULL, -1, VOK_EDIT_MODE_TRIM, VOK_EDGE_START, 32) == TRUE);
  require_track_elements (32, 5, 5, 20, 0, 10, 35, 0, 60);

  // The end goes from 37 to 35, which shortens clip from 5 to 3, and clip drops to layer 2 in the
  // same call. clip2 starts at 35, before the old end, so neither its start nor its layer changes.
  fail_unless (vok_container_edit (clip, NULL, 2, VOK_EDIT_MODE_RIPPLE, VOK_EDGE_END, 35) == TRUE);
  require_track_elements (32, 5, 3, 20, 0, 10, 35, 0, 60);
  fail_unless_equals_int (VOK_TIMELINE_ELEMENT_LAYER_PRIORITY (clip), 2);

  /* clip2, in layer 1, started where clip ended. */
  fail_unless (vok_container_edit (clip, NULL, 2, VOK_EDIT_MODE_ROLL, VOK_EDGE_END, 50) == TRUE);
  // A roll moves the shared edge and keeps the outer ones. The edge goes from 35 to 50: clip grows
  // from 3 to 18, while clip2 gains 15 of in-point and loses 15 of duration, so it still ends at
  // 95.
  require_track_elements (32, 5, 18, 20, 0, 10, 50, 15, 45);
  layer = vok_clip_get_layer (VOK_CLIP (clip));
  fail_unless_equals_int (vok_layer_get_priority (layer), 2);
  gst_object_unref (layer);

  // Rolling back gives clip2 its 15 again, so its in-point returns to 0 and its duration to 60.
  fail_unless (vok_container_edit (clip, NULL, 2, VOK_EDIT_MODE_ROLL, VOK_EDGE_END, 35) == TRUE);
  require_track_elements (32, 5, 3, 20, 0, 10, 35, 0, 60);
  layer = vok_clip_get_layer (VOK_CLIP (clip));
  fail_unless_equals_int (vok_layer_get_priority (layer), 2);
  gst_object_unref (layer);

  /* clip2 would have to go above layer 0. */
  fail_if (vok_container_edit (clip, NULL, 0, VOK_EDIT_MODE_RIPPLE, VOK_EDGE_END, 52));
  // From layer 2 to 0 is a shift of -2, and clip2 follows because it starts at clip's end of 35,
  // which would put it at 1 - 2 = -1. The time part of the edit is dropped along with the layer
  // part.
  require_track_elements (32, 5, 3, 20, 0, 10, 35, 0, 60);
  fail_unless_equals_int (VOK_TIMELINE_ELEMENT_LAYER_PRIORITY (clip), 2);

  // The same ripple without a layer change is fine. The end moves by 17, from 35 to 52, and clip2
  // goes with it.
  fail_unless (vok_container_edit (clip, NULL, -1, VOK_EDIT_MODE_RIPPLE, VOK_EDGE_END, 52) == TRUE);
  require_track_elements (32, 5, 20, 20, 0, 10, 52, 0, 60);
  fail_unless_equals_int (VOK_TIMELINE_ELEMENT_LAYER_PRIORITY (clip), 2);

  /* The layers made by the ripple stay once emptied. */
  layers = vok_timeline_get_layers (timeline);
  // The test appended two layers and the ripple added priorities 2 and 3. Layer 0 is empty at this
  // point as well, since clip has moved to layer 2.
  fail_unless_equals_int (g_list_length (layers), 4);
  // One of the two references is held by the list just fetched, which is why freeing the list also
  // releases its elements.
  for (tmp = layers; tmp; tmp = tmp->next)
    ASSERT_OBJECT_REFCOUNT (tmp->data, "Layer", 2);
  g_list_free_full (layers, gst_object_unref);
  // These match the counts in the snapping test, so moving between layers has neither leaked nor
  // dropped a reference.
  ASSERT_OBJECT_REFCOUNT (trackelement, "First trackelement", 3);
  ASSERT_OBJECT_REFCOUNT (trackelement1, "Second trackelement", 3);
  ASSERT_OBJECT_REFCOUNT (trackelement2, "Third trackelement", 3);
  ASSERT_OBJECT_REFCOUNT (clip, "First clip", 2);
  ASSERT_OBJECT_REFCOUNT (clip1, "Second clip", 2);
  ASSERT_OBJECT_REFCOUNT (clip2, "Third clip", 2);

  // The layer shift is -1 and the time shift is 10. clip starts at 32 and clip2 at 52, both after
  // clip1's old end of 30, so clip goes from layer 2 to 1 and clip2 from layer 1 to 0.
  fail_unless (vok_container_edit (clip1, NULL, 0, VOK_EDIT_MODE_RIPPLE, VOK_EDGE_END, 40) == TRUE);
  require_track_elements (42, 5, 20, 20, 0, 20, 62, 0, 60);
  layer1 = vok_clip_get_layer (VOK_CLIP (clip));
  fail_unless_equals_int (vok_layer_get_priority (layer1), 1);
  layer = vok_clip_get_layer (VOK_CLIP (clip1));
  fail_unless_equals_int (vok_layer_get_priority (layer), 0);
  fail_unless (vok_clip_get_layer (VOK_CLIP (clip2)) == layer);
  // The layer of clip was fetched once, but the layer shared by clip1 and clip2 was fetched twice,
  // so it is released twice.
  gst_object_unref (layer1);
  gst_object_unref (layer);
  gst_object_unref (layer);

  fail_unless (vok_container_edit (clip, NULL, -1, VOK_EDIT_MODE_TRIM, VOK_EDGE_START, 40) == TRUE);
  require_track_elements (40, 3, 22, 20, 0, 20, 62, 0, 60);

  // The coming roll takes clip's start from 40 back to 25 and so needs 15 of content before the
  // in-point. With the in-point at 3 it would be refused, as in the first test; at 15 it ends
  // exactly at 0.
  vok_timeline_element_set_inpoint (VOK_TIMELINE_ELEMENT (clip), 15);
  fail_unless (vok_container_edit (clip1, NULL, -1, VOK_EDIT_MODE_ROLL, VOK_EDGE_END, 25) == TRUE);
  require_track_elements (25, 0, 37, 20, 0, 5, 62, 0, 60);

  /* Each would give an element a start beyond its end. */
  fail_if (vok_container_edit (clip, NULL, -1, VOK_EDIT_MODE_ROLL, VOK_EDGE_START, 65));
  // The edge at 25 is both clip1's end and clip's start, so it can be rolled from either side.
  // Both calls fail because 65 lies past clip's end at 62.
  fail_if (vok_container_edit (clip1, NULL, -1, VOK_EDIT_MODE_ROLL, VOK_EDGE_END, 65));
  require_track_elements (25, 0, 37, 20, 0, 5, 62, 0, 60);

  g_object_set (timeline, "snapping-distance", (guint64) 3, NULL);
  // clip1 is in layer 0 and clip in layer 1, yet clip's start at 25 still attracts the edge. The
  // trim to 27 therefore changes nothing, and neither does repeating it.
  vok_container_edit (clip1, NULL, -1, VOK_EDIT_MODE_TRIM, VOK_EDGE_END, 27);
  require_track_elements (25, 0, 37, 20, 0, 5, 62, 0, 60);
  vok_container_edit (clip1, NULL, -1, VOK_EDIT_MODE_TRIM, VOK_EDGE_END, 27);
  require_track_elements (25, 0, 37, 20, 0, 5, 62, 0, 60);

  g_object_set (timeline, "snapping-distance", (guint64) 0, NULL);
  // With snapping off the end really moves, to 30, so it no longer touches clip's start.
  fail_unless (vok_container_edit (clip1, NULL, -1, VOK_EDIT_MODE_TRIM, VOK_EDGE_END, 30) == TRUE);
  require_track_elements (25, 0, 37, 20, 0, 10, 62, 0, 60);

  /* clip, whose end touched the edge, keeps its times. */
  vok_container_edit (clip1, NULL, -1, VOK_EDIT_MODE_ROLL, VOK_EDGE_END, 62);
  // The first roll finds no clip starting at 30, so it just stretches clip1 to 62, where clip2
  // starts. That makes clip2 the neighbour for this second roll, which moves the shared edge by
  // 10: clip1 reaches 52, and clip2 gets in-point 10 and duration 50.
  fail_unless (vok_container_edit (clip1, NULL, -1, VOK_EDIT_MODE_ROLL, VOK_EDGE_END, 72) == TRUE);
  require_track_elements (25, 0, 37, 20, 0, 52, 72, 10, 50);

  g_object_set (timeline, "snapping-distance", (guint64) 4, NULL);
  // The start is pulled from 28 to clip's start at 25. It has moved by 5 from 20, so the in-point
  // becomes 5 and the duration 52 - 5 = 47, with the end still at 72.
  fail_unless (vok_container_edit (clip1, NULL, -1, VOK_EDIT_MODE_TRIM, VOK_EDGE_START, 28) == TRUE);
  require_track_elements (25, 0, 37, 25, 5, 47, 72, 10, 50);

  gst_object_unref (timeline);

  vok_deinit ();
}
GST_END_TEST;

/* The project announces the asset once its media is discovered. */
static void
asset_added_cb (VOKProject *project, VOKAsset *asset, GMainLoop *mainloop)
{
  // The cast holds because the one asset requested from this project is a URI clip asset.
  GstDiscovererInfo *info = vok_uri_clip_asset_get_info (VOK_URI_CLIP_ASSET (asset));

  fail_unless (GST_IS_DISCOVERER_INFO (info));
  // The test is blocked in g_main_loop_run() until this call, so without it the test would never
  // go on.
  g_main_loop_quit (mainloop);
}

// A start trim on a clip made from a media file instead of a test clip. The asset has to be loaded
// first, which needs a running main loop.
GST_START_TEST (test_simple_triming)
{
  GList *assets, *tmp;
  GMainLoop *mainloop;
  VOKClipAsset *asset;
  VOKProject *project;
  VOKTimeline *timeline;
  VOKLayer *layer;
  VOKTimelineElement *element;
  GList *clips;

  vok_init ();

  gchar *uri = vok_test_file_uri ("audio_video.ogg");

  project = vok_project_new (NULL);
  mainloop = g_main_loop_new (NULL, FALSE);
  // The handler is connected before the asset is requested, so that the announcement cannot be
  // missed and leave the loop running.
  g_signal_connect (project, "asset-added", G_CALLBACK (asset_added_cb), mainloop);
  vok_project_create_asset (project, uri, VOK_TYPE_URI_CLIP);
  g_free (uri);
  g_main_loop_run (mainloop);

  timeline = vok_timeline_new_audio_video ();
  assets = vok_project_list_assets (project, VOK_TYPE_CLIP);
  // Listing by the general clip type also finds the URI clip asset. Exactly one entry is required
  // because the code below simply takes the first.
  fail_unless_equals_int (g_list_length (assets), 1);

  layer = vok_layer_new ();
  vok_timeline_add_layer (timeline, layer);
  // The asset is borrowed from the list, so the list and its references are released after the
  // clip has been added.
  asset = VOK_CLIP_ASSET (assets->data);
  vok_layer_add_asset (layer, VOK_ASSET (asset), 0, 0, 10, vok_clip_asset_get_supported_formats (asset));
  g_list_free_full (assets, g_object_unref);

  clips = vok_layer_get_clips (layer);
  fail_unless (clips != NULL);
  // The element too is borrowed, from clips, and that list is kept until the last check is done.
  element = VOK_TIMELINE_ELEMENT (clips->data);
  require_element_times (element, 0, 0, 10);
  for (tmp = VOK_CONTAINER_CHILDREN (element); tmp; tmp = tmp->next)
    require_element_times (tmp->data, 0, 0, 10);

  // The result is not checked here, so the times below are what prove the trim: the start moves
  // from 0 to 5, the in-point follows to 5, and the end stays at 10. The loop repeats the check
  // for the children.
  vok_container_edit (VOK_CONTAINER (element), NULL, -1, VOK_EDIT_MODE_TRIM, VOK_EDGE_START, 5);
  require_element_times (element, 5, 5, 5);
  for (tmp = VOK_CONTAINER_CHILDREN (element); tmp; tmp = tmp->next)
    require_element_times (tmp->data, 5, 5, 5);

  g_list_free_full (clips, g_object_unref);
  g_main_loop_unref (mainloop);
  gst_object_unref (timeline);
  gst_object_unref (project);

  vok_deinit ();
}
GST_END_TEST;

/* @element and its children carry the times, and it lies in @layer. */
#define require_element_times_deep_layer(element, start, inpoint, duration, layer) \
  G_STMT_START                                                                     \
  {                                                                                \
    require_element_times_deep (element, start, inpoint, duration);                \
    require_layer_priority (element, layer);                                       \
  }                                                                                \
  G_STMT_END

/* A list reading c2, c1, c, as the group tests hand it over. */
static GList *
three_clips (VOKClip *c, VOKClip *c1, VOKClip *c2)
{
  // The list takes no references of its own, so callers free it with g_list_free() and leave the
  // clips alone.
  return g_list_prepend (g_list_prepend (g_list_prepend (NULL, c), c1), c2);
}

// c, c1 and c2 form a group over two layers, while c3, c4 and c5 stay outside it. The edits go
// through single members, to show which changes carry over to the group mates, which ripple on to
// later clips, and which stay with the one clip.
GST_START_TEST (test_groups)
{
  VOKTimeline *timeline;
  VOKLayer *layer, *layer1, *layer2, *layer3;
  VOKAsset *asset;
  VOKClip *c, *c1, *c2, *c3, *c4, *c5;
  VOKContainer *group;
  GList *clips;

  vok_init ();

  timeline = vok_timeline_new_audio_video ();
  layer = vok_timeline_append_layer (timeline);
  layer1 = vok_timeline_append_layer (timeline);
  layer2 = vok_timeline_append_layer (timeline);
  layer3 = vok_timeline_append_layer (timeline);
  // Four layers exist from the start although the clips use just three. The spare one leaves room
  // for c5 when everything is moved down a layer below.
  fail_unless_equals_int (vok_layer_get_priority (layer3), 3);
  asset = vok_asset_request (vok_test_clip_get_type (), NULL, NULL);

  c = vok_layer_add_asset (layer, asset, 0, 0, 10, VOK_TRACK_TYPE_UNKNOWN);
  c1 = vok_layer_add_asset (layer1, asset, 10, 0, 10, VOK_TRACK_TYPE_UNKNOWN);
  c2 = vok_layer_add_asset (layer1, asset, 20, 0, 10, VOK_TRACK_TYPE_UNKNOWN);
  clips = three_clips (c, c1, c2);
  group = vok_container_group (clips);
  fail_unless (VOK_TIMELINE_ELEMENT_TIMELINE (group) == timeline);
  g_list_free (clips);
  fail_unless (VOK_IS_GROUP (group));
  require_element_times_deep_layer (c, 0, 0, 10, 0);
  require_element_times_deep_layer (c1, 10, 0, 10, 1);
  require_element_times_deep_layer (c2, 20, 0, 10, 1);
  // A group takes its times from its members: it starts at the earliest start, 0, and runs to the
  // latest end, 20 + 10 = 30.
  require_element_times (group, 0, 0, 30);

  // These clips start at 30, 40 and 50, at or after the group's end, so a ripple of the group
  // reaches all three.
  c3 = vok_layer_add_asset (layer, asset, 30, 0, 20, VOK_TRACK_TYPE_UNKNOWN);
  c4 = vok_layer_add_asset (layer1, asset, 40, 0, 20, VOK_TRACK_TYPE_UNKNOWN);
  c5 = vok_layer_add_asset (layer2, asset, 50, 0, 20, VOK_TRACK_TYPE_UNKNOWN);
  require_element_times_deep_layer (c3, 30, 0, 20, 0);
  require_element_times_deep_layer (c4, 40, 0, 20, 1);
  require_element_times_deep_layer (c5, 50, 0, 20, 2);
  require_layer_priority (c, 0);
  require_layer_priority (c1, 1);
  require_layer_priority (c2, 1);

  fail_unless (vok_container_edit (VOK_CONTAINER (c), NULL, -1, VOK_EDIT_MODE_RIPPLE, VOK_EDGE_NONE, 10) == TRUE);
  // c1 and c2 are group mates of c and also start after it, but they must move by 10 once, not
  // twice.
  require_element_times_deep_layer (c, 10, 0, 10, 0);
  require_element_times_deep_layer (c1, 20, 0, 10, 1);
  require_element_times_deep_layer (c2, 30, 0, 10, 1);
  require_element_times_deep_layer (c3, 40, 0, 20, 0);
  require_element_times_deep_layer (c4, 50, 0, 20, 1);
  require_element_times_deep_layer (c5, 60, 0, 20, 2);

  /* A pure layer move: c5 goes into the fourth layer. */
  fail_unless (vok_container_edit (VOK_CONTAINER (c), NULL, 1, VOK_EDIT_MODE_RIPPLE, VOK_EDGE_NONE, 10) == TRUE);
  // Position 10 is where c already starts, so the time shift is 0 and just the layer shift of 1 is
  // passed on, to group mates and later clips alike.
  require_element_times_deep_layer (c, 10, 0, 10, 1);
  require_element_times_deep_layer (c1, 20, 0, 10, 2);
  require_element_times_deep_layer (c2, 30, 0, 10, 2);
  require_element_times_deep_layer (c3, 40, 0, 20, 1);
  require_element_times_deep_layer (c4, 50, 0, 20, 2);
  require_element_times_deep_layer (c5, 60, 0, 20, 3);

  /* c1 would then wrap c2, its group mate in the same layer. */
  fail_if (vok_container_edit (VOK_CONTAINER (c1), NULL, 2, VOK_EDIT_MODE_RIPPLE, VOK_EDGE_END, 40) == TRUE);
  // c1 would span 20 to 40 and c2 stays at 30 to 40. In the earlier tests a ripple pushed along a
  // clip that started at the old end, but a group mate does not make way like that. The clips
  // outside the group must not have moved either.
  require_element_times_deep_layer (c, 10, 0, 10, 1);
  require_element_times_deep_layer (c1, 20, 0, 10, 2);
  require_element_times_deep_layer (c2, 30, 0, 10, 2);
  require_element_times_deep_layer (c3, 40, 0, 20, 1);
  require_element_times_deep_layer (c4, 50, 0, 20, 2);
  require_element_times_deep_layer (c5, 60, 0, 20, 3);

  // One call undoes both earlier moves, -10 in time and -1 in layer, and the group again spans 0
  // to 30.
  fail_unless (vok_container_edit (VOK_CONTAINER (c), NULL, 0, VOK_EDIT_MODE_RIPPLE, VOK_EDGE_NONE, 0) == TRUE);
  require_element_times_deep_layer (c, 0, 0, 10, 0);
  require_element_times_deep_layer (c1, 10, 0, 10, 1);
  require_element_times_deep_layer (c2, 20, 0, 10, 1);
  require_element_times_deep_layer (c3, 30, 0, 20, 0);
  require_element_times_deep_layer (c4, 40, 0, 20, 1);
  require_element_times_deep_layer (c5, 50, 0, 20, 2);
  require_element_times (group, 0, 0, 30);

  fail_unless (vok_container_edit (VOK_CONTAINER (c), NULL, 0, VOK_EDIT_MODE_TRIM, VOK_EDGE_START, 5) == TRUE);
  // A trim stays with the one clip: neither its group mates nor the later clips move.
  require_element_times_deep_layer (c, 5, 5, 5, 0);
  require_element_times_deep_layer (c1, 10, 0, 10, 1);
  require_element_times_deep_layer (c2, 20, 0, 10, 1);
  require_element_times_deep_layer (c3, 30, 0, 20, 0);
  require_element_times_deep_layer (c4, 40, 0, 20, 1);
  require_element_times_deep_layer (c5, 50, 0, 20, 2);
  // c, the earliest member, now starts at 5, so the group starts there too and shrinks to 25 with
  // its end still at 30. Its own in-point stays 0 although c's is now 5.
  require_element_times (group, 5, 0, 25);

  gst_object_unref (timeline);
  gst_object_unref (asset);

  vok_deinit ();
}
GST_END_TEST;

// The same layout as in the group test, but with snapping on and no layer changes: an edge of any
// group member may snap, and the whole group then moves by the corrected amount.
GST_START_TEST (test_snapping_groups)
{
  VOKTimeline *timeline;
  VOKLayer *layer, *layer1, *layer2, *layer3;
  VOKAsset *asset;
  VOKClip *c, *c1, *c2, *c3, *c4, *c5;
  VOKContainer *group;
  GList *clips;

  vok_init ();

  timeline = vok_timeline_new_audio_video ();
  g_object_set (timeline, "snapping-distance", (guint64) 3, NULL);
  layer = vok_timeline_append_layer (timeline);
  layer1 = vok_timeline_append_layer (timeline);
  layer2 = vok_timeline_append_layer (timeline);
  layer3 = vok_timeline_append_layer (timeline);
  fail_unless_equals_int (vok_layer_get_priority (layer3), 3);
  asset = vok_asset_request (vok_test_clip_get_type (), NULL, NULL);

  c = vok_layer_add_asset (layer, asset, 0, 0, 10, VOK_TRACK_TYPE_UNKNOWN);
  c1 = vok_layer_add_asset (layer1, asset, 10, 0, 10, VOK_TRACK_TYPE_UNKNOWN);
  // At 5 long, c2 ends at 25 and leaves a gap of 5 before c3 at 30. The move below depends on that
  // gap.
  c2 = vok_layer_add_asset (layer1, asset, 20, 0, 5, VOK_TRACK_TYPE_UNKNOWN);
  clips = three_clips (c, c1, c2);
  group = vok_container_group (clips);
  fail_unless (VOK_TIMELINE_ELEMENT_TIMELINE (group) == timeline);
  g_list_free (clips);
  fail_unless (VOK_IS_GROUP (group));
  require_element_times (c, 0, 0, 10);
  require_element_times (c1, 10, 0, 10);
  require_element_times (c2, 20, 0, 5);
  require_element_times (group, 0, 0, 25);

  c3 = vok_layer_add_asset (layer, asset, 30, 0, 20, VOK_TRACK_TYPE_UNKNOWN);
  c4 = vok_layer_add_asset (layer1, asset, 40, 0, 20, VOK_TRACK_TYPE_UNKNOWN);
  c5 = vok_layer_add_asset (layer2, asset, 50, 0, 20, VOK_TRACK_TYPE_UNKNOWN);
  require_element_times (c3, 30, 0, 20);
  require_element_times (c4, 40, 0, 20);
  require_element_times (c5, 50, 0, 20);
  require_layer_priority (c, 0);
  require_layer_priority (c1, 1);
  require_layer_priority (c2, 1);
  require_layer_priority (c3, 0);
  require_layer_priority (c4, 1);
  require_layer_priority (c5, 2);

  /* c2's end, in another layer, meets c3's start: the group moves by 5. */
  fail_unless (vok_container_edit (VOK_CONTAINER (c), NULL, -1, VOK_EDIT_MODE_NORMAL, VOK_EDGE_NONE, 3) == TRUE);
  // Moving c to 3 would bring c2's end to 28, within 3 of c3's start at 30. The missing 2 is added
  // to the whole move, so c lands at 5 and the spacing inside the group is kept. c3, c4 and c5
  // stay, since a plain move does not ripple.
  require_element_times_deep (c, 5, 0, 10);
  require_element_times_deep (c1, 15, 0, 10);
  require_element_times_deep (c2, 25, 0, 5);
  require_element_times_deep (c3, 30, 0, 20);
  require_element_times_deep (c4, 40, 0, 20);
  require_element_times_deep (c5, 50, 0, 20);
  require_element_times (group, 5, 0, 25);
  require_layer_priority (c, 0);
  require_layer_priority (c1, 1);
  require_layer_priority (c2, 1);
  require_layer_priority (c3, 0);
  require_layer_priority (c4, 1);
  require_layer_priority (c5, 2);

  gst_object_unref (timeline);
  gst_object_unref (asset);

  vok_deinit ();
}
GST_END_TEST;

/* A snappable marker list holding @first and @second. */
static VOKMarkerList *
new_snappable_list (GstClockTime first, GstClockTime second)
{
  // The caller owns the returned list and must release it, even after attaching it to a track
  // element. The positions are relative to the element's content, so where a mark falls in the
  // timeline depends on the clip's start.
  VOKMarkerList *list = vok_marker_list_new ();
  g_object_set (list, "flags", VOK_MARKER_FLAG_SNAPPABLE, NULL);
  vok_marker_list_add (list, first);
  vok_marker_list_add (list, second);
  return list;
}

// Markers attached to a track element attract the edges of other clips just as clip edges do. Both
// clips have an in-point of 0 throughout, so a mark lies at the clip's start plus the marker's
// position.
GST_START_TEST (test_marker_snapping)
{
  VOKTrack *track;
  VOKTimeline *timeline;
  VOKTrackElement *trackelement1, *trackelement2;
  VOKContainer *clip1, *clip2;
  VOKLayer *layer;
  GList *trackelements;
  VOKMarkerList *marker_list1, *marker_list2;

  vok_init ();

  track = VOK_TRACK (vok_video_track_new ());
  fail_unless (track != NULL);
  timeline = vok_timeline_new ();
  fail_unless (timeline != NULL);
  fail_unless (vok_timeline_add_track (timeline, track));

  clip1 = VOK_CONTAINER (vok_test_clip_new ());
  clip2 = VOK_CONTAINER (vok_test_clip_new ());
  fail_unless (clip1 && clip2);
  g_object_set (clip1, "start", (guint64) 20, "duration", (guint64) 30, "in-point", (guint64) 0, NULL);
  g_object_set (clip2, "start", (guint64) 50, "duration", (guint64) 60, "in-point", (guint64) 0, NULL);

  fail_unless ((layer = vok_timeline_append_layer (timeline)) != NULL);
  fail_unless_equals_int (vok_layer_get_priority (layer), 0);
  place_clip (layer, clip1, trackelement1, track);
  place_clip (layer, clip2, trackelement2, track);

  /* Marks 30 and 40 while clip1 starts at 20. */
  marker_list1 = new_snappable_list (10, 20);
  // The list goes on the track element, not on the clip. The test keeps its own reference until
  // the end.
  fail_unless (vok_meta_container_set_marker_list (VOK_META_CONTAINER (trackelement1), "vok-test", marker_list1));

  g_object_set (timeline, "snapping-distance", (guint64) 3, NULL);

  fail_unless (vok_container_edit (clip2, NULL, -1, VOK_EDIT_MODE_NORMAL, VOK_EDGE_NONE, 32) == TRUE);
  // clip2 was sent to 32, which is 2 from the mark at 30, so it starts at 30. clip1's own edges,
  // 20 and 50, are too far away to have caused this, so the marker must have done it.
  require_element_times_deep (clip1, 20, 0, 30);
  require_element_times_deep (clip2, 30, 0, 60);

  /* Marks 70 and 80 while clip2 starts at 30; 80 is exactly 3 away. */
  marker_list2 = new_snappable_list (40, 50);
  fail_unless (vok_meta_container_set_marker_list (VOK_META_CONTAINER (trackelement2), "vok-test", marker_list2));
  fail_unless (vok_container_edit (clip1, NULL, -1, VOK_EDIT_MODE_NORMAL, VOK_EDGE_NONE, 77) == TRUE);
  // The start is pulled forward from 77 to 80 while the duration stays 30, so clip1 ends at 110.
  // It overlaps the last 10 of clip2, which ends at 90.
  require_element_times_deep (clip1, 80, 0, 30);
  require_element_times_deep (clip2, 30, 0, 60);

  // Nothing of clip2 is near: its end at 90 is 12 away. clip1's own second mark lies at 80 + 20 =
  // 100, just 2 away, but a clip is not pulled by its own markers, so it lands exactly at 102.
  fail_unless (vok_container_edit (clip1, NULL, -1, VOK_EDIT_MODE_NORMAL, VOK_EDGE_NONE, 102) == TRUE);
  require_element_times_deep (clip1, 102, 0, 30);
  require_element_times_deep (clip2, 30, 0, 60);

  /* Neither the unflagged list nor clip1's own markers pull it. */
  g_object_set (marker_list2, "flags", 0, NULL);
  fail_unless (vok_container_edit (clip1, NULL, -1, VOK_EDIT_MODE_NORMAL, VOK_EDGE_NONE, 82) == TRUE);
  // 82 is just 2 from clip2's mark at 80, which would have pulled the clip while the list was
  // flagged. The new end, 112, is also where clip1's first marker lay before the move.
  require_element_times_deep (clip1, 82, 0, 30);
  require_element_times_deep (clip2, 30, 0, 60);

  // The test's own references must go first. Otherwise the two lists would outlive the timeline
  // and the check below, which includes them, would fail.
  g_object_unref (marker_list1);
  g_object_unref (marker_list2);
  check_destroyed (timeline, trackelement1, trackelement2, clip1, clip2, layer, marker_list1, marker_list2, NULL);

  vok_deinit ();
}
GST_END_TEST;

int
main (int argc, char **argv)
{
  // This has to run before the suite is built, as it sets up GStreamer and the check library and
  // takes their options out of the arguments.
  gst_check_init (&argc, &argv);

  Suite *s = suite_create ("vok-timeline-edition");
  TCase *tc_chain = tcase_create ("timeline-edition");
  suite_add_tcase (s, tc_chain);

  // A test that is not added here compiles but never runs. The tests call vok_init() and
  // vok_deinit() themselves and share no objects, so their order does not matter.
  tcase_add_test (tc_chain, test_basic_timeline_edition);
  tcase_add_test (tc_chain, test_snapping);
  tcase_add_test (tc_chain, test_timeline_edition_mode);
  tcase_add_test (tc_chain, test_simple_triming);
  tcase_add_test (tc_chain, test_groups);
  tcase_add_test (tc_chain, test_snapping_groups);
  tcase_add_test (tc_chain, test_marker_snapping);

  // The number of failed tests becomes the exit status, so 0 means success.
  return gst_check_run_suite (s, "vok", "tests/check/vok/timelineedition");
}
