/* The clip program: a clip's children, their times, tracks, priorities and
 * reference counts. */
#include "test-utils.h"

/* Sends the track element to no track, counting the calls. */
GPtrArray *
_select_none (VOKTimeline *timeline, VOKClip *clip, VOKTrackElement *track_element, gint32 *called)
{
  (*called)++;
  return NULL;
}

void
_count_cb (GObject *object, GParamSpec *pspec, gint32 *count)
{
  (*count)++;
}

/* Sends the track element to the one track in the slot, emptying it. */
GPtrArray *
_select_track (VOKTimeline *timeline, VOKClip *clip, VOKTrackElement *track_element, VOKTrack **track)
{
  GPtrArray *tracks = g_ptr_array_new ();
  fail_unless (track != NULL);
  fail_unless (*track != NULL);
  g_ptr_array_add (tracks, gst_object_ref (*track));
  *track = NULL;
  return tracks;
}

GST_START_TEST (test_object_properties)
{
  vok_init ();

  VOKTrack *track = VOK_TRACK (vok_video_track_new ());
  fail_unless (track != NULL);
  VOKLayer *layer = vok_layer_new ();
  fail_unless (layer != NULL);
  VOKTimeline *timeline = vok_timeline_new ();
  fail_unless (timeline != NULL);
  fail_unless (vok_timeline_add_layer (timeline, layer));
  fail_unless (vok_timeline_add_track (timeline, track));

  VOKClip *clip = VOK_CLIP (vok_test_clip_new ());
  fail_unless (clip != NULL);

  g_object_set (clip, "start", (guint64) 42, "duration", (guint64) 51, "in-point", (guint64) 12, NULL);
  fail_unless_equals_uint64 (_START (clip), 42);
  fail_unless_equals_uint64 (_DURATION (clip), 51);
  fail_unless_equals_uint64 (_INPOINT (clip), 12);

  vok_layer_add_clip (layer, clip);
  vok_timeline_commit (timeline);
  require_num_children (clip, 1);
  VOKTrackElement *trackelement = VOK_TRACK_ELEMENT (VOK_CONTAINER_CHILDREN (clip)->data);
  fail_unless (trackelement != NULL);
  fail_unless (VOK_TIMELINE_ELEMENT_PARENT (trackelement) == VOK_TIMELINE_ELEMENT (clip));
  fail_unless (vok_track_element_get_track (trackelement) == track);

  fail_unless_equals_uint64 (_START (trackelement), 42);
  fail_unless_equals_uint64 (_DURATION (trackelement), 51);
  fail_unless_equals_uint64 (_INPOINT (trackelement), 12);

  require_ruz_object (vok_track_element_get_ruzobject (trackelement), 42, 51, 12, 3, TRUE);

  g_object_set (clip, "start", (guint64) 420, "duration", (guint64) 510, "in-point", (guint64) 120, NULL);
  fail_unless_equals_uint64 (_START (clip), 420);
  fail_unless_equals_uint64 (_DURATION (clip), 510);
  fail_unless_equals_uint64 (_INPOINT (clip), 120);
  fail_unless_equals_uint64 (_START (trackelement), 420);
  fail_unless_equals_uint64 (_DURATION (trackelement), 510);
  fail_unless_equals_uint64 (_INPOINT (trackelement), 120);

  vok_timeline_commit (timeline);
  require_ruz_object (vok_track_element_get_ruzobject (trackelement), 420, 510, 120, 3, TRUE);

  g_object_set (trackelement, "start", (guint64) 400, NULL);
  vok_timeline_commit (timeline);
  fail_unless_equals_uint64 (_START (clip), 400);
  fail_unless_equals_uint64 (_START (trackelement), 400);
  require_ruz_object (vok_track_element_get_ruzobject (trackelement), 400, 510, 120, 3, TRUE);

  fail_unless (vok_container_remove (VOK_CONTAINER (clip), VOK_TIMELINE_ELEMENT (trackelement)));

  gst_object_unref (timeline);

  vok_deinit ();
}
GST_END_TEST;

