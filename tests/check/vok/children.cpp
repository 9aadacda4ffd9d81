/* Children properties, control bindings and automatic transitions at their
 * edges: clamped curves, copies' own curves, refusals that leave no trace, flags switched off,
 * notifications relayed only for the properties an element lists, and
 * content made when first read as if made at once. */
#include "test-utils.h"

#include <functional>
#include <initializer_list>
#include <vector>

/* Timed values of @source as "time:value" pairs separated by spaces. */
static gchar *
_timed_values_text (GstTimedValueControlSource *source)
{
  // Starts as an empty string, not NULL, so a curve with no values gives "" and can still be
  // compared with g_str_equal ().
  GString *text = g_string_new (NULL);
  // The list container belongs to the caller but the values in it stay with the source, which is
  // why g_list_free () is used below without a free function for the items.
  GList *values = gst_timed_value_control_source_get_all (source);
  for (GList *l = values; l; l = l->next) {
    GstTimedValue *value = (GstTimedValue *) l->data;
    // The separator depends on text->len, so the first pair gets no leading space. %g keeps six
    // significant digits: 0.25 prints as "0.25" and 1.0 as "1", and tiny rounding errors from
    // interpolation do not reach the exact string comparisons.
    g_string_append_printf (text, "%s%" G_GUINT64_FORMAT ":%g", text->len ? " " : "", value->timestamp, value->value);
  }
  g_list_free (values);
  // FALSE hands the characters over to the caller, who frees them with g_free ().
  return g_string_free (text, FALSE);
}

// Each case binds a fresh line from 0:0 to 20:1, a slope of 0.05 per unit of time, to a clip of
// in-point 0 and duration 20. It then changes the clip's times and compares the stored values.
// With the clamp on, the curve should end up with values exactly at the in-point and at in-point
// plus duration.
GST_START_TEST (test_auto_clamp_control_sources)
{
  // Worked from the slope of 0.05: content 5 to 15 gives 5 * 0.05 = 0.25 and 15 * 0.05 = 0.75.
  // Content 0 to 30 replaces the value at 20 by one at 30, 30 * 0.05 = 1.5. With the clamp off the
  // two original values stay, though the content in use is only 5 to 10.
  const struct {
    gboolean clamp;
    GstClockTime inpoint, duration;
    const gchar *expected;
  } cases[] = {
      {TRUE, 0, 5, "0:0 5:0.25"},
      {TRUE, 5, 10, "5:0.25 15:0.75"},
      /* Past the last value the last segment goes on. */
      {TRUE, 0, 30, "0:0 30:1.5"},
      {FALSE, 5, 5, "0:0 20:1"},
  };

  vok_init ();

  for (const auto &c : cases) {
    VOKTimeline *timeline = vok_timeline_new_audio_video ();
    VOKLayer *layer = vok_timeline_append_layer (timeline);
    VOKAsset *asset = vok_asset_request (VOK_TYPE_TEST_CLIP, NULL, NULL);
    VOKClip *clip = vok_layer_add_asset (layer, asset, 0, 0, 20, VOK_TRACK_TYPE_VIDEO);
    // The clip is made for video tracks only, so the first child is its video source. The pointer
    // is borrowed from the clip's list and is not unreffed.
    VOKTrackElement *source = VOK_TRACK_ELEMENT (VOK_CONTAINER_CHILDREN (clip)->data);
    GstControlSource *curve = gst_interpolation_control_source_new ();
    // Linear mode is what makes the expected edge values computable by hand; the mode must be set
    // before the clamp asks the curve for a value between or beyond its points.
    g_object_set (curve, "mode", GST_INTERPOLATION_MODE_LINEAR, NULL);
    gst_timed_value_control_source_set (GST_TIMED_VALUE_CONTROL_SOURCE (curve), 0, 0.0);
    gst_timed_value_control_source_set (GST_TIMED_VALUE_CONTROL_SOURCE (curve), 20, 1.0);
    // Clamping is on by default. Checking that before setting the case's flag also covers the
    // tests below that rely on the default without setting it.
    fail_unless (vok_track_element_get_auto_clamp_control_sources (source));
    vok_track_element_set_auto_clamp_control_sources (source, c.clamp);
    fail_unless (vok_track_element_set_control_source (source, curve, "alpha", "direct"));

    // The in-point goes first, so the second case passes through content 5 to 25 with an end value
    // of 25:1.25 before the duration brings it to 5 to 15. Both steps stay on the same line, so
    // the intermediate clamp does not alter the final 0.75.
    require_set_ok (inpoint, clip, c.inpoint);
    require_set_ok (duration, clip, c.duration);
    // The values are read from the curve created here, not from the binding, so this also shows
    // that the element edits the bound source itself rather than a private copy.
    gchar *text = _timed_values_text (GST_TIMED_VALUE_CONTROL_SOURCE (curve));
    fail_unless (g_str_equal (text, c.expected),
        "clamp %d to %" G_GUINT64_FORMAT "+%" G_GUINT64_FORMAT " gave \"%s\" rather than \"%s\"", c.clamp, c.inpoint,
        c.duration, text, c.expected);
    g_free (text);

    // The test's own reference to the curve is kept until here because the curve is read after the
    // clip was changed.
    gst_object_unref (curve);
    gst_object_unref (asset);
    gst_object_unref (timeline);
  }

  vok_deinit ();
}
GST_END_TEST;

