/* The project program: the asset a timeline comes from, the assets it
 * holds and makes, and project files loaded, saved and loaded again. */
#include "test-utils.h"

#include <gst/controller/gstinterpolationcontrolsource.h>
#include <gst/controller/gstdirectcontrolbinding.h>

// A test makes a new loop here before it connects its callbacks, runs it to wait for a result and
// unrefs it itself. asset_created_cb has to read this global, because its user data carries the
// place for the result; the other callbacks that quit a loop get it as user data.
static GMainLoop *mainloop;

// Serves both "asset-added" and "asset-removed". Only the flag passed as user data tells them
// apart, so a connection needs its own flag, initialised to FALSE by the caller; the callback
// never resets it.
static void
asset_removed_add_cb (VOKProject *project, VOKAsset *asset, gboolean *called)
{
  *called = TRUE;
}

// Ends the g_main_loop_run that a test enters after vok_asset_extract. The quit only works on a
// loop that is already running: g_main_loop_run marks the loop as running when it starts, so an
// earlier quit would be lost and the test would wait on.
static void
project_loaded_cb (VOKProject *project, VOKTimeline *timeline, GMainLoop *loop)
{
  g_main_loop_quit (loop);
}

// Checks the id of an asset that joins a project during loading. An effect's id is its
// description, "video agingtv", while anything else is taken for a URI clip asset of the test
// media, so a project file with a third kind of asset would fail here.
static void
asset_added_cb (VOKProject *project, VOKAsset *asset)
{
  // Built before the branch although only the URI case compares it, so that the one g_free at the
  // end covers both paths.
  gchar *uri = vok_test_file_uri ("audio_video.ogg");
  GstDiscovererInfo *info;

  if (vok_asset_get_extractable_type (asset) == vok_effect_get_type ()) {
    assert_equals_string (vok_asset_get_id (asset), "video agingtv");
  } else {
    info = vok_uri_clip_asset_get_info (VOK_URI_CLIP_ASSET (asset));
    fail_unless (GST_IS_DISCOVERER_INFO (info));
    assert_equals_string (vok_asset_get_id (asset), uri);
  }

  g_free (uri);
}

// Accepts just one failure, a pipeline description that names an element GStreamer does not have.
// Quitting the loop is what lets test_project_unexistant_effect go on, since no "loaded" signal is
// awaited there.
static void
error_loading_asset_cb (VOKProject *project, GError *error, gchar *id, GType extractable_type, GMainLoop *loop)
{
  fail_unless (g_error_matches (error, GST_PARSE_ERROR, GST_PARSE_ERROR_NO_SUCH_ELEMENT));
  g_main_loop_quit (loop);
}

// Answers "missing-uri" by giving the project another place for media it can't find. The returned
// string is newly allocated and is not freed here: it passes to the signal's emitter.
static gchar *
_set_new_uri (VOKProject *project, GError *error, VOKAsset *wrong_asset)
{
  // g_strcmp0 gives 0 for equal strings, hence the negation. The id is compared letter for letter
  // with the one in the project file, so the two must change together.
  fail_unless (!g_strcmp0 (vok_asset_get_id (wrong_asset), "file:///test/not/exisiting"));

  return vok_test_file_uri ("audio_video.ogg");
}

// Finishes an asynchronous asset request and writes the result through the user data pointer. The
// caller's variable must therefore stay in scope until its loop returns, and the caller releases
// the reference it gets.
static void
asset_created_cb (GObject *source, GAsyncResult *res, VOKAsset **asset)
{
  GError *error = NULL;
  *asset = vok_asset_request_finish (res, &error);

  fail_unless (error == NULL);
  g_main_loop_quit (mainloop);
}

/* Runs what the library left on the default main context. */
static void
drain_default_context (void)
{
  // The time is in microseconds, so this waits 2 seconds, in which other threads can still post
  // work to the context.
  g_usleep (2000000);
  // FALSE keeps an iteration from blocking. It returns FALSE once nothing was ready to dispatch,
  // which ends the loop; work posted after that is not waited for.
  while (g_main_context_iteration (NULL, FALSE))
    ;
}

