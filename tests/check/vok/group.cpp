/* The group program: groups of clips over layers, moved, trimmed and
 * resized through their members and themselves, nested groups, layer
 * moves of whole trees, and a group's children properties. */
#include "test-utils.h"

/* A list reading @c, @b, @a: built by prepending @a, @b, @c. */
static GList *
prepended (gpointer a, gpointer b, gpointer c)
{
  // The list holds bare pointers without references, so callers free it with g_list_free alone.
  // With NULL as the third argument it has two entries: b, a.
  GList *list = g_list_prepend (NULL, a);
  list = g_list_prepend (list, b);
  return c ? g_list_prepend (list, c) : list;
}

// One long chain of edits: each step starts from the times the step before it left, so adding,
// dropping or moving a step changes the numbers expected further down. The times are given as
// start, in-point and duration.
GST_START_TEST (test_move_group)
{
  VOKTimeline *timeline;
  VOKLayer *layer, *layer1;
  VOKAsset *asset;
  VOKClip *clip, *clip1, *clip2;
  VOKContainer *group;
  GList *clips;

  vok_init ();

  timeline = vok_timeline_new_audio_video ();
  layer = vok_timeline_append_layer (timeline);
  layer1 = vok_timeline_append_layer (timeline);
  asset = vok_asset_request (vok_test_clip_get_type (), NULL, NULL);

  // The three numbers are start, in-point and duration. The members end at 10, 20 and 110, which
  // makes the group run from 0 to 110.
  clip = vok_layer_add_asset (layer, asset, 0, 0, 10, VOK_TRACK_TYPE_UNKNOWN);
  clip1 = vok_layer_add_asset (layer1, asset, 10, 0, 10, VOK_TRACK_TYPE_UNKNOWN);
  clip2 = vok_layer_add_asset (layer1, asset, 50, 0, 60, VOK_TRACK_TYPE_UNKNOWN);
  clips = prepended (clip, clip1, clip2);
  group = vok_container_group (clips);
  g_list_free (clips);

  // The same count is asserted again after many of the edits below, so an edit that kept or lost a
  // reference to the group would show up close to its cause.
  ASSERT_OBJECT_REFCOUNT (group, "2 ref for the timeline", 2);
  fail_unless (VOK_IS_GROUP (group));
  ASSERT_OBJECT_REFCOUNT (group, "2 ref for the timeline", 2);
  fail_unless_equals_int (g_list_length (VOK_CONTAINER_CHILDREN (group)), 3);
  // Height counts the layers that the members span: clip is in the first layer and the other two
  // share the second.
  fail_unless_equals_int (VOK_CONTAINER_HEIGHT (group), 2);

  /* clip would start before 0. */
  vok_timeline_element_set_start (VOK_TIMELINE_ELEMENT (clip1), 5);
  // Moving clip1 from 10 to 5 is a shift of -5 for the whole group and would put clip at -5, so no
  // member moves, not even clip1 itself.
  require_element_times (clip, 0, 0, 10);
  require_element_times (clip1, 10, 0, 10);
  require_element_times (clip2, 50, 0, 60);
  require_element_times (group, 0, 0, 110);

  // A shift of +10, taken from clip, is applied to every member: clip1 goes from 10 to 20 and
  // clip2 from 50 to 60. The gaps between members stay the same.
  vok_timeline_element_set_start (VOK_TIMELINE_ELEMENT (clip), 10);
  require_element_times (clip, 10, 0, 10);
  require_element_times (clip1, 20, 0, 10);
  require_element_times (clip2, 60, 0, 60);
  require_element_times (group, 10, 0, 110);

  // Resizing a member does not resize the others. The group still ends with clip2 at 120, so its
  // duration stays 110.
  vok_timeline_element_set_duration (VOK_TIMELINE_ELEMENT (clip), 5);
  require_element_times (clip, 10, 0, 5);
  require_element_times (clip1, 20, 0, 10);
  require_element_times (clip2, 60, 0, 60);
  require_element_times (group, 10, 0, 110);
  ASSERT_OBJECT_REFCOUNT (group, "2 ref for the timeline", 2);

  // clip2 is the member that ends last, so this one does change the group: its end comes down to
  // 60 + 50 = 110, and 110 - 10 leaves 100.
  vok_timeline_element_set_duration (VOK_TIMELINE_ELEMENT (clip2), 50);
  require_element_times (clip, 10, 0, 5);
  require_element_times (clip1, 20, 0, 10);
  require_element_times (clip2, 60, 0, 50);
  require_element_times (group, 10, 0, 100);

  // An in-point belongs to one member: the others keep theirs, the group's stays 0, and no start
  // or duration moves.
  vok_timeline_element_set_inpoint (VOK_TIMELINE_ELEMENT (clip1), 5);
  require_element_times (clip, 10, 0, 5);
  require_element_times (clip1, 20, 5, 10);
  require_element_times (clip2, 60, 0, 50);
  require_element_times (group, 10, 0, 100);

  // Setting the value it already has must change nothing.
  vok_timeline_element_set_inpoint (VOK_TIMELINE_ELEMENT (clip1), 5);
  require_element_times (clip, 10, 0, 5);
  require_element_times (clip1, 20, 5, 10);
  require_element_times (clip2, 60, 0, 50);
  require_element_times (group, 10, 0, 100);
  ASSERT_OBJECT_REFCOUNT (group, "2 ref for the timeline", 2);

  /* Past the end of clip, which starts before the new start. */
  fail_if (vok_timeline_element_trim (VOK_TIMELINE_ELEMENT (group), 20));
  // clip runs from 10 to 15, so a new start of 20 would leave it without any duration. The trim is
  // refused as a whole.
  require_element_times (clip, 10, 0, 5);
  require_element_times (clip1, 20, 5, 10);
  require_element_times (clip2, 60, 0, 50);
  require_element_times (group, 10, 0, 100);
  ASSERT_OBJECT_REFCOUNT (group, "2 ref for the timeline", 2);

  // 25 lies inside clip1, which could be trimmed by itself, but clip still ends at 15. clip1 keeps
  // its times as well, so a refused trim leaves no half-made edit behind.
  fail_if (vok_timeline_element_trim (VOK_TIMELINE_ELEMENT (group), 25));
  require_element_times (clip, 10, 0, 5);
  require_element_times (clip1, 20, 5, 10);
  require_element_times (clip2, 60, 0, 50);
  require_element_times (group, 10, 0, 100);
  ASSERT_OBJECT_REFCOUNT (group, "2 ref for the timeline", 2);

  // Trimming to the current start is accepted as an edit that changes nothing.
  vok_timeline_element_trim (VOK_TIMELINE_ELEMENT (group), 10);
  require_element_times (clip, 10, 0, 5);
  require_element_times (clip1, 20, 5, 10);
  require_element_times (clip2, 60, 0, 50);
  require_element_times (group, 10, 0, 100);
  ASSERT_OBJECT_REFCOUNT (group, "2 ref for the timeline", 2);

  // Only clip starts before 12, so it alone is cut: its start and in-point go up by 2 and its
  // duration drops from 5 to 3. The group's end stays at 110, which gives 110 - 12 = 98.
  vok_timeline_element_trim (VOK_TIMELINE_ELEMENT (group), 12);
  require_element_times (clip, 12, 2, 3);
  require_element_times (clip1, 20, 5, 10);
  require_element_times (clip2, 60, 0, 50);
  require_element_times (group, 12, 0, 98);
  ASSERT_OBJECT_REFCOUNT (group, "2 ref for the timeline", 2);

  /* The end would come before clip2 starts. */
  fail_if (vok_timeline_element_set_duration (VOK_TIMELINE_ELEMENT (group), 10));
  // A duration of 10 would end the group at 22, while clip2 starts at 60, so every member keeps
  // its times.
  require_element_times (clip, 12, 2, 3);
  require_element_times (clip1, 20, 5, 10);
  require_element_times (clip2, 60, 0, 50);
  require_element_times (group, 12, 0, 98);

  // The new end is 12 + 100 = 112. Only clip2 reached the old end of 110, so it grows by 2 to 52,
  // while clip and clip1 end earlier and are left as they are.
  vok_timeline_element_set_duration (VOK_TIMELINE_ELEMENT (group), 100);
  require_element_times (clip, 12, 2, 3);
  require_element_times (clip1, 20, 5, 10);
  require_element_times (clip2, 60, 0, 52);
  require_element_times (group, 12, 0, 100);

  // Setting the group's own start shifts the members just as setting a member's does: +8 for each,
  // with in-points and durations kept.
  vok_timeline_element_set_start (VOK_TIMELINE_ELEMENT (group), 20);
  require_element_times (clip, 20, 2, 3);
  require_element_times (clip1, 28, 5, 10);
  require_element_times (clip2, 68, 0, 52);
  require_element_times (group, 20, 0, 100);

  /* clip has only 2 of content before its in-point. */
  fail_if (vok_timeline_element_trim (VOK_TIMELINE_ELEMENT (group), 10));
  // Going back from 20 to 10 would need 10 units of content in front of clip's in-point, which
  // would then be 2 - 10 = -8.
  require_element_times (clip, 20, 2, 3);
  require_element_times (clip1, 28, 5, 10);
  require_element_times (clip2, 68, 0, 52);
  require_element_times (group, 20, 0, 100);

  // Going back by 2 uses up exactly what clip has: its in-point reaches 0 and its duration grows
  // to 5. clip1 starts later than the group did and is not extended. The end stays at 120, so the
  // group lasts 102.
  fail_unless (vok_timeline_element_trim (VOK_TIMELINE_ELEMENT (group), 18) == TRUE);
  require_element_times (clip, 18, 0, 5);
  require_element_times (clip1, 28, 5, 10);
  require_element_times (clip2, 68, 0, 52);
  require_element_times (group, 18, 0, 102);

  /* Members in different layers may overlap. */
  fail_unless (vok_timeline_element_set_duration (VOK_TIMELINE_ELEMENT (clip), 17) == TRUE);
  // clip now ends at 35 and covers clip1, which starts at 28 one layer below. The group keeps its
  // duration because clip2 still ends last, at 120.
  require_element_times (clip, 18, 0, 17);
  require_element_times (clip1, 28, 5, 10);
  require_element_times (clip2, 68, 0, 52);
  require_element_times (group, 18, 0, 102);

  // Both clip and clip1 start before 30 and are cut by different amounts: clip loses 12 and clip1
  // loses 2, each adding its loss to its in-point. They now start together.
  fail_unless (vok_timeline_element_trim (VOK_TIMELINE_ELEMENT (group), 30) == TRUE);
  require_element_times (clip, 30, 12, 5);
  require_element_times (clip1, 30, 7, 8);
  require_element_times (clip2, 68, 0, 52);
  require_element_times (group, 30, 0, 90);

  // Both members that start at the group's edge are extended back by 5. clip1 ends up at 25,
  // earlier than the 28 it had before the last trim: the edit works from the current times and
  // does not restore old offsets.
  fail_unless (vok_timeline_element_trim (VOK_TIMELINE_ELEMENT (group), 25) == TRUE);
  require_element_times (clip, 25, 7, 10);
  require_element_times (clip1, 25, 2, 13);
  require_element_times (clip2, 68, 0, 52);
  require_element_times (group, 25, 0, 95);
  ASSERT_OBJECT_REFCOUNT (group, "2 ref for the timeline", 2);

  // The list of objects has to end with NULL. The timeline gets no unref of its own in this test,
  // unlike in the ones below.
  check_destroyed (timeline, group, NULL);
  gst_object_unref (asset);

  vok_deinit ();
}
GST_END_TEST;