// Tally of the three GstTimedValueControlSource signals; its address is the user data of the
// callbacks below, so it must outlive their connections.
struct CurveSignals {
  gint added, changed, removed;
};

static void
_value_added_cb (GstTimedValueControlSource *source, GstControlPoint *point, CurveSignals *signals)
{
  signals->added++;
}

static void
_value_changed_cb (GstTimedValueControlSource *source, GstControlPoint *point, CurveSignals *signals)
{
  signals->changed++;
}

static void
_value_removed_cb (GstTimedValueControlSource *source, GstControlPoint *point, CurveSignals *signals)
{
  signals->removed++;
}

/* A clamp touches only the values that change, each once, and only when
 * the content in use changes: a value set on the bound source in between
 * stays as set. */
GST_START_TEST (test_clamp_tells_each_changed_value_once)
{
  vok_init ();

  VOKTimeline *timeline = vok_timeline_new_audio_video ();
  VOKLayer *layer = vok_timeline_append_layer (timeline);
  VOKAsset *asset = vok_asset_request (VOK_TYPE_TEST_CLIP, NULL, NULL);
  VOKClip *clip = vok_layer_add_asset (layer, asset, 0, 0, 20, VOK_TRACK_TYPE_VIDEO);
  VOKTrackElement *source = VOK_TRACK_ELEMENT (VOK_CONTAINER_CHILDREN (clip)->data);
  GstControlSource *curve = gst_interpolation_control_source_new ();
  GstTimedValueControlSource *timed = GST_TIMED_VALUE_CONTROL_SOURCE (curve);
  g_object_set (curve, "mode", GST_INTERPOLATION_MODE_LINEAR, NULL);
  gst_timed_value_control_source_set (timed, 0, 0.0);
  gst_timed_value_control_source_set (timed, 20, 1.0);
  fail_unless (vok_track_element_set_control_source (source, curve, "alpha", "direct"));

  // The handlers are connected after the curve was filled and bound, so the set-up is not counted.
  CurveSignals signals = {0, 0, 0};
  g_signal_connect (curve, "value-added", G_CALLBACK (_value_added_cb), &signals);
  g_signal_connect (curve, "value-changed", G_CALLBACK (_value_changed_cb), &signals);
  g_signal_connect (curve, "value-removed", G_CALLBACK (_value_removed_cb), &signals);

  // The steps build on each other: each edit starts from the curve and clip times left by the one
  // before, so their order cannot be changed without working out new expectations. The lambdas
  // capture by reference and act on the clip and curve above.
  const struct {
    const gchar *what;
    std::function<void ()> edit;
    const gchar *expected;
    CurveSignals signals;
  } steps[] = {
      {"a move", [&] { require_set_ok (start, clip, 10); }, "0:0 20:1", {0, 0, 0}},
      {"a later in-point", [&] { require_set_ok (inpoint, clip, 5); }, "5:0.25 25:1.25", {2, 0, 2}},
      {"a value set directly", [&] { gst_timed_value_control_source_set (timed, 30, 2.0); }, "5:0.25 25:1.25 30:2",
          {1, 0, 0}},
      {"another move", [&] { require_set_ok (start, clip, 0); }, "5:0.25 25:1.25 30:2", {0, 0, 0}},
      {"a shorter clip", [&] { require_set_ok (duration, clip, 10); }, "5:0.25 15:0.95", {1, 0, 2}},
  };
  for (const auto &step : steps) {
    // Resets the counters in place, since the handlers hold the address of this very struct; each
    // step then reports only its own signals.
    signals = {0, 0, 0};
    step.edit ();
    gchar *text = _timed_values_text (timed);
    fail_unless (g_str_equal (text, step.expected), "%s gave \"%s\" rather than \"%s\"", step.what, text,
        step.expected);
    g_free (text);
    fail_unless (signals.added == step.signals.added && signals.changed == step.signals.changed &&
            signals.removed == step.signals.removed,
        "%s told %d added, %d changed, %d removed", step.what, signals.added, signals.changed, signals.removed);
  }

  gst_object_unref (curve);
  gst_object_unref (asset);
  gst_object_unref (timeline);
  vok_deinit ();
}
GST_END_TEST;

/* The curve bound to @element's "alpha" as text. */
static gchar *
_alpha_curve_text (VOKTrackElement *element)
{
  // The element must already have an "alpha" binding, as curve gets its value only from the read
  // below.
  GstControlSource *curve;
  // Reading an object property gives a new reference, dropped once the text is made; the binding
  // itself is only borrowed.
  g_object_get (vok_track_element_get_control_binding (element, "alpha"), "control-source", &curve, NULL);
  gchar *text = _timed_values_text (GST_TIMED_VALUE_CONTROL_SOURCE (curve));
  gst_object_unref (curve);
  return text;
}

