/* Clip kinds beyond what their own programs check: the abstract bases and
 * the source-clip asset, settings given to clips before they have children
 * or taken back from them, and a transition's type seen as field, property
 * and children property. */
#include "test-utils.h"

#include <initializer_list>

// Checks how the abstract types and the asset type are registered. Each table row gives a type's
// registered name, its direct parent and whether it is abstract, and one loop compares these with
// what GObject reports. A second loop reads a field from the class structs, because an abstract
// type has no instance to ask.
GST_START_TEST (test_base_types)
{
  const struct {
    GType type;
    const gchar *name;
    GType parent;
    gboolean abstract;
  } types[] = {
      {VOK_TYPE_OPERATION_CLIP, "VOKOperationClip", VOK_TYPE_CLIP, TRUE},
      {VOK_TYPE_OVERLAY_CLIP, "VOKOverlayClip", VOK_TYPE_OPERATION_CLIP, TRUE},
      {VOK_TYPE_OPERATION, "VOKOperation", VOK_TYPE_TRACK_ELEMENT, TRUE},
      {VOK_TYPE_TRANSITION, "VOKTransition", VOK_TYPE_OPERATION, TRUE},
      {VOK_TYPE_SOURCE_CLIP_ASSET, "VOKSourceClipAsset", VOK_TYPE_CLIP_ASSET, FALSE},
  };

  // The table above is filled before this call, so its type macros are evaluated before the
  // library is initialised.
  vok_init ();
  for (const auto &t : types) {
    fail_unless_equals_string (g_type_name (t.type), t.name);
    // g_type_parent gives the direct parent only, so a type inserted between the two would fail
    // its row even though the ancestry still held.
    fail_unless (g_type_parent (t.type) == t.parent, "%s has parent %s", t.name, g_type_name (g_type_parent (t.type)));
    fail_unless_equals_int (G_TYPE_IS_ABSTRACT (t.type), t.abstract);
  }

  /* Transitions inherit the engine object of operations. */
  for (GType type : {VOK_TYPE_OPERATION, VOK_TYPE_TRANSITION}) {
    // Taking a class reference works for an abstract type too. The string belongs to the class, so
    // it is compared before the reference is given back.
    VOKTrackElementClass *klass = VOK_TRACK_ELEMENT_CLASS (g_type_class_ref (type));
    fail_unless_equals_string (klass->ruz_factory_name, "ruzoperation");
    g_type_class_unref (klass);
  }
  vok_deinit ();
}
GST_END_TEST;

/* Titles come from source-clip assets, which report 30/1 whatever clip
 * they make. */
GST_START_TEST (test_source_clip_asset_framerate)
{
  vok_init ();

  // The request hands over a reference, which the test drops once the clip made from the asset is
  // gone.
  VOKAsset *asset = vok_asset_request (VOK_TYPE_TITLE_CLIP, NULL, NULL);
  fail_unless (VOK_IS_SOURCE_CLIP_ASSET (asset));
  // Both start at 0, so a call that returns TRUE without writing them fails the comparisons below.
  gint n = 0, d = 0;
  fail_unless (vok_clip_asset_get_natural_framerate (VOK_CLIP_ASSET (asset), &n, &d));
  fail_unless_equals_int (n, 30);
  fail_unless_equals_int (d, 1);

  VOKClip *clip = VOK_CLIP (vok_asset_extract (asset, NULL));
  fail_unless (VOK_IS_TITLE_CLIP (clip));
  // This compares pointers: the clip must name the very asset it was extracted from, not an equal
  // one.
  fail_unless (vok_extractable_get_asset (VOK_EXTRACTABLE (clip)) == asset);
  // No layer takes this clip, so the test sinks its floating reference and drops it.
  gst_object_unref (g_object_ref_sink (clip));
  gst_object_unref (asset);

  vok_deinit ();
}
GST_END_TEST;

/* Settings given to a clip in no layer reach the children it makes when it
 * joins one. */
