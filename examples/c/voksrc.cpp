/* Plays media files one after another through playbin and voksrc. */
#include <vok/vok.h>

static void
source_setup_cb (GstElement *playbin, GstElement *source, VOKTimeline *timeline)
{
  g_object_set (source, "timeline", timeline, NULL);
}

static void
bus_message_cb (GstBus *bus, GstMessage *message, GMainLoop *mainloop)
{
  switch (GST_MESSAGE_TYPE (message)) {
    case GST_MESSAGE_ERROR:
      g_printerr ("Got error message on the bus\n");
      g_main_loop_quit (mainloop);
      break;
    case GST_MESSAGE_EOS:
      g_print ("Done\n");
      g_main_loop_quit (mainloop);
      break;
    default:
      break;
  }
}

int
main (int argc, char **argv)
{
  GstElement *pipeline;
  GMainLoop *mainloop;
  GstBus *bus;
  VOKLayer *layer;
  VOKTimeline *timeline;

  if (argc < 2) {
    g_print ("Usage: %s <list of files>\n", argv[0]);
    return -1;
  }

  gst_init (&argc, &argv);
  vok_init ();

  timeline = vok_timeline_new_audio_video ();
  layer = vok_layer_new ();
  if (!vok_timeline_add_layer (timeline, layer))
    return -1;

  GstClockTime position = 0;
  for (int i = 1; i < argc; i++) {
    // An argument may be a URI or a path; what is no valid URI is converted from a path. The copy
    // lets both cases be freed alike.
    gchar *uri = g_strdup (argv[i]);
    if (!gst_uri_is_valid (uri)) {
      g_free (uri);
      uri = gst_filename_to_uri (argv[i], NULL);
    }
    VOKClip *clip = VOK_CLIP (vok_uri_clip_new (uri));
    if (!clip) {
      g_printerr ("Could not create clip for file: %s\n", argv[i]);
      g_free (uri);
      return 0;
    }
    g_object_set (clip, "start", position, NULL);
    vok_layer_add_clip (layer, clip);
    // Adds the length the clip itself reports: clips of 4 and 6 seconds start at 0 and 4, and a
    // third would start at 10.
    position += vok_timeline_element_get_duration (VOK_TIMELINE_ELEMENT (clip));
    g_free (uri);
  }

  pipeline = gst_element_factory_make ("playbin", NULL);
  g_object_set (pipeline, "uri", "vok://", NULL);
  // Connected before playback starts, because playbin creates its source, and emits this signal,
  // only on the way up.
  g_signal_connect (pipeline, "source-setup", G_CALLBACK (source_setup_cb), timeline);

  mainloop = g_main_loop_new (NULL, FALSE);
  bus = gst_pipeline_get_bus (GST_PIPELINE (pipeline));
  // Turns bus messages into signals on the main loop; the handler connected below depends on it.
  gst_bus_add_signal_watch (bus);
  g_signal_connect (bus, "message", G_CALLBACK (bus_message_cb), mainloop);

  gst_element_set_state (pipeline, GST_STATE_PLAYING);
  g_main_loop_run (mainloop);

  gst_element_set_state (pipeline, GST_STATE_NULL);
  gst_object_unref (pipeline);
  g_main_loop_unref (mainloop);

  return 0;
}