static void
child_removed_cb (VOKClip *clip, VOKTimelineElement *effect, gboolean *called)
{
  ASSERT_OBJECT_REFCOUNT (effect, "1 test ref + 1 keeping alive ref + emission ref", 3);
  *called = TRUE;
}

GST_START_TEST (test_clip_refcount_remove_child)
{
  gboolean called;

  vok_init ();

  VOKTimeline *timeline = vok_timeline_new ();
  VOKTrack *track = VOK_TRACK (vok_audio_track_new ());
  fail_unless (vok_timeline_add_track (timeline, track));

  VOKLayer *layer = vok_timeline_append_layer (timeline);
  VOKClip *clip = VOK_CLIP (vok_test_clip_new ());
  fail_unless (vok_layer_add_clip (layer, clip));
  require_num_children (clip, 1);
  require_num_in_track (track, 1);
  VOKTrackElement *source = VOK_TRACK_ELEMENT (VOK_CONTAINER_CHILDREN (clip)->data);
  ASSERT_OBJECT_REFCOUNT (source, "1 for the container + 1 for the track + 1 timeline", 3);

  VOKTrackElement *effect = VOK_TRACK_ELEMENT (vok_effect_new ("identity"));
  fail_unless (vok_track_add_element (track, effect));
  require_num_in_track (track, 2);
  ASSERT_OBJECT_REFCOUNT (effect, "1 for the track + 1 timeline", 2);

  fail_unless (vok_container_add (VOK_CONTAINER (clip), VOK_TIMELINE_ELEMENT (effect)));
  require_num_children (clip, 2);
  ASSERT_OBJECT_REFCOUNT (effect, "1 for the container + 1 for the track + 1 timeline", 3);

  fail_unless (vok_track_remove_element (track, effect));
  ASSERT_OBJECT_REFCOUNT (effect, "1 for the container", 1);

  g_signal_connect (clip, "child-removed", G_CALLBACK (child_removed_cb), &called);
  called = FALSE;
  gst_object_ref (effect);
  fail_unless (vok_container_remove (VOK_CONTAINER (clip), VOK_TIMELINE_ELEMENT (effect)));
  fail_unless (called == TRUE);
  ASSERT_OBJECT_REFCOUNT (effect, "1 test ref", 1);
  gst_object_unref (effect);

  check_destroyed (timeline, track, layer, clip, source, NULL);

  vok_deinit ();
}
GST_END_TEST;

/* Requires the single find to give @expected (NULL: nothing), of @type. */
#define require_found(clip, track, type, expected)                                    \
  G_STMT_START {                                                                      \
    VOKTrackElement *_found = vok_clip_find_track_element (clip, track, type);         \
    fail_unless (_found == (gpointer) (expected));                                    \
    if (_found)                                                                       \
      gst_object_unref (_found);                                                      \
  } G_STMT_END