/* The curve of @clip's video source as text. */
static gchar *
_source_curve_text (VOKClip *clip)
{
  // Unlike the pointers taken from the children list, the element found here comes with a
  // reference, which is dropped after reading.
  VOKTrackElement *source = vok_clip_find_track_element (clip, NULL, VOK_TYPE_VIDEO_SOURCE);
  gchar *text = _alpha_curve_text (source);
  gst_object_unref (source);
  return text;
}

static void
_require_alpha_curve (VOKTrackElement *element, const gchar *what, const gchar *expected)
{
  // Reads the curve through the element's binding each time, so a check would also notice the
  // binding having been given another source.
  gchar *text = _alpha_curve_text (element);
  fail_unless (g_str_equal (text, expected), "%s has \"%s\" rather than \"%s\"", what, text, expected);
  g_free (text);
}

/* A child copied into another track starts with the same curve, then keeps
 * it apart: a value set on either, or a clamp of the one that clamps, leaves
 * the other as it was. */
GST_START_TEST (test_copy_in_other_track_has_own_curve)
{
  vok_init ();

  // Starts without tracks and adds a single video track, so the clip has just one child and the
  // second video track can be introduced later for the copy.
  VOKTimeline *timeline = vok_timeline_new ();
  fail_unless (vok_timeline_add_track (timeline, VOK_TRACK (vok_video_track_new ())));
  VOKLayer *layer = vok_timeline_append_layer (timeline);
  VOKAsset *asset = vok_asset_request (VOK_TYPE_TEST_CLIP, NULL, NULL);
  VOKClip *clip = vok_layer_add_asset (layer, asset, 0, 0, 20, VOK_TRACK_TYPE_VIDEO);
  gst_object_unref (asset);
  VOKTrackElement *source = VOK_TRACK_ELEMENT (VOK_CONTAINER_CHILDREN (clip)->data);
  GstControlSource *curve = gst_interpolation_control_source_new ();
  g_object_set (curve, "mode", GST_INTERPOLATION_MODE_LINEAR, NULL);
  gst_timed_value_control_source_set (GST_TIMED_VALUE_CONTROL_SOURCE (curve), 0, 0.0);
  gst_timed_value_control_source_set (GST_TIMED_VALUE_CONTROL_SOURCE (curve), 20, 1.0);
  fail_unless (vok_track_element_set_control_source (source, curve, "alpha", "direct"));
  // From here on the binding keeps the curve alive, and later reads go through the element.
  gst_object_unref (curve);

  VOKTrack *other = VOK_TRACK (vok_video_track_new ());
  fail_unless (vok_timeline_add_track (timeline, other));
  VOKTrackElement *copy = vok_clip_add_child_to_track (clip, source, other, NULL);
  // The copy has to be a new element: if the source itself came back, every comparison between the
  // two below would be meaningless.
  fail_unless (copy != NULL && copy != source);
  _require_alpha_curve (copy, "the copy", "0:0 20:1");

  GstControlSource *copy_curve;
  g_object_get (vok_track_element_get_control_binding (copy, "alpha"), "control-source", &copy_curve, NULL);
  // The original line has 0.5 at 10, so 0.9 there is plainly off it. Were the curve shared, the
  // original's text would show a third value.
  gst_timed_value_control_source_set (GST_TIMED_VALUE_CONTROL_SOURCE (copy_curve), 10, 0.9);
  gst_object_unref (copy_curve);
  _require_alpha_curve (source, "the original after a value set on the copy", "0:0 20:1");
  _require_alpha_curve (copy, "the copy", "0:0 10:0.9 20:1");

  // Only the original's flag is switched off, after the copying, so the copy keeps clamping. One
  // change of the clip's duration then shows both behaviours at once.
  vok_track_element_set_auto_clamp_control_sources (source, FALSE);
  require_set_ok (duration, clip, 5);
  _require_alpha_curve (source, "the unclamped original", "0:0 20:1");
  // The content in use is now 0 to 5, so the values at 10 and 20 go. The expected 0.25 at 5 lies
  // on the line from 0:0 to the last value 20:1, without the 10:0.9 set before.
  _require_alpha_curve (copy, "the clamped copy", "0:0 5:0.25");

  gst_object_unref (timeline);
  vok_deinit ();
}
GST_END_TEST;

/* Under a time effect a source plays more content than its clip lasts:
 * a split cuts its curve where the content is at the cut, and the halves
 * and a pasted copy keep all of it, though their children come into their
 * tracks one by one. */