// Counts notifications in the gint behind user_data, which has to stay alive for as long as the
// handler can run.
static void
_changed_layer_cb (GObject *object, GParamSpec *pspec, gpointer user_data)
{
  (*(gint *) user_data)++;
}

// Builds two groups of three clips, nests the second in the first, then checks that start and
// layer changes made on one clip reach both levels of the tree.
GST_START_TEST (test_group_in_group)
{
  VOKTimeline *timeline;
  VOKLayer *layer, *layer1, *layer2, *layer3;
  VOKAsset *asset;
  VOKClip *c, *c1, *c2, *c3, *c4, *c5;
  VOKContainer *group, *group1;
  GList *clips;
  gint nb_layer_notifies = 0;

  vok_init ();

  timeline = vok_timeline_new_audio_video ();
  layer = vok_timeline_append_layer (timeline);
  layer1 = vok_timeline_append_layer (timeline);
  layer2 = vok_timeline_append_layer (timeline);
  layer3 = vok_timeline_append_layer (timeline);
  // Priorities follow the order of appending and start from 0, so the fourth layer has 3. That
  // makes it the lowest place a clip can be moved to here.
  fail_unless_equals_int (vok_layer_get_priority (layer3), 3);
  asset = vok_asset_request (vok_test_clip_get_type (), NULL, NULL);

  c = vok_layer_add_asset (layer, asset, 0, 0, 10, VOK_TRACK_TYPE_UNKNOWN);
  c1 = vok_layer_add_asset (layer1, asset, 10, 0, 10, VOK_TRACK_TYPE_UNKNOWN);
  c2 = vok_layer_add_asset (layer1, asset, 20, 0, 10, VOK_TRACK_TYPE_UNKNOWN);
  clips = prepended (c, c1, c2);
  group = vok_container_group (clips);
  fail_unless (VOK_TIMELINE_ELEMENT_TIMELINE (group) == timeline);
  g_list_free (clips);
  fail_unless (VOK_IS_GROUP (group));
  require_element_times (c, 0, 0, 10);
  require_element_times (c1, 10, 0, 10);
  require_element_times (c2, 20, 0, 10);
  require_element_times (group, 0, 0, 30);

  // These three overlap in time, which works because each is in a different layer. Together they
  // run from 30 to 70, hence a duration of 40 for group1.
  c3 = vok_layer_add_asset (layer, asset, 30, 0, 20, VOK_TRACK_TYPE_UNKNOWN);
  c4 = vok_layer_add_asset (layer1, asset, 40, 0, 20, VOK_TRACK_TYPE_UNKNOWN);
  c5 = vok_layer_add_asset (layer2, asset, 50, 0, 20, VOK_TRACK_TYPE_UNKNOWN);
  clips = prepended (c3, c4, c5);
  group1 = vok_container_group (clips);
  fail_unless (VOK_TIMELINE_ELEMENT_TIMELINE (group1) == timeline);
  g_list_free (clips);
  fail_unless (VOK_IS_GROUP (group1));
  require_element_times (c3, 30, 0, 20);
  require_element_times (c4, 40, 0, 20);
  require_element_times (c5, 50, 0, 20);
  require_element_times (group1, 30, 0, 40);

  require_layer_priority (c, 0);
  require_layer_priority (c1, 1);
  require_layer_priority (c2, 1);
  require_layer_priority (c3, 0);
  require_layer_priority (c4, 1);
  require_layer_priority (c5, 2);

  // Nesting only stretches the outer group, from 30 to 70. Clips and group1 keep their times and
  // layers, and both groups stay in the timeline.
  fail_unless (vok_container_add (group, VOK_TIMELINE_ELEMENT (group1)));
  require_element_times (c, 0, 0, 10);
  require_element_times (c1, 10, 0, 10);
  require_element_times (c2, 20, 0, 10);
  require_element_times (c3, 30, 0, 20);
  require_element_times (c4, 40, 0, 20);
  require_element_times (c5, 50, 0, 20);
  require_element_times (group, 0, 0, 70);
  require_element_times (group1, 30, 0, 40);
  require_layer_priority (c, 0);
  require_layer_priority (c1, 1);
  require_layer_priority (c2, 1);
  require_layer_priority (c3, 0);
  require_layer_priority (c4, 1);
  require_layer_priority (c5, 2);
  fail_unless (VOK_TIMELINE_ELEMENT_TIMELINE (group) == timeline);
  fail_unless (VOK_TIMELINE_ELEMENT_TIMELINE (group1) == timeline);

  /* The whole tree follows a member's start. */
  vok_timeline_element_set_start (VOK_TIMELINE_ELEMENT (c4), 50);
  // c4 goes from 40 to 50, and that +10 has to travel up through group1 to group and then down to
  // c, c1 and c2, which are not in the same group as c4.
  require_element_times (c, 10, 0, 10);
  require_element_times (c1, 20, 0, 10);
  require_element_times (c2, 30, 0, 10);
  require_element_times (c3, 40, 0, 20);
  require_element_times (c4, 50, 0, 20);
  require_element_times (c5, 60, 0, 20);
  require_element_times (group, 10, 0, 70);
  require_element_times (group1, 40, 0, 40);
  fail_unless (VOK_TIMELINE_ELEMENT_TIMELINE (group) == timeline);
  fail_unless (VOK_TIMELINE_ELEMENT_TIMELINE (group1) == timeline);
  require_layer_priority (c, 0);
  require_layer_priority (c1, 1);
  require_layer_priority (c2, 1);
  require_layer_priority (c3, 0);
  require_layer_priority (c4, 1);
  require_layer_priority (c5, 2);

  // The move is relative for the tree: c goes from 0 to 1, so every other clip goes down one layer
  // as well. c5 lands in layer 3, the last one there is.
  fail_unless (vok_clip_move_to_layer (c, layer1));
  require_layer_priority (c, 1);
  require_layer_priority (c1, 2);
  require_layer_priority (c2, 2);
  require_layer_priority (c3, 1);
  require_layer_priority (c4, 2);
  require_layer_priority (c5, 3);
  // A group's priority is the smallest among its members. Both groups have a clip in layer 1, c in
  // one and c3 in the other, so both report 1.
  fail_unless_equals_int (_PRIORITY (group), 1);
  fail_unless_equals_int (_PRIORITY (group1), 1);

  /* c would go above layer 0. */
  g_signal_connect_after (c4, "notify::layer", (GCallback) _changed_layer_cb, &nb_layer_notifies);
  // c4 would go from 2 to 0, a shift of -2 that would take c, now in layer 1, to -1.
  fail_if (vok_clip_move_to_layer (c4, layer));
  // The count has to be zero, not merely even: the refusal must come before c4's layer is touched,
  // so moving it and putting it back would fail here.
  fail_unless_equals_int (nb_layer_notifies, 0);
  require_layer_priority (c, 1);
  require_layer_priority (c1, 2);
  require_layer_priority (c2, 2);
  require_layer_priority (c3, 1);
  require_layer_priority (c4, 2);
  require_layer_priority (c5, 3);
  fail_unless_equals_int (_PRIORITY (group), 1);
  fail_unless_equals_int (_PRIORITY (group1), 1);

  // Only the outer group is opened: the four entries are c, c1, c2 and group1, which stays a
  // group. The list carries references, so each entry is unreffed along with it.
  clips = vok_container_ungroup (group, FALSE);
  fail_unless_equals_int (g_list_length (clips), 4);
  g_list_free_full (clips, gst_object_unref);

  gst_object_unref (timeline);
  gst_object_unref (asset);

  vok_deinit ();
}
GST_END_TEST;