GST_START_TEST (test_clip_find_track_element)
{
  gint32 select_calls = 0;

  vok_init ();

  VOKTrack *track = VOK_TRACK (vok_audio_track_new ());
  VOKTrack *track1 = VOK_TRACK (vok_audio_track_new ());
  VOKTrack *track2 = VOK_TRACK (vok_video_track_new ());
  VOKTimeline *timeline = vok_timeline_new ();
  fail_unless (vok_timeline_add_track (timeline, track));
  fail_unless (vok_timeline_add_track (timeline, track1));
  fail_unless (vok_timeline_add_track (timeline, track2));

  VOKLayer *layer = vok_timeline_append_layer (timeline);
  VOKClip *clip = VOK_CLIP (vok_test_clip_new ());
  fail_unless (vok_layer_add_clip (layer, clip));
  require_num_children (clip, 3);
  require_num_in_track (track, 1);
  require_num_in_track (track1, 1);
  require_num_in_track (track2, 1);

  g_signal_connect (timeline, "select-tracks-for-object", G_CALLBACK (_select_none), &select_calls);

  VOKTrackElement *effect = VOK_TRACK_ELEMENT (vok_effect_new ("audio identity"));
  fail_unless (vok_track_add_element (track, effect));
  fail_unless (vok_container_add (VOK_CONTAINER (clip), VOK_TIMELINE_ELEMENT (effect)));

  VOKTrackElement *effect1 = VOK_TRACK_ELEMENT (vok_effect_new ("audio identity"));
  fail_unless (vok_track_add_element (track1, effect1));
  fail_unless (vok_container_add (VOK_CONTAINER (clip), VOK_TIMELINE_ELEMENT (effect1)));

  VOKTrackElement *effect2 = VOK_TRACK_ELEMENT (vok_effect_new ("identity"));
  fail_unless (vok_track_add_element (track2, effect2));
  fail_unless (vok_container_add (VOK_CONTAINER (clip), VOK_TIMELINE_ELEMENT (effect2)));

  fail_unless_equals_int (select_calls, 0);
  require_num_children (clip, 6);
  require_num_in_track (track, 2);
  require_num_in_track (track1, 2);
  require_num_in_track (track2, 2);

  require_found (clip, track, VOK_TYPE_EFFECT, effect);
  require_found (clip, track1, VOK_TYPE_EFFECT, effect1);
  require_found (clip, track2, VOK_TYPE_EFFECT, effect2);
  require_found (clip, NULL, VOK_TYPE_TRANSITION, NULL);
  require_found (clip, track, VOK_TYPE_TRANSITION, NULL);
  require_found (clip, track1, VOK_TYPE_TRANSITION, NULL);
  require_found (clip, track2, VOK_TYPE_TRANSITION, NULL);

  VOKTrackElement *found = vok_clip_find_track_element (clip, track, VOK_TYPE_SOURCE);
  fail_unless (VOK_IS_AUDIO_TEST_SOURCE (found));
  gst_object_unref (found);
  found = vok_clip_find_track_element (clip, track1, VOK_TYPE_SOURCE);
  fail_unless (VOK_IS_AUDIO_TEST_SOURCE (found));
  gst_object_unref (found);
  VOKTrackElement *video_source = vok_clip_find_track_element (clip, track2, VOK_TYPE_SOURCE);
  fail_unless (VOK_IS_VIDEO_TEST_SOURCE (video_source));
  gst_object_unref (video_source);
  require_found (clip, NULL, VOK_TYPE_VIDEO_TEST_SOURCE, video_source);

  GList *found_list = vok_clip_find_track_elements (clip, NULL, VOK_TRACK_TYPE_AUDIO, G_TYPE_NONE);
  fail_unless_equals_int (g_list_length (found_list), 4);
  g_list_free_full (found_list, gst_object_unref);

  found_list = vok_clip_find_track_elements (clip, NULL, VOK_TRACK_TYPE_VIDEO, G_TYPE_NONE);
  fail_unless_equals_int (g_list_length (found_list), 2);
  g_list_free_full (found_list, gst_object_unref);

  found_list = vok_clip_find_track_elements (clip, NULL, VOK_TRACK_TYPE_UNKNOWN, VOK_TYPE_SOURCE);
  fail_unless_equals_int (g_list_length (found_list), 3);
  fail_unless (g_list_find (found_list, video_source));
  g_list_free_full (found_list, gst_object_unref);

  found_list = vok_clip_find_track_elements (clip, NULL, VOK_TRACK_TYPE_UNKNOWN, VOK_TYPE_EFFECT);
  fail_unless_equals_int (g_list_length (found_list), 3);
  fail_unless (g_list_find (found_list, effect));
  fail_unless (g_list_find (found_list, effect1));
  fail_unless (g_list_find (found_list, effect2));
  g_list_free_full (found_list, gst_object_unref);

  found_list = vok_clip_find_track_elements (clip, NULL, VOK_TRACK_TYPE_VIDEO, VOK_TYPE_SOURCE);
  fail_unless_equals_int (g_list_length (found_list), 1);
  fail_unless (found_list->data == video_source);
  g_list_free_full (found_list, gst_object_unref);

  found_list = vok_clip_find_track_elements (clip, track2, VOK_TRACK_TYPE_UNKNOWN, VOK_TYPE_SOURCE);
  fail_unless_equals_int (g_list_length (found_list), 1);
  fail_unless (found_list->data == video_source);
  g_list_free_full (found_list, gst_object_unref);

  found_list = vok_clip_find_track_elements (clip, track2, VOK_TRACK_TYPE_UNKNOWN, G_TYPE_NONE);
  fail_unless_equals_int (g_list_length (found_list), 2);
  fail_unless (g_list_find (found_list, effect2));
  fail_unless (g_list_find (found_list, video_source));
  g_list_free_full (found_list, gst_object_unref);

  found_list = vok_clip_find_track_elements (clip, track1, VOK_TRACK_TYPE_UNKNOWN, VOK_TYPE_EFFECT);
  fail_unless_equals_int (g_list_length (found_list), 1);
  fail_unless (found_list->data == effect1);
  g_list_free_full (found_list, gst_object_unref);

  found_list = vok_clip_find_track_elements (clip, track, VOK_TRACK_TYPE_VIDEO, G_TYPE_NONE);
  fail_unless_equals_int (g_list_length (found_list), 4);
  fail_unless (g_list_find (found_list, effect));
  fail_unless (g_list_find (found_list, effect2));
  fail_unless (g_list_find (found_list, video_source));
  g_list_free_full (found_list, gst_object_unref);

  gst_object_unref (timeline);

  vok_deinit ();
}
GST_END_TEST;

