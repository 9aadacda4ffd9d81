/* Effects: made from bin descriptions, added to clips, their top-effect
 * order and the priorities that follow from it, effect clips and their
 * core effects, children properties and the signals around effects. */
#include "test-utils.h"

// The smallest case: an effect is made from a description and released without a clip, track or
// timeline.
GST_START_TEST (test_effect_basic)
{
  VOKEffect *effect;

  vok_init ();

  effect = vok_effect_new ("agingtv");
  fail_unless (effect != NULL);
  // No clip took the effect over, so the test drops the reference it got from the constructor.
  gst_object_unref (effect);

  vok_deinit ();
}
GST_END_TEST;

// An effect added to a clip that is already in a layer must find its track at once and start out
// active.
GST_START_TEST (test_add_effect_to_clip)
{
  VOKTimeline *timeline;
  VOKLayer *layer;
  VOKTrack *track_audio, *track_video;
  VOKEffect *effect;
  VOKTestClip *source;

  vok_init ();

  timeline = vok_timeline_new ();
  layer = vok_layer_new ();
  track_audio = VOK_TRACK (vok_audio_track_new ());
  track_video = VOK_TRACK (vok_video_track_new ());

  // The tracks go in before the clip, so that the clip has tracks to make its children for and the
  // effect has a video track to land in.
  vok_timeline_add_track (timeline, track_audio);
  vok_timeline_add_track (timeline, track_video);
  vok_timeline_add_layer (timeline, layer);

  source = vok_test_clip_new ();

  // g_object_set takes variable arguments and reads 64 bits for this property, hence the cast. The
  // value is ten seconds in nanoseconds.
  g_object_set (source, "duration", (guint64) 10000000000, NULL);

  vok_layer_add_clip (layer, (VOKClip *) source);

  GST_DEBUG ("Create effect");
  effect = vok_effect_new ("agingtv");

  fail_unless (VOK_IS_EFFECT (effect));
  fail_unless (vok_container_add (VOK_CONTAINER (source), VOK_TIMELINE_ELEMENT (effect)));
  fail_unless (vok_track_element_get_track (VOK_TRACK_ELEMENT (effect)) != NULL);
  assert_equals_int (VOK_TRACK_ELEMENT (effect)->active, TRUE);

  vok_layer_remove_clip (layer, (VOKClip *) source);

  gst_object_unref (timeline);

  vok_deinit ();
}
GST_END_TEST;

// Three effects are added one by one to a clip with a single source. New effects go below the
// earlier ones and above the source, so the source sinks one level for each effect added.
GST_START_TEST (test_get_effects_from_tl)
{
  VOKTimeline *timeline;
  VOKLayer *layer;
  VOKTrack *track_video;
  VOKEffect *effect, *effect1, *effect2;
  VOKTestClip *source;
  GList *effects, *tmp = NULL;
  gint effect_prio = -1;
  VOKTrackElement *video_source;

  vok_init ();

  timeline = vok_timeline_new ();
  layer = vok_layer_new ();
  track_video = VOK_TRACK (vok_video_track_new ());

  vok_timeline_add_track (timeline, track_video);
  vok_timeline_add_layer (timeline, layer);

  source = vok_test_clip_new ();

  g_object_set (source, "duration", (guint64) 10000000000, NULL);

  GST_DEBUG ("Adding source to layer");

  vok_layer_add_clip (layer, (VOKClip *) source);
  // The test clip could serve audio as well, but the timeline has just a video track, so one child
  // is made.
  assert_equals_int (g_list_length (VOK_CONTAINER_CHILDREN (source)), 1);
  video_source = VOK_TRACK_ELEMENT (VOK_CONTAINER_CHILDREN (source)->data);
  fail_unless (VOK_IS_VIDEO_TEST_SOURCE (video_source));
  // The clip's content starts at level 3 here, written as 2 + 1; the effects below add their own
  // index to that.
  assert_equals_int (_PRIORITY (video_source), 2 + 1);

  GST_DEBUG ("Create effect");
  effect = vok_effect_new ("agingtv");
  effect1 = vok_effect_new ("agingtv");
  effect2 = vok_effect_new ("agingtv");

  fail_unless (VOK_IS_EFFECT (effect));
  fail_unless (VOK_IS_EFFECT (effect1));
  fail_unless (VOK_IS_EFFECT (effect2));

  GST_DEBUG ("Adding effect (0)");
  fail_unless (vok_container_add (VOK_CONTAINER (source), VOK_TIMELINE_ELEMENT (effect)));
  fail_unless (vok_track_element_get_track (VOK_TRACK_ELEMENT (effect)) == track_video);
  assert_equals_int (_PRIORITY (effect), 2 + 1 + 0);
  // The effect took level 3, where the source was, and pushed the source down to 4.
  assert_equals_int (_PRIORITY (video_source), 2 + 1 + 1);

  GST_DEBUG ("Adding effect 1");
  fail_unless (vok_container_add (VOK_CONTAINER (source), VOK_TIMELINE_ELEMENT (effect1)));
  fail_unless (vok_track_element_get_track (VOK_TRACK_ELEMENT (effect1)) == track_video);
  assert_equals_int (_PRIORITY (effect), 2 + 1 + 0);
  assert_equals_int (_PRIORITY (effect1), 2 + 1 + 1);
  // The earlier effect stays at 3, the new one gets 4 and the source moves on to 5.
  assert_equals_int (_PRIORITY (video_source), 2 + 1 + 2);

  GST_DEBUG ("Adding effect 2");
  fail_unless (vok_container_add (VOK_CONTAINER (source), VOK_TIMELINE_ELEMENT (effect2)));
  fail_unless (vok_track_element_get_track (VOK_TRACK_ELEMENT (effect2)) == track_video);
  // The height counts levels: three effects and the source make 4.
  assert_equals_int (VOK_CONTAINER (source)->height, 4);

  // The caller owns both the list and a reference to each effect in it, so the loop drops the
  // references and g_list_free then frees just the list.
  effects = vok_clip_get_top_effects (VOK_CLIP (source));
  fail_unless (g_list_length (effects) == 3);
  for (tmp = effects; tmp; tmp = tmp->next) {
    gint priority = vok_clip_get_top_effect_position (VOK_CLIP (source), VOK_BASE_EFFECT (tmp->data));
    // Starting from -1 lets position 0 pass, and the strict comparison catches both a wrong order
    // and two effects with the same position.
    fail_unless (priority > effect_prio);
    fail_unless (VOK_IS_EFFECT (tmp->data));
    effect_prio = priority;

    gst_object_unref (tmp->data);
  }
  g_list_free (effects);

  vok_layer_remove_clip (layer, (VOKClip *) source);

  gst_object_unref (timeline);

  vok_deinit ();
}
GST_END_TEST;