GST_START_TEST (test_group_in_self)
{
  VOKTimeline *timeline;
  VOKLayer *layer;
  VOKAsset *asset;
  VOKClip *c, *c1;
  VOKContainer *group;
  GList *clips;

  vok_init ();

  timeline = vok_timeline_new_audio_video ();
  layer = vok_timeline_append_layer (timeline);
  asset = vok_asset_request (vok_test_clip_get_type (), NULL, NULL);

  c = vok_layer_add_asset (layer, asset, 0, 0, 10, VOK_TRACK_TYPE_UNKNOWN);
  c1 = vok_layer_add_asset (layer, asset, 10, 0, 10, VOK_TRACK_TYPE_UNKNOWN);
  clips = prepended (c, c1, NULL);
  group = vok_container_group (clips);
  fail_unless (VOK_TIMELINE_ELEMENT_TIMELINE (group) == timeline);
  g_list_free (clips);

  // Accepting this would make the group its own ancestor, and a walk over its children would never
  // end.
  fail_if (vok_container_add (group, VOK_TIMELINE_ELEMENT (group)));
  // The recursive list holds the two clips and the track elements below them, one for audio and
  // one for video each: 2 + 4 = 6. The group itself is not in the list.
  clips = vok_container_get_children (group, TRUE);
  fail_unless_equals_int (g_list_length (clips), 6);
  g_list_free_full (clips, g_object_unref);

  gst_object_unref (timeline);
  gst_object_unref (asset);

  vok_deinit ();
}
GST_END_TEST;