GST_START_TEST (test_effects_priorities)
{
  vok_init ();

  VOKClip *clip = VOK_CLIP (vok_test_clip_new ());
  VOKTrack *audio_track = VOK_TRACK (vok_audio_track_new ());
  VOKTrack *video_track = VOK_TRACK (vok_video_track_new ());
  VOKTimeline *timeline = vok_timeline_new ();
  fail_unless (vok_timeline_add_track (timeline, audio_track));
  fail_unless (vok_timeline_add_track (timeline, video_track));

  VOKLayer *layer = vok_timeline_append_layer (timeline);
  VOKLayer *layer1 = vok_timeline_append_layer (timeline);
  vok_layer_add_clip (layer, clip);

  VOKTrackElement *effect = VOK_TRACK_ELEMENT (vok_effect_new ("agingtv"));
  fail_unless (vok_container_add (VOK_CONTAINER (clip), VOK_TIMELINE_ELEMENT (effect)));
  VOKTrackElement *effect1 = VOK_TRACK_ELEMENT (vok_effect_new ("agingtv"));
  fail_unless (vok_container_add (VOK_CONTAINER (clip), VOK_TIMELINE_ELEMENT (effect1)));
  VOKTrackElement *effect2 = VOK_TRACK_ELEMENT (vok_effect_new ("agingtv"));
  fail_unless (vok_container_add (VOK_CONTAINER (clip), VOK_TIMELINE_ELEMENT (effect2)));

  fail_unless_equals_int (MIN_RUZ_PRIO + TRANSITIONS_HEIGHT + 0, _PRIORITY (effect));
  fail_unless_equals_int (MIN_RUZ_PRIO + TRANSITIONS_HEIGHT + 1, _PRIORITY (effect1));
  fail_unless_equals_int (MIN_RUZ_PRIO + TRANSITIONS_HEIGHT + 2, _PRIORITY (effect2));

  fail_unless (vok_clip_set_top_effect_index (clip, VOK_BASE_EFFECT (effect), 2));
  fail_unless_equals_int (MIN_RUZ_PRIO + TRANSITIONS_HEIGHT + 2, _PRIORITY (effect));
  fail_unless_equals_int (MIN_RUZ_PRIO + TRANSITIONS_HEIGHT + 0, _PRIORITY (effect1));
  fail_unless_equals_int (MIN_RUZ_PRIO + TRANSITIONS_HEIGHT + 1, _PRIORITY (effect2));

  fail_unless (vok_clip_set_top_effect_index (clip, VOK_BASE_EFFECT (effect), 0));
  fail_unless_equals_int (MIN_RUZ_PRIO + TRANSITIONS_HEIGHT + 0, _PRIORITY (effect));
  fail_unless_equals_int (MIN_RUZ_PRIO + TRANSITIONS_HEIGHT + 1, _PRIORITY (effect1));
  fail_unless_equals_int (MIN_RUZ_PRIO + TRANSITIONS_HEIGHT + 2, _PRIORITY (effect2));

  fail_unless (vok_clip_move_to_layer (clip, layer1));
  fail_unless_equals_int (LAYER_HEIGHT + MIN_RUZ_PRIO + TRANSITIONS_HEIGHT + 0, _PRIORITY (effect));
  fail_unless_equals_int (LAYER_HEIGHT + MIN_RUZ_PRIO + TRANSITIONS_HEIGHT + 1, _PRIORITY (effect1));
  fail_unless_equals_int (LAYER_HEIGHT + MIN_RUZ_PRIO + TRANSITIONS_HEIGHT + 2, _PRIORITY (effect2));

  fail_unless (vok_clip_set_top_effect_index (clip, VOK_BASE_EFFECT (effect), 2));
  fail_unless_equals_int (LAYER_HEIGHT + MIN_RUZ_PRIO + TRANSITIONS_HEIGHT + 2, _PRIORITY (effect));
  fail_unless_equals_int (LAYER_HEIGHT + MIN_RUZ_PRIO + TRANSITIONS_HEIGHT + 0, _PRIORITY (effect1));
  fail_unless_equals_int (LAYER_HEIGHT + MIN_RUZ_PRIO + TRANSITIONS_HEIGHT + 1, _PRIORITY (effect2));

  fail_unless (vok_clip_set_top_effect_index (clip, VOK_BASE_EFFECT (effect), 0));
  fail_unless_equals_int (LAYER_HEIGHT + MIN_RUZ_PRIO + TRANSITIONS_HEIGHT + 0, _PRIORITY (effect));
  fail_unless_equals_int (LAYER_HEIGHT + MIN_RUZ_PRIO + TRANSITIONS_HEIGHT + 1, _PRIORITY (effect1));
  fail_unless_equals_int (LAYER_HEIGHT + MIN_RUZ_PRIO + TRANSITIONS_HEIGHT + 2, _PRIORITY (effect2));

  gst_object_unref (timeline);

  vok_deinit ();
}
GST_END_TEST;