// Requests an asset for the timeline type without an id, which gives a project with a generated
// one, and extracts a timeline from it. The timeline must report the same id as the project it
// came from.
GST_START_TEST (test_project_simple)
{
  gchar *id;
  VOKProject *project;
  VOKTimeline *timeline;

  vok_init ();

  mainloop = g_main_loop_new (NULL, FALSE);
  project = VOK_PROJECT (vok_asset_request (VOK_TYPE_TIMELINE, NULL, NULL));
  fail_unless (VOK_IS_PROJECT (project));
  assert_equals_string (vok_asset_get_id (VOK_ASSET (project)), "project-0");
  g_signal_connect (project, "loaded", (GCallback) project_loaded_cb, mainloop);

  // Returns the timeline before the project has finished loading. The handler is connected ahead
  // of this call and the loop is run after it, so "loaded" can't slip by unseen.
  timeline = VOK_TIMELINE (vok_asset_extract (VOK_ASSET (project), NULL));
  g_main_loop_run (mainloop);

  fail_unless (VOK_IS_TIMELINE (timeline));
  id = vok_extractable_get_id (VOK_EXTRACTABLE (timeline));
  assert_equals_string (id, "project-0");
  // A count of 1 shows that the project keeps no reference to the timeline it made, so the unref
  // below is the one that destroys it.
  ASSERT_OBJECT_REFCOUNT (timeline, "We own the only ref", 1);

  g_free (id);
  gst_object_unref (project);
  gst_object_unref (timeline);
  g_main_loop_unref (mainloop);
  g_signal_handlers_disconnect_by_func (project, (gpointer) project_loaded_cb, mainloop);

  vok_deinit ();
}
GST_END_TEST;

// Takes one test clip asset into a project and out again, checking the signals and who holds
// references along the way. The asset goes from 3 references while the project has it to 2 after
// its removal and to 1, the cache's, after our unref.
GST_START_TEST (test_project_add_assets)
{
  VOKProject *project;
  VOKAsset *asset;
  gboolean added_cb_called = FALSE;
  gboolean removed_cb_called = FALSE;

  vok_init ();

  mainloop = g_main_loop_new (NULL, FALSE);
  project = VOK_PROJECT (vok_asset_request (VOK_TYPE_TIMELINE, NULL, NULL));
  fail_unless (VOK_IS_PROJECT (project));

  g_signal_connect (project, "asset-added", (GCallback) asset_removed_add_cb, &added_cb_called);
  g_signal_connect (project, "asset-removed", (GCallback) asset_removed_add_cb, &removed_cb_called);

  // Passes the address of asset as user data. The variable holds nothing usable until
  // asset_created_cb has run, so the loop has to return before it is read.
  vok_asset_request_async (VOK_TYPE_TEST_CLIP, NULL, NULL, (GAsyncReadyCallback) asset_created_cb, &asset);
  g_main_loop_run (mainloop);
  g_main_loop_unref (mainloop);

  fail_unless (VOK_IS_ASSET (asset));

  // The flag is read right after the call with no loop running, so "asset-added" must be emitted
  // before the call returns. The same holds for the removal below, which is why the loop could be
  // released already.
  fail_unless (vok_project_add_asset (project, asset));
  fail_unless (added_cb_called);
  // Ours and the cache's. The count stays at 2 with the asset added, so the asset takes no
  // reference to its project.
  ASSERT_OBJECT_REFCOUNT (project, "The project", 2);
  ASSERT_OBJECT_REFCOUNT (asset, "The asset (1 for project and one for us + 1 cache)", 3);

  fail_unless (vok_project_remove_asset (project, asset));
  fail_unless (removed_cb_called);

  // The two connections share a function and differ only in their data, so each is disconnected
  // with the flag it was made with.
  g_signal_handlers_disconnect_by_func (project, (gpointer) asset_removed_add_cb, &added_cb_called);
  g_signal_handlers_disconnect_by_func (project, (gpointer) asset_removed_add_cb, &removed_cb_called);

  // The counts can still be read after these unrefs because the cache holds on to both objects
  // until vok_deinit.
  gst_object_unref (asset);
  gst_object_unref (project);
  ASSERT_OBJECT_REFCOUNT (asset, "The asset (1 ref in cache)", 1);
  ASSERT_OBJECT_REFCOUNT (project, "The project (1 ref in cache)", 1);

  vok_deinit ();
}
GST_END_TEST;