GST_START_TEST (test_curves_under_time_effect_survive_split_and_paste)
{
  vok_init ();

  VOKTimeline *timeline = vok_timeline_new_audio_video ();
  VOKLayer *layer = vok_timeline_append_layer (timeline);
  VOKAsset *asset = vok_asset_request (VOK_TYPE_TEST_CLIP, NULL, NULL);
  // In-point 20 and duration 40 at twice the rate use the content from 20 to 20 + 40 * 2 = 100.
  // Taken without the rate it would end at 60, and the points at 70 and 100 would be lost.
  VOKClip *clip = vok_layer_add_asset (layer, asset, 0, 20, 40, VOK_TRACK_TYPE_VIDEO);
  gst_object_unref (asset);
  // The effect is added before the curve is bound, so the source's content already reaches 100
  // when its last value comes in.
  fail_unless (vok_clip_add_top_effect (clip, VOK_BASE_EFFECT (vok_effect_new ("videorate rate=2.0")), 0, NULL));
  VOKTrackElement *source = vok_clip_find_track_element (clip, NULL, VOK_TYPE_VIDEO_SOURCE);
  GstControlSource *curve = gst_interpolation_control_source_new ();
  g_object_set (curve, "mode", GST_INTERPOLATION_MODE_LINEAR, NULL);
  // The slopes differ and one of them falls, so a cut interpolated between the wrong pair of
  // points gives a visibly wrong number.
  gst_timed_value_control_source_set (GST_TIMED_VALUE_CONTROL_SOURCE (curve), 20, 0.0);
  gst_timed_value_control_source_set (GST_TIMED_VALUE_CONTROL_SOURCE (curve), 50, 0.5);
  gst_timed_value_control_source_set (GST_TIMED_VALUE_CONTROL_SOURCE (curve), 70, 0.25);
  gst_timed_value_control_source_set (GST_TIMED_VALUE_CONTROL_SOURCE (curve), 100, 1.0);
  fail_unless (vok_track_element_set_control_source (source, curve, "alpha", "direct"));
  gst_object_unref (curve);
  gst_object_unref (source);

  // Copied before the split, so the copy carries the whole curve; TRUE asks for a deep copy,
  // children included.
  VOKTimelineElement *copy = vok_timeline_element_copy (VOK_TIMELINE_ELEMENT (clip), TRUE);
  // Pasted at 100, well past the clip's end at 40, so it overlaps neither half.
  VOKClip *pasted = VOK_CLIP (vok_timeline_element_paste (copy, 100));
  fail_unless (pasted != NULL);
  gst_object_unref (copy);
  // Only the test's reference goes; the timeline holds the pasted clip, which is still read in the
  // checks below.
  gst_object_unref (pasted);
  // The cut comes 20 after the clip's start, where the content is at 20 + 20 * 2 = 60. That is
  // halfway between 50:0.5 and 70:0.25, hence 0.375. The first half ends with this value and the
  // second begins with it, so the curve has no jump at the cut.
  VOKClip *piece = vok_clip_split (clip, 20);
  fail_unless (piece != NULL);

  const struct {
    const gchar *what;
    VOKClip *clip;
    const gchar *expected;
  } checks[] = {
      {"the first half", clip, "20:0 50:0.5 60:0.375"},
      {"the second half", piece, "60:0.375 70:0.25 100:1"},
      {"the pasted copy", pasted, "20:0 50:0.5 70:0.25 100:1"},
  };
  for (const auto &check : checks) {
    gchar *text = _source_curve_text (check.clip);
    fail_unless (g_str_equal (text, check.expected), "%s has \"%s\" rather than \"%s\"", check.what, text,
        check.expected);
    g_free (text);
  }

  gst_object_unref (timeline);
  vok_deinit ();
}
GST_END_TEST;