GST_START_TEST (test_not_enough_internal_content_for_core)
{
  GError *error = NULL;

  vok_init ();

  VOKTimeline *timeline = vok_timeline_new_audio_video ();
  VOKLayer *layer = vok_timeline_append_layer (timeline);
  VOKAsset *asset = vok_asset_request (VOK_TYPE_TEST_CLIP, "max-duration=30", NULL);
  fail_unless (asset != NULL);

  fail_if (vok_layer_add_asset_full (layer, asset, 0, 31, 10, VOK_TRACK_TYPE_UNKNOWN, &error));
  require_vok_error (error, VOK_ERROR_NOT_ENOUGH_INTERNAL_CONTENT);

  gst_object_unref (timeline);
  gst_object_unref (asset);

  vok_deinit ();
}
GST_END_TEST;

GST_START_TEST (test_children_properties_contain)
{
  vok_init ();

  VOKTimeline *timeline = vok_timeline_new_audio_video ();
  VOKLayer *layer = vok_timeline_append_layer (timeline);
  VOKClip *clip = VOK_CLIP (vok_test_clip_new ());
  require_set_ok (duration, clip, 50);
  fail_unless (vok_layer_add_clip (layer, clip));

  guint num_clips_props;
  GParamSpec **clips_child_props =
      vok_timeline_element_list_children_properties (VOK_TIMELINE_ELEMENT (clip), &num_clips_props);
  fail_unless (clips_child_props != NULL);
  fail_unless (num_clips_props != 0);
  fail_unless (VOK_CONTAINER_CHILDREN (clip) != NULL);

  GParamSpec **childrens_child_props = NULL;
  guint num_childrens_props = 0;
  for (GList *l = VOK_CONTAINER_CHILDREN (clip); l; l = l->next)
    childrens_child_props = append_children_properties (childrens_child_props, l->data, &num_childrens_props);

  require_property_lists_match (clips_child_props, num_clips_props, childrens_child_props, num_childrens_props);

  free_children_properties (clips_child_props, num_clips_props);
  free_children_properties (childrens_child_props, num_childrens_props);
  gst_object_unref (timeline);

  vok_deinit ();
}
GST_END_TEST;

