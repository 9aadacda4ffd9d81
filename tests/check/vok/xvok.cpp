/* The project-file program: timelines saved, loaded and saved again give the
 * same file byte for byte; malformed, truncated and hostile files end their
 * load in "error-loading" naming the file and the line, and nothing else;
 * saving never leaves a half-written file in place of the old one. */
#include "test-utils.h"

#include <gst/controller/gstinterpolationcontrolsource.h>
#include <glib/gstdio.h>

/* How one load ended. */
typedef struct {
  // load() creates this loop, runs it until a handler quits it and drops it before returning, so
  // the pointer is of no use to the caller afterwards.
  GMainLoop *loop;
  // load() returns only after one of the two handlers has quit the loop, so afterwards either this
  // is TRUE or error is set.
  gboolean loaded;
  gchar *error; /* the "error-loading" message; owned */
} LoadEnd;

// Quits the loop that load() is running. The signal has to arrive from within that loop: a quit
// that comes before g_main_loop_run is lost, and load() would then wait until the test case times
// out.
static void
loaded_cb (VOKProject *project, VOKTimeline *timeline, LoadEnd *end)
{
  end->loaded = TRUE;
  g_main_loop_quit (end->loop);
}

// The GError belongs to the emission, so only a copy of its message outlives the handler. A second
// "error-loading" for the same load fails the test, which holds a load to one failed end.
static void
error_loading_cb (VOKProject *project, VOKTimeline *timeline, GError *error, LoadEnd *end)
{
  fail_unless (end->error == NULL, "a second end: %s", error->message);
  end->error = g_strdup (error->message);
  g_main_loop_quit (end->loop);
}

/* Loads the project of @uri into a new timeline, which is returned, and
 * fills @end with how the load ended. */
static VOKTimeline *
load (const gchar *uri, LoadEnd *end)
{
  VOKProject *project = vok_project_new (uri);
  end->loop = g_main_loop_new (NULL, FALSE);
  end->loaded = FALSE;
  end->error = NULL;
  // Both handlers are connected before the extraction below, which starts the load, so neither end
  // can be missed.
  gulong on_loaded = g_signal_connect (project, "loaded", G_CALLBACK (loaded_cb), end);
  gulong on_error = g_signal_connect (project, "error-loading", G_CALLBACK (error_loading_cb), end);
  // The timeline is handed out at once, while its content is still being loaded; it may be
  // inspected only after the loop below has ended.
  VOKTimeline *timeline = VOK_TIMELINE (vok_asset_extract (VOK_ASSET (project), NULL));
  fail_unless (VOK_IS_TIMELINE (timeline));
  g_main_loop_run (end->loop);
  // The handlers hold a pointer to @end, which lives on the caller's stack. The project can
  // outlive this function, as in test_missing_uri_first_answer_wins, which keeps its own
  // reference, so they must not stay connected.
  g_signal_handler_disconnect (project, on_loaded);
  g_signal_handler_disconnect (project, on_error);
  g_main_loop_unref (end->loop);
  gst_object_unref (project);
  return timeline;
}

// Returns the whole file as a new NUL-terminated string, which lets callers use it with strstr and
// g_strcmp0; they free it.
static gchar *
contents_of (const gchar *uri)
{
  gchar *path = g_filename_from_uri (uri, NULL, NULL);
  gchar *contents = NULL;
  fail_unless (g_file_get_contents (path, &contents, NULL, NULL), "%s cannot be read", path);
  g_free (path);
  return contents;
}

// The size is passed apart from the text because the truncation test writes only the first bytes
// of a longer string. A size of 0 writes an empty file, which is that test's first case.
static void
write_file (const gchar *uri, const gchar *contents, gsize size)
{
  gchar *path = g_filename_from_uri (uri, NULL, NULL);
  fail_unless (g_file_set_contents (path, contents, (gssize) size, NULL));
  g_free (path);
}

// The project is the asset the timeline was extracted from. Callers use it without taking a
// reference, so it is good only while the timeline lives.
static VOKProject *
project_of (VOKTimeline *timeline)
{
  return VOK_PROJECT (vok_extractable_get_asset (VOK_EXTRACTABLE (timeline)));
}

/* The values are set once bound, so that they stay as set, short of the
 * clip's end: a loaded project must give them back as saved. */
static void
bind_linear (VOKTrackElement *element, const gchar *property, const gchar *binding_type, gdouble last)
{
  GstControlSource *source = gst_interpolation_control_source_new ();
  g_object_set (source, "mode", GST_INTERPOLATION_MODE_LINEAR, NULL);
  fail_unless (vok_track_element_set_control_source (element, source, property, binding_type));
  // 0.125 is exact in binary and short in decimal, while the 1.0 / 3 below is neither. The second
  // value survives a save only if enough digits are written, and
  // test_loaded_timeline_has_every_item compares it with ==.
  gst_timed_value_control_source_set (GST_TIMED_VALUE_CONTROL_SOURCE (source), 0, 0.125);
  gst_timed_value_control_source_set (GST_TIMED_VALUE_CONTROL_SOURCE (source), 3 * GST_SECOND, 1.0 / 3);
  gst_timed_value_control_source_set (GST_TIMED_VALUE_CONTROL_SOURCE (source), 7 * GST_SECOND, last);
  gst_object_unref (source);
}