GST_START_TEST (test_settings_before_children)
{
  vok_init ();

  VOKTimeline *timeline = vok_timeline_new_audio_video ();
  VOKLayer *layer = vok_timeline_append_layer (timeline);

  VOKTestClip *test_clip = vok_test_clip_new ();
  // The varargs carry no types, so each value must have the width its property collects: the cast
  // keeps 10 from being passed as a plain int where 64 bits are read. The clip has no child yet,
  // so it has to remember these values itself.
  g_object_set (test_clip, "duration", (guint64) 10, "vpattern", VOK_VIDEO_TEST_PATTERN_BLUE, "freq", 880.0, "volume",
      0.25, "mute", TRUE, NULL);
  // Joining the layer is what creates the children, one for each of the two tracks, so the lookups
  // below can only come after it.
  fail_unless (vok_layer_add_clip (layer, VOK_CLIP (test_clip)));
  VOKTrackElement *video = vok_clip_find_track_element (VOK_CLIP (test_clip), NULL, VOK_TYPE_VIDEO_TEST_SOURCE);
  VOKTrackElement *audio = vok_clip_find_track_element (VOK_CLIP (test_clip), NULL, VOK_TYPE_AUDIO_TEST_SOURCE);
  fail_unless_equals_int (vok_video_test_source_get_pattern (VOK_VIDEO_TEST_SOURCE (video)),
      VOK_VIDEO_TEST_PATTERN_BLUE);
  // Exact comparison of doubles works here because 880.0 and 0.25 have exact binary forms and are
  // expected to be passed on without any arithmetic.
  fail_unless (vok_audio_test_source_get_freq (VOK_AUDIO_TEST_SOURCE (audio)) == 880.0);
  fail_unless (vok_audio_test_source_get_volume (VOK_AUDIO_TEST_SOURCE (audio)) == 0.25);
  // Muting shows as an inactive audio child; the video child must stay active.
  fail_if (vok_track_element_is_active (audio));
  fail_unless (vok_track_element_is_active (video));
  // This time the child exists, so the setting has to reach it at once instead of being kept for
  // the join.
  g_object_set (test_clip, "mute", FALSE, NULL);
  fail_unless (vok_track_element_is_active (audio));
  // The lookups returned references, unlike the children lists read further down, whose elements
  // are borrowed and are not unreferenced.
  gst_object_unref (video);
  gst_object_unref (audio);

  VOKTitleClip *title = vok_title_clip_new ();
  // Starting at 20 keeps the title clear of the test clip at 0..10, and the overlay at 40 is clear
  // of both. The background of 0 checks that a zero counts as a setting and is handed on like any
  // other.
  g_object_set (title, "start", (guint64) 20, "duration", (guint64) 10, "text", "later", "font-desc", "serif 20",
      "background", 0x00000000, "valignment", VOK_TEXT_VALIGN_CENTER, NULL);
  fail_unless (vok_layer_add_clip (layer, VOK_CLIP (title)));
  require_num_children (title, 1);
  VOKTitleSource *source = VOK_TITLE_SOURCE (VOK_CONTAINER_CHILDREN (title)->data);
  fail_unless_equals_string (vok_title_source_get_text (source), "later");
  fail_unless_equals_string (vok_title_source_get_font_desc (source), "serif 20");
  fail_unless_equals_int (vok_title_source_get_background_color (source), 0);
  fail_unless_equals_int (vok_title_source_get_valignment (source), VOK_TEXT_VALIGN_CENTER);

  VOKTextOverlayClip *overlay = vok_text_overlay_clip_new ();
  g_object_set (overlay, "start", (guint64) 40, "duration", (guint64) 10, "text", "over", "color", 0xff00ff00, NULL);
  fail_unless (vok_layer_add_clip (layer, VOK_CLIP (overlay)));
  require_num_children (overlay, 1);
  VOKTextOverlay *text = VOK_TEXT_OVERLAY (VOK_CONTAINER_CHILDREN (overlay)->data);
  fail_unless_equals_string (vok_text_overlay_get_text (text), "over");
  // 0xff00ff00 is 4278255360, more than an int holds. Both sides are converted to int in the same
  // way, so equal colours still compare equal.
  fail_unless_equals_int (vok_text_overlay_get_color (text), 0xff00ff00);

  gst_object_unref (timeline);
  vok_deinit ();
}
GST_END_TEST;

