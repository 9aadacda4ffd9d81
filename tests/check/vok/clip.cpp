/* The clip program: a clip's children, their times, tracks, priorities and
 * reference counts. */
#include "test-utils.h"

#include <initializer_list>

/* Sends the track element to no track, counting the calls. */
GPtrArray *
_select_none (VOKTimeline *timeline, VOKClip *clip, VOKTrackElement *track_element, gint32 *called)
{
  (*called)++;
  // NULL stands for no track, so a child offered to this handler stays in its clip without a
  // track. test_adding_children_to_track uses it that way; other tests connect it as a tripwire
  // and require the count to stay 0.
  return NULL;
}

// Plain notify counter shared by the time and limit tests. The handler stores just the address of
// the caller's gint32, so the counter must outlive the connection: _check_time_setter disconnects
// it, and the limit tests release the timeline before their counters go out of scope.
void
_count_cb (GObject *object, GParamSpec *pspec, gint32 *count)
{
  (*count)++;
}

/* Sends the track element to the one track in the slot, emptying it. */
GPtrArray *
_select_track (VOKTimeline *timeline, VOKClip *clip, VOKTrackElement *track_element, VOKTrack **track)
{
  // This array has no free function of its own, while the track put in it carries a fresh
  // reference. The slot's pointer is merely borrowed from the test.
  GPtrArray *tracks = g_ptr_array_new ();
  fail_unless (track != NULL);
  // The slot works once per filling. It is cleared below, so a second selection the test did not
  // prepare for ends here with a failure, and a test that reuses the handler must store a track
  // again before each child it adds.
  fail_unless (*track != NULL);
  g_ptr_array_add (tracks, gst_object_ref (*track));
  *track = NULL;
  return tracks;
}

// Follows start, duration and in-point through three holders: the clip, its child in the track,
// and the ruzobject behind that child. Values are pushed down from the clip, then a start is
// pushed up from the child. The ruzobject is compared after a commit each time, the clip and child
// at once.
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
  // Just one track is added, a video one, which is why the clip below gets a single child. The
  // audio-video timeline of test_split_object yields two for the same kind of clip.
  fail_unless (vok_timeline_add_track (timeline, track));

  VOKClip *clip = VOK_CLIP (vok_test_clip_new ());
  fail_unless (clip != NULL);

  // g_object_set takes variable arguments and reads 64 bits for each of these properties, so the
  // casts are needed: a bare literal would be passed as an int. The times are given before the
  // clip has a layer or children, and the children made later must take them over.
  g_object_set (clip, "start", (guint64) 42, "duration", (guint64) 51, "in-point", (guint64) 12, NULL);
  fail_unless_equals_uint64 (_START (clip), 42);
  fail_unless_equals_uint64 (_DURATION (clip), 51);
  fail_unless_equals_uint64 (_INPOINT (clip), 12);

  vok_layer_add_clip (layer, clip);
  vok_timeline_commit (timeline);
  require_num_children (clip, 1);
  // The list hands out a borrowed pointer, so the child is not released by the test. It stays
  // valid while the clip holds it.
  VOKTrackElement *trackelement = VOK_TRACK_ELEMENT (VOK_CONTAINER_CHILDREN (clip)->data);
  fail_unless (trackelement != NULL);
  fail_unless (VOK_TIMELINE_ELEMENT_PARENT (trackelement) == VOK_TIMELINE_ELEMENT (clip));
  fail_unless (vok_track_element_get_track (trackelement) == track);

  fail_unless_equals_uint64 (_START (trackelement), 42);
  fail_unless_equals_uint64 (_DURATION (trackelement), 51);
  fail_unless_equals_uint64 (_INPOINT (trackelement), 12);

  // The figures here run start, duration, in-point, whereas require_element_times takes start,
  // in-point, duration. Swapping them is easy to miss: 42, 51, 12 here would be 42, 12, 51 there.
  require_ruz_object (vok_track_element_get_ruzobject (trackelement), 42, 51, 12, 3, TRUE);

  g_object_set (clip, "start", (guint64) 420, "duration", (guint64) 510, "in-point", (guint64) 120, NULL);
  fail_unless_equals_uint64 (_START (clip), 420);
  fail_unless_equals_uint64 (_DURATION (clip), 510);
  fail_unless_equals_uint64 (_INPOINT (clip), 120);
  // The child has to follow before any commit; the check on the ruzobject waits for the commit
  // below.
  fail_unless_equals_uint64 (_START (trackelement), 420);
  fail_unless_equals_uint64 (_DURATION (trackelement), 510);
  fail_unless_equals_uint64 (_INPOINT (trackelement), 120);

  vok_timeline_commit (timeline);
  require_ruz_object (vok_track_element_get_ruzobject (trackelement), 420, 510, 120, 3, TRUE);

  // Now the other direction: a start set on the child moves its clip as well. From 420 both go to
  // 400, while the duration 510 and in-point 120 set before stay as they were.
  g_object_set (trackelement, "start", (guint64) 400, NULL);
  vok_timeline_commit (timeline);
  fail_unless_equals_uint64 (_START (clip), 400);
  fail_unless_equals_uint64 (_START (trackelement), 400);
  require_ruz_object (vok_track_element_get_ruzobject (trackelement), 400, 510, 120, 3, TRUE);

  // Taking the child out must also work while the clip is still in its layer and the child in its
  // track.
  fail_unless (vok_container_remove (VOK_CONTAINER (clip), VOK_TIMELINE_ELEMENT (trackelement)));

  // The single release at the end: layer, track and clip were handed to the timeline or the layer
  // and are not released by the test.
  gst_object_unref (timeline);

  vok_deinit ();
}
GST_END_TEST;

// Cuts a clip holding two cores and two effects and compares each new child with the one it was
// made from: times, properties, metadata, track and priority. The cut must place the copies
// straight into their counterparts' tracks, without asking for a track selection.
GST_START_TEST (test_split_object)
{
  vok_init ();

  VOKLayer *layer = vok_layer_new ();
  fail_unless (layer != NULL);
  VOKTimeline *timeline = vok_timeline_new_audio_video ();
  fail_unless (timeline != NULL);
  fail_unless (vok_timeline_add_layer (timeline, layer));
  // The count must remain 1 after the layer is added, and again after the clip is created and
  // given its times. A layer or clip that held a counted reference to its timeline would show up
  // here, and would keep the timeline from being freed at the end.
  ASSERT_OBJECT_REFCOUNT (timeline, "timeline", 1);

  VOKClip *clip = VOK_CLIP (vok_test_clip_new ());
  fail_unless (clip != NULL);
  ASSERT_OBJECT_REFCOUNT (timeline, "timeline", 1);
  g_object_set (clip, "start", (guint64) 42, "duration", (guint64) 50, "in-point", (guint64) 12, NULL);
  ASSERT_OBJECT_REFCOUNT (timeline, "timeline", 1);
  require_element_times (clip, 42, 12, 50);

  vok_layer_add_clip (layer, clip);
  vok_timeline_commit (timeline);
  // An audio-video timeline has two tracks, so the clip receives two cores, one for each.
  require_num_children (clip, 2);
  VOKTrackElement *trackelement1 = VOK_TRACK_ELEMENT (VOK_CONTAINER_CHILDREN (clip)->data);
  fail_unless (trackelement1 != NULL);
  fail_unless (VOK_TIMELINE_ELEMENT_PARENT (trackelement1) == VOK_TIMELINE_ELEMENT (clip));
  // Metadata is put on the first core so that its copy in the new clip can be told to have carried
  // it over; the loop below looks for it at position 2.
  vok_meta_container_set_string (VOK_META_CONTAINER (trackelement1), "test_key", "test_value");
  VOKTrackElement *trackelement2 = VOK_TRACK_ELEMENT (VOK_CONTAINER_CHILDREN (clip)->next->data);
  fail_unless (trackelement2 != NULL);
  fail_unless (VOK_TIMELINE_ELEMENT_PARENT (trackelement2) == VOK_TIMELINE_ELEMENT (clip));

  // Both effects work on video, so they land in one and the same track, the one holding the video
  // core. Adding them after the cores exist is what lets them find that track.
  VOKTrackElement *effect1 = VOK_TRACK_ELEMENT (vok_effect_new ("agingtv"));
  fail_unless (vok_container_add (VOK_CONTAINER (clip), VOK_TIMELINE_ELEMENT (effect1)));
  VOKTrackElement *effect2 = VOK_TRACK_ELEMENT (vok_effect_new ("vertigotv"));
  fail_unless (vok_container_add (VOK_CONTAINER (clip), VOK_TIMELINE_ELEMENT (effect2)));

  require_element_times (trackelement1, 42, 12, 50);
  require_element_times (trackelement2, 42, 12, 50);
  // The effects take the clip's start 42 and duration 50 but keep in-point 0 where the cores have
  // 12, because they have no internal content to start reading from.
  require_element_times (effect1, 42, 0, 50);
  require_element_times (effect2, 42, 0, 50);
  // The fourth figure is 5 here and was 3 for the clip without effects in test_object_properties;
  // two effects have since been put in front of the cores.
  require_ruz_object (vok_track_element_get_ruzobject (trackelement1), 42, 50, 12, 5, TRUE);
  require_ruz_object (vok_track_element_get_ruzobject (trackelement2), 42, 50, 12, 5, TRUE);

  VOKTrack *track1 = vok_track_element_get_track (trackelement1);
  fail_unless (track1 != NULL);
  VOKTrack *track2 = vok_track_element_get_track (trackelement2);
  fail_unless (track2 != NULL);
  // Which core is audio and which is video is not assumed. It is enough that the tracks differ,
  // and the tracks found here are what the copies are compared with later.
  fail_unless (track1 != track2);
  VOKTrack *effect_track = vok_track_element_get_track (effect1);
  fail_unless (effect_track != NULL);
  fail_unless (vok_track_element_get_track (effect2) == effect_track);

  guint32 priority1 = VOK_TIMELINE_ELEMENT_PRIORITY (trackelement1);
  guint32 priority2 = VOK_TIMELINE_ELEMENT_PRIORITY (trackelement2);
  guint32 effect_priority1 = VOK_TIMELINE_ELEMENT_PRIORITY (effect1);
  guint32 effect_priority2 = VOK_TIMELINE_ELEMENT_PRIORITY (effect2);
  // A smaller number lies higher. The first effect added is on top, the second below it, and both
  // cores share the level beneath the effects even though they sit in different tracks.
  fail_unless (priority1 == priority2);
  fail_unless (priority1 > effect_priority2);
  fail_unless (effect_priority2 > effect_priority1);

  // Values other than the defaults are needed here: two untouched clips would have equal
  // properties even if the cut copied none of them.
  vok_timeline_element_set_child_properties (VOK_TIMELINE_ELEMENT (clip), "font-desc", "Normal", "posx", 30, "posy", 50,
      "alpha", 0.1, "freq", 449.0, "scratch-lines", 2, "zoom-speed", 1.05, NULL);

  // From here on each selection would be counted and answered with no track. If the cut went
  // through the selection, the count would rise and the copies would end up without tracks.
  gint32 selection_called = 0;
  g_signal_connect (timeline, "select-tracks-for-object", G_CALLBACK (_select_none), &selection_called);
  // The position is a timeline time, not an offset. With the clip at 42 for 50, a cut at 67 leaves
  // 67 - 42 = 25 in the first part. The new clip starts at 67, reads from 12 + 25 = 37 and lasts
  // the other 25.
  VOKClip *splitclip = vok_clip_split (clip, 67);
  fail_unless (VOK_IS_CLIP (splitclip));
  fail_unless (splitclip != clip);
  fail_unless_equals_int (selection_called, 0);

  require_element_times (clip, 42, 12, 25);
  require_element_times (trackelement1, 42, 12, 25);
  require_element_times (trackelement2, 42, 12, 25);
  require_element_times (effect1, 42, 0, 25);
  require_element_times (effect2, 42, 0, 25);
  require_element_times (splitclip, 67, 37, 25);

  require_equal_children_properties (splitclip, clip);

  // One row per child of the new clip, in the order of its children list: effects from top to
  // bottom, then the cores. The counterpart is the old child the copy is compared with. The
  // in-point is 37 for the cores and 0 for the effects, which have no internal content.
  struct {
    VOKTrackElement *counterpart;
    GstClockTime inpoint;
    VOKTrack *track;
    guint32 priority;
  } expected[] = {
      {effect1, 0, effect_track, effect_priority1},
      {effect2, 0, effect_track, effect_priority2},
      {trackelement1, 37, track1, priority1},
      {trackelement2, 37, track2, priority2},
  };
  GList *splittrackelements = VOK_CONTAINER_CHILDREN (splitclip);
  // Two effects and two cores. The count must be checked before the loop, since position indexes a
  // table of exactly four rows.
  fail_unless_equals_int (g_list_length (splittrackelements), 4);
  VOKTrackElement *splittrackelement = NULL;
  guint position = 0;
  for (GList *l = splittrackelements; l; l = l->next, position++) {
    splittrackelement = VOK_TRACK_ELEMENT (l->data);
    fail_unless (VOK_IS_TRACK_ELEMENT (splittrackelement));
    require_element_times (splittrackelement, 67, expected[position].inpoint, 25);
    require_equal_children_properties (splittrackelement, expected[position].counterpart);
    fail_unless (vok_track_element_get_track (splittrackelement) == expected[position].track);
    fail_unless (vok_track_element_get_track (expected[position].counterpart) == expected[position].track);
    // The copies lie three levels below their counterparts. The old clip fills three levels, one
    // for each effect and one shared by the cores, so the new clip's children begin right after
    // them, in the same order among themselves.
    fail_unless_equals_int (VOK_TIMELINE_ELEMENT_PRIORITY (splittrackelement), expected[position].priority + 3);
    // The old children must keep their levels; the cut may push the new ones down but not move the
    // ones already there.
    fail_unless_equals_int (VOK_TIMELINE_ELEMENT_PRIORITY (expected[position].counterpart),
        expected[position].priority);
    if (position == 2)
      fail_unless (g_strcmp0 (vok_meta_container_get_string (VOK_META_CONTAINER (splittrackelement), "test_key"),
                       "test_value") == 0);
    // Each copy has to be an object of its own. None of the old children may have been moved over
    // to the new clip.
    fail_unless (splittrackelement != trackelement1);
    fail_unless (splittrackelement != trackelement2);
    fail_unless (splittrackelement != effect1);
    fail_unless (splittrackelement != effect2);
  }

  ASSERT_OBJECT_REFCOUNT (splitclip, "1 ref for us + 1 for the timeline", 2);
  // After the loop this variable still holds the last child visited, the copy of the second core.
  // It stands for the new children here and in the destruction check.
  ASSERT_OBJECT_REFCOUNT (splittrackelement, "1 ref for the Clip, 1 ref for the Track and 1 ref for the timeline", 3);

  // This takes the place of the usual release of the timeline: the timeline comes first, followed
  // by the two clips and a child that depend on it.
  check_destroyed (G_OBJECT (timeline), G_OBJECT (splitclip), clip, splittrackelement, NULL);

  vok_deinit ();
}
GST_END_TEST;

// Progress record for one add or cut, shared by the callbacks below. The order they enforce is:
// the neighbour's duration changes, then clip-added, then the children get their tracks. Each
// callback checks that its predecessors have run and its successors have not.
typedef struct {
  // Set when the clip being cut has announced its new duration. A plain add shortens no neighbour,
  // so the test starts this as TRUE there to satisfy the later callbacks.
  gboolean duration_cb_called;
  gboolean clip_added_cb_called;
  // Set by the first child that receives a track. Several children do so, hence it is not required
  // to be unset when another one follows.
  gboolean track_selected_cb_called;
  // The clip named by the last clip-added, NULL before it. The child callbacks compare against it
  // to make sure that they hear about the new clip and not the one being cut.
  VOKClip *clip;
} SplitOrderData;

// First step of a cut. It accepts exactly one notification, and only before the new clip is
// announced or any child has a track. A listener on the layer may then rely on the old clip being
// shortened already when the new one appears.
static void
_duration_cb (VOKClip *clip, GParamSpec *pspec, SplitOrderData *data)
{
  fail_unless (!data->duration_cb_called, "notify::duration of neighbour " VOK_ELEMENT_FMT " already emitted ",
      VOK_ELEMENT_FMT_ARGS (clip));
  fail_unless (!data->clip_added_cb_called, "clip-added already emitted");
  fail_unless (!data->track_selected_cb_called, "track selection already occurred");
  data->duration_cb_called = TRUE;
}

// Declared ahead because _clip_added_cb connects both of them, while they in turn belong after it
// in the order of events.
static void _child_added_cb (VOKClip *container, VOKTimelineElement *child, SplitOrderData *data);
static void _track_selected_cb (VOKTrackElement *child, GParamSpec *pspec, SplitOrderData *data);

// Second step. It records the new clip and then starts listening to its children, so track changes
// of those children are seen from this moment on.
static void
_clip_added_cb (VOKLayer *layer, VOKClip *clip, SplitOrderData *data)
{
  // Stored before the checks, since their messages print this clip.
  data->clip = clip;
  fail_unless (data->duration_cb_called, "notify::duration not emitted for neighbour of " VOK_ELEMENT_FMT,
      VOK_ELEMENT_FMT_ARGS (data->clip));
  fail_unless (!data->clip_added_cb_called, "clip-added already emitted for " VOK_ELEMENT_FMT,
      VOK_ELEMENT_FMT_ARGS (data->clip));
  fail_unless (!data->track_selected_cb_called, "track selection already occurred for " VOK_ELEMENT_FMT,
      VOK_ELEMENT_FMT_ARGS (data->clip));
  data->clip_added_cb_called = TRUE;

  // Children may be in the clip already or may still come. The loop covers the first kind and the
  // child-added handler the second, so no child gets its track unobserved after this point.
  g_signal_connect (clip, "child-added", G_CALLBACK (_child_added_cb), data);
  for (GList *l = VOK_CONTAINER_CHILDREN (clip); l; l = l->next)
    g_signal_connect (l->data, "notify::track", G_CALLBACK (_track_selected_cb), data);
}

// Catches a child that joins after clip-added and hooks its track change. A child-added from
// another clip than the one recorded fails, which includes the old clip while it is being cut.
static void
_child_added_cb (VOKClip *container, VOKTimelineElement *child, SplitOrderData *data)
{
  fail_unless (data->clip == container, "Received " VOK_ELEMENT_FMT " rather than " VOK_ELEMENT_FMT,
      VOK_ELEMENT_FMT_ARGS (container), VOK_ELEMENT_FMT_ARGS (data->clip));
  g_signal_connect (child, "notify::track", G_CALLBACK (_track_selected_cb), data);
}

// Last step, run once for each child that changes track, so it checks the order without limiting
// the number of calls.
static void
_track_selected_cb (VOKTrackElement *child, GParamSpec *pspec, SplitOrderData *data)
{
  VOKTimelineElement *parent = VOK_TIMELINE_ELEMENT_PARENT (child);
  // The child must have its parent already when its track is announced, and that parent must be
  // the new clip. During a cut this also means that no child of the old clip may change track,
  // since those children are still watched from the earlier add.
  fail_unless (parent == VOK_TIMELINE_ELEMENT (data->clip),
      "Parent is " VOK_ELEMENT_FMT " rather than " VOK_ELEMENT_FMT, VOK_ELEMENT_FMT_ARGS (parent),
      VOK_ELEMENT_FMT_ARGS (data->clip));
  fail_unless (data->duration_cb_called, "notify::duration not emitted for neighbour of " VOK_ELEMENT_FMT,
      VOK_ELEMENT_FMT_ARGS (data->clip));
  fail_unless (data->clip_added_cb_called, "child-added not emitted for " VOK_ELEMENT_FMT,
      VOK_ELEMENT_FMT_ARGS (data->clip));
  data->track_selected_cb_called = TRUE;
}

// Removes what _clip_added_cb and _child_added_cb connected to one clip and its present children.
// It has to run before the timeline is released, so that track changes during the teardown do not
// reach callbacks that check an order long finished and write to the test's stack.
static void
_disconnect_order_handlers (VOKClip *clip, SplitOrderData *data)
{
  // Matching on function and data together leaves handlers of other owners on the same clip alone.
  g_signal_handlers_disconnect_matched (clip, (GSignalMatchType) (G_SIGNAL_MATCH_FUNC | G_SIGNAL_MATCH_DATA), 0, 0,
      NULL, (gpointer) _child_added_cb, data);
  for (GList *l = VOK_CONTAINER_CHILDREN (clip); l; l = l->next)
    g_signal_handlers_disconnect_matched (l->data, (GSignalMatchType) (G_SIGNAL_MATCH_FUNC | G_SIGNAL_MATCH_DATA), 0, 0,
        NULL, (gpointer) _track_selected_cb, data);
}

// Runs the order checks twice: on a clip joining a layer, where no neighbour is shortened, and on
// a cut, where the old clip must be shortened before the new one is announced.
GST_START_TEST (test_split_ordering)
{
  vok_init ();

  VOKTimeline *timeline = vok_timeline_new_audio_video ();
  VOKLayer *layer = vok_timeline_append_layer (timeline);
  VOKClip *clip = VOK_CLIP (vok_test_clip_new ());
  require_set_ok (duration, clip, 10);

  // The first flag starts as TRUE because nothing is cut here; with FALSE the clip-added callback
  // would fail for want of a duration change.
  SplitOrderData data = {TRUE, FALSE, FALSE, NULL};
  // Connected to the layer, this handler stays in place for the cut further down, which announces
  // its new clip through the same signal.
  g_signal_connect (layer, "clip-added", G_CALLBACK (_clip_added_cb), &data);
  fail_unless (vok_layer_add_clip (layer, clip));
  fail_unless (data.duration_cb_called);
  fail_unless (data.clip_added_cb_called);
  fail_unless (data.track_selected_cb_called);
  fail_unless (data.clip == clip);

  // All steps are open again. The record is overwritten in place, because the handlers from the
  // first run keep pointing at it.
  data = {FALSE, FALSE, FALSE, NULL};
  // Connected only now, so the duration set while preparing the clip was not taken for part of a
  // cut.
  g_signal_connect (clip, "notify::duration", G_CALLBACK (_duration_cb), &data);
  VOKClip *splitclip = vok_clip_split (clip, 5);
  fail_unless (splitclip != NULL);
  fail_unless (data.duration_cb_called);
  fail_unless (data.clip_added_cb_called);
  fail_unless (data.track_selected_cb_called);
  // The recorded clip must be the very object the cut returned.
  fail_unless (data.clip == splitclip);

  // Both clips carry handlers: the old one from being added to the layer, the new one from the
  // cut.
  _disconnect_order_handlers (clip, &data);
  _disconnect_order_handlers (splitclip, &data);
  gst_object_unref (timeline);

  vok_deinit ();
}
GST_END_TEST;

/* Cuts a line bound to @property and checks both halves. */
static void
_test_split_binding (const gchar *property, const gchar *binding_type, gdouble end_value)
{
  VOKTimeline *timeline = vok_timeline_new ();
  fail_unless (timeline != NULL);
  VOKLayer *layer = vok_layer_new ();
  fail_unless (layer != NULL);
  // A single video track gives the clip one child, which is read below as the first and only entry
  // of the children list.
  fail_unless (vok_timeline_add_track (timeline, VOK_TRACK (vok_video_track_new ())));
  fail_unless (vok_timeline_add_layer (timeline, layer));

  VOKAsset *asset = vok_asset_request (VOK_TYPE_TEST_CLIP, NULL, NULL);
  // The order of the figures is start, in-point, duration, so the clip shows its content from 10 s
  // to 20 s at the timeline times 0 to 10 s. The control points further down are in content time
  // and therefore begin at 10 s, not at 0.
  VOKClip *clip = vok_layer_add_asset (layer, asset, 0, 10 * GST_SECOND, 10 * GST_SECOND, VOK_TRACK_TYPE_UNKNOWN);
  g_object_unref (asset);
  require_element_times (clip, 0, 10 * GST_SECOND, 10 * GST_SECOND);
  require_num_children (clip, 1);
  require_layer_priority (clip, 0);

  // The test keeps its own reference to the source until the end, because it reads the first
  // half's points from it after the cut.
  GstControlSource *source = gst_interpolation_control_source_new ();
  g_object_set (source, "mode", GST_INTERPOLATION_MODE_LINEAR, NULL);
  VOKTrackElement *element = VOK_TRACK_ELEMENT (VOK_CONTAINER_CHILDREN (clip)->data);
  fail_unless (vok_track_element_set_control_source (element, source, property, binding_type));
  // The two points sit exactly on the ends of the content shown, so they describe one straight
  // line from 0 at 10 s to the end value at 20 s, and a cut in the middle must find half the end
  // value.
  gst_timed_value_control_source_set (GST_TIMED_VALUE_CONTROL_SOURCE (source), 10 * GST_SECOND, 0.0);
  gst_timed_value_control_source_set (GST_TIMED_VALUE_CONTROL_SOURCE (source), 20 * GST_SECOND, end_value);

  GstControlBinding *binding = vok_track_element_get_control_binding (element, property);
  // The two binding types read differently. An absolute one hands the curve's value to the
  // property, here an int of 500. A direct one maps 0 to 1 onto the property's range, here a
  // double that reaches 1.
  gboolean absolute = g_str_equal (binding_type, "direct-absolute");
  // The binding returns a newly allocated GValue, so it needs both the unset for its content and
  // the free for the structure, each time.
  GValue *value = gst_control_binding_get_value (binding, 10 * GST_SECOND);
  fail_unless_equals_int (absolute ? g_value_get_int (value) : (gint) g_value_get_double (value), 0);
  g_value_unset (value);
  g_free (value);
  value = gst_control_binding_get_value (binding, 20 * GST_SECOND);
  fail_unless_equals_int (absolute ? g_value_get_int (value) : (gint) g_value_get_double (value), absolute ? 500 : 1);
  g_value_unset (value);
  g_free (value);

  // Halfway through the clip: 5 s on the timeline is 10 + 5 = 15 s in the content, which becomes
  // the in-point of the second half.
  VOKClip *splitclip = vok_clip_split (clip, 5 * GST_SECOND);
  require_element_times (splitclip, 5 * GST_SECOND, 15 * GST_SECOND, 5 * GST_SECOND);
  require_layer_priority (splitclip, 0);

  // g_object_get gives a new reference to the second half's source, and it is released at the end
  // along with the test's own one.
  GstControlSource *splitsource;
  g_object_get (vok_track_element_get_control_binding (VOK_TRACK_ELEMENT (VOK_CONTAINER_CHILDREN (splitclip)->data),
                    property),
      "control_source", &splitsource, NULL);
  // The returned list is the caller's, but its points still belong to the control source. Hence
  // the list alone is freed and the points are read before that.
  GList *values = gst_timed_value_control_source_get_all (GST_TIMED_VALUE_CONTROL_SOURCE (splitsource));
  fail_unless_equals_int (g_list_length (values), 2);
  GstTimedValue *point = (GstTimedValue *) values->data;
  // The second half starts with a new point at the cut, 15 s, with the interpolated value: 0.5 for
  // an end value of 1 and 250 for one of 500. The old last point at 20 s follows unchanged.
  fail_unless_equals_uint64 (point->timestamp, 15 * GST_SECOND);
  // The value at the cut is computed by interpolation, so it is compared with a small tolerance
  // rather than exactly.
  fail_unless (fabs (point->value - end_value / 2) < 0.0000001);
  point = (GstTimedValue *) values->next->data;
  fail_unless_equals_uint64 (point->timestamp, 20 * GST_SECOND);
  fail_unless (fabs (point->value - end_value) < 0.0000001);
  g_list_free (values);

  // Read from the object the test itself created: the first half must still use that source, with
  // its end point moved to the cut, instead of having been given a new one.
  values = gst_timed_value_control_source_get_all (GST_TIMED_VALUE_CONTROL_SOURCE (source));
  fail_unless_equals_int (g_list_length (values), 2);
  point = (GstTimedValue *) values->data;
  fail_unless_equals_uint64 (point->timestamp, 10 * GST_SECOND);
  fail_unless (fabs (point->value) < 0.0000001);
  // Both halves hold a point at 15 s with the same value, so the property does not jump where they
  // meet.
  point = (GstTimedValue *) values->next->data;
  fail_unless_equals_uint64 (point->timestamp, 15 * GST_SECOND);
  fail_unless (fabs (point->value - end_value / 2) < 0.0000001);
  g_list_free (values);

  require_element_times (clip, 0, 10 * GST_SECOND, 5 * GST_SECOND);
  require_layer_priority (clip, 0);

  gst_object_unref (timeline);
  gst_object_unref (source);
  gst_object_unref (splitsource);
}

GST_START_TEST (test_split_direct_bindings)
{
  vok_init ();
  // With a direct binding the line runs from 0 to 1, giving 0.5 on either side of the cut.
  _test_split_binding ("alpha", "direct", 1.0);
  vok_deinit ();
}
GST_END_TEST;

GST_START_TEST (test_split_direct_absolute_bindings)
{
  vok_init ();
  // With an absolute binding the same line ends at the property's own value of 500, giving 250 at
  // the cut.
  _test_split_binding ("posx", "direct-absolute", 500.0);
  vok_deinit ();
}
GST_END_TEST;

