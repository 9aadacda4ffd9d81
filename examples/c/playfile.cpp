/* Plays a part of one media file, with its sound on or muted. */
#include <vok/vok.h>

#include <stdlib.h>

// Plays a chosen stretch of one file: the path left over after option parsing becomes a URI clip
// on the layer of an audio and video timeline. The options set where in the file the clip begins,
// how long it lasts and whether it is muted. A timer derived from the same duration quits the main
// loop.
static gboolean
quit_cb (GMainLoop *mainloop)
{
  g_main_loop_quit (mainloop);
  return G_SOURCE_REMOVE;
}

int
main (int argc, gchar **argv)
{
  GError *err = NULL;
  GOptionContext *ctx;
  gint inpoint = 0, duration = 10;
  gboolean mute = FALSE;
  gchar *audiofile = NULL;

  GOptionEntry options[] = {
      {"inpoint", 'i', 0, G_OPTION_ARG_INT, &inpoint, "in-point in the file (in seconds, default:0s)", "seconds"},
      {"duration", 'd', 0, G_OPTION_ARG_INT, &duration, "duration to use from the file (in seconds, default:10s)",
          "seconds"},
      {"mute", 'm', 0, G_OPTION_ARG_NONE, &mute, "Whether to mute the audio from the file"},
      {"audiofile", 'a', 0, G_OPTION_ARG_FILENAME, &audiofile,
          "Use this audiofile instead of the original audio from the file", "audiofile"},
      {NULL},
  };

  ctx = g_option_context_new ("- Plays an video file with sound (origin/muted/replaced)");
  g_option_context_add_main_entries (ctx, options, NULL);
  // This group initialises GStreamer during parsing; vok_init relies on that having happened.
  g_option_context_add_group (ctx, gst_init_get_option_group ());

  if (!g_option_context_parse (ctx, &argc, &argv, &err)) {
    gst_print ("Error initializing %s\n", err->message);
    g_option_context_free (ctx);
    g_clear_error (&err);
    exit (1);
  }

  // Options are removed from argv as they are parsed, so a count of 1 means that no file name is
  // left; otherwise argv[1] is the file, wherever the options stood.
  if (argc == 1) {
    gchar *help = g_option_context_get_help (ctx, TRUE, NULL);
    gst_print ("%s", help);
    g_free (help);
    g_option_context_free (ctx);
    exit (0);
  }

  g_option_context_free (ctx);

  vok_init ();

  VOKPipeline *pipeline = vok_pipeline_new ();
  VOKTimeline *timeline = vok_timeline_new_audio_video ();
  VOKLayer *layer = vok_timeline_append_layer (timeline);

  if (!vok_pipeline_set_timeline (pipeline, timeline))
    g_error ("Could not set timeline to pipeline");

  gchar *uri = gst_filename_to_uri (argv[1], NULL);
  VOKClip *clip = VOK_CLIP (vok_uri_clip_new (uri));
  vok_layer_add_clip (layer, clip);
  g_free (uri);

  // The casts widen the whole seconds before they are scaled: an in-point of 2 and a duration of
  // 10 become 2000000000 and 10000000000 ns, the second too large for 32 bits.
  g_object_set (clip, "start", (guint64) 0, "in-point", (guint64) inpoint * GST_SECOND, "duration",
      (guint64) duration * GST_SECOND, "mute", mute, NULL);

  gst_element_set_state (GST_ELEMENT (pipeline), GST_STATE_PLAYING);

  GMainLoop *mainloop = g_main_loop_new (NULL, FALSE);
  // One second beyond the clip: the default of 10 quits after 11.
  g_timeout_add_seconds (duration + 1, (GSourceFunc) quit_cb, mainloop);
  g_main_loop_run (mainloop);

  g_main_loop_unref (mainloop);
  g_free (audiofile);
  return 0;
}