/* A refused placement or move changes nothing and emits nothing. */
GST_START_TEST (test_overlap_refusals_leave_no_trace)
{
  gint clip_added = 0, start_notified = 0, child_start_notified = 0;
  GError *error = NULL;

  vok_init ();

  VOKTimeline *timeline = vok_timeline_new_audio_video ();
  VOKLayer *layer = vok_timeline_append_layer (timeline);
  VOKAsset *asset = vok_asset_request (VOK_TYPE_TEST_CLIP, NULL, NULL);
  // The first clip covers 0 to 100 and the second 50 to 150. This partial overlap is allowed and
  // is the starting point for the refusals.
  VOKClip *first = vok_layer_add_asset (layer, asset, 0, 0, 100, VOK_TRACK_TYPE_UNKNOWN);
  VOKClip *second = vok_layer_add_asset (layer, asset, 50, 0, 100, VOK_TRACK_TYPE_UNKNOWN);
  fail_unless (first != NULL && second != NULL);
  VOKTimelineElement *child = VOK_TIMELINE_ELEMENT (VOK_CONTAINER_CHILDREN (second)->data);

  // Connected once both clips are in place, so any count above zero comes from a refused
  // operation.
  g_signal_connect (layer, "clip-added", G_CALLBACK (count_notify), &clip_added);
  g_signal_connect (second, "notify::start", G_CALLBACK (count_notify), &start_notified);
  g_signal_connect (child, "notify::start", G_CALLBACK (count_notify), &child_start_notified);

  // The first two ranges, 0 to 10 and 10 to 30, lie wholly inside the first clip. 60 to 160 would
  // put a third clip over the stretch 60 to 100 where two already overlap, and 75 to 85 lies
  // inside both.
  const struct {
    GstClockTime start, duration;
  } refused[] = {{0, 10}, {10, 20}, {60, 100}, {75, 10}};
  for (const auto &r : refused) {
    fail_unless (vok_layer_add_asset_full (layer, asset, r.start, 0, r.duration, VOK_TRACK_TYPE_UNKNOWN, &error) ==
            NULL,
        "a clip at %" G_GUINT64_FORMAT " for %" G_GUINT64_FORMAT " was taken", r.start, r.duration);
    require_vok_error (error, VOK_ERROR_INVALID_OVERLAP_IN_TRACK);
  }
  // Start 0 would lay the second clip exactly over the first. Asking it of the child must be
  // refused as well, since a child's start is tied to its clip's. A duration of 10 would leave 50
  // to 60, wholly inside the first clip.
  require_set_refused (start, second, 0);
  require_set_refused (start, child, 0);
  require_set_refused (duration, second, 10);

  fail_unless_equals_int (clip_added, 0);
  fail_unless_equals_int (start_notified, 0);
  fail_unless_equals_int (child_start_notified, 0);
  // The times are checked besides the signals, as a silent change would leave the counters at
  // zero.
  require_element_times (second, 50, 0, 100);
  require_element_times (child, 50, 0, 100);
  GList *clips = vok_layer_get_clips (layer);
  // Two clips: nothing refused was left in the layer. The list holds references, so it is freed
  // together with them.
  fail_unless_equals_int (g_list_length (clips), 2);
  g_list_free_full (clips, gst_object_unref);

  gst_object_unref (asset);
  gst_object_unref (timeline);

  vok_deinit ();
}
GST_END_TEST;

/* Switching the flag off drops every transition of the layer, switching it
 * on brings them back, and other layers keep theirs. */
GST_START_TEST (test_auto_transition_flag_off)
{
  vok_init ();

  VOKTimeline *timeline = vok_timeline_new_audio_video ();
  VOKLayer *layer = vok_timeline_append_layer (timeline);
  VOKLayer *other = vok_timeline_append_layer (timeline);
  // Switched on for the whole timeline before clips are added, so both layers get transitions as
  // soon as their clips overlap.
  vok_timeline_set_auto_transition (timeline, TRUE);
  VOKAsset *asset = vok_asset_request (VOK_TYPE_TEST_CLIP, NULL, NULL);
  for (VOKLayer *l : {layer, other}) {
    fail_unless (vok_layer_add_asset (l, asset, 0, 0, 100, VOK_TRACK_TYPE_UNKNOWN) != NULL);
    fail_unless (vok_layer_add_asset (l, asset, 50, 0, 100, VOK_TRACK_TYPE_UNKNOWN) != NULL);
  }

// The list returned by the layer carries a reference for each clip, so the macro drops these too;
// transitions are clips of the layer and are counted with the others.
#define require_clip_count(l, n)                        \
  G_STMT_START                                          \
  {                                                     \
    GList *_clips = vok_layer_get_clips (l);            \
    fail_unless_equals_int (g_list_length (_clips), n); \
    g_list_free_full (_clips, gst_object_unref);        \
  }                                                     \
  G_STMT_END

  // The two clips overlap from 50 to 100 in the audio track and in the video track, which makes
  // one transition in each: 2 + 2 = 4. With the flag off only the two added clips are left.
  require_clip_count (layer, 4);
  vok_layer_set_auto_transition (layer, FALSE);
  require_clip_count (layer, 2);
  require_clip_count (other, 4);
  vok_layer_set_auto_transition (layer, TRUE);
  require_clip_count (layer, 4);
#undef require_clip_count

  gst_object_unref (asset);
  gst_object_unref (timeline);

  vok_deinit ();
}
GST_END_TEST;

static void
_count_deep_notify_cb (VOKTimelineElement *element, GObject *owner, GParamSpec *pspec, gint *count)
{
  (*count)++;
}

/* An element relays one handler's worth of an owner's notifications: only
 * for the properties it lists, once each, and nothing once it lists none of
 * the owner's. */