// Follows an effect clip from its two core effects to a stack of four children, one top effect for
// video and one for audio. The levels, the height, the indexes and the order of the child list
// must agree after each step.
GST_START_TEST (test_effect_clip)
{
  VOKTimeline *timeline;
  VOKLayer *layer;
  VOKTrack *track_audio, *track_video;
  VOKEffectClip *effect_clip;
  VOKEffect *effect, *effect1, *core_effect, *core_effect1;
  GList *children, *top_effects;
  guint clip_height;
  guint32 core_effect_prio;

  vok_init ();

  timeline = vok_timeline_new ();
  layer = vok_layer_new ();
  track_audio = VOK_TRACK (vok_audio_track_new ());
  track_video = VOK_TRACK (vok_video_track_new ());

  vok_timeline_add_track (timeline, track_audio);
  vok_timeline_add_track (timeline, track_video);
  vok_timeline_add_layer (timeline, layer);

  GST_DEBUG ("Create effect");
  effect_clip = vok_effect_clip_new ("videobalance", "audioecho");

  g_object_set (effect_clip, "duration", (guint64) 25000000000, NULL);

  vok_layer_add_clip (layer, (VOKClip *) effect_clip);

  // This list belongs to the clip and is not freed here. Adding a child changes it, so the test
  // fetches it again before looking at the order below.
  children = VOK_CONTAINER_CHILDREN (effect_clip);
  fail_unless (children != NULL);
  core_effect = VOK_EFFECT (children->data);
  fail_unless (children->next != NULL);
  core_effect1 = VOK_EFFECT (children->next->data);
  fail_unless (children->next->next == NULL);

  core_effect_prio = _PRIORITY (core_effect);
  // The core effects are in separate tracks and share one level, so together they add 1 to the
  // height.
  assert_equals_int (core_effect_prio, _PRIORITY (core_effect1));

  g_object_get (effect_clip, "height", &clip_height, NULL);
  assert_equals_int (clip_height, 1);

  effect = vok_effect_new ("agingtv");
  fail_unless (vok_container_add (VOK_CONTAINER (effect_clip), VOK_TIMELINE_ELEMENT (effect)));
  fail_unless (vok_track_element_get_track (VOK_TRACK_ELEMENT (effect)) == track_video);

  core_effect_prio = _PRIORITY (core_effect);
  assert_equals_int (core_effect_prio, _PRIORITY (core_effect1));
  // A lower number means higher in the stack: the top effect must be above the core effects.
  fail_unless (_PRIORITY (effect) < core_effect_prio);

  g_object_get (effect_clip, "height", &clip_height, NULL);
  assert_equals_int (clip_height, 2);
  assert_equals_int (vok_clip_get_top_effect_index (VOK_CLIP (effect_clip), VOK_BASE_EFFECT (effect)), 0);

  effect1 = vok_effect_new ("audiopanorama");
  fail_unless (vok_container_add (VOK_CONTAINER (effect_clip), VOK_TIMELINE_ELEMENT (effect1)));
  fail_unless (vok_track_element_get_track (VOK_TRACK_ELEMENT (effect1)) == track_audio);

  core_effect_prio = _PRIORITY (core_effect);
  assert_equals_int (core_effect_prio, _PRIORITY (core_effect1));
  fail_unless (_PRIORITY (effect1) < core_effect_prio);
  // Top effects are numbered in one row across tracks. This is the first one in the audio track,
  // yet it gets index 1 and a level below the video effect.
  fail_unless (_PRIORITY (effect1) > _PRIORITY (effect));

  g_object_get (effect_clip, "height", &clip_height, NULL);
  assert_equals_int (clip_height, 3);
  assert_equals_int (vok_clip_get_top_effect_index (VOK_CLIP (effect_clip), VOK_BASE_EFFECT (effect)), 0);
  assert_equals_int (vok_clip_get_top_effect_index (VOK_CLIP (effect_clip), VOK_BASE_EFFECT (effect1)), 1);

  // The children are kept sorted by level: first the top effects by index, then the core effects,
  // which share a level and keep the order they had.
  children = VOK_CONTAINER_CHILDREN (effect_clip);
  fail_unless (children != NULL);
  fail_unless (children->data == effect);
  fail_unless (children->next != NULL);
  fail_unless (children->next->data == effect1);
  fail_unless (children->next->next != NULL);
  fail_unless (children->next->next->data == core_effect);
  fail_unless (children->next->next->next != NULL);
  fail_unless (children->next->next->next->data == core_effect1);
  fail_unless (children->next->next->next->next == NULL);

  // The core effects must be missing from this list although they are effects and children of the
  // same clip.
  top_effects = vok_clip_get_top_effects (VOK_CLIP (effect_clip));
  fail_unless (top_effects != NULL);
  fail_unless (top_effects->data == effect);
  fail_unless (top_effects->next != NULL);
  fail_unless (top_effects->next->data == effect1);
  fail_unless (top_effects->next->next == NULL);

  g_list_free_full (top_effects, gst_object_unref);

  gst_object_unref (timeline);

  vok_deinit ();
}
GST_END_TEST;