// Checks a loaded project against the known contents of test-project.xvok. It runs on the first
// load and again on the saved copy, so whatever it compares must survive saving. Loading has to be
// complete, or the layers and tracks would not be filled yet.
static void
_test_project (VOKProject *project, VOKTimeline *timeline)
{
  guint a_meta;
  gchar *media_uri;
  VOKTrack *track;
  const GList *profiles;
  GstEncodingContainerProfile *profile;
  GList *tracks, *tmp, *tmptrackelement, *clips;

  fail_unless (VOK_IS_TIMELINE (timeline));
  assert_equals_int (g_list_length (timeline->layers), 2);

  assert_equals_string (vok_meta_container_get_string (VOK_META_CONTAINER (project), "name"), "Example project");
  clips = vok_layer_get_clips (VOK_LAYER (timeline->layers->data));
  // The return value is checked before a_meta is compared, since a_meta has no initial value and
  // would mean nothing if the entry were absent.
  fail_unless (vok_meta_container_get_uint (VOK_META_CONTAINER (timeline->layers->data), "a", &a_meta));
  assert_equals_int (a_meta, 3);
  assert_equals_int (g_list_length (clips), 1);
  media_uri = vok_test_file_uri ("audio_video.ogg");
  assert_equals_string (vok_asset_get_id (vok_extractable_get_asset (VOK_EXTRACTABLE (clips->data))), media_uri);
  g_free (media_uri);
  // The list comes with a reference to each clip, so its members are unreffed along with it. The
  // track and element lists below are released the same way.
  g_list_free_full (clips, gst_object_unref);

  /* We should have 1 clip with 1 effect and 2 sources in tracks */
  tracks = vok_timeline_get_tracks (timeline);
  assert_equals_int (g_list_length (tracks), 2);
  for (tmp = tracks; tmp; tmp = tmp->next) {
    GList *trackelements;
    track = VOK_TRACK (tmp->data);

    trackelements = vok_track_get_elements (track);
    GST_DEBUG_OBJECT (track, "Testing track");
    switch (vok_track_get_track_type (track)) {
      case VOK_TRACK_TYPE_VIDEO:
        assert_equals_int (g_list_length (trackelements), 2);
        for (tmptrackelement = trackelements; tmptrackelement; tmptrackelement = tmptrackelement->next) {
          VOKTrackElement *trackelement = VOK_TRACK_ELEMENT (tmptrackelement->data);

          if (VOK_IS_BASE_EFFECT (trackelement)) {
            guint nb_scratch_lines;

            vok_timeline_element_get_child_properties (VOK_TIMELINE_ELEMENT (trackelement), "scratch-lines",
                &nb_scratch_lines, NULL);
            assert_equals_int (nb_scratch_lines, 12);

            // The fifth argument comes to 3 for the effect and to 4 for the source in the other
            // branch: the effect stands one step ahead of the source it is applied to.
            require_ruz_object (vok_track_element_get_ruzobject (trackelement), 0, 1000000000, 0, 2 + 1, TRUE);
          } else {
            require_ruz_object (vok_track_element_get_ruzobject (trackelement), 0, 1000000000, 0, 2 + 1 + 1, TRUE);
          }
        }
        break;
      case VOK_TRACK_TYPE_AUDIO:
        assert_equals_int (g_list_length (trackelements), 2);
        break;
      default:
        g_assert (1);
    }

    g_list_free_full (trackelements, gst_object_unref);
  }
  g_list_free_full (tracks, gst_object_unref);

  /* Now test the encoding profile */
  profiles = vok_project_list_encoding_profiles (project);
  // The cast only drops const for g_list_length, which doesn't change the list. Neither profile
  // list is freed here, as both belong to the objects they were asked from.
  assert_equals_int (g_list_length ((GList *) profiles), 1);
  // The project has a single container profile, which in turn holds the 2 stream profiles counted
  // below.
  profile = (GstEncodingContainerProfile *) profiles->data;
  fail_unless (GST_IS_ENCODING_CONTAINER_PROFILE (profile));
  profiles = gst_encoding_container_profile_get_profiles (profile);
  assert_equals_int (g_list_length ((GList *) profiles), 2);
}