// Gives the project a container profile with two streams, and a lone profile beside it. Between
// them they cover a restriction, a preset, a presence of 0 and of 1, a disabled stream and a name
// set after construction.
static void
add_encoding_profiles (VOKProject *project)
{
  GstCaps *ogg = gst_caps_from_string ("application/ogg");
  GstCaps *theora = gst_caps_from_string ("video/x-theora");
  GstCaps *vorbis = gst_caps_from_string ("audio/x-vorbis");
  GstCaps *small = gst_caps_from_string ("video/x-raw, width=(int)320, height=(int)240");
  GstEncodingContainerProfile *container = gst_encoding_container_profile_new ("ogg", "Ogg, Theora and Vorbis", ogg,
      NULL);
  // The container takes over the stream profile handed to it, so neither the video nor the audio
  // profile is unreffed here. The project does not take over its profiles in that way, hence the
  // two unrefs at the end.
  gst_encoding_container_profile_add_profile (container,
      GST_ENCODING_PROFILE (gst_encoding_video_profile_new (theora, NULL, small, 0)));
  GstEncodingProfile *audio = GST_ENCODING_PROFILE (gst_encoding_audio_profile_new (vorbis, NULL, NULL, 1));
  gst_encoding_profile_set_enabled (audio, FALSE);
  gst_encoding_container_profile_add_profile (container, audio);
  fail_unless (vok_project_add_encoding_profile (project, GST_ENCODING_PROFILE (container)));
  GstEncodingProfile *lone = GST_ENCODING_PROFILE (gst_encoding_video_profile_new (theora, "preset", NULL, 0));
  gst_encoding_profile_set_name (lone, "theora-only");
  fail_unless (vok_project_add_encoding_profile (project, lone));
  g_object_unref (lone);
  g_object_unref (container);
  gst_caps_unref (ogg);
  gst_caps_unref (theora);
  gst_caps_unref (vorbis);
  gst_caps_unref (small);
}

/* Every item the format carries: metas of each kind on the project, the
 * timeline, layers, clips and children; encoding profiles; layers with and
 * without automatic transitions, the first making them over an overlap;
 * clips of one and of two tracks; effects with children properties,
 * indexes, an inactive one, direct and absolute bindings; a source's
 * children property and binding; groups nested three deep. */
static VOKTimeline *
every_item (void)
{
  // hostile_edits looks up exact pieces of the file saved from this timeline, such as
  // duration="10000000000" for the 10 s of c0 or value="12" for the scratch lines. A changed time,
  // property or order of creation here may need a matching change there.
  VOKTimeline *timeline = vok_timeline_new_audio_video ();
  VOKProject *project = project_of (timeline);
  vok_meta_container_set_string (VOK_META_CONTAINER (project), "name", "Every item");
  add_encoding_profiles (project);

  // 2 to the power of 40 is 1099511627776, which does not fit in 32 bits, so a meta cut to a
  // smaller integer on the way would show.
  vok_meta_container_set_uint64 (VOK_META_CONTAINER (timeline), "length", G_GUINT64_CONSTANT (1) << 40);
  vok_meta_container_set_double (VOK_META_CONTAINER (timeline), "ratio", 1.0 / 3);
  VOKLayer *first = vok_timeline_append_layer (timeline);
  VOKLayer *second = vok_timeline_append_layer (timeline);
  // Set before the clips are added, so that the overlap of c0 and c1 makes its transitions as c1
  // comes in.
  vok_layer_set_auto_transition (first, TRUE);
  vok_meta_container_set_uint (VOK_META_CONTAINER (first), "a", 3);
  vok_meta_container_set_int (VOK_META_CONTAINER (first), "b", -4);
  vok_meta_container_set_boolean (VOK_META_CONTAINER (second), "muted", TRUE);
  // Holds characters that markup has to escape, and a newline and a tab that a reader could fold
  // into spaces. The note comes back whole only if writing and reading agree on all of them.
  vok_meta_container_set_string (VOK_META_CONTAINER (second), "note", "a <b> & \"c\"\n\ttab");

  VOKAsset *asset = vok_asset_request (VOK_TYPE_TEST_CLIP, NULL, NULL);
  VOKClip *c0 = vok_layer_add_asset (first, asset, 0, 0, 10 * GST_SECOND, VOK_TRACK_TYPE_UNKNOWN);
  // c0 covers 0 to 10 s and c1 covers 6 to 16 s, so they overlap from 6 to 10 s. The in-point of 2
  // s gives the file one that is not zero.
  VOKClip *c1 = vok_layer_add_asset (first, asset, 6 * GST_SECOND, 2 * GST_SECOND, 10 * GST_SECOND,
      VOK_TRACK_TYPE_UNKNOWN);
  // c2 ends at 5 s, just where c3 starts, so the second layer has no overlap. Each of the two is
  // limited to one track type, unlike c0 and c1.
  VOKClip *c2 = vok_layer_add_asset (second, asset, 0, 0, 5 * GST_SECOND, VOK_TRACK_TYPE_AUDIO);
  VOKClip *c3 = vok_layer_add_asset (second, asset, 5 * GST_SECOND, 0, 5 * GST_SECOND, VOK_TRACK_TYPE_VIDEO);
  gst_object_unref (asset);
  vok_meta_container_set_float (VOK_META_CONTAINER (c0), "weight", 0.5f);
  vok_meta_container_set_int64 (VOK_META_CONTAINER (c3), "offset", -7);

  VOKTrackElement *aging = add_effect (c0, "video agingtv");
  vok_timeline_element_set_child_properties (VOK_TIMELINE_ELEMENT (aging), "scratch-lines", 12, NULL);
  bind_linear (aging, "dusts", "direct", 1.0);
  VOKTrackElement *balance = add_effect (c0, "videobalance");
  // A direct binding maps values from 0 to 1 onto the property's range, whereas an absolute one
  // carries the property's own values. That is why the last value may be 1.5 here.
  bind_linear (balance, "contrast", "direct-absolute", 1.5);
  vok_track_element_set_active (balance, FALSE);
  // The balance was added after the aging effect and now moves in front of it. The order of the
  // effects thus differs from the order in which they were made, and a load that ignored the saved
  // indexes would swap them.
  fail_unless (vok_clip_set_top_effect_index (c0, VOK_BASE_EFFECT (balance), 0));
  add_effect (c2, "audio audioecho");

  VOKTrackElement *video = vok_clip_find_track_element (c0, NULL, VOK_TYPE_VIDEO_SOURCE);
  vok_timeline_element_set_child_properties (VOK_TIMELINE_ELEMENT (video), "posx", 42, NULL);
  bind_linear (video, "alpha", "direct", 0.75);
  vok_meta_container_set_string (VOK_META_CONTAINER (video), "role", "main");
  // vok_clip_find_track_element returns a reference that the caller has to drop; the element
  // itself stays in its clip.
  gst_object_unref (video);

  GList *members = g_list_append (g_list_append (NULL, c2), c3);
  // Builds the groups from the inside out: first c2 with c3, then that group with c1, then the
  // result with c0. Each list only passes the members in, so freeing it leaves them as they are.
  VOKContainer *group = vok_container_group (members);
  g_list_free (members);
  vok_meta_container_set_uint (VOK_META_CONTAINER (group), "colour", 0xff0000);
  members = g_list_append (g_list_append (NULL, group), c1);
  group = vok_container_group (members);
  g_list_free (members);
  members = g_list_append (g_list_append (NULL, group), c0);
  vok_container_group (members);
  g_list_free (members);
  return timeline;
}