/* The one transition of @track spanning the overlap of @prev and @next. */
static VOKTrackElement *
_find_auto_transition (VOKTrack *track, VOKClip *prev, VOKClip *next)
{
  // Each call returns a reference. The one for the second clip is dropped as soon as both layers
  // are known to be equal; the first is kept to compare it with the transition's layer and dropped
  // at the end.
  VOKLayer *layer0 = vok_clip_get_layer (prev);
  VOKLayer *layer1 = vok_clip_get_layer (next);
  fail_unless (layer0 == layer1, VOK_ELEMENT_FMT " and " VOK_ELEMENT_FMT " do not share the same layer",
      VOK_ELEMENT_FMT_ARGS (prev), VOK_ELEMENT_FMT_ARGS (next));
  gst_object_unref (layer1);

  // A transition covers exactly the overlap, from the later clip's start to the earlier clip's
  // end. For clips at 0 to 10 and 5 to 25 that is 5 to 10. The order of the arguments matters:
  // swapped clips would give another range.
  GstClockTime start = VOK_TIMELINE_ELEMENT_START (next);
  GstClockTime end = VOK_TIMELINE_ELEMENT_START (prev) + VOK_TIMELINE_ELEMENT_DURATION (prev);
  fail_unless (start < end, VOK_ELEMENT_FMT " starts after " VOK_ELEMENT_FMT " ends", VOK_ELEMENT_FMT_ARGS (next),
      VOK_ELEMENT_FMT_ARGS (prev));

  VOKTrackElement *found = NULL;
  // The list comes with a reference on each element, all dropped below. The transition returned to
  // the caller is therefore borrowed and lives as long as its track keeps it.
  GList *elements = vok_track_get_elements (track);
  for (GList *l = elements; l; l = l->next) {
    VOKTrackElement *el = VOK_TRACK_ELEMENT (l->data);
    // Transitions are recognised by type and by exact start and end. One that covers part of the
    // overlap is passed over and ends in the not-found failure.
    if (G_TYPE_CHECK_INSTANCE_TYPE (el, vok_transition_get_type ()) && VOK_TIMELINE_ELEMENT_START (el) == start &&
        VOK_TIMELINE_ELEMENT_START (el) + VOK_TIMELINE_ELEMENT_DURATION (el) == end) {
      // The search goes on after a match, so that a second transition over the same overlap is
      // noticed.
      fail_if (found,
          "Found two transitions " VOK_ELEMENT_FMT " and " VOK_ELEMENT_FMT " between " VOK_ELEMENT_FMT
          " and " VOK_ELEMENT_FMT " in track %" GST_PTR_FORMAT,
          VOK_ELEMENT_FMT_ARGS (el), VOK_ELEMENT_FMT_ARGS (found), VOK_ELEMENT_FMT_ARGS (prev),
          VOK_ELEMENT_FMT_ARGS (next), track);
      found = el;
    }
  }
  fail_unless (found != NULL,
      "Found no transitions between " VOK_ELEMENT_FMT " and " VOK_ELEMENT_FMT " in track %" GST_PTR_FORMAT,
      VOK_ELEMENT_FMT_ARGS (prev), VOK_ELEMENT_FMT_ARGS (next), track);
  g_list_free_full (elements, gst_object_unref);

  // Being in the track is not enough: the transition must belong to a clip of its own, and that
  // clip must be in the layer of the two clips it joins.
  VOKTimelineElement *parent = VOK_TIMELINE_ELEMENT_PARENT (found);
  fail_unless (VOK_IS_CLIP (parent),
      "Transition " VOK_ELEMENT_FMT " between " VOK_ELEMENT_FMT " and " VOK_ELEMENT_FMT " in track %" GST_PTR_FORMAT
      " has no parent clip",
      VOK_ELEMENT_FMT_ARGS (found), VOK_ELEMENT_FMT_ARGS (prev), VOK_ELEMENT_FMT_ARGS (next), track);
  VOKLayer *clip_layer = vok_clip_get_layer (VOK_CLIP (parent));
  fail_unless (clip_layer == layer0,
      "Transition " VOK_ELEMENT_FMT " between " VOK_ELEMENT_FMT " and " VOK_ELEMENT_FMT " in track %" GST_PTR_FORMAT
      " belongs to layer %" GST_PTR_FORMAT " rather than %" GST_PTR_FORMAT,
      VOK_ELEMENT_FMT_ARGS (found), VOK_ELEMENT_FMT_ARGS (prev), VOK_ELEMENT_FMT_ARGS (next), track, clip_layer,
      layer0);
  gst_object_unref (clip_layer);
  gst_object_unref (layer0);
  return found;
}

// Cuts a clip that overlaps a neighbour on each side and requires the existing transitions to
// survive as the same objects. The later one must then join the new half to the following clip.
GST_START_TEST (test_split_with_auto_transitions)
{
  vok_init ();

  VOKTimeline *timeline = vok_timeline_new ();
  // Switched on before any clip is added, so that each overlap made below gets its transitions.
  vok_timeline_set_auto_transition (timeline, TRUE);
  // Two tracks of the same type and one of another: transitions are needed in each track
  // separately, and a mix-up between the two audio tracks would show.
  VOKTrack *tracks[3] = {VOK_TRACK (vok_audio_track_new ()), VOK_TRACK (vok_audio_track_new ()),
      VOK_TRACK (vok_video_track_new ())};
  for (VOKTrack *track : tracks)
    fail_unless (vok_timeline_add_track (timeline, track));

  VOKLayer *layer = vok_timeline_append_layer (timeline);
  VOKAsset *asset = vok_asset_request (VOK_TYPE_TEST_CLIP, NULL, NULL);
  // The three clips cover 0 to 10, 5 to 25 and 20 to 30, which gives overlaps from 5 to 10 and
  // from 20 to 25.
  VOKClip *prev = vok_layer_add_asset (layer, asset, 0, 0, 10, VOK_TRACK_TYPE_UNKNOWN);
  VOKClip *clip = vok_layer_add_asset (layer, asset, 5, 0, 20, VOK_TRACK_TYPE_UNKNOWN);
  VOKClip *post = vok_layer_add_asset (layer, asset, 20, 0, 10, VOK_TRACK_TYPE_UNKNOWN);
  fail_unless (prev != NULL);
  fail_unless (clip != NULL);
  fail_unless (post != NULL);

  VOKTrackElement *prev_trans[3], *post_trans[3];
  for (guint i = 0; i < 3; i++) {
    prev_trans[i] = _find_auto_transition (tracks[i], prev, clip);
    post_trans[i] = _find_auto_transition (tracks[i], clip, post);
    // Each track holds three cores and the two transitions.
    require_num_in_track (tracks[i], 5);
  }

  // A cut at the clip's own start would leave nothing for the first half.
  fail_unless (vok_clip_split (clip, 5) == NULL);
  // 20 lies inside the clip, but the second half would then cover 20 to 25, entirely within the
  // following clip at 20 to 30, so the cut is refused.
  fail_unless (vok_clip_split (clip, 20) == NULL);
  // The halves 5 to 15 and 15 to 25 each keep one overlap. Neither refused attempt above may have
  // changed anything, since the transitions are compared with those recorded before.
  VOKClip *split = vok_clip_split (clip, 15);
  fail_unless (split != NULL);

  for (guint i = 0; i < 3; i++) {
    fail_unless (_find_auto_transition (tracks[i], prev, clip) == prev_trans[i],
        "Transition between " VOK_ELEMENT_FMT " and " VOK_ELEMENT_FMT " changed", VOK_ELEMENT_FMT_ARGS (prev),
        VOK_ELEMENT_FMT_ARGS (clip));
    // The second overlap now lies between the new half and the following clip. The same transition
    // object must serve it, not an equal one made anew.
    fail_unless (_find_auto_transition (tracks[i], split, post) == post_trans[i],
        "Transition between " VOK_ELEMENT_FMT " and " VOK_ELEMENT_FMT " changed", VOK_ELEMENT_FMT_ARGS (clip),
        VOK_ELEMENT_FMT_ARGS (post));
  }

  gst_object_unref (timeline);
  gst_object_unref (asset);

  vok_deinit ();
}
GST_END_TEST;

static void
child_removed_cb (VOKClip *clip, VOKTimelineElement *effect, gboolean *called)
{
  // At this point the clip has already let go of the child, but an emission still needs it alive.
  // This is why test_clip_refcount_remove_child expects 3 here and 1 after the removal returns.
  ASSERT_OBJECT_REFCOUNT (effect, "1 test ref + 1 keeping alive ref + emission ref", 3);
  *called = TRUE;
}

/* A child of the ungrouped clip and the child of its track type before
 * it in the children list. */
typedef struct {
  // Borrowed: the clip that holds the child keeps it alive while the test moves it between clips.
  VOKTrackElement *child;
  // NULL for the first child of its type. The pairs are recorded before the clip is taken apart
  // and keep their meaning afterwards, so the order within a type can be checked in any later
  // parent.
  VOKTrackElement *prev;
} ChildOfType;

/* The entry's child sits in @track. */
#define require_child_in_track(el, track, track_text) \
  fail_unless (vok_track_element_get_track ((el).child) == track, track_text, VOK_TIMELINE_ELEMENT_NAME ((el).child))

/* The entry's child lies above the child of its type before it, if any. */
#define require_above_previous(el)                                                                                  \
  G_STMT_START                                                                                                      \
  {                                                                                                                 \
    VOKTrackElement *_child = (el).child, *_prev = (el).prev;                                                       \
    if (_prev)                                                                                                      \
      fail_unless (_PRIORITY (_child) > _PRIORITY (_prev), "%s does not have a higher priority than %s (%u vs %u)", \
          VOK_TIMELINE_ELEMENT_NAME (_child), VOK_TIMELINE_ELEMENT_NAME (_prev), _PRIORITY (_child),                \
          _PRIORITY (_prev));                                                                                       \
  }                                                                                                                 \
  G_STMT_END

/* Each child sits in @track, inside @parent, held three times, above the
 * child before it. */
#define require_children_of_type(els, n, track, parent, track_text, parent_text)                               \
  G_STMT_START                                                                                                 \
  {                                                                                                            \
    for (guint _e = 0; _e < (n); _e++) {                                                                       \
      require_child_in_track (els[_e], track, track_text);                                                     \
      fail_unless (VOK_TIMELINE_ELEMENT_PARENT (els[_e].child) == VOK_TIMELINE_ELEMENT (parent), parent_text,  \
          VOK_TIMELINE_ELEMENT_NAME (els[_e].child));                                                          \
      ASSERT_OBJECT_REFCOUNT (els[_e].child, "1 for the track + 1 for the container + 1 for the timeline", 3); \
      require_above_previous (els[_e]);                                                                        \
    }                                                                                                          \
  }                                                                                                            \
  G_STMT_END

/* A group of @containers, then taken apart again. */
#define require_regrouped_as_group(containers)                                                               \
  G_STMT_START                                                                                               \
  {                                                                                                          \
    VOKContainer *regrouped = vok_container_group (containers);                                              \
    fail_unless (VOK_IS_GROUP (regrouped));                                                                  \
    fail_unless_equals_int (g_list_length (VOK_CONTAINER_CHILDREN (regrouped)), g_list_length (containers)); \
    g_list_free_full (vok_container_ungroup (regrouped, FALSE), gst_object_unref);                           \
  }                                                                                                          \
  G_STMT_END

// Takes a clip apart into one clip per track type and puts it together again. The children must be
// the same objects in the same tracks throughout, and a merge back into one clip must happen
// exactly when the parts agree in start, in-point and duration.
GST_START_TEST (test_clip_group_ungroup)
{
  // Sized for what the clip will hold: one core and one effect for audio, one core and two effects
  // for video.
  ChildOfType audio_els[2], video_els[3];
  gint32 selection_called = 0;
  guint i = 0, j = 0;

  vok_init ();

  VOKTimeline *timeline = vok_timeline_new ();
  VOKLayer *layer = vok_layer_new ();
  VOKTrack *audio_track = VOK_TRACK (vok_audio_track_new ());
  VOKTrack *video_track = VOK_TRACK (vok_video_track_new ());
  fail_unless (vok_timeline_add_track (timeline, audio_track));
  fail_unless (vok_timeline_add_track (timeline, video_track));
  fail_unless (vok_timeline_add_layer (timeline, layer));
  VOKAsset *asset = vok_asset_request (VOK_TYPE_TEST_CLIP, NULL, NULL);
  require_type (asset, vok_asset_get_type ());

  VOKClip *clip = vok_layer_add_asset (layer, asset, 0, 0, 10, VOK_TRACK_TYPE_UNKNOWN);
  // These two references are the starting point for the counts of 3 after the ungrouping, where
  // the returned list adds one.
  ASSERT_OBJECT_REFCOUNT (clip, "1 layer + 1 timeline.all_els", 2);
  require_num_children (clip, 2);
  require_element_times (clip, 0, 0, 10);

  const struct {
    const gchar *description;
    VOKTrackType type;
  } effects[] = {{"audioecho", VOK_TRACK_TYPE_AUDIO}, {"agingtv", VOK_TRACK_TYPE_VIDEO},
      {"videobalance", VOK_TRACK_TYPE_VIDEO}};
  for (const auto &effect : effects) {
    VOKTrackElement *el = VOK_TRACK_ELEMENT (vok_effect_new (effect.description));
    // The type is set before the effect joins the clip, so that it can be matched with the track
    // of that type.
    vok_track_element_set_track_type (el, effect.type);
    fail_unless (vok_container_add (VOK_CONTAINER (clip), VOK_TIMELINE_ELEMENT (el)));
  }
  require_num_children (clip, 5);
  require_element_times (clip, 0, 0, 10);

  // Sorts the children by type while keeping their list order, in which each child of a type must
  // lie below the one before it.
  for (GList *l = VOK_CONTAINER_CHILDREN (clip); l; l = l->next) {
    VOKTrackElement *child = VOK_TRACK_ELEMENT (l->data);
    switch (vok_track_element_get_track_type (child)) {
      case VOK_TRACK_TYPE_AUDIO:
        // Checked before the store, so that a surplus child fails the test instead of writing past
        // the array.
        fail_unless (i < 2);
        // The previous entry is read from the slot before this one, so it must already be filled;
        // the first entry gets NULL and is skipped by require_above_previous.
        audio_els[i] = {child, i ? audio_els[i - 1].child : NULL};
        require_child_in_track (audio_els[i], audio_track, "%s not in audio track");
        require_above_previous (audio_els[i]);
        i++;
        break;
      case VOK_TRACK_TYPE_VIDEO:
        fail_unless (j < 3);
        video_els[j] = {child, j ? video_els[j - 1].child : NULL};
        require_child_in_track (video_els[j], video_track, "%s not in video track");
        require_above_previous (video_els[j]);
        j++;
        break;
      // A child of neither type is not stored. The totals of 2 and 3 after the loop add up to the
      // five children counted above, so one that fell through here would be noticed.
      default:
        break;
    }
  }
  fail_unless_equals_int (i, 2);
  fail_unless_equals_int (j, 3);
  require_num_in_track (audio_track, 2);
  require_num_in_track (video_track, 3);

  // Ungrouping and regrouping are expected to leave each child in its track. With this handler,
  // any new selection would be counted and would leave the child without a track.
  g_signal_connect (timeline, "select-tracks-for-object", G_CALLBACK (_select_none), &selection_called);
  // The returned list carries one reference per clip. The same list is passed to the grouping
  // calls below, so it is kept until the final merge.
  GList *containers = vok_container_ungroup (VOK_CONTAINER (clip), FALSE);
  fail_unless_equals_int (selection_called, 0);
  fail_unless_equals_int (g_list_length (containers), 2);

  // The order of the clips in the list is not relied on. They are told apart by their formats,
  // which must now be exactly one type each; a clip still supporting both would match neither
  // branch.
  VOKClip *video_clip = NULL, *audio_clip = NULL;
  for (GList *l = containers; l; l = l->next) {
    VOKTrackType formats = vok_clip_get_supported_formats (VOK_CLIP (l->data));
    if (formats == VOK_TRACK_TYPE_VIDEO)
      video_clip = VOK_CLIP (l->data);
    else if (formats == VOK_TRACK_TYPE_AUDIO)
      audio_clip = VOK_CLIP (l->data);
  }
  fail_unless (video_clip && audio_clip);
  // One of the two is the old clip, reduced to a single type; the other one is new. Which of them
  // keeps the old object is left open.
  fail_unless (video_clip == clip || audio_clip == clip);

  require_clip_in_layer (video_clip, layer);
  require_num_children (video_clip, 3);
  fail_unless (VOK_TIMELINE_ELEMENT_TIMELINE (video_clip) == timeline);
  require_element_times (video_clip, 0, 0, 10);
  ASSERT_OBJECT_REFCOUNT (video_clip, "1 for the layer + 1 for the timeline + 1 in containers list", 3);
  require_clip_in_layer (audio_clip, layer);
  require_num_children (audio_clip, 2);
  fail_unless (VOK_TIMELINE_ELEMENT_TIMELINE (audio_clip) == timeline);
  require_element_times (audio_clip, 0, 0, 10);
  ASSERT_OBJECT_REFCOUNT (audio_clip, "1 for the layer + 1 for the timeline + 1 in containers list", 3);

  // The entries recorded before the ungrouping are checked against their new parents, which proves
  // that children were moved and not copied.
  require_children_of_type (audio_els, 2, audio_track, audio_clip, "%s not in audio track", "%s not in the audio clip");
  require_children_of_type (video_els, 3, video_track, video_clip, "%s not in video track", "%s not in the video clip");
  require_num_in_track (audio_track, 2);
  require_num_in_track (video_track, 3);

  /* Any difference in times keeps them apart. */
  require_set_ok (start, video_clip, 10);
  require_element_times (video_clip, 10, 0, 10);
  require_element_times (audio_clip, 0, 0, 10);
  // The video part starts at 10 and the audio part at 0, so the result is a group around two clips
  // instead of one merged clip. The macro takes the group apart again and leaves the list and its
  // references as they were for the next attempt.
  require_regrouped_as_group (containers);

  // The start is put back before the in-point is changed, so that each attempt differs in a single
  // time and shows that this one alone prevents the merge.
  require_set_ok (start, video_clip, 0);
  require_set_ok (inpoint, video_clip, 10);
  require_element_times (video_clip, 0, 10, 10);
  require_element_times (audio_clip, 0, 0, 10);
  require_regrouped_as_group (containers);

  // Again the former difference is undone first; now the durations, 15 against 10, are all that
  // differs.
  require_set_ok (inpoint, video_clip, 0);
  require_set_ok (duration, video_clip, 15);
  require_element_times (video_clip, 0, 0, 15);
  require_element_times (audio_clip, 0, 0, 10);
  require_regrouped_as_group (containers);

  // With 0, 0 and 10 in both parts there is no difference left, and the same call now gives a
  // clip.
  require_set_ok (duration, video_clip, 10);
  require_element_times (video_clip, 0, 0, 10);
  require_element_times (audio_clip, 0, 0, 10);
  VOKContainer *regrouped_clip = vok_container_group (containers);

  // Still zero after one ungrouping, three groups and the merge: none of them asked where a child
  // should go.
  fail_unless_equals_int (selection_called, 0);
  require_type (regrouped_clip, vok_clip_get_type ());
  require_num_children (regrouped_clip, 5);
  fail_unless_equals_int (vok_clip_get_supported_formats (VOK_CLIP (regrouped_clip)),
      VOK_TRACK_TYPE_VIDEO | VOK_TRACK_TYPE_AUDIO);
  // The list's references go before the children are checked, so the counts and parents below hold
  // without any help from the test.
  g_list_free_full (containers, gst_object_unref);
  require_clip_in_layer (regrouped_clip, layer);

  // The same recorded entries for the third time, now all with one parent, still three references
  // each and in their old order.
  require_children_of_type (audio_els, 2, audio_track, regrouped_clip, "%s not in audio track",
      "%s not in the regrouped clip");
  require_children_of_type (video_els, 3, video_track, regrouped_clip, "%s not in video track",
      "%s not in the regrouped clip");
  require_num_in_track (audio_track, 2);
  require_num_in_track (video_track, 3);

  gst_object_unref (timeline);
  gst_object_unref (asset);

  vok_deinit ();
}
GST_END_TEST;

/* A clip of @asset in @layer at 0/0/10 with content of @types only. */
static VOKClip *
_add_clip_with_one_child (VOKLayer *layer, VOKAsset *asset, VOKTrackType types)
{
  // Relies on the timeline having one track for the requested type: with two video tracks a video
  // clip would have two cores. This is why the test adds its third track after the last use for
  // video.
  VOKClip *clip = vok_layer_add_asset (layer, asset, 0, 0, 10, types);
  fail_unless (clip != NULL);
  require_num_children (clip, 1);
  return clip;
}

// Looks at what keeps two clips from being merged besides their times. A table of pairs differs in
// layer, in asset or in the tracks used, and each pair becomes a group. Then three clips that
// share layer, asset and times but fill different tracks become one clip.
GST_START_TEST (test_clip_can_group)
{
  VOKTrack *select_track = NULL;

  vok_init ();

  VOKTimeline *timeline = vok_timeline_new ();
  VOKTrack *track1 = VOK_TRACK (vok_audio_track_new ());
  VOKTrack *track2 = VOK_TRACK (vok_video_track_new ());
  // Created with the others but added to the timeline much later, once the pairs are done.
  VOKTrack *track3 = VOK_TRACK (vok_video_track_new ());
  fail_unless (vok_timeline_add_track (timeline, track1));
  fail_unless (vok_timeline_add_track (timeline, track2));
  VOKLayer *layer1 = vok_timeline_append_layer (timeline);
  VOKLayer *layer2 = vok_timeline_append_layer (timeline);
  VOKAsset *asset1 = vok_asset_request (VOK_TYPE_TEST_CLIP, NULL, NULL);
  // The second asset extracts the same kind of clip under a different identifier, which is enough
  // to make the two assets different for the grouping.
  VOKAsset *asset2 = vok_asset_request (VOK_TYPE_TEST_CLIP, "width=700", NULL);
  VOKAsset *asset3 = vok_asset_request (VOK_TYPE_EFFECT_CLIP, "audioecho || agingtv", NULL);

  /* Each pair is grouped, never merged; -1: not asserted. */
  const struct {
    // The reasons, row by row: different layers; different assets; one asset, but both children in
    // the same video track; and different assets again, now with the tracks also counted after the
    // first clip.
    VOKLayer *layer1;
    VOKAsset *asset1;
    VOKTrackType types1;
    VOKLayer *layer2;
    VOKAsset *asset2;
    VOKTrackType types2;
    // Signed, unlike the next two, because -1 marks a count that is not checked. The last row
    // expects 0 and 1 here, which also shows that the rows before it left nothing behind in the
    // tracks.
    gint in_track1_after_clip1, in_track2_after_clip1;
    guint in_track1_after_clip2, in_track2_after_clip2;
  } pairs[] = {
      {layer1, asset1, VOK_TRACK_TYPE_VIDEO, layer2, asset1, VOK_TRACK_TYPE_AUDIO, 0, 1, 1, 1},
      {layer1, asset1, VOK_TRACK_TYPE_VIDEO, layer1, asset2, VOK_TRACK_TYPE_AUDIO, -1, -1, 1, 1},
      {layer1, asset3, VOK_TRACK_TYPE_VIDEO, layer1, asset3, VOK_TRACK_TYPE_VIDEO, -1, -1, 0, 2},
      {layer1, asset1, VOK_TRACK_TYPE_VIDEO, layer1, asset2, VOK_TRACK_TYPE_AUDIO, 0, 1, 1, 1},
  };
  for (const auto &pair : pairs) {
    VOKClip *clip1 = _add_clip_with_one_child (pair.layer1, pair.asset1, pair.types1);
    // Testing the first count is enough, since the table gives -1 for both or for neither.
    if (pair.in_track1_after_clip1 >= 0) {
      require_num_in_track (track1, pair.in_track1_after_clip1);
      require_num_in_track (track2, pair.in_track2_after_clip1);
    }
    VOKClip *clip2 = _add_clip_with_one_child (pair.layer2, pair.asset2, pair.types2);
    require_num_in_track (track1, pair.in_track1_after_clip2);
    require_num_in_track (track2, pair.in_track2_after_clip2);

    // The list borrows the clips, which belong to their layers, so it is freed without releasing
    // them.
    GList *clips = g_list_append (g_list_append (NULL, clip1), clip2);
    VOKContainer *regrouped = vok_container_group (clips);
    fail_unless (VOK_IS_GROUP (regrouped));
    fail_unless_equals_int (g_list_length (VOK_CONTAINER_CHILDREN (regrouped)), g_list_length (clips));
    // The group must be gone before the clips are taken out of their layers for the next row.
    g_list_free_full (vok_container_ungroup (regrouped, FALSE), gst_object_unref);
    g_list_free (clips);

    if (pair.layer1 == pair.layer2) {
      fail_unless (vok_layer_remove_clip (pair.layer1, clip1));
      fail_unless (vok_layer_remove_clip (pair.layer2, clip2));
      continue;
    }
    // Without these references the removal from the layer could free the clips, and their children
    // are still to be counted. Out of its layer a clip keeps its child, though the child leaves
    // its track.
    gst_object_ref (clip1);
    gst_object_ref (clip2);
    fail_unless (vok_layer_remove_clip (pair.layer1, clip1));
    fail_unless (vok_layer_remove_clip (pair.layer2, clip2));
    require_num_children (clip1, 1);
    require_num_children (clip2, 1);
    gst_object_unref (clip1);
    gst_object_unref (clip2);
    require_num_in_track (track1, 0);
    require_num_in_track (track2, 0);
  }

  // The first of three clips that can be merged: a video core and a video effect, both in the
  // second track.
  VOKClip *clip1 = vok_layer_add_asset (layer1, asset2, 0, 0, 10, VOK_TRACK_TYPE_VIDEO);
  fail_unless (clip1 != NULL);
  fail_unless (vok_container_add (VOK_CONTAINER (clip1), VOK_TIMELINE_ELEMENT (vok_effect_new ("agingtv"))));
  require_num_children (clip1, 2);
  VOKClip *clip2 = _add_clip_with_one_child (layer1, asset2, VOK_TRACK_TYPE_AUDIO);

  fail_unless (vok_timeline_add_track (timeline, track3));
  // A track that joins the timeline later does not change the clips already there: no child is
  // added for it and it stays empty.
  require_num_children (clip1, 2);
  require_num_children (clip2, 1);
  require_num_in_track (track1, 1);
  require_num_in_track (track2, 2);
  require_num_in_track (track3, 0);

  // Sends the third clip's core to the new track. In the second track it would lie exactly over
  // the first clip's core, both from 0 to 10. The slot is good for one selection, so the clip also
  // ends up with one child although two video tracks exist.
  select_track = track3;
  g_signal_connect (timeline, "select-tracks-for-object", G_CALLBACK (_select_track), &select_track);
  VOKClip *clip3 = vok_layer_add_asset (layer1, asset2, 0, 0, 10, VOK_TRACK_TYPE_VIDEO);
  fail_unless (select_track == NULL);
  require_num_children (clip1, 2);
  require_num_children (clip2, 1);
  require_num_children (clip3, 1);
  require_num_in_track (track1, 1);
  require_num_in_track (track2, 2);
  require_num_in_track (track3, 1);

  // All three share layer, asset and the times 0, 0, 10, and no two of them have a core in the
  // same track: video and effect in the second, audio in the first, video in the third.
  GList *clips = g_list_append (g_list_append (g_list_append (NULL, clip1), clip2), clip3);
  VOKContainer *container = vok_container_group (clips);
  fail_unless (VOK_IS_CLIP (container));
  VOKClip *grouped = VOK_CLIP (container);
  // Two children from the first clip and one from each of the others. The tracks keep their
  // counts, so nothing was copied or dropped.
  require_num_children (grouped, 4);
  require_num_in_track (track1, 1);
  require_num_in_track (track2, 2);
  require_num_in_track (track3, 1);
  fail_unless_equals_int (vok_clip_get_supported_formats (grouped), VOK_TRACK_TYPE_VIDEO | VOK_TRACK_TYPE_AUDIO);
  // The merged clip still counts as coming from the asset that its parts shared.
  fail_unless (vok_extractable_get_asset (VOK_EXTRACTABLE (grouped)) == asset2);
  require_element_times (grouped, 0, 0, 10);
  g_list_free (clips);

  // The parts that were merged away must have left the layer. The list comes with a reference on
  // each clip, released together with it.
  clips = vok_layer_get_clips (layer1);
  fail_unless_equals_int (g_list_length (clips), 1);
  fail_unless (clips->data == grouped);
  g_list_free_full (clips, gst_object_unref);

  gst_object_unref (asset1);
  gst_object_unref (asset2);
  gst_object_unref (asset3);
  gst_object_unref (timeline);

  vok_deinit ();
}
GST_END_TEST;

/* Fills a control source of @mode with @n (time, value) pairs and binds it
 * to @element's @property. */