/* The clip's vtype, its property and its video transition's
 * "transition-type", set as the clip's children property, agree whichever
 * way the type changes; each change notifies once. */
GST_START_TEST (test_transition_type_agrees)
{
  vok_init ();

  // With a single video track the clip makes exactly one child, the video transition that the
  // checks below read.
  VOKTimeline *timeline = vok_timeline_new ();
  fail_unless (vok_timeline_add_track (timeline, VOK_TRACK (vok_video_track_new ())));
  VOKLayer *layer = vok_timeline_append_layer (timeline);
  VOKTransitionClip *clip = vok_transition_clip_new (VOK_VIDEO_STANDARD_TRANSITION_TYPE_CROSSFADE);
  fail_unless (vok_layer_add_clip (layer, VOK_CLIP (clip)));
  require_num_children (clip, 1);
  VOKVideoTransition *child = VOK_VIDEO_TRANSITION (VOK_CONTAINER_CHILDREN (clip)->data);
  gint notified = 0;
  // Connected after the join, so changes made while joining are not counted.
  g_signal_connect (clip, "notify::vtype", G_CALLBACK (count_notify), &notified);

  // Rows alternate between a change through the child and one through the clip. Each type differs
  // from the one before it, starting from the crossfade the clip is made with, so each row is a
  // real change that has to notify.
  const struct {
    gboolean through_child;
    VOKVideoStandardTransitionType type;
  } changes[] = {
      {TRUE, VOK_VIDEO_STANDARD_TRANSITION_TYPE_BAR_WIPE_TB},
      {FALSE, VOK_VIDEO_STANDARD_TRANSITION_TYPE_BOX_WIPE_LC},
      {TRUE, VOK_VIDEO_STANDARD_TRANSITION_TYPE_FADE_IN},
      {FALSE, VOK_VIDEO_STANDARD_TRANSITION_TYPE_CROSSFADE},
  };
  for (const auto &c : changes) {
    notified = 0;
    // Setting the children property on the clip resolves to the transition child, so the change
    // has to travel up to the clip. Setting vtype starts at the clip and has to travel down.
    if (c.through_child)
      vok_timeline_element_set_child_properties (VOK_TIMELINE_ELEMENT (clip), "transition-type", c.type, NULL);
    else
      g_object_set (clip, "vtype", c.type, NULL);
    // Enum properties are written through an int pointer, so plain ints receive them.
    gint property, children_property;
    g_object_get (clip, "vtype", &property, NULL);
    vok_timeline_element_get_child_properties (VOK_TIMELINE_ELEMENT (clip), "transition-type", &children_property,
        NULL);
    fail_unless_equals_int (clip->vtype, c.type);
    fail_unless_equals_int (property, c.type);
    fail_unless_equals_int (children_property, c.type);
    fail_unless_equals_int (vok_video_transition_get_transition_type (child), c.type);
    // A count of 0 would mean the clip missed a change made on its child; 2 would mean that the
    // change echoed between the two and came back as a second one.
    fail_unless_equals_int (notified, 1);
  }

  // Stands in for the plain timeline unref used by the other tests. The list of objects ends with
  // NULL, and clip and child are borrowed pointers that must not be used afterwards.
  check_destroyed (timeline, clip, child, NULL);
  vok_deinit ();
}
GST_END_TEST;

/* A description that makes no bin makes no effect, and an effect clip of
 * one gets no child for it. */