GST_START_TEST (test_deep_notify_for_listed_properties_only)
{
  vok_init ();

  VOKTimelineElement *clip = VOK_TIMELINE_ELEMENT (vok_test_clip_new ());
  GObject *owner = G_OBJECT (gst_element_factory_make ("fakesink", NULL));
  // Takes over the floating reference, so the test holds exactly one and the count at the end can
  // be compared with 1.
  gst_object_ref_sink (owner);
  GParamSpec *buffers = g_object_class_find_property (G_OBJECT_GET_CLASS (owner), "num-buffers");
  GParamSpec *dump = g_object_class_find_property (G_OBJECT_GET_CLASS (owner), "dump");
  gint notified = 0;
  g_signal_connect (clip, "deep-notify", G_CALLBACK (_count_deep_notify_cb), &notified);

  fail_unless (vok_timeline_element_add_child_property (clip, buffers, owner));
  fail_unless (vok_timeline_element_add_child_property (clip, dump, owner));
  // Three properties change but only two are listed, so "silent" must add nothing to the count.
  g_object_set (owner, "num-buffers", 3, "dump", TRUE, "silent", FALSE, NULL);
  fail_unless_equals_int (notified, 2);

  fail_unless (vok_timeline_element_remove_child_property (clip, buffers));
  g_object_set (owner, "num-buffers", 4, "dump", FALSE, NULL);
  // Only "dump" is still listed, so the count goes from 2 to 3. The owner remains connected, which
  // shows that removing one property does not cut off the others.
  fail_unless_equals_int (notified, 3);

  fail_unless (vok_timeline_element_remove_child_property (clip, dump));
  g_object_set (owner, "num-buffers", 5, "dump", TRUE, NULL);
  fail_unless_equals_int (notified, 3);
  // With none of its properties listed any more, the clip must have given up every reference it
  // took on the owner; the one left is the test's.
  fail_unless_equals_int (G_OBJECT (owner)->ref_count, 1);

  gst_object_unref (owner);
  // The clip never joined a layer, so its reference is still floating: it is sunk first and then
  // dropped, which frees it.
  gst_object_unref (gst_object_ref_sink (clip));
  vok_deinit ();
}
GST_END_TEST;

/* @element's children properties in order, each as "Type::name" of the
 * type defining it; free with g_free (). */
static gchar *
_registry_text (gpointer element)
{
  // The order is kept as listed, not sorted, because callers compare two elements' texts to check
  // order as well as content.
  guint n;
  GParamSpec **pspecs = vok_timeline_element_list_children_properties (VOK_TIMELINE_ELEMENT (element), &n);
  GString *text = g_string_new (NULL);
  for (guint i = 0; i < n; i++)
    g_string_append_printf (text, "%s%s::%s", i ? " " : "", g_type_name (pspecs[i]->owner_type), pspecs[i]->name);
  free_children_properties (pspecs, n);
  return g_string_free (text, FALSE);
}

static VOKTrackElement *
_video_child (VOKClip *clip)
{
  // Walks the children and looks only at their types, without reading a children property, so it
  // can be used before the content is made. The result is borrowed, and is the first match when
  // there are several video tracks.
  for (GList *l = VOK_CONTAINER_CHILDREN (clip); l; l = l->next)
    if (VOK_IS_VIDEO_TEST_SOURCE (l->data))
      return VOK_TRACK_ELEMENT (l->data);
  return NULL;
}

static GObject *
_pattern_owner (gpointer element)
{
  GObject *owner = NULL;
  fail_unless (vok_timeline_element_lookup_child (VOK_TIMELINE_ELEMENT (element), "pattern", &owner, NULL));
  // The lookup's reference is dropped at once, so the pointer returned is borrowed and stays valid
  // only as long as the element keeps the owner. This also leaves the owner's reference count
  // undisturbed for the comparisons made with it. The lookup itself counts as a first read.
  g_object_unref (owner);
  return owner;
}

static void
_note_property_added (VOKTimelineElement *element, GObject *owner, GParamSpec *pspec, gint *count)
{
  (*count)++;
}

/* A test clip's video content is made when first read.  Whatever reads it
 * first, the clip must then be as one whose content was made with it (one
 * that has a "child-property-added" handler when it joins a layer): the
 * same children properties in the same order on the clip and its
 * children, the same references to their owners, and the owners' changes
 * told by both elements and followed by the clip. */