// Ends the loop that test_group_serialization runs while it waits for the project.
static void
project_loaded_cb (VOKProject *project, VOKTimeline *timeline, GMainLoop *mainloop)
{
  g_main_loop_quit (mainloop);
}

// Saves three levels of groups to a project file, loads the file into a new timeline, and checks
// that the clips there still have a group as parent.
GST_START_TEST (test_group_serialization)
{
  gchar *tmpuri;
  VOKLayer *layer;
  VOKProject *project;
  VOKAsset *asset;
  VOKClip *c, *c1, *c2, *c3;
  VOKContainer *group;
  VOKTimeline *timeline;
  GList *tmp, *clips = NULL;
  GError *err = NULL;
  GMainLoop *mainloop;

  vok_init ();

  timeline = vok_timeline_new_audio_video ();
  layer = vok_timeline_append_layer (timeline);
  asset = vok_asset_request (vok_test_clip_get_type (), NULL, NULL);

  c = vok_layer_add_asset (layer, asset, 0, 0, 10, VOK_TRACK_TYPE_UNKNOWN);
  c1 = vok_layer_add_asset (layer, asset, 10, 0, 10, VOK_TRACK_TYPE_UNKNOWN);
  clips = g_list_prepend (clips, c);
  clips = g_list_prepend (clips, c1);
  c2 = vok_layer_add_asset (layer, asset, 20, 0, 10, VOK_TRACK_TYPE_UNKNOWN);
  c3 = vok_layer_add_asset (layer, asset, 30, 0, 10, VOK_TRACK_TYPE_UNKNOWN);

  group = vok_container_group (clips);
  fail_unless (VOK_TIMELINE_ELEMENT_TIMELINE (group) == timeline);
  g_list_free (clips);

  // The variable is reused for each new outer group. The result is c and c1 in the innermost
  // group, that group with c2 in the next, and that one with c3 in the outermost.
  clips = g_list_append (NULL, group);
  clips = g_list_append (clips, c2);
  group = vok_container_group (clips);
  fail_unless (VOK_TIMELINE_ELEMENT_TIMELINE (group) == timeline);
  g_list_free (clips);

  clips = g_list_append (NULL, group);
  clips = g_list_append (clips, c3);
  group = vok_container_group (clips);
  fail_unless (VOK_TIMELINE_ELEMENT_TIMELINE (group) == timeline);
  g_list_free (clips);

  project = VOK_PROJECT (vok_extractable_get_asset (VOK_EXTRACTABLE (timeline)));

  tmpuri = vok_test_get_tmp_uri ("test-auto-transition-save.xvok");
  fail_unless (vok_project_save (project, timeline, tmpuri, NULL, TRUE, NULL));
  // The first timeline is dropped before loading, so what is checked below can only come from the
  // file.
  gst_object_unref (timeline);
  gst_object_unref (asset);

  project = vok_project_new (tmpuri);
  mainloop = g_main_loop_new (NULL, FALSE);
  // The handler is connected before the extraction starts; otherwise the signal could be missed
  // and the loop would never quit.
  g_signal_connect (project, "loaded", (GCallback) project_loaded_cb, mainloop);
  timeline = VOK_TIMELINE (vok_asset_extract (VOK_ASSET (project), &err));
  // The layers are read only after this loop has ended, as the returned timeline may not be filled
  // before "loaded" arrives.
  g_main_loop_run (mainloop);

  // The error comes first so that a failed load reports its message rather than just a missing
  // timeline.
  fail_unless (err == NULL, "%s", err ? err->message : "Nothing");
  fail_unless (timeline != NULL);

  // All four clips were saved in a single layer, so the first one in the list is enough.
  layer = VOK_LAYER (timeline->layers->data);
  clips = vok_layer_get_clips (layer);
  for (tmp = clips; tmp; tmp = tmp->next) {
    c = VOK_CLIP (tmp->data);
    fail_unless (VOK_IS_GROUP (VOK_TIMELINE_ELEMENT_PARENT (c)), "%s parent is %p, NOT a group",
        VOK_TIMELINE_ELEMENT_NAME (c), VOK_TIMELINE_ELEMENT_PARENT (c));
  }
  g_list_free_full (clips, g_object_unref);

  g_free (tmpuri);
  gst_object_unref (timeline);

  vok_deinit ();
}
GST_END_TEST;