static VOKTimeline *
empty_timeline (void)
{
  return vok_timeline_new ();
}

/* Groups nested @depth deep over as many clips. */
static VOKTimeline *
deep_groups (void)
{
  VOKTimeline *timeline = vok_timeline_new_audio_video ();
  VOKLayer *layer = vok_timeline_append_layer (timeline);
  VOKAsset *asset = vok_asset_request (VOK_TYPE_TEST_CLIP, NULL, NULL);
  VOKTimelineElement *inner = VOK_TIMELINE_ELEMENT (
      vok_layer_add_asset (layer, asset, 0, 0, 10, VOK_TRACK_TYPE_UNKNOWN));
  // Each pass wraps the group made so far together with one new clip. After i = 1 the group holds
  // the first two clips; after i = 49 there are 49 groups over 50 clips, and all of them must
  // load.
  for (guint i = 1; i < 50; i++) {
    // Clip i starts at i * 10 ns and lasts 10 ns, so each one begins where the one before it ends
    // and no two overlap.
    VOKClip *clip = vok_layer_add_asset (layer, asset, i * 10, 0, 10, VOK_TRACK_TYPE_UNKNOWN);
    GList *members = g_list_append (g_list_append (NULL, inner), clip);
    inner = VOK_TIMELINE_ELEMENT (vok_container_group (members));
    g_list_free (members);
  }
  gst_object_unref (asset);
  return timeline;
}

/* An audio and a video track whose outputs are restricted. */
static VOKTimeline *
restricted_tracks (void)
{
  VOKTimeline *timeline = vok_timeline_new_audio_video ();
  for (GList *l = timeline->tracks; l; l = l->next) {
    VOKTrack *track = VOK_TRACK (l->data);
    gboolean audio = vok_track_get_track_type (track) == VOK_TRACK_TYPE_AUDIO;
    GstCaps *caps = gst_caps_from_string (
        audio ? "audio/x-raw,rate=48000,channels=2" : "video/x-raw,width=320,height=240,framerate=30/1");
    vok_track_set_restriction_caps (track, caps);
    gst_caps_unref (caps);
  }
  return timeline;
}

/* Each track's restriction caps, in track order, as text. */
static gchar *
restrictions_of (VOKTimeline *timeline)
{
  // A timeline without tracks gives an empty string, not NULL, so the result can be compared and
  // printed in every case.
  GString *text = g_string_new (NULL);
  for (GList *l = timeline->tracks; l; l = l->next) {
    GstCaps *caps = NULL;
    g_object_get (l->data, "restriction-caps", &caps, NULL);
    gchar *one = gst_caps_to_string (caps);
    g_string_append_printf (text, "%s\n", one);
    g_free (one);
    gst_caps_unref (caps);
  }
  return g_string_free (text, FALSE);
}

/* A source's curve under a time effect, on content that plays twice as
 * fast as the clip: its values, set once bound, span more than the clip's
 * duration and end short of the content in use, and loading must give
 * them back as they are, though the source comes back before the effect. */
static VOKTimeline *
curve_under_time_effect (void)
{
  VOKTimeline *timeline = vok_timeline_new_audio_video ();
  VOKLayer *layer = vok_timeline_append_layer (timeline);
  VOKAsset *asset = vok_asset_request (VOK_TYPE_TEST_CLIP, NULL, NULL);
  VOKClip *clip = vok_layer_add_asset (layer, asset, 0, 2 * GST_SECOND, 4 * GST_SECOND, VOK_TRACK_TYPE_VIDEO);
  gst_object_unref (asset);
  // At rate 2 the clip's 4 s use 8 s of content, from the in-point of 2 s up to 10 s. Without the
  // effect the content in use would seem to end at 2 + 4 = 6 s.
  add_effect (clip, "videorate rate=2.0");
  VOKTrackElement *source = vok_clip_find_track_element (clip, NULL, VOK_TYPE_VIDEO_SOURCE);
  GstControlSource *curve = gst_interpolation_control_source_new ();
  g_object_set (curve, "mode", GST_INTERPOLATION_MODE_LINEAR, NULL);
  fail_unless (vok_track_element_set_control_source (source, curve, "alpha", "direct"));
  // The values lie at 2, 7 and 9 s of content. They span 7 s, more than the clip's 4 s, and stop 1
  // s short of the content's end at 10 s. A load that trimmed the curve to 6 s, before the effect
  // is back, would lose the last two.
  gst_timed_value_control_source_set (GST_TIMED_VALUE_CONTROL_SOURCE (curve), 2 * GST_SECOND, 0.0);
  gst_timed_value_control_source_set (GST_TIMED_VALUE_CONTROL_SOURCE (curve), 7 * GST_SECOND, 0.25);
  gst_timed_value_control_source_set (GST_TIMED_VALUE_CONTROL_SOURCE (curve), 9 * GST_SECOND, 1.0);
  gst_object_unref (curve);
  gst_object_unref (source);
  return timeline;
}

static const struct {
  // Labels the failure messages and also begins the names of the two files saved for the case, so
  // it has to be unique in the table and fit for a file name.
  const gchar *name;
  // Returns a new timeline that the test saves and then unrefs. Another case needs only a function
  // of this shape and a row below.
  VOKTimeline *(*make) (void);
} round_trips[] = {
    {"every-item", every_item},
    {"empty", empty_timeline},
    {"deep-groups", deep_groups},
    {"restricted-tracks", restricted_tracks},
    {"curve-under-time-effect", curve_under_time_effect},
};