/* Each effect's priority follows its top-effect index; the core effects
 * and the clip keep theirs. */
#define CHECK_PRIORITIES(p0, p1, p2, p3, p4, p5)                \
  G_STMT_START                                                  \
  {                                                             \
    const guint32 _expected[] = {p0, p1, p2, p3, p4, p5};       \
    for (i = 0; i < num_effects; i++)                           \
      assert_equals_int (_PRIORITY (effects[i]), _expected[i]); \
  }                                                             \
  G_STMT_END

// What must hold after any reordering of the top effects: both core effects stay right below the
// stack, the clip keeps its own level and the height is one more than the number of effects. With
// six effects that is 9 for the core effects and 7 for the height. It reads the locals of
// test_priorities_clip by name.
#define CHECK_STATE                                                           \
  G_STMT_START                                                                \
  {                                                                           \
    assert_equals_int (_PRIORITY (video_effect), num_effects + base_prio);    \
    assert_equals_int (_PRIORITY (audio_effect), num_effects + base_prio);    \
    assert_equals_int (_PRIORITY (effect_clip), 1);                           \
    assert_equals_int (VOK_CONTAINER (effect_clip)->height, num_effects + 1); \
  }                                                                           \
  G_STMT_END

// Reorders six top effects, taken in turn from audio and video, and checks all levels after each
// move. A move takes the effect out of the stack and puts it back at the given index; the effects
// in between shift by one to fill the gap.
GST_START_TEST (test_priorities_clip)
{
  VOKTimeline *timeline;
  VOKLayer *layer;
  VOKTrack *track_audio, *track_video;
  VOKEffectClip *effect_clip;
  VOKTrackElement *audio_effect = NULL, *video_effect = NULL;
  GList *children, *tmp;
  // The level of index 0 for a clip in the first layer, so a top effect's level is its index plus
  // 3.
  const gint base_prio = 3;
  // CHECK_PRIORITIES takes exactly six levels and the array below has six places, so these have to
  // change together.
  const gint num_effects = 6;
  VOKEffect *effects[6];
  gint i;
  gint prev_index;

  vok_init ();

  timeline = vok_timeline_new ();
  layer = vok_layer_new ();
  track_audio = VOK_TRACK (vok_audio_track_new ());
  track_video = VOK_TRACK (vok_video_track_new ());

  vok_timeline_add_track (timeline, track_audio);
  vok_timeline_add_track (timeline, track_video);
  vok_timeline_add_layer (timeline, layer);

  GST_DEBUG ("Create effect");
  effect_clip = vok_effect_clip_new ("videobalance", "audioecho");

  g_object_set (effect_clip, "duration", (guint64) 25000000000, NULL);

  vok_layer_add_clip (layer, (VOKClip *) effect_clip);

  // The track type tells the two core effects apart, so the test does not rest on the order in
  // which the clip made them.
  for (tmp = VOK_CONTAINER_CHILDREN (effect_clip); tmp; tmp = tmp->next) {
    if (vok_track_element_get_track_type (VOK_TRACK_ELEMENT (tmp->data)) == VOK_TRACK_TYPE_AUDIO)
      audio_effect = VOK_TRACK_ELEMENT (tmp->data);
    else if (vok_track_element_get_track_type (VOK_TRACK_ELEMENT (tmp->data)) == VOK_TRACK_TYPE_VIDEO)
      video_effect = VOK_TRACK_ELEMENT (tmp->data);
    else
      g_assert (0);
  }
  fail_unless (VOK_IS_EFFECT (audio_effect));
  fail_unless (VOK_IS_EFFECT (video_effect));
  fail_unless (vok_track_element_get_track (audio_effect) == track_audio);
  fail_unless (vok_track_element_get_track (video_effect) == track_video);

  assert_equals_int (_PRIORITY (audio_effect), base_prio);
  assert_equals_int (_PRIORITY (video_effect), base_prio);
  assert_equals_int (VOK_CONTAINER (effect_clip)->height, 1);

  /* The core effects are the clip's content, not top effects. */
  fail_if (vok_clip_set_top_effect_index (VOK_CLIP (effect_clip), VOK_BASE_EFFECT (audio_effect), 1));
  fail_if (vok_clip_set_top_effect_index (VOK_CLIP (effect_clip), VOK_BASE_EFFECT (video_effect), 0));

  GST_DEBUG ("Adding effects to the effect clip ");
  for (i = 0; i < num_effects; i++) {
    // Even places get an audio effect and odd ones a video effect, so that a move by one index
    // passes an effect of the other track.
    if (i % 2)
      effects[i] = vok_effect_new ("agingtv");
    else
      effects[i] = vok_effect_new ("audiopanorama");
    fail_unless (vok_container_add (VOK_CONTAINER (effect_clip), VOK_TIMELINE_ELEMENT (effects[i])));
    // After step i there are i + 1 top effects and the one level of the core effects, hence 2 + i.
    assert_equals_int (VOK_CONTAINER (effect_clip)->height, 2 + i);
    if (i % 2)
      fail_unless (vok_track_element_get_track (VOK_TRACK_ELEMENT (effects[i])) == track_video);
    else
      fail_unless (vok_track_element_get_track (VOK_TRACK_ELEMENT (effects[i])) == track_audio);
  }

  for (i = 0; i < num_effects; i++) {
    assert_equals_int (vok_clip_get_top_effect_index (VOK_CLIP (effect_clip), VOK_BASE_EFFECT (effects[i])), i);
    assert_equals_int (_PRIORITY (effects[i]), i + base_prio);
  }
  CHECK_STATE;

  // The order becomes 0, 4, 1, 2, 3, 5: effect 4 goes to level 4, and effects 1 to 3 move down to
  // 5, 6 and 7. Effects 0 and 5 lie outside the move and stay.
  fail_unless (vok_clip_set_top_effect_index (VOK_CLIP (effect_clip), VOK_BASE_EFFECT (effects[4]), 1));
  CHECK_PRIORITIES (3, 5, 6, 7, 4, 8);
  CHECK_STATE;

  // Moving the effect back to the index it came from must restore the first order exactly.
  fail_unless (vok_clip_set_top_effect_index (VOK_CLIP (effect_clip), VOK_BASE_EFFECT (effects[4]), 4));
  for (i = 0; i < num_effects; i++) {
    assert_equals_int (vok_clip_get_top_effect_index (VOK_CLIP (effect_clip), VOK_BASE_EFFECT (effects[i])), i);
    assert_equals_int (_PRIORITY (effects[i]), i + base_prio);
  }
  CHECK_STATE;

  // A move downwards counts the index after the effect is taken out. The order becomes 0, 1, 3, 4,
  // 2, 5, so effects 3 and 4 rise to 5 and 6 and effect 2 lands on 7.
  fail_unless (vok_clip_set_top_effect_index (VOK_CLIP (effect_clip), VOK_BASE_EFFECT (effects[2]), 4));
  CHECK_PRIORITIES (3, 4, 7, 5, 6, 8);
  CHECK_STATE;

  // This starts from the order left by the last move and gives 4, 0, 1, 3, 2, 5. Effect 4 was at
  // index 3, so the three effects above it each move down one and effect 2 stays on 7.
  fail_unless (vok_clip_set_top_effect_index (VOK_CLIP (effect_clip), VOK_BASE_EFFECT (effects[4]), 0));
  CHECK_PRIORITIES (4, 5, 7, 6, 3, 8);
  CHECK_STATE;

  // After all these moves the list must still come out in index order; -1 would mean that an
  // effect in it is not a top effect.
  children = vok_clip_get_top_effects (VOK_CLIP (effect_clip));
  prev_index = -1;
  for (tmp = children; tmp; tmp = tmp->next) {
    gint index = vok_clip_get_top_effect_index (VOK_CLIP (effect_clip), VOK_BASE_EFFECT (tmp->data));
    fail_unless (index >= 0);
    fail_unless (index > prev_index);
    fail_unless (VOK_IS_EFFECT (tmp->data));
    prev_index = index;
  }
  g_list_free_full (children, gst_object_unref);

  gst_object_unref (timeline);

  vok_deinit ();
}
GST_END_TEST;