static void
_bind_timed_values (VOKTrackElement *element, const gchar *property, const gchar *binding_type, gint mode,
    const GstClockTime *times, const gdouble *values, guint n)
{
  // The two arrays run in parallel and must hold at least the given number of entries. The points
  // are all in place before the source is bound, so the element sees the finished curve.
  GstControlSource *source = gst_interpolation_control_source_new ();
  g_object_set (source, "mode", mode, NULL);
  for (guint i = 0; i < n; i++)
    fail_unless (gst_timed_value_control_source_set (GST_TIMED_VALUE_CONTROL_SOURCE (source), times[i], values[i]));
  fail_unless (vok_track_element_set_control_source (element, source, property, binding_type));
  // After this the binding alone keeps the source; the caller gets at it through the element.
  gst_object_unref (source);
}

// Places children of a clip into tracks by hand. A child that already has a track is copied into
// the other one, a child without a track is itself put there. The test also covers the refusals,
// those that set an error and those that do not, and what follows when cores, clips or tracks are
// taken away.
GST_START_TEST (test_adding_children_to_track)
{
  GError *error = NULL;
  gint32 selection_called = 0;

  vok_init ();

  VOKTimeline *timeline = vok_timeline_new ();
  // Lets clips overlap with transitions in the second half of the test; those transitions are part
  // of the element counts there.
  vok_timeline_set_auto_transition (timeline, TRUE);
  VOKTrack *track1 = VOK_TRACK (vok_video_track_new ());
  // Not added to the timeline yet. The first attempts below use it as a track foreign to the
  // clip's timeline.
  VOKTrack *track2 = VOK_TRACK (vok_video_track_new ());
  fail_unless (vok_timeline_add_track (timeline, track1));
  VOKLayer *layer = vok_timeline_append_layer (timeline);
  VOKAsset *asset = vok_asset_request (VOK_TYPE_TEST_CLIP, NULL, NULL);

  VOKClip *clip = vok_layer_add_asset (layer, asset, 0, 0, 10, VOK_TRACK_TYPE_UNKNOWN);
  fail_unless (clip != NULL);
  require_num_children (clip, 1);
  require_num_in_track (track1, 1);
  require_num_in_track (track2, 0);
  VOKTrackElement *source = VOK_TRACK_ELEMENT (VOK_CONTAINER_CHILDREN (clip)->data);
  fail_unless (vok_track_element_get_track (source) == track1);

  VOKTrackElement *effect = VOK_TRACK_ELEMENT (vok_effect_new ("agingtv"));
  fail_unless (vok_container_add (VOK_CONTAINER (clip), VOK_TIMELINE_ELEMENT (effect)));
  VOKTrackElement *effect2 = VOK_TRACK_ELEMENT (vok_effect_new ("vertigotv"));
  fail_unless (vok_container_add (VOK_CONTAINER (clip), VOK_TIMELINE_ELEMENT (effect2)));
  require_num_children (clip, 3);
  require_num_in_track (track1, 3);
  require_num_in_track (track2, 0);
  fail_unless (vok_track_element_get_track (effect) == track1);
  fail_unless (vok_track_element_get_track (effect2) == track1);

  // Distinct values on the children, and curves bound below in three different modes, so that
  // comparing a copy with its original has something to tell.
  vok_timeline_element_set_child_properties (VOK_TIMELINE_ELEMENT (clip), "font-desc", "Normal", "posx", 30, "posy", 50,
      "alpha", 0.1, "freq", 449.0, "scratch-lines", 2, NULL);

  const GstClockTime posx_times[] = {0, 5};
  const gdouble posx_values[] = {20.0, 45.0};
  _bind_timed_values (source, "posx", "direct-absolute", 2, posx_times, posx_values, 2);
  const GstClockTime alpha_times[] = {2, 5, 8};
  const gdouble alpha_values[] = {0.1, 0.7, 0.3};
  _bind_timed_values (source, "alpha", "direct", 1, alpha_times, alpha_values, 3);
  const GstClockTime scratch_times[] = {0, 4, 8};
  const gdouble scratch_values[] = {1.0, 7.0, 3.0};
  _bind_timed_values (effect, "scratch-lines", "direct-absolute", 0, scratch_times, scratch_values, 3);

  /* Refused without an error. */
#define require_unchanged(n_children)        \
  G_STMT_START                               \
  {                                          \
    require_num_in_track (track1, 3);        \
    require_num_in_track (track2, 0);        \
    require_num_children (clip, n_children); \
  }                                          \
  G_STMT_END

  // The track is not in the clip's timeline. This counts as a refusal without an error, and the
  // child must stay where it was.
  fail_unless (vok_clip_add_child_to_track (clip, source, track2, &error) == NULL);
  fail_unless (error == NULL);
  fail_unless (vok_track_element_get_track (source) == track1);
  require_unchanged (3);

  // The child is already in this very track, so there is nothing to add.
  fail_unless (vok_clip_add_child_to_track (clip, source, track1, &error) == NULL);
  fail_unless (error == NULL);
  fail_unless (vok_track_element_get_track (source) == track1);
  require_unchanged (3);

  // The core cannot be pulled out of the track while effects of the same clip are in it.
  fail_if (vok_track_remove_element (track1, source));
  fail_unless (vok_track_element_get_track (source) == track1);
  require_unchanged (3);

  // Same refusal for an effect that is already in the track.
  fail_unless (vok_clip_add_child_to_track (clip, effect, track1, &error) == NULL);
  fail_unless (error == NULL);
  fail_unless (vok_track_element_get_track (effect) == track1);
  require_num_in_track (track1, 3);
  require_num_in_track (track2, 0);

  fail_unless (vok_timeline_add_track (timeline, track2));
  // Joining the timeline makes the track usable, but the existing clip receives no children for
  // it.
  require_unchanged (3);

  // An effect needs a core of its clip in the same track, and there is none in the second track
  // yet. The same call succeeds further down, once the core has been copied there.
  fail_unless (vok_clip_add_child_to_track (clip, effect, track2, &error) == NULL);
  fail_unless (error == NULL);
  require_unchanged (3);
#undef require_unchanged

  /* Copies into track2. */
  VOKTrackElement *added = vok_clip_add_child_to_track (clip, source, track2, &error);
  fail_unless (added != NULL);
  fail_unless (error == NULL);
  // The original already has a track, so a copy is made for the new one and the original stays
  // put. Compare the end of the test, where a child without a track is placed itself.
  fail_unless (added != source);
  require_num_children (clip, 4);
  require_num_in_track (track1, 3);
  require_num_in_track (track2, 1);
  fail_unless (vok_track_element_get_track (source) == track1);
  fail_unless (vok_track_element_get_track (added) == track2);
  // The copy has to bring both the plain property values and the bound curves along.
  require_equal_children_properties (added, source);
  require_equal_bindings (added, source);
  // A copied core does not count among the effects, so their indices are unchanged.
  fail_unless_equals_int (vok_clip_get_top_effect_index (clip, VOK_BASE_EFFECT (effect)), 0);
  fail_unless_equals_int (vok_clip_get_top_effect_index (clip, VOK_BASE_EFFECT (effect2)), 1);

  VOKTrackElement *added2 = vok_clip_add_child_to_track (clip, effect, track2, &error);
  fail_unless (added2 != NULL);
  fail_unless (error == NULL);
  fail_unless (added2 != effect);
  require_num_children (clip, 5);
  require_num_in_track (track1, 3);
  require_num_in_track (track2, 2);
  fail_unless (vok_track_element_get_track (effect) == track1);
  fail_unless (vok_track_element_get_track (added2) == track2);
  require_equal_children_properties (added2, effect);
  require_equal_bindings (added2, effect);
  // The copy goes directly below its original: indices 0 and 1 for the pair, and the second effect
  // moves from 1 to 2.
  fail_unless_equals_int (vok_clip_get_top_effect_index (clip, VOK_BASE_EFFECT (effect)), 0);
  fail_unless_equals_int (vok_clip_get_top_effect_index (clip, VOK_BASE_EFFECT (added2)), 1);
  fail_unless_equals_int (vok_clip_get_top_effect_index (clip, VOK_BASE_EFFECT (effect2)), 2);

  VOKTrackElement *added3 = vok_clip_add_child_to_track (clip, effect2, track2, &error);
  fail_unless (added3 != NULL);
  fail_unless (error == NULL);
  fail_unless (added3 != effect2);
  require_num_children (clip, 6);
  require_num_in_track (track1, 3);
  require_num_in_track (track2, 3);
  fail_unless (vok_track_element_get_track (effect2) == track1);
  fail_unless (vok_track_element_get_track (added3) == track2);
  require_equal_children_properties (added3, effect2);
  require_equal_bindings (added3, effect2);
  // With both effects copied, each copy follows its original: 0 and 1 for the first pair, 2 and 3
  // for the second. Within either track the effects thus keep their old order.
  fail_unless_equals_int (vok_clip_get_top_effect_index (clip, VOK_BASE_EFFECT (effect)), 0);
  fail_unless_equals_int (vok_clip_get_top_effect_index (clip, VOK_BASE_EFFECT (added2)), 1);
  fail_unless_equals_int (vok_clip_get_top_effect_index (clip, VOK_BASE_EFFECT (effect2)), 2);
  fail_unless_equals_int (vok_clip_get_top_effect_index (clip, VOK_BASE_EFFECT (added3)), 3);

  /* Removing the copies. */
  gst_object_ref (added);
  // The core copy is the only core in the second track. Removing it from the clip takes the copied
  // effects out of that track too, yet they remain children of the clip, so five children are left
  // and the track is empty.
  fail_unless (vok_container_remove (VOK_CONTAINER (clip), VOK_TIMELINE_ELEMENT (added)));
  require_num_children (clip, 5);
  fail_unless (vok_track_element_get_track (source) == track1);
  fail_unless (vok_track_element_get_track (added) == NULL);
  fail_unless (vok_track_element_get_track (added2) == NULL);
  fail_unless (VOK_TIMELINE_ELEMENT_PARENT (added) == NULL);
  // The effect copies are now children without a track, which is why they still have to be removed
  // from the clip one by one.
  fail_unless (VOK_TIMELINE_ELEMENT_PARENT (added2) == VOK_TIMELINE_ELEMENT (clip));
  require_num_in_track (track1, 3);
  require_num_in_track (track2, 0);
  gst_object_unref (added);

  fail_unless (vok_container_remove (VOK_CONTAINER (clip), VOK_TIMELINE_ELEMENT (added2)));
  fail_unless (vok_container_remove (VOK_CONTAINER (clip), VOK_TIMELINE_ELEMENT (added3)));
  require_num_children (clip, 3);
  require_num_in_track (track1, 3);
  require_num_in_track (track2, 0);

  /* The clip out of its layer, more clips, one track less. */
  gst_object_ref (clip);
  // Out of the layer, the clip keeps its three children but each of them loses its track.
  fail_unless (vok_layer_remove_clip (layer, clip));
  require_num_children (clip, 3);
  fail_unless (vok_track_element_get_track (source) == NULL);
  fail_unless (vok_track_element_get_track (effect) == NULL);
  require_num_in_track (track1, 0);
  require_num_in_track (track2, 0);

  // Three clips at 0 to 10, 20 to 30 and 25 to 35. The last two overlap from 25 to 30.
  fail_unless (vok_layer_add_asset (layer, asset, 0, 0, 10, VOK_TRACK_TYPE_UNKNOWN) != NULL);
  fail_unless (vok_layer_add_asset (layer, asset, 20, 0, 10, VOK_TRACK_TYPE_UNKNOWN) != NULL);
  VOKClip *clip2 = vok_layer_add_asset (layer, asset, 25, 0, 10, VOK_TRACK_TYPE_UNKNOWN);
  fail_unless (clip2 != NULL);
  require_num_children (clip2, 2);
  // Three cores and one transition, the same in both tracks, as each new clip now gets a core for
  // either of them.
  require_num_in_track (track1, 4);
  require_num_in_track (track2, 4);

  // The reference keeps the track usable for the count after the timeline has let go of it.
  gst_object_ref (track2);
  fail_unless (vok_timeline_remove_track (timeline, track2));
  // The clip still has the child that belonged to the removed track; it is just without a track
  // now.
  require_num_children (clip2, 2);
  require_num_in_track (track1, 4);
  require_num_in_track (track2, 0);
  gst_object_unref (track2);

  /* Re-adding the clip with nothing selected, then placing its children. */
  g_signal_connect (timeline, "select-tracks-for-object", G_CALLBACK (_select_none), &selection_called);
  fail_unless (vok_layer_add_clip (layer, clip));
  gst_object_unref (clip);
  // One call for each child the clip brings along: the core and the two effects. Since the handler
  // gives no track, all three stay without one and the track's count does not move.
  fail_unless_equals_int (selection_called, 3);
  fail_unless (vok_track_element_get_track (source) == NULL);
  fail_unless (vok_track_element_get_track (effect) == NULL);
  require_num_children (clip, 3);
  require_num_in_track (track1, 4);

  // At 0 to 10 the core would cover the first clip's core exactly, so it is refused, this time
  // with an error, and remains a child without a track.
  fail_unless (vok_clip_add_child_to_track (clip, source, track1, &error) == NULL);
  require_num_in_track (track1, 4);
  require_vok_error (error, VOK_ERROR_INVALID_OVERLAP_IN_TRACK);
  require_num_children (clip, 3);

  require_set_ok (start, clip, 23);
  // At 23 to 33 the core would overlap the neighbours at 20 to 30 and 25 to 35 at once, so from 25
  // to 30 three cores would lie on top of each other. This is refused as well.
  fail_unless (vok_clip_add_child_to_track (clip, source, track1, &error) == NULL);
  require_num_in_track (track1, 4);
  require_vok_error (error, VOK_ERROR_INVALID_OVERLAP_IN_TRACK);
  require_num_children (clip, 3);

  require_set_ok (start, clip, 5);
  // At 5 to 15 there is one partial overlap, with the clip at 0 to 10. The child had no track, so
  // it is placed itself and returned instead of a copy.
  fail_unless (vok_clip_add_child_to_track (clip, source, track1, &error) == source);
  // Four elements before, plus the core, plus the new transition from 5 to 10.
  require_num_in_track (track1, 6);
  fail_unless (error == NULL);
  require_num_children (clip, 3);

  // The effects can follow now that their core is in the track. They add one element each and need
  // no transition.
  fail_unless (vok_clip_add_child_to_track (clip, effect, track1, &error) == effect);
  require_num_in_track (track1, 7);
  fail_unless (error == NULL);
  require_num_children (clip, 3);

  fail_unless (vok_clip_add_child_to_track (clip, effect2, track1, &error) == effect2);
  require_num_in_track (track1, 8);
  fail_unless (error == NULL);
  require_num_children (clip, 3);

  // Being without tracks for a while has not disturbed the order of the effects.
  fail_unless_equals_int (vok_clip_get_top_effect_index (clip, VOK_BASE_EFFECT (effect)), 0);
  fail_unless_equals_int (vok_clip_get_top_effect_index (clip, VOK_BASE_EFFECT (effect2)), 1);

  gst_object_unref (timeline);
  gst_object_unref (asset);

  vok_deinit ();
}
GST_END_TEST;

// Follows the references on an effect as it gains and loses holders: the track and timeline, then
// the clip, then the clip alone, and last the test alone.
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
  // The effect enters the track before it has a clip. Adding it to the clip afterwards must accept
  // that track and add a single reference.
  fail_unless (vok_track_add_element (track, effect));
  require_num_in_track (track, 2);
  ASSERT_OBJECT_REFCOUNT (effect, "1 for the track + 1 timeline", 2);

  fail_unless (vok_container_add (VOK_CONTAINER (clip), VOK_TIMELINE_ELEMENT (effect)));
  require_num_children (clip, 2);
  ASSERT_OBJECT_REFCOUNT (effect, "1 for the container + 1 for the track + 1 timeline", 3);

  // Leaving the track drops two references, the track's and the timeline's, so the clip's is the
  // last one.
  fail_unless (vok_track_remove_element (track, effect));
  ASSERT_OBJECT_REFCOUNT (effect, "1 for the container", 1);

  g_signal_connect (clip, "child-removed", G_CALLBACK (child_removed_cb), &called);
  // Reset before the removal, the first step that can trigger the callback connected above.
  called = FALSE;
  // The test needs the effect after the clip has dropped it. This is also one of the three
  // references that the callback counts during the emission.
  gst_object_ref (effect);
  fail_unless (vok_container_remove (VOK_CONTAINER (clip), VOK_TIMELINE_ELEMENT (effect)));
  fail_unless (called == TRUE);
  ASSERT_OBJECT_REFCOUNT (effect, "1 test ref", 1);
  gst_object_unref (effect);

  // The removed effect was released above, so it is not in the list; what is left must go with the
  // timeline.
  check_destroyed (timeline, track, layer, clip, source, NULL);

  vok_deinit ();
}
GST_END_TEST;

/* Requires the single find to give @expected (NULL: nothing), of @type. */
#define require_found(clip, track, type, expected)                             \
  G_STMT_START                                                                 \
  {                                                                            \
    VOKTrackElement *_found = vok_clip_find_track_element (clip, track, type); \
    fail_unless (_found == (gpointer) (expected));                             \
    if (_found)                                                                \
      gst_object_unref (_found);                                               \
  }                                                                            \
  G_STMT_END