// Gives a loaded timeline something to save: an animated property on effects and a fixed one on
// video sources, in video tracks only. _check_properties expects exactly these values after the
// reload, so change both functions together.
static void
_add_properties (VOKTimeline *timeline)
{
  GList *tracks;
  GList *tmp;

  tracks = vok_timeline_get_tracks (timeline);
  for (tmp = tracks; tmp; tmp = tmp->next) {
    VOKTrack *track;
    GList *track_elements;
    GList *tmp_track_element;

    track = VOK_TRACK (tmp->data);
    switch (vok_track_get_track_type (track)) {
      case VOK_TRACK_TYPE_VIDEO:
        track_elements = vok_track_get_elements (track);

        for (tmp_track_element = track_elements; tmp_track_element; tmp_track_element = tmp_track_element->next) {
          VOKTrackElement *track_element = VOK_TRACK_ELEMENT (tmp_track_element->data);

          if (VOK_IS_EFFECT (track_element)) {
            GstControlSource *source;
            GstControlBinding *tmp_binding, *binding;

            source = gst_interpolation_control_source_new ();

            /* Check binding creation and replacement */
            binding = vok_track_element_get_control_binding (track_element, "scratch-lines");
            // The file that was loaded must not bind this property already, or the creation of a
            // first binding would not be tested.
            fail_unless (binding == NULL);
            vok_track_element_set_control_source (track_element, source, "scratch-lines", "direct");
            tmp_binding = vok_track_element_get_control_binding (track_element, "scratch-lines");
            fail_unless (tmp_binding != NULL);
            // The same source and property once more: the call must put a new binding object in
            // place of the first one instead of keeping it.
            vok_track_element_set_control_source (track_element, source, "scratch-lines", "direct");
            binding = vok_track_element_get_control_binding (track_element, "scratch-lines");
            fail_unless (binding != tmp_binding);

            // Both bindings were made from this one source, so the mode and the points can be set
            // after binding and still reach the binding now in place. The check after the reload
            // compares the points, not the mode.
            g_object_set (source, "mode", GST_INTERPOLATION_MODE_LINEAR, NULL);
            // With linear interpolation the value stays at 0 until 5 s and then climbs to 1 at 10
            // s, passing 0.5 at 7.5 s.
            gst_timed_value_control_source_set (GST_TIMED_VALUE_CONTROL_SOURCE (source), 0 * GST_SECOND, 0.);
            gst_timed_value_control_source_set (GST_TIMED_VALUE_CONTROL_SOURCE (source), 5 * GST_SECOND, 0.);
            gst_timed_value_control_source_set (GST_TIMED_VALUE_CONTROL_SOURCE (source), 10 * GST_SECOND, 1.);

            // Drops only our own reference. The binding keeps the source alive, and saving needs
            // it there.
            gst_object_unref (source);
          } else if (VOK_IS_VIDEO_SOURCE (track_element)) {
            /* Adding children properties */
            gint64 posx = 42;
            vok_timeline_element_set_child_properties (VOK_TIMELINE_ELEMENT (track_element), "posx", posx, NULL);
            vok_timeline_element_get_child_properties (VOK_TIMELINE_ELEMENT (track_element), "posx", &posx, NULL);
            fail_unless_equals_int64 (posx, 42);
          }
        }
        g_list_free_full (track_elements, g_object_unref);
        break;
      default:
        break;
    }
  }

  g_list_free_full (tracks, g_object_unref);
}