// Properties of the element inside an effect are set and read through the effect, first by name
// and then by param spec.
GST_START_TEST (test_effect_set_properties)
{
  VOKTimeline *timeline;
  VOKLayer *layer;
  VOKTrack *track_video;
  VOKEffectClip *effect_clip;
  VOKTrackElement *effect;
  guint scratch_line, n_props, i;
  gboolean color_aging;
  GParamSpec **pspecs, *scratch_lines = NULL;
  GValue val = {0};
  GValue nval = {0};

  vok_init ();

  timeline = vok_timeline_new ();
  layer = vok_layer_new ();
  track_video = VOK_TRACK (vok_video_track_new ());

  vok_timeline_add_track (timeline, track_video);
  vok_timeline_add_layer (timeline, layer);

  GST_DEBUG ("Create effect");
  // NULL leaves out the audio half, which fits a timeline with just a video track.
  effect_clip = vok_effect_clip_new ("agingtv", NULL);

  g_object_set (effect_clip, "duration", (guint64) 25000000000, NULL);

  vok_layer_add_clip (layer, (VOKClip *) effect_clip);

  // The core effect holds the same kind of element; the properties below are set on this added
  // effect, not on the clip.
  effect = VOK_TRACK_ELEMENT (vok_effect_new ("agingtv"));
  fail_unless (vok_container_add (VOK_CONTAINER (effect_clip), VOK_TIMELINE_ELEMENT (effect)));
  fail_unless (vok_track_element_get_track (VOK_TRACK_ELEMENT (effect)) == track_video);

  // A name may carry the element's type in front or stand alone; both forms are used here. The
  // list of names and values ends with NULL, and leaving that out would make the call read past
  // its arguments.
  vok_timeline_element_set_child_properties (VOK_TIMELINE_ELEMENT (effect), "GstAgingTV::scratch-lines", 17,
      "color-aging", FALSE, NULL);
  vok_timeline_element_get_child_properties (VOK_TIMELINE_ELEMENT (effect), "GstAgingTV::scratch-lines", &scratch_line,
      "color-aging", &color_aging, NULL);
  assert_equals_int (scratch_line, 17);
  assert_equals_int (color_aging, FALSE);

  // The caller gets an array with a reference to each param spec, and both are released after the
  // last use of scratch_lines, which points into it.
  pspecs = vok_timeline_element_list_children_properties (VOK_TIMELINE_ELEMENT (effect), &n_props);
  assert_equals_int (n_props, 7);

  for (i = 0; i < n_props && !scratch_lines; i++)
    if (g_strcmp0 (pspecs[i]->name, "scratch-lines") == 0)
      scratch_lines = pspecs[i];
  fail_unless (scratch_lines != NULL);

  // Both values need the property's type before use, and 10 differs from the 17 set above, so an
  // old value cannot pass for the new one.
  g_value_init (&val, G_TYPE_UINT);
  g_value_init (&nval, G_TYPE_UINT);
  g_value_set_uint (&val, 10);

  vok_timeline_element_set_child_property_by_pspec (VOK_TIMELINE_ELEMENT (effect), scratch_lines, &val);
  vok_timeline_element_get_child_property_by_pspec (VOK_TIMELINE_ELEMENT (effect), scratch_lines, &nval);
  assert_equals_int (g_value_get_uint (&nval), 10);

  for (i = 0; i < n_props; i++)
    g_param_spec_unref (pspecs[i]);
  g_free (pspecs);

  vok_layer_remove_clip (layer, (VOKClip *) effect_clip);

  gst_object_unref (timeline);

  vok_deinit ();
}
GST_END_TEST;