// Queries a clip with one core and one effect in each of three tracks, by track, by track type and
// by element type. A track of NULL, the type UNKNOWN and G_TYPE_NONE each stand for no restriction
// in the list query.
GST_START_TEST (test_clip_find_track_element)
{
  gint32 select_calls = 0;

  vok_init ();

  // Two audio tracks and one video track, so that a search by track and a search by track type
  // give different answers.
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
  // The effect is placed in its track first. The clip then takes it over as it is, and the
  // tripwire connected above confirms that no selection was asked for.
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
  // No clip here has a transition, so neither the open search nor those in a given track may
  // return anything.
  require_found (clip, NULL, VOK_TYPE_TRANSITION, NULL);
  require_found (clip, track, VOK_TYPE_TRANSITION, NULL);
  require_found (clip, track1, VOK_TYPE_TRANSITION, NULL);
  require_found (clip, track2, VOK_TYPE_TRANSITION, NULL);

  VOKTrackElement *found = vok_clip_find_track_element (clip, track, VOK_TYPE_SOURCE);
  fail_unless (VOK_IS_AUDIO_TEST_SOURCE (found));
  // Each find returns a reference. The pointer may be used after its release because the clip
  // still holds the child, as the later comparisons with the video source do.
  gst_object_unref (found);
  found = vok_clip_find_track_element (clip, track1, VOK_TYPE_SOURCE);
  fail_unless (VOK_IS_AUDIO_TEST_SOURCE (found));
  gst_object_unref (found);
  VOKTrackElement *video_source = vok_clip_find_track_element (clip, track2, VOK_TYPE_SOURCE);
  fail_unless (VOK_IS_VIDEO_TEST_SOURCE (video_source));
  gst_object_unref (video_source);
  // Without a track, the type alone must lead to the same video source.
  require_found (clip, NULL, VOK_TYPE_VIDEO_TEST_SOURCE, video_source);

  // Two audio tracks with a core and an effect each.
  GList *found_list = vok_clip_find_track_elements (clip, NULL, VOK_TRACK_TYPE_AUDIO, G_TYPE_NONE);
  fail_unless_equals_int (g_list_length (found_list), 4);
  g_list_free_full (found_list, gst_object_unref);

  found_list = vok_clip_find_track_elements (clip, NULL, VOK_TRACK_TYPE_VIDEO, G_TYPE_NONE);
  fail_unless_equals_int (g_list_length (found_list), 2);
  g_list_free_full (found_list, gst_object_unref);

  // With neither track nor track type given, the element type decides alone: one core from each of
  // the three tracks.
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

  // The element type narrows what the track type has found: of the two video children just the
  // core is left.
  found_list = vok_clip_find_track_elements (clip, NULL, VOK_TRACK_TYPE_VIDEO, VOK_TYPE_SOURCE);
  fail_unless_equals_int (g_list_length (found_list), 1);
  fail_unless (found_list->data == video_source);
  g_list_free_full (found_list, gst_object_unref);

  // A track together with the type UNKNOWN means that track and nothing more.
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

  // A track and a track type given together widen the search instead of narrowing it: the two
  // children in the first audio track and the two video children, four in all. The effect of the
  // other audio track matches neither condition.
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

// An effect's index among the top effects is its distance from the top priority of the clip's
// layer. Moving one effect renumbers the others without gaps, and moving the clip to the next
// layer shifts them all by the height of a layer.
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
  // The second layer is the target of the later move; its elements lie one layer height further
  // down.
  VOKLayer *layer1 = vok_timeline_append_layer (timeline);
  vok_layer_add_clip (layer, clip);

  VOKTrackElement *effect = VOK_TRACK_ELEMENT (vok_effect_new ("agingtv"));
  fail_unless (vok_container_add (VOK_CONTAINER (clip), VOK_TIMELINE_ELEMENT (effect)));
  VOKTrackElement *effect1 = VOK_TRACK_ELEMENT (vok_effect_new ("agingtv"));
  fail_unless (vok_container_add (VOK_CONTAINER (clip), VOK_TIMELINE_ELEMENT (effect1)));
  VOKTrackElement *effect2 = VOK_TRACK_ELEMENT (vok_effect_new ("agingtv"));
  fail_unless (vok_container_add (VOK_CONTAINER (clip), VOK_TIMELINE_ELEMENT (effect2)));

  // The effects are numbered in the order they were added, starting right after the levels kept
  // for transitions.
  fail_unless_equals_int (MIN_RUZ_PRIO + TRANSITIONS_HEIGHT + 0, _PRIORITY (effect));
  fail_unless_equals_int (MIN_RUZ_PRIO + TRANSITIONS_HEIGHT + 1, _PRIORITY (effect1));
  fail_unless_equals_int (MIN_RUZ_PRIO + TRANSITIONS_HEIGHT + 2, _PRIORITY (effect2));

  fail_unless (vok_clip_set_top_effect_index (clip, VOK_BASE_EFFECT (effect), 2));
  // Sending the first effect to index 2 closes the gap it leaves: the other two go from 1 and 2 to
  // 0 and 1.
  fail_unless_equals_int (MIN_RUZ_PRIO + TRANSITIONS_HEIGHT + 2, _PRIORITY (effect));
  fail_unless_equals_int (MIN_RUZ_PRIO + TRANSITIONS_HEIGHT + 0, _PRIORITY (effect1));
  fail_unless_equals_int (MIN_RUZ_PRIO + TRANSITIONS_HEIGHT + 1, _PRIORITY (effect2));

  fail_unless (vok_clip_set_top_effect_index (clip, VOK_BASE_EFFECT (effect), 0));
  fail_unless_equals_int (MIN_RUZ_PRIO + TRANSITIONS_HEIGHT + 0, _PRIORITY (effect));
  fail_unless_equals_int (MIN_RUZ_PRIO + TRANSITIONS_HEIGHT + 1, _PRIORITY (effect1));
  fail_unless_equals_int (MIN_RUZ_PRIO + TRANSITIONS_HEIGHT + 2, _PRIORITY (effect2));

  fail_unless (vok_clip_move_to_layer (clip, layer1));
  // The move adds the same offset to each effect, so the order survives.
  fail_unless_equals_int (LAYER_HEIGHT + MIN_RUZ_PRIO + TRANSITIONS_HEIGHT + 0, _PRIORITY (effect));
  fail_unless_equals_int (LAYER_HEIGHT + MIN_RUZ_PRIO + TRANSITIONS_HEIGHT + 1, _PRIORITY (effect1));
  fail_unless_equals_int (LAYER_HEIGHT + MIN_RUZ_PRIO + TRANSITIONS_HEIGHT + 2, _PRIORITY (effect2));

  fail_unless (vok_clip_set_top_effect_index (clip, VOK_BASE_EFFECT (effect), 2));
  // The reordering is repeated here, because the new position has to be computed from the second
  // layer's base rather than the first one's.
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

/* One value of @property on @clip and each of its children: children
 * without internal content keep in-point 0. */
static void
_check_time_everywhere (VOKTimelineElement *clip, const gchar *property, GstClockTime expected)
{
  GstClockTime value;

  g_object_get (clip, property, &value, NULL);
  fail_unless (value == expected,
      "The %s property for clip %s is %" GST_TIME_FORMAT ", rather than the expected value of %" GST_TIME_FORMAT,
      property, clip->name, GST_TIME_ARGS (value), GST_TIME_ARGS (expected));
  for (GList *l = VOK_CONTAINER_CHILDREN (clip); l; l = l->next) {
    VOKTimelineElement *child = VOK_TIMELINE_ELEMENT (l->data);
    g_object_get (child, property, &value, NULL);
    // The one exception to the rule that children share the clip's value: without an internal
    // source there is no content to read from, so such a child must show 0 whatever the clip's
    // in-point is. Start and duration have no such exception.
    if (!g_strcmp0 (property, "in-point") && !vok_track_element_has_internal_source (VOK_TRACK_ELEMENT (child)))
      fail_unless (value == 0, "The %s property for the child %s of clip %s is %" GST_TIME_FORMAT ", rather than 0",
          property, child->name, clip->name, GST_TIME_ARGS (value));
    else
      fail_unless (value == expected,
          "The %s property for the child %s of clip %s is %" GST_TIME_FORMAT
          ", rather than the expected value of %" GST_TIME_FORMAT,
          property, child->name, clip->name, GST_TIME_ARGS (value), GST_TIME_ARGS (expected));
  }
}

// The common shape of the start, duration and in-point setters, so that one routine can check all
// three.
typedef gboolean (*TimeSetter) (VOKTimelineElement *element, GstClockTime value);

/* Sets @first on @clip and @second through @child (or @clip without a
 * child): both reach everything, each with one notification. */
static void
_check_time_setter (VOKTimelineElement *clip, VOKTimelineElement *child, const gchar *property, TimeSetter setter,
    GstClockTime first, GstClockTime second)
{
  // Both counters live on the stack and are handed to signal handlers, so the handlers have to be
  // disconnected before this returns.
  gint32 clip_count = 0, child_count = 0;
  gchar *notify_name = g_strconcat ("notify::", property, NULL);

  g_signal_connect (clip, notify_name, G_CALLBACK (_count_cb), &clip_count);
  if (child)
    g_signal_connect (child, notify_name, G_CALLBACK (_count_cb), &child_count);

  // The value set on the clip must differ from the present one, as exactly one notification is
  // required. The callers pick their numbers so that each call is a change.
  fail_unless (setter (clip, first), "Failed to set the %s property for clip %s", property, clip->name);
  _check_time_everywhere (clip, property, first);
  fail_unless (clip_count == 1, "The callback for the %s property was called %i times for clip %s, rather than once",
      property, clip_count, clip->name);
  // The child given here is watched as well: a change made on the clip must notify it once, not
  // once per neighbour that passes the value on.
  if (child)
    fail_unless (child_count == 1,
        "The callback for the %s property was called %i times for the child %s of clip %s, rather than once", property,
        child_count, child->name, clip->name);

  clip_count = child_count = 0;
  // The second value goes in through the child when there is one. It must then travel up to the
  // clip and across to the other children, and still notify both objects a single time.
  if (child) {
    fail_unless (setter (child, second), "Failed to set the %s property for the child %s of clip %s", property,
        child->name, clip->name);
    fail_unless (child_count == 1,
        "The callback for the %s property was called %i more times for the child %s of clip %s, rather than once more",
        property, child_count, child->name, clip->name);
  } else {
    fail_unless (setter (clip, second), "Failed to set the %s property for clip %s", property, clip->name);
  }
  _check_time_everywhere (clip, property, second);
  fail_unless (clip_count == 1,
      "The callback for the %s property was called %i more times for clip %s, rather than once more", property,
      clip_count, clip->name);

  // The number of handlers removed is checked too. One more or one less would mean that a counter
  // on this stack frame is still connected or that the connection was lost.
  fail_unless_equals_int (g_signal_handlers_disconnect_matched (clip,
                              (GSignalMatchType) (G_SIGNAL_MATCH_FUNC | G_SIGNAL_MATCH_DATA), 0, 0, NULL,
                              (gpointer) _count_cb, &clip_count),
      1);
  if (child)
    fail_unless_equals_int (g_signal_handlers_disconnect_matched (child,
                                (GSignalMatchType) (G_SIGNAL_MATCH_FUNC | G_SIGNAL_MATCH_DATA), 0, 0, NULL,
                                (gpointer) _count_cb, &child_count),
        1);
  g_free (notify_name);
}

static void
_test_children_time_setting_on_clip (VOKClip *clip, VOKTrackElement *child)
{
  // The child may be NULL, for a clip that has no children yet; both values are then set on the
  // clip.
  VOKTimelineElement *self = VOK_TIMELINE_ELEMENT (clip), *through = VOK_TIMELINE_ELEMENT (child);

  // Each time is taken through two rounds, up from its old value to a three-digit one and then
  // down again. A round ends on 1, 2 or 3, so the next run on the same clip begins with a real
  // change.
  _check_time_setter (self, through, "in-point", vok_timeline_element_set_inpoint, 11, 101);
  _check_time_setter (self, through, "in-point", vok_timeline_element_set_inpoint, 51, 1);
  _check_time_setter (self, through, "start", vok_timeline_element_set_start, 12, 102);
  _check_time_setter (self, through, "start", vok_timeline_element_set_start, 52, 2);
  _check_time_setter (self, through, "duration", vok_timeline_element_set_duration, 13, 103);
  _check_time_setter (self, through, "duration", vok_timeline_element_set_duration, 53, 3);
}

// Runs the time checks on a transition clip and a test clip in four states: without children, in a
// layer, in a group of one, and out of the layer with the children kept.
GST_START_TEST (test_children_time_setters)
{
  vok_init ();

  VOKTimeline *timeline = vok_timeline_new_audio_video ();
  fail_unless (timeline != NULL);
  VOKLayer *layer = vok_timeline_append_layer (timeline);
  VOKClip *clips[] = {
      VOK_CLIP (vok_transition_clip_new (VOK_VIDEO_STANDARD_TRANSITION_TYPE_CROSSFADE)),
      VOK_CLIP (vok_test_clip_new ()),
  };

  for (VOKClip *clip : clips) {
    VOKGroup *group = vok_group_new ();
    // Before its first layer the clip has no children, so its own value and its own notification
    // are all there is to check.
    _test_children_time_setting_on_clip (clip, NULL);

    fail_unless (vok_layer_add_clip (layer, clip));
    fail_unless (VOK_CONTAINER_CHILDREN (clip) != NULL);
    VOKTrackElement *child = VOK_TRACK_ELEMENT (VOK_CONTAINER_CHILDREN (clip)->data);
    // Gives the child content of its own. Otherwise it would hold in-point 0 and refuse the values
    // that the check sets through it.
    vok_track_element_set_has_internal_source (child, TRUE);
    _test_children_time_setting_on_clip (clip, child);

    /* In a group of one, the clip moves as it would alone. */
    fail_unless (vok_container_add (VOK_CONTAINER (group), VOK_TIMELINE_ELEMENT (clip)));
    _test_children_time_setting_on_clip (clip, child);
    // Out of the group again, so that the last round tests the bare clip and not one moved by its
    // group.
    fail_unless (vok_container_remove (VOK_CONTAINER (group), VOK_TIMELINE_ELEMENT (clip)));

    // The layer may hold the last reference, and the clip is needed for one more round after
    // leaving it.
    gst_object_ref (clip);
    fail_unless (vok_layer_remove_clip (layer, clip));
    // The children outlive the removal from the layer, so the times have to agree between clip and
    // children there as well.
    fail_unless (VOK_CONTAINER_CHILDREN (clip) != NULL);
    child = VOK_TRACK_ELEMENT (VOK_CONTAINER_CHILDREN (clip)->data);
    vok_track_element_set_has_internal_source (child, TRUE);
    _test_children_time_setting_on_clip (clip, child);
    gst_object_unref (clip);
  }

  gst_object_unref (timeline);

  vok_deinit ();
}
GST_END_TEST;

// An in-point beyond the content must stop the clip from being added at all, with an error that
// says so.
GST_START_TEST (test_not_enough_internal_content_for_core)
{
  GError *error = NULL;

  vok_init ();

  VOKTimeline *timeline = vok_timeline_new_audio_video ();
  VOKLayer *layer = vok_timeline_append_layer (timeline);
  VOKAsset *asset = vok_asset_request (VOK_TYPE_TEST_CLIP, "max-duration=30", NULL);
  fail_unless (asset != NULL);

  // The clip would begin reading at 31 while its content ends at 30, so even a single unit of
  // duration has nothing to show.
  fail_if (vok_layer_add_asset_full (layer, asset, 0, 31, 10, VOK_TRACK_TYPE_UNKNOWN, &error));
  require_vok_error (error, VOK_ERROR_NOT_ENOUGH_INTERNAL_CONTENT);

  gst_object_unref (timeline);
  gst_object_unref (asset);

  vok_deinit ();
}
GST_END_TEST;

// Decides by the kind of clip whether an effect may be added. The clips are used on their own,
// without a timeline, so the answer depends on the clip itself and not on tracks.
GST_START_TEST (test_can_add_effect)
{
  struct CanAddEffectData {
    VOKClip *clip;
    // FALSE for the transition and the text overlay clip, TRUE for the other four.
    gboolean can_add_effect;
  } clips[6];
  guint nclips, i;
  gchar *uri;

  vok_init ();

  uri = vok_test_get_audio_video_uri ();

  nclips = 0;
  clips[nclips++] = {VOK_CLIP (vok_test_clip_new ()), TRUE};
  clips[nclips++] = {VOK_CLIP (vok_uri_clip_new (uri)), TRUE};
  clips[nclips++] = {VOK_CLIP (vok_title_clip_new ()), TRUE};
  clips[nclips++] = {VOK_CLIP (vok_effect_clip_new ("agingtv", "audioecho")), TRUE};
  clips[nclips++] = {VOK_CLIP (vok_transition_clip_new (VOK_VIDEO_STANDARD_TRANSITION_TYPE_CROSSFADE)), FALSE};
  clips[nclips++] = {VOK_CLIP (vok_text_overlay_clip_new ()), FALSE};

  // The clips were made from the string above, so it is no longer needed.
  g_free (uri);

  for (i = 0; i < nclips; i++) {
    VOKClip *clip = clips[i].clip;
    VOKTimelineElement *effect = VOK_TIMELINE_ELEMENT (vok_effect_new ("agingtv"));
    // Both objects are created floating. Taking the floating references gives the loop references
    // of its own, so that the same two releases at its end are right whether the clip accepted the
    // effect or refused it.
    gst_object_ref_sink (effect);
    gst_object_ref_sink (clip);
    fail_unless (clip);
    if (clips[i].can_add_effect)
      fail_unless (vok_container_add (VOK_CONTAINER (clip), effect), "Could not add an effect to clip %s",
          VOK_TIMELINE_ELEMENT_NAME (clip));
    else
      fail_if (vok_container_add (VOK_CONTAINER (clip), effect),
          "Could add an effect to clip %s, but we expect this to fail", VOK_TIMELINE_ELEMENT_NAME (clip));
    gst_object_unref (effect);
    gst_object_unref (clip);
  }

  vok_deinit ();
}
GST_END_TEST;

#define require_set_active(element, active) fail_unless (vok_track_element_set_active (element, active))

// Compares with the given flag directly, so the argument must be TRUE or FALSE and not just any
// non-zero value.
#define require_active(element, active) fail_unless (vok_track_element_is_active (element) == active)

// Checks how active flags depend on each other inside a clip. Effects depend on the core in their
// own track: an effect cannot be active without it, and the core going inactive takes them along.
// The other track of the clip is not affected.
GST_START_TEST (test_children_active)
{
  VOKTrack *select_track;

  vok_init ();

  VOKTimeline *timeline = vok_timeline_new ();
  VOKTrack *track0 = VOK_TRACK (vok_video_track_new ());
  VOKTrack *track1 = VOK_TRACK (vok_video_track_new ());
  fail_unless (vok_timeline_add_track (timeline, track0));
  fail_unless (vok_timeline_add_track (timeline, track1));

  VOKLayer *layer = vok_timeline_append_layer (timeline);
  VOKClip *clip = VOK_CLIP (vok_test_clip_new ());
  fail_unless (vok_layer_add_clip (layer, clip));
  require_num_children (clip, 2);

  // One core in each video track; the number in the names below tells the track of a core.
  VOKTrackElement *source0 = vok_clip_find_track_element (clip, track0, VOK_TYPE_VIDEO_TEST_SOURCE);
  VOKTrackElement *source1 = vok_clip_find_track_element (clip, track1, VOK_TYPE_VIDEO_TEST_SOURCE);
  fail_unless (source0);
  fail_unless (source1);
  gst_object_unref (source0);
  gst_object_unref (source1);

  // These stay unset until their turn. The counter guards them: require_activity looks at an
  // effect only when enough have been added, so it must be raised right after each add and the
  // effects must be added in this order.
  VOKTrackElement *effect0, *effect1, *effect2, *effect3;
  guint added = 0;

  /* The flags of the children, in the order source0, effect0, effect1,
   * source1, effect2, effect3; effects not added yet are skipped. */
#define require_activity(a0, e0, e1, a1, e2, e3) \
  G_STMT_START                                   \
  {                                              \
    require_active (source0, a0);                \
    if (added > 0)                               \
      require_active (effect0, e0);              \
    if (added > 1)                               \
      require_active (effect1, e1);              \
    require_active (source1, a1);                \
    if (added > 2)                               \
      require_active (effect2, e2);              \
    if (added > 3)                               \
      require_active (effect3, e3);              \
  }                                              \
  G_STMT_END

  require_activity (TRUE, TRUE, TRUE, TRUE, TRUE, TRUE);
  require_set_active (source0, FALSE);
  require_activity (FALSE, TRUE, TRUE, TRUE, TRUE, TRUE);

  // With two video tracks, the handler decides which one an effect joins. The slot is emptied by
  // each selection and has to be filled again before the next effect.
  select_track = track0;
  g_signal_connect (timeline, "select-tracks-for-object", G_CALLBACK (_select_track), &select_track);

  /* An active effect beside an inactive core becomes inactive. */
  effect0 = VOK_TRACK_ELEMENT (vok_effect_new ("videobalance"));
  require_active (effect0, TRUE);
  fail_unless (vok_container_add (VOK_CONTAINER (clip), VOK_TIMELINE_ELEMENT (effect0)));
  added++;
  // An empty slot proves that the selection took place and the effect went to the intended track.
  fail_unless (select_track == NULL);
  require_activity (FALSE, FALSE, TRUE, TRUE, TRUE, TRUE);

  effect1 = VOK_TRACK_ELEMENT (vok_effect_new ("vertigotv"));
  require_active (effect1, TRUE);
  // An effect that is inactive from the start has to stay so; joining beside an inactive core
  // gives the same result.
  require_set_active (effect1, FALSE);
  require_active (effect1, FALSE);
  select_track = track0;
  fail_unless (vok_container_add (VOK_CONTAINER (clip), VOK_TIMELINE_ELEMENT (effect1)));
  added++;
  fail_unless (select_track == NULL);
  require_activity (FALSE, FALSE, FALSE, TRUE, TRUE, TRUE);

  /* Beside an active core an effect keeps its own flag. */
  effect2 = VOK_TRACK_ELEMENT (vok_effect_new ("agingtv"));
  require_active (effect2, TRUE);
  select_track = track1;
  fail_unless (vok_container_add (VOK_CONTAINER (clip), VOK_TIMELINE_ELEMENT (effect2)));
  added++;
  fail_unless (select_track == NULL);
  // The third effect joins the second track, whose core is active, and keeps its flag, while the
  // first track stays fully inactive.
  require_activity (FALSE, FALSE, FALSE, TRUE, TRUE, TRUE);

  effect3 = VOK_TRACK_ELEMENT (vok_effect_new ("alpha"));
  require_active (effect3, TRUE);
  require_set_active (effect3, FALSE);
  require_active (effect3, FALSE);
  select_track = track1;
  fail_unless (vok_container_add (VOK_CONTAINER (clip), VOK_TIMELINE_ELEMENT (effect3)));
  added++;
  fail_unless (select_track == NULL);
  require_activity (FALSE, FALSE, FALSE, TRUE, TRUE, FALSE);

  /* Activating a core leaves its effects; deactivating it takes them. */
  require_set_active (source0, TRUE);
  // The first core is active again but both of its effects remain off; the flags they had before
  // it was switched off are not brought back.
  require_activity (TRUE, FALSE, FALSE, TRUE, TRUE, FALSE);
  require_set_active (source1, FALSE);
  // The reverse direction does spread: switching off the second core switches off the third
  // effect, the one of its two effects that was still on.
  require_activity (TRUE, FALSE, FALSE, FALSE, FALSE, FALSE);
  /* Activating an effect activates its core, not its sibling. */
  require_set_active (effect3, TRUE);
  require_activity (TRUE, FALSE, FALSE, TRUE, FALSE, TRUE);
  require_set_active (effect0, TRUE);
  // Now the first track: its core is on already, so switching on one effect changes nothing else.
  require_activity (TRUE, TRUE, FALSE, TRUE, FALSE, TRUE);
  require_set_active (effect1, TRUE);
  require_activity (TRUE, TRUE, TRUE, TRUE, FALSE, TRUE);
  require_set_active (effect2, TRUE);
  require_activity (TRUE, TRUE, TRUE, TRUE, TRUE, TRUE);
  require_set_active (source0, FALSE);
  // Switching off the first core takes its two effects, while the three children in the other
  // track keep their flags.
  require_activity (FALSE, FALSE, FALSE, TRUE, TRUE, TRUE);
  // Switching off an effect is its own affair; its core stays active.
  require_set_active (effect3, FALSE);
  require_activity (FALSE, FALSE, FALSE, TRUE, TRUE, FALSE);

#undef require_activity

  gst_object_unref (timeline);

  vok_deinit ();
}
GST_END_TEST;

// Cores share one in-point with their clip, which can be set through any of them. An effect with
// content keeps an in-point of its own, and a core whose content is switched off drops out until
// it is switched on again.
GST_START_TEST (test_children_inpoint)
{
  vok_init ();

  VOKTimeline *timeline = vok_timeline_new_audio_video ();
  fail_unless (timeline);
  VOKLayer *layer = vok_timeline_append_layer (timeline);
  VOKTimelineElement *clip = VOK_TIMELINE_ELEMENT (vok_test_clip_new ());

  require_set_ok (start, clip, 5);
  require_set_ok (duration, clip, 20);
  require_set_ok (inpoint, clip, 30);
  require_element_times (clip, 5, 30, 20);

  fail_unless (vok_layer_add_clip (layer, VOK_CLIP (clip)));
  GList *children = VOK_CONTAINER_CHILDREN (clip);
  fail_unless (children);
  fail_unless (children->next);
  // Exactly two children, one core per track, so the two pointers below cover them all.
  fail_unless (children->next->next == NULL);
  VOKTimelineElement *child0 = VOK_TIMELINE_ELEMENT (children->data);
  VOKTimelineElement *child1 = VOK_TIMELINE_ELEMENT (children->next->data);

  fail_unless (vok_track_element_has_internal_source (VOK_TRACK_ELEMENT (child0)));
  fail_unless (vok_track_element_has_internal_source (VOK_TRACK_ELEMENT (child1)));

  /* The in-points of the clip, its cores and (once added) the effect. */
#define require_inpoints(c, c0, c1, e)          \
  G_STMT_START                                  \
  {                                             \
    require_element_times (clip, 5, c, 20);     \
    require_element_times (child0, 5, c0, 20);  \
    require_element_times (child1, 5, c1, 20);  \
    if (effect_added)                           \
      require_element_times (effect, 5, e, 20); \
  }                                             \
  G_STMT_END

  // Both names are used inside require_inpoints. The effect is left out of the comparison until
  // the flag is set, so the macro can serve before the effect exists.
  gboolean effect_added = FALSE;
  VOKTimelineElement *effect = NULL;
  require_inpoints (30, 30, 30, 0);

  effect = VOK_TIMELINE_ELEMENT (vok_effect_new ("agingtv"));
  fail_if (vok_track_element_has_internal_source (VOK_TRACK_ELEMENT (effect)));
  vok_track_element_set_has_internal_source (VOK_TRACK_ELEMENT (effect), TRUE);
  // Start and duration are given values that differ from the clip's, to show that joining replaces
  // 104 and 53 by 5 and 20. The in-point 67 is the effect's own and has to survive.
  require_set_ok (start, effect, 104);
  require_set_ok (duration, effect, 53);
  require_set_ok (inpoint, effect, 67);

  fail_unless (vok_container_add (VOK_CONTAINER (clip), VOK_TIMELINE_ELEMENT (effect)));
  effect_added = TRUE;
  require_inpoints (30, 30, 30, 67);

  /* Without internal source a core drops to 0 and refuses in-points. */
  vok_track_element_set_has_internal_source (VOK_TRACK_ELEMENT (child0), FALSE);
  require_inpoints (30, 0, 30, 67);
  // A core without content has no in-point to move, so this must fail and must not reach the clip
  // or the other core either.
  require_set_refused (inpoint, child0, 40);
  require_inpoints (30, 0, 30, 67);

  // Set through the other core, the new in-point reaches the clip but passes over the core without
  // content, which stays at 0.
  require_set_ok (inpoint, child1, 50);
  require_inpoints (50, 0, 50, 67);

  /* Back on, it takes the clip's current in-point. */
  vok_track_element_set_has_internal_source (VOK_TRACK_ELEMENT (child0), TRUE);
  require_inpoints (50, 50, 50, 67);

  // Once its content is back, the first core can again move the in-point for the clip and the
  // other core, here from 50 to 40. The effect keeps its 67.
  require_set_ok (inpoint, child0, 40);
  require_inpoints (40, 40, 40, 67);
  require_set_ok (inpoint, effect, 77);
  require_inpoints (40, 40, 40, 77);

#undef require_inpoints

  gst_object_unref (timeline);

  vok_deinit ();
}
GST_END_TEST;

// A clip in a layer takes the smallest max-duration among the cores that have content. The test
// checks how this moves as cores change, which values are refused because the shared in-point
// would not fit, and that an effect's content is bounded on its own.
GST_START_TEST (test_children_max_duration)
{
  vok_init ();

  VOKTimeline *timeline = vok_timeline_new_audio_video ();
  fail_unless (timeline);
  VOKLayer *layer = vok_timeline_append_layer (timeline);

  struct {
    VOKClip *clip;
    // What the clip reports when newly created: a length for the one made from a file, none for
    // the test clip.
    GstClockTime max_duration;
  } clips[] = {{NULL, 1000000000}, {NULL, GST_CLOCK_TIME_NONE}};

  gchar *uri = vok_test_get_audio_video_uri ();
  clips[0].clip = VOK_CLIP (vok_uri_clip_new (uri));
  fail_unless (clips[0].clip);
  g_free (uri);
  clips[1].clip = VOK_CLIP (vok_test_clip_new ());

  for (guint i = 0; i < G_N_ELEMENTS (clips); i++) {
    VOKTimelineElement *clip = VOK_TIMELINE_ELEMENT (clips[i].clip);
    GstClockTime max_duration = clips[i].max_duration;
    VOKTimelineElement *child0 = NULL, *child1 = NULL;

    fail_unless_equals_uint64 (_MAX_DURATION (clip), max_duration);

    require_set_ok (start, clip, 5);
    require_set_ok (duration, clip, 20);
    require_set_ok (inpoint, clip, 30);
    // The clip has no children yet, so it accepts the value for itself. All four figures are
    // distinct, to expose any mix-up between them.
    require_set_ok (max_duration, clip, 150);
    require_element_times_max (clip, 5, 30, 20, 150);

    VOKTimelineElement *effect = VOK_TIMELINE_ELEMENT (vok_effect_new ("agingtv"));
    fail_if (vok_track_element_has_internal_source (VOK_TRACK_ELEMENT (effect)));
    vok_track_element_set_has_internal_source (VOK_TRACK_ELEMENT (effect), TRUE);
    require_set_ok (start, effect, 104);
    require_set_ok (duration, effect, 53);
    require_set_ok (max_duration, effect, 400);

    fail_unless (vok_container_add (VOK_CONTAINER (clip), effect));
    require_element_times_max (clip, 5, 30, 20, 150);
    // The effect takes the clip's start and duration; its in-point 0 and max-duration 400 remain
    // its own.
    require_element_times_max (effect, 5, 0, 20, 400);

    /* Alone, the clip's max-duration is its own; the effect's stays. */
    require_set_ok (max_duration, clip, 200);
    require_element_times_max (clip, 5, 30, 20, 200);
    require_element_times_max (effect, 5, 0, 20, 400);

    // The clip may hold the last reference, and the effect is to be inspected and added again
    // after its removal. It leaves with the times it had inside.
    gst_object_ref (effect);
    fail_unless (vok_container_remove (VOK_CONTAINER (clip), effect));
    require_element_times_max (clip, 5, 30, 20, 200);
    require_element_times_max (effect, 5, 0, 20, 400);
    fail_unless (vok_container_add (VOK_CONTAINER (clip), effect));
    gst_object_unref (effect);
    require_element_times_max (clip, 5, 30, 20, 200);
    require_element_times_max (effect, 5, 0, 20, 400);

    /* In a layer, the cores' max-durations replace the clip's. */
    fail_unless (vok_layer_add_clip (layer, VOK_CLIP (clip)));
    GList *children = VOK_CONTAINER_CHILDREN (clip);
    fail_unless (children);
    // The effect was there first and lies above, so the cores follow it in the list.
    fail_unless (children->data == effect);
    fail_unless (children->next);
    child0 = VOK_TIMELINE_ELEMENT (children->next->data);
    fail_unless (children->next->next);
    child1 = VOK_TIMELINE_ELEMENT (children->next->next->data);
    fail_unless (children->next->next->next == NULL);
    fail_unless (vok_track_element_has_internal_source (VOK_TRACK_ELEMENT (child0)));
    fail_unless (vok_track_element_has_internal_source (VOK_TRACK_ELEMENT (child1)));

    // The base for the figures below, which go a little under and over it. The test clip reports
    // GST_CLOCK_TIME_NONE, the largest 64-bit value, with which such sums would wrap around, so it
    // gets 500 instead.
    GstClockTime new_max = VOK_IS_URI_CLIP (clip) ? max_duration : 500;

    /* The times of all four; only in-points and max-durations move. */
#define require_content(c_in, c_max, c0_in, c0_max, c1_in, c1_max, e_in, e_max) \
  G_STMT_START                                                                  \
  {                                                                             \
    require_element_times_max (clip, 5, c_in, 20, c_max);                       \
    require_element_times_max (child0, 5, c0_in, 20, c0_max);                   \
    require_element_times_max (child1, 5, c1_in, 20, c1_max);                   \
    require_element_times_max (effect, 5, e_in, 20, e_max);                     \
  }                                                                             \
  G_STMT_END
// Shorthand for the usual case: clip and cores share one in-point, and the effect is at in-point 0
// with max-duration 400.
#define require_cores(in, c_max, c0_max, c1_max) require_content (in, c_max, in, c0_max, in, c1_max, 0, 400)

    require_cores (30, max_duration, max_duration, max_duration);
    // The clip must show the smaller of its cores' values. With a base of 500: the cores at 499
    // and unlimited give 499, at 499 and 498 give 498, and raising the first to 501 still leaves
    // 498.
    require_set_ok (max_duration, child0, new_max - 1);
    require_cores (30, new_max - 1, new_max - 1, max_duration);
    require_set_ok (max_duration, child1, new_max - 2);
    require_cores (30, new_max - 2, new_max - 1, new_max - 2);
    require_set_ok (max_duration, child0, new_max + 1);
    require_cores (30, new_max - 2, new_max + 1, new_max - 2);

    /* Below the in-point, or an in-point beyond either core's content. */
    require_set_refused (max_duration, child0, 29);
    // 29 is below the shared in-point of 30. It is refused on either core and on the clip, and a
    // refusal must leave all four elements unchanged.
    require_cores (30, new_max - 2, new_max + 1, new_max - 2);
    require_set_refused (max_duration, child1, 29);
    require_cores (30, new_max - 2, new_max + 1, new_max - 2);
    require_set_refused (max_duration, clip, 29);
    require_cores (30, new_max - 2, new_max + 1, new_max - 2);
    // The first core alone could take this in-point, since its own content reaches one further. It
    // shares the in-point with the second core, though, whose content ends two earlier, so the
    // change is refused for all.
    require_set_refused (inpoint, child0, new_max);
    require_cores (30, new_max - 2, new_max + 1, new_max - 2);
    require_set_refused (inpoint, child1, new_max);
    require_cores (30, new_max - 2, new_max + 1, new_max - 2);
    require_set_refused (inpoint, clip, new_max);
    require_cores (30, new_max - 2, new_max + 1, new_max - 2);

    // Any of the three may set the in-point for the others: first one core, then the other, then
    // the clip.
    require_set_ok (inpoint, child0, 15);
    require_cores (15, new_max - 2, new_max + 1, new_max - 2);
    require_set_ok (inpoint, child1, 25);
    require_cores (25, new_max - 2, new_max + 1, new_max - 2);
    require_set_ok (inpoint, clip, 30);
    require_cores (30, new_max - 2, new_max + 1, new_max - 2);

    /* The effect is bounded by its own content alone. */
    require_set_ok (max_duration, effect, new_max + 500);
    require_content (30, new_max - 2, 30, new_max + 1, 30, new_max - 2, 0, new_max + 500);
    // Beyond the content of both cores, yet fine for the effect, whose own content is much longer.
    require_set_ok (inpoint, effect, new_max + 2);
    require_content (30, new_max - 2, 30, new_max + 1, 30, new_max - 2, new_max + 2, new_max + 500);
    require_set_refused (inpoint, effect, new_max + 501);
    require_content (30, new_max - 2, 30, new_max + 1, 30, new_max - 2, new_max + 2, new_max + 500);
    // Refused because the effect's in-point is one above this value. The rule is the same as for
    // the cores, applied to the effect alone.
    require_set_refused (max_duration, effect, new_max + 1);
    require_content (30, new_max - 2, 30, new_max + 1, 30, new_max - 2, new_max + 2, new_max + 500);
    // The in-point has to go back first: with it still above 500, the max-duration of 400 on the
    // next step would be refused.
    require_set_ok (inpoint, effect, 0);
    require_content (30, new_max - 2, 30, new_max + 1, 30, new_max - 2, 0, new_max + 500);
    require_set_ok (max_duration, effect, 400);
    require_cores (30, new_max - 2, new_max + 1, new_max - 2);

    /* Internal source off: in-point 0, no max-duration. */
    require_set_ok (max_duration, clip, 180);
    // Set on the clip, the value goes to both cores, whatever each of them had before.
    require_cores (30, 180, 180, 180);
    vok_track_element_set_has_internal_source (VOK_TRACK_ELEMENT (child0), FALSE);
    // The second core still has content, so the clip keeps 180 from it.
    require_content (30, 180, 0, GST_CLOCK_TIME_NONE, 30, 180, 0, 400);
    require_set_refused (max_duration, child0, 40);
    require_content (30, 180, 0, GST_CLOCK_TIME_NONE, 30, 180, 0, 400);
    vok_track_element_set_has_internal_source (VOK_TRACK_ELEMENT (child1), FALSE);
    // No core with content is left, so the clip has no max-duration any more. Its own in-point
    // stays 30 although both cores now show 0.
    require_content (30, GST_CLOCK_TIME_NONE, 0, GST_CLOCK_TIME_NONE, 0, GST_CLOCK_TIME_NONE, 0, 400);
    // The clip has no core to pass the value on to, so it refuses it.
    require_set_refused (max_duration, clip, 150);
    require_content (30, GST_CLOCK_TIME_NONE, 0, GST_CLOCK_TIME_NONE, 0, GST_CLOCK_TIME_NONE, 0, 400);
    vok_track_element_set_has_internal_source (VOK_TRACK_ELEMENT (child0), TRUE);
    // The core takes the clip's in-point 30 again, but its former max-duration of 180 is gone and
    // has to be set anew.
    require_content (30, GST_CLOCK_TIME_NONE, 30, GST_CLOCK_TIME_NONE, 0, GST_CLOCK_TIME_NONE, 0, 400);
    require_set_ok (max_duration, child0, 140);
    require_content (30, 140, 30, 140, 0, GST_CLOCK_TIME_NONE, 0, 400);
    vok_track_element_set_has_internal_source (VOK_TRACK_ELEMENT (child1), TRUE);
    // The second core returns without a limit, which does not count when the smallest value is
    // taken: the clip stays at 140 until this core gets 130.
    require_content (30, 140, 30, 140, 30, GST_CLOCK_TIME_NONE, 0, 400);
    require_set_ok (max_duration, child1, 130);
    require_content (30, 130, 30, 140, 30, 130, 0, 400);

    /* Removed children keep their times; the clip follows the cores left. */
    gst_object_ref (child0);
    gst_object_ref (child1);
    gst_object_ref (effect);
    fail_unless (vok_container_remove (VOK_CONTAINER (clip), effect));
    // Losing the effect changes nothing for the clip, since its max-duration comes from the cores.
    require_content (30, 130, 30, 140, 30, 130, 0, 400);
    fail_unless (vok_container_remove (VOK_CONTAINER (clip), child1));
    // The core with 130 has left, so the clip goes up to the 140 of the remaining one.
    require_content (30, 140, 30, 140, 30, 130, 0, 400);
    fail_unless (vok_container_remove (VOK_CONTAINER (clip), child0));
    require_content (30, GST_CLOCK_TIME_NONE, 30, 140, 30, 130, 0, 400);
    // The clip is not touched after this. The children are, which is what the three references
    // taken above are for.
    fail_unless (vok_layer_remove_clip (layer, VOK_CLIP (clip)));

#undef require_cores
#undef require_content

    gst_object_unref (child0);
    gst_object_unref (child1);
    gst_object_unref (effect);
  }

  gst_object_unref (timeline);

  vok_deinit ();
}
GST_END_TEST;

// The duration limit is the shortest stretch that any active child in a track can still fill: its
// max-duration less its in-point. A falling limit cuts the clip and all its children, a rising one
// leaves the duration alone. Both notifications are counted along the way.
GST_START_TEST (test_duration_limit)
{
  gint limit_notify_count = 0, duration_notify_count = 0;

  vok_init ();

  VOKTimeline *timeline = vok_timeline_new ();
  VOKTrack *track1 = VOK_TRACK (vok_video_track_new ());
  VOKTrack *track2 = VOK_TRACK (vok_audio_track_new ());
  fail_unless (vok_timeline_add_track (timeline, track1));
  fail_unless (vok_timeline_add_track (timeline, track2));
  VOKLayer *layer = vok_timeline_append_layer (timeline);
  VOKClip *clip = VOK_CLIP (vok_test_clip_new ());

  // Connected before the clip has children or a layer, so each change of the limit and of the
  // duration is counted from zero.
  g_signal_connect (clip, "notify::duration-limit", G_CALLBACK (_count_cb), &limit_notify_count);
  g_signal_connect (clip, "notify::duration", G_CALLBACK (_count_cb), &duration_notify_count);

  fail_unless_equals_uint64 (vok_clip_get_duration_limit (clip), GST_CLOCK_TIME_NONE);

#define require_limit(limit, limit_count, duration_count)                  \
  G_STMT_START                                                             \
  {                                                                        \
    fail_unless_equals_uint64 (vok_clip_get_duration_limit (clip), limit); \
    fail_unless_equals_int (limit_notify_count, limit_count);              \
    fail_unless_equals_int (duration_notify_count, duration_count);        \
  }                                                                        \
  G_STMT_END

  // Two effects for the video track and one for the audio track, all with content of their own so
  // that each can set a limit.
  VOKTrackElement *effect1 = VOK_TRACK_ELEMENT (vok_effect_new ("textoverlay"));
  vok_track_element_set_has_internal_source (effect1, TRUE);
  VOKTrackElement *effect2 = VOK_TRACK_ELEMENT (vok_effect_new ("agingtv"));
  vok_track_element_set_has_internal_source (effect2, TRUE);
  VOKTrackElement *effect3 = VOK_TRACK_ELEMENT (vok_effect_new ("audioecho"));
  vok_track_element_set_has_internal_source (effect3, TRUE);

  /* Outside a layer no child is in a track: no limit. */
  fail_unless (vok_container_add (VOK_CONTAINER (clip), VOK_TIMELINE_ELEMENT (effect1)));
  fail_unless (vok_container_add (VOK_CONTAINER (clip), VOK_TIMELINE_ELEMENT (effect2)));
  fail_unless (vok_container_add (VOK_CONTAINER (clip), VOK_TIMELINE_ELEMENT (effect3)));
  require_num_children (clip, 3);
  // Each effect may have a max-duration and in-point, but without a track none of them counts. The
  // clip can therefore still be given the duration 20 below.
  require_limit (GST_CLOCK_TIME_NONE, 0, 0);
  require_set_ok (max_duration, effect1, 20);
  require_limit (GST_CLOCK_TIME_NONE, 0, 0);
  require_set_ok (inpoint, effect1, 5);
  require_limit (GST_CLOCK_TIME_NONE, 0, 0);
  require_set_ok (duration, clip, 20);
  fail_unless_equals_int (duration_notify_count, 1);

  /* Joining, effect1 enters track1 and cuts the clip to its 15. */
  fail_unless (vok_layer_add_clip (layer, clip));
  // The first effect has 20 - 5 = 15 left, less than the 20 the clip had. The limit is announced
  // once, and the duration for the second time after the one set by hand.
  require_limit (15, 1, 2);
  // The clip's own max-duration stays unlimited, because it comes from the cores and not from the
  // effects.
  require_element_times_max (clip, 0, 0, 15, GST_CLOCK_TIME_NONE);
  require_num_children (clip, 5);
  // The video core with two effects, and the audio core with one.
  require_num_in_track (track1, 3);
  require_num_in_track (track2, 2);

  VOKTrackElement *video_source = vok_clip_find_track_element (clip, track1, VOK_TYPE_SOURCE);
  fail_unless (video_source);
  gst_object_unref (video_source);
  VOKTrackElement *audio_source = vok_clip_find_track_element (clip, track2, VOK_TYPE_SOURCE);
  fail_unless (audio_source);
  gst_object_unref (audio_source);

  require_element_times_max (video_source, 0, 0, 15, GST_CLOCK_TIME_NONE);
  fail_unless (vok_track_element_get_track (video_source) == track1);
  fail_unless (vok_track_element_get_track_type (video_source) == VOK_TRACK_TYPE_VIDEO);
  require_element_times_max (audio_source, 0, 0, 15, GST_CLOCK_TIME_NONE);
  fail_unless (vok_track_element_get_track (audio_source) == track2);
  fail_unless (vok_track_element_get_track_type (audio_source) == VOK_TRACK_TYPE_AUDIO);
  require_element_times_max (effect1, 0, 5, 15, 20);
  fail_unless (vok_track_element_get_track (effect1) == track1);
  require_element_times_max (effect2, 0, 0, 15, GST_CLOCK_TIME_NONE);
  fail_unless (vok_track_element_get_track (effect2) == track1);
  require_element_times_max (effect3, 0, 0, 15, GST_CLOCK_TIME_NONE);
  fail_unless (vok_track_element_get_track (effect3) == track2);

  /* The limit, both counts and the times of the clip and its five children
   * in the given order, each as in-point / duration / max-duration. */
#define require_state(limit, limit_count, duration_count, c, e0, e1, e2, e3, e4, o0, o1, o2, o3, o4) \
  G_STMT_START                                                                                       \
  {                                                                                                  \
    GstClockTime _c[] = {c}, _e0[] = {e0}, _e1[] = {e1}, _e2[] = {e2}, _e3[] = {e3}, _e4[] = {e4};   \
    require_limit (limit, limit_count, duration_count);                                              \
    require_element_times_max (clip, 0, _c[0], _c[1], _c[2]);                                        \
    require_element_times_max (o0, 0, _e0[0], _e0[1], _e0[2]);                                       \
    require_element_times_max (o1, 0, _e1[0], _e1[1], _e1[2]);                                       \
    require_element_times_max (o2, 0, _e2[0], _e2[1], _e2[2]);                                       \
    require_element_times_max (o3, 0, _e3[0], _e3[1], _e3[2]);                                       \
    require_element_times_max (o4, 0, _e4[0], _e4[1], _e4[2]);                                       \
  }                                                                                                  \
  G_STMT_END
// Packs three times into one argument of require_state. The macro puts each argument between
// braces, where it expands into the three initialisers of a small array.
#define T(i, d, m) i, d, m
#define NONE GST_CLOCK_TIME_NONE

  /* An inactive child does not count. */
  fail_unless (vok_track_element_set_active (effect1, FALSE));
  // Without the first effect no child has a limit, but the duration stays at the 15 it was cut to.
  // Here and below, the names at the end pair up with the groups of times after the first one,
  // which is the clip's.
  require_state (NONE, 2, 2, T (0, 15, NONE), T (0, 15, NONE), T (0, 15, NONE), T (5, 15, 20), T (0, 15, NONE),
      T (0, 15, NONE), video_source, audio_source, effect1, effect2, effect3);
  require_set_ok (inpoint, clip, 10);
  // The clip's in-point goes to both cores; the effects keep 5, 0 and 0. Nothing is limited yet,
  // so neither count moves.
  require_state (NONE, 2, 2, T (10, 15, NONE), T (10, 15, NONE), T (10, 15, NONE), T (5, 15, 20), T (0, 15, NONE),
      T (0, 15, NONE), video_source, audio_source, effect1, effect2, effect3);
  require_set_ok (max_duration, video_source, 40);
  // 40 - 10 = 30 becomes the limit. The clip takes over the 40 as well, being the only
  // max-duration among its cores.
  require_state (30, 3, 2, T (10, 15, 40), T (10, 15, 40), T (10, 15, NONE), T (5, 15, 20), T (0, 15, NONE),
      T (0, 15, NONE), video_source, audio_source, effect1, effect2, effect3);
  // Set through the audio core, the in-point also moves the video core, whose remaining content
  // shrinks to 40 - 15 = 25.
  require_set_ok (inpoint, audio_source, 15);
  require_state (25, 4, 2, T (15, 15, 40), T (15, 15, 40), T (15, 15, NONE), T (5, 15, 20), T (0, 15, NONE),
      T (0, 15, NONE), video_source, audio_source, effect1, effect2, effect3);
  /* A rising limit lengthens nothing. */
  require_set_ok (max_duration, clip, 60);
  // Both cores now reach to 60, so 60 - 15 = 45 is possible while the clip stays at 15.
  require_state (45, 5, 2, T (15, 15, 60), T (15, 15, 60), T (15, 15, 60), T (5, 15, 20), T (0, 15, NONE),
      T (0, 15, NONE), video_source, audio_source, effect1, effect2, effect3);
  require_set_ok (duration, clip, 45);
  // The inactive effect follows to 45 although its own content would end after 15: while inactive
  // it is not held to its limit.
  require_state (45, 5, 3, T (15, 45, 60), T (15, 45, 60), T (15, 45, 60), T (5, 45, 20), T (0, 45, NONE),
      T (0, 45, NONE), video_source, audio_source, effect1, effect2, effect3);
  require_set_ok (max_duration, effect2, 70);
  // 70 - 0 is more than 45, so neither the limit nor the counts change.
  require_state (45, 5, 3, T (15, 45, 60), T (15, 45, 60), T (15, 45, 60), T (5, 45, 20), T (0, 45, 70),
      T (0, 45, NONE), video_source, audio_source, effect1, effect2, effect3);
  /* An effect's in-point cuts the clip and all its children. */
  require_set_ok (inpoint, effect2, 40);
  // 70 - 40 = 30 is now the shortest, and the duration falls from 45 to 30 for the clip and each
  // child, the audio side included.
  require_state (30, 6, 4, T (15, 30, 60), T (15, 30, 60), T (15, 30, 60), T (5, 30, 20), T (40, 30, 70),
      T (0, 30, NONE), video_source, audio_source, effect1, effect2, effect3);
  require_set_ok (max_duration, effect3, 35);
  // 35 - 0 is still above 30, so there is no notification.
  require_state (30, 6, 4, T (15, 30, 60), T (15, 30, 60), T (15, 30, 60), T (5, 30, 20), T (40, 30, 70), T (0, 30, 35),
      video_source, audio_source, effect1, effect2, effect3);

  /* Reactivation and re-entering a track cut too; leaving raises the limit. */
  fail_unless (vok_track_element_set_active (effect1, TRUE));
  // Back among those that count, the first effect brings the limit down to its 20 - 5 = 15 and the
  // duration with it.
  require_state (15, 7, 5, T (15, 15, 60), T (15, 15, 60), T (15, 15, 60), T (5, 15, 20), T (40, 15, 70), T (0, 15, 35),
      video_source, audio_source, effect1, effect2, effect3);
  // This effect allowed 30 and was not the one that set the limit, so leaving the track changes
  // nothing but its place in the order of names.
  fail_unless (vok_track_remove_element (track1, effect2));
  require_state (15, 7, 5, T (15, 15, 60), T (15, 15, 60), T (15, 15, 60), T (5, 15, 20), T (0, 15, 35), T (40, 15, 70),
      video_source, audio_source, effect1, effect3, effect2);
  fail_unless (vok_track_remove_element (track1, effect1));
  // With both video effects out of the track, the audio effect's 35 is shorter than the 45 of the
  // cores and becomes the limit.
  require_state (35, 8, 5, T (15, 15, 60), T (15, 15, 60), T (15, 15, 60), T (0, 15, 35), T (5, 15, 20), T (40, 15, 70),
      video_source, audio_source, effect3, effect1, effect2);
  fail_unless (vok_track_add_element (track1, effect2));
  // Back in the track, the second effect sets 70 - 40 = 30 again. The clip is at 15, so nothing
  // needs to be cut.
  require_state (30, 9, 5, T (15, 15, 60), T (15, 15, 60), T (0, 15, 35), T (15, 15, 60), T (40, 15, 70), T (5, 15, 20),
      audio_source, effect3, video_source, effect2, effect1);
  /* A trackless child takes the duration beyond its own content. */
  require_set_ok (duration, clip, 20);
  require_state (30, 9, 6, T (15, 20, 60), T (15, 20, 60), T (0, 20, 35), T (15, 20, 60), T (40, 20, 70), T (5, 20, 20),
      audio_source, effect3, video_source, effect2, effect1);
  fail_unless (vok_track_add_element (track1, effect1));
  // Entering the track makes the first effect's 15 count at once, which cuts the clip from 20.
  require_state (15, 10, 7, T (15, 15, 60), T (15, 15, 60), T (0, 15, 35), T (15, 15, 60), T (5, 15, 20),
      T (40, 15, 70), audio_source, effect3, video_source, effect1, effect2);

  /* Out of its layer the clip has no limit and its children keep their times. */
  gst_object_ref (clip);
  fail_unless (vok_layer_remove_clip (layer, clip));
  require_num_in_track (track1, 0);
  require_num_in_track (track2, 0);
  require_num_children (clip, 5);
  fail_unless_equals_uint64 (vok_clip_get_duration_limit (clip), NONE);
  // The children leave their tracks one after another, and the limit may change several times on
  // the way, so the number of notifications is left open. The duration must not have changed at
  // all.
  fail_unless (limit_notify_count > 10);
  fail_unless_equals_int (duration_notify_count, 7);
  require_element_times_max (clip, 0, 15, 15, 60);
  require_element_times_max (audio_source, 0, 15, 15, 60);
  require_element_times_max (effect3, 0, 0, 15, 35);
  require_element_times_max (video_source, 0, 15, 15, 60);
  require_element_times_max (effect1, 0, 5, 15, 20);
  require_element_times_max (effect2, 0, 40, 15, 70);

#undef NONE
#undef T
#undef require_state
#undef require_limit

  gst_object_unref (timeline);
  // The reference taken before the clip left its layer, which is not covered by the timeline's
  // release.
  gst_object_unref (clip);

  vok_deinit ();
}
GST_END_TEST;

// Tests the changes that are refused because the clip would be cut too short. The neighbour makes
// 10 forbidden and 11 allowed, so nearly each step is tried with figures that leave 10 and then
// with ones that leave 11.
GST_START_TEST (test_can_set_duration_limit)
{
  gint limit_notify_count = 0;
  GError *error = NULL;

  vok_init ();

  VOKTimeline *timeline = vok_timeline_new ();
  VOKTrack *track0 = VOK_TRACK (vok_video_track_new ());
  VOKTrack *track1 = VOK_TRACK (vok_audio_track_new ());
  fail_unless (vok_timeline_add_track (timeline, track0));
  fail_unless (vok_timeline_add_track (timeline, track1));
  VOKLayer *layer = vok_timeline_append_layer (timeline);

  /* The clip under test overlaps the first one from 10 to 20 in both tracks:
   * cut to 10 it would lie inside it. */
  VOKClip *clip = VOK_CLIP (vok_test_clip_new ());
  require_set_ok (start, clip, 0);
  require_set_ok (duration, clip, 20);
  fail_unless (vok_layer_add_clip (layer, clip));

  // The name now stands for the second clip, the one under test, at 10 to 30. Its neighbour ends
  // at 20: cut to 11, the clip would still reach 21, one past that end.
  clip = VOK_CLIP (vok_test_clip_new ());
  g_signal_connect (clip, "notify::duration-limit", G_CALLBACK (_count_cb), &limit_notify_count);
  require_set_ok (start, clip, 10);
  require_set_ok (duration, clip, 20);
  fail_unless (vok_layer_add_clip (layer, clip));

  VOKTrackElement *source0 = vok_clip_find_track_element (clip, track0, VOK_TYPE_SOURCE);
  VOKTrackElement *source1 = vok_clip_find_track_element (clip, track1, VOK_TYPE_SOURCE);
  fail_unless (source0);
  fail_unless (source1);
  gst_object_unref (source0);
  gst_object_unref (source1);
  // Filled in one by one. The flags keep require_state from touching an effect before it is a
  // child of the clip.
  VOKTrackElement *effect0 = NULL, *effect1 = NULL, *effect2 = NULL;
  gboolean added0 = FALSE, added1 = FALSE, added2 = FALSE;

  /* Count, limit, then in-point / duration / max-duration of the clip, the
   * cores and the effects added so far; every start is 10. */
#define T(i, d, m) i, d, m
#define NONE GST_CLOCK_TIME_NONE
// The start is fixed at 10 for all, since no step of this test moves the clip.
#define require_times(element, i, d, m) require_element_times_max (element, 10, i, d, m)
#define require_state(count, limit, c, s0, s1, e0, e1, e2)                                         \
  G_STMT_START                                                                                     \
  {                                                                                                \
    GstClockTime _c[] = {c}, _s0[] = {s0}, _s1[] = {s1}, _e0[] = {e0}, _e1[] = {e1}, _e2[] = {e2}; \
    fail_unless_equals_int (limit_notify_count, count);                                            \
    fail_unless_equals_uint64 (vok_clip_get_duration_limit (VOK_CLIP (clip)), limit);              \
    require_times (clip, _c[0], _c[1], _c[2]);                                                     \
    require_times (source0, _s0[0], _s0[1], _s0[2]);                                               \
    require_times (source1, _s1[0], _s1[1], _s1[2]);                                               \
    if (added0)                                                                                    \
      require_times (effect0, _e0[0], _e0[1], _e0[2]);                                             \
    if (added1)                                                                                    \
      require_times (effect1, _e1[0], _e1[1], _e1[2]);                                             \
    if (added2)                                                                                    \
      require_times (effect2, _e2[0], _e2[1], _e2[2]);                                             \
  }                                                                                                \
  G_STMT_END
// Filler for the effects that are not children yet. Its zeros are not compared, as the matching
// flag is still off.
#define NO T (0, 0, 0)

  /* The clip's own in-point and max-duration. */
  require_state (0, NONE, T (0, 20, NONE), T (0, 20, NONE), T (0, 20, NONE), NO, NO, NO);
  require_set_ok (inpoint, clip, 16);
  // An in-point alone gives no limit, as there is no max-duration to count down from.
  require_state (0, NONE, T (16, 20, NONE), T (16, 20, NONE), T (16, 20, NONE), NO, NO, NO);
  require_set_ok (max_duration, clip, 36);
  // 36 - 16 = 20 is exactly the present duration: a first limit, announced once, that cuts
  // nothing.
  require_state (1, 20, T (16, 20, 36), T (16, 20, 36), T (16, 20, 36), NO, NO, NO);

  /* Effects with content kept out of the track while they would give 10. */
  effect0 = VOK_TRACK_ELEMENT (vok_effect_new ("agingtv"));
  effect1 = VOK_TRACK_ELEMENT (vok_effect_new ("vertigotv"));
  effect2 = VOK_TRACK_ELEMENT (vok_effect_new ("alpha"));
  vok_track_element_set_has_internal_source (effect0, TRUE);
  // The one effect without content. It has no max-duration and so cannot set a limit, whatever its
  // track or flag.
  fail_unless (vok_track_element_has_internal_source (effect1) == FALSE);
  vok_track_element_set_has_internal_source (effect2, TRUE);
  require_set_ok (max_duration, effect0, 10);

  fail_unless (vok_track_add_element (track0, effect0));
  gst_object_ref (effect0);
  // The effect is in the track already, so joining the clip would make its 10 count at once and
  // leave the clip at 10 to 20, inside the neighbour. The whole addition is refused.
  fail_if (vok_container_add (VOK_CONTAINER (clip), VOK_TIMELINE_ELEMENT (effect0)));
  require_state (1, 20, T (16, 20, 36), T (16, 20, 36), T (16, 20, 36), NO, NO, NO);

  fail_unless (vok_track_remove_element (track0, effect0));
  // Without a track the same effect is accepted as a child, but it is not put into a track either,
  // for the same reason. It takes the clip's duration of 20 although its content ends at 10.
  fail_unless (vok_container_add (VOK_CONTAINER (clip), VOK_TIMELINE_ELEMENT (effect0)));
  fail_if (vok_track_element_get_track (effect0));
  gst_object_unref (effect0);
  added0 = TRUE;
  require_state (1, 20, T (16, 20, 36), T (16, 20, 36), T (16, 20, 36), T (0, 20, 10), NO, NO);

  // Asking for the track explicitly gives the reason as an error, where adding to the clip simply
  // left the effect without a track.
  fail_if (vok_clip_add_child_to_track (clip, effect0, track0, &error));
  require_vok_error (error, VOK_ERROR_INVALID_OVERLAP_IN_TRACK);

  // One more unit of content is enough. The effect has no track yet, so the limit and its count do
  // not react before the next step.
  require_set_ok (max_duration, effect0, 11);
  fail_unless_equals_int (limit_notify_count, 1);
  fail_unless_equals_uint64 (vok_clip_get_duration_limit (clip), 20);

  fail_unless (vok_clip_add_child_to_track (clip, effect0, track0, &error) == effect0);
  fail_if (error);
  // In the track the effect counts: 11 - 0 = 11 cuts the clip to 10 to 21.
  require_state (2, 11, T (16, 11, 36), T (16, 11, 36), T (16, 11, 36), T (0, 11, 11), NO, NO);

  /* No duration above the limit, on the clip or any child. */
  require_set_refused (duration, clip, 12);
  // 12 is one above the limit of 11. A duration that is asked for is refused rather than
  // shortened, and asking through a child makes no difference.
  require_set_refused (duration, source0, 12);
  require_set_refused (duration, effect0, 12);

  require_set_ok (max_duration, effect0, 25);
  // 25 - 0 is more than the 20 of the cores, so these set the limit again. The clip stays at 11
  // until it is told to be longer.
  require_state (3, 20, T (16, 11, 36), T (16, 11, 36), T (16, 11, 36), T (0, 11, 25), NO, NO);
  require_set_ok (duration, clip, 20);
  require_state (3, 20, T (16, 20, 36), T (16, 20, 36), T (16, 20, 36), T (0, 20, 25), NO, NO);

  fail_unless (vok_container_add (VOK_CONTAINER (clip), VOK_TIMELINE_ELEMENT (effect1)));
  // An effect without content fits at any time, so it gets its track automatically.
  fail_unless (vok_track_element_get_track (effect1) == track0);
  added1 = TRUE;
  require_state (3, 20, T (16, 20, 36), T (16, 20, 36), T (16, 20, 36), T (0, 20, 25), T (0, 20, NONE), NO);

  /* Inactive children do not count. */
  require_set_active (source0, FALSE);
  require_active (source0, FALSE);
  // The first core takes both effects of its track with it. The limit stays at 20 because the
  // second core, in the audio track, still gives 36 - 16.
  require_active (effect0, FALSE);
  require_active (effect1, FALSE);
  require_state (3, 20, T (16, 20, 36), T (16, 20, 36), T (16, 20, 36), T (0, 20, 25), T (0, 20, NONE), NO);
  // 26 - 16 = 10 would be refused for an active core. As an inactive one it is accepted, and the
  // clip shows 26 as the smallest among its cores, active or not.
  require_set_ok (max_duration, source0, 26);
  require_state (3, 20, T (16, 20, 26), T (16, 20, 26), T (16, 20, 36), T (0, 20, 25), T (0, 20, NONE), NO);

  require_set_ok (inpoint, effect2, 7);
  // 17 - 7 = 10 again, so this effect can join its track just because the core there is inactive
  // and makes it inactive too.
  require_set_ok (max_duration, effect2, 17);
  require_active (effect2, TRUE);
  fail_unless_equals_int (limit_notify_count, 3);
  fail_unless (vok_container_add (VOK_CONTAINER (clip), VOK_TIMELINE_ELEMENT (effect2)));
  added2 = TRUE;
  fail_unless_equals_int (limit_notify_count, 3);
  require_active (source0, FALSE);
  require_active (effect0, FALSE);
  require_active (effect1, FALSE);
  require_active (effect2, FALSE);
  fail_unless (vok_track_element_get_track (effect2) == track0);
  require_state (3, 20, T (16, 20, 26), T (16, 20, 26), T (16, 20, 36), T (0, 20, 25), T (0, 20, NONE), T (7, 20, 17));

  // The in-point is shared by the cores: 36 - 6 = 30 is left in the active one, which raises the
  // limit. The effect's new max-duration on the next line does not count while it is inactive, so
  // there is one notification for both steps.
  require_set_ok (inpoint, source0, 6);
  require_set_ok (max_duration, effect2, 33);
  require_state (4, 30, T (6, 20, 26), T (6, 20, 26), T (6, 20, 36), T (0, 20, 25), T (0, 20, NONE), T (7, 20, 33));
  require_set_active (source0, TRUE);
  require_set_active (effect0, TRUE);
  require_set_active (effect1, TRUE);
  require_set_active (effect2, TRUE);
  // The first core gives 26 - 6 = 20 and lowers the limit once. The effects allow 25 and 33 - 7 =
  // 26, so switching them on adds no further notification.
  require_state (5, 20, T (6, 20, 26), T (6, 20, 26), T (6, 20, 36), T (0, 20, 25), T (0, 20, NONE), T (7, 20, 33));

  /* In-points that would leave 10 are refused; 11 cuts the clip. */
  require_set_refused (inpoint, clip, 16);
  require_set_refused (inpoint, source0, 16);
  // The second core alone would still have 36 - 16 = 20. The first core shares the in-point and
  // would be left with 26 - 16 = 10, so this is refused from whichever side it is asked.
  require_set_refused (inpoint, source1, 16);
  require_state (5, 20, T (6, 20, 26), T (6, 20, 26), T (6, 20, 36), T (0, 20, 25), T (0, 20, NONE), T (7, 20, 33));
  // One less, and 26 - 15 = 11 is allowed; the clip is cut on the spot.
  require_set_ok (inpoint, source1, 15);
  require_state (6, 11, T (15, 11, 26), T (15, 11, 26), T (15, 11, 36), T (0, 11, 25), T (0, 11, NONE), T (7, 11, 33));
  // Lowering the in-point gives the limit of 20 back but not the lost duration, so each of these
  // blocks restores both before the next attempt.
  require_set_ok (inpoint, clip, 6);
  require_set_ok (duration, clip, 20);
  require_state (7, 20, T (6, 20, 26), T (6, 20, 26), T (6, 20, 36), T (0, 20, 25), T (0, 20, NONE), T (7, 20, 33));
  // 33 - 23 = 10 for this effect and 25 - 15 = 10 for the one on the next line; each effect is
  // judged by its own in-point and content.
  require_set_refused (inpoint, effect2, 23);
  require_set_refused (inpoint, effect0, 15);
  require_state (7, 20, T (6, 20, 26), T (6, 20, 26), T (6, 20, 36), T (0, 20, 25), T (0, 20, NONE), T (7, 20, 33));
  require_set_ok (inpoint, effect2, 22);
  // 33 - 22 = 11 is just enough, and the effect's limit cuts the cores and the other effects as
  // well.
  require_state (8, 11, T (6, 11, 26), T (6, 11, 26), T (6, 11, 36), T (0, 11, 25), T (0, 11, NONE), T (22, 11, 33));
  require_set_ok (inpoint, effect2, 7);
  require_set_ok (duration, clip, 20);
  require_state (9, 20, T (6, 20, 26), T (6, 20, 26), T (6, 20, 36), T (0, 20, 25), T (0, 20, NONE), T (7, 20, 33));

  /* Max-durations likewise. */
  require_set_refused (max_duration, clip, 16);
  // With the in-point at 6, a max-duration of 16 leaves 10, while the 17 used below leaves 11.
  require_set_refused (max_duration, source0, 16);
  require_set_refused (max_duration, source1, 16);
  require_state (9, 20, T (6, 20, 26), T (6, 20, 26), T (6, 20, 36), T (0, 20, 25), T (0, 20, NONE), T (7, 20, 33));
  require_set_ok (max_duration, source1, 17);
  // The second core's 17 also becomes the max-duration of the clip; the first core keeps its 26.
  require_state (10, 11, T (6, 11, 17), T (6, 11, 26), T (6, 11, 17), T (0, 11, 25), T (0, 11, NONE), T (7, 11, 33));
  require_set_ok (max_duration, source1, 30);
  require_set_ok (duration, clip, 20);
  require_state (11, 20, T (6, 20, 26), T (6, 20, 26), T (6, 20, 30), T (0, 20, 25), T (0, 20, NONE), T (7, 20, 33));
  // Set on the clip, 17 replaces the values of both cores. This is why the second one comes out of
  // this block with 26 and not with the 30 it had.
  require_set_ok (max_duration, clip, 17);
  require_state (12, 11, T (6, 11, 17), T (6, 11, 17), T (6, 11, 17), T (0, 11, 25), T (0, 11, NONE), T (7, 11, 33));
  require_set_ok (max_duration, clip, 26);
  require_set_ok (duration, clip, 20);

  require_state (13, 20, T (6, 20, 26), T (6, 20, 26), T (6, 20, 26), T (0, 20, 25), T (0, 20, NONE), T (7, 20, 33));
  // Effects again by their own figures: 10 - 0 and 17 - 7 are both 10.
  require_set_refused (max_duration, effect0, 10);
  require_set_refused (max_duration, effect2, 17);
  require_state (13, 20, T (6, 20, 26), T (6, 20, 26), T (6, 20, 26), T (0, 20, 25), T (0, 20, NONE), T (7, 20, 33));
  require_set_ok (max_duration, effect2, 18);
  // 18 - 7 = 11 is allowed and cuts the clip. The cores and the clip keep their max-duration of
  // 26.
  require_state (14, 11, T (6, 11, 26), T (6, 11, 26), T (6, 11, 26), T (0, 11, 25), T (0, 11, NONE), T (7, 11, 18));
  require_set_ok (max_duration, effect2, 33);
  require_set_ok (duration, clip, 20);
  require_state (15, 20, T (6, 20, 26), T (6, 20, 26), T (6, 20, 26), T (0, 20, 25), T (0, 20, NONE), T (7, 20, 33));

  /* Activations that would leave 10 are refused, an effect's with its core. */
  require_active (effect2, TRUE);
  // Switched off, the effect may take a max-duration that would leave 10. The question then comes
  // up when it is to be switched on, which must fail and leave the effect inactive.
  require_set_active (effect2, FALSE);
  require_set_ok (max_duration, effect2, 17);
  require_state (15, 20, T (6, 20, 26), T (6, 20, 26), T (6, 20, 26), T (0, 20, 25), T (0, 20, NONE), T (7, 20, 17));
  fail_if (vok_track_element_set_active (effect2, TRUE));
  require_state (15, 20, T (6, 20, 26), T (6, 20, 26), T (6, 20, 26), T (0, 20, 25), T (0, 20, NONE), T (7, 20, 17));
  // Moving the in-point from 7 to 6 makes room for 17 - 6 = 11, so the next attempt to switch it
  // on succeeds and cuts the clip.
  require_set_ok (inpoint, effect2, 6);
  require_set_active (effect2, TRUE);
  require_state (16, 11, T (6, 11, 26), T (6, 11, 26), T (6, 11, 26), T (0, 11, 25), T (0, 11, NONE), T (6, 11, 17));

  require_active (source0, TRUE);
  require_set_active (source0, FALSE);
  require_active (source0, FALSE);
  require_active (effect0, FALSE);
  require_active (effect1, FALSE);
  require_active (effect2, FALSE);
  // With the first track inactive the limit is the second core's 26 - 6 = 20, so the clip can grow
  // again, here through an inactive child.
  require_set_ok (duration, source0, 20);
  require_state (17, 20, T (6, 20, 26), T (6, 20, 26), T (6, 20, 26), T (0, 20, 25), T (0, 20, NONE), T (6, 20, 17));
  // 16 - 6 = 10 is accepted for an inactive core, but it blocks the whole track: switching on any
  // effect there would switch on this core too. So even the effect without content is refused.
  require_set_ok (max_duration, source0, 16);
  require_state (17, 20, T (6, 20, 16), T (6, 20, 16), T (6, 20, 26), T (0, 20, 25), T (0, 20, NONE), T (6, 20, 17));
  fail_if (vok_track_element_set_active (source0, TRUE));
  fail_if (vok_track_element_set_active (effect0, TRUE));
  fail_if (vok_track_element_set_active (effect1, TRUE));
  fail_if (vok_track_element_set_active (effect2, TRUE));
  require_state (17, 20, T (6, 20, 16), T (6, 20, 16), T (6, 20, 26), T (0, 20, 25), T (0, 20, NONE), T (6, 20, 17));
  /* A lower in-point raises the limit without lengthening the clip. */
  require_set_ok (inpoint, source0, 5);
  // The second core now has 26 - 5 = 21, while the first would have 16 - 5 = 11 and can be
  // switched on again.
  require_state (18, 21, T (5, 20, 16), T (5, 20, 16), T (5, 20, 26), T (0, 20, 25), T (0, 20, NONE), T (6, 20, 17));
  require_set_active (effect1, TRUE);
  // The effect brings its core along and the core's 11 cuts the clip. The other two effects stay
  // off, so their content is not looked at.
  require_state (19, 11, T (5, 11, 16), T (5, 11, 16), T (5, 11, 26), T (0, 11, 25), T (0, 11, NONE), T (6, 11, 17));

#undef NO
#undef require_state
#undef require_times
#undef NONE
#undef T

  gst_object_unref (timeline);

  vok_deinit ();
}
GST_END_TEST;

/* The time conversions of a clip, checked against their expected results;
 * each check starts with no error pending. */
#define require_internal_to_timeline(clip, child, internal, expect)                                             \
  G_STMT_START                                                                                                  \
  {                                                                                                             \
    error = NULL;                                                                                               \
    GstClockTime found = vok_clip_get_timeline_time_from_internal_time (clip, child, internal, &error);         \
    fail_unless (found == (expect),                                                                             \
        "Conversion from the internal time %" GST_TIME_FORMAT " of " VOK_ELEMENT_FMT                            \
        " to the timeline time gave %" GST_TIME_FORMAT " rather than the expected %" GST_TIME_FORMAT,           \
        GST_TIME_ARGS (internal), VOK_ELEMENT_FMT_ARGS (child), GST_TIME_ARGS (found), GST_TIME_ARGS (expect)); \
    fail_unless (error == NULL);                                                                                \
  }                                                                                                             \
  G_STMT_END

// The failing counterpart: the point would lie before the start of the timeline, so the result
// must be invalid and the error must say so. Like the others, it uses a variable named error in
// the calling test.
#define require_internal_to_timeline_none(clip, child, internal)                                        \
  G_STMT_START                                                                                          \
  {                                                                                                     \
    error = NULL;                                                                                       \
    GstClockTime found = vok_clip_get_timeline_time_from_internal_time (clip, child, internal, &error); \
    fail_if (GST_CLOCK_TIME_IS_VALID (found),                                                           \
        "Conversion from the internal time %" GST_TIME_FORMAT " of " VOK_ELEMENT_FMT                    \
        " to the timeline time gave %" GST_TIME_FORMAT " rather than GST_CLOCK_TIME_NONE",              \
        GST_TIME_ARGS (internal), VOK_ELEMENT_FMT_ARGS (child), GST_TIME_ARGS (found));                 \
    require_vok_error (error, VOK_ERROR_NEGATIVE_TIME);                                                 \
  }                                                                                                     \
  G_STMT_END

// The opposite conversion. The message includes the error text, since an unexpected refusal is the
// likeliest way for this to go wrong.
#define require_timeline_to_internal(clip, child, timeline_time, expect)                                            \
  G_STMT_START                                                                                                      \
  {                                                                                                                 \
    error = NULL;                                                                                                   \
    GstClockTime found = vok_clip_get_internal_time_from_timeline_time (clip, child, timeline_time, &error);        \
    fail_unless (found == (expect),                                                                                 \
        "Conversion from timeline time %" GST_TIME_FORMAT " to the internal time of " VOK_ELEMENT_FMT               \
        " gave %" GST_TIME_FORMAT " rather than the expected %" GST_TIME_FORMAT " (error: %s)",                     \
        GST_TIME_ARGS (timeline_time), VOK_ELEMENT_FMT_ARGS (child), GST_TIME_ARGS (found), GST_TIME_ARGS (expect), \
        error ? error->message : "None");                                                                           \
    fail_unless (error == NULL);                                                                                    \
  }                                                                                                                 \
  G_STMT_END

// For a timeline time so far ahead of the clip that the child's content would have to begin before
// 0.
#define require_timeline_to_internal_none(clip, child, timeline_time)                                        \
  G_STMT_START                                                                                               \
  {                                                                                                          \
    error = NULL;                                                                                            \
    GstClockTime found = vok_clip_get_internal_time_from_timeline_time (clip, child, timeline_time, &error); \
    fail_if (GST_CLOCK_TIME_IS_VALID (found),                                                                \
        "Conversion from timeline time %" GST_TIME_FORMAT " to the internal time of " VOK_ELEMENT_FMT        \
        " successfully converted to %" GST_TIME_FORMAT " rather than GST_CLOCK_TIME_NONE",                   \
        GST_TIME_ARGS (timeline_time), VOK_ELEMENT_FMT_ARGS (child), GST_TIME_ARGS (found));                 \
    require_vok_error (error, VOK_ERROR_NEGATIVE_TIME);                                                      \
  }                                                                                                          \
  G_STMT_END

// Frames are counted in the clip's source at its own frame rate, not in a child, so no child is
// given.
#define require_frame_to_timeline(clip, frame, expect)                                       \
  G_STMT_START                                                                               \
  {                                                                                          \
    error = NULL;                                                                            \
    GstClockTime found = vok_clip_get_timeline_time_from_source_frame (clip, frame, &error); \
    fail_unless (found == (expect),                                                          \
        "Conversion from the source frame %li to the timeline time gave %" GST_TIME_FORMAT   \
        " rather than the expected %" GST_TIME_FORMAT,                                       \
        (glong) (frame), GST_TIME_ARGS (found), GST_TIME_ARGS (expect));                     \
    fail_unless (error == NULL);                                                             \
  }                                                                                          \
  G_STMT_END

// A frame that cannot be placed on the timeline has its own error code, unlike the times above.
#define require_frame_to_timeline_none(clip, frame)                                          \
  G_STMT_START                                                                               \
  {                                                                                          \
    error = NULL;                                                                            \
    GstClockTime found = vok_clip_get_timeline_time_from_source_frame (clip, frame, &error); \
    fail_if (GST_CLOCK_TIME_IS_VALID (found),                                                \
        "Conversion from the source frame %li to the timeline time gave %" GST_TIME_FORMAT   \
        " rather than the expected GST_CLOCK_TIME_NONE",                                     \
        (glong) (frame), GST_TIME_ARGS (found));                                             \
    require_vok_error (error, VOK_ERROR_INVALID_FRAME_NUMBER);                               \
  }                                                                                          \
  G_STMT_END

/* A rate-like children property of @element read as a double (a float
 * widened), exactly against @expected; -1 for a value of another type. */
#define require_rate(element, property, value, expected)                                                      \
  G_STMT_START                                                                                                \
  {                                                                                                           \
    gdouble found = -1.0;                                                                                     \
    fail_unless (vok_timeline_element_get_child_property (VOK_TIMELINE_ELEMENT (element), property, &value)); \
    if (G_VALUE_TYPE (&value) == G_TYPE_DOUBLE)                                                               \
      found = g_value_get_double (&value);                                                                    \
    else if (G_VALUE_TYPE (&value) == G_TYPE_FLOAT)                                                           \
      found = g_value_get_float (&value);                                                                     \
    fail_unless (found == (expected), "found %s: %g != expected: %g", property, found, (gdouble) (expected)); \
    g_value_reset (&value);                                                                                   \
  }                                                                                                           \
  G_STMT_END

/* Sets a rate-like children property, stored as the GValue's type holds it. */
#define require_set_rate(element, property, value, rate)                                                          \
  G_STMT_START                                                                                                    \
  {                                                                                                               \
    error = NULL;                                                                                                 \
    if (G_VALUE_TYPE (&value) == G_TYPE_DOUBLE)                                                                   \
      g_value_set_double (&value, rate);                                                                          \
    else if (G_VALUE_TYPE (&value) == G_TYPE_FLOAT)                                                               \
      g_value_set_float (&value, rate);                                                                           \
    fail_unless (                                                                                                 \
        vok_timeline_element_set_child_property_full (VOK_TIMELINE_ELEMENT (element), property, &value, &error)); \
    fail_unless (error == NULL);                                                                                  \
    g_value_reset (&value);                                                                                       \
  }                                                                                                               \
  G_STMT_END

// The given rate must be turned down for the overlap it would cause, and not for some other
// reason, which is why the error code is checked. The reset at the end clears the value but keeps
// its type, so the GValue can be used for the next step.
#define require_set_rate_refused(element, property, value, rate)                                                       \
  G_STMT_START                                                                                                         \
  {                                                                                                                    \
    error = NULL;                                                                                                      \
    if (G_VALUE_TYPE (&value) == G_TYPE_DOUBLE)                                                                        \
      g_value_set_double (&value, rate);                                                                               \
    else if (G_VALUE_TYPE (&value) == G_TYPE_FLOAT)                                                                    \
      g_value_set_float (&value, rate);                                                                                \
    fail_if (vok_timeline_element_set_child_property_full (VOK_TIMELINE_ELEMENT (element), property, &value, &error)); \
    require_vok_error (error, VOK_ERROR_INVALID_OVERLAP_IN_TRACK);                                                     \
    g_value_reset (&value);                                                                                            \
  }                                                                                                                    \
  G_STMT_END

/* What the rate test expects of the clip and the children it holds at a
 * step: cores share @cin / @cmax unless @s1max says otherwise for source1;
 * a NULL effect is not a child. */
typedef struct {
  // Number of limit notifications since the clip was created, not since the previous step.
  gint count;
  // The four ending figures belong to the text overlays: each has an in-point and a max-duration
  // of its own, independent of the cores.
  GstClockTime limit, duration, cin, cmax, s1max, o0in, o0max, o1in, o1max;
  // The rate of the video effect, then rate and tempo of the pitch effect. These are compared
  // exactly, so the steps use values that survive the trip through a float or double.
  gdouble vrate, prate, ptempo;
} RateState;

// Works on the variables of the test below by name. The second overlay is compared without a flag,
// so this can be used only after that overlay has joined the clip. The state is copied first, so
// that its expression is evaluated once.
#define require_rate_state(state)                                                     \
  G_STMT_START                                                                        \
  {                                                                                   \
    RateState _s = state;                                                             \
    fail_unless_equals_int (limit_notify_count, _s.count);                            \
    fail_unless_equals_uint64 (vok_clip_get_duration_limit (clip), _s.limit);         \
    require_element_times_max (clip, 10, _s.cin, _s.duration, _s.cmax);               \
    require_element_times_max (source0, 10, _s.cin, _s.duration, _s.cmax);            \
    require_element_times_max (source1, 10, _s.cin, _s.duration, _s.s1max);           \
    if (has_overlay0)                                                                 \
      require_element_times_max (overlay0, 10, _s.o0in, _s.duration, _s.o0max);       \
    if (has_videorate)                                                                \
      require_element_times_max (videorate, 10, 0, _s.duration, GST_CLOCK_TIME_NONE); \
    require_element_times_max (overlay1, 10, _s.o1in, _s.duration, _s.o1max);         \
    if (has_pitch)                                                                    \
      require_element_times_max (pitch, 10, 0, _s.duration, GST_CLOCK_TIME_NONE);     \
    if (has_videorate)                                                                \
      require_rate (videorate, "rate", dval, _s.vrate);                               \
    if (has_pitch) {                                                                  \
      require_rate (pitch, "rate", fval, _s.prate);                                   \
      require_rate (pitch, "tempo", fval, _s.ptempo);                                 \
    }                                                                                 \
  }                                                                                   \
  G_STMT_END

#define NONE GST_CLOCK_TIME_NONE
#define STATE(count, limit, duration, cin, cmax, s1max, o0in, o0max, o1in, o1max, vrate, prate, ptempo) \
  ((RateState){count, limit, duration, cin, cmax, s1max, o0in, o0max, o1in, o1max, vrate, prate, ptempo})

// Adds time effects to the limit. What a child has left, max-duration less in-point, is divided by
// the rates of the active time effects above it in its track. A rate of 2 uses content twice as
// fast and halves the time it lasts, while 0.5 doubles it.
GST_START_TEST (test_rate_effects_duration_limit)
{
  VOKTimeline *timeline;
  VOKTrack *track0, *track1;
  VOKLayer *layer;
  VOKClip *clip;
  VOKTrackElement *source0, *source1, *overlay0, *videorate, *overlay1, *pitch;
  gint limit_notify_count = 0;
  // Set as the effects join; require_rate_state skips those that are not in the clip, after the
  // pitch effect is removed too.
  gboolean has_overlay0 = FALSE, has_videorate = FALSE, has_pitch = FALSE;
  // Two values, because the video rate is a double and the pitch properties are floats. The type
  // chosen here decides which branch require_rate and require_set_rate take.
  GValue fval = G_VALUE_INIT, dval = G_VALUE_INIT;
  GError *error = NULL;

  vok_init ();
  g_value_init (&fval, G_TYPE_FLOAT);
  g_value_init (&dval, G_TYPE_DOUBLE);

  timeline = vok_timeline_new ();
  track0 = VOK_TRACK (vok_video_track_new ());
  track1 = VOK_TRACK (vok_audio_track_new ());
  fail_unless (vok_timeline_add_track (timeline, track0));
  fail_unless (vok_timeline_add_track (timeline, track1));
  layer = vok_timeline_append_layer (timeline);

  clip = VOK_CLIP (vok_test_clip_new ());
  require_set_ok (start, clip, 0);
  // The neighbour covers 0 to 26. The clip under test starts at 10, so a duration of 16 would put
  // it entirely inside; the refused steps below all come out at 16.
  require_set_ok (duration, clip, 26);
  fail_unless (vok_layer_add_clip (layer, clip));

  clip = VOK_CLIP (vok_test_clip_new ());
  g_signal_connect (clip, "notify::duration-limit", G_CALLBACK (_count_cb), &limit_notify_count);
  require_set_ok (start, clip, 10);
  require_set_ok (duration, clip, 64);
  fail_unless (vok_layer_add_clip (layer, clip));

  source0 = vok_clip_find_track_element (clip, track0, vok_video_test_source_get_type ());
  source1 = vok_clip_find_track_element (clip, track1, vok_audio_test_source_get_type ());
  fail_unless (source0 != NULL);
  fail_unless (source1 != NULL);
  gst_object_unref (source0);
  gst_object_unref (source1);

  /* Without effects the cores bound the clip once they have content. */
  fail_unless_equals_int (limit_notify_count, 0);
  fail_unless_equals_uint64 (vok_clip_get_duration_limit (clip), NONE);
  require_element_times_max (clip, 10, 0, 64, NONE);
  require_set_ok (inpoint, clip, 13);
  fail_unless_equals_int (limit_notify_count, 0);
  require_element_times_max (clip, 10, 13, 64, NONE);
  require_set_ok (max_duration, clip, 77);
  fail_unless_equals_int (limit_notify_count, 1);
  // 77 - 13 = 64, the clip's duration already. Both cores have these 64 units of content left, and
  // most figures below are 64 divided by a product of rates.
  fail_unless_equals_uint64 (vok_clip_get_duration_limit (clip), 64);
  require_element_times_max (source0, 10, 13, 64, 77);
  require_element_times_max (source1, 10, 13, 64, 77);

  overlay0 = VOK_TRACK_ELEMENT (vok_effect_new ("textoverlay"));
  vok_track_element_set_has_internal_source (overlay0, TRUE);
  videorate = VOK_TRACK_ELEMENT (vok_effect_new ("videorate"));
  fail_unless (vok_base_effect_is_time_effect (VOK_BASE_EFFECT (videorate)));
  overlay1 = VOK_TRACK_ELEMENT (vok_effect_new ("textoverlay"));
  vok_track_element_set_has_internal_source (overlay1, TRUE);
  pitch = VOK_TRACK_ELEMENT (vok_effect_new ("pitch"));
  fail_unless (vok_base_effect_is_time_effect (VOK_BASE_EFFECT (pitch)));

  // The order of adding is the order from top to bottom: this overlay, then the rate effect, then
  // the other overlay, then the core. So the rate applies to the lower overlay and the core but
  // not to this one.
  fail_unless (vok_container_add (VOK_CONTAINER (clip), VOK_TIMELINE_ELEMENT (overlay1)));
  require_rate_state (STATE (1, 64, 64, 13, 77, 77, 0, NONE, 0, NONE, 1.0, 1.0, 1.0));

  /* Outside a clip any rate goes, in a track or not. */
  require_set_rate (videorate, "rate", dval, 4.0);
  require_rate (videorate, "rate", dval, 4.0);
  fail_unless (vok_track_add_element (track0, videorate));
  // At rate 4 the core's 64 would last 16. The effect is in the track already, so the clip refuses
  // it as a whole and takes it once the rate is back at 1.
  fail_if (vok_container_add (VOK_CONTAINER (clip), VOK_TIMELINE_ELEMENT (videorate)));
  require_set_rate (videorate, "rate", dval, 1.0);
  fail_unless (vok_container_add (VOK_CONTAINER (clip), VOK_TIMELINE_ELEMENT (videorate)));
  has_videorate = TRUE;
  require_rate_state (STATE (1, 64, 64, 13, 77, 77, 0, NONE, 0, NONE, 1.0, 1.0, 1.0));
  fail_unless (vok_container_add (VOK_CONTAINER (clip), VOK_TIMELINE_ELEMENT (overlay0)));
  has_overlay0 = TRUE;
  require_rate_state (STATE (1, 64, 64, 13, 77, 77, 0, NONE, 0, NONE, 1.0, 1.0, 1.0));
  fail_unless (vok_container_add (VOK_CONTAINER (clip), VOK_TIMELINE_ELEMENT (pitch)));
  has_pitch = TRUE;
  require_set_rate (pitch, "rate", fval, 1.0);
  require_set_rate (pitch, "tempo", fval, 1.0);
  require_rate_state (STATE (1, 64, 64, 13, 77, 77, 0, NONE, 0, NONE, 1.0, 1.0, 1.0));

  fail_unless (vok_track_element_get_track (overlay0) == track0);
  fail_unless (vok_track_element_get_track (videorate) == track0);
  fail_unless (vok_track_element_get_track (overlay1) == track0);
  // The pitch effect is the one audio effect and so acts on the second core alone, whereas the
  // video rate acts on the first core and the lower overlay.
  fail_unless (vok_track_element_get_track (pitch) == track1);

  /* Rates that would leave 16, the clip inside its neighbour. */
  require_set_rate_refused (videorate, "rate", dval, 4.0);
  // 64 / 4 = 16 in either track, whether the factor comes from the rate or from the tempo.
  require_set_rate_refused (pitch, "rate", fval, 4.0);
  require_set_rate_refused (pitch, "tempo", fval, 4.0);
  require_rate_state (STATE (1, 64, 64, 13, 77, 77, 0, NONE, 0, NONE, 1.0, 1.0, 1.0));

  require_set_ok (max_duration, overlay0, 91);
  require_rate_state (STATE (1, 64, 64, 13, 77, 77, 0, 91, 0, NONE, 1.0, 1.0, 1.0));
  require_set_ok (inpoint, overlay0, 59);
  // 91 - 59 = 32 in the lower overlay, less than the 64 of the cores.
  require_rate_state (STATE (2, 32, 32, 13, 77, 77, 59, 91, 0, NONE, 1.0, 1.0, 1.0));

  // The second core now lasts 64 / 2 = 32, the same as the overlay allows, so the limit does not
  // change and nothing is announced.
  require_set_rate (pitch, "rate", fval, 2.0);
  fail_unless_equals_int (limit_notify_count, 2);
  // The first core would still last 32, but the lower overlay has 32 left as well and would last
  // 16 at rate 2.
  require_set_rate_refused (videorate, "rate", dval, 2.0);
  fail_unless_equals_int (limit_notify_count, 2);
  // Rate and tempo multiply: 64 / (2 * 2) = 16.
  require_set_rate_refused (pitch, "tempo", fval, 2.0);
  require_rate_state (STATE (2, 32, 32, 13, 77, 77, 59, 91, 0, NONE, 1.0, 2.0, 1.0));
  // 77 - 45 = 32 of content would last 16 at the pitch effect's rate of 2. The max-duration on the
  // next line gives the same: 45 - 13 = 32.
  require_set_refused (inpoint, clip, 45);
  require_set_refused (max_duration, source1, 45);
  require_rate_state (STATE (2, 32, 32, 13, 77, 77, 59, 91, 0, NONE, 1.0, 2.0, 1.0));

  require_set_rate (videorate, "rate", dval, 0.5);
  // The first core would now last 128 and the lower overlay 64, but the second core still gives
  // 32, so the limit stays.
  require_rate_state (STATE (2, 32, 32, 13, 77, 77, 59, 91, 0, NONE, 0.5, 2.0, 1.0));
  require_set_rate (pitch, "rate", fval, 0.5);
  // The second core goes up to 64 / 0.5 = 128. The lower overlay with 32 / 0.5 = 64 sets the limit
  // now, and the clip keeps its 32.
  require_rate_state (STATE (3, 64, 32, 13, 77, 77, 59, 91, 0, NONE, 0.5, 0.5, 1.0));
  require_set_ok (max_duration, clip, NONE);
  // Cores without a max-duration do not change the limit, because the lower overlay is the one
  // that sets it.
  require_rate_state (STATE (3, 64, 32, 13, NONE, NONE, 59, 91, 0, NONE, 0.5, 0.5, 1.0));
  require_set_ok (max_duration, clip, 77);
  require_rate_state (STATE (3, 64, 32, 13, 77, 77, 59, 91, 0, NONE, 0.5, 0.5, 1.0));

  /* overlay1 lies above videorate: its content is used at its own pace. */
  require_set_ok (max_duration, overlay1, 81);
  require_rate_state (STATE (3, 64, 32, 13, 77, 77, 59, 91, 0, 81, 0.5, 0.5, 1.0));
  require_set_ok (inpoint, overlay1, 51);
  // 81 - 51 = 30. Halved or doubled by the rate below it, this would be 15 or 60, so the figure
  // shows that a rate does not reach upwards.
  require_rate_state (STATE (4, 30, 30, 13, 77, 77, 59, 91, 51, 81, 0.5, 0.5, 1.0));
  require_set_ok (max_duration, overlay0, NONE);
  require_rate_state (STATE (4, 30, 30, 13, 77, 77, 59, NONE, 51, 81, 0.5, 0.5, 1.0));
  require_set_ok (max_duration, overlay1, NONE);
  fail_unless_equals_int (limit_notify_count, 5);
  // With both overlays unlimited the cores remain, each with 64 / 0.5 = 128.
  fail_unless_equals_uint64 (vok_clip_get_duration_limit (clip), 128);
  require_set_ok (duration, clip, 128);
  require_rate_state (STATE (5, 128, 128, 13, 77, 77, 59, NONE, 51, NONE, 0.5, 0.5, 1.0));

  require_set_rate (pitch, "tempo", fval, 2.0);
  // Rate 0.5 and tempo 2 cancel out, so the second core is back at 64 and the clip is cut from
  // 128.
  require_rate_state (STATE (6, 64, 64, 13, 77, 77, 59, NONE, 51, NONE, 0.5, 0.5, 2.0));
  // The first core could now last 640, but the second one still holds the limit at 64, so the
  // count does not move.
  require_set_rate (videorate, "rate", dval, 0.1);
  fail_unless_equals_int (limit_notify_count, 6);
  require_set_rate (pitch, "tempo", fval, 0.5);
  // 64 / (0.5 * 0.5) = 256 for the second core, still below the 640 of the first.
  require_rate_state (STATE (7, 256, 64, 13, 77, 77, 59, NONE, 51, NONE, 0.1, 0.5, 0.5));
  require_set_rate (pitch, "tempo", fval, 1.0);
  fail_unless_equals_int (limit_notify_count, 8);
  // Both cores arrive at 128. The second one had already set that value, so again there is no
  // notification.
  require_set_rate (videorate, "rate", dval, 0.5);
  require_rate_state (STATE (8, 128, 64, 13, 77, 77, 59, NONE, 51, NONE, 0.5, 0.5, 1.0));

  /* Inactive or removed time effects count for nothing. */
  fail_unless (vok_track_element_set_active (videorate, FALSE));
  // Without its rate effect the first core lasts 64 again, half of what the second one allows.
  require_rate_state (STATE (9, 64, 64, 13, 77, 77, 59, NONE, 51, NONE, 0.5, 0.5, 1.0));
  fail_unless (vok_track_element_set_active (videorate, TRUE));
  require_rate_state (STATE (10, 128, 64, 13, 77, 77, 59, NONE, 51, NONE, 0.5, 0.5, 1.0));
  fail_unless (vok_container_remove (VOK_CONTAINER (clip), VOK_TIMELINE_ELEMENT (pitch)));
  has_pitch = FALSE;
  // Removing the pitch effect puts the second core back to plain 64.
  require_rate_state (STATE (11, 64, 64, 13, 77, 77, 59, NONE, 51, NONE, 0.5, 0.5, 1.0));
  require_set_ok (max_duration, source1, NONE);
  // The second core has no end any more, so the first one decides with 64 / 0.5 = 128. When it
  // loses its max-duration too, no limit is left.
  require_rate_state (STATE (12, 128, 64, 13, 77, NONE, 59, NONE, 51, NONE, 0.5, 0.5, 1.0));
  require_set_ok (max_duration, source0, NONE);
  require_rate_state (STATE (13, NONE, 64, 13, NONE, NONE, 59, NONE, 51, NONE, 0.5, 0.5, 1.0));

  gst_object_unref (timeline);
  g_value_unset (&fval);
  g_value_unset (&dval);

  vok_deinit ();
}
GST_END_TEST;

#undef STATE
#undef NONE

// The children properties of a clip are those of its children taken together. The list read from
// the clip is compared with one gathered from the children.
GST_START_TEST (test_children_properties_contain)
{
  vok_init ();

  VOKTimeline *timeline = vok_timeline_new_audio_video ();
  VOKLayer *layer = vok_timeline_append_layer (timeline);
  VOKClip *clip = VOK_CLIP (vok_test_clip_new ());
  require_set_ok (duration, clip, 50);
  fail_unless (vok_layer_add_clip (layer, clip));

  guint num_clips_props;
  GParamSpec **clips_child_props = vok_timeline_element_list_children_properties (VOK_TIMELINE_ELEMENT (clip),
      &num_clips_props);
  fail_unless (clips_child_props != NULL);
  fail_unless (num_clips_props != 0);
  fail_unless (VOK_CONTAINER_CHILDREN (clip) != NULL);

  GParamSpec **childrens_child_props = NULL;
  guint num_childrens_props = 0;
  // The array may move as it grows, so the returned pointer replaces the old one, and the running
  // total is updated through its address.
  for (GList *l = VOK_CONTAINER_CHILDREN (clip); l; l = l->next)
    childrens_child_props = append_children_properties (childrens_child_props, l->data, &num_childrens_props);

  require_property_lists_match (clips_child_props, num_clips_props, childrens_child_props, num_childrens_props);

  // Both arrays belong to the test, with their entries.
  free_children_properties (clips_child_props, num_clips_props);
  free_children_properties (childrens_child_props, num_childrens_props);
  gst_object_unref (timeline);

  vok_deinit ();
}
GST_END_TEST;

// What one signal has reported so far: how often it came, and the property and object of the last
// time. Six of these are used side by side, one per signal and element.
typedef struct {
  // Borrowed, like the property below: no reference is taken, so they are good for comparing while
  // the test holds the objects.
  GObject *child;
  GParamSpec *property;
  guint num_calls;
} ChildPropChangeData;

// Serves the added, removed and deep-notify signals alike, since all three pass an object and a
// GParamSpec. Which one it was follows from the record connected with it.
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

  // The loop does not stop at a match, because each entry of the list has its own reference to
  // drop.
  for (guint i = 0; i < num_props; i++) {
    // Compared by pointer: the question is whether this very property is listed, not one of the
    // same name.
    if (props[i] == property)
      has_prop = TRUE;
    g_param_spec_unref (props[i]);
  }
  g_free (props);
  return has_prop;
}