typedef struct {
  GObject *child;
  GParamSpec *property;
  guint num_calls;
} ChildPropChangeData;

static void
_prop_changed_cb (VOKTimelineElement *element, GObject *child, GParamSpec *property, ChildPropChangeData *data)
{
  data->num_calls++;
  data->property = property;
  data->child = child;
}

static gboolean
_has_child_property (VOKTimelineElement *element, GParamSpec *property)
{
  gboolean has_prop = FALSE;
  guint num_props;
  GParamSpec **props = vok_timeline_element_list_children_properties (element, &num_props);

  for (guint i = 0; i < num_props; i++) {
    if (props[i] == property)
      has_prop = TRUE;
    g_param_spec_unref (props[i]);
  }
  g_free (props);
  return has_prop;
}

#define require_prop_change_data(element, data, num, prop, ch)                                          \
  G_STMT_START {                                                                                      \
    fail_unless ((data).num_calls == (num), "%s: num calls to callback (%u) not the expected %u",    \
                 VOK_TIMELINE_ELEMENT_NAME (element), (data).num_calls, (guint) (num));              \
    fail_unless ((data).property == (prop), "%s: property %s is not the expected property %s",        \
                 VOK_TIMELINE_ELEMENT_NAME (element), (data).property ? (data).property->name : NULL, \
                 (prop) ? ((GParamSpec *) (prop))->name : NULL);                                      \
    fail_unless ((data).child == (GObject *) (ch), "%s: child %s is not the expected child %s",       \
                 VOK_TIMELINE_ELEMENT_NAME (element),                                                \
                 (data).child ? GST_OBJECT_NAME ((data).child) : NULL,                                \
                 (ch) ? GST_OBJECT_NAME (ch) : NULL);                                                 \
  } G_STMT_END

#define require_int_child_property(element, prop, prop_name, expected)                 \
  G_STMT_START {                                                                      \
    GValue _value = G_VALUE_INIT;                                                     \
    g_value_init (&_value, G_TYPE_INT);                                               \
    vok_timeline_element_get_child_property_by_pspec (VOK_TIMELINE_ELEMENT (element), \
                                                      prop, &_value);                 \
    fail_unless_equals_int (g_value_get_int (&_value), expected);                     \
    g_value_unset (&_value);                                                          \
    g_value_init (&_value, G_TYPE_INT);                                               \
    fail_unless (vok_timeline_element_get_child_property (VOK_TIMELINE_ELEMENT (element), \
                                                          prop_name, &_value));       \
    fail_unless_equals_int (g_value_get_int (&_value), expected);                     \
    g_value_unset (&_value);                                                          \
  } G_STMT_END

