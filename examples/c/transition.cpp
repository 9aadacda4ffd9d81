/* Plays a segment of one file, then of another, with a transition over
 * their overlap. */
#include <vok/vok.h>

#include <stdlib.h>

// Lays two file segments on one layer so that the end of the first overlaps the start of the
// second, and places a transition clip over that overlap. The command line gives each file as
// name, in-point and duration; make_timeline turns the seconds into nanoseconds and works out
// where the overlap begins. Once playback runs, one-shot timers print what the underlying objects
// of the clips were given, and a last timer quits the main loop.
static gboolean
quit_cb (GMainLoop *mainloop)
{
  g_main_loop_quit (mainloop);
  return G_SOURCE_REMOVE;
}

// Called by a timer one second after the clip was added. Every path returns FALSE, which removes
// the timer, so each clip is reported at most once.
static gboolean
print_transition_data (VOKClip *clip)
{
  if (!clip)
    return FALSE;

  // Only the first child is looked at; a clip that has no track element yet prints nothing.
  GList *children = VOK_CONTAINER (clip)->children;
  if (!children || !children->data)
    return FALSE;

  GstElement *ruzobj = vok_track_element_get_ruzobject (VOK_TRACK_ELEMENT (children->data));
  if (!ruzobj)
    return FALSE;

  // g_object_get writes through these pointers with the width of each property, so the variables
  // must match the property types. The name comes back as a copy to be freed.
  guint64 start, duration;
  guint priority;
  gchar *name;
  g_object_get (ruzobj, "start", &start, "duration", &duration, "priority", &priority, "name", &name, NULL);
  gst_print ("ruzobject for %s: %f %f %d\n", name, ((gfloat) start) / (gfloat) GST_SECOND,
      ((gfloat) duration) / (gfloat) GST_SECOND, priority);
  g_free (name);

  return FALSE;
}

static VOKClip *
make_source (const gchar *path, guint64 start, guint64 duration, guint64 inpoint, gint priority)
{
  gchar *uri = gst_filename_to_uri (path, NULL);
  VOKClip *ret = VOK_CLIP (vok_uri_clip_new (uri));

  g_object_set (ret, "start", start, "duration", duration, "priority", priority, "in-point", inpoint, NULL);
  g_free (uri);
  return ret;
}

static VOKPipeline *
make_timeline (const gchar *nick, gdouble tdur, const gchar *patha, gfloat adur, gdouble ainp, const gchar *pathb,
    gfloat bdur, gdouble binp)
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

  guint64 aduration = (guint64) (adur * GST_SECOND);
  guint64 bduration = (guint64) (bdur * GST_SECOND);
  guint64 tduration = (guint64) (tdur * GST_SECOND);
  guint64 ainpoint = (guint64) (ainp * GST_SECOND);
  guint64 binpoint = (guint64) (binp * GST_SECOND);
  // The second file starts one transition length before the first ends: with 5 seconds and a 2
  // second transition, at 3, so that 5 seconds of it run until 8. The values are unsigned, so the
  // transition must be no longer than the first segment.
  guint64 tstart = aduration - tduration;

  VOKClip *srca = make_source (patha, 0, aduration, ainpoint, 1);
  VOKClip *srcb = make_source (pathb, tstart, bduration, binpoint, 2);
  vok_layer_add_clip (layer1, srca);
  vok_layer_add_clip (layer1, srcb);
  g_timeout_add_seconds (1, (GSourceFunc) print_transition_data, srca);
  g_timeout_add_seconds (1, (GSourceFunc) print_transition_data, srcb);

  // With a duration of 0 the second file starts exactly where the first ends: a plain cut, with no
  // transition clip.
  if (tduration != 0) {
    gst_print ("creating transition at %" GST_TIME_FORMAT " of %f duration (%" GST_TIME_FORMAT ")\n",
        GST_TIME_ARGS (tstart), tdur, GST_TIME_ARGS (tduration));
    VOKClip *tr = VOK_CLIP (vok_transition_clip_new_for_nick (nick));
    // g_error aborts, so a type name that yields no clip ends the program here.
    if (!tr)
      g_error ("invalid transition type %s\n", nick);

    // The same start and length as the overlap of the two files, so the transition covers it
    // exactly.
    g_object_set (tr, "start", (guint64) tstart, "duration", (guint64) tduration, "in-point", (guint64) 0, NULL);
    vok_layer_add_clip (layer1, tr);
    g_timeout_add_seconds (1, (GSourceFunc) print_transition_data, tr);
  }

  return pipeline;
}

int
main (int argc, char **argv)
{
  GError *err = NULL;
  GOptionContext *ctx;
  gchar *type = NULL;
  gdouble tdur = 1.0;

  GOptionEntry options[] = {
      {"type", 't', 0, G_OPTION_ARG_STRING, &type, "type of transition to create", "<smpte-transition>"},
      {"duration", 'd', 0, G_OPTION_ARG_DOUBLE, &tdur, "duration of transition", "seconds"},
      {NULL},
  };

  ctx = g_option_context_new ("- transition between two media files");
  g_option_context_set_summary (ctx,
      "Select two files, and optionally a transition duration and type.\n"
      "A file is a triplet of filename, inpoint (in seconds) and duration (in seconds).\n"
      "Example:\n"
      "transition file1.avi 0 5 file2.avi 25 5 -d 2 -t crossfade");
  g_option_context_add_main_entries (ctx, options, NULL);
  // Parsing this group initialises GStreamer, which vok_init below needs.
  g_option_context_add_group (ctx, gst_init_get_option_group ());

  if (!g_option_context_parse (ctx, &argc, &argv, &err)) {
    gst_print ("Error initializing %s\n", err->message);
    g_option_context_free (ctx);
    g_clear_error (&err);
    exit (1);
  }

  // Seven is the program name and two triplets; the options have already been taken out of argv.
  if (argc < 7) {
    gchar *help = g_option_context_get_help (ctx, TRUE, NULL);
    gst_print ("%s", help);
    g_free (help);
    g_option_context_free (ctx);
    exit (0);
  }

  g_option_context_free (ctx);

  vok_init ();

  const gchar *file1 = argv[1];
  // The triplet reads in-point before duration, so the duration is the third argument. atof gives
  // 0 for text that is not a number.
  gfloat aduration = (gfloat) atof (argv[3]);
  gdouble ainpoint = atof (argv[2]);
  const gchar *file2 = argv[4];
  gfloat bduration = (gfloat) atof (argv[6]);
  gdouble binpoint = atof (argv[5]);

  VOKPipeline *pipeline = make_timeline (type ? type : "crossfade", tdur, file1, aduration, ainpoint, file2, bduration,
      binpoint);

  GMainLoop *mainloop = g_main_loop_new (NULL, FALSE);
  // The sum ignores the overlap, so it is never too short: 5 and 5 seconds give 11, while with a 2
  // second transition the timeline lasts 8.
  g_timeout_add_seconds ((guint) (aduration + bduration + 1.0), (GSourceFunc) quit_cb, mainloop);
  gst_element_set_state (GST_ELEMENT (pipeline), GST_STATE_PLAYING);
  g_main_loop_run (mainloop);

  g_main_loop_unref (mainloop);
  g_free (type);
  return 0;
}