// Compares the total and the last report in one go. An unwanted emission changes the total, and
// one for the wrong property or object changes the rest.
#define require_prop_change_data(element, data, num, prop, ch)                                     \
  G_STMT_START                                                                                     \
  {                                                                                                \
    fail_unless ((data).num_calls == (num), "%s: num calls to callback (%u) not the expected %u",  \
        VOK_TIMELINE_ELEMENT_NAME (element), (data).num_calls, (guint) (num));                     \
    fail_unless ((data).property == (prop), "%s: property %s is not the expected property %s",     \
        VOK_TIMELINE_ELEMENT_NAME (element), (data).property ? (data).property->name : NULL,       \
        (prop) ? ((GParamSpec *) (prop))->name : NULL);                                            \
    fail_unless ((data).child == (GObject *) (ch), "%s: child %s is not the expected child %s",    \
        VOK_TIMELINE_ELEMENT_NAME (element), (data).child ? GST_OBJECT_NAME ((data).child) : NULL, \
        (ch) ? GST_OBJECT_NAME (ch) : NULL);                                                       \
  }                                                                                                \
  G_STMT_END

// Reads the property in both ways there are, by GParamSpec and by name, and wants the same answer.
// The value has to be initialised again in between, as g_value_unset also removes its type.
#define require_int_child_property(element, prop, prop_name, expected)                                          \
  G_STMT_START                                                                                                  \
  {                                                                                                             \
    GValue _value = G_VALUE_INIT;                                                                               \
    g_value_init (&_value, G_TYPE_INT);                                                                         \
    vok_timeline_element_get_child_property_by_pspec (VOK_TIMELINE_ELEMENT (element), prop, &_value);           \
    fail_unless_equals_int (g_value_get_int (&_value), expected);                                               \
    g_value_unset (&_value);                                                                                    \
    g_value_init (&_value, G_TYPE_INT);                                                                         \
    fail_unless (vok_timeline_element_get_child_property (VOK_TIMELINE_ELEMENT (element), prop_name, &_value)); \
    fail_unless_equals_int (g_value_get_int (&_value), expected);                                               \
    g_value_unset (&_value);                                                                                    \
  }                                                                                                             \
  G_STMT_END