GST_START_TEST (test_children_properties_change)
{
  vok_init ();

  VOKTimeline *timeline = vok_timeline_new_audio_video ();
  VOKLayer *layer = vok_timeline_append_layer (timeline);
  VOKTimelineElement *clip = VOK_TIMELINE_ELEMENT (vok_test_clip_new ());
  require_set_ok (duration, clip, 50);
  fail_unless (vok_layer_add_clip (layer, VOK_CLIP (clip)));
  fail_unless (VOK_CONTAINER_CHILDREN (clip) != NULL);
  VOKTimelineElement *child = VOK_TIMELINE_ELEMENT (VOK_CONTAINER_CHILDREN (clip)->data);

  GObject *sub_child = G_OBJECT (gst_element_factory_make ("fakesink", "sub-child"));
  fail_unless (sub_child != NULL);
  gst_object_ref_sink (sub_child);
  GParamSpec *prop1 = g_object_class_find_property (G_OBJECT_GET_CLASS (sub_child), "num-buffers");
  fail_unless (prop1 != NULL);
  GParamSpec *prop2 = g_object_class_find_property (G_OBJECT_GET_CLASS (sub_child), "dump");
  fail_unless (prop2 != NULL);
  GParamSpec *prop3 = g_object_class_find_property (G_OBJECT_GET_CLASS (sub_child), "silent");
  fail_unless (prop3 != NULL);

  ChildPropChangeData clip_add_data = {NULL, NULL, 0}, clip_remove_data = {NULL, NULL, 0},
                      clip_notify_data = {NULL, NULL, 0}, child_add_data = {NULL, NULL, 0},
                      child_remove_data = {NULL, NULL, 0}, child_notify_data = {NULL, NULL, 0};
  g_signal_connect (clip, "child-property-added", G_CALLBACK (_prop_changed_cb), &clip_add_data);
  g_signal_connect (clip, "child-property-removed", G_CALLBACK (_prop_changed_cb), &clip_remove_data);
  g_signal_connect (clip, "deep-notify", G_CALLBACK (_prop_changed_cb), &clip_notify_data);
  g_signal_connect (child, "child-property-added", G_CALLBACK (_prop_changed_cb), &child_add_data);
  g_signal_connect (child, "child-property-removed", G_CALLBACK (_prop_changed_cb), &child_remove_data);
  g_signal_connect (child, "deep-notify", G_CALLBACK (_prop_changed_cb), &child_notify_data);

/* The six records, each as count, property and sub-object. */
#define require_records(n1, p1, c1, n2, p2, c2, n3, p3, c3, n4, p4, c4, n5, p5, c5, n6, p6, c6) \
  G_STMT_START {                                                                            \
    require_prop_change_data (clip, clip_add_data, n1, p1, c1);                             \
    require_prop_change_data (clip, clip_remove_data, n2, p2, c2);                          \
    require_prop_change_data (clip, clip_notify_data, n3, p3, c3);                          \
    require_prop_change_data (child, child_add_data, n4, p4, c4);                           \
    require_prop_change_data (child, child_remove_data, n5, p5, c5);                        \
    require_prop_change_data (child, child_notify_data, n6, p6, c6);                        \
  } G_STMT_END

  /* Step A: a property added to the child reaches the clip. */
  fail_unless (vok_timeline_element_add_child_property (child, prop1, sub_child));
  fail_unless (_has_child_property (child, prop1));
  fail_unless (_has_child_property (clip, prop1));
  require_records (1, prop1, sub_child, 0, NULL, NULL, 0, NULL, NULL, 1, prop1, sub_child, 0, NULL, NULL, 0, NULL, NULL);

  /* Step B */
  fail_unless (vok_timeline_element_add_child_property (child, prop2, sub_child));
  fail_unless (_has_child_property (child, prop2));
  fail_unless (_has_child_property (clip, prop2));
  require_records (2, prop2, sub_child, 0, NULL, NULL, 0, NULL, NULL, 2, prop2, sub_child, 0, NULL, NULL, 0, NULL, NULL);

  /* Step C: one added to the clip stays the clip's. */
  fail_unless (vok_timeline_element_add_child_property (clip, prop3, sub_child));
  fail_if (_has_child_property (child, prop3));
  fail_unless (_has_child_property (clip, prop3));
  require_records (3, prop3, sub_child, 0, NULL, NULL, 0, NULL, NULL, 2, prop2, sub_child, 0, NULL, NULL, 0, NULL, NULL);

  /* Step D: a change on the sub-child itself. */
  g_object_set (sub_child, "num-buffers", 100, NULL);
  require_records (3, prop3, sub_child, 0, NULL, NULL, 1, prop1, sub_child, 2, prop2, sub_child, 0, NULL, NULL, 1, prop1, sub_child);
  require_int_child_property (clip, prop1, "GstFakeSink::num-buffers", 100);
  require_int_child_property (child, prop1, "GstFakeSink::num-buffers", 100);

  /* Step E: through the clip, by specification. */
  gint num_buffs;
  GValue value = G_VALUE_INIT;
  g_value_init (&value, G_TYPE_INT);
  g_value_set_int (&value, 79);
  vok_timeline_element_set_child_property_by_pspec (clip, prop1, &value);
  g_value_unset (&value);
  require_records (3, prop3, sub_child, 0, NULL, NULL, 2, prop1, sub_child, 2, prop2, sub_child, 0, NULL, NULL, 2, prop1, sub_child);
  require_int_child_property (clip, prop1, "GstFakeSink::num-buffers", 79);
  require_int_child_property (child, prop1, "GstFakeSink::num-buffers", 79);
  g_object_get (sub_child, "num-buffers", &num_buffs, NULL);
  fail_unless_equals_int (num_buffs, 79);

  /* Step F: through the child, by type-qualified name. */
  g_value_init (&value, G_TYPE_INT);
  g_value_set_int (&value, 97);
  fail_unless (vok_timeline_element_set_child_property (child, "GstFakeSink::num-buffers", &value));
  g_value_unset (&value);
  require_records (3, prop3, sub_child, 0, NULL, NULL, 3, prop1, sub_child, 2, prop2, sub_child, 0, NULL, NULL, 3, prop1, sub_child);
  require_int_child_property (clip, prop1, "GstFakeSink::num-buffers", 97);
  require_int_child_property (child, prop1, "GstFakeSink::num-buffers", 97);
  g_object_get (sub_child, "num-buffers", &num_buffs, NULL);
  fail_unless_equals_int (num_buffs, 97);

  /* Step G: removed from the child, the clip loses it too. */
  fail_unless (vok_timeline_element_remove_child_property (child, prop2));
  require_records (3, prop3, sub_child, 1, prop2, sub_child, 3, prop1, sub_child, 2, prop2, sub_child, 1, prop2,
      sub_child, 3, prop1, sub_child);
  fail_if (_has_child_property (child, prop2));
  fail_if (_has_child_property (clip, prop2));

  /* Step H: removed from the clip, the child keeps it. */
  fail_unless (vok_timeline_element_remove_child_property (clip, prop1));
  require_records (3, prop3, sub_child, 2, prop1, sub_child, 3, prop1, sub_child, 2, prop2, sub_child, 1, prop2,
      sub_child, 3, prop1, sub_child);
  fail_unless (_has_child_property (child, prop1));
  fail_if (_has_child_property (clip, prop1));

  /* Step I: the clip, no longer listing it, stays silent. */
  fail_unless (vok_timeline_element_remove_child_property (child, prop1));
  require_records (3, prop3, sub_child, 2, prop1, sub_child, 3, prop1, sub_child, 2, prop2, sub_child, 2, prop1,
      sub_child, 3, prop1, sub_child);
  fail_if (_has_child_property (child, prop1));
  fail_if (_has_child_property (clip, prop1));

#undef require_records

  gst_object_unref (sub_child);
  gst_object_unref (timeline);

  vok_deinit ();
}
GST_END_TEST;

int
main (int argc, char **argv)
{
  gst_check_init (&argc, &argv);

  Suite *s = suite_create ("vok-clip");
  TCase *tc_chain = tcase_create ("clip");
  suite_add_tcase (s, tc_chain);

  tcase_add_test (tc_chain, test_object_properties);
  tcase_add_test (tc_chain, test_clip_refcount_remove_child);
  tcase_add_test (tc_chain, test_clip_find_track_element);
  tcase_add_test (tc_chain, test_effects_priorities);
  tcase_add_test (tc_chain, test_not_enough_internal_content_for_core);
  tcase_add_test (tc_chain, test_children_properties_contain);
  tcase_add_test (tc_chain, test_children_properties_change);

  return gst_check_run_suite (s, "vok", "tests/check/vok/clip");
}