GST_START_TEST (test_effect_of_bad_description)
{
  vok_init ();

  // The second string names an element that exists but leaves its link without a right-hand side,
  // so a known name alone is not enough to make an effect.
  for (const gchar *description : {"no-such-element", "agingtv !", "video ", ""})
    fail_unless (vok_effect_new (description) == NULL, "an effect of \"%s\"", description);

  VOKTimeline *timeline = vok_timeline_new_audio_video ();
  VOKLayer *layer = vok_timeline_append_layer (timeline);
  // The bad description is the video one and the good one is for audio. The clip itself is still
  // created; the difference shows only in the children it makes on joining.
  VOKEffectClip *clip = vok_effect_clip_new ("no-such-element", "audioecho");
  g_object_set (clip, "duration", (guint64) 10, NULL);
  fail_unless (vok_layer_add_clip (layer, VOK_CLIP (clip)));
  // The timeline has both tracks, so two good descriptions would give two children. The track type
  // checked next proves that the one left is the audio effect.
  require_num_children (clip, 1);
  fail_unless_equals_int (vok_track_element_get_track_type (VOK_TRACK_ELEMENT (VOK_CONTAINER_CHILDREN (clip)->data)),
      VOK_TRACK_TYPE_AUDIO);

  gst_object_unref (timeline);
  vok_deinit ();
}
GST_END_TEST;

/* A text is drawn as Pango markup where it is markup, and as written where
 * it is not; the clip keeps it as given. */
GST_START_TEST (test_text_markup)
{
  // Text is either kept or escaped as a whole. In "1 < 2 & 3" the bare signs do not parse, so they
  // become "&lt;" and "&amp;". In "<b>unclosed" the tag is known but never closed, so even its
  // brackets are escaped. The blink row is well formed, yet Pango has no such element, so it is
  // escaped as well.
  const struct {
    const gchar *text;
    const gchar *drawn;
  } texts[] = {
      {"<b>bold</b> and <span foreground=\"red\">red</span>", "<b>bold</b> and <span foreground=\"red\">red</span>"},
      {"1 < 2 & 3", "1 &lt; 2 &amp; 3"},
      {"<b>unclosed", "&lt;b&gt;unclosed"},
      {"<blink>no Pango element</blink>", "&lt;blink&gt;no Pango element&lt;/blink&gt;"},
      {"", ""},
  };

  vok_init ();
  VOKTimeline *timeline = vok_timeline_new ();
  fail_unless (vok_timeline_add_track (timeline, VOK_TRACK (vok_video_track_new ())));
  VOKLayer *layer = vok_timeline_append_layer (timeline);
  VOKTitleClip *title = vok_title_clip_new ();
  g_object_set (title, "duration", (guint64) 10, NULL);
  fail_unless (vok_layer_add_clip (layer, VOK_CLIP (title)));
  VOKTitleSource *source = VOK_TITLE_SOURCE (VOK_CONTAINER_CHILDREN (title)->data);

  // One clip and one source serve all rows, so each row also checks that the text of the row
  // before is replaced, including a change from markup to plain text.
  for (const auto &t : texts) {
    gchar *kept;
    g_object_set (title, "text", t.text, NULL);
    // Reading a string property returns a copy, which is freed at the end of each pass.
    g_object_get (title, "text", &kept, NULL);
    fail_unless_equals_string (kept, t.text);
    // The clip's property and the source's getter answer differently on purpose: the clip gives
    // back the input, the source what it hands on for drawing.
    fail_unless_equals_string (vok_title_source_get_text (source), t.drawn);
    g_free (kept);
  }

  gst_object_unref (timeline);
  vok_deinit ();
}
GST_END_TEST;

/* Names and numbers that are no pattern or transition make no clip; a
 * transition clip of no type blends as a crossfade once it has video and
 * then keeps a blend. */