GST_START_TEST (test_save_load_save_is_identical)
{
  vok_init ();

  for (guint i = 0; i < G_N_ELEMENTS (round_trips); i++) {
    gchar *first_name = g_strdup_printf ("%s-first.xvok", round_trips[i].name);
    gchar *second_name = g_strdup_printf ("%s-second.xvok", round_trips[i].name);
    gchar *first_uri = vok_test_get_tmp_uri (first_name);
    gchar *second_uri = vok_test_get_tmp_uri (second_name);
    GError *error = NULL;
    LoadEnd end;

    VOKTimeline *timeline = round_trips[i].make ();
    // TRUE lets the save replace a file left by an earlier run. With FALSE an existing file is
    // refused, which test_failed_save_keeps_the_old_file relies on.
    fail_unless (vok_timeline_save_to_uri (timeline, first_uri, NULL, TRUE, &error), "%s: %s", round_trips[i].name,
        error ? error->message : "");
    // Comparing the two files cannot show caps that saving leaves out, since both files would lack
    // them alike. The caps are therefore also compared as read from the timelines before and after
    // the load.
    gchar *saved_restrictions = restrictions_of (timeline);
    // The first timeline is gone before the load begins, so what goes into the second file has to
    // come from the first file.
    gst_object_unref (timeline);

    timeline = load (first_uri, &end);
    fail_unless (end.loaded, "%s: %s", round_trips[i].name, end.error);
    gchar *loaded_restrictions = restrictions_of (timeline);
    fail_unless (g_strcmp0 (saved_restrictions, loaded_restrictions) == 0, "%s: restriction caps saved:\n%sloaded:\n%s",
        round_trips[i].name, saved_restrictions, loaded_restrictions);
    g_free (saved_restrictions);
    g_free (loaded_restrictions);
    fail_unless (vok_timeline_save_to_uri (timeline, second_uri, NULL, TRUE, NULL));
    gst_object_unref (timeline);

    gchar *first = contents_of (first_uri);
    gchar *second = contents_of (second_uri);
    fail_unless (g_strcmp0 (first, second) == 0, "%s: the saved copy differs:\n%s\n---\n%s", round_trips[i].name, first,
        second);
    g_free (first);
    g_free (second);
    g_free (first_uri);
    g_free (second_uri);
    g_free (first_name);
    g_free (second_name);
  }

  vok_deinit ();
}
GST_END_TEST;

static VOKClip *
new_test_clip (void)
{
  VOKClip *clip = VOK_CLIP (vok_test_clip_new ());
  g_object_set (clip, "vpattern", VOK_VIDEO_TEST_PATTERN_RED, NULL);
  return clip;
}

static VOKClip *
new_title_clip (void)
{
  VOKClip *clip = VOK_CLIP (vok_title_clip_new ());
  g_object_set (clip, "text", "A title", NULL);
  return clip;
}

static VOKClip *
new_text_overlay_clip (void)
{
  VOKClip *clip = VOK_CLIP (vok_text_overlay_clip_new ());
  g_object_set (clip, "text", "An overlay", NULL);
  return clip;
}

// Sets no property, so its row in constructed_clips has NULL there and only the type and the times
// are compared.
static VOKClip *
new_time_overlay_clip (void)
{
  return VOK_CLIP (vok_source_clip_new_time_overlay ());
}

static VOKClip *
new_effect_clip (void)
{
  return VOK_CLIP (vok_effect_clip_new ("agingtv", "audioecho"));
}

static VOKClip *
new_transition_clip (void)
{
  return VOK_CLIP (vok_transition_clip_new (VOK_VIDEO_STANDARD_TRANSITION_TYPE_BAR_WIPE_LR));
}

/* Clips made by their kinds' constructors, not from a requested asset,
 * with the clip property that tells each apart from its kind's default. */
static const struct {
  const gchar *name;
  VOKClip *(*make) (void);
  // Read as text before the save and after the load; NULL skips both reads.
  const gchar *property;
} constructed_clips[] = {
    {"test clip", new_test_clip, "vpattern"},
    {"title clip", new_title_clip, "text"},
    {"text overlay clip", new_text_overlay_clip, "text"},
    {"time overlay clip", new_time_overlay_clip, NULL},
    {"effect clip", new_effect_clip, "video-bin-description"},
    {"transition clip", new_transition_clip, "vtype"},
};

/* A clip of each kind, made by its constructor and saved, loads back as
 * the same kind with the same times and property. */