// Handler for "child-added". It reports back through the pointer given at connect time, so the
// flag must outlive the connection. The type check fits effect clips, whose children are effects,
// core or top; a clip with a source child would fail it.
static void
effect_added_cb (VOKClip *clip, VOKTrackElement *trop, gboolean *effect_added)
{
  GST_DEBUG ("Effect added");
  fail_unless (VOK_IS_CLIP (clip));
  fail_unless (VOK_IS_EFFECT (trop));
  *effect_added = TRUE;
}

// Handler for "deep-notify", which passes on a change in an element inside the effect: the element
// comes second and its param spec third. The handler checks the types of what it is given.
static void
deep_prop_changed_cb (VOKTrackElement *track_element, GstElement *element, GParamSpec *pspec, gpointer user_data)
{
  GST_DEBUG ("%s property changed", g_param_spec_get_name (pspec));
  fail_unless (VOK_IS_TRACK_ELEMENT (track_element));
  fail_unless (GST_IS_ELEMENT (element));
}

// Listens for children joining a clip and for property changes deep inside an effect, then makes
// both happen.
GST_START_TEST (test_clip_signals)
{
  VOKTimeline *timeline;
  VOKLayer *layer;
  VOKTrack *track_video;
  VOKEffectClip *effect_clip;
  VOKEffect *effect;
  // g_value_init needs a value that is zeroed, as this one is.
  GValue val = {
      0,
  };
  gboolean effect_added = FALSE;

  vok_init ();

  timeline = vok_timeline_new ();
  layer = vok_layer_new ();
  track_video = VOK_TRACK (vok_video_track_new ());

  vok_timeline_add_track (timeline, track_video);
  vok_timeline_add_layer (timeline, layer);

  GST_DEBUG ("Create effect");
  effect_clip = vok_effect_clip_new ("agingtv", NULL);
  // Connected before the clip joins the layer, so the handler is in place for anything that is
  // added from here on.
  g_signal_connect (effect_clip, "child-added", (GCallback) effect_added_cb, &effect_added);

  g_object_set (effect_clip, "duration", (guint64) 25000000000, NULL);

  vok_layer_add_clip (layer, (VOKClip *) effect_clip);

  effect = vok_effect_new ("agingtv");
  fail_unless (vok_container_add (VOK_CONTAINER (effect_clip), VOK_TIMELINE_ELEMENT (effect)));
  fail_unless (effect_added);
  // The mask names function and data, so the signal id, detail and closure are ignored and can be
  // zero. In C++ the combined flags are an int and need the cast back to the enum. The data is the
  // address of a local and must not stay connected after the test returns.
  g_signal_handlers_disconnect_matched (effect_clip, (GSignalMatchType) (G_SIGNAL_MATCH_FUNC | G_SIGNAL_MATCH_DATA), 0,
      0, NULL, (gpointer) effect_added_cb, &effect_added);
  fail_unless (vok_track_element_get_track (VOK_TRACK_ELEMENT (effect)) == track_video);
  // The handler must be connected before the property is set below, as a signal is not repeated
  // for later listeners.
  g_signal_connect (effect, "deep-notify", (GCallback) deep_prop_changed_cb, effect);

  vok_timeline_element_set_child_properties (VOK_TIMELINE_ELEMENT (effect), "GstAgingTV::scratch-lines", 17, NULL);

  g_value_init (&val, G_TYPE_UINT);
  vok_timeline_element_get_child_property (VOK_TIMELINE_ELEMENT (effect), "GstAgingTV::scratch-lines", &val);
  fail_unless (G_VALUE_HOLDS_UINT (&val));
  g_value_unset (&val);

  vok_layer_remove_clip (layer, (VOKClip *) effect_clip);

  gst_object_unref (timeline);

  vok_deinit ();
}
GST_END_TEST;

