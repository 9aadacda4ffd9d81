/* Plays the start of a file with a text drawn over it. */
#include <vok/vok.h>

#include <stdlib.h>

// Builds a timeline whose one layer holds a clip of a file and a text clip over the same stretch
// of time, and plays it until a timer quits the main loop. The option values pass from main
// through make_timeline into the two clip builders as GObject properties. The pipeline gets its
// timeline while that is still empty; tracks, layer and clips follow, and playback starts only
// once all are in place.
static gboolean
quit_cb (GMainLoop *mainloop)
{
  g_main_loop_quit (mainloop);
  return G_SOURCE_REMOVE;
}

static VOKClip *
make_source (const gchar *path, guint64 start, guint64 duration, gint priority)
{
  gchar *uri = gst_filename_to_uri (path, NULL);
  VOKClip *ret = VOK_CLIP (vok_uri_clip_new (uri));

  // g_object_set reads its values as variable arguments, so each must have the width of its
  // property: a bare 0 for the in-point would be passed as an int where 64 bits are read.
  g_object_set (ret, "start", (guint64) start, "duration", (guint64) duration, "priority", priority, "in-point",
      (guint64) 0, NULL);
  g_free (uri);
  return ret;
}

static VOKClip *
make_overlay (const gchar *text, guint64 start, guint64 duration, gint priority, guint32 color, gdouble xpos,
    gdouble ypos)
{
  VOKClip *ret = VOK_CLIP (vok_text_overlay_clip_new ());

  g_object_set (ret, "text", text, "start", (guint64) start, "duration", (guint64) duration, "priority", priority,
      "in-point", (guint64) 0, "color", color, "valignment", (gint) 3, "halignment", (gint) 4, "xpos", xpos, "ypos",
      ypos, NULL);
  return ret;
}

static VOKPipeline *
make_timeline (const gchar *path, const gchar *text, guint32 color, gdouble xpos, gdouble ypos, gfloat duration)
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

  // Seconds to nanoseconds: 5.0 gives 5000000000. The product is a float, which near that value
  // moves in steps of 512 ns.
  guint64 aduration = (guint64) (duration * GST_SECOND);
  // Both clips run from 0 for aduration; only the priority sets their places apart, 1 for the file
  // and 0 for the text.
  VOKClip *srca = make_source (path, 0, aduration, 1);
  VOKClip *overlay = make_overlay (text, 0, aduration, 0, color, xpos, ypos);
  vok_layer_add_clip (layer1, srca);
  vok_layer_add_clip (layer1, overlay);

  return pipeline;
}

int
main (int argc, char **argv)
{
  GError *err = NULL;
  GOptionContext *ctx;
  gdouble duration = 5.0;
  gchar *path = NULL, *text = NULL;
  // 64 bits wide because G_OPTION_ARG_INT64 writes that many through the pointer; the call to
  // make_timeline narrows it to the 32 bits the clip is given.
  guint64 color = 0xffffffff;
  gdouble xpos = 0.5, ypos = 0.5;

  GOptionEntry options[] = {
      {"duration", 'd', 0, G_OPTION_ARG_DOUBLE, &duration, "duration of segment", "seconds"},
      {"path", 'p', 0, G_OPTION_ARG_STRING, &path, "path to file", "path"},
      {"text", 't', 0, G_OPTION_ARG_STRING, &text, "text to render", "text"},
      {"color", 'c', 0, G_OPTION_ARG_INT64, &color, "color of the text", "color"},
      {"xpos", 'x', 0, G_OPTION_ARG_DOUBLE, &xpos, "horizontal position of the text", "xpos"},
      {"ypos", 'y', 0, G_OPTION_ARG_DOUBLE, &ypos, "vertical position of the text", "ypos"},
      {NULL},
  };

  ctx = g_option_context_new ("- file segment playback with text overlay");
  g_option_context_add_main_entries (ctx, options, NULL);
  // No gst_init follows in this program: parsing this group is what initialises GStreamer, so it
  // must come before vok_init.
  g_option_context_add_group (ctx, gst_init_get_option_group ());

  if (!g_option_context_parse (ctx, &argc, &argv, &err)) {
    gst_print ("Error initializing %s\n", err->message);
    g_option_context_free (ctx);
    g_clear_error (&err);
    exit (1);
  }

  // The parser takes the options it knows out of argv, so anything beyond the program name is a
  // stray argument and brings up the help.
  if (argc > 1) {
    gchar *help = g_option_context_get_help (ctx, TRUE, NULL);
    gst_print ("%s", help);
    g_free (help);
    g_option_context_free (ctx);
    exit (0);
  }

  g_option_context_free (ctx);

  vok_init ();

  // g_error aborts, so path is set from here on.
  if (!path)
    g_error ("Must specify --path=/path/to/media/file option\n");

  VOKPipeline *pipeline = make_timeline (path, text ? text : "Hello", (guint32) color, xpos, ypos, (gfloat) duration);

  GMainLoop *mainloop = g_main_loop_new (NULL, FALSE);
  // Whole seconds, rounded down after adding one, so the timer still falls past the clip's length:
  // 2.5 gives 3.
  g_timeout_add_seconds ((guint) (duration + 1.0), (GSourceFunc) quit_cb, mainloop);
  gst_element_set_state (GST_ELEMENT (pipeline), GST_STATE_PLAYING);
  g_main_loop_run (mainloop);

  g_main_loop_unref (mainloop);
  g_free (path);
  g_free (text);
  return 0;
}