// The counterpart of _add_properties, run on a timeline loaded from the saved file. It changes
// nothing and expects three points at 0, 5 and 10 s, and 42 for "posx".
static void
_check_properties (VOKTimeline *timeline)
{
  GList *tracks;
  GList *tmp;

  tracks = vok_timeline_get_tracks (timeline);
  for (tmp = tracks; tmp; tmp = tmp->next) {
    VOKTrack *track;
    GList *track_elements;
    GList *tmp_track_element;

    track = VOK_TRACK (tmp->data);
    switch (vok_track_get_track_type (track)) {
      case VOK_TRACK_TYPE_VIDEO:
        track_elements = vok_track_get_elements (track);

        for (tmp_track_element = track_elements; tmp_track_element; tmp_track_element = tmp_track_element->next) {
          VOKTrackElement *track_element = VOK_TRACK_ELEMENT (tmp_track_element->data);
          /* Checking keyframes */
          if (VOK_IS_EFFECT (track_element)) {
            GstControlBinding *binding;
            GstControlSource *source;
            GList *timed_values, *tmpvalue;
            GstTimedValue *value;

            binding = vok_track_element_get_control_binding (track_element, "scratch-lines");
            fail_unless (binding != NULL);
            // g_object_get hands out a new reference to the source, which is released once the
            // points have been compared.
            g_object_get (binding, "control-source", &source, NULL);
            fail_unless (source != NULL);

            /* Now check keyframe position */
            tmpvalue = timed_values = gst_timed_value_control_source_get_all (GST_TIMED_VALUE_CONTROL_SOURCE (source));
            // The points come sorted by time, so walking the list also checks their order.
            // Comparing with == is fine here, because 0 and 1 are exact in floating point.
            value = (GstTimedValue *) tmpvalue->data;
            fail_unless (value->value == 0.);
            fail_unless (value->timestamp == 0 * GST_SECOND);
            tmpvalue = tmpvalue->next;
            value = (GstTimedValue *) tmpvalue->data;
            fail_unless (value->value == 0.);
            fail_unless (value->timestamp == 5 * GST_SECOND);
            tmpvalue = tmpvalue->next;
            value = (GstTimedValue *) tmpvalue->data;
            fail_unless (value->value == 1.);
            fail_unless (value->timestamp == 10 * GST_SECOND);
            // Only the list itself is ours. The values in it belong to the source, so they are not
            // freed, and the source is released after the last look at them.
            g_list_free (timed_values);
            gst_object_unref (source);
          }
          /* Checking children properties */
          else if (VOK_IS_VIDEO_SOURCE (track_element)) {
            /* Init 'posx' with a wrong value */
            gint posx = 27;
            vok_timeline_element_get_child_properties (VOK_TIMELINE_ELEMENT (track_element), "posx", &posx, NULL);
            fail_unless_equals_int (posx, 42);
          }
        }
        g_list_free_full (track_elements, g_object_unref);
        break;
      default:
        break;
    }
  }

  g_list_free_full (tracks, g_object_unref);
}

