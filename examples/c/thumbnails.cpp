/* Plays a test clip and takes thumbnails of it while it plays. */
#include <vok/vok.h>

#include <glib/gstdio.h>
#include <stdlib.h>

// Plays a 10 second test clip and, once a second, pulls thumbnails from the running pipeline in
// three ways: as a raw RGB sample, as a JPEG sample and as a file. A timer and the bus watch share
// one main loop, so thumbnails are taken between bus messages, never during one. A failed
// thumbnail aborts the program through an assertion; an error or the end of the stream quits the
// loop.
#define TEST_PATH "test_thumbnail.jpg"

// Set once by main. The timer callback receives it as its argument, and that parameter hides this
// name inside the callback.
static VOKPipeline *pipeline = NULL;

static gboolean
thumbnail_cb (gpointer pipeline)
{
  VOKPipeline *p = VOK_PIPELINE (pipeline);
  GstCaps *caps = gst_caps_from_string ("image/jpeg");
  GstSample *b;

  GST_INFO ("getting thumbnails");

  b = vok_pipeline_get_thumbnail_rgb24 (p, 320, 240);
  g_assert (b);
  // Each returned sample belongs to the caller, who releases it before the variable is used again.
  gst_sample_unref (b);

  b = vok_pipeline_get_thumbnail (p, caps);
  g_assert (b);
  gst_sample_unref (b);

  g_assert (vok_pipeline_save_thumbnail (p, -1, -1, (gchar *) "image/jpeg", (gchar *) TEST_PATH, NULL));
  g_assert (g_file_test (TEST_PATH, G_FILE_TEST_EXISTS));
  // Removed every round, so that a file left by the round before cannot satisfy the existence
  // check.
  g_unlink (TEST_PATH);

  gst_caps_unref (caps);
  // Keeps the timer going; it stops being served when the loop quits.
  return G_SOURCE_CONTINUE;
}

static VOKPipeline *
create_timeline (void)
{
  VOKTimeline *timeline = vok_timeline_new ();
  VOKTrack *tracka = VOK_TRACK (vok_audio_track_new ());
  VOKTrack *trackv = VOK_TRACK (vok_video_track_new ());
  VOKLayer *layer = vok_layer_new ();

  // Stops at the first part the timeline refuses; main then exits on the NULL.
  if (!vok_timeline_add_layer (timeline, layer) || !vok_timeline_add_track (timeline, tracka) ||
      !vok_timeline_add_track (timeline, trackv))
    return NULL;

  VOKClip *src = VOK_CLIP (vok_test_clip_new ());
  g_object_set (src, "vpattern", 1, "start", (guint64) 0, "duration", (guint64) 10 * GST_SECOND, NULL);
  vok_layer_add_clip (layer, src);

  VOKPipeline *pipe = vok_pipeline_new ();
  if (!vok_pipeline_set_timeline (pipe, timeline))
    return NULL;
  return pipe;
}

static void
bus_message_cb (GstBus *bus, GstMessage *message, GMainLoop *mainloop)
{
  switch (GST_MESSAGE_TYPE (message)) {
    case GST_MESSAGE_ERROR:
      gst_print ("ERROR\n");
      g_main_loop_quit (mainloop);
      break;
    case GST_MESSAGE_EOS:
      gst_print ("Done\n");
      g_main_loop_quit (mainloop);
      break;
    default:
      break;
  }
}

int
main (int argc, gchar **argv)
{
  GError *err = NULL;
  GOptionEntry options[] = {
      {NULL},
  };
  GOptionContext *ctx;

  ctx = g_option_context_new ("tests thumbnail supoprt (produces no output)");
  g_option_context_set_summary (ctx, "");
  g_option_context_add_main_entries (ctx, options, NULL);
  g_option_context_add_group (ctx, gst_init_get_option_group ());

  if (!g_option_context_parse (ctx, &argc, &argv, &err)) {
    gst_print ("Error initializing: %s\n", err->message);
    g_option_context_free (ctx);
    g_clear_error (&err);
    exit (1);
  }

  g_option_context_free (ctx);

  vok_init ();

  pipeline = create_timeline ();
  if (!pipeline)
    exit (-1);
  vok_pipeline_set_mode (pipeline, VOK_PIPELINE_FLAG_FULL_PREVIEW);

  GMainLoop *mainloop = g_main_loop_new (NULL, FALSE);

  gst_print ("thumbnailing every 1 seconds\n");
  g_timeout_add (1000, thumbnail_cb, pipeline);

  GstBus *bus = gst_pipeline_get_bus (GST_PIPELINE (pipeline));
  // Without this watch the bus would emit no "message" signal, and the loop would never learn of
  // the end.
  gst_bus_add_signal_watch (bus);
  g_signal_connect (bus, "message", G_CALLBACK (bus_message_cb), mainloop);

  // Catches only a failure known at once. One that comes later, while the change completes,
  // arrives as an error message on the bus.
  if (gst_element_set_state (GST_ELEMENT (pipeline), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
    gst_print ("Failed to start the encoding\n");
    return 1;
  }
  g_main_loop_run (mainloop);

  gst_element_set_state (GST_ELEMENT (pipeline), GST_STATE_NULL);
  gst_object_unref (pipeline);

  return 0;
}
