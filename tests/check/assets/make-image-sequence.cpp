/* Writes five seconds of numbered PNG frames at 30 per second
 * (sequence-0000.png to sequence-0149.png) into the directory given as the
 * only argument: the test media of image sequences. */
#include <gst/gst.h>

int
main (int argc, char **argv)
{
  if (argc != 2) {
    g_printerr ("usage: %s DIRECTORY\n", argv[0]);
    return 2;
  }
  gst_init (NULL, NULL);

  gchar *description = g_strdup_printf ("videotestsrc num-buffers=150 pattern=ball ! "
                                        "video/x-raw,width=160,height=120,framerate=30/1 ! pngenc ! "
                                        "multifilesink location=\"%s/sequence-%%04d.png\"",
      argv[1]);
  GError *error = NULL;
  GstElement *pipeline = gst_parse_launch (description, &error);
  g_free (description);
  if (!pipeline) {
    g_printerr ("could not build the frame writer: %s\n", error->message);
    g_error_free (error);
    return 1;
  }

  gst_element_set_state (pipeline, GST_STATE_PLAYING);
  GstBus *bus = gst_element_get_bus (pipeline);
  GstMessage *message = gst_bus_timed_pop_filtered (bus, GST_CLOCK_TIME_NONE,
      (GstMessageType) (GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
  gboolean ok = GST_MESSAGE_TYPE (message) == GST_MESSAGE_EOS;
  if (!ok)
    g_printerr ("writing the frames failed\n");
  gst_message_unref (message);
  gst_object_unref (bus);
  gst_element_set_state (pipeline, GST_STATE_NULL);
  gst_object_unref (pipeline);
  return ok ? 0 : 1;
}
