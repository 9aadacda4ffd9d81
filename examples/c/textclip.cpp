/* Plays the start of a file as a URI clip that carries a text. */
#include <vok/vok.h>

#include <stdlib.h>

// Plays a clip of one file with a text set on the clip itself, so a single clip on a single layer
// carries both. The path, length and text go from the options through make_timeline to
// make_source, which sets them as properties. The pipeline is given the empty timeline first,
// which is then filled with a video track, an audio track, the layer and the clip. A timer
// somewhat longer than the clip quits the main loop.
static gboolean
quit_cb (GMainLoop *mainloop)
{
  g_main_loop_quit (mainloop);
  return G_SOURCE_REMOVE;
}

static VOKClip *
make_source (const gchar *path, guint64 start, guint64 duration, gint priority, const gchar *text)
{
  gchar *uri = gst_filename_to_uri (path, NULL);
  VOKClip *ret = VOK_CLIP (vok_uri_clip_new (uri));

  // The text may be NULL when no --text was given. That does not cut the list short, since only a
  // NULL in the place of a property name ends it.
  g_object_set (ret, "start", (guint64) start, "duration", (guint64) duration, "priority", priority, "in-point",
      (guint64) 0, "text", text, NULL);
  g_free (uri);
  return ret;
}

static VOKPipeline *
make_timeline (const gchar *path, gfloat duration, const gchar *text)
{
  VOKPipeline *pipeline = vok_pipeline_new ();
  vok_pipeline_set_mode (pipeline, VOK_PIPELINE_FLAG_VIDEO_PREVIEW);

  VOKTimeline *timeline = vok_timeline_new ();
  vok_pipeline_set_timeline (pipeline, timeline);

  VOKTrack *trackv = VOK_TRACK (vok_video_track_new ());
  vok_timeline_add_track (timeline, trackv);
  VOKTrack *tracka = VOK_TRACK (vok_audio_track_new ());
  vok_timeline_add_track (timeline, tracka);

  VOKLayer *layer1 = vok_layer_new ();
  g_object_set (layer1, "priority", (gint32) 0, NULL);
  if (!vok_timeline_add_layer (timeline, layer1))
    exit (-1);

  // Nanoseconds from seconds: 2.5 becomes 2500000000, and what is left below one nanosecond is cut
  // off.
  guint64 aduration = (guint64) (duration * GST_SECOND);
  VOKClip *srca = make_source (path, 0, aduration, 1, text);
  vok_layer_add_clip (layer1, srca);

  return pipeline;
}

int
main (int argc, char **argv)
{
  GError *err = NULL;
  GOptionContext *ctx;
  gdouble duration = 5.0;
  gchar *path = NULL, *text = NULL;

  GOptionEntry options[] = {
      {"duration", 'd', 0, G_OPTION_ARG_DOUBLE, &duration, "duration of transition", "seconds"},
      {"path", 'p', 0, G_OPTION_ARG_STRING, &path, "path to file", "path"},
      {"text", 't', 0, G_OPTION_ARG_STRING, &text, "text to render", "text"},
      {NULL},
  };

  ctx = g_option_context_new ("- transition between two media files");
  g_option_context_add_main_entries (ctx, options, NULL);
  // GStreamer is initialised while this group is parsed; no other call here does it before
  // vok_init.
  g_option_context_add_group (ctx, gst_init_get_option_group ());

  if (!g_option_context_parse (ctx, &argc, &argv, &err)) {
    gst_print ("Error initializing %s\n", err->message);
    g_option_context_free (ctx);
    g_clear_error (&err);
    exit (1);
  }

  // Parsed options are gone from argv by now, so a remaining argument is one the program does not
  // take.
  if (argc > 1) {
    gchar *help = g_option_context_get_help (ctx, TRUE, NULL);
    gst_print ("%s", help);
    g_free (help);
    g_option_context_free (ctx);
    exit (0);
  }

  g_option_context_free (ctx);

  vok_init ();

  /* No file is no clip: say so rather than play nothing. */
  if (!path) {
    gst_printerr ("Must specify --path=/path/to/media/file option\n");
    exit (1);
  }

  VOKPipeline *pipeline = make_timeline (path, (gfloat) duration, text);

  GMainLoop *mainloop = g_main_loop_new (NULL, FALSE);
  // The default length of 5.0 gives a timer of 6 seconds, leaving the clip time to finish.
  g_timeout_add_seconds ((guint) (duration + 1.0), (GSourceFunc) quit_cb, mainloop);
  gst_element_set_state (GST_ELEMENT (pipeline), GST_STATE_PLAYING);
  g_main_loop_run (mainloop);

  g_main_loop_unref (mainloop);
  // Both strings were allocated by the option parser and are freed here; g_free accepts the NULL
  // of an absent text.
  g_free (path);
  g_free (text);
  return 0;
}
