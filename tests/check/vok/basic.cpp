/* The basic timeline program: timelines, tracks, layers and element names. */
#include "test-utils.h"

/* Adds a test clip from the layer's asset at @start for @duration. */
#define require_add_test_clip(layer, clip, start, duration)                                 \
  G_STMT_START                                                                              \
  {                                                                                         \
    VOKAsset *_asset = vok_asset_request (VOK_TYPE_TEST_CLIP, NULL, NULL);                  \
    GST_DEBUG ("Creating a source");                                                        \
    clip = vok_layer_add_asset (layer, _asset, start, 0, duration, VOK_TRACK_TYPE_UNKNOWN); \
    fail_unless (clip != NULL);                                                             \
    require_clip_in_layer (clip, layer);                                                    \
    ASSERT_OBJECT_REFCOUNT (layer, "layer", 1);                                             \
    gst_object_unref (_asset);                                                              \
  }                                                                                         \
  G_STMT_END

/* Adds @track and requires the timeline to hold it alone. */
#define require_add_track(timeline, track)                                             \
  G_STMT_START                                                                         \
  {                                                                                    \
    GST_DEBUG ("Adding " #track " to the timeline");                                   \
    fail_unless (vok_timeline_add_track (timeline, track));                            \
    ASSERT_OBJECT_REFCOUNT (track, #track, 1);                                         \
    fail_unless (vok_track_get_timeline (track) == timeline);                          \
    fail_unless ((gpointer) GST_ELEMENT_PARENT (track) == (gpointer) timeline);        \
    GList *_tracks = vok_timeline_get_tracks (timeline);                               \
    fail_unless (g_list_find (_tracks, track) != NULL, #track " not found in tracks"); \
    g_list_free_full (_tracks, gst_object_unref);                                      \
  }                                                                                    \
  G_STMT_END

/* Requires @clip to have exactly one child of @type, in @track (or none). */
#define require_child_in_track(clip, type, track)                                            \
  G_STMT_START                                                                               \
  {                                                                                          \
    GList *_found = vok_clip_find_track_elements (clip, NULL, VOK_TRACK_TYPE_UNKNOWN, type); \
    fail_unless (g_list_length (_found) == 1);                                               \
    VOKTrackElement *_element = VOK_TRACK_ELEMENT (_found->data);                            \
    g_list_free_full (_found, gst_object_unref);                                             \
    fail_unless (vok_track_element_get_track (_element) == (track));                         \
    if (track)                                                                               \
      ASSERT_OBJECT_REFCOUNT (_element, "1 clip + 1 track + 1 timeline", 3);                 \
    else                                                                                     \
      ASSERT_OBJECT_REFCOUNT (_element, "1 clip", 1);                                        \
  }                                                                                          \
  G_STMT_END

// With G_TYPE_NONE the search is not narrowed to one type, so an element of whatever kind in the
// track fails the check. An empty GList is NULL, which leaves nothing to free when the check
// passes.
#define require_nothing_in_track(clip, track) \
  fail_unless (vok_clip_find_track_elements (clip, track, VOK_TRACK_TYPE_UNKNOWN, G_TYPE_NONE) == NULL)

// Builds a timeline with one layer, track and clip, then takes it apart in the order clip, track,
// layer. Before each removal the test takes a reference of its own, so that the object can still
// be examined afterwards, and the counts show who held it.
GST_START_TEST (test_vok_scenario)
{
  vok_init ();

  GST_DEBUG ("Create a timeline");
  VOKTimeline *timeline = vok_timeline_new ();
  fail_unless (timeline != NULL);

  GST_DEBUG ("Create a layer");
  VOKLayer *layer = vok_layer_new ();
  fail_unless (layer != NULL);

  GST_DEBUG ("Add the layer to the timeline");
  fail_unless (vok_timeline_add_layer (timeline, layer));
  // The count stays at 1 because the timeline takes over the initial reference. From here the
  // layer goes away with the timeline unless the test takes a reference.
  ASSERT_OBJECT_REFCOUNT (layer, "layer", 1);
  fail_unless (layer->timeline == timeline);
  GList *layers = vok_timeline_get_layers (timeline);
  fail_unless (g_list_find (layers, layer) != NULL);
  // The list comes with a reference on each layer. Freeing the list without dropping them would
  // upset the later count checks.
  g_list_free_full (layers, gst_object_unref);

  GST_DEBUG ("Create a Track");
  VOKTrack *track = VOK_TRACK (vok_video_track_new ());
  fail_unless (track != NULL);

  GST_DEBUG ("Add the track to the timeline");
  fail_unless (vok_timeline_add_track (timeline, track));
  ASSERT_OBJECT_REFCOUNT (track, "track", 1);
  fail_unless (vok_track_get_timeline (track) == timeline);
  // The track is also a GStreamer child of the timeline, so both notions of parent must agree. The
  // casts let pointers of different types be compared.
  fail_unless ((gpointer) GST_ELEMENT_PARENT (track) == (gpointer) timeline);

  GST_DEBUG ("Creating a source");
  VOKTestClip *source = vok_test_clip_new ();
  fail_unless (source != NULL);
  // Adding the clip to the layer sinks this floating reference, so the test owns no reference to
  // the clip afterwards.
  fail_unless (g_object_is_floating (source));

  GST_DEBUG ("Adding the source to the timeline layer");
  fail_unless (vok_layer_add_clip (layer, VOK_CLIP (source)));
  fail_if (g_object_is_floating (source));
  VOKLayer *tmp_layer = vok_clip_get_layer (VOK_CLIP (source));
  fail_unless (tmp_layer == layer);
  ASSERT_OBJECT_REFCOUNT (source, "source + 1 timeline", 2);
  // vok_clip_get_layer returned a new reference. It has to go before the layer can be back at 1.
  gst_object_unref (tmp_layer);
  ASSERT_OBJECT_REFCOUNT (layer, "layer", 1);

  fail_unless (VOK_CONTAINER_CHILDREN (source) != NULL);
  // Borrowed from the clip's child list, without a reference. Its three holders are the clip, the
  // track and the timeline.
  VOKTrackElement *trackelement = VOK_TRACK_ELEMENT (VOK_CONTAINER_CHILDREN (source)->data);
  ASSERT_OBJECT_REFCOUNT (trackelement, "trackelement", 3);
  fail_unless (vok_track_element_get_track (trackelement) == track);

  GST_DEBUG ("Remove the Clip from the layer");
  // The clip has two references, both given up by the removal. With this third one it ends at 2 +
  // 1 - 2 = 1 and stays valid for the checks.
  gst_object_ref (source);
  ASSERT_OBJECT_REFCOUNT (layer, "layer", 1);
  fail_unless (vok_layer_remove_clip (layer, VOK_CLIP (source)));
  // Leaving the layer does not break up the clip: the child keeps its parent and loses just its
  // track. That is also why the borrowed trackelement pointer is still good here.
  fail_unless (VOK_TIMELINE_ELEMENT_PARENT (trackelement) == VOK_TIMELINE_ELEMENT (source));
  fail_unless (vok_track_element_get_track (trackelement) == NULL);
  ASSERT_OBJECT_REFCOUNT (source, "source", 1);
  ASSERT_OBJECT_REFCOUNT (layer, "layer", 1);
  tmp_layer = vok_clip_get_layer (VOK_CLIP (source));
  fail_unless (tmp_layer == NULL);
  // The last reference to the clip. Its child goes with it, so trackelement must not be used
  // below.
  gst_object_unref (source);

  GST_DEBUG ("Removing track from the timeline");
  // Without this reference the track, which has a count of 1, would be destroyed by the removal
  // and could not be checked for being empty.
  gst_object_ref (track);
  fail_unless (vok_timeline_remove_track (timeline, track));
  require_num_in_track (track, 0);
  // NULL is the empty list, so no references were handed out and nothing has to be freed.
  fail_unless (vok_timeline_get_tracks (timeline) == NULL);
  ASSERT_OBJECT_REFCOUNT (track, "track", 1);
  gst_object_unref (track);

  GST_DEBUG ("Removing layer from the timeline");
  gst_object_ref (layer);
  fail_unless (vok_timeline_remove_layer (timeline, layer));
  // The layer's back pointer must be cleared, or it would still lead to the timeline after the two
  // are parted.
  fail_unless (layer->timeline == NULL);
  fail_unless (vok_timeline_get_layers (timeline) == NULL);
  ASSERT_OBJECT_REFCOUNT (layer, "layer", 1);
  gst_object_unref (layer);

  // Nothing that was removed may still hold the timeline; the one reference left is the test's
  // own.
  ASSERT_OBJECT_REFCOUNT (timeline, "timeline", 1);
  gst_object_unref (timeline);

  vok_deinit ();
}
GST_END_TEST;

// Here the track and the layer are in the timeline before the first clip is added, so each clip
// gets its track element while it is being added.
GST_START_TEST (test_vok_timeline_add_layer)
{
  VOKClip *s1, *s2, *s3;

  vok_init ();

  GST_DEBUG ("Create a timeline");
  VOKTimeline *timeline = vok_timeline_new ();
  fail_unless (timeline != NULL);

  GST_DEBUG ("Create a layer");
  VOKLayer *layer = vok_layer_new ();
  fail_unless (layer != NULL);

  GST_DEBUG ("Create a Track");
  VOKTrack *track = VOK_TRACK (vok_video_track_new ());
  fail_unless (track != NULL);

  GST_DEBUG ("Add the track to the timeline");
  fail_unless (vok_timeline_add_track (timeline, track));
  ASSERT_OBJECT_REFCOUNT (track, "track", 1);
  fail_unless (vok_track_get_timeline (track) == timeline);
  fail_unless ((gpointer) GST_ELEMENT_PARENT (track) == (gpointer) timeline);

  GST_DEBUG ("Add the layer to the timeline");
  fail_unless (vok_timeline_add_layer (timeline, layer));
  ASSERT_OBJECT_REFCOUNT (layer, "layer", 1);
  fail_unless (layer->timeline == timeline);
  GList *layers = vok_timeline_get_layers (timeline);
  fail_unless (g_list_find (layers, layer) != NULL);
  g_list_free_full (layers, gst_object_unref);

  // The macro assigns the new clip to its second argument. The clips cover 0 to 10, 20 to 30 and
  // 40 to 50, so the gaps keep them from overlapping.
  require_add_test_clip (layer, s1, 0, 10);
  ASSERT_OBJECT_REFCOUNT (layer, "1 for the timeline", 1);
  require_add_test_clip (layer, s2, 20, 10);
  ASSERT_OBJECT_REFCOUNT (layer, "1 for the timeline", 1);
  require_add_test_clip (layer, s3, 40, 10);
  ASSERT_OBJECT_REFCOUNT (layer, "1 for the timeline", 1);

  fail_unless (VOK_CONTAINER_CHILDREN (s1) != NULL);
  // One video track gives each clip one child, so looking at the head of the list is enough. The
  // three references are those of the clip, the track and the timeline.
  ASSERT_OBJECT_REFCOUNT (VOK_CONTAINER_CHILDREN (s1)->data, "trackelement", 3);
  ASSERT_OBJECT_REFCOUNT (VOK_CONTAINER_CHILDREN (s2)->data, "trackelement", 3);
  ASSERT_OBJECT_REFCOUNT (VOK_CONTAINER_CHILDREN (s3)->data, "trackelement", 3);

  gst_object_unref (timeline);

  vok_deinit ();
}
GST_END_TEST;

/* Removes @clip's source children listed with no track, requiring @n. */
#define remove_source_children(clip, n)                                                                   \
  G_STMT_START                                                                                            \
  {                                                                                                       \
    GList *_sources = vok_clip_find_track_elements (clip, NULL, VOK_TRACK_TYPE_UNKNOWN, VOK_TYPE_SOURCE); \
    fail_unless_equals_int (g_list_length (_sources), n);                                                 \
    for (GList *_l = _sources; _l; _l = _l->next)                                                         \
      fail_unless (vok_container_remove (VOK_CONTAINER (clip), VOK_TIMELINE_ELEMENT (_l->data)));         \
    g_list_free_full (_sources, gst_object_unref);                                                        \
  }                                                                                                       \
  G_STMT_END

/* Takes @clip's one element in @track out of it. */
#define remove_from_track(clip, track)                                                                  \
  G_STMT_START                                                                                          \
  {                                                                                                     \
    GList *_in_track = vok_clip_find_track_elements (clip, track, VOK_TRACK_TYPE_UNKNOWN, G_TYPE_NONE); \
    fail_unless_equals_int (g_list_length (_in_track), 1);                                              \
    for (GList *_l = _in_track; _l; _l = _l->next)                                                      \
      fail_unless (vok_track_remove_element (track, VOK_TRACK_ELEMENT (_l->data)));                     \
    g_list_free_full (_in_track, gst_object_unref);                                                     \
  }                                                                                                     \
  G_STMT_END

// The reverse order: clips first, then the layer, then four tracks one by one. After each step the
// test counts children and tracks, which pins down when a new track makes a clip create a source,
// when it takes up an element that has no track, and when it leaves the clip alone.
GST_START_TEST (test_vok_timeline_add_layer_first)
{
  VOKClip *s1, *s2, *s3;

  vok_init ();

  GST_DEBUG ("Create a timeline");
  VOKTimeline *timeline = vok_timeline_new ();
  fail_unless (timeline != NULL);

  GST_DEBUG ("Create a layer");
  VOKLayer *layer = vok_layer_new ();
  fail_unless (layer != NULL);

  GST_DEBUG ("Create a Track");
  VOKTrack *track = VOK_TRACK (vok_video_track_new ());
  fail_unless (track != NULL);

  // The layer has no timeline yet, so there are no tracks to fill and the clips stay without
  // sources.
  require_add_test_clip (layer, s1, 0, 10);
  require_add_test_clip (layer, s2, 20, 10);
  require_add_test_clip (layer, s3, 40, 10);

  // The effect is added by hand, so s1 starts with one child although there is no track. Later
  // steps follow this one effect as it gains and loses its track.
  fail_unless (vok_container_add (VOK_CONTAINER (s1), VOK_TIMELINE_ELEMENT (vok_effect_new ("agingtv"))));

  require_num_children (s1, 1);
  require_num_children (s2, 0);
  require_num_children (s3, 0);

  GST_DEBUG ("Add the layer to the timeline");
  fail_unless (vok_timeline_add_layer (timeline, layer));
  ASSERT_OBJECT_REFCOUNT (layer, "layer", 1);
  fail_unless (layer->timeline == timeline);
  GList *layers = vok_timeline_get_layers (timeline);
  fail_unless (g_list_find (layers, layer) != NULL);
  g_list_free_full (layers, gst_object_unref);

  // A timeline without tracks gives the clips no reason to create anything, so the counts are as
  // before.
  require_num_children (s1, 1);
  require_num_children (s2, 0);
  require_num_children (s3, 0);

  /* 9: a video track */
  require_add_track (timeline, track);
  // Three new video sources plus the effect s1 already had make 4. The effect itself is put in the
  // track rather than copied, which is why s1 goes from 1 child to 2.
  require_num_in_track (track, 4);
  require_num_children (s1, 2);
  require_child_in_track (s1, VOK_TYPE_EFFECT, track);
  require_child_in_track (s1, VOK_TYPE_VIDEO_TEST_SOURCE, track);
  require_num_children (s2, 1);
  require_child_in_track (s2, VOK_TYPE_VIDEO_TEST_SOURCE, track);
  require_num_children (s3, 1);
  require_child_in_track (s3, VOK_TYPE_VIDEO_TEST_SOURCE, track);

  /* 10: an audio track */
  VOKTrack *track1 = VOK_TRACK (vok_audio_track_new ());
  require_add_track (timeline, track1);
  // The video track keeps its 4 elements. The audio track gets 3, one source per clip and nothing
  // for the effect, so s1 now has an effect, a video source and an audio source.
  require_num_in_track (track, 4);
  require_num_in_track (track1, 3);
  require_num_children (s1, 3);
  require_child_in_track (s1, VOK_TYPE_EFFECT, track);
  require_child_in_track (s1, VOK_TYPE_VIDEO_TEST_SOURCE, track);
  require_child_in_track (s1, VOK_TYPE_AUDIO_TEST_SOURCE, track1);
  require_num_children (s2, 2);
  require_child_in_track (s2, VOK_TYPE_VIDEO_TEST_SOURCE, track);
  require_child_in_track (s2, VOK_TYPE_AUDIO_TEST_SOURCE, track1);
  require_num_children (s3, 2);
  require_child_in_track (s3, VOK_TYPE_VIDEO_TEST_SOURCE, track);
  require_child_in_track (s3, VOK_TYPE_AUDIO_TEST_SOURCE, track1);

  /* 11: s1 loses its sources */
  remove_source_children (s1, 2);
  // Just the two sources were removed, yet the effect has lost its track too: an effect does not
  // stay in a track once the clip has no source there. The video track drops from 4 to 2 and the
  // audio track from 3 to 2.
  require_num_children (s1, 1);
  require_child_in_track (s1, VOK_TYPE_EFFECT, NULL);
  require_num_in_track (track, 2);
  require_num_in_track (track1, 2);

  /* 12: a second video track */
  VOKTrack *track2 = VOK_TRACK (vok_video_track_new ());
  require_add_track (timeline, track2);
  // s2 and s3 already have their video source in a track, so they give the new track nothing. s1
  // has no source left, so it creates one here and its waiting effect joins it, which makes 2.
  require_num_in_track (track, 2);
  require_num_in_track (track1, 2);
  require_num_in_track (track2, 2);
  require_num_children (s1, 2);
  require_child_in_track (s1, VOK_TYPE_EFFECT, track2);
  require_child_in_track (s1, VOK_TYPE_VIDEO_TEST_SOURCE, track2);
  // Adding a track fills that track alone. s1 is not given new sources for the two older tracks it
  // dropped out of.
  require_nothing_in_track (s1, track);
  require_nothing_in_track (s1, track1);
  require_num_children (s2, 2);
  require_child_in_track (s2, VOK_TYPE_VIDEO_TEST_SOURCE, track);
  require_child_in_track (s2, VOK_TYPE_AUDIO_TEST_SOURCE, track1);
  require_nothing_in_track (s2, track2);
  require_num_children (s3, 2);
  require_child_in_track (s3, VOK_TYPE_VIDEO_TEST_SOURCE, track);
  require_child_in_track (s3, VOK_TYPE_AUDIO_TEST_SOURCE, track1);
  require_nothing_in_track (s3, track2);

  /* 13: s1 loses its source again */
  remove_source_children (s1, 1);
  require_num_children (s1, 1);
  require_child_in_track (s1, VOK_TYPE_EFFECT, NULL);
  // The source and the effect were the whole content of the second video track, so it is now
  // empty, while the other two tracks are untouched.
  require_num_in_track (track, 2);
  require_num_in_track (track1, 2);
  require_num_in_track (track2, 0);

  /* 14: s2's elements leave their tracks */
  remove_from_track (s2, track);
  remove_from_track (s2, track1);
  // Taking an element out of a track does not take it out of its clip, unlike the removal used on
  // s1. s2 still has both sources, now without a track, and each track is down to the one from s3.
  require_num_children (s2, 2);
  require_num_in_track (track, 1);
  require_num_in_track (track1, 1);
  require_num_in_track (track2, 0);

  /* 15: a second audio track */
  VOKTrack *track3 = VOK_TRACK (vok_audio_track_new ());
  require_add_track (timeline, track3);
  require_num_in_track (track, 1);
  require_num_in_track (track1, 1);
  require_num_in_track (track2, 0);
  // The two elements are a new audio source for s1, which had no source, and the audio source of
  // s2, which had no track.
  require_num_in_track (track3, 2);
  require_num_children (s1, 2);
  require_child_in_track (s1, VOK_TYPE_AUDIO_TEST_SOURCE, track3);
  // The effect keeps waiting: the new track is audio, and no video source came back to s1.
  require_child_in_track (s1, VOK_TYPE_EFFECT, NULL);
  require_nothing_in_track (s1, track);
  require_nothing_in_track (s1, track1);
  require_nothing_in_track (s1, track2);
  // The count stays at 2 because the loose audio source was taken up instead of a second one being
  // created. The video source remains loose, since no video track was added.
  require_num_children (s2, 2);
  require_child_in_track (s2, VOK_TYPE_AUDIO_TEST_SOURCE, track3);
  require_child_in_track (s2, VOK_TYPE_VIDEO_TEST_SOURCE, NULL);
  require_nothing_in_track (s2, track);
  require_nothing_in_track (s2, track1);
  require_nothing_in_track (s2, track2);
  // s3 had both its sources placed from the start, so this track changes nothing for it.
  require_num_children (s3, 2);
  require_child_in_track (s3, VOK_TYPE_VIDEO_TEST_SOURCE, track);
  require_child_in_track (s3, VOK_TYPE_AUDIO_TEST_SOURCE, track1);
  require_nothing_in_track (s3, track2);
  require_nothing_in_track (s3, track3);

  gst_object_unref (timeline);

  vok_deinit ();
}
GST_END_TEST;

// Removes a populated track and shows that the clips outlive it with their children. The track is
// added last here, so the elements are made for clips that are already in the timeline.
GST_START_TEST (test_vok_timeline_remove_track)
{
  VOKClip *s1, *s2, *s3;

  vok_init ();

  GST_DEBUG ("Create a timeline");
  VOKTimeline *timeline = vok_timeline_new ();
  fail_unless (timeline != NULL);

  GST_DEBUG ("Create a layer");
  VOKLayer *layer = vok_layer_new ();
  fail_unless (layer != NULL);

  GST_DEBUG ("Create a Track");
  VOKTrack *track = VOK_TRACK (vok_video_track_new ());
  fail_unless (track != NULL);

  require_add_test_clip (layer, s1, 0, 10);
  ASSERT_OBJECT_REFCOUNT (layer, "1 for the timeline", 1);
  require_add_test_clip (layer, s2, 20, 10);
  ASSERT_OBJECT_REFCOUNT (layer, "1 for the timeline", 1);
  require_add_test_clip (layer, s3, 40, 10);
  ASSERT_OBJECT_REFCOUNT (layer, "1 for the timeline", 1);

  GST_DEBUG ("Add the layer to the timeline");
  fail_unless (vok_timeline_add_layer (timeline, layer));
  ASSERT_OBJECT_REFCOUNT (layer, "layer", 1);
  fail_unless (layer->timeline == timeline);
  GList *layers = vok_timeline_get_layers (timeline);
  fail_unless (g_list_find (layers, layer) != NULL);
  g_list_free_full (layers, gst_object_unref);
  ASSERT_OBJECT_REFCOUNT (layer, "1 for the timeline", 1);

  GST_DEBUG ("Add the track to the timeline");
  // This is the step that creates the clips' elements; until now there was no track for them.
  fail_unless (vok_timeline_add_track (timeline, track));
  ASSERT_OBJECT_REFCOUNT (track, "track", 1);
  fail_unless (vok_track_get_timeline (track) == timeline);
  fail_unless ((gpointer) GST_ELEMENT_PARENT (track) == (gpointer) timeline);

  // The list belongs to the clip, so it is walked but not freed. It is checked for NULL before its
  // head is read.
  GList *children = VOK_CONTAINER_CHILDREN (s1);
  fail_unless (children != NULL);
  for (GList *l = children; l; l = l->next)
    ASSERT_OBJECT_REFCOUNT (l->data, "trackelement", 3);
  // Kept as a plain pointer for the checks after the removal. It remains valid then because the
  // clip keeps its child.
  VOKTrackElement *t1 = VOK_TRACK_ELEMENT (children->data);
  ASSERT_OBJECT_REFCOUNT (t1, "trackelement", 3);

  children = VOK_CONTAINER_CHILDREN (s2);
  fail_unless (children != NULL);
  for (GList *l = children; l; l = l->next)
    ASSERT_OBJECT_REFCOUNT (l->data, "trackelement", 3);
  VOKTrackElement *t2 = VOK_TRACK_ELEMENT (children->data);
  ASSERT_OBJECT_REFCOUNT (t2, "t2", 3);

  children = VOK_CONTAINER_CHILDREN (s3);
  fail_unless (children != NULL);
  for (GList *l = children; l; l = l->next)
    ASSERT_OBJECT_REFCOUNT (l->data, "trackelement", 3);
  VOKTrackElement *t3 = VOK_TRACK_ELEMENT (children->data);
  ASSERT_OBJECT_REFCOUNT (t3, "t3", 3);

  fail_unless (vok_track_element_get_track (t1) == track);
  fail_unless (vok_track_element_get_track (t2) == track);
  fail_unless (vok_track_element_get_track (t3) == track);

  // The timeline holds the sole reference, so this one keeps the track alive long enough to count
  // its elements.
  gst_object_ref (track);
  fail_unless (vok_timeline_remove_track (timeline, track));
  require_num_in_track (track, 0);
  gst_object_unref (track);

  fail_unless (vok_track_element_get_track (t1) == NULL);
  fail_unless (vok_track_element_get_track (t2) == NULL);
  fail_unless (vok_track_element_get_track (t3) == NULL);
  // From 3 to 1: the references of the track and the timeline are gone and the clip's remains.
  ASSERT_OBJECT_REFCOUNT (t1, "trackelement", 1);
  ASSERT_OBJECT_REFCOUNT (t2, "trackelement", 1);
  ASSERT_OBJECT_REFCOUNT (t3, "trackelement", 1);

  ASSERT_OBJECT_REFCOUNT (layer, "1 for the timeline", 1);
  ASSERT_OBJECT_REFCOUNT (timeline, "1 for the us", 1);

  GList *clips = vok_layer_get_clips (layer);
  fail_unless_equals_int (g_list_length (clips), 3);
  // The references that came with the list must be dropped here, or the clips would survive the
  // destruction check below.
  g_list_free_full (clips, gst_object_unref);

  // Drops the timeline and requires the objects listed after it to be destroyed by that. A leaked
  // reference to the layer or an element would fail here. The timeline needs no unref of its own,
  // and the NULL ends the argument list.
  gst_check_objects_destroyed_on_unref (timeline, layer, t1, t2, t3, NULL);

  vok_deinit ();
}
GST_END_TEST;

// Removes the middle one of three layers. Its clips must be cut off from the timeline and the
// track, while the layers on both sides keep their priorities, clips and track elements.
GST_START_TEST (test_vok_timeline_remove_layer)
{
  VOKClip *s1, *s2, *s3, *s4, *s5;

  vok_init ();

  VOKTimeline *timeline = vok_timeline_new ();
  VOKLayer *layer0 = vok_timeline_append_layer (timeline);
  VOKLayer *layer1 = vok_timeline_append_layer (timeline);
  VOKLayer *layer2 = vok_timeline_append_layer (timeline);

  fail_unless_equals_int (vok_layer_get_priority (layer0), 0);
  fail_unless_equals_int (vok_layer_get_priority (layer1), 1);
  fail_unless_equals_int (vok_layer_get_priority (layer2), 2);

  VOKTrack *track = VOK_TRACK (vok_video_track_new ());
  fail_unless (vok_timeline_add_track (timeline, track));

  // The clips within a layer touch at 10 but do not overlap. One clip in the first layer and two
  // in each of the others give 5 sources in the single track.
  require_add_test_clip (layer0, s1, 0, 10);
  require_add_test_clip (layer1, s2, 0, 10);
  require_add_test_clip (layer1, s3, 10, 20);
  require_add_test_clip (layer2, s4, 0, 10);
  require_add_test_clip (layer2, s5, 10, 20);

  require_num_in_track (track, 5);

  // Keeps the layer and its clips alive after the timeline lets go, so that they can be examined.
  gst_object_ref (layer1);
  fail_unless (vok_timeline_remove_layer (timeline, layer1));

  GList *layers = vok_timeline_get_layers (timeline);
  fail_unless (g_list_find (layers, layer1) == NULL);
  fail_unless (g_list_find (layers, layer0) != NULL);
  fail_unless (g_list_find (layers, layer2) != NULL);
  g_list_free_full (layers, gst_object_unref);

  // Priorities are not renumbered. The removed layer still says 1 and the last one stays at 2,
  // which leaves a gap at 1.
  fail_unless_equals_int (vok_layer_get_priority (layer1), 1);
  fail_unless_equals_int (vok_layer_get_priority (layer0), 0);
  fail_unless_equals_int (vok_layer_get_priority (layer2), 2);

  // The two sources of the removed layer have left the track: 5 - 2 = 3.
  require_num_in_track (track, 3);

  fail_unless (vok_layer_get_timeline (layer1) == NULL);

  // The removed layer still has its clips, and they still have their children. What must be gone
  // is the link to the timeline at both levels, and the children's track.
  GList *clips = vok_layer_get_clips (layer1);
  for (GList *c = clips; c; c = c->next) {
    fail_unless (VOK_TIMELINE_ELEMENT_TIMELINE (c->data) == NULL);
    for (GList *l = VOK_CONTAINER_CHILDREN (c->data); l; l = l->next) {
      fail_unless (VOK_TIMELINE_ELEMENT_TIMELINE (l->data) == NULL);
      fail_unless (vok_track_element_get_track (VOK_TRACK_ELEMENT (l->data)) == NULL);
    }
  }
  g_list_free_full (clips, gst_object_unref);

  // Clips and children must still agree with their layer's priority of 2. A renumbering of the
  // elements alone would show up here.
  clips = vok_layer_get_clips (layer2);
  for (GList *c = clips; c; c = c->next) {
    fail_unless (VOK_TIMELINE_ELEMENT_TIMELINE (c->data) == timeline);
    fail_unless_equals_int (VOK_TIMELINE_ELEMENT_LAYER_PRIORITY (c->data), 2);
    for (GList *l = VOK_CONTAINER_CHILDREN (c->data); l; l = l->next) {
      fail_unless (VOK_TIMELINE_ELEMENT_TIMELINE (l->data) == timeline);
      fail_unless (vok_track_element_get_track (VOK_TRACK_ELEMENT (l->data)) == track);
      fail_unless_equals_int (VOK_TIMELINE_ELEMENT_LAYER_PRIORITY (l->data), 2);
    }
  }
  g_list_free_full (clips, gst_object_unref);

  clips = vok_layer_get_clips (layer0);
  for (GList *c = clips; c; c = c->next) {
    fail_unless (VOK_TIMELINE_ELEMENT_TIMELINE (c->data) == timeline);
    fail_unless_equals_int (VOK_TIMELINE_ELEMENT_LAYER_PRIORITY (c->data), 0);
    for (GList *l = VOK_CONTAINER_CHILDREN (c->data); l; l = l->next) {
      fail_unless (VOK_TIMELINE_ELEMENT_TIMELINE (l->data) == timeline);
      fail_unless (vok_track_element_get_track (VOK_TRACK_ELEMENT (l->data)) == track);
      fail_unless_equals_int (VOK_TIMELINE_ELEMENT_LAYER_PRIORITY (l->data), 0);
    }
  }
  g_list_free_full (clips, gst_object_unref);

  // The new layer gets the highest priority plus one, 2 + 1 = 3. Counting the two layers left
  // would give 2 and clash with the existing one.
  VOKLayer *layer3 = vok_timeline_append_layer (timeline);
  fail_unless_equals_int (vok_layer_get_priority (layer0), 0);
  fail_unless_equals_int (vok_layer_get_priority (layer2), 2);
  fail_unless_equals_int (vok_layer_get_priority (layer3), 3);

  // The timeline gave this layer up earlier, so the test's own reference is the one that ends it.
  gst_object_unref (layer1);
  gst_object_unref (timeline);

  vok_deinit ();
}
GST_END_TEST;

// What the track selection callback needs to know, and what it counts for the test. The pointers
// are borrowed, and the struct lives on the test's stack, where it outlasts the timeline that
// calls back with it.
typedef struct {
  VOKClip *s1, *s2, *s3, *s4;
  // Calls per clip, index 0 for s1 up to index 3 for s4.
  gint32 num_calls[4];
  VOKTrackElement *e1, *e2, *e3;
  VOKTrack *track1, *track2;
  // Counts clips, effects and elements the callback did not expect. The test requires 0, so a
  // surprise is reported there instead of being passed over.
  gint32 num_unrecognised;
} SelectTracksData;

// Answers which tracks an element should go into. The answer is an array holding a reference to
// each chosen track, both handed to the caller. An empty array means that the element goes into no
// track.
static GPtrArray *
select_tracks_cb (VOKTimeline *timeline, VOKClip *clip, VOKTrackElement *track_element, SelectTracksData *st_data)
{
  // Made without a free function, so freeing the array does not by itself drop the track
  // references added below.
  GPtrArray *tracks = g_ptr_array_new ();
  // The order has to match num_calls, since the index found here is used there.
  VOKClip *clips[] = {st_data->s1, st_data->s2, st_data->s3, st_data->s4};

  for (guint i = 0; i < G_N_ELEMENTS (clips); i++)
    if (clip == clips[i])
      st_data->num_calls[i]++;

  if (clip != st_data->s1 && clip != st_data->s2 && clip != st_data->s3 && clip != st_data->s4) {
    GST_DEBUG_OBJECT (timeline, "unrecognised clip " VOK_ELEMENT_FMT " for track element " VOK_ELEMENT_FMT,
        VOK_ELEMENT_FMT_ARGS (clip), VOK_ELEMENT_FMT_ARGS (track_element));
    st_data->num_unrecognised++;
    return tracks;
  }

  // Effects are told apart by identity, not by kind: e1 goes to the first track, e3 to the second
  // and e2 to both. A copy of an effect would match none of them and be counted as unrecognised.
  if (VOK_IS_BASE_EFFECT (track_element)) {
    if (track_element == st_data->e1) {
      g_ptr_array_add (tracks, gst_object_ref (st_data->track1));
    } else if (track_element == st_data->e2) {
      g_ptr_array_add (tracks, gst_object_ref (st_data->track1));
      g_ptr_array_add (tracks, gst_object_ref (st_data->track2));
    } else if (track_element == st_data->e3) {
      g_ptr_array_add (tracks, gst_object_ref (st_data->track2));
    } else {
      GST_DEBUG_OBJECT (timeline, "unrecognised effect " VOK_ELEMENT_FMT, VOK_ELEMENT_FMT_ARGS (track_element));
      st_data->num_unrecognised++;
    }
  } else if (VOK_IS_SOURCE (track_element)) {
    // Two separate tests, not an else: s2 matches both and gets both tracks, s1 and s3 get one
    // each, and s4 matches neither and gets none.
    if (clip == st_data->s1 || clip == st_data->s2)
      g_ptr_array_add (tracks, gst_object_ref (st_data->track1));
    if (clip == st_data->s2 || clip == st_data->s3)
      g_ptr_array_add (tracks, gst_object_ref (st_data->track2));
  } else {
    GST_DEBUG_OBJECT (timeline, "unrecognised track element " VOK_ELEMENT_FMT, VOK_ELEMENT_FMT_ARGS (track_element));
    st_data->num_unrecognised++;
  }
  return tracks;
}

/* The one video transition in @track, its clip in @layer, spanning
 * @start for @duration. */
#define require_one_transition(track, layer, start, duration)                                          \
  G_STMT_START                                                                                         \
  {                                                                                                    \
    VOKTrackElement *_transition_element = NULL;                                                       \
    GList *_elements = vok_track_get_elements (track);                                                 \
    for (GList *_l = _elements; _l; _l = _l->next) {                                                   \
      if (!VOK_IS_VIDEO_TRANSITION (_l->data))                                                         \
        continue;                                                                                      \
      fail_unless (_transition_element == NULL, "Found two transitions");                              \
      _transition_element = VOK_TRACK_ELEMENT (_l->data);                                              \
    }                                                                                                  \
    g_list_free_full (_elements, gst_object_unref);                                                    \
    fail_unless (_transition_element != NULL);                                                         \
    fail_unless (VOK_IS_CLIP (VOK_TIMELINE_ELEMENT_PARENT (_transition_element)));                     \
    VOKClip *_transition = VOK_CLIP (VOK_TIMELINE_ELEMENT_PARENT (_transition_element));               \
    require_clip_in_layer (_transition, layer);                                                        \
    require_element_times (_transition, start, 0, duration);                                           \
    require_element_times (_transition_element, start, 0, duration);                                   \
    fail_unless (vok_track_element_get_track (_transition_element) == track);                          \
    fail_unless (vok_video_transition_set_transition_type (VOK_VIDEO_TRANSITION (_transition_element), \
        VOK_VIDEO_STANDARD_TRANSITION_TYPE_BARNDOOR_H));                                               \
  }                                                                                                    \
  G_STMT_END

// Two video tracks and a callback that spreads elements over them. An element sent to both tracks
// must be duplicated with its properties and bindings, one sent to neither must stay in its clip,
// and each track must get a transition where its own clips overlap.
GST_START_TEST (test_vok_timeline_multiple_tracks)
{
  VOKTimeline *timeline;
  VOKLayer *layer;
  VOKTrack *track1, *track2;
  VOKClip *s1, *s2, *s3, *s4;

  vok_init ();

  GST_DEBUG ("Create a timeline");
  timeline = vok_timeline_new ();
  fail_unless (timeline != NULL);
  // Set before the layer exists. The layer is expected to take it on when it is added.
  vok_timeline_set_auto_transition (timeline, TRUE);

  GST_DEBUG ("Create a layer");
  layer = vok_layer_new ();
  fail_unless (layer != NULL);

  GST_DEBUG ("Create Track 1");
  track1 = VOK_TRACK (vok_video_track_new ());
  fail_unless (track1 != NULL);
  GST_DEBUG ("Create Track 2");
  track2 = VOK_TRACK (vok_video_track_new ());
  fail_unless (track2 != NULL);

  GST_DEBUG ("Add the track 1 to the timeline");
  fail_unless (vok_timeline_add_track (timeline, track1));
  ASSERT_OBJECT_REFCOUNT (track1, "track", 1);
  fail_unless (vok_track_get_timeline (track1) == timeline);
  fail_unless ((gpointer) GST_ELEMENT_PARENT (track1) == (gpointer) timeline);

  GST_DEBUG ("Add the track 2 to the timeline");
  fail_unless (vok_timeline_add_track (timeline, track2));
  ASSERT_OBJECT_REFCOUNT (track2, "track", 1);
  fail_unless (vok_track_get_timeline (track2) == timeline);
  fail_unless ((gpointer) GST_ELEMENT_PARENT (track2) == (gpointer) timeline);

  // The clips cover 0 to 12, 5 to 15, 0 to 10 and 0 to 20. Which of them really meet depends on
  // the tracks the callback picks, so these times decide the two transitions checked at the end.
  require_add_test_clip (layer, s1, 0, 12);
  require_add_test_clip (layer, s2, 5, 10);
  require_add_test_clip (layer, s3, 0, 10);
  require_add_test_clip (layer, s4, 0, 20);

  VOKTrackElement *e1 = VOK_TRACK_ELEMENT (vok_effect_new ("videobalance"));
  fail_unless (vok_container_add (VOK_CONTAINER (s2), VOK_TIMELINE_ELEMENT (e1)));
  // A description of two linked elements, yet one effect to the clip: it has a single index and is
  // copied as a whole.
  VOKTrackElement *e2 = VOK_TRACK_ELEMENT (vok_effect_new ("agingtv ! vertigotv"));
  fail_unless (vok_container_add (VOK_CONTAINER (s2), VOK_TIMELINE_ELEMENT (e2)));
  VOKTrackElement *e3 = VOK_TRACK_ELEMENT (vok_effect_new ("alpha"));
  fail_unless (vok_container_add (VOK_CONTAINER (s2), VOK_TIMELINE_ELEMENT (e3)));
  // Effects are indexed in the order they were added. These values are compared again once a copy
  // of e2 has been inserted.
  fail_unless_equals_int (vok_clip_get_top_effect_index (s2, VOK_BASE_EFFECT (e1)), 0);
  fail_unless_equals_int (vok_clip_get_top_effect_index (s2, VOK_BASE_EFFECT (e2)), 1);
  fail_unless_equals_int (vok_clip_get_top_effect_index (s2, VOK_BASE_EFFECT (e3)), 2);

  // No layer or track is in the timeline's reach yet, so the effects of s2 are the only children
  // so far.
  require_num_children (s1, 0);
  require_num_children (s2, 3);
  require_num_children (s3, 0);

  // Set through the clip, which reaches the properties of its children: one belongs to agingtv and
  // one to vertigotv, both inside e2. The copy of e2 must later show the same values.
  vok_timeline_element_set_child_properties (VOK_TIMELINE_ELEMENT (s2), "scratch-lines", 2, "speed", 50.0, NULL);

  GstControlSource *source = gst_interpolation_control_source_new ();
  g_object_set (source, "mode", 0, NULL);
  fail_unless (gst_timed_value_control_source_set (GST_TIMED_VALUE_CONTROL_SOURCE (source), 0, 1.0));
  fail_unless (gst_timed_value_control_source_set (GST_TIMED_VALUE_CONTROL_SOURCE (source), 4, 7.0));
  fail_unless (gst_timed_value_control_source_set (GST_TIMED_VALUE_CONTROL_SOURCE (source), 8, 3.0));
  // An absolute binding uses the control values as they are, so 7.0 means seven lines instead of
  // being read as a point in a 0 to 1 range. It is set on e2 before the copy exists, so that the
  // copy has a binding to inherit.
  fail_unless (vok_track_element_set_control_source (e2, source, "scratch-lines", "direct-absolute"));
  gst_object_unref (source);

  // Filled by position, so the order must follow the struct: clips, call counts, effects, tracks,
  // then the unrecognised count.
  SelectTracksData st_data = {s1, s2, s3, s4, {0, 0, 0, 0}, e1, e2, e3, track1, track2, 0};
  // Connected before the layer is added, because adding it is what makes the clips create their
  // sources and ask for tracks. A later connection would miss those calls.
  g_signal_connect (timeline, "select-tracks-for-object", G_CALLBACK (select_tracks_cb), &st_data);

  GST_DEBUG ("Add the layer to the timeline");
  fail_unless (vok_timeline_add_layer (timeline, layer));
  ASSERT_OBJECT_REFCOUNT (layer, "layer", 1);
  fail_unless (layer->timeline == timeline);
  GList *layers = vok_timeline_get_layers (timeline);
  fail_unless (g_list_find (layers, layer) != NULL);
  g_list_free_full (layers, gst_object_unref);
  fail_unless (vok_layer_get_auto_transition (layer));

  fail_unless_equals_int (st_data.num_unrecognised, 0);

  /* s1 */
  require_num_children (s1, 1);
  VOKTrackElement *el = VOK_TRACK_ELEMENT (VOK_CONTAINER_CHILDREN (s1)->data);
  fail_unless (VOK_IS_SOURCE (el));
  fail_unless (vok_track_element_get_track (el) == track1);
  ASSERT_OBJECT_REFCOUNT (el, "1 timeline + 1 track + 1 clip", 3);
  fail_unless_equals_int (st_data.num_calls[0], 1);

  /* s2, its core children */
  require_num_children (s2, 6);
  // The six children are e1, e2, the copy of e2, e3 and two sources. Effects come first in the
  // list, so the sources are at 4 and 5.
  el = VOK_TRACK_ELEMENT (g_list_nth_data (VOK_CONTAINER_CHILDREN (s2), 5));
  VOKTrackElement *el2 = VOK_TRACK_ELEMENT (g_list_nth_data (VOK_CONTAINER_CHILDREN (s2), 4));
  fail_unless (VOK_IS_SOURCE (el));
  fail_unless (VOK_IS_SOURCE (el2));
  // Written to one of the two sources just before they are compared, so they must match after that
  // single write.
  vok_timeline_element_set_child_properties (VOK_TIMELINE_ELEMENT (el), "font-desc", "Normal", NULL);
  require_equal_children_properties (el, el2);
  require_equal_bindings (el, el2);
  // The two sources can share a priority because they are in different tracks.
  fail_unless_equals_int (_PRIORITY (el), _PRIORITY (el2));
  // Which of the two ends up in which track is left open. The three checks together require that
  // they differ and that both tracks are covered.
  fail_unless (vok_track_element_get_track (el) != vok_track_element_get_track (el2));
  fail_unless (vok_track_element_get_track (el) == track1 || vok_track_element_get_track (el2) == track1);
  fail_unless (vok_track_element_get_track (el) == track2 || vok_track_element_get_track (el2) == track2);

  /* s2, its effects */
  gboolean found_e1 = FALSE, found_e2 = FALSE, found_e3 = FALSE, found_copy = FALSE;
  VOKTrackElement *e_copy = NULL;
  // Sorts the effects among the children: each known one may turn up once, and a single unknown
  // one is taken to be the copy. A second unknown one fails.
  for (GList *l = VOK_CONTAINER_CHILDREN (s2); l; l = l->next) {
    VOKTrackElement *child = VOK_TRACK_ELEMENT (l->data);
    ASSERT_OBJECT_REFCOUNT (child, "1 timeline + 1 track + 1 clip", 3);
    if (!VOK_IS_BASE_EFFECT (child))
      continue;
    if (child == e1) {
      fail_if (found_e1);
      found_e1 = TRUE;
    } else if (child == e2) {
      fail_if (found_e2);
      found_e2 = TRUE;
    } else if (child == e3) {
      fail_if (found_e3);
      found_e3 = TRUE;
    } else {
      fail_if (found_copy);
      found_copy = TRUE;
      e_copy = child;
    }
  }
  fail_unless (found_e1);
  fail_unless (found_e2);
  fail_unless (found_e3);
  fail_unless (found_copy);
  fail_unless (vok_track_element_get_track (e1) == track1);
  fail_unless (vok_track_element_get_track (e3) == track2);
  require_equal_children_properties (e2, e_copy);
  require_equal_bindings (e2, e_copy);
  // As with the sources, either the original or the copy may be in the first track, as long as
  // they do not share one.
  fail_unless (vok_track_element_get_track (e2) != vok_track_element_get_track (e_copy));
  fail_unless (vok_track_element_get_track (e2) == track1 || vok_track_element_get_track (e_copy) == track1);
  fail_unless (vok_track_element_get_track (e2) == track2 || vok_track_element_get_track (e_copy) == track2);
  fail_unless_equals_int (vok_clip_get_top_effect_index (s2, VOK_BASE_EFFECT (e1)), 0);
  fail_unless_equals_int (vok_clip_get_top_effect_index (s2, VOK_BASE_EFFECT (e2)), 1);
  // The copy is placed right after its original, at 2, and pushes e3 from 2 to 3. The order of the
  // effects in both tracks is kept that way.
  fail_unless_equals_int (vok_clip_get_top_effect_index (s2, VOK_BASE_EFFECT (e_copy)), 2);
  fail_unless_equals_int (vok_clip_get_top_effect_index (s2, VOK_BASE_EFFECT (e3)), 3);
  // Three effects and one source make 4 calls, although the clip has six children. The two copies
  // are made from the answers and are not asked about again.
  fail_unless_equals_int (st_data.num_calls[1], 4);

  /* s3 and s4 */
  require_num_children (s3, 1);
  el = VOK_TRACK_ELEMENT (VOK_CONTAINER_CHILDREN (s3)->data);
  fail_unless (VOK_IS_SOURCE (el));
  fail_unless (vok_track_element_get_track (el) == track2);
  ASSERT_OBJECT_REFCOUNT (el, "1 timeline + 1 track + 1 clip", 3);
  fail_unless_equals_int (st_data.num_calls[2], 1);

  require_num_children (s4, 1);
  el = VOK_TRACK_ELEMENT (VOK_CONTAINER_CHILDREN (s4)->data);
  fail_unless (VOK_IS_SOURCE (el));
  // The source was created and asked about, but the empty answer left it without a track. It stays
  // a child of the clip, which is its single holder.
  fail_unless (vok_track_element_get_track (el) == NULL);
  ASSERT_OBJECT_REFCOUNT (el, "1 clip", 1);
  fail_unless_equals_int (st_data.num_calls[3], 1);

  /* Tracks and automatic transitions */
  require_num_in_track (track1, 5);
  require_num_in_track (track2, 5);
  // In the first track s1 ends at 12 and s2 starts at 5, an overlap of 7. In the second s3 ends at
  // 10, which leaves 5. s4 overlaps them all in time but causes no transition, as it is in neither
  // track.
  require_one_transition (track1, layer, 5, 7);
  require_one_transition (track2, layer, 5, 5);

  gst_object_unref (timeline);

  vok_deinit ();
}
GST_END_TEST;

GST_START_TEST (test_vok_pipeline_change_state)
{
  GstState state;
  VOKAsset *asset;
  VOKLayer *layer;
  VOKTimeline *timeline;
  VOKPipeline *pipeline;

  vok_init ();

  layer = vok_layer_new ();
  timeline = vok_timeline_new_audio_video ();
  fail_unless (vok_timeline_add_layer (timeline, layer));

  // The pipeline takes the timeline over, so the test later drops the pipeline and not the
  // timeline.
  pipeline = vok_test_create_pipeline (timeline);

  asset = vok_asset_request (VOK_TYPE_TEST_CLIP, NULL, NULL);
  vok_layer_add_asset (layer, asset, 0, 0, 10, VOK_TRACK_TYPE_UNKNOWN);
  gst_object_unref (asset);
  vok_timeline_commit (timeline);
  // The change to PLAYING is reported as still under way, so the test then waits without a time
  // limit for the final state instead of reading it at once.
  ASSERT_SET_STATE (pipeline, GST_STATE_PLAYING, GST_STATE_CHANGE_ASYNC);
  fail_unless (
      gst_element_get_state (GST_ELEMENT (pipeline), &state, NULL, GST_CLOCK_TIME_NONE) == GST_STATE_CHANGE_SUCCESS);
  fail_unless (state == GST_STATE_PLAYING);
  // An element must be back in the NULL state before its last reference goes, so this comes before
  // the unref.
  ASSERT_SET_STATE (pipeline, GST_STATE_NULL, GST_STATE_CHANGE_SUCCESS);

  gst_object_unref (pipeline);

  vok_deinit ();
}
GST_END_TEST;

// Follows the automatic names through clashes, gaps and resets. The number in a generated name
// moves forward and is not handed out twice, and a name given by hand can push it ahead.
GST_START_TEST (test_vok_timeline_element_name)
{
  vok_init ();

  VOKTimeline *timeline = vok_timeline_new_audio_video ();
  VOKLayer *layer = vok_layer_new ();
  fail_unless (vok_timeline_add_layer (timeline, layer));

  VOKAsset *asset = vok_asset_request (VOK_TYPE_TEST_CLIP, NULL, NULL);
  VOKClip *clip = vok_layer_add_asset (layer, asset, 0, 0, 10, VOK_TRACK_TYPE_UNKNOWN);
  fail_unless_equals_string (VOK_TIMELINE_ELEMENT_NAME (clip), "testclip0");

  VOKClip *clip1 = VOK_CLIP (vok_test_clip_new ());
  fail_unless_equals_string (VOK_TIMELINE_ELEMENT_NAME (clip1), "testclip1");

  // Setting the name an element already has is no clash with itself, so it stays.
  vok_timeline_element_set_name (VOK_TIMELINE_ELEMENT (clip1), "testclip1");
  fail_unless_equals_string (VOK_TIMELINE_ELEMENT_NAME (clip1), "testclip1");

  // This name belongs to clip1, so the clip gets the next generated one, testclip2, instead of an
  // error or a duplicate.
  vok_timeline_element_set_name (VOK_TIMELINE_ELEMENT (clip), "testclip1");
  fail_unless_equals_string (VOK_TIMELINE_ELEMENT_NAME (clip), "testclip2");

  // A free name ahead of the count is accepted as given, and the count moves up to it: the next
  // new clip is testclip5, and 3 is skipped.
  vok_timeline_element_set_name (VOK_TIMELINE_ELEMENT (clip1), "testclip4");
  fail_unless_equals_string (VOK_TIMELINE_ELEMENT_NAME (clip1), "testclip4");

  VOKClip *clip2 = VOK_CLIP (vok_test_clip_new ());
  fail_unless_equals_string (VOK_TIMELINE_ELEMENT_NAME (clip2), "testclip5");

  // NULL asks for a generated name. It is a new one, 6, even though the clip could have kept 5.
  vok_timeline_element_set_name (VOK_TIMELINE_ELEMENT (clip2), NULL);
  fail_unless_equals_string (VOK_TIMELINE_ELEMENT_NAME (clip2), "testclip6");

  VOKClip *clip3 = VOK_CLIP (vok_test_clip_new ());
  fail_unless_equals_string (VOK_TIMELINE_ELEMENT_NAME (clip3), "testclip7");

  // No clip is called testclip5 any more, since its owner became testclip6, yet the name is still
  // refused. The number is behind the count, so a new one is given, 8.
  vok_timeline_element_set_name (VOK_TIMELINE_ELEMENT (clip3), "testclip5");
  fail_unless_equals_string (VOK_TIMELINE_ELEMENT_NAME (clip3), "testclip8");

  VOKClip *clip4 = VOK_CLIP (vok_test_clip_new ());
  fail_unless_equals_string (VOK_TIMELINE_ELEMENT_NAME (clip4), "testclip9");

  VOKClip *clip5 = VOK_CLIP (vok_test_clip_new ());
  // A name that does not have the generated form is taken unchanged.
  vok_timeline_element_set_name (VOK_TIMELINE_ELEMENT (clip5), "Something I want!");
  fail_unless_equals_string (VOK_TIMELINE_ELEMENT_NAME (clip5), "Something I want!");

  gst_object_unref (asset);
  // These five clips were never added to a layer, so the test must drop them itself. The first
  // clip belongs to the layer and goes with the timeline.
  gst_object_unref (clip1);
  gst_object_unref (clip2);
  gst_object_unref (clip3);
  gst_object_unref (clip4);
  gst_object_unref (clip5);
  gst_object_unref (timeline);

  vok_deinit ();
}
GST_END_TEST;

int
main (int argc, char **argv)
{
  gst_check_init (&argc, &argv);

  Suite *s = suite_create ("vok-basic");
  TCase *tc_chain = tcase_create ("basic");
  suite_add_tcase (s, tc_chain);

  tcase_add_test (tc_chain, test_vok_scenario);
  tcase_add_test (tc_chain, test_vok_timeline_add_layer);
  tcase_add_test (tc_chain, test_vok_timeline_add_layer_first);
  tcase_add_test (tc_chain, test_vok_timeline_remove_track);
  tcase_add_test (tc_chain, test_vok_timeline_remove_layer);
  tcase_add_test (tc_chain, test_vok_timeline_multiple_tracks);
  tcase_add_test (tc_chain, test_vok_pipeline_change_state);
  tcase_add_test (tc_chain, test_vok_timeline_element_name);

  // Returns the number of failed tests, which becomes the exit status.
  return gst_check_run_suite (s, "vok", "tests/check/vok/basic");
}
