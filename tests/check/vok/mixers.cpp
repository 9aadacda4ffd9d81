/* Mixing: the audio mixing bin of a track, and timelines whose layers play
 * at the same time through a vok pipeline to the end of stream. */
#include "test-utils.h"

// Shared by the helpers below: watch_bus creates it, the bus callback quits it at the end of
// stream, and play_to_eos runs and releases it. It holds one loop, so only one pipeline can be
// watched at a time.
static GMainLoop *main_loop;

static void
fail_on_error_message (GstMessage *message)
{
  GError *err = NULL;

  gst_message_parse_error (message, &err, NULL);
  fail_unless (FALSE, "Error Message from %s : %s", GST_OBJECT_NAME (GST_MESSAGE_SRC (message)), err->message);
  g_error_free (err);
}

static void
message_received_cb (GstBus *bus, GstMessage *message, GstPipeline *pipeline)
{
  GST_INFO ("bus message from \"%" GST_PTR_FORMAT "\": %" GST_PTR_FORMAT, GST_MESSAGE_SRC (message), message);
  switch (GST_MESSAGE_TYPE (message)) {
    case GST_MESSAGE_EOS:
      GST_WARNING ("Got an EOS");
      g_main_loop_quit (main_loop);
      break;
    // Playback here has to finish with an end of stream, so a segment message fails the test.
    case GST_MESSAGE_SEGMENT_START:
    case GST_MESSAGE_SEGMENT_DONE:
      GST_WARNING ("Saw a Segment start/stop");
      fail_if (TRUE);
      break;
    case GST_MESSAGE_ERROR:
      fail_on_error_message (message);
      break;
    default:
      break;
  }
}

/* Connects the bus to message_received_cb under a new main_loop. */
static GstBus *
watch_bus (VOKPipeline *pipeline)
{
  GstBus *bus = gst_pipeline_get_bus (GST_PIPELINE (pipeline));

  // The loop must exist before the callback can fire, since the callback quits it. The watch
  // dispatches only while the loop runs, so until play_to_eos the tests can still pop messages
  // from the bus themselves.
  main_loop = g_main_loop_new (NULL, FALSE);
  gst_bus_add_signal_watch_full (bus, G_PRIORITY_HIGH);
  g_signal_connect (bus, "message", G_CALLBACK (message_received_cb), pipeline);
  return bus;
}

/* Runs the loop to the end of stream, then tears down. */
static void
play_to_eos (VOKPipeline *pipeline, GstBus *bus)
{
  GST_INFO ("running main loop");
  // Blocks until the callback sees an end of stream; the loop has no timeout of its own.
  g_main_loop_run (main_loop);
  g_main_loop_unref (main_loop);
  // Undoes the signal watch added in watch_bus, while the bus reference is still held.
  gst_bus_remove_signal_watch (bus);
  gst_object_unref (bus);
  // An element must be in the NULL state before its last reference goes, so this comes ahead of
  // the unref.
  gst_element_set_state (GST_ELEMENT (pipeline), GST_STATE_NULL);
  gst_object_unref (pipeline);
}

GST_START_TEST (simple_smart_adder_test)
{
  GstPad *requested_pad;
  GstPadTemplate *templ = NULL;
  GstElement *smart_adder;
  VOKTrack *track;

  vok_init ();

  track = VOK_TRACK (vok_audio_track_new ());
  smart_adder = vok_smart_adder_new (track);

  fail_unless (VOK_IS_SMART_ADDER (smart_adder));
  fail_unless (GST_IS_ELEMENT (smart_adder));
  fail_unless (GST_IS_ELEMENT (VOK_SMART_ADDER (smart_adder)->adder));
  fail_unless (GST_IS_PAD (VOK_SMART_ADDER (smart_adder)->srcpad));

  // The template belongs to the element's class, so it is not released here.
  templ = gst_element_class_get_pad_template (GST_ELEMENT_GET_CLASS (smart_adder), "sink_%u");
  fail_unless (templ != NULL, "Assertion 'template != NULL' failed");

  requested_pad = gst_element_request_pad (GST_ELEMENT (smart_adder), templ, NULL, NULL);
  fail_unless (GST_IS_PAD (requested_pad));

  gst_object_unref (requested_pad);
  gst_object_unref (smart_adder);
  gst_object_unref (track);

  vok_deinit ();
}
GST_END_TEST;