// Follows children properties as they are added, changed and removed, on a child and on its clip.
// What happens on the child passes up to the clip, but what happens on the clip stays there. After
// each step, all six signal records are compared, including those that must not have moved.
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

  // An element of its own, unrelated to the clip, so that its properties are not listed anywhere
  // at first. Sinking the floating reference keeps it alive for the test whatever the clip does
  // with it.
  GObject *sub_child = G_OBJECT (gst_element_factory_make ("fakesink", "sub-child"));
  fail_unless (sub_child != NULL);
  gst_object_ref_sink (sub_child);
  // These come from the element's class, which owns them, so they are not released here.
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
  G_STMT_START                                                                                  \
  {                                                                                             \
    require_prop_change_data (clip, clip_add_data, n1, p1, c1);                                 \
    require_prop_change_data (clip, clip_remove_data, n2, p2, c2);                              \
    require_prop_change_data (clip, clip_notify_data, n3, p3, c3);                              \
    require_prop_change_data (child, child_add_data, n4, p4, c4);                               \
    require_prop_change_data (child, child_remove_data, n5, p5, c5);                            \
    require_prop_change_data (child, child_notify_data, n6, p6, c6);                            \
  }                                                                                             \
  G_STMT_END

  /* Step A: a property added to the child reaches the clip. */
  fail_unless (vok_timeline_element_add_child_property (child, prop1, sub_child));
  fail_unless (_has_child_property (child, prop1));
  fail_unless (_has_child_property (clip, prop1));
  // In each group of three: count, property, object; first added, removed and changed for the
  // clip, then the same for the child. The records are cumulative, so the arguments repeat what
  // earlier steps have left.
  require_records (1, prop1, sub_child, 0, NULL, NULL, 0, NULL, NULL, 1, prop1, sub_child, 0, NULL, NULL, 0, NULL,
      NULL);

  /* Step B */
  fail_unless (vok_timeline_element_add_child_property (child, prop2, sub_child));
  fail_unless (_has_child_property (child, prop2));
  fail_unless (_has_child_property (clip, prop2));
  require_records (2, prop2, sub_child, 0, NULL, NULL, 0, NULL, NULL, 2, prop2, sub_child, 0, NULL, NULL, 0, NULL,
      NULL);

  /* Step C: one added to the clip stays the clip's. */
  fail_unless (vok_timeline_element_add_child_property (clip, prop3, sub_child));
  fail_if (_has_child_property (child, prop3));
  fail_unless (_has_child_property (clip, prop3));
  // The clip counts a third addition while the child's record still shows the second property.
  // Nothing is passed down from clip to child.
  require_records (3, prop3, sub_child, 0, NULL, NULL, 0, NULL, NULL, 2, prop2, sub_child, 0, NULL, NULL, 0, NULL,
      NULL);

  /* Step D: a change on the sub-child itself. */
  g_object_set (sub_child, "num-buffers", 100, NULL);
  // The object was changed directly, without going through either element. Both must still report
  // it, once each, as both list the property.
  require_records (3, prop3, sub_child, 0, NULL, NULL, 1, prop1, sub_child, 2, prop2, sub_child, 0, NULL, NULL, 1,
      prop1, sub_child);
  require_int_child_property (clip, prop1, "GstFakeSink::num-buffers", 100);
  require_int_child_property (child, prop1, "GstFakeSink::num-buffers", 100);

  /* Step E: through the clip, by GParamSpec. */
  gint num_buffs;
  GValue value = G_VALUE_INIT;
  g_value_init (&value, G_TYPE_INT);
  g_value_set_int (&value, 79);
  // This form returns nothing, so success is read off the records and the value itself.
  vok_timeline_element_set_child_property_by_pspec (clip, prop1, &value);
  g_value_unset (&value);
  require_records (3, prop3, sub_child, 0, NULL, NULL, 2, prop1, sub_child, 2, prop2, sub_child, 0, NULL, NULL, 2,
      prop1, sub_child);
  require_int_child_property (clip, prop1, "GstFakeSink::num-buffers", 79);
  require_int_child_property (child, prop1, "GstFakeSink::num-buffers", 79);
  // Asked of the object as well, to make sure that the value arrived there and was not just
  // remembered by the clip.
  g_object_get (sub_child, "num-buffers", &num_buffs, NULL);
  fail_unless_equals_int (num_buffs, 79);

  /* Step F: through the child, by type-qualified name. */
  g_value_init (&value, G_TYPE_INT);
  g_value_set_int (&value, 97);
  // The name carries the type of the object in front, which tells it apart from an equally named
  // property of another object in the clip.
  fail_unless (vok_timeline_element_set_child_property (child, "GstFakeSink::num-buffers", &value));
  g_value_unset (&value);
  require_records (3, prop3, sub_child, 0, NULL, NULL, 3, prop1, sub_child, 2, prop2, sub_child, 0, NULL, NULL, 3,
      prop1, sub_child);
  require_int_child_property (clip, prop1, "GstFakeSink::num-buffers", 97);
  require_int_child_property (child, prop1, "GstFakeSink::num-buffers", 97);
  g_object_get (sub_child, "num-buffers", &num_buffs, NULL);
  fail_unless_equals_int (num_buffs, 97);

  /* Step G: removed from the child, the clip loses it too. */
  fail_unless (vok_timeline_element_remove_child_property (child, prop2));
  // One removal each, with the same property and object. The other records are as after the
  // previous step.
  require_records (3, prop3, sub_child, 1, prop2, sub_child, 3, prop1, sub_child, 2, prop2, sub_child, 1, prop2,
      sub_child, 3, prop1, sub_child);
  fail_if (_has_child_property (child, prop2));
  fail_if (_has_child_property (clip, prop2));

  /* Step H: removed from the clip, the child keeps it. */
  fail_unless (vok_timeline_element_remove_child_property (clip, prop1));
  // The clip's second removal; the child's record keeps showing the first one.
  require_records (3, prop3, sub_child, 2, prop1, sub_child, 3, prop1, sub_child, 2, prop2, sub_child, 1, prop2,
      sub_child, 3, prop1, sub_child);
  fail_unless (_has_child_property (child, prop1));
  fail_if (_has_child_property (clip, prop1));

  /* Step I: the clip, no longer listing it, stays silent. */
  fail_unless (vok_timeline_element_remove_child_property (child, prop1));
  // The child reports its second removal, while the clip stays at two, since it gave up this
  // property in the step before.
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