GST_START_TEST (test_constructed_clips_load_back)
{
  vok_init ();

  for (guint i = 0; i < G_N_ELEMENTS (constructed_clips); i++) {
    const gchar *name = constructed_clips[i].name;
    const gchar *property = constructed_clips[i].property;
    VOKTimeline *timeline = vok_timeline_new_audio_video ();
    VOKLayer *layer = vok_timeline_append_layer (timeline);
    VOKClip *clip = constructed_clips[i].make ();
    fail_unless (clip != NULL, "%s: not made", name);
    // g_object_set reads 64 bits for each of these values. A plain 0 would be passed as an int, so
    // the in-point needs the 64-bit constant, while the products with GST_SECOND are already that
    // wide.
    g_object_set (clip, "start", 2 * GST_SECOND, "in-point", G_GUINT64_CONSTANT (0), "duration", 3 * GST_SECOND, NULL);
    fail_unless (vok_layer_add_clip (layer, clip), "%s: not added", name);
    // The name belongs to the type system and not to the clip, so it stays valid after the
    // timeline is released below. The property's text must be read before that, as its own copy.
    const gchar *type = G_OBJECT_TYPE_NAME (clip);
    gchar *saved = property ? property_text (clip, property) : NULL;

    gchar *uri = vok_test_get_tmp_uri ("constructed.xvok");
    GError *error = NULL;
    fail_unless (vok_timeline_save_to_uri (timeline, uri, NULL, TRUE, &error), "%s: %s", name,
        error ? error->message : "");
    gst_object_unref (timeline);

    LoadEnd end;
    timeline = load (uri, &end);
    fail_unless (end.loaded, "%s: %s", name, end.error);
    GList *clips = vok_layer_get_clips (VOK_LAYER (timeline->layers->data));
    // Exactly the one clip that was saved: none may be lost, and none may be added while loading.
    assert_equals_int (g_list_length (clips), 1);
    VOKClip *loaded = VOK_CLIP (clips->data);
    assert_equals_string (G_OBJECT_TYPE_NAME (loaded), type);
    assert_equals_uint64 (_START (loaded), 2 * GST_SECOND);
    assert_equals_uint64 (_INPOINT (loaded), 0);
    assert_equals_uint64 (_DURATION (loaded), 3 * GST_SECOND);
    gchar *reloaded = property ? property_text (loaded, property) : NULL;
    // For a clip without a property both strings are NULL, which g_strcmp0 takes as equal.
    fail_unless (g_strcmp0 (saved, reloaded) == 0, "%s: \"%s\" saved %s, loaded %s", name, property, saved, reloaded);

    g_free (saved);
    g_free (reloaded);
    g_list_free_full (clips, gst_object_unref);
    gst_object_unref (timeline);
    g_free (uri);
  }

  vok_deinit ();
}
GST_END_TEST;

/* What was loaded is what was saved, read through the objects. */
GST_START_TEST (test_loaded_timeline_has_every_item)
{
  vok_init ();

  gchar *uri = vok_test_get_tmp_uri ("every-item-check.xvok");
  VOKTimeline *timeline = every_item ();
  fail_unless (vok_timeline_save_to_uri (timeline, uri, NULL, TRUE, NULL));
  gst_object_unref (timeline);

  LoadEnd end;
  timeline = load (uri, &end);
  fail_unless (end.loaded);
  VOKProject *project = VOK_PROJECT (vok_extractable_get_asset (VOK_EXTRACTABLE (timeline)));
  assert_equals_string (vok_meta_container_get_string (VOK_META_CONTAINER (project), "name"), "Every item");
  // The container counts as one and the lone profile as the other; the container's two streams are
  // not listed by the project.
  assert_equals_int (g_list_length ((GList *) vok_project_list_encoding_profiles (project)), 2);

  VOKLayer *first = VOK_LAYER (timeline->layers->data);
  VOKLayer *second = VOK_LAYER (timeline->layers->next->data);
  gint b;
  fail_unless (vok_meta_container_get_int (VOK_META_CONTAINER (first), "b", &b));
  assert_equals_int (b, -4);
  fail_unless (vok_layer_get_auto_transition (first));
  fail_if (vok_layer_get_auto_transition (second));
  assert_equals_string (vok_meta_container_get_string (VOK_META_CONTAINER (second), "note"), "a <b> & \"c\"\n\ttab");

  /* The two clips and the automatic transitions over their overlap. */
  GList *clips = vok_layer_get_clips (first);
  // c0 and c1 each play in the audio and the video track, so their overlap has one transition per
  // track: two clips and two transitions.
  assert_equals_int (g_list_length (clips), 4);
  VOKClip *c0 = NULL;
  // c0 is the clip that starts at 0; c1 and the overlap both begin at 6 s. The list holds
  // references, which keep c0 valid until the list is freed near the end.
  for (GList *l = clips; l; l = l->next)
    if (!VOK_IS_TRANSITION_CLIP (l->data) && _START (l->data) == 0)
      c0 = VOK_CLIP (l->data);
  fail_unless (c0 != NULL);
  // every_item puts c0 into the outermost group, so a clip without a parent would mean that the
  // groups were not rebuilt.
  assert_equals_uint64 (VOK_TIMELINE_ELEMENT_PARENT (c0) ? 1 : 0, 1);

  GList *effects = vok_clip_get_top_effects (c0);
  assert_equals_int (g_list_length (effects), 2);
  // The balance comes first although it was added last, because every_item moved it to index 0.
  VOKTrackElement *balance = VOK_TRACK_ELEMENT (effects->data);
  VOKTrackElement *aging = VOK_TRACK_ELEMENT (effects->next->data);
  fail_if (vok_track_element_is_active (balance));
  fail_unless (vok_track_element_is_active (aging));
  guint scratch_lines;
  vok_timeline_element_get_child_properties (VOK_TIMELINE_ELEMENT (aging), "scratch-lines", &scratch_lines, NULL);
  assert_equals_int (scratch_lines, 12);
  GstControlBinding *binding = vok_track_element_get_control_binding (balance, "contrast");
  fail_unless (binding != NULL);
  gboolean absolute;
  GstControlSource *source;
  // Reading "control-source" gives a new reference, dropped below. The binding itself is only
  // borrowed from the element.
  g_object_get (binding, "absolute", &absolute, "control-source", &source, NULL);
  fail_unless (absolute);
  GList *values = gst_timed_value_control_source_get_all (GST_TIMED_VALUE_CONTROL_SOURCE (source));
  assert_equals_int (g_list_length (values), 3);
  // Compared with == on purpose: a value saved with too few digits would come back close to 1/3
  // but not equal to it.
  fail_unless (((GstTimedValue *) values->next->data)->value == 1.0 / 3);
  assert_equals_uint64 (((GstTimedValue *) values->next->next->data)->timestamp, 7 * GST_SECOND);
  // The list's entries belong to the control source, so only the list is freed, and the entries
  // are read before the source is released.
  g_list_free (values);
  gst_object_unref (source);
  g_list_free_full (effects, gst_object_unref);

  VOKTrackElement *video = vok_clip_find_track_element (c0, NULL, VOK_TYPE_VIDEO_SOURCE);
  gint posx = 0;
  vok_timeline_element_get_child_properties (VOK_TIMELINE_ELEMENT (video), "posx", &posx, NULL);
  assert_equals_int (posx, 42);
  fail_unless (vok_track_element_get_control_binding (video, "alpha") != NULL);
  gst_object_unref (video);
  g_list_free_full (clips, gst_object_unref);

  gst_object_unref (timeline);
  g_free (uri);
  vok_deinit ();
}
GST_END_TEST;