// Covers the ways a grouped clip's layer priority can change: the layers themselves are
// renumbered, or an edit on one clip moves the tree.
GST_START_TEST (test_group_in_group_layer_moving)
{
  VOKTimeline *timeline;
  VOKLayer *layer, *layer1, *layer2, *layer3;
  VOKAsset *asset;
  VOKClip *c, *c1;
  VOKContainer *group;
  GList *clips;

  vok_init ();

  timeline = vok_timeline_new_audio_video ();
  layer = vok_timeline_append_layer (timeline);
  layer1 = vok_timeline_append_layer (timeline);
  layer2 = vok_timeline_append_layer (timeline);
  layer3 = vok_timeline_append_layer (timeline);
  fail_unless (layer2 && layer3);
  fail_unless_equals_int (vok_layer_get_priority (layer3), 3);
  asset = vok_asset_request (vok_test_clip_get_type (), NULL, NULL);

  c = vok_layer_add_asset (layer, asset, 0, 0, 10, VOK_TRACK_TYPE_UNKNOWN);
  c1 = vok_layer_add_asset (layer1, asset, 10, 0, 10, VOK_TRACK_TYPE_UNKNOWN);
  clips = prepended (c, c1, NULL);
  group = vok_container_group (clips);
  fail_unless (VOK_TIMELINE_ELEMENT_TIMELINE (group) == timeline);
  g_list_free (clips);
  fail_unless (VOK_IS_GROUP (group));
  require_element_times (c, 0, 0, 10);
  require_element_times (c1, 10, 0, 10);
  require_element_times (group, 0, 0, 20);

  // A layer priority of -1 leaves the layers alone, as the checks below show, and the position of
  // 10 moves the group like setting c's start would: +10 for both clips.
  fail_unless (vok_container_edit (VOK_CONTAINER (c), NULL, -1, VOK_EDIT_MODE_NORMAL, VOK_EDGE_NONE, 10) == TRUE);
  require_element_times (c, 10, 0, 10);
  require_element_times (c1, 20, 0, 10);
  require_element_times (group, 10, 0, 20);
  fail_unless_equals_int (vok_timeline_element_get_layer_priority (VOK_TIMELINE_ELEMENT (c)), 0);
  fail_unless_equals_int (vok_timeline_element_get_layer_priority (VOK_TIMELINE_ELEMENT (c1)), 1);
  fail_unless_equals_int (vok_timeline_element_get_layer_priority (VOK_TIMELINE_ELEMENT (group)), 0);

  /* Layer priorities may be shared for a while. */
  vok_layer_set_priority (layer2, 0);
  // layer2 now shares 0 with layer. Clips report the priority of the layer they are in, so
  // renumbering a layer without clips changes nothing for them.
  fail_unless_equals_int (vok_timeline_element_get_layer_priority (VOK_TIMELINE_ELEMENT (c)), 0);
  fail_unless_equals_int (vok_timeline_element_get_layer_priority (VOK_TIMELINE_ELEMENT (c1)), 1);
  fail_unless_equals_int (vok_timeline_element_get_layer_priority (VOK_TIMELINE_ELEMENT (group)), 0);
  vok_layer_set_priority (layer, 1);
  // c follows its layer to 1 although it has not moved, and ties with c1. The group takes the
  // smallest value, now 1.
  fail_unless_equals_int (vok_timeline_element_get_layer_priority (VOK_TIMELINE_ELEMENT (c)), 1);
  fail_unless_equals_int (vok_timeline_element_get_layer_priority (VOK_TIMELINE_ELEMENT (c1)), 1);
  fail_unless_equals_int (vok_timeline_element_get_layer_priority (VOK_TIMELINE_ELEMENT (group)), 1);
  vok_layer_set_priority (layer1, 2);
  // The ties are gone: layer2 is 0, layer is 1, layer1 is 2 and layer3 is 3. The edits below
  // depend on this order.
  fail_unless_equals_int (vok_timeline_element_get_layer_priority (VOK_TIMELINE_ELEMENT (c)), 1);
  fail_unless_equals_int (vok_timeline_element_get_layer_priority (VOK_TIMELINE_ELEMENT (c1)), 2);
  fail_unless_equals_int (vok_timeline_element_get_layer_priority (VOK_TIMELINE_ELEMENT (group)), 1);

  // c already starts at 10, so only the layer changes. c goes from 1 to 0 and c1 follows from 2 to
  // 1, keeping its distance of one layer.
  fail_unless (vok_container_edit (VOK_CONTAINER (c), NULL, 0, VOK_EDIT_MODE_NORMAL, VOK_EDGE_NONE, 10) == TRUE);
  require_element_times (c, 10, 0, 10);
  require_element_times (c1, 20, 0, 10);
  require_element_times (group, 10, 0, 20);
  fail_unless_equals_int (vok_timeline_element_get_layer_priority (VOK_TIMELINE_ELEMENT (c)), 0);
  fail_unless_equals_int (vok_timeline_element_get_layer_priority (VOK_TIMELINE_ELEMENT (c1)), 1);

  // The same move in the other direction brings the clips back to 1 and 2, again without touching
  // the times.
  fail_unless (vok_container_edit (VOK_CONTAINER (c), NULL, 1, VOK_EDIT_MODE_NORMAL, VOK_EDGE_NONE, 10) == TRUE);
  require_element_times (c, 10, 0, 10);
  require_element_times (c1, 20, 0, 10);
  require_element_times (group, 10, 0, 20);
  fail_unless_equals_int (vok_timeline_element_get_layer_priority (VOK_TIMELINE_ELEMENT (c)), 1);
  fail_unless_equals_int (vok_timeline_element_get_layer_priority (VOK_TIMELINE_ELEMENT (c1)), 2);

  gst_object_unref (timeline);
  gst_object_unref (asset);

  vok_deinit ();
}
GST_END_TEST;