// A split clip must give its second part its own effect and source, stacked below those of the
// first part, and a later overlap of the two must not change the levels.
GST_START_TEST (test_split_clip_effect_priorities)
{
  VOKTimeline *timeline;
  VOKLayer *layer;
  VOKTrack *track_video;
  VOKEffect *effect;
  VOKTrackElement *source, *neffect, *nsource;
  VOKClip *clip, *nclip;

  vok_init ();

  timeline = vok_timeline_new ();
  layer = vok_timeline_append_layer (timeline);
  track_video = VOK_TRACK (vok_video_track_new ());

  g_object_set (timeline, "auto-transition", TRUE, NULL);
  vok_timeline_add_track (timeline, track_video);
  vok_timeline_add_layer (timeline, layer);

  GST_DEBUG ("Create effect");
  effect = vok_effect_new ("agingtv");
  clip = VOK_CLIP (vok_test_clip_new ());
  g_object_set (clip, "duration", (guint64) 2000000000, NULL);

  // Here the effect joins the clip before the clip joins a layer, the reverse of the tests above;
  // the effect must still end up above the source.
  fail_unless (vok_container_add (VOK_CONTAINER (clip), VOK_TIMELINE_ELEMENT (effect)));
  vok_layer_add_clip (layer, clip);

  // NULL as the track searches all tracks. The element found comes with a reference, dropped at
  // the end of the test, as for the two found in the second part.
  source = vok_clip_find_track_element (clip, NULL, vok_video_source_get_type ());
  fail_unless (source != NULL);
  fail_unless_equals_uint64 (VOK_TIMELINE_ELEMENT_PRIORITY (effect), 3);
  fail_unless_equals_uint64 (VOK_TIMELINE_ELEMENT_PRIORITY (source), 4);

  // The clip runs from 0 to 2 s, so this leaves one second in the old clip and one in the new.
  nclip = vok_clip_split (clip, 1000000000);
  fail_unless (nclip != NULL);
  neffect = vok_clip_find_track_element (nclip, NULL, vok_effect_get_type ());
  nsource = vok_clip_find_track_element (nclip, NULL, vok_video_source_get_type ());
  fail_unless (neffect != NULL);
  fail_unless (nsource != NULL);

  fail_unless_equals_uint64 (VOK_TIMELINE_ELEMENT_PRIORITY (effect), 3);
  fail_unless_equals_uint64 (VOK_TIMELINE_ELEMENT_PRIORITY (source), 4);
  // The first part fills levels 3 and 4, so the second starts at 5 with its effect and has its
  // source at 6.
  fail_unless_equals_uint64 (VOK_TIMELINE_ELEMENT_PRIORITY (neffect), 5);
  fail_unless_equals_uint64 (VOK_TIMELINE_ELEMENT_PRIORITY (nsource), 6);

  /* The first part now overlaps the second by half a second. */
  vok_timeline_element_set_start (VOK_TIMELINE_ELEMENT (clip), 500000000);
  // The first part now runs from 0.5 to 1.5 s and the second from 1 to 2 s. Separate levels keep
  // the overlapping effects and sources in a clear order.
  fail_unless_equals_uint64 (VOK_TIMELINE_ELEMENT_PRIORITY (effect), 3);
  fail_unless_equals_uint64 (VOK_TIMELINE_ELEMENT_PRIORITY (source), 4);
  fail_unless_equals_uint64 (VOK_TIMELINE_ELEMENT_PRIORITY (neffect), 5);
  fail_unless_equals_uint64 (VOK_TIMELINE_ELEMENT_PRIORITY (nsource), 6);

  gst_object_unref (source);
  gst_object_unref (neffect);
  gst_object_unref (nsource);
  gst_object_unref (timeline);

  vok_deinit ();
}
GST_END_TEST;

/* The steps of the time-effect move test; the messages name the effect as
 * the test writes it. */
#define _error_text(error) ((error) ? (error)->message : "No error produced")