GST_START_TEST (test_content_made_when_read_is_as_made_at_once)
{
  // The second argument is the extra fakesink; only the case that adds a property uses it. Each
  // read takes a different way in, as any of them may be the one that makes the content.
  struct {
    const gchar *first_read;
    std::function<void (VOKClip *, GObject *)> read;
  } cases[] = {
      {"the clip's list", [] (VOKClip *clip, GObject *) { g_free (_registry_text (clip)); }},
      {"a lookup on the child", [] (VOKClip *clip, GObject *) { _pattern_owner (_video_child (clip)); }},
      {"the engine object",
          [] (VOKClip *clip, GObject *) { fail_unless (vok_track_element_get_element (_video_child (clip))); }},
      {"a property added to the clip",
          [] (VOKClip *clip, GObject *sink) {
            fail_unless (vok_timeline_element_add_child_property (VOK_TIMELINE_ELEMENT (clip),
                g_object_class_find_property (G_OBJECT_GET_CLASS (sink), "num-buffers"), sink));
          }},
      {"the clip's pattern",
          [] (VOKClip *clip, GObject *) {
            vok_test_clip_set_vpattern (VOK_TEST_CLIP (clip), VOK_VIDEO_TEST_PATTERN_RED);
          }},
  };

  vok_init ();
  for (const auto &c : cases) {
    // The equality checks below do not name the case, so the log does.
    GST_INFO ("first read: %s", c.first_read);
    /* Two video tracks: two children to take in, in their order. */
    VOKTimeline *timeline = vok_timeline_new_audio_video ();
    fail_unless (vok_timeline_add_track (timeline, VOK_TRACK (vok_video_track_new ())));
    VOKLayer *layer = vok_timeline_append_layer (timeline);
    GObject *sink = G_OBJECT (gst_object_ref_sink (gst_element_factory_make ("fakesink", NULL)));
    VOKClip *clips[2];
    gint added = 0;
    // Clip 0 gets no handler and makes its content late; clip 1 has one before joining the layer
    // and makes it at once. They lie at 0 to 50 and 100 to 150, so they never overlap and differ
    // only in when the content is made.
    for (guint i = 0; i < 2; i++) {
      clips[i] = VOK_CLIP (vok_test_clip_new ());
      if (i == 1)
        g_signal_connect (clips[i], "child-property-added", G_CALLBACK (_note_property_added), &added);
      vok_timeline_element_set_start (VOK_TIMELINE_ELEMENT (clips[i]), i * 100);
      vok_timeline_element_set_duration (VOK_TIMELINE_ELEMENT (clips[i]), 50);
      fail_unless (vok_layer_add_clip (layer, clips[i]));
      fail_unless (_video_child (clips[i]) != NULL);
    }
    // Shows that the second clip really took the early route; without it the comparison could be
    // between two late clips.
    fail_unless (added > 0, "%s", c.first_read);
    // The same read is done on both clips, so whatever it changes, such as a red pattern or an
    // extra property, is the same on both sides.
    for (VOKClip *clip : clips)
      c.read (clip, sink);

    /* Changes first: reading the clip's list would connect what a first
     * read through its child must connect. */
    gint notified[2][2] = {{0, 0}, {0, 0}};
    for (guint i = 0; i < 2; i++) {
      g_signal_connect (clips[i], "deep-notify::pattern", G_CALLBACK (_count_deep_notify_cb), &notified[i][0]);
      g_signal_connect (_video_child (clips[i]), "deep-notify::pattern", G_CALLBACK (_count_deep_notify_cb),
          &notified[i][1]);
      // Set on the owner directly, going around the clip. Snow is neither the default pattern nor
      // the red one set by a case, so the clip's getter can return it only by having followed the
      // change.
      g_object_set (_pattern_owner (_video_child (clips[i])), "pattern", VOK_VIDEO_TEST_PATTERN_SNOW, NULL);
      fail_unless_equals_int (vok_test_clip_get_vpattern (VOK_TEST_CLIP (clips[i])), VOK_VIDEO_TEST_PATTERN_SNOW);
    }
    // The late clip must be notified at all before its counts are compared; otherwise two zeros
    // would pass as equal.
    fail_unless (notified[0][0] > 0 && notified[0][1] > 0, "%s", c.first_read);
    fail_unless_equals_int (notified[0][0], notified[1][0]);
    fail_unless_equals_int (notified[0][1], notified[1][1]);

    // Clip first, then its children in their list order, so equal indexes name matching elements.
    std::vector<gpointer> late = {clips[0]}, early = {clips[1]};
    for (GList *l = VOK_CONTAINER_CHILDREN (clips[0]); l; l = l->next)
      late.push_back (l->data);
    for (GList *l = VOK_CONTAINER_CHILDREN (clips[1]); l; l = l->next)
      early.push_back (l->data);
    fail_unless_equals_int (late.size (), early.size ());
    for (gsize i = 0; i < late.size (); i++) {
      gchar *late_text = _registry_text (late[i]), *early_text = _registry_text (early[i]);
      fail_unless_equals_string (late_text, early_text);
      g_free (late_text);
      g_free (early_text);
      // Only video sources are looked up for "pattern". Equal counts mean that late making neither
      // takes an extra reference on the owner nor leaves one out.
      if (VOK_IS_VIDEO_TEST_SOURCE (late[i]))
        fail_unless_equals_int (_pattern_owner (late[i])->ref_count, _pattern_owner (early[i])->ref_count);
    }
    // With two video children, both offering "pattern", the clip's own lookup has to lead to the
    // first child's owner for either clip.
    for (VOKClip *clip : clips)
      fail_unless (_pattern_owner (clip) == _pattern_owner (_video_child (clip)), "%s", c.first_read);
    gst_object_unref (sink);
    gst_object_unref (timeline);
  }
  vok_deinit ();
}
GST_END_TEST;

/* @clip in @layer from @start for 100, its children properties not read. */
static VOKClip *
_unread_test_clip (VOKLayer *layer, GstClockTime start, VOKTestClip *clip)
{
  // The times are set before the clip joins the layer. The pointer returned is borrowed, as the
  // layer holds the clip.
  vok_timeline_element_set_start (VOK_TIMELINE_ELEMENT (clip), start);
  vok_timeline_element_set_duration (VOK_TIMELINE_ELEMENT (clip), 100);
  fail_unless (vok_layer_add_clip (layer, VOK_CLIP (clip)));
  return VOK_CLIP (clip);
}

static void
_count_property_removed (VOKTimelineElement *element, GObject *owner, GParamSpec *pspec, guint *count)
{
  (*count)++;
}