// Loads a project, adds properties to its timeline, saves it under another name and checks the
// copy after loading it. The first project and timeline are dropped in between, so the values
// found must come from the saved file.
GST_START_TEST (test_project_add_properties)
{
  VOKProject *project;
  VOKTimeline *timeline;
  gchar *uri = vok_test_file_uri ("test-properties.xvok");

  vok_init ();

  project = vok_project_new (uri);
  g_free (uri);
  mainloop = g_main_loop_new (NULL, FALSE);

  /* Connect loaded and missing-uri before extraction */
  g_signal_connect (project, "loaded", (GCallback) project_loaded_cb, mainloop);
  g_signal_connect (project, "missing-uri", (GCallback) _set_new_uri, NULL);

  GST_LOG ("Loading project");
  timeline = VOK_TIMELINE (vok_asset_extract (VOK_ASSET (project), NULL));
  // _add_properties walks the track elements, which are only complete once "loaded" has come.
  g_main_loop_run (mainloop);
  GST_LOG ("Test first loading");

  _add_properties (timeline);

  uri = vok_test_get_tmp_uri ("test-properties-save.xvok");
  // NULL stands where the other saving tests pass the "vok" formatter asset, so this one also
  // covers saving without naming a formatter.
  fail_unless (vok_project_save (project, timeline, uri, NULL, TRUE, NULL));
  gst_object_unref (timeline);
  gst_object_unref (project);

  project = vok_project_new (uri);
  g_free (uri);
  ASSERT_OBJECT_REFCOUNT (project, "Our + cache", 2);

  // No "missing-uri" handler this time: the saved file is expected to name the media that replaced
  // the missing one.
  g_signal_connect (project, "loaded", (GCallback) project_loaded_cb, mainloop);

  GST_LOG ("Loading saved project");
  timeline = VOK_TIMELINE (vok_asset_extract (VOK_ASSET (project), NULL));
  fail_unless (VOK_IS_TIMELINE (timeline));
  g_main_loop_run (mainloop);

  _check_properties (timeline);

  // The cache keeps the project alive beyond our unref, so the handler, which carries the loop as
  // its data, is removed before the loop is released.
  g_signal_handlers_disconnect_by_func (project, (gpointer) project_loaded_cb, mainloop);
  gst_object_unref (timeline);
  gst_object_unref (project);

  g_main_loop_unref (mainloop);
  // Leftover work runs here, while the library is still initialised, and not after vok_deinit.
  drain_default_context ();

  vok_deinit ();
}
GST_END_TEST;

// Loads a project with a missing media file, checks its contents, saves it and checks the copy in
// the same way. The "asset-added" handler is connected for both loads, so the replaced media URI
// is verified in the saved file too.
GST_START_TEST (test_project_load_xvok)
{
  gboolean saved;
  GList *tmp;
  VOKProject *loaded_project, *project;
  VOKTimeline *timeline;
  VOKAsset *formatter_asset;
  gchar *tmpuri, *uri = vok_test_file_uri ("test-project.xvok");

  vok_init ();

  loaded_project = vok_project_new (uri);
  mainloop = g_main_loop_new (NULL, FALSE);
  fail_unless (VOK_IS_PROJECT (loaded_project));

  g_signal_connect (loaded_project, "asset-added", (GCallback) asset_added_cb, NULL);
  g_signal_connect (loaded_project, "loaded", (GCallback) project_loaded_cb, mainloop);
  g_signal_connect (loaded_project, "missing-uri", (GCallback) _set_new_uri, NULL);

  GST_LOG ("Loading project");
  timeline = VOK_TIMELINE (vok_asset_extract (VOK_ASSET (loaded_project), NULL));
  fail_unless (VOK_IS_TIMELINE (timeline));
  // Asked before the loop runs, while the load is still under way: exactly one asset is pending at
  // this point. The list and its references are ours to release.
  tmp = vok_project_get_loading_assets (loaded_project);
  assert_equals_int (g_list_length (tmp), 1);
  g_list_free_full (tmp, g_object_unref);

  g_main_loop_run (mainloop);
  GST_LOG ("Test first loading");
  _test_project (loaded_project, timeline);
  g_free (uri);

  tmpuri = vok_test_get_tmp_uri ("test-project_TMP.xvok");
  formatter_asset = vok_asset_request (VOK_TYPE_FORMATTER, "vok", NULL);
  saved = vok_project_save (loaded_project, timeline, tmpuri, formatter_asset, TRUE, NULL);
  fail_unless (saved);
  // Only the timeline is dropped here, as its variable is used again for the copy. loaded_project
  // stays, because its metadata is read near the end.
  gst_object_unref (timeline);

  project = vok_project_new (tmpuri);
  ASSERT_OBJECT_REFCOUNT (project, "Our + cache", 2);
  g_signal_connect (project, "asset-added", (GCallback) asset_added_cb, NULL);
  g_signal_connect (project, "loaded", (GCallback) project_loaded_cb, mainloop);

  GST_LOG ("Loading saved project");
  timeline = VOK_TIMELINE (vok_asset_extract (VOK_ASSET (project), NULL));
  fail_unless (VOK_IS_TIMELINE (timeline));
  g_main_loop_run (mainloop);
  _test_project (project, timeline);
  // Asks the project loaded first, not the copy. Any version string will do, as only its presence
  // is checked.
  fail_unless (vok_meta_container_get_string (VOK_META_CONTAINER (loaded_project), VOK_META_FORMAT_VERSION));

  g_signal_handlers_disconnect_by_func (project, (gpointer) project_loaded_cb, mainloop);
  // The handler is matched by function and data together, so this NULL has to be the one given
  // when connecting.
  g_signal_handlers_disconnect_by_func (project, (gpointer) asset_added_cb, NULL);
  g_free (tmpuri);
  gst_object_unref (timeline);
  gst_object_unref (project);
  gst_object_unref (loaded_project);
  g_main_loop_unref (mainloop);
  /* Also drop the formatter asset the test requested. */
  gst_object_unref (formatter_asset);
  // From 2 references after creation, our unref leaves 1. A higher count would mean that loading
  // or checking the project had left a reference behind.
  ASSERT_OBJECT_REFCOUNT (project, "Still 1 ref for asset cache", 1);

  drain_default_context ();

  vok_deinit ();
}
GST_END_TEST;