// Adds a top effect and checks that its index and its place in the list agree. An index that is
// negative or past the end means the last place: with three effects after the add, -1 is expected
// to give 2. The macro needs a GError named error in the caller, and uses its arguments more than
// once.
#define require_add_effect(clip, effect, index)                                                         \
  G_STMT_START                                                                                          \
  {                                                                                                     \
    fail_unless (vok_clip_add_top_effect (clip, VOK_BASE_EFFECT (effect), index, &error),               \
        "Adding effect " #effect " failed: %s", _error_text (error));                                   \
    fail_unless (error == NULL);                                                                        \
    GList *_effects = vok_clip_get_top_effects (clip);                                                  \
    fail_unless (g_list_find (_effects, effect) != NULL);                                               \
    gint _length = (gint) g_list_length (_effects);                                                     \
    gint _expected = (index) >= 0 && (index) < _length ? (index) : _length - 1;                         \
    fail_unless_equals_int (vok_clip_get_top_effect_index (clip, VOK_BASE_EFFECT (effect)), _expected); \
    fail_unless (g_list_nth_data (_effects, _expected) == (gpointer) (effect));                         \
    g_list_free_full (_effects, gst_object_unref);                                                      \
  }                                                                                                     \
  G_STMT_END

// Unlike the add, a move is expected to land on exactly the index given, so the caller must pass
// one within the stack.
#define require_move_effect(clip, effect, index)                                                     \
  G_STMT_START                                                                                       \
  {                                                                                                  \
    fail_unless (vok_clip_set_top_effect_index_full (clip, VOK_BASE_EFFECT (effect), index, &error), \
        "Moving effect " #effect " failed: %s", _error_text (error));                                \
    fail_unless (error == NULL);                                                                     \
    GList *_effects = vok_clip_get_top_effects (clip);                                               \
    fail_unless (g_list_find (_effects, effect) != NULL);                                            \
    fail_unless_equals_int (vok_clip_get_top_effect_index (clip, VOK_BASE_EFFECT (effect)), index);  \
    fail_unless (g_list_nth_data (_effects, index) == (gpointer) (effect));                          \
    g_list_free_full (_effects, gst_object_unref);                                                   \
  }                                                                                                  \
  G_STMT_END

// The clip lets go of the effect here, so a caller that wants to add it again must hold a
// reference of its own.
#define require_remove_effect(clip, effect)                                           \
  G_STMT_START                                                                        \
  {                                                                                   \
    fail_unless (vok_clip_remove_top_effect (clip, VOK_BASE_EFFECT (effect), &error), \
        "Removing effect " #effect " failed: %s", _error_text (error));               \
    fail_unless (error == NULL);                                                      \
    GList *_effects = vok_clip_get_top_effects (clip);                                \
    fail_unless (g_list_find (_effects, effect) == NULL);                             \
    g_list_free_full (_effects, gst_object_unref);                                    \
  }                                                                                   \
  G_STMT_END

// An expression, not a statement: it stores the rate in val and yields the result of the property
// call, so it fits inside fail_unless and require_refused. The caller must have set up val as a
// double.
#define set_rate(effect, value)      \
  (g_value_set_double (&val, value), \
      vok_timeline_element_set_child_property_full (VOK_TIMELINE_ELEMENT (effect), "rate", &val, &error))

#define require_set_rate_ok(effect, value)  \
  G_STMT_START                              \
  {                                         \
    fail_unless (set_rate (effect, value)); \
    fail_unless (error == NULL);            \
  }                                         \
  G_STMT_END

// Runs a call that must fail because the clips would overlap in a way the track does not allow.
// Later steps test the same error variable for NULL, so it has to be clear again after this.
#define require_refused(call)                                      \
  G_STMT_START                                                     \
  {                                                                \
    fail_if (call);                                                \
    require_vok_error (error, VOK_ERROR_INVALID_OVERLAP_IN_TRACK); \
  }                                                                \
  G_STMT_END

// One clip fills 0 to 16 and a second one sits at 8 to 24. A change that leaves the second clip
// enough content for only 8 would end it at 16, fully under the first, and must be refused. Each
// element's content is stretched or squeezed by the rates above it, those with a lower index:
// content 16 lasts 8 under rate 2.0 and 32 under 0.5.
GST_START_TEST (test_move_time_effect)
{
  VOKTimeline *timeline;
  VOKLayer *layer;
  VOKAsset *asset;
  VOKClip *clip;
  VOKTrackElement *rate0, *rate1, *overlay;
  GValue val = G_VALUE_INIT;
  GError *error = NULL;

  vok_init ();

  timeline = vok_timeline_new ();
  fail_unless (vok_timeline_add_track (timeline, VOK_TRACK (vok_video_track_new ())));
  layer = vok_timeline_append_layer (timeline);

  // The id caps the source's content at 16, which is what gives the rates something to run out of.
  asset = vok_asset_request (vok_test_clip_get_type (), "max-duration=16", &error);
  fail_unless (asset != NULL);
  fail_unless (error == NULL);

  fail_unless (vok_layer_add_asset_full (layer, asset, 0, 0, 16, VOK_TRACK_TYPE_UNKNOWN, &error) != NULL);
  fail_unless (error == NULL);

  // The second clip comes from the same asset but stays out of the layer for now, so its times can
  // be set without regard to the first clip.
  clip = VOK_CLIP (vok_asset_extract (asset, &error));
  fail_unless (clip != NULL);
  fail_unless (error == NULL);
  require_set_ok (start, clip, 8);
  require_set_ok (duration, clip, 16);

  rate0 = VOK_TRACK_ELEMENT (vok_effect_new ("videorate"));
  rate1 = VOK_TRACK_ELEMENT (vok_effect_new ("videorate"));
  overlay = VOK_TRACK_ELEMENT (vok_effect_new ("textoverlay"));
  // With an internal source the overlay has content of its own, which gives the in-point and the
  // maximum below a meaning.
  vok_track_element_set_has_internal_source (overlay, TRUE);
  require_set_ok (inpoint, overlay, 13);
  // From in-point 13 to the maximum of 21 the overlay has content for 8, half of what the clip
  // needs.
  require_set_ok (max_duration, overlay, 21);

  g_value_init (&val, G_TYPE_DOUBLE);
  require_set_rate_ok (rate0, 2.0);
  require_set_rate_ok (rate1, 0.5);

  // The clip and the effects are added, refused and removed many times below. These references
  // keep them alive when a container drops its own.
  gst_object_ref (clip);
  gst_object_ref (rate0);
  gst_object_ref (rate1);
  gst_object_ref (overlay);

  /* Outside a layer nothing bounds the clip; joining the layer does. */
  require_add_effect (clip, rate0, 0);
  // Rate 2.0 would use up the source's 16 in 8, so the clip could not reach past the first one.
  require_refused (vok_layer_add_clip_full (layer, clip, &error));
  require_remove_effect (clip, rate0);
  require_add_effect (clip, overlay, 0);
  // The overlay fails for the other reason: its own content of 8 runs out, with no rate involved.
  require_refused (vok_layer_add_clip_full (layer, clip, &error));
  require_remove_effect (clip, overlay);
  // The refused attempts must leave start, in-point and duration as they were.
  require_element_times (clip, 8, 0, 16);

  fail_unless (vok_layer_add_clip_full (layer, clip, &error));
  fail_unless (error == NULL);
  require_element_times_max (clip, 8, 0, 16, 16);

  // The same two effects are refused inside the layer too, now at the moment they are added.
  require_refused (vok_clip_add_top_effect (clip, VOK_BASE_EFFECT (rate0), 0, &error));
  require_refused (vok_clip_add_top_effect (clip, VOK_BASE_EFFECT (overlay), 0, &error));
  // Rate 0.5 is accepted as it makes the source last 32, more than the 16 needed.
  require_add_effect (clip, rate1, 0);
  // At index 0 the overlay would be above the slow rate and still last just 8.
  require_refused (vok_clip_add_top_effect (clip, VOK_BASE_EFFECT (overlay), 0, &error));
  // Below the slow rate the overlay's 8 last 16, exactly the clip's duration.
  require_add_effect (clip, overlay, 1);
  // Index 1 would put rate 2.0 above the overlay and undo the slow rate for it: 8 / 2.0 / 0.5 is 8
  // again.
  require_refused (vok_clip_add_top_effect (clip, VOK_BASE_EFFECT (rate0), 1, &error));
  // In the last place rate 2.0 acts on the source alone, which gets 16 / 2.0 / 0.5 = 16. The order
  // is now rate1, overlay, rate0.
  require_add_effect (clip, rate0, -1);

  // Three moves that each leave the overlay with 8: rate 2.0 on top of everything, the overlay
  // above both rates, and the overlay below both, where the rates cancel out. A refused move must
  // keep the old order, since the next steps build on it.
  require_refused (vok_clip_set_top_effect_index_full (clip, VOK_BASE_EFFECT (rate0), 0, &error));
  require_refused (vok_clip_set_top_effect_index_full (clip, VOK_BASE_EFFECT (overlay), 0, &error));
  require_refused (vok_clip_set_top_effect_index_full (clip, VOK_BASE_EFFECT (overlay), 2, &error));

  // With both rates at 0.5 the moves below have room: the overlay lasts 32 below both rates and 16
  // below one.
  require_set_rate_ok (rate0, 0.5);
  require_move_effect (clip, rate0, 0);
  // The order is now rate0, overlay, rate1, with one rate on either side of the overlay.
  require_move_effect (clip, rate1, 2);
  // The source is back to 16 / 2.0 / 0.5 = 16 and the overlay to 8 / 0.5 = 16, so both just fill
  // the clip and nothing is left to spare.
  require_set_rate_ok (rate1, 2.0);
  // Rate 1.0 on top would leave both the overlay and the source with 8.
  require_refused (set_rate (rate0, 1.0));
  // This one hits the source alone: 16 / 4.0 / 0.5 is 8, while the overlay above rate1 is not
  // touched.
  require_refused (set_rate (rate1, 4.0));

  // Taking the slow rate away shortens the content just as raising it does, so removal is checked
  // as well.
  require_refused (vok_clip_remove_top_effect (clip, VOK_BASE_EFFECT (rate0), &error));
  // The order of removal matters: without rate1 the source lasts 32, and without the overlay
  // nothing else limits the clip, while rate0 stays on.
  require_remove_effect (clip, rate1);
  require_remove_effect (clip, overlay);
  require_element_times_max (clip, 8, 0, 16, 16);
  // Halving the maximum is allowed because rate0 still stretches 8 to the 16 the clip needs.
  require_set_ok (max_duration, clip, 8);
  require_element_times_max (clip, 8, 0, 16, 8);
  // The slow rate is now what holds the clip at 16; without it the source would last just 8.
  require_refused (vok_clip_remove_top_effect (clip, VOK_BASE_EFFECT (rate0), &error));

  // The layer still holds the clip, so it is safe to drop the test's reference before asking the
  // layer to remove it.
  gst_object_unref (clip);
  fail_unless (vok_layer_remove_clip (layer, clip));
  g_value_reset (&val);
  gst_object_unref (rate0);
  gst_object_unref (rate1);
  gst_object_unref (overlay);
  gst_object_unref (asset);
  gst_object_unref (timeline);

  vok_deinit ();
}
GST_END_TEST;

int
main (int argc, char **argv)
{
  gst_check_init (&argc, &argv);

  Suite *s = suite_create ("vok");
  TCase *tc_chain = tcase_create ("effect");
  suite_add_tcase (s, tc_chain);

  tcase_add_test (tc_chain, test_effect_basic);
  tcase_add_test (tc_chain, test_add_effect_to_clip);
  tcase_add_test (tc_chain, test_get_effects_from_tl);
  tcase_add_test (tc_chain, test_effect_clip);
  tcase_add_test (tc_chain, test_priorities_clip);
  tcase_add_test (tc_chain, test_effect_set_properties);
  tcase_add_test (tc_chain, test_clip_signals);
  tcase_add_test (tc_chain, test_split_clip_effect_priorities);
  tcase_add_test (tc_chain, test_move_time_effect);

  // The return value is the number of failed tests, so the program exits with 0 when all have
  // passed.
  return gst_check_run_suite (s, "vok", "tests/check/vok/effects");
}