GST_START_TEST (test_unknown_kinds)
{
  vok_init ();

  fail_unless (vok_test_clip_new_for_nick ("no-such-pattern") == NULL);
  fail_unless (vok_transition_clip_new_for_nick ("no-such-wipe") == NULL);
  // The casts force numbers outside the enum past the compiler, one far above its values and one
  // negative, so the constructor has to check the number itself.
  fail_unless (vok_transition_clip_new ((VOKVideoStandardTransitionType) 9999) == NULL);
  fail_unless (vok_transition_clip_new ((VOKVideoStandardTransitionType) -1) == NULL);

  VOKTimeline *timeline = vok_timeline_new ();
  fail_unless (vok_timeline_add_track (timeline, VOK_TRACK (vok_video_track_new ())));
  VOKLayer *layer = vok_timeline_append_layer (timeline);
  // NONE is a value of the enum, so it makes a clip where 9999 does not, and the clip keeps it as
  // long as it has no video child.
  VOKTransitionClip *clip = vok_transition_clip_new (VOK_VIDEO_STANDARD_TRANSITION_TYPE_NONE);
  fail_unless (clip != NULL);
  fail_unless_equals_int (clip->vtype, VOK_VIDEO_STANDARD_TRANSITION_TYPE_NONE);
  fail_unless (vok_layer_add_clip (layer, VOK_CLIP (clip)));
  require_num_children (clip, 1);
  VOKVideoTransition *child = VOK_VIDEO_TRANSITION (VOK_CONTAINER_CHILDREN (clip)->data);
  // Joining changes the clip's own field and not just the child's type, so the two agree from the
  // start.
  fail_unless_equals_int (clip->vtype, VOK_VIDEO_STANDARD_TRANSITION_TYPE_CROSSFADE);
  fail_unless_equals_int (vok_video_transition_get_transition_type (child),
      VOK_VIDEO_STANDARD_TRANSITION_TYPE_CROSSFADE);

  // With a video child in place NONE no longer takes hold: the field and the child both still read
  // crossfade afterwards.
  g_object_set (clip, "vtype", VOK_VIDEO_STANDARD_TRANSITION_TYPE_NONE, NULL);
  fail_unless_equals_int (clip->vtype, VOK_VIDEO_STANDARD_TRANSITION_TYPE_CROSSFADE);
  fail_unless_equals_int (vok_video_transition_get_transition_type (child),
      VOK_VIDEO_STANDARD_TRANSITION_TYPE_CROSSFADE);

  gst_object_unref (timeline);
  vok_deinit ();
}
GST_END_TEST;

/* A pattern or tone set as a children property becomes the test clip's,
 * notified, and reaches its other children. */
GST_START_TEST (test_test_clip_follows_children)
{
  vok_init ();

  // The timeline already has one video and one audio track. The extra video track gives the clip a
  // second video child, which shows whether a change on one reaches its sibling.
  VOKTimeline *timeline = vok_timeline_new_audio_video ();
  fail_unless (vok_timeline_add_track (timeline, VOK_TRACK (vok_video_track_new ())));
  VOKLayer *layer = vok_timeline_append_layer (timeline);
  VOKTestClip *clip = vok_test_clip_new ();
  g_object_set (clip, "duration", (guint64) 10, NULL);
  fail_unless (vok_layer_add_clip (layer, VOK_CLIP (clip)));
  GList *videos = vok_clip_find_track_elements (VOK_CLIP (clip), NULL, VOK_TRACK_TYPE_VIDEO,
      VOK_TYPE_VIDEO_TEST_SOURCE);
  fail_unless_equals_int (g_list_length (videos), 2);
  gint notified = 0;
  g_signal_connect (clip, "notify::vpattern", G_CALLBACK (count_notify), &notified);

  // Set directly on one child, so the value must go up to the clip and from there down to the
  // other child.
  vok_timeline_element_set_child_properties (VOK_TIMELINE_ELEMENT (videos->data), "pattern",
      VOK_VIDEO_TEST_PATTERN_GREEN, NULL);
  fail_unless_equals_int (vok_test_clip_get_vpattern (clip), VOK_VIDEO_TEST_PATTERN_GREEN);
  // Passing the pattern on to the second child must not notify again, so two changed children
  // still give a count of one.
  fail_unless_equals_int (notified, 1);
  for (GList *l = videos; l; l = l->next)
    fail_unless_equals_int (vok_video_test_source_get_pattern (VOK_VIDEO_TEST_SOURCE (l->data)),
        VOK_VIDEO_TEST_PATTERN_GREEN);
  // The list holds a reference on each element, so the elements are released together with the
  // list.
  g_list_free_full (videos, gst_object_unref);

  // Here the clip is the target, and the names resolve to its audio child.
  vok_timeline_element_set_child_properties (VOK_TIMELINE_ELEMENT (clip), "freq", 1000.0, "volume", 0.3, NULL);
  fail_unless (vok_test_clip_get_frequency (clip) == 1000.0);
  // 0.3 has no exact binary form, so equality holds only if the value stays a double all the way;
  // passing through a float would alter it.
  fail_unless (vok_test_clip_get_volume (clip) == 0.3);

  gst_object_unref (timeline);
  vok_deinit ();
}
GST_END_TEST;