// Saves a fresh every_item timeline and returns the file's text, from which the truncation and
// hostile-file tests make their broken copies. The caller frees it.
static gchar *
text_of_every_item (void)
{
  gchar *uri = vok_test_get_tmp_uri ("every-item-text.xvok");
  VOKTimeline *timeline = every_item ();
  fail_unless (vok_timeline_save_to_uri (timeline, uri, NULL, TRUE, NULL));
  gst_object_unref (timeline);
  gchar *text = contents_of (uri);
  g_free (uri);
  return text;
}

/* Loads @size bytes of @text and requires "error-loading" naming the file
 * and a line, with @expected in the message. */
static void
require_refused (const gchar *uri, const gchar *text, gsize size, const gchar *expected, const gchar *what)
{
  write_file (uri, text, size);
  LoadEnd end;
  VOKTimeline *timeline = load (uri, &end);
  fail_if (end.loaded, "%s: loaded", what);
  fail_unless (end.error != NULL, "%s: no error", what);
  gchar *path = g_filename_from_uri (uri, NULL, NULL);
  // A message has to start with the path, a colon and then a digit. For a file /tmp/a.xvok,
  // "/tmp/a.xvok:12: ..." passes, while "/tmp/a.xvok: ..." does not.
  gchar *place = g_strdup_printf ("%s:", path);
  fail_unless (g_str_has_prefix (end.error, place), "%s: \"%s\" does not name %s", what, end.error, path);
  fail_unless (g_ascii_isdigit (end.error[strlen (place)]), "%s: \"%s\" names no line", what, end.error);
  fail_unless (strstr (end.error, expected) != NULL, "%s: \"%s\" does not say \"%s\"", what, end.error, expected);
  g_free (place);
  g_free (path);
  g_free (end.error);
  // load() returns a timeline even when the load fails, so it has to be released here as well.
  gst_object_unref (timeline);
}

GST_START_TEST (test_every_truncation_is_refused)
{
  vok_init ();

  gchar *text = text_of_every_item ();
  gchar *uri = vok_test_get_tmp_uri ("truncated.xvok");
  // Counts up to the end of the closing tag and leaves out whatever follows it, since a file that
  // lacks only trailing white space is complete.
  gsize whole = strstr (text, "</xvok>") - text + strlen ("</xvok>");
  // Writes and loads one file per length, from the empty file up to the one that lacks just the
  // last ">". This is a load for each byte of the text, so a larger every_item makes the test
  // slower.
  for (gsize size = 0; size < whole; size++) {
    gchar *what = g_strdup_printf ("%" G_GSIZE_FORMAT " of %" G_GSIZE_FORMAT " bytes", size, whole);
    require_refused (uri, text, size, "", what);
    g_free (what);
  }
  g_free (uri);
  g_free (text);

  vok_deinit ();
}
GST_END_TEST;

/* Replaces the first @from of the every-item file with @to. */
static gchar *
every_item_with (const gchar *text, const gchar *from, const gchar *to)
{
  const gchar *at = strstr (text, from);
  // An edit that no longer matches the saved text fails here. Otherwise the unchanged file would
  // be loaded and the case would test nothing.
  fail_unless (at != NULL, "no \"%s\" in the file", from);
  // Joins the bytes before the match, the replacement and the rest after the match. Later
  // occurrences of @from stay as they are.
  return g_strdup_printf ("%.*s%s%s", (int) (at - text), text, to, at + strlen (from));
}

// Writes a project with @depth groups, either as elements inside one another or side by side, each
// naming the one before it by id. For a depth of 2 there are clips c0 to c2, g0 over c0, and g1
// over g0 and c1.
static gchar *
nested_groups_text (guint depth, gboolean as_elements)
{
  GString *text = g_string_new (
      "<xvok format-version=\"1.0\"><project><timeline auto-transition=\"false\">"
      "<track type=\"video\" caps=\"video/x-raw(ANY)\"/><layer priority=\"0\" auto-transition=\"false\">");
  for (guint i = 0; i <= depth; i++)
    g_string_append_printf (text,
        "<clip id=\"c%u\" type=\"VOKTestClip\" asset-id=\"\" start=\"%u\" inpoint=\"0\" "
        "duration=\"10\" track-types=\"4\"/>",
        i, i * 10);
  g_string_append (text, "</layer><group id=\"g0\" children=\"c0\"");
  g_string_append (text, as_elements ? ">" : "/>");
  for (guint i = 1; i < depth; i++)
    g_string_append_printf (text, "<group id=\"g%u\" children=\"g%u c%u\"%s", i, i - 1, i, as_elements ? ">" : "/>");
  // Closes the groups left open by the loop above, g0 included, which makes @depth closing tags.
  // Groups written side by side close themselves, and then this loop does not run.
  for (guint i = 0; as_elements && i < depth; i++)
    g_string_append (text, "</group>");
  g_string_append (text, "</timeline></project></xvok>");
  return g_string_free (text, FALSE);
}

