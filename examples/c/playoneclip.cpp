/* The smallest complete use of the library: one clip, played. */
#include <vok/vok.h>

// Places the first 5 seconds of one clip on a timeline, commits it and plays it in a pipeline. No
// main loop runs: main itself blocks on the bus until the stream ends, fails or a time limit
// passes, then shuts the pipeline down.
int
main (int argc, char **argv)
{
  if (argc == 1) {
    gst_printerr ("Usage: playoneclip file:///clip/uri\n");
    return 1;
  }

  gst_init (NULL, NULL);
  vok_init ();

  VOKTimeline *timeline = vok_timeline_new_audio_video ();
  VOKLayer *layer = vok_timeline_append_layer (timeline);

  // The argument is used as it stands, so it has to be a URI and not a plain path.
  VOKClip *clip = VOK_CLIP (vok_uri_clip_new (argv[1]));
  if (!clip) {
    gst_printerr ("%s can not be used, make sure it is a supported media file", argv[1]);
    return 1;
  }

  g_object_set (clip, "duration", (guint64) 5 * GST_SECOND, "start", (guint64) 0, NULL);
  vok_layer_add_clip (layer, clip);
  vok_timeline_commit (timeline);

  VOKPipeline *pipeline = vok_pipeline_new ();
  GstBus *bus = gst_pipeline_get_bus (GST_PIPELINE (pipeline));
  vok_pipeline_set_timeline (pipeline, timeline);
  gst_element_set_state (GST_ELEMENT (pipeline), GST_STATE_PLAYING);

  // Waits 10 seconds at most, twice the clip's length; running out of time gives NULL, hence the
  // check before the unref.
  GstMessage *message = gst_bus_timed_pop_filtered (bus, 10 * GST_SECOND,
      (GstMessageType) (GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
  if (message)
    gst_message_unref (message);

  // An element must be back in the NULL state before its last reference goes.
  gst_element_set_state (GST_ELEMENT (pipeline), GST_STATE_NULL);
  gst_object_unref (bus);
  gst_object_unref (pipeline);

  return 0;
}