// Checks that automatic transitions switched on for a timeline survive saving. Only the timeline's
// setting is changed, never a layer's, yet the layers of the reloaded timeline must have it on as
// well.
GST_START_TEST (test_project_auto_transition)
{
  GList *layers, *tmp;
  VOKProject *project;
  VOKTimeline *timeline;
  VOKLayer *layer = NULL;
  VOKAsset *formatter_asset;
  gboolean saved;
  gchar *tmpuri, *uri = vok_test_file_uri ("test-auto-transition.xvok");

  vok_init ();

  project = vok_project_new (uri);
  mainloop = g_main_loop_new (NULL, FALSE);
  fail_unless (VOK_IS_PROJECT (project));

  g_signal_connect (project, "loaded", (GCallback) project_loaded_cb, mainloop);
  g_signal_connect (project, "missing-uri", (GCallback) _set_new_uri, NULL);

  GST_LOG ("Loading project");
  timeline = VOK_TIMELINE (vok_asset_extract (VOK_ASSET (project), NULL));
  g_main_loop_run (mainloop);

  /* Check timeline and layers auto-transition, must be FALSE */
  fail_if (vok_timeline_get_auto_transition (timeline));
  layers = vok_timeline_get_layers (timeline);
  for (tmp = layers; tmp; tmp = tmp->next) {
    layer = VOK_LAYER (tmp->data);
    fail_if (vok_layer_get_auto_transition (layer));
  }

  g_list_free_full (layers, gst_object_unref);
  g_free (uri);

  /* Set timeline and layers auto-transition to TRUE */
  vok_timeline_set_auto_transition (timeline, TRUE);

  tmpuri = vok_test_get_tmp_uri ("test-auto-transition-save.xvok");
  formatter_asset = vok_asset_request (VOK_TYPE_FORMATTER, "vok", NULL);
  saved = vok_project_save (project, timeline, tmpuri, formatter_asset, TRUE, NULL);
  fail_unless (saved);

  // Both are released before the saved file is loaded, so the settings checked below belong to
  // newly built objects.
  gst_object_unref (timeline);
  gst_object_unref (project);

  project = vok_project_new (tmpuri);
  ASSERT_OBJECT_REFCOUNT (project, "Our + cache", 2);
  g_signal_connect (project, "loaded", (GCallback) project_loaded_cb, mainloop);

  GST_LOG ("Loading saved project");
  timeline = VOK_TIMELINE (vok_asset_extract (VOK_ASSET (project), NULL));
  fail_unless (VOK_IS_TIMELINE (timeline));
  g_main_loop_run (mainloop);

  /* Check timeline and layers auto-transition, must be TRUE  */
  fail_unless (vok_timeline_get_auto_transition (timeline));
  layers = vok_timeline_get_layers (timeline);
  for (tmp = layers; tmp; tmp = tmp->next) {
    layer = VOK_LAYER (tmp->data);
    fail_unless (vok_layer_get_auto_transition (layer));
  }

  g_signal_handlers_disconnect_by_func (project, (gpointer) project_loaded_cb, mainloop);
  g_free (tmpuri);
  g_list_free_full (layers, gst_object_unref);
  gst_object_unref (timeline);
  gst_object_unref (project);
  g_main_loop_unref (mainloop);
  /* Also drop the formatter asset the test requested. */
  gst_object_unref (formatter_asset);

  drain_default_context ();

  vok_deinit ();
}
GST_END_TEST;