// Each row makes one break in an otherwise good file, so the refusal can be put down to that edit.
// The huge time, for example, has twenty nines, more than the largest 64-bit number,
// 18446744073709551615. The refused clips come from moving a start of 6 s to 0, where c0 already
// lies.
static const struct {
  const gchar *what;
  // Only the first occurrence is replaced, so the text has to be long enough to hit the intended
  // place.
  const gchar *from; /* replaced in the every-item file */
  const gchar *to;
  // Ties the refusal to its reason: a file refused on other grounds fails the case.
  const gchar *expected; /* part of the message */
} hostile_edits[] = {
    {"a wrong version", "format-version=\"1.0\"", "format-version=\"2.0\"", "not supported"},
    {"an unknown element", "<layer ", "<script/><layer ", "unknown element <script>"},
    {"a negative time", "start=\"0\"", "start=\"-1\"", "start=\"-1\""},
    {"a huge time", "duration=\"10000000000\"", "duration=\"99999999999999999999\"", "out of range"},
    {"a duplicate id", "id=\"c1\"", "id=\"c0\"", "used twice"},
    {"a group containing itself", "<group id=\"g4\" children=\"", "<group id=\"g4\" children=\"g4 ", "contains itself"},
    {"an unknown kind of clip", "type=\"VOKTestClip\"", "type=\"GtkWindow\"", "is no kind of clip"},
    {"an unknown children property", "name=\"scratch-lines\"", "name=\"no-such-property\"", "no property"},
    {"a value out of range", "name=\"scratch-lines\" type=\"guint\" value=\"12\"",
        "name=\"scratch-lines\" type=\"guint\" value=\"5000\"", "no valid value"},
    {"a value of another type", "name=\"scratch-lines\" type=\"guint\"", "name=\"scratch-lines\" type=\"gchararray\"",
        "holds a guint"},
    {"an effect GStreamer cannot build", "asset-id=\"video agingtv\"", "asset-id=\"nowaythiselementexists\"",
        "nowaythiselementexists"},
    {"a binding of a property that takes none", "property=\"dusts\"", "property=\"qos\"", "cannot be bound"},
    {"an unknown interpolation mode", "mode=\"linear\"", "mode=\"wavy\"", "no interpolation mode"},
    {"caps that are none", "caps=\"video/x-raw(ANY)\"", "caps=\"((\"", "are no caps"},
    {"caps features GStreamer warns about", "caps=\"video/x-raw(ANY)\"", "caps=\"video/x-raw(w-xNAY)\"",
        "malformed caps features"},
    {"caps of GStreamer 0.10", "caps=\"audio/x-raw(ANY)\"", "caps=\"audio/x-raw-int\"", "GStreamer 0.10"},
    {"a profile format with a range", "format=\"video/x-theora\"", "format=\"video/x-theora, width=[ 1, 5 ]\"",
        "are no caps"},
    {"restriction caps with a range", "restriction-caps=\"ANY\"", "restriction-caps=\"video/x-raw, width=[ 1, 5 ]\"",
        "are no caps"},
    {"metas that are none", "a=(uint)3", "a=(uint)three", "metas not taken"},
    {"clips the layer refuses", "start=\"6000000000\"", "start=\"0\"", "refused"},
    {"a source the clip does not have", "type=\"VOKVideoTestSource\"", "type=\"VOKAudioTestSource\"",
        "has no VOKAudioTestSource in track 1"},
};

GST_START_TEST (test_hostile_files_are_refused)
{
  vok_init ();

  gchar *text = text_of_every_item ();
  gchar *uri = vok_test_get_tmp_uri ("hostile.xvok");
  for (guint i = 0; i < G_N_ELEMENTS (hostile_edits); i++) {
    gchar *edited = every_item_with (text, hostile_edits[i].from, hostile_edits[i].to);
    require_refused (uri, edited, strlen (edited), hostile_edits[i].expected, hostile_edits[i].what);
    g_free (edited);
  }

  // As elements, the groups are to be refused for standing inside one another, whatever their
  // number. The chain further down has no nested elements and must be caught by its depth, while
  // the 49 groups of deep_groups still load.
  gchar *deep = nested_groups_text (100000, TRUE);
  require_refused (uri, deep, strlen (deep), "not allowed here", "groups nested 100,000 deep as elements");
  g_free (deep);
  deep = nested_groups_text (100000, FALSE);
  require_refused (uri, deep, strlen (deep), "nested deeper than", "groups chained 100,000 deep");
  g_free (deep);
  // Eight bytes whose first cannot begin a UTF-8 character, so the reader must cope with input
  // that is not text at all.
  require_refused (uri, "\x89PNG\r\n\x1a\n", 8, "", "bytes of another kind");

  g_free (uri);
  g_free (text);
  vok_deinit ();
}
GST_END_TEST;

GST_START_TEST (test_missing_file_is_refused)
{
  vok_init ();

  // No test writes a file of this name, and none may start to, since they share the directory for
  // temporary files.
  gchar *uri = vok_test_get_tmp_uri ("no-such-project.xvok");
  LoadEnd end;
  VOKTimeline *timeline = load (uri, &end);
  fail_if (end.loaded);
  // Only the file's name is required here and no line, as there is no text for a line to point
  // into. The check for NULL comes first because strstr must not be given it.
  fail_unless (end.error && strstr (end.error, "no-such-project.xvok"), "%s", end.error);
  g_free (end.error);
  gst_object_unref (timeline);
  g_free (uri);

  vok_deinit ();
}
GST_END_TEST;

/* A refused save leaves the file there as it was, and nothing beside it. */
GST_START_TEST (test_failed_save_keeps_the_old_file)
{
  vok_init ();

  VOKTimeline *timeline = every_item ();
  gchar *uri = vok_test_get_tmp_uri ("kept.xvok");
  write_file (uri, "old", 3);
  GError *error = NULL;
  fail_if (vok_timeline_save_to_uri (timeline, uri, NULL, FALSE, &error));
  fail_unless (g_error_matches (error, G_IO_ERROR, G_IO_ERROR_EXISTS));
  // Also sets the pointer back to NULL, which GLib requires before the same variable is passed to
  // another call that may set it.
  g_clear_error (&error);
  gchar *contents = contents_of (uri);
  assert_equals_string (contents, "old");
  g_free (contents);

  /* A directory in the way: the rename over it fails. */
  gchar *dir_uri = vok_test_get_tmp_uri ("in-the-way.xvok");
  gchar *dir = g_filename_from_uri (dir_uri, NULL, NULL);
  g_mkdir_with_parents (dir, 0755);
  // Overwriting is allowed this time, so the refusal has to come from the directory itself and not
  // from the check for an existing file.
  fail_if (vok_timeline_save_to_uri (timeline, dir_uri, NULL, TRUE, &error));
  fail_unless (error != NULL);
  g_clear_error (&error);
  fail_unless (g_file_test (dir, G_FILE_TEST_IS_DIR));
  gchar *parent = g_path_get_dirname (dir);
  GDir *listing = g_dir_open (parent, 0, NULL);
  // The dot at the end of the prefix leaves out the directory "in-the-way.xvok" itself and catches
  // names that add a suffix to it, as a temporary file would.
  for (const gchar *name = g_dir_read_name (listing); name; name = g_dir_read_name (listing))
    fail_if (g_str_has_prefix (name, "in-the-way.xvok."), "%s was left beside the target", name);
  g_dir_close (listing);
  g_free (parent);
  g_rmdir (dir);
  g_free (dir);
  g_free (dir_uri);

  // The directories of this path do not exist, and saving has to fail with an error instead of
  // making them.
  gchar *missing = vok_test_get_tmp_uri ("no/such/dir/p.xvok");
  fail_if (vok_timeline_save_to_uri (timeline, missing, NULL, TRUE, &error));
  fail_unless (error != NULL);
  g_clear_error (&error);
  g_free (missing);

  gst_object_unref (timeline);
  g_free (uri);
  vok_deinit ();
}
GST_END_TEST;