// Copies a clip with changed properties and a bound curve, pastes it further along, and requires
// the pasted clip to have equal values and the same curve, at the clip as well as at the child
// concerned.
GST_START_TEST (test_copy_paste_children_properties)
{
  vok_init ();

  VOKTimeline *timeline = vok_timeline_new_audio_video ();
  VOKLayer *layer = vok_timeline_append_layer (timeline);
  VOKClip *clip = VOK_CLIP (vok_source_clip_new_time_overlay ());
  require_set_ok (duration, clip, 50);
  fail_unless (vok_layer_add_clip (layer, clip));

  guint num_orig_props;
  GParamSpec **orig_props = vok_timeline_element_list_children_properties (VOK_TIMELINE_ELEMENT (clip),
      &num_orig_props);
  fail_unless (num_orig_props);

  vok_timeline_element_set_child_properties (VOK_TIMELINE_ELEMENT (clip), "font-desc", "Normal", "posx", 30, "posy", 50,
      "alpha", 0.1, "freq", 449.0, NULL);

  GObject *sub_child;
  GParamSpec *prop;
  // The lookup returns references to both the object and the GParamSpec, released at the end.
  // Together they identify the property, so the child that owns it can be found next.
  fail_unless (vok_timeline_element_lookup_child (VOK_TIMELINE_ELEMENT (clip), "posx", &sub_child, &prop));
  require_int_child_property (clip, prop, "posx", 30);
  VOKTrackElement *track_el = _el_with_child_prop (clip, sub_child, prop);
  fail_unless (track_el != NULL);
  require_int_child_property (track_el, prop, "posx", 30);

  /* The points stay as they are, also beyond the clip's end. */
  vok_track_element_set_auto_clamp_control_sources (track_el, FALSE);
  GSList *timed_vals = NULL;
  const GstTimedValue points[] = {{0, 20.0}, {20, 10.0}, {40, 50.0}, {200, 5.0}};
  // The list needs records that it can free, so each constant point is copied to the heap. The
  // same list is used later as the expected curve, for the old and the pasted child.
  for (const GstTimedValue &point : points) {
    GstTimedValue *value = g_new0 (GstTimedValue, 1);
    *value = point;
    timed_vals = g_slist_append (timed_vals, value);
  }
  GstControlSource *source = gst_interpolation_control_source_new ();
  g_object_set (source, "mode", GST_INTERPOLATION_MODE_CUBIC, NULL);
  fail_unless (gst_timed_value_control_source_set_from_list (GST_TIMED_VALUE_CONTROL_SOURCE (source), timed_vals));
  fail_unless (vok_track_element_set_control_source (track_el, source, "posx", "direct-absolute"));
  // The binding keeps the source from here on.
  gst_object_unref (source);
  require_timed_values (track_el, "posx", sub_child, timed_vals, GST_INTERPOLATION_MODE_CUBIC);

  // The deep form, so that children properties and bindings are taken along and not just the
  // clip's own times.
  VOKTimelineElement *copy = vok_timeline_element_copy (VOK_TIMELINE_ELEMENT (clip), TRUE);
  fail_unless (copy != NULL);
  VOKTimelineElement *pasted = vok_timeline_element_paste (copy, 30);
  fail_unless (pasted != NULL);
  gst_object_unref (copy);
  gst_object_unref (pasted);

  require_equal_children_properties (clip, pasted);

  GObject *pasted_sub_child;
  GParamSpec *found_prop;
  fail_unless (vok_timeline_element_lookup_child (pasted, "posx", &pasted_sub_child, &found_prop));
  // The same GParamSpec is found for the pasted clip because it belongs to the class, whereas the
  // object that holds the value is another one of the same type.
  fail_unless (found_prop == prop);
  g_param_spec_unref (found_prop);
  fail_unless (G_OBJECT_TYPE (pasted_sub_child) == G_OBJECT_TYPE (sub_child));
  require_int_child_property (pasted, prop, "posx", 30);

  VOKTrackElement *pasted_el = _el_with_child_prop (pasted, pasted_sub_child, prop);
  // The value was right at the clip; now the child behind it is found and compared directly, so
  // that a property attached to the wrong child would show.
  fail_unless (pasted_el != NULL);
  require_int_child_property (pasted_el, prop, "posx", 30);
  require_equal_children_properties (track_el, pasted_el);
  // All four points must be there again, including the one at 200, far beyond the clip's duration
  // of 50, and in the same mode.
  require_timed_values (pasted_el, "posx", pasted_sub_child, timed_vals, GST_INTERPOLATION_MODE_CUBIC);
  require_equal_bindings (pasted_el, track_el);

  free_children_properties (orig_props, num_orig_props);
  g_slist_free_full (timed_vals, g_free);
  g_param_spec_unref (prop);
  g_object_unref (pasted_sub_child);
  g_object_unref (sub_child);
  gst_object_unref (timeline);

  vok_deinit ();
}
GST_END_TEST;

/* A new list of timed values in the order given, each record its own. */
static GSList *
_new_timed_values (std::initializer_list<GstTimedValue> values)
{
  GSList *list = NULL;
  for (const GstTimedValue &value : values) {
    // One allocation per record, so that the list can be freed with g_free for each entry, as
    // _replace_timed_values and the test do.
    GstTimedValue *record = (GstTimedValue *) g_malloc0 (sizeof (GstTimedValue));
    record->timestamp = value.timestamp;
    record->value = value.value;
    list = g_slist_append (list, record);
  }
  return list;
}

/* Frees @list's records and the list, and builds the expected one. */
static void
_replace_timed_values (GSList **list, std::initializer_list<GstTimedValue> values)
{
  // The list must hold heap records, or be empty. The caller's pointer is then set to the new
  // list, so the old one cannot be used by mistake.
  g_slist_free_full (*list, g_free);
  *list = _new_timed_values (values);
}

// Names the test's variables directly, like the macros around it. The linear mode is part of the
// comparison, so a clamp may not change how the curve is interpolated either.
#define _require_alpha(vals) require_timed_values (video_source, "alpha", NULL, vals, GST_INTERPOLATION_MODE_LINEAR)
#define _require_xpos(vals) require_timed_values (overlay, "xpos", NULL, vals, GST_INTERPOLATION_MODE_LINEAR)

// Trims one edge to a timeline position. A start trim moves start, duration and in-points together
// and leaves the end in place; an end trim changes the duration alone.
#define _edit_clip(edge, position) \
  fail_unless (                    \
      vok_timeline_element_edit_full (VOK_TIMELINE_ELEMENT (clip), -1, VOK_EDIT_MODE_TRIM, edge, position, NULL))

// Goes through the form that reports errors, so that a refused rate stops the test here rather
// than as a puzzling difference in the curves.
#define _set_rate0(rate)                                                                                               \
  G_STMT_START                                                                                                         \
  {                                                                                                                    \
    error = NULL;                                                                                                      \
    g_value_set_double (&value, rate);                                                                                 \
    fail_unless (vok_timeline_element_set_child_property_full (VOK_TIMELINE_ELEMENT (rate0), "rate", &value, &error)); \
    fail_if (error);                                                                                                   \
    g_value_reset (&value);                                                                                            \
  }                                                                                                                    \
  G_STMT_END

// Curves on a core and on an overlay are kept clamped to the stretch of content each one plays.
// The test moves that stretch in each way there is, by in-point, trim, rate, activity, order and
// removal, and checks the end points that are calculated for the new range.
GST_START_TEST (test_children_property_bindings_with_rate_effects)
{
  VOKTimeline *timeline;
  VOKTrack *track;
  VOKLayer *layer;
  VOKClip *clip;
  VOKTrackElement *video_source, *rate0, *rate1, *overlay;
  GstControlSource *ctrl_source;
  GstControlBinding *binding;
  GSList *video_source_vals, *overlay_vals;
  GValue value = G_VALUE_INIT;
  GError *error = NULL;

  vok_init ();

  g_value_init (&value, G_TYPE_DOUBLE);

  timeline = vok_timeline_new ();
  track = VOK_TRACK (vok_video_track_new ());
  fail_unless (vok_timeline_add_track (timeline, track));
  layer = vok_timeline_append_layer (timeline);

  clip = VOK_CLIP (vok_test_clip_new ());
  // Four units from 20 to 24, with the core reading from 3. Small whole numbers are used so that
  // all ranges can be worked out by hand.
  require_set_ok (duration, clip, 4);
  require_set_ok (start, clip, 20);
  require_set_ok (inpoint, clip, 3);
  fail_unless (vok_layer_add_clip (layer, clip));

  video_source = vok_clip_find_track_element (clip, track, vok_source_get_type ());
  fail_unless (video_source);
  gst_object_unref (video_source);

  rate0 = VOK_TRACK_ELEMENT (vok_effect_new ("videorate rate=0.5"));
  rate1 = VOK_TRACK_ELEMENT (vok_effect_new ("videorate rate=4.0"));
  overlay = VOK_TRACK_ELEMENT (vok_effect_new ("textoverlay"));
  vok_track_element_set_has_internal_source (overlay, TRUE);
  require_set_ok (inpoint, overlay, 9);

  // Added at the end first, then twice at index 0, which pushes the earlier ones down. From top to
  // bottom: rate 4, overlay, rate 0.5, core. The overlay is thus played at 4 and the core at 4 *
  // 0.5 = 2.
  fail_unless (vok_clip_add_top_effect (clip, VOK_BASE_EFFECT (rate0), -1, NULL));
  fail_unless (vok_clip_add_top_effect (clip, VOK_BASE_EFFECT (overlay), 0, NULL));
  fail_unless (vok_clip_add_top_effect (clip, VOK_BASE_EFFECT (rate1), 0, NULL));

  fail_unless (vok_track_element_get_auto_clamp_control_sources (video_source));
  fail_unless (vok_track_element_get_auto_clamp_control_sources (overlay));

  /* Bound curves are clamped at once to the content each child plays: the
   * core under rates 4 and 0.5 plays 3 to 11, the overlay under rate 4
   * plays 9 to 25. */
  video_source_vals = _new_timed_values ({{1, 0.7}, {7, 1.0}, {15, 0.2}});
  ctrl_source = gst_interpolation_control_source_new ();
  g_object_set (ctrl_source, "mode", GST_INTERPOLATION_MODE_LINEAR, NULL);
  fail_unless (
      gst_timed_value_control_source_set_from_list (GST_TIMED_VALUE_CONTROL_SOURCE (ctrl_source), video_source_vals));
  fail_unless (vok_track_element_set_control_source (video_source, ctrl_source, "alpha", "direct"));
  gst_object_unref (ctrl_source);
  // The first segment rises from 0.7 at 1 to 1.0 at 7, which gives 0.8 at 3. The second falls from
  // 1.0 at 7 to 0.2 at 15, which gives 0.6 at 11. The outer points are replaced by these, and the
  // one at 7 stays.
  _replace_timed_values (&video_source_vals, {{3, 0.8}, {7, 1.0}, {11, 0.6}});
  _require_alpha (video_source_vals);

  overlay_vals = _new_timed_values ({{9, 12.0}, {17, 16.0}, {25, 8.0}});
  ctrl_source = gst_interpolation_control_source_new ();
  g_object_set (ctrl_source, "mode", GST_INTERPOLATION_MODE_LINEAR, NULL);
  fail_unless (
      gst_timed_value_control_source_set_from_list (GST_TIMED_VALUE_CONTROL_SOURCE (ctrl_source), overlay_vals));
  fail_unless (vok_track_element_set_control_source (overlay, ctrl_source, "xpos", "direct-absolute"));
  gst_object_unref (ctrl_source);
  // These points begin and end exactly on the overlay's range, so binding them changes nothing.
  _require_xpos (overlay_vals);

  /* In-points move the start of each range. */
  require_set_ok (inpoint, video_source, 5);
  // The range is now 5 to 13. Its start lies on the curve at 0.9. Its end is past the last point,
  // so the line from 1.0 at 7 to 0.6 at 11 is continued to 0.4.
  _replace_timed_values (&video_source_vals, {{5, 0.9}, {7, 1.0}, {13, 0.4}});
  _require_alpha (video_source_vals);

  require_set_ok (inpoint, overlay, 7);
  // Here the range grows at the front: the slope of 0.5 from 12 at 9 to 16 at 17 is carried back
  // to 11 at 7. At the other end 23 lies on the falling segment, at 10.
  _replace_timed_values (&overlay_vals, {{7, 11.0}, {17, 16.0}, {23, 10.0}});
  _require_xpos (overlay_vals);

  /* A start trim moves each in-point at its own rate. */
  _edit_clip (VOK_EDGE_START, 19);
  // One unit earlier on the timeline is two units of the core's content, 5 - 2 = 3, and four of
  // the overlay's, 7 - 4 = 3. The ends at 13 and 23 stay, as the clip's end has not moved.
  _replace_timed_values (&video_source_vals, {{3, 0.8}, {7, 1.0}, {13, 0.4}});
  _require_alpha (video_source_vals);
  _replace_timed_values (&overlay_vals, {{3, 9.0}, {17, 16.0}, {23, 10.0}});
  _require_xpos (overlay_vals);

  _edit_clip (VOK_EDGE_START, 20);
  // Back to the former start, and the values are the former ones: the points in between were not
  // lost, and extending and cutting a straight line cancel out.
  _replace_timed_values (&video_source_vals, {{5, 0.9}, {7, 1.0}, {13, 0.4}});
  _require_alpha (video_source_vals);
  _replace_timed_values (&overlay_vals, {{7, 11.0}, {17, 16.0}, {23, 10.0}});
  _require_xpos (overlay_vals);

  /* End trims scale by the rates: a wider range extends the last segment. */
  _edit_clip (VOK_EDGE_END, 25);
  // Five units now: the core plays up to 5 + 10 = 15 and the overlay up to 7 + 20 = 27. Both
  // falling lines are continued to these ends.
  _replace_timed_values (&video_source_vals, {{5, 0.9}, {7, 1.0}, {15, 0.2}});
  _require_alpha (video_source_vals);
  _replace_timed_values (&overlay_vals, {{7, 11.0}, {17, 16.0}, {27, 6.0}});
  _require_xpos (overlay_vals);

  _edit_clip (VOK_EDGE_END, 23);
  // Three units: 5 + 6 = 11 for the core and 7 + 12 = 19 for the overlay.
  _replace_timed_values (&video_source_vals, {{5, 0.9}, {7, 1.0}, {11, 0.6}});
  _require_alpha (video_source_vals);
  _replace_timed_values (&overlay_vals, {{7, 11.0}, {17, 16.0}, {19, 14.0}});
  _require_xpos (overlay_vals);

  /* rate0 sits below the overlay: only the core's range follows it. */
  _set_rate0 (1.0);
  // The core's rate is now 4 * 1 = 4, so three units of time play 12 of content, up to 17, where
  // the falling line has just reached 0. The overlay's expected curve is not replaced, as it must
  // not change.
  _replace_timed_values (&video_source_vals, {{5, 0.9}, {7, 1.0}, {17, 0.0}});
  _require_alpha (video_source_vals);
  _require_xpos (overlay_vals);

  _set_rate0 (0.5);
  _replace_timed_values (&video_source_vals, {{5, 0.9}, {7, 1.0}, {11, 0.6}});
  _require_alpha (video_source_vals);
  _require_xpos (overlay_vals);

  // An inactive rate effect counts as rate 1, so this gives the same curve as the rate of 1 above.
  fail_unless (vok_track_element_set_active (rate0, FALSE));
  _replace_timed_values (&video_source_vals, {{5, 0.9}, {7, 1.0}, {17, 0.0}});
  _require_alpha (video_source_vals);
  _require_xpos (overlay_vals);

  fail_unless (vok_track_element_set_active (rate0, TRUE));
  _replace_timed_values (&video_source_vals, {{5, 0.9}, {7, 1.0}, {11, 0.6}});
  _require_alpha (video_source_vals);
  _require_xpos (overlay_vals);

  /* Under rate0 the overlay plays 7 to 13: the end value lies on the line
   * to the last value, 12.5, not on the curve. */
  fail_unless (vok_clip_set_top_effect_index (clip, VOK_BASE_EFFECT (overlay), 2));
  _require_alpha (video_source_vals);
  // The new end at 13 lies before the point at 17, so that point goes. On the old curve 13 would
  // have been 14; the line from 11 at 7 to 14 at 19 gives 11 + 3 * 6 / 12 = 12.5 instead. The
  // core's range is the same, with the same two rates above it.
  _replace_timed_values (&overlay_vals, {{7, 11.0}, {13, 12.5}});
  _require_xpos (overlay_vals);

  // The clip may hold the last reference, and the effect is added back a few lines further down.
  gst_object_ref (rate0);
  fail_unless (vok_clip_remove_top_effect (clip, VOK_BASE_EFFECT (rate0), NULL));
  _replace_timed_values (&video_source_vals, {{5, 0.9}, {7, 1.0}, {17, 0.0}});
  _require_alpha (video_source_vals);
  // At rate 4 alone the overlay plays up to 19 again. With the point at 17 gone, the line through
  // 12.5 at 13 is continued to 14.
  _replace_timed_values (&overlay_vals, {{7, 11.0}, {19, 14.0}});
  _require_xpos (overlay_vals);

  /* Adding it back restores the ranges, not the values the clamps removed. */
  fail_unless (vok_clip_add_top_effect (clip, VOK_BASE_EFFECT (rate0), 2, NULL));
  gst_object_unref (rate0);
  // At index 2 the effect is below the overlay again: the core goes back to 11, while the overlay
  // keeps its end at 19.
  _replace_timed_values (&video_source_vals, {{5, 0.9}, {7, 1.0}, {11, 0.6}});
  _require_alpha (video_source_vals);
  _require_xpos (overlay_vals);

  require_set_ok (inpoint, video_source, 7);
  // The new start falls on the existing point at 7, which becomes the first one. The end moves
  // with it to 7 + 6 = 13.
  _replace_timed_values (&video_source_vals, {{7, 1.0}, {13, 0.4}});
  _require_alpha (video_source_vals);

  /* A value set on a bound source stays as set. */
  binding = vok_track_element_get_control_binding (overlay, "xpos");
  fail_unless (binding);
  // Returns a new reference to the source that is bound, and the value is put into it directly,
  // behind the element's back.
  g_object_get (binding, "control-source", &ctrl_source, NULL);
  fail_unless (gst_timed_value_control_source_set (GST_TIMED_VALUE_CONTROL_SOURCE (ctrl_source), 11, 5.0));
  gst_object_unref (ctrl_source);
  _replace_timed_values (&overlay_vals, {{7, 11.0}, {11, 5.0}, {19, 14.0}});
  _require_xpos (overlay_vals);

  /* A value exactly at the new end keeps its value. */
  _edit_clip (VOK_EDGE_END, 21);
  // One unit is left: the core plays 7 to 9 and the line from 1.0 at 7 to 0.4 at 13 gives 0.8
  // there.
  _replace_timed_values (&video_source_vals, {{7, 1.0}, {9, 0.8}});
  _require_alpha (video_source_vals);
  // The overlay's range ends at 7 + 4 = 11, where the point set by hand already sits. It stays 5.0
  // and the one at 19 is dropped.
  _replace_timed_values (&overlay_vals, {{7, 11.0}, {11, 5.0}});
  _require_xpos (overlay_vals);

  g_slist_free_full (video_source_vals, g_free);
  g_slist_free_full (overlay_vals, g_free);
  gst_object_unref (timeline);
  g_value_unset (&value);

  vok_deinit ();
}
GST_END_TEST;