// Asks a project for an effect whose element doesn't exist. The failure must arrive through
// "error-loading-asset", with no asset added or removed and no reference to the project left over.
GST_START_TEST (test_project_unexistant_effect)
{
  VOKProject *project;
  gboolean added_cb_called = FALSE;
  gboolean removed_cb_called = FALSE;

  vok_init ();

  project = VOK_PROJECT (vok_asset_request (VOK_TYPE_TIMELINE, NULL, NULL));
  fail_unless (VOK_IS_PROJECT (project));

  mainloop = g_main_loop_new (NULL, FALSE);
  g_signal_connect (project, "asset-added", (GCallback) asset_removed_add_cb, &added_cb_called);
  g_signal_connect (project, "asset-removed", (GCallback) asset_removed_add_cb, &removed_cb_called);
  g_signal_connect (project, "error-loading-asset", (GCallback) error_loading_asset_cb, mainloop);

  // TRUE only says that the request was started. The failure comes later through the loop, and
  // because it is remembered, the second request for the same id is refused at once.
  fail_unless (vok_project_create_asset (project, "nowaythiselementexists", VOK_TYPE_EFFECT));
  g_main_loop_run (mainloop);

  /* And.... try again! */
  fail_if (vok_project_create_asset (project, "nowaythiselementexists", VOK_TYPE_EFFECT));

  fail_if (added_cb_called);
  fail_if (removed_cb_called);

  // Still ours and the cache's: the failed request has given back whatever hold it had on the
  // project.
  ASSERT_OBJECT_REFCOUNT (project, "The project", 2);
  gst_object_unref (project);
  g_main_loop_unref (mainloop);

  ASSERT_OBJECT_REFCOUNT (project, "The project (1 ref in cache)", 1);

  vok_deinit ();
}
GST_END_TEST;

int
main (int argc, char **argv)
{
  // Has to come before any other use of GStreamer. The tests call vok_init and vok_deinit
  // themselves, so main leaves the library alone.
  gst_check_init (&argc, &argv);

  Suite *s = suite_create ("vok-project");
  TCase *tc_chain = tcase_create ("project");
  suite_add_tcase (s, tc_chain);

  tcase_add_test (tc_chain, test_project_simple);
  tcase_add_test (tc_chain, test_project_add_assets);
  tcase_add_test (tc_chain, test_project_load_xvok);
  tcase_add_test (tc_chain, test_project_add_properties);
  tcase_add_test (tc_chain, test_project_auto_transition);
  tcase_add_test (tc_chain, test_project_unexistant_effect);

  // Returns the number of failed tests, so the program exits with 0 only when none has failed.
  return gst_check_run_suite (s, "vok", "tests/check/vok/project");
}