GST_START_TEST (simple_audio_mixed_with_pipeline)
{
  GstBus *bus;
  VOKAsset *asset;
  VOKClip *tmpclip;
  GstMessage *message;
  VOKLayer *layer, *layer1;
  VOKTrack *track;
  VOKTimeline *timeline;
  VOKPipeline *pipeline;
  GstClockTime timeout = 5 * GST_SECOND;
  const gchar *timeout_factor = g_getenv ("TIMEOUT_FACTOR");

  vok_init ();

  track = VOK_TRACK (vok_audio_track_new ());
  timeline = vok_timeline_new ();
  pipeline = vok_test_create_pipeline (timeline);

  vok_timeline_add_track (timeline, track);
  layer = vok_timeline_append_layer (timeline);
  layer1 = vok_timeline_append_layer (timeline);
  asset = vok_asset_request (VOK_TYPE_TEST_CLIP, NULL, NULL);

  GST_DEBUG ("Setting volume on the layer");
  // Only the first layer gets a volume; the second plays without one, so the mixer gets one layer
  // of each kind.
  vok_meta_container_set_float (VOK_META_CONTAINER (layer), "volume", 1.5);

  // This clip lasts 1 s and the one on the other layer 2 s: the two are mixed during the first
  // second, then one source plays on alone.
  tmpclip = vok_layer_add_asset (layer, asset, 0, 0, 1 * GST_SECOND, VOK_TRACK_TYPE_AUDIO);
  // The timeline has only an audio track, so the clip's first child is taken to be its audio
  // source.
  vok_audio_test_source_set_volume (VOK_AUDIO_TEST_SOURCE (VOK_CONTAINER_CHILDREN (tmpclip)->data), 1.0);
  vok_audio_test_source_set_freq (VOK_AUDIO_TEST_SOURCE (VOK_CONTAINER_CHILDREN (tmpclip)->data), 550.0);

  tmpclip = vok_layer_add_asset (layer1, asset, 0, 0, 2 * GST_SECOND, VOK_TRACK_TYPE_AUDIO);
  g_object_unref (asset);
  vok_audio_test_source_set_volume (VOK_AUDIO_TEST_SOURCE (VOK_CONTAINER_CHILDREN (tmpclip)->data), 1.0);

  bus = watch_bus (pipeline);
  fail_if (gst_element_set_state (GST_ELEMENT (pipeline), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE);

  // A factor of 4 waits 20 s instead of 5. An unset variable, text that is no number, or 0 leaves
  // the timeout as it is.
  if (timeout_factor) {
    gint factor = (gint) g_ascii_strtoll (timeout_factor, NULL, 10);
    if (factor)
      timeout *= factor;
  }
  // Waits for the preroll to finish. Messages of other types that are popped on the way are
  // discarded and never reach the callback.
  message = gst_bus_timed_pop_filtered (bus, timeout, (GstMessageType) (GST_MESSAGE_ASYNC_DONE | GST_MESSAGE_ERROR));
  // The comparison is always false; it fails the test with its own text as the message.
  if (message == NULL)
    fail_unless ("Timed out" == NULL);
  else if (GST_MESSAGE_TYPE (message) == GST_MESSAGE_ERROR)
    fail_on_error_message (message);
  gst_message_unref (message);

  play_to_eos (pipeline, bus);
  vok_deinit ();
}
GST_END_TEST;

GST_START_TEST (audio_video_mixed_with_pipeline)
{
  GstBus *bus;
  VOKAsset *asset;
  VOKClip *tmpclip;
  GstMessage *message;
  VOKLayer *layer, *layer1;
  VOKTrack *track, *track_audio;
  VOKTimeline *timeline;
  VOKPipeline *pipeline;

  vok_init ();

  track = VOK_TRACK (vok_video_track_new ());
  track_audio = VOK_TRACK (vok_audio_track_new ());
  timeline = vok_timeline_new ();
  pipeline = vok_test_create_pipeline (timeline);

  vok_timeline_add_track (timeline, track);
  vok_timeline_add_track (timeline, track_audio);
  layer = vok_timeline_append_layer (timeline);
  layer1 = vok_timeline_append_layer (timeline);
  asset = vok_asset_request (VOK_TYPE_TEST_CLIP, NULL, NULL);

  // This clip covers 0 to 2 s and the next one 1 to 6 s, so both layers play together from 1 to 2
  // s and the end of stream comes after 6 s.
  tmpclip = vok_layer_add_asset (layer, asset, 0 * GST_SECOND, 0, 2 * GST_SECOND, VOK_TRACK_TYPE_UNKNOWN);
  vok_test_clip_set_vpattern (VOK_TEST_CLIP (tmpclip), (VOKVideoTestPattern) 18);

  vok_layer_add_asset (layer1, asset, 1 * GST_SECOND, 0, 5 * GST_SECOND, VOK_TRACK_TYPE_UNKNOWN);
  g_object_unref (asset);

  bus = watch_bus (pipeline);
  fail_if (gst_element_set_state (GST_ELEMENT (pipeline), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE);

  message = gst_bus_timed_pop_filtered (bus, 5 * GST_SECOND,
      (GstMessageType) (GST_MESSAGE_ASYNC_DONE | GST_MESSAGE_ERROR));
  if (message == NULL)
    fail_unless ("No message after 5 seconds" == NULL);
  else if (GST_MESSAGE_TYPE (message) == GST_MESSAGE_ERROR)
    fail_on_error_message (message);
  gst_message_unref (message);

  play_to_eos (pipeline, bus);
  vok_deinit ();
}
GST_END_TEST;

static Suite *
vok_suite (void)
{
  Suite *s = suite_create ("Smart mixers");
  TCase *tc_chain = tcase_create ("smart-mixers");

  suite_add_tcase (s, tc_chain);
  tcase_add_test (tc_chain, simple_smart_adder_test);
  tcase_add_test (tc_chain, simple_audio_mixed_with_pipeline);
  tcase_add_test (tc_chain, audio_video_mixed_with_pipeline);
  return s;
}

// Runs vok_suite: the macro builds the function's name from its argument.
GST_CHECK_MAIN (vok);