/* A child whose content was never read still tells a clip's listeners of
 * each children property it takes away; a never-read clip's split keeps its
 * picture and tone, and a clip's own settings reach the content its new
 * children make late. */
GST_START_TEST (test_content_never_read_leaves_and_copies_as_made)
{
  vok_init ();
  VOKTimeline *timeline = vok_timeline_new_audio_video ();
  VOKLayer *layer = vok_timeline_append_layer (timeline);

  VOKClip *clip = _unread_test_clip (layer, 0, vok_test_clip_new ());
  VOKTrackElement *video = _video_child (clip);
  guint removed = 0;
  g_signal_connect (clip, "child-property-removed", G_CALLBACK (_count_property_removed), &removed);
  // The clip gives up its reference on removal, and the child is still needed for the listing
  // below.
  gst_object_ref (video);
  fail_unless (vok_container_remove (VOK_CONTAINER (clip), VOK_TIMELINE_ELEMENT (video)));
  guint n_video;
  // Listed only after the removal: listing earlier would itself be a first read and make the
  // content before the child leaves.
  GParamSpec **listed = vok_timeline_element_list_children_properties (VOK_TIMELINE_ELEMENT (video), &n_video);
  free_children_properties (listed, n_video);
  fail_unless (n_video > 0);
  // One signal for each property the child lists, no more and no fewer.
  fail_unless_equals_int (removed, n_video);
  gst_object_unref (video);

  VOKClip *left = _unread_test_clip (layer, 200, vok_test_clip_new ());
  // The clip covers 200 to 300 and the split position is in timeline time, so the cut falls in its
  // middle. Nothing has read its content by then.
  VOKClip *right = vok_clip_split (left, 250);
  fail_unless (right != NULL);
  // Pattern and frequency are set while the clip has no children yet, so they have to be kept on
  // the clip and passed on once the children make their content.
  VOKTestClip *toned = vok_test_clip_new_for_nick ("red");
  vok_test_clip_set_frequency (toned, 880);
  VOKClip *red = _unread_test_clip (layer, 400, toned);
  struct {
    VOKClip *clip;
    VOKVideoTestPattern pattern;
    gdouble freq;
  } expected[] = {{left, VOK_VIDEO_TEST_PATTERN_SMPTE, 440}, {right, VOK_VIDEO_TEST_PATTERN_SMPTE, 440},
      {red, VOK_VIDEO_TEST_PATTERN_RED, 880}};
  for (const auto &e : expected) {
    // -1 matches no expected pattern, so a read that fills in nothing fails the check.
    gint pattern = -1;
    // The pattern is read twice, from the underlying element and through the source's own getter,
    // so that the two cannot disagree unnoticed.
    g_object_get (_pattern_owner (_video_child (e.clip)), "pattern", &pattern, NULL);
    fail_unless_equals_int (pattern, e.pattern);
    fail_unless_equals_int (vok_video_test_source_get_pattern (VOK_VIDEO_TEST_SOURCE (_video_child (e.clip))),
        e.pattern);
    /* The clip's volume, 1, is not audiotestsrc's own. */
    for (GList *l = VOK_CONTAINER_CHILDREN (e.clip); l; l = l->next)
      if (VOK_IS_AUDIO_TEST_SOURCE (l->data)) {
        fail_unless_equals_float (vok_audio_test_source_get_freq (VOK_AUDIO_TEST_SOURCE (l->data)), e.freq);
        fail_unless_equals_float (vok_audio_test_source_get_volume (VOK_AUDIO_TEST_SOURCE (l->data)), 1.0);
      }
  }

  gst_object_unref (timeline);
  vok_deinit ();
}
GST_END_TEST;

int
main (int argc, char **argv)
{
  // Has to come first, as it initialises GStreamer and the check library's logging; each test
  // calls vok_init () and vok_deinit () for itself.
  gst_check_init (&argc, &argv);

  Suite *s = suite_create ("vok-children");
  TCase *tc_chain = tcase_create ("children");
  suite_add_tcase (s, tc_chain);

  // A test runs only if it is added here. Each builds its own timeline, so they do not depend on
  // this order.
  tcase_add_test (tc_chain, test_auto_clamp_control_sources);
  tcase_add_test (tc_chain, test_clamp_tells_each_changed_value_once);
  tcase_add_test (tc_chain, test_curves_under_time_effect_survive_split_and_paste);
  tcase_add_test (tc_chain, test_copy_in_other_track_has_own_curve);
  tcase_add_test (tc_chain, test_overlap_refusals_leave_no_trace);
  tcase_add_test (tc_chain, test_auto_transition_flag_off);
  tcase_add_test (tc_chain, test_deep_notify_for_listed_properties_only);
  tcase_add_test (tc_chain, test_content_made_when_read_is_as_made_at_once);
  tcase_add_test (tc_chain, test_content_never_read_leaves_and_copies_as_made);

  // The result becomes the exit status, 0 when no test failed.
  return gst_check_run_suite (s, "vok", "tests/check/vok/children");
}