// A group has to expose the children properties of its members, no more and no fewer, as members
// come and go. One array is collected from the clips, the other from the group, and the two are
// compared after each change.
GST_START_TEST (test_children_properties_contain)
{
  VOKTimeline *timeline;
  VOKLayer *layer;
  VOKAsset *asset;
  VOKClip *audioc0, *videoc, *audioc1;
  VOKGroup *g1, *g2;
  GParamSpec **child_props1 = NULL, **child_props2 = NULL;
  guint num_props1 = 0, num_props2 = 0;

  vok_init ();

  timeline = vok_timeline_new_audio_video ();
  layer = vok_timeline_append_layer (timeline);
  asset = vok_asset_request (vok_test_clip_get_type (), NULL, NULL);

  audioc0 = vok_layer_add_asset (layer, asset, 0, 0, 10, VOK_TRACK_TYPE_AUDIO);
  videoc = vok_layer_add_asset (layer, asset, 20, 0, 10, VOK_TRACK_TYPE_VIDEO);
  audioc1 = vok_layer_add_asset (layer, asset, 40, 0, 10, VOK_TRACK_TYPE_AUDIO);
  fail_unless (audioc0);
  fail_unless (videoc);

  // These groups start out empty and get their members one at a time, unlike those made from a
  // list by vok_container_group.
  g1 = vok_group_new ();
  g2 = vok_group_new ();

  /* A fresh array of @element's properties, dropping the old one. */
#define fresh_props(list, num, element)                      \
  G_STMT_START                                               \
  {                                                          \
    free_children_properties (list, num);                    \
    list = NULL;                                             \
    num = 0;                                                 \
    list = append_children_properties (list, element, &num); \
  }                                                          \
  G_STMT_END

  fail_unless (vok_container_add (VOK_CONTAINER (g1), VOK_TIMELINE_ELEMENT (audioc0)));
  // child_props1 is the expected side, taken from the clip directly, and child_props2 is what the
  // group reports.
  child_props1 = append_children_properties (child_props1, audioc0, &num_props1);
  child_props2 = append_children_properties (child_props2, g1, &num_props2);
  require_property_lists_match (child_props1, num_props1, child_props2, num_props2);

  fail_unless (vok_container_add (VOK_CONTAINER (g1), VOK_TIMELINE_ELEMENT (videoc)));
  // The expected array just grows by the new clip. The group's has to be collected again from
  // nothing, since appending to it would count audioc0 a second time.
  child_props1 = append_children_properties (child_props1, videoc, &num_props1);
  fresh_props (child_props2, num_props2, g1);
  require_property_lists_match (child_props1, num_props1, child_props2, num_props2);

  /* Properties of two clips of one kind count twice. */
  fail_unless (vok_container_add (VOK_CONTAINER (g1), VOK_TIMELINE_ELEMENT (audioc1)));
  child_props1 = append_children_properties (child_props1, audioc1, &num_props1);
  fresh_props (child_props2, num_props2, g1);
  require_property_lists_match (child_props1, num_props1, child_props2, num_props2);

  // Nothing takes single entries out of an array, so after a removal the expected side is rebuilt
  // too, from the clips that remain.
  fail_unless (vok_container_remove (VOK_CONTAINER (g1), VOK_TIMELINE_ELEMENT (audioc1)));
  fresh_props (child_props1, num_props1, audioc0);
  child_props1 = append_children_properties (child_props1, videoc, &num_props1);
  fresh_props (child_props2, num_props2, g1);
  require_property_lists_match (child_props1, num_props1, child_props2, num_props2);

  // Only videoc is left in g1, and it stays there: the nested check below relies on it.
  fail_unless (vok_container_remove (VOK_CONTAINER (g1), VOK_TIMELINE_ELEMENT (audioc0)));
  fresh_props (child_props1, num_props1, videoc);
  fresh_props (child_props2, num_props2, g1);
  require_property_lists_match (child_props1, num_props1, child_props2, num_props2);

  /* A nested group brings its members' properties. */
  fail_unless (vok_container_add (VOK_CONTAINER (g2), VOK_TIMELINE_ELEMENT (g1)));
  // audioc0 was taken out of g1 above, so it has no other group when it joins g2.
  fail_unless (vok_container_add (VOK_CONTAINER (g2), VOK_TIMELINE_ELEMENT (audioc0)));
  // The sides swap here: child_props1 now holds what g2 reports, and child_props2 collects audioc0
  // and then g1, which stands for videoc.
  fresh_props (child_props1, num_props1, g2);
  fresh_props (child_props2, num_props2, audioc0);
  child_props2 = append_children_properties (child_props2, g1, &num_props2);
  require_property_lists_match (child_props1, num_props1, child_props2, num_props2);
#undef fresh_props

  free_children_properties (child_props1, num_props1);
  free_children_properties (child_props2, num_props2);
  gst_object_unref (timeline);
  gst_object_unref (asset);

  vok_deinit ();
}
GST_END_TEST;

// Each test calls vok_init and vok_deinit itself, so only the GStreamer check setup is done here,
// before the suite is built. The result of the run becomes the exit status, zero when no check
// fails.
int
main (int argc, char **argv)
{
  gst_check_init (&argc, &argv);

  Suite *s = suite_create ("vok-group");
  TCase *tc_chain = tcase_create ("group");
  suite_add_tcase (s, tc_chain);

  tcase_add_test (tc_chain, test_move_group);
  tcase_add_test (tc_chain, test_group_in_group);
  tcase_add_test (tc_chain, test_group_in_self);
  tcase_add_test (tc_chain, test_group_serialization);
  tcase_add_test (tc_chain, test_group_in_group_layer_moving);
  tcase_add_test (tc_chain, test_children_properties_contain);

  return gst_check_run_suite (s, "vok", "tests/check/vok/group");
}
