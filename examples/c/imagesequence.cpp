/* Plays a numbered sequence of still images as a video clip. */
#include <vok/vok.h>

#include <stdlib.h>

// Puts an image sequence, named by a file pattern, on the single layer of a timeline with one
// video track, and plays it. Parsing the options comes first, since it settles the pattern; then
// track, layer and asset go into the timeline before the pipeline takes it. A timer ends the main
// loop, not the end of the stream.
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
  gint duration = 10;
  gchar *pattern_url = NULL;

  GOptionEntry options[] = {
      {"duration", 'd', 0, G_OPTION_ARG_INT, &duration, "duration to use from the file (in seconds, default:10s)",
          "seconds"},
      {"pattern-url", 'u', 0, G_OPTION_ARG_FILENAME, &pattern_url,
          "Pattern of the files. i.e. multifile:///foo/%04d.jpg", "pattern-url"},
      {NULL},
  };

  ctx = g_option_context_new ("- Plays an image sequence");
  g_option_context_add_main_entries (ctx, options, NULL);
  // Adds GStreamer's own options; parsing this group also initialises GStreamer, so the gst_init
  // below finds it done already.
  g_option_context_add_group (ctx, gst_init_get_option_group ());

  if (!g_option_context_parse (ctx, &argc, &argv, &err)) {
    gst_print ("Error initializing %s\n", err->message);
    g_option_context_free (ctx);
    g_clear_error (&err);
    exit (1);
  }

  // A missing pattern is answered with the help text and status 0, while a parse error exits with
  // 1.
  if (pattern_url == NULL) {
    gchar *help = g_option_context_get_help (ctx, TRUE, NULL);
    gst_print ("%s", help);
    g_free (help);
    g_option_context_free (ctx);
    exit (0);
  }

  g_option_context_free (ctx);

  gst_init (&argc, &argv);
  vok_init ();

  VOKTimeline *timeline = vok_timeline_new ();
  VOKTrack *trackv = VOK_TRACK (vok_video_track_new ());
  vok_timeline_add_track (timeline, trackv);

  VOKLayer *layer = vok_layer_new ();
  if (!vok_timeline_add_layer (timeline, layer))
    return -1;

  VOKUriClipAsset *asset = vok_uri_clip_asset_request_sync (pattern_url, &err);
  vok_layer_add_asset (layer, VOK_ASSET (asset), 0, 0, 5 * GST_SECOND, VOK_TRACK_TYPE_VIDEO);

  VOKPipeline *pipeline = vok_pipeline_new ();
  if (!vok_pipeline_set_timeline (pipeline, timeline))
    return -1;

  gst_element_set_state (GST_ELEMENT (pipeline), GST_STATE_PLAYING);

  GMainLoop *mainloop = g_main_loop_new (NULL, FALSE);
  // Fires once, 4 seconds on, however far playback has come.
  g_timeout_add_seconds (4, (GSourceFunc) quit_cb, mainloop);
  g_main_loop_run (mainloop);

  g_main_loop_unref (mainloop);
  g_free (pattern_url);
  return 0;
}