// Counts the question and returns NULL, which leaves it open for the next handler.
static gchar *
no_answer (VOKProject *project, GError *error, VOKAsset *wrong_asset, guint *asked)
{
  (*asked)++;
  return NULL;
}

// Returns a newly allocated URI, which settles the question and ends the emission.
static gchar *
media_answer (VOKProject *project, GError *error, VOKAsset *wrong_asset, guint *asked)
{
  (*asked)++;
  return vok_test_file_uri ("audio_video.ogg");
}

// Connected last and never to be reached: if it ran, the count would be 3 and the clip would use
// other media.
static gchar *
late_answer (VOKProject *project, GError *error, VOKAsset *wrong_asset, guint *asked)
{
  (*asked)++;
  return vok_test_file_uri ("audio_only.ogg");
}

/* The first handler to answer gives the media, which the clip then uses and
 * the saved file names. */
GST_START_TEST (test_missing_uri_first_answer_wins)
{
  vok_init ();

  gchar *uri = vok_test_get_tmp_uri ("missing-media.xvok");
  // The smallest project that needs media: one audio track and one clip of 500000000 ns, half a
  // second, whose asset-id names a file that is not there.
  const gchar
      *text = "<xvok format-version=\"1.0\"><project><timeline auto-transition=\"false\">"
              "<track type=\"audio\" caps=\"audio/x-raw(ANY)\"/><layer priority=\"0\" auto-transition=\"false\">"
              "<clip id=\"c0\" type=\"VOKUriClip\" asset-id=\"file:///no/such/media.ogg\" start=\"0\" inpoint=\"0\" "
              "duration=\"500000000\" track-types=\"2\"/></layer></timeline></project></xvok>";
  write_file (uri, text, strlen (text));

  // load() asks for a project of the same URI, and the test rests on getting this very object
  // again; otherwise the handlers connected here would never be asked.
  VOKProject *project = vok_project_new (uri);
  guint asked = 0;
  // Handlers run in the order they are connected, so the one without an answer has to come first
  // to show that the emission goes on past it.
  g_signal_connect (project, "missing-uri", G_CALLBACK (no_answer), &asked);
  g_signal_connect (project, "missing-uri", G_CALLBACK (media_answer), &asked);
  g_signal_connect (project, "missing-uri", G_CALLBACK (late_answer), &asked);
  LoadEnd end;
  VOKTimeline *timeline = load (uri, &end);
  fail_unless (end.loaded, "%s", end.error);
  // The first handler passes and the second answers, so the third must not have been called.
  assert_equals_int (asked, 2);

  gchar *media = vok_test_file_uri ("audio_video.ogg");
  GList *clips = vok_layer_get_clips (VOK_LAYER (timeline->layers->data));
  assert_equals_int (g_list_length (clips), 1);
  assert_equals_string (vok_asset_get_id (vok_extractable_get_asset (VOK_EXTRACTABLE (clips->data))), media);
  g_list_free_full (clips, gst_object_unref);

  gchar *saved_uri = vok_test_get_tmp_uri ("missing-media-saved.xvok");
  fail_unless (vok_timeline_save_to_uri (timeline, saved_uri, NULL, TRUE, NULL));
  gchar *saved = contents_of (saved_uri);
  // The saved project has to name the media found, not the missing file, so that the next load
  // need not ask again.
  gchar *named = g_strdup_printf ("asset-id=\"%s\"", media);
  fail_unless (strstr (saved, named) != NULL, "%s", saved);

  g_free (named);
  g_free (saved);
  g_free (saved_uri);
  g_free (media);
  gst_object_unref (timeline);
  // This reference is the test's own, apart from the one load() took and dropped.
  gst_object_unref (project);
  g_free (uri);
  vok_deinit ();
}
GST_END_TEST;

int
main (int argc, char **argv)
{
  gst_check_init (&argc, &argv);

  Suite *s = suite_create ("vok-xvok");
  TCase *tc_chain = tcase_create ("xvok");
  suite_add_tcase (s, tc_chain);
  // Allows each test 600 seconds, as the truncation test loads one file per byte and the hostile
  // one builds chains of 100,000 groups.
  tcase_set_timeout (tc_chain, 600);

  tcase_add_test (tc_chain, test_save_load_save_is_identical);
  tcase_add_test (tc_chain, test_loaded_timeline_has_every_item);
  tcase_add_test (tc_chain, test_constructed_clips_load_back);
  tcase_add_test (tc_chain, test_every_truncation_is_refused);
  tcase_add_test (tc_chain, test_hostile_files_are_refused);
  tcase_add_test (tc_chain, test_missing_file_is_refused);
  tcase_add_test (tc_chain, test_missing_uri_first_answer_wins);
  tcase_add_test (tc_chain, test_failed_save_keeps_the_old_file);

  return gst_check_run_suite (s, "vok", "tests/check/vok/xvok");
}
