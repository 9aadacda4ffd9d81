/* The vok plug-in as an application meets it: its registration, playbin
 * reaching a timeline through "vok://", and a project file played through
 * the demuxer. */
#include "test-utils.h"

#include <glib/gstdio.h>

/* Runs @pipeline to the end; returns the first error's message, or NULL at
 * EOS.  Records the largest buffer end seen on the sinks in @played. */
static gchar *
run_to_end (GstElement *pipeline)
{
  GstBus *bus = gst_pipeline_get_bus (GST_PIPELINE (pipeline));
  gchar *result = NULL;

  // A failure here does not end the function. The text is only a fallback, because the element at
  // fault normally posts an error on the bus, and that message says more.
  if (gst_element_set_state (pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
    result = g_strdup ("state change failed");
  // Waits on the bus directly, so no main loop is needed. Messages of other types are discarded,
  // and a pipeline that hangs fails the test after 60 seconds.
  GstMessage *message = gst_bus_timed_pop_filtered (bus, 60 * GST_SECOND,
      (GstMessageType) (GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
  fail_unless (message != NULL, "neither EOS nor an error within a minute");
  if (GST_MESSAGE_TYPE (message) == GST_MESSAGE_ERROR) {
    GError *error = NULL;
    gchar *debug = NULL;
    gst_message_parse_error (message, &error, &debug);
    // Drops the fallback text, if there is one, before the real error replaces it.
    g_free (result);
    result = g_strdup_printf ("%s (%s)", error->message, debug ? debug : "");
    g_error_free (error);
    g_free (debug);
  }
  gst_message_unref (message);
  gst_object_unref (bus);
  // Elements must be back in the NULL state before their last reference goes. It also stops the
  // streaming threads, so the callers can read the recorded ends afterwards.
  gst_element_set_state (pipeline, GST_STATE_NULL);
  // The caller owns the string and frees it with g_free.
  return result;
}

// Keeps the largest PTS plus duration seen so far, so the order of the buffers does not matter:
// one at 1.0 s lasting 0.5 s raises the end to 1.5 s, and an earlier one then leaves it there. It
// runs in the streaming thread of the pad.
static GstPadProbeReturn
record_end_cb (GstPad *pad, GstPadProbeInfo *info, gpointer user_data)
{
  GstClockTime *end = (GstClockTime *) user_data;
  GstBuffer *buffer = GST_PAD_PROBE_INFO_BUFFER (info);

  // A buffer without a timestamp or a duration has no known end and is passed over, as the invalid
  // marker would otherwise enter the sum as a huge number.
  if (GST_BUFFER_PTS_IS_VALID (buffer) && GST_BUFFER_DURATION_IS_VALID (buffer))
    *end = MAX (*end, GST_BUFFER_PTS (buffer) + GST_BUFFER_DURATION (buffer));
  return GST_PAD_PROBE_OK;
}

// Makes a fakesink that notes the buffer ends at its sink pad. The probe keeps the pointer, so the
// variable behind end must outlive the sink. The sink is returned unowned, for a bin or playbin to
// take.
static GstElement *
fake_sink_recording (GstClockTime *end)
{
  GstElement *sink = gst_element_factory_make ("fakesink", NULL);
  // Without clock sync the sink takes buffers as fast as they come, so a test need not last as
  // long as its timeline.
  g_object_set (sink, "sync", FALSE, NULL);
  GstPad *pad = gst_element_get_static_pad (sink, "sink");
  gst_pad_add_probe (pad, GST_PAD_PROBE_TYPE_BUFFER, record_end_cb, end, NULL);
  gst_object_unref (pad);
  return sink;
}

// Lays test clips of half a second end to end on one layer, without gaps or overlap. Clip i starts
// at i * 0.5 s, so three clips start at 0, 0.5 and 1.0 s and the timeline ends at 1.5 s.
static VOKTimeline *
timeline_of_test_clips (guint n_clips)
{
  VOKTimeline *timeline = vok_timeline_new_audio_video ();
  VOKLayer *layer = vok_timeline_append_layer (timeline);
  VOKAsset *asset = vok_asset_request (VOK_TYPE_TEST_CLIP, NULL, NULL);

  for (guint i = 0; i < n_clips; i++)
    fail_unless (
        vok_layer_add_asset (layer, asset, i * GST_SECOND / 2, 0, GST_SECOND / 2, VOK_TRACK_TYPE_UNKNOWN) != NULL);
  gst_object_unref (asset);
  return timeline;
}

GST_START_TEST (test_registration)
{
  // Checked before anything else, so a run outside the prepared environment stops with a clear
  // message and not with a confusing failure later.
  ck_assert_msg (g_getenv ("GST_STATE_IGNORE_ELEMENTS") != NULL,
      "Test environment not set up correctly! Expected environment variable '%s' to be set.",
      "GST_STATE_IGNORE_ELEMENTS");
  vok_init ();

  // Rank NONE keeps voksrc out of automatic element selection, so it is reached by name or by its
  // URI. PRIMARY lets vokdemux be picked automatically for streams it accepts.
  struct {
    const gchar *name;
    guint rank;
  } factories[] = {
      {"voksrc", GST_RANK_NONE},
      {"vokdemux", GST_RANK_PRIMARY},
  };
  for (auto &f : factories) {
    GstElementFactory *factory = gst_element_factory_find (f.name);
    fail_unless (factory != NULL, "no factory %s", f.name);
    fail_unless_equals_int (gst_plugin_feature_get_rank (GST_PLUGIN_FEATURE (factory)), f.rank);
    GstPlugin *plugin = gst_plugin_feature_get_plugin (GST_PLUGIN_FEATURE (factory));
    // These texts are compared exactly, so a change to the plug-in's version, release date or
    // other metadata has to be repeated here.
    fail_unless_equals_string (gst_plugin_get_name (plugin), "vok");
    fail_unless_equals_string (gst_plugin_get_description (plugin), "Vok Plugin");
    fail_unless_equals_string (gst_plugin_get_version (plugin), "1.26.8");
    fail_unless_equals_string (gst_plugin_get_license (plugin), "LGPL");
    fail_unless_equals_string (gst_plugin_get_source (plugin), "vok");
    fail_unless_equals_string (gst_plugin_get_package (plugin), "Vok");
    fail_unless_equals_string (gst_plugin_get_origin (plugin), "Unknown package origin");
    fail_unless_equals_string (gst_plugin_get_release_date_string (plugin), "2025-11-10");
    // gst_plugin_feature_get_plugin returned a reference of its own, dropped here along with that
    // of the factory.
    gst_object_unref (plugin);
    gst_object_unref (factory);
  }

  /* "vok://" finds the timeline source, and nothing else claims it. */
  GError *error = NULL;
  GstElement *src = gst_element_make_from_uri (GST_URI_SRC, "vok://", NULL, &error);
  fail_unless (src != NULL, "%s", error ? error->message : "");
  fail_unless_equals_string (G_OBJECT_TYPE_NAME (src), "VOKSrc");
  gst_object_unref (src);

  vok_deinit ();
  // Waits for GStreamer's task threads to finish, so none of them outlives the test.
  gst_task_cleanup_all ();
}
GST_END_TEST;

static void
source_setup_cb (GstElement *playbin, GstElement *source, VOKTimeline *timeline)
{
  g_object_set (source, "timeline", timeline, NULL);
}

GST_START_TEST (test_playbin_plays_timeline)
{
  vok_init ();

  VOKTimeline *timeline = timeline_of_test_clips (3);
  // Each sink gets its own variable, because video must end exactly on time while audio is allowed
  // a small difference.
  GstClockTime video_end = 0, audio_end = 0;
  GstElement *playbin = gst_element_factory_make ("playbin", NULL);
  g_object_set (playbin, "uri", "vok://", "video-sink", fake_sink_recording (&video_end), "audio-sink",
      fake_sink_recording (&audio_end), NULL);
  g_signal_connect (playbin, "source-setup", G_CALLBACK (source_setup_cb), timeline);

  gchar *error = run_to_end (playbin);
  fail_unless (error == NULL, "playback failed: %s", error);

  /* Three half-second clips: every stream plays them all. */
  fail_unless_equals_uint64 (video_end, 3 * GST_SECOND / 2);
  // One sample period at 44100 Hz, rounded up: 1000000000 / 44100 is about 22675.7, so 22676 ns.
  // Audio buffers end on whole samples, and this is the tolerance either way.
  const GstClockTime sample = gst_util_uint64_scale_ceil (GST_SECOND, 1, 44100);
  fail_unless (audio_end >= 3 * GST_SECOND / 2 - sample && audio_end <= 3 * GST_SECOND / 2 + sample,
      "audio ends at %" GST_TIME_FORMAT, GST_TIME_ARGS (audio_end));

  gst_object_unref (playbin);
  vok_deinit ();
  gst_task_cleanup_all ();
}
GST_END_TEST;

GST_START_TEST (test_empty_timeline_refused)
{
  vok_init ();

  GstElement *pipeline = gst_pipeline_new (NULL);
  GstElement *src = gst_element_factory_make ("voksrc", NULL);
  // This timeline has neither tracks nor layers, so the source has no stream to offer.
  g_object_set (src, "timeline", vok_timeline_new (), NULL);
  gst_bin_add (GST_BIN (pipeline), src);

  gchar *error = run_to_end (pipeline);
  fail_unless (error != NULL, "a timeline without tracks played");
  // Looks for a part of the text only, since run_to_end adds the debug details in brackets after
  // the message.
  fail_unless (strstr (error, "Nothing to play") != NULL, "unexpected error: %s", error);
  g_free (error);

  /* No timeline at all is refused the same way. */
  GstElement *bare = gst_element_factory_make ("voksrc", NULL);
  // The refusal comes already on the step to READY, as the return value of the state change, so
  // neither a pipeline nor a bus is needed.
  fail_unless_equals_int (gst_element_set_state (bare, GST_STATE_READY), GST_STATE_CHANGE_FAILURE);
  // Even after a failed change the element is set back to NULL before it is released.
  gst_element_set_state (bare, GST_STATE_NULL);
  gst_object_unref (bare);

  gst_object_unref (pipeline);
  vok_deinit ();
  gst_task_cleanup_all ();
}
GST_END_TEST;

/* Links every pad the demuxer exposes to a queue and a recording sink. */
static void
demux_pad_added_cb (GstElement *demux, GstPad *pad, GstClockTime *end)
{
  // Returns a reference to the pipeline, which is dropped at the end of the callback.
  GstElement *pipeline = GST_ELEMENT (gst_element_get_parent (demux));
  // The queue gives the pad's data a thread of its own, so a sink waiting for its first buffer
  // does not block the thread that feeds the other pads.
  GstElement *queue = gst_element_factory_make ("queue", NULL);
  GstElement *sink = fake_sink_recording (end);

  // The bin takes ownership of both elements. They must share a bin with the demuxer before the
  // pads can be linked.
  gst_bin_add_many (GST_BIN (pipeline), queue, sink, NULL);
  fail_unless (gst_element_link (queue, sink));
  GstPad *queue_sink = gst_element_get_static_pad (queue, "sink");
  fail_unless_equals_int (gst_pad_link (pad, queue_sink), GST_PAD_LINK_OK);
  gst_object_unref (queue_sink);
  // Elements added to a running pipeline do not follow its state by themselves. The sink goes
  // first, so that it is ready when the queue starts to push.
  gst_element_sync_state_with_parent (sink);
  gst_element_sync_state_with_parent (queue);
  gst_object_unref (pipeline);
}

/* Plays the file @path through filesrc and vokdemux; returns the error
 * met, or NULL at EOS, with the latest buffer end of any pad in @end. */
static gchar *
demux_file (const gchar *path, GstClockTime *end)
{
  GstElement *pipeline = gst_pipeline_new (NULL);
  GstElement *src = gst_element_factory_make ("filesrc", NULL);
  GstElement *demux = gst_element_factory_make ("vokdemux", NULL);

  g_object_set (src, "location", path, NULL);
  gst_bin_add_many (GST_BIN (pipeline), src, demux, NULL);
  fail_unless (gst_element_link (src, demux));
  // The demuxer's output pads appear only while the pipeline runs, so they are linked from the
  // signal and not here.
  g_signal_connect (demux, "pad-added", G_CALLBACK (demux_pad_added_cb), end);

  gchar *error = run_to_end (pipeline);
  gst_object_unref (pipeline);
  return error;
}

GST_START_TEST (test_demux_plays_saved_project)
{
  vok_init ();

  VOKTimeline *timeline = timeline_of_test_clips (4);
  gchar *uri = vok_test_get_tmp_uri ("demuxed.xvok");
  GError *error = NULL;
  fail_unless (vok_timeline_save_to_uri (timeline, uri, NULL, TRUE, &error), "%s", error ? error->message : "");
  // The timeline is released before playback, so what plays can come only from the saved file.
  gst_object_unref (timeline);

  // filesrc takes a plain path, so the URI used for saving is converted.
  gchar *path = g_filename_from_uri (uri, NULL, NULL);
  GstClockTime end = 0;
  gchar *failure = demux_file (path, &end);
  fail_unless (failure == NULL, "the project did not play: %s", failure);
  /* Four half-second clips, both tracks to the end (audio buffers end on
   * a sample, within one of the timeline's end). */
  const GstClockTime sample = gst_util_uint64_scale_ceil (GST_SECOND, 1, 44100);
  // All pads record into the same variable, so this compares the latest end of either track with 4
  // * 0.5 s = 2 s, allowing one sample period on both sides.
  fail_unless (end >= 2 * GST_SECOND - sample && end <= 2 * GST_SECOND + sample, "played to %" GST_TIME_FORMAT,
      GST_TIME_ARGS (end));

  g_unlink (path);
  g_free (path);
  g_free (uri);
  vok_deinit ();
  gst_task_cleanup_all ();
}
GST_END_TEST;

// Feeds the demuxer two files it must reject and checks that each gives its own error, which
// separates a stream that is no project from a project that cannot be loaded.
GST_START_TEST (test_demux_refuses_other_streams)
{
  vok_init ();

  /* Media that are no project, and a project cut short: each an error. */
  gchar *whole = NULL;
  gsize length = 0;
  VOKTimeline *timeline = timeline_of_test_clips (2);
  gchar *uri = vok_test_get_tmp_uri ("whole.xvok");
  fail_unless (vok_timeline_save_to_uri (timeline, uri, NULL, TRUE, NULL));
  gst_object_unref (timeline);
  gchar *whole_path = g_filename_from_uri (uri, NULL, NULL);
  fail_unless (g_file_get_contents (whole_path, &whole, &length, NULL));
  gchar *cut_path = g_build_filename (g_get_tmp_dir (), "cut.xvok", NULL);
  // Writes only the first half of the bytes, so the file begins like a project but breaks off
  // before its end.
  fail_unless (g_file_set_contents (cut_path, whole, length / 2, NULL));

  gchar *media_uri = vok_test_get_audio_video_uri ();
  gchar *media = g_filename_from_uri (media_uri, NULL, NULL);
  g_free (media_uri);
  // The paths are borrowed, so the strings behind them are freed only after the loop.
  struct {
    const gchar *path;
    const gchar *message;
  } cases[] = {
      {media, "Not a vok project"},
      {cut_path, "Could not load the project"},
  };
  for (auto &c : cases) {
    GstClockTime end = 0;
    gchar *failure = demux_file (c.path, &end);
    fail_unless (failure != NULL, "%s played", c.path);
    fail_unless (strstr (failure, c.message) != NULL, "%s: %s", c.path, failure);
    // The end is still 0, so no timed buffer reached a sink before the error.
    fail_unless_equals_uint64 (end, 0);
    g_free (failure);
  }

  g_unlink (whole_path);
  g_unlink (cut_path);
  g_free (media);
  g_free (whole);
  g_free (whole_path);
  g_free (cut_path);
  g_free (uri);
  vok_deinit ();
  gst_task_cleanup_all ();
}
GST_END_TEST;

static Suite *
vokplugin_suite (void)
{
  Suite *s = suite_create ("vokplugin");
  TCase *tc = tcase_create ("vokplugin");

  suite_add_tcase (s, tc);
  tcase_add_test (tc, test_registration);
  tcase_add_test (tc, test_playbin_plays_timeline);
  tcase_add_test (tc, test_empty_timeline_refused);
  tcase_add_test (tc, test_demux_plays_saved_project);
  tcase_add_test (tc, test_demux_refuses_other_streams);
  return s;
}

// The macro supplies main and builds the name of the function it calls from its argument, so the
// suite function above has to be called vokplugin_suite.
GST_CHECK_MAIN (vokplugin);