// A clip that a layer turns away must come back as it was, without any children made during the
// attempt. The same clip must be accepted once the place is free.
GST_START_TEST (test_unchanged_after_layer_add_failure)
{
  GList *found;
  VOKTrackElement *effect, *source;
  VOKTimeline *timeline;
  VOKLayer *layer;
  VOKClip *clip0, *clip1;

  vok_init ();

  timeline = vok_timeline_new ();
  layer = vok_timeline_append_layer (timeline);
  fail_unless (vok_timeline_add_track (timeline, VOK_TRACK (vok_video_track_new ())));
  fail_unless (vok_timeline_add_track (timeline, VOK_TRACK (vok_video_track_new ())));

  clip0 = VOK_CLIP (vok_test_clip_new ());
  clip1 = VOK_CLIP (vok_test_clip_new ());

  // The clips go in and out of the layer and are refused by it, so the test keeps a reference of
  // its own to each throughout.
  gst_object_ref (clip0);
  gst_object_ref (clip1);

  require_set_ok (start, clip0, 0);
  require_set_ok (duration, clip0, 10);
  require_set_ok (start, clip1, 0);
  require_set_ok (duration, clip1, 10);

  effect = VOK_TRACK_ELEMENT (vok_effect_new ("agingtv"));
  fail_unless (vok_container_add (VOK_CONTAINER (clip1), VOK_TIMELINE_ELEMENT (effect)));

  // Outside a layer a clip has no cores; the second clip has just the effect added by hand.
  require_num_children (clip0, 0);
  require_num_children (clip1, 1);

  fail_unless (vok_layer_add_clip (layer, clip0));

  // Two video tracks give two cores.
  require_num_children (clip0, 2);
  require_num_children (clip1, 1);

  fail_unless (VOK_CONTAINER_CHILDREN (clip1)->data == effect);

  /* addition should fail since sources would fully overlap */
  fail_if (vok_layer_add_clip (layer, clip1));

  /* children should be the same */
  require_num_children (clip0, 2);
  // The refused clip would have needed two cores and a second effect. None of them may remain, and
  // the one child must be the same effect as before.
  require_num_children (clip1, 1);

  fail_unless (VOK_CONTAINER_CHILDREN (clip1)->data == effect);

  /* should be able to add now */
  fail_unless (vok_layer_remove_clip (layer, clip0));

  // The clip that left keeps its cores, although they are out of their tracks.
  require_num_children (clip0, 2);
  require_num_children (clip1, 1);

  fail_unless (vok_layer_add_clip (layer, clip1));

  require_num_children (clip0, 2);
  // Two cores and, as an effect is needed in either track, the first effect and a copy of it.
  require_num_children (clip1, 4);

  /* should have another copy of the effect */
  found = vok_clip_find_track_elements (clip1, NULL, VOK_TRACK_TYPE_VIDEO, VOK_TYPE_VIDEO_SOURCE);
  fail_unless_equals_int (g_list_length (found), 2);
  g_list_free_full (found, gst_object_unref);

  found = vok_clip_find_track_elements (clip1, NULL, VOK_TRACK_TYPE_VIDEO, VOK_TYPE_EFFECT);
  fail_unless_equals_int (g_list_length (found), 2);
  g_list_free_full (found, gst_object_unref);

  /* similarly cannot add clip0 back, and children should not change */
  /* remove the extra source */
  fail_unless (
      vok_container_remove (VOK_CONTAINER (clip0), VOK_TIMELINE_ELEMENT (VOK_CONTAINER_CHILDREN (clip0)->data)));
  require_num_children (clip0, 1);
  require_num_children (clip1, 4);

  // The first clip is left with a single core where the layer would want two. If the refused
  // attempt made up for the missing one, the count after it would tell.
  source = VOK_TRACK_ELEMENT (VOK_CONTAINER_CHILDREN (clip0)->data);

  fail_if (vok_layer_add_clip (layer, clip0));

  /* children should be the same */
  require_num_children (clip0, 1);
  require_num_children (clip1, 4);

  fail_unless (VOK_CONTAINER_CHILDREN (clip0)->data == source);

  // Both references taken at the top, on the clip in the layer and the one outside it.
  gst_object_unref (clip0);
  gst_object_unref (clip1);
  gst_object_unref (timeline);

  vok_deinit ();
}
GST_END_TEST;
// Converts between timeline times, the content times of the children and source frames. From the
// clip's start, a time T on the timeline lies at in-point + (T - start) * rate in a child's
// content, where the rate is the product of the time effects above that child. The conversions
// reach beyond the clip's edges as long as the result is not negative.
GST_START_TEST (test_convert_time)
{
  VOKAsset *asset;
  VOKTimeline *timeline;
  VOKTrack *track0, *track1;
  VOKLayer *layer;
  VOKClip *clip;
  VOKTrackElement *source0, *source1, *rate0, *rate1, *rate2, *overlay;
  GValue val = G_VALUE_INIT;
  GError *error = NULL;

  vok_init ();

  asset = vok_asset_request (vok_test_clip_get_type (), "framerate=30/1, max-duration=93.0", NULL);
  fail_unless (asset != NULL);

  timeline = vok_timeline_new ();
  track0 = VOK_TRACK (vok_video_track_new ());
  track1 = VOK_TRACK (vok_video_track_new ());
  fail_unless (vok_timeline_add_track (timeline, track0));
  fail_unless (vok_timeline_add_track (timeline, track1));
  layer = vok_timeline_append_layer (timeline);

  clip = VOK_CLIP (
      vok_layer_add_asset (layer, asset, 20 * GST_SECOND, 13 * GST_SECOND, 10 * GST_SECOND, VOK_TRACK_TYPE_VIDEO));
  fail_unless (clip != NULL);
  require_element_times_max (clip, 20 * GST_SECOND, 13 * GST_SECOND, 10 * GST_SECOND, 93 * GST_SECOND);

  // These references are kept for the whole test and released at its end.
  source0 = vok_clip_find_track_element (clip, track0, vok_video_test_source_get_type ());
  source1 = vok_clip_find_track_element (clip, track1, vok_video_test_source_get_type ());

  rate0 = VOK_TRACK_ELEMENT (vok_effect_new ("videorate"));
  rate1 = VOK_TRACK_ELEMENT (vok_effect_new ("videorate"));
  rate2 = VOK_TRACK_ELEMENT (vok_effect_new ("videorate"));
  overlay = VOK_TRACK_ELEMENT (vok_effect_new ("textoverlay"));

  vok_track_element_set_has_internal_source (overlay, TRUE);
  require_set_ok (inpoint, overlay, 7 * GST_SECOND);
  require_set_ok (max_duration, overlay, 50 * GST_SECOND);

  // Both tracks are video tracks, so the effects are put into the intended one by hand before they
  // join the clip.
  fail_unless (vok_track_add_element (track0, rate0));
  fail_unless (vok_track_add_element (track1, rate1));
  fail_unless (vok_track_add_element (track1, rate2));
  fail_unless (vok_track_add_element (track1, overlay));

  fail_unless (vok_container_add (VOK_CONTAINER (clip), VOK_TIMELINE_ELEMENT (rate0)));
  // The order of adding gives the order from top to bottom in the second track: this rate effect,
  // the overlay, the other rate effect, the core. The overlay is subject to the first of these
  // alone, the core to both.
  fail_unless (vok_container_add (VOK_CONTAINER (clip), VOK_TIMELINE_ELEMENT (rate2)));
  fail_unless (vok_container_add (VOK_CONTAINER (clip), VOK_TIMELINE_ELEMENT (overlay)));
  fail_unless (vok_container_add (VOK_CONTAINER (clip), VOK_TIMELINE_ELEMENT (rate1)));

  g_value_init (&val, G_TYPE_DOUBLE);
  require_rate (rate0, "rate", val, 1.0);
  require_rate (rate1, "rate", val, 1.0);
  require_rate (rate2, "rate", val, 1.0);

  // First round with all rates at 1. The clip's start at 20 s corresponds to each child's own
  // in-point: 13 s for the cores and 7 s for the overlay.
  require_internal_to_timeline (clip, source0, 13 * GST_SECOND, 20 * GST_SECOND);
  require_internal_to_timeline (clip, source1, 13 * GST_SECOND, 20 * GST_SECOND);
  require_internal_to_timeline (clip, overlay, 7 * GST_SECOND, 20 * GST_SECOND);
  // At 30 frames per second, frame 390 is 390 / 30 = 13 s of content.
  require_frame_to_timeline (clip, 390, 20 * GST_SECOND);
  require_timeline_to_internal (clip, source0, 20 * GST_SECOND, 13 * GST_SECOND);
  require_timeline_to_internal (clip, source1, 20 * GST_SECOND, 13 * GST_SECOND);
  require_timeline_to_internal (clip, overlay, 20 * GST_SECOND, 7 * GST_SECOND);
  require_internal_to_timeline (clip, source0, 18 * GST_SECOND, 25 * GST_SECOND);
  require_internal_to_timeline (clip, source1, 18 * GST_SECOND, 25 * GST_SECOND);
  require_internal_to_timeline (clip, overlay, 12 * GST_SECOND, 25 * GST_SECOND);
  require_frame_to_timeline (clip, 540, 25 * GST_SECOND);
  require_timeline_to_internal (clip, source0, 25 * GST_SECOND, 18 * GST_SECOND);
  require_timeline_to_internal (clip, source1, 25 * GST_SECOND, 18 * GST_SECOND);
  require_timeline_to_internal (clip, overlay, 25 * GST_SECOND, 12 * GST_SECOND);
  require_internal_to_timeline (clip, source0, 23 * GST_SECOND, 30 * GST_SECOND);
  require_internal_to_timeline (clip, source1, 23 * GST_SECOND, 30 * GST_SECOND);
  require_internal_to_timeline (clip, overlay, 17 * GST_SECOND, 30 * GST_SECOND);
  require_frame_to_timeline (clip, 690, 30 * GST_SECOND);
  require_timeline_to_internal (clip, source0, 30 * GST_SECOND, 23 * GST_SECOND);
  require_timeline_to_internal (clip, source1, 30 * GST_SECOND, 23 * GST_SECOND);
  require_timeline_to_internal (clip, overlay, 30 * GST_SECOND, 17 * GST_SECOND);
  // A hundred seconds past the clip's end, and far past the 93 s of content. Neither the duration
  // nor the max-duration bounds a conversion.
  require_internal_to_timeline (clip, source0, 123 * GST_SECOND, 130 * GST_SECOND);
  require_internal_to_timeline (clip, source1, 123 * GST_SECOND, 130 * GST_SECOND);
  require_internal_to_timeline (clip, overlay, 117 * GST_SECOND, 130 * GST_SECOND);
  require_frame_to_timeline (clip, 3690, 130 * GST_SECOND);
  require_timeline_to_internal (clip, source0, 130 * GST_SECOND, 123 * GST_SECOND);
  require_timeline_to_internal (clip, source1, 130 * GST_SECOND, 123 * GST_SECOND);
  require_timeline_to_internal (clip, overlay, 130 * GST_SECOND, 117 * GST_SECOND);
  // Five seconds ahead of the clip works as well, as both times are still positive.
  require_internal_to_timeline (clip, source0, 8 * GST_SECOND, 15 * GST_SECOND);
  require_internal_to_timeline (clip, source1, 8 * GST_SECOND, 15 * GST_SECOND);
  require_internal_to_timeline (clip, overlay, 2 * GST_SECOND, 15 * GST_SECOND);
  require_frame_to_timeline (clip, 240, 15 * GST_SECOND);
  require_timeline_to_internal (clip, source0, 15 * GST_SECOND, 8 * GST_SECOND);
  require_timeline_to_internal (clip, source1, 15 * GST_SECOND, 8 * GST_SECOND);
  require_timeline_to_internal (clip, overlay, 15 * GST_SECOND, 2 * GST_SECOND);
  require_timeline_to_internal (clip, source0, 10 * GST_SECOND, 3 * GST_SECOND);
  require_timeline_to_internal (clip, source1, 10 * GST_SECOND, 3 * GST_SECOND);
  // Ten seconds before the start, the cores would be at 3 s, but the overlay at 7 - 10 = -3 s,
  // which cannot be expressed.
  require_timeline_to_internal_none (clip, overlay, 10 * GST_SECOND);
  require_timeline_to_internal_none (clip, source0, 5 * GST_SECOND);
  require_timeline_to_internal_none (clip, source1, 5 * GST_SECOND);
  require_timeline_to_internal_none (clip, overlay, 5 * GST_SECOND);

  /* Start moves: the cores' times fall before 0 first. */
  require_set_ok (start, clip, 10 * GST_SECOND);
  // With the start at 10 s, content time 2 s lies 11 s before the in-point and so at -1 s. The
  // overlay's in-point is smaller, which puts the same 2 s at 10 - 5 = 5 s.
  require_internal_to_timeline_none (clip, source0, 2 * GST_SECOND);
  require_internal_to_timeline_none (clip, source1, 2 * GST_SECOND);
  require_internal_to_timeline (clip, overlay, 2 * GST_SECOND, 5 * GST_SECOND);
  // Frame 60 is at 2 s and fails like the cores, but with the error for frames.
  require_frame_to_timeline_none (clip, 60);

  require_set_ok (start, clip, 6 * GST_SECOND);
  require_internal_to_timeline_none (clip, source0, 6 * GST_SECOND);
  require_internal_to_timeline_none (clip, source1, 6 * GST_SECOND);
  // Even content time 0 of the overlay is 7 s before the clip, one more than the 6 s there are.
  require_internal_to_timeline_none (clip, overlay, 0);
  require_frame_to_timeline_none (clip, 180);

  require_set_ok (start, clip, 20 * GST_SECOND);

  /* Rates: source1's limit comes down to exactly the clip's duration. */
  require_set_rate (rate0, "rate", val, 0.5);
  // The second core will run at 2 * 4 = 8. Its content then lasts (93 - 13) / 8 = 10 s, just the
  // clip's duration, so the times checked below are unchanged. The overlay at rate 4 has (50 - 7)
  // / 4 = 10.75 s.
  require_set_rate (rate1, "rate", val, 2.0);
  require_set_rate (rate2, "rate", val, 4.0);
  require_element_times_max (clip, 20 * GST_SECOND, 13 * GST_SECOND, 10 * GST_SECOND, 93 * GST_SECOND);

  // The in-point still falls on the start whatever the rate, since nothing has been played at that
  // moment.
  require_internal_to_timeline (clip, source0, 13 * GST_SECOND, 20 * GST_SECOND);
  require_internal_to_timeline (clip, source1, 13 * GST_SECOND, 20 * GST_SECOND);
  require_internal_to_timeline (clip, overlay, 7 * GST_SECOND, 20 * GST_SECOND);
  require_timeline_to_internal (clip, source0, 20 * GST_SECOND, 13 * GST_SECOND);
  require_timeline_to_internal (clip, source1, 20 * GST_SECOND, 13 * GST_SECOND);
  require_timeline_to_internal (clip, overlay, 20 * GST_SECOND, 7 * GST_SECOND);
  // Five seconds into the clip: 13 + 5 * 0.5 = 15.5, 13 + 5 * 8 = 53 and, for the overlay, 7 + 5 *
  // 4 = 27. Frames are not converted in this round, where the two cores run at different rates.
  require_internal_to_timeline (clip, source0, (GstClockTime) (15.5 * GST_SECOND), 25 * GST_SECOND);
  require_internal_to_timeline (clip, source1, 53 * GST_SECOND, 25 * GST_SECOND);
  require_internal_to_timeline (clip, overlay, 27 * GST_SECOND, 25 * GST_SECOND);
  require_timeline_to_internal (clip, source0, 25 * GST_SECOND, (GstClockTime) (15.5 * GST_SECOND));
  require_timeline_to_internal (clip, source1, 25 * GST_SECOND, 53 * GST_SECOND);
  require_timeline_to_internal (clip, overlay, 25 * GST_SECOND, 27 * GST_SECOND);
  require_internal_to_timeline (clip, source0, 18 * GST_SECOND, 30 * GST_SECOND);
  // The clip's end meets the end of the second core's content at 93 s.
  require_internal_to_timeline (clip, source1, 93 * GST_SECOND, 30 * GST_SECOND);
  require_internal_to_timeline (clip, overlay, 47 * GST_SECOND, 30 * GST_SECOND);
  require_timeline_to_internal (clip, source0, 30 * GST_SECOND, 18 * GST_SECOND);
  require_timeline_to_internal (clip, source1, 30 * GST_SECOND, 93 * GST_SECOND);
  require_timeline_to_internal (clip, overlay, 30 * GST_SECOND, 47 * GST_SECOND);
  // 110 s after the start: 13 + 55, 13 + 880 and 7 + 440.
  require_internal_to_timeline (clip, source0, 68 * GST_SECOND, 130 * GST_SECOND);
  require_internal_to_timeline (clip, source1, 893 * GST_SECOND, 130 * GST_SECOND);
  require_internal_to_timeline (clip, overlay, 447 * GST_SECOND, 130 * GST_SECOND);
  require_timeline_to_internal (clip, source0, 130 * GST_SECOND, 68 * GST_SECOND);
  require_timeline_to_internal (clip, source1, 130 * GST_SECOND, 893 * GST_SECOND);
  require_timeline_to_internal (clip, overlay, 130 * GST_SECOND, 447 * GST_SECOND);
  // One second before the start: half a second back for the first core, eight for the second and
  // four for the overlay.
  require_internal_to_timeline (clip, source0, (GstClockTime) (12.5 * GST_SECOND), 19 * GST_SECOND);
  require_internal_to_timeline (clip, source1, 5 * GST_SECOND, 19 * GST_SECOND);
  require_internal_to_timeline (clip, overlay, 3 * GST_SECOND, 19 * GST_SECOND);
  require_timeline_to_internal (clip, source0, 19 * GST_SECOND, (GstClockTime) (12.5 * GST_SECOND));
  require_timeline_to_internal (clip, source1, 19 * GST_SECOND, 5 * GST_SECOND);
  require_timeline_to_internal (clip, overlay, 19 * GST_SECOND, 3 * GST_SECOND);
  require_internal_to_timeline (clip, source0, 12 * GST_SECOND, 18 * GST_SECOND);
  require_timeline_to_internal (clip, source0, 18 * GST_SECOND, 12 * GST_SECOND);
  // Two seconds before the start is 16 s back for the second core, to -3 s, and 8 s back for the
  // overlay, to -1 s. The slow first core can still go there.
  require_timeline_to_internal_none (clip, source1, 18 * GST_SECOND);
  require_timeline_to_internal_none (clip, overlay, 18 * GST_SECOND);

  require_set_ok (inpoint, overlay, 8 * GST_SECOND);
  // With an in-point of 8 s the overlay arrives at exactly 0, which is a valid time and not an
  // error.
  require_internal_to_timeline (clip, overlay, 0, 18 * GST_SECOND);
  require_timeline_to_internal (clip, overlay, 18 * GST_SECOND, 0);

  require_set_ok (inpoint, overlay, 7 * GST_SECOND);
  // 15 s before the start the first core has gone back just 7.5 s, to 5.5 s.
  require_internal_to_timeline (clip, source0, (GstClockTime) (5.5 * GST_SECOND), 5 * GST_SECOND);
  require_timeline_to_internal (clip, source0, 5 * GST_SECOND, (GstClockTime) (5.5 * GST_SECOND));
  require_timeline_to_internal_none (clip, source1, 5 * GST_SECOND);
  require_timeline_to_internal_none (clip, overlay, 5 * GST_SECOND);
  // The start of the timeline itself: 20 s back at half speed leaves 3 s. Content before that,
  // such as 2 s below, has no place on the timeline.
  require_internal_to_timeline (clip, source0, 3 * GST_SECOND, 0);
  require_timeline_to_internal (clip, source0, 0, 3 * GST_SECOND);
  require_timeline_to_internal_none (clip, source1, 5 * GST_SECOND);
  require_timeline_to_internal_none (clip, overlay, 5 * GST_SECOND);
  require_internal_to_timeline_none (clip, source0, 2 * GST_SECOND);

  /* A lowered rate: both cores now run at 0.5, the overlay at 0.25. */
  require_set_rate (rate2, "rate", val, 0.25);
  require_element_times_max (clip, 20 * GST_SECOND, 13 * GST_SECOND, 10 * GST_SECOND, 93 * GST_SECOND);

  require_internal_to_timeline (clip, source0, 13 * GST_SECOND, 20 * GST_SECOND);
  require_internal_to_timeline (clip, source1, 13 * GST_SECOND, 20 * GST_SECOND);
  require_internal_to_timeline (clip, overlay, 7 * GST_SECOND, 20 * GST_SECOND);
  // Both cores have the same rate again, 0.5 and 2 * 0.25, and the frames are converted once more.
  require_frame_to_timeline (clip, 390, 20 * GST_SECOND);
  require_timeline_to_internal (clip, source0, 20 * GST_SECOND, 13 * GST_SECOND);
  require_timeline_to_internal (clip, source1, 20 * GST_SECOND, 13 * GST_SECOND);
  require_timeline_to_internal (clip, overlay, 20 * GST_SECOND, 7 * GST_SECOND);
  // Five seconds in: 2.5 s of content for the cores and 1.25 s for the overlay. Frame 465 is at
  // 15.5 s and agrees with the cores.
  require_internal_to_timeline (clip, source0, (GstClockTime) (15.5 * GST_SECOND), 25 * GST_SECOND);
  require_internal_to_timeline (clip, source1, (GstClockTime) (15.5 * GST_SECOND), 25 * GST_SECOND);
  require_internal_to_timeline (clip, overlay, (GstClockTime) (8.25 * GST_SECOND), 25 * GST_SECOND);
  require_frame_to_timeline (clip, 465, 25 * GST_SECOND);
  require_timeline_to_internal (clip, source0, 25 * GST_SECOND, (GstClockTime) (15.5 * GST_SECOND));
  require_timeline_to_internal (clip, source1, 25 * GST_SECOND, (GstClockTime) (15.5 * GST_SECOND));
  require_timeline_to_internal (clip, overlay, 25 * GST_SECOND, (GstClockTime) (8.25 * GST_SECOND));
  require_internal_to_timeline (clip, source0, 18 * GST_SECOND, 30 * GST_SECOND);
  require_internal_to_timeline (clip, source1, 18 * GST_SECOND, 30 * GST_SECOND);
  require_internal_to_timeline (clip, overlay, (GstClockTime) (9.5 * GST_SECOND), 30 * GST_SECOND);
  require_frame_to_timeline (clip, 540, 30 * GST_SECOND);
  require_timeline_to_internal (clip, source0, 30 * GST_SECOND, 18 * GST_SECOND);
  require_timeline_to_internal (clip, source1, 30 * GST_SECOND, 18 * GST_SECOND);
  require_timeline_to_internal (clip, overlay, 30 * GST_SECOND, (GstClockTime) (9.5 * GST_SECOND));
  // 110 s after the start: 13 + 55 = 68 for the cores, frame 2040, and 7 + 27.5 = 34.5 for the
  // overlay.
  require_internal_to_timeline (clip, source0, 68 * GST_SECOND, 130 * GST_SECOND);
  require_internal_to_timeline (clip, source1, 68 * GST_SECOND, 130 * GST_SECOND);
  require_internal_to_timeline (clip, overlay, (GstClockTime) (34.5 * GST_SECOND), 130 * GST_SECOND);
  require_frame_to_timeline (clip, 2040, 130 * GST_SECOND);
  require_timeline_to_internal (clip, source0, 130 * GST_SECOND, 68 * GST_SECOND);
  require_timeline_to_internal (clip, source1, 130 * GST_SECOND, 68 * GST_SECOND);
  require_timeline_to_internal (clip, overlay, 130 * GST_SECOND, (GstClockTime) (34.5 * GST_SECOND));
  require_internal_to_timeline (clip, source0, (GstClockTime) (10.5 * GST_SECOND), 15 * GST_SECOND);
  require_internal_to_timeline (clip, source1, (GstClockTime) (10.5 * GST_SECOND), 15 * GST_SECOND);
  require_internal_to_timeline (clip, overlay, (GstClockTime) (5.75 * GST_SECOND), 15 * GST_SECOND);
  require_frame_to_timeline (clip, 315, 15 * GST_SECOND);
  require_timeline_to_internal (clip, source0, 15 * GST_SECOND, (GstClockTime) (10.5 * GST_SECOND));
  require_timeline_to_internal (clip, source1, 15 * GST_SECOND, (GstClockTime) (10.5 * GST_SECOND));
  require_timeline_to_internal (clip, overlay, 15 * GST_SECOND, (GstClockTime) (5.75 * GST_SECOND));
  require_internal_to_timeline (clip, source0, 3 * GST_SECOND, 0);
  require_internal_to_timeline (clip, source1, 3 * GST_SECOND, 0);
  // At the start of the timeline the overlay has gone back 20 * 0.25 = 5 s, from 7 to 2, and the
  // cores 10 s, from 13 to 3.
  require_internal_to_timeline (clip, overlay, 2 * GST_SECOND, 0);
  require_frame_to_timeline (clip, 90, 0);
  require_timeline_to_internal (clip, source0, 0, 3 * GST_SECOND);
  require_timeline_to_internal (clip, source1, 0, 3 * GST_SECOND);
  require_timeline_to_internal (clip, overlay, 0, 2 * GST_SECOND);
  require_internal_to_timeline_none (clip, source0, 2 * GST_SECOND);
  require_internal_to_timeline_none (clip, source1, 2 * GST_SECOND);
  require_internal_to_timeline_none (clip, overlay, 1 * GST_SECOND);
  // Frame 90 is at 3 s and falls on time 0 exactly; one frame less is already before it.
  require_frame_to_timeline_none (clip, 89);

  require_set_ok (start, clip, 30 * GST_SECOND);
  require_timeline_to_internal (clip, source0, 10 * GST_SECOND, 3 * GST_SECOND);
  require_timeline_to_internal (clip, source1, 10 * GST_SECOND, 3 * GST_SECOND);
  require_timeline_to_internal (clip, overlay, 10 * GST_SECOND, 2 * GST_SECOND);
  // With the clip at 30 s, both limits can be reached from the timeline side: the cores arrive at
  // 0 after 26 s at half speed, and the overlay after 28 s at a quarter. One second earlier each
  // of them fails.
  require_timeline_to_internal (clip, source0, 4 * GST_SECOND, 0);
  require_timeline_to_internal (clip, source1, 4 * GST_SECOND, 0);
  require_timeline_to_internal (clip, overlay, 2 * GST_SECOND, 0);
  require_timeline_to_internal_none (clip, source0, 3 * GST_SECOND);
  require_timeline_to_internal_none (clip, source1, 3 * GST_SECOND);
  require_timeline_to_internal_none (clip, overlay, 1 * GST_SECOND);

  g_value_unset (&val);
  gst_object_unref (source0);
  gst_object_unref (source1);
  gst_object_unref (asset);
  gst_object_unref (timeline);

  vok_deinit ();
}
GST_END_TEST;

// Registers all tests in one case and runs them. No set-up routine is attached, because each test
// calls vok_init and vok_deinit itself.
int
main (int argc, char **argv)
{
  gst_check_init (&argc, &argv);

  Suite *s = suite_create ("vok-clip");
  TCase *tc_chain = tcase_create ("clip");
  suite_add_tcase (s, tc_chain);

  // A test defined above runs only if it is also listed here.
  tcase_add_test (tc_chain, test_object_properties);
  tcase_add_test (tc_chain, test_split_object);
  tcase_add_test (tc_chain, test_split_ordering);
  tcase_add_test (tc_chain, test_split_direct_bindings);
  tcase_add_test (tc_chain, test_split_direct_absolute_bindings);
  tcase_add_test (tc_chain, test_split_with_auto_transitions);
  tcase_add_test (tc_chain, test_clip_group_ungroup);
  tcase_add_test (tc_chain, test_clip_can_group);
  tcase_add_test (tc_chain, test_adding_children_to_track);
  tcase_add_test (tc_chain, test_clip_refcount_remove_child);
  tcase_add_test (tc_chain, test_clip_find_track_element);
  tcase_add_test (tc_chain, test_effects_priorities);
  tcase_add_test (tc_chain, test_children_time_setters);
  tcase_add_test (tc_chain, test_not_enough_internal_content_for_core);
  tcase_add_test (tc_chain, test_can_add_effect);
  tcase_add_test (tc_chain, test_children_active);
  tcase_add_test (tc_chain, test_children_inpoint);
  tcase_add_test (tc_chain, test_children_max_duration);
  tcase_add_test (tc_chain, test_duration_limit);
  tcase_add_test (tc_chain, test_can_set_duration_limit);
  tcase_add_test (tc_chain, test_rate_effects_duration_limit);
  tcase_add_test (tc_chain, test_children_properties_contain);
  tcase_add_test (tc_chain, test_children_properties_change);
  tcase_add_test (tc_chain, test_copy_paste_children_properties);
  tcase_add_test (tc_chain, test_children_property_bindings_with_rate_effects);
  tcase_add_test (tc_chain, test_unchanged_after_layer_add_failure);
  tcase_add_test (tc_chain, test_convert_time);

  // The result becomes the exit status, so a run without failures ends with 0.
  return gst_check_run_suite (s, "vok", "tests/check/vok/clip");
}