// Returns the title as a plain clip, so that both constructors fit the one function pointer type
// in the table of cases.
static VOKClip *
new_title (void)
{
  return VOK_CLIP (vok_title_clip_new ());
}

static VOKClip *
new_text_overlay (void)
{
  return VOK_CLIP (vok_text_overlay_clip_new ());
}

/* @element's children property @name, serialised. */
static gchar *
child_property_text (gpointer element, const gchar *name)
{
  // The value is passed in without a type because the type depends on the property; the call fills
  // in type and content. Serialising makes a new string, so the value can be unset here, and the
  // caller frees the string.
  GValue value = G_VALUE_INIT;
  fail_unless (vok_timeline_element_get_child_property (VOK_TIMELINE_ELEMENT (element), name, &value), "no %s", name);
  gchar *text = gst_value_serialize (&value);
  g_value_unset (&value);
  return text;
}

/* A text setting made on a title's or text overlay's child, as a loaded
 * project makes it, becomes the clip's, notified once, and reaches a child
 * the clip makes later; a curve's value on the child does neither. */
GST_START_TEST (test_text_clips_follow_children)
{
  // Values are strings so that one table can hold text, enum and number properties; each is parsed
  // into the type of its own property. The child and clip names differ for the background, which
  // the child calls "foreground-color". The two colours, 0x80ff0000 and 0xff0000ff in hexadecimal,
  // are above the largest int and need an unsigned property.
  const struct {
    const gchar *what;
    VOKClip *(*make) (void);
    const gchar *child_property, *clip_property, *value;
  } cases[] = {
      {"a title's text", new_title, "text", "text", "from the child"},
      {"a title's font", new_title, "font-desc", "font-desc", "serif 30"},
      {"a title's alignment", new_title, "halignment", "halignment", "right"},
      {"a title's background", new_title, "foreground-color", "background", "2164195328"},
      {"an overlay's text", new_text_overlay, "text", "text", "from the child"},
      {"an overlay's colour", new_text_overlay, "color", "color", "4278190335"},
      {"an overlay's position", new_text_overlay, "ypos", "ypos", "0.25"},
  };

  vok_init ();

  for (const auto &c : cases) {
    VOKTimeline *timeline = vok_timeline_new ();
    fail_unless (vok_timeline_add_track (timeline, VOK_TRACK (vok_video_track_new ())));
    VOKLayer *layer = vok_timeline_append_layer (timeline);
    VOKClip *clip = c.make ();
    g_object_set (clip, "duration", (guint64) 10, NULL);
    fail_unless (vok_layer_add_clip (layer, clip));
    VOKTimelineElement *child = VOK_TIMELINE_ELEMENT (VOK_CONTAINER_CHILDREN (clip)->data);
    gint notified = 0;
    // The detail limits the count to this one property, so the position changes made later do not
    // disturb it. The string is needed only while connecting and is freed right after.
    gchar *signal = g_strdup_printf ("notify::%s", c.clip_property);
    g_signal_connect (clip, signal, G_CALLBACK (count_notify), &notified);
    g_free (signal);

    GObject *owner;
    GParamSpec *pspec;
    // The lookup returns references to the object that holds the property and to its pspec. Both
    // must be dropped before the variables are used for the second lookup.
    fail_unless (vok_timeline_element_lookup_child (child, c.child_property, &owner, &pspec));
    GValue value = G_VALUE_INIT;
    // Deserialising needs a value that already has its type, and the pspec supplies the right one
    // for each case.
    g_value_init (&value, pspec->value_type);
    fail_unless (gst_value_deserialize (&value, c.value), "%s: %s is no value", c.what, c.value);
    vok_timeline_element_set_child_property_by_pspec (child, pspec, &value);
    g_value_unset (&value);
    // Comparing serialised text lets one check serve all property types. The child's text is kept
    // until the end to compare with the child made later.
    gchar *set = child_property_text (child, c.child_property);
    gchar *taken = property_text (clip, c.clip_property);
    fail_unless (g_strcmp0 (set, taken) == 0, "%s: the clip has %s, its child %s", c.what, taken, set);
    fail_unless (notified == 1, "%s: notified %d times", c.what, notified);

    /* A curve drives the child's position, not the clip's. */
    GstControlSource *curve = gst_interpolation_control_source_new ();
    // One point at time 0 is enough, as the values are synced at that time. The absolute binding
    // uses 0.1 as it is, without scaling it to the property's range.
    gst_timed_value_control_source_set (GST_TIMED_VALUE_CONTROL_SOURCE (curve), 0, 0.1);
    fail_unless (vok_track_element_set_control_source (VOK_TRACK_ELEMENT (child), curve, "xpos", "direct-absolute"));
    gst_object_unref (curve);
    g_object_unref (owner);
    g_param_spec_unref (pspec);
    // Looked up anew because the position need not live on the same object as the property set
    // before.
    fail_unless (vok_timeline_element_lookup_child (child, "xpos", &owner, &pspec));
    // Applies the curve by hand at time 0, so no pipeline has to run.
    gst_object_sync_values (GST_OBJECT (owner), 0);
    gdouble xpos;
    g_object_get (owner, "xpos", &xpos, NULL);
    // Shows first that the curve really reached the object; without that, an unchanged clip would
    // prove nothing. The 0.5 expected of the clip is the position it had all along, as no case
    // sets it.
    fail_unless (xpos == 0.1, "%s: the curve gave %g", c.what, xpos);
    g_object_get (clip, "xpos", &xpos, NULL);
    fail_unless (xpos == 0.5, "%s: the clip took the curve's %g", c.what, xpos);

    /* A child made later draws what the clip took. */
    fail_unless (vok_container_remove (VOK_CONTAINER (clip), child));
    fail_unless (vok_timeline_add_track (timeline, VOK_TRACK (vok_video_track_new ())));
    require_num_children (clip, 1);
    gpointer made = VOK_CONTAINER_CHILDREN (clip)->data;
    gchar *drawn = child_property_text (made, c.child_property);
    fail_unless (g_strcmp0 (set, drawn) == 0, "%s: the new child has %s, not %s", c.what, drawn, set);
    g_free (drawn);
    drawn = child_property_text (made, "xpos");
    // The new child takes its position from the clip, so 0.1 here would mean that the curve's
    // value had leaked into the clip's settings.
    fail_unless (g_strcmp0 (drawn, "0.5") == 0, "%s: the new child has the curve's %s", c.what, drawn);
    g_free (drawn);

    g_object_unref (owner);
    g_param_spec_unref (pspec);
    g_free (set);
    g_free (taken);
    gst_object_unref (timeline);
  }

  vok_deinit ();
}
GST_END_TEST;

// Puts the tests into one case and returns the result of the run, the number of failed tests, so 0
// means success. Each test initialises and shuts down the library itself.
int
main (int argc, char **argv)
{
  gst_check_init (&argc, &argv);

  Suite *s = suite_create ("vok-clip-kinds");
  TCase *tc_chain = tcase_create ("clipkinds");
  suite_add_tcase (s, tc_chain);

  tcase_add_test (tc_chain, test_base_types);
  tcase_add_test (tc_chain, test_source_clip_asset_framerate);
  tcase_add_test (tc_chain, test_settings_before_children);
  tcase_add_test (tc_chain, test_transition_type_agrees);
  tcase_add_test (tc_chain, test_effect_of_bad_description);
  tcase_add_test (tc_chain, test_text_markup);
  tcase_add_test (tc_chain, test_unknown_kinds);
  tcase_add_test (tc_chain, test_test_clip_follows_children);
  tcase_add_test (tc_chain, test_text_clips_follow_children);

  return gst_check_run_suite (s, "vok", "tests/check/vok/clipkinds");
}
