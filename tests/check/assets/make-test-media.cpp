/* Generates the test media from GStreamer's test sources and checks that the
 * discoverer reports exactly what the tests compare against: one second for
 * both ogg files (30 frames at 30/1, 441 buffers of 100 samples at 44.1 kHz)
 * and an image for the png.  Exits non-zero, naming the file, on any drift. */
#include <gst/gst.h>
#include <gst/pbutils/pbutils.h>
#include <cstdio>
#include <string>

// main writes three files and then reads them back in one && chain, so the first failure skips the
// rest and becomes exit status 1. run_pipeline blocks until its pipeline has ended, and the checks
// reach the results through discover. Both ogg files share this audio text, which ends in an open
// link: the caller has to append the muxer it feeds.
static const std::string audio_branch =
    "audiotestsrc num-buffers=441 samplesperbuffer=100 ! audio/x-raw,rate=44100,channels=2 "
    "! audioconvert ! vorbisenc ! ";

static bool
run_pipeline (const std::string &description)
{
  GError *error = nullptr;
  GstElement *pipeline = gst_parse_launch (description.c_str (), &error);
  if (!pipeline) {
    g_printerr ("cannot build \"%s\": %s\n", description.c_str (), error->message);
    g_clear_error (&error);
    return false;
  }

  gst_element_set_state (pipeline, GST_STATE_PLAYING);
  GstBus *bus = gst_element_get_bus (pipeline);
  // The wait has no time limit, and the filter discards other messages, so what comes back is
  // either EOS or an error.
  GstMessage *msg = gst_bus_timed_pop_filtered (bus, GST_CLOCK_TIME_NONE,
      (GstMessageType) (GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
  bool ok = GST_MESSAGE_TYPE (msg) == GST_MESSAGE_EOS;
  if (!ok) {
    gst_message_parse_error (msg, &error, nullptr);
    g_printerr ("generating media failed: %s\n", error->message);
    g_clear_error (&error);
  }
  gst_message_unref (msg);
  gst_object_unref (bus);
  // An element must be in NULL before its last reference goes; this step also makes filesink close
  // the file that is read back later.
  gst_element_set_state (pipeline, GST_STATE_NULL);
  gst_object_unref (pipeline);
  return ok;
}

// Blocks for at most ten seconds. The caller owns the returned info and must unref it; on null the
// reason has been printed already.
static GstDiscovererInfo *
discover (const std::string &path)
{
  GError *error = nullptr;
  GstDiscoverer *discoverer = gst_discoverer_new (10 * GST_SECOND, &error);
  gchar *uri = gst_filename_to_uri (path.c_str (), nullptr);
  GstDiscovererInfo *info = gst_discoverer_discover_uri (discoverer, uri, &error);
  if (!info)
    g_printerr ("%s: %s\n", path.c_str (), error ? error->message : "not discovered");
  // Accepts null, and also drops an error that came along with an info.
  g_clear_error (&error);
  g_free (uri);
  gst_object_unref (discoverer);
  return info;
}

// The comparison has no tolerance: one audio sample too many, about 22.7 us at 44.1 kHz, is enough
// to fail.
static bool
check_duration (const std::string &path, GstClockTime expected)
{
  GstDiscovererInfo *info = discover (path);
  if (!info)
    return false;
  GstClockTime duration = gst_discoverer_info_get_duration (info);
  gst_discoverer_info_unref (info);
  if (duration != expected) {
    g_printerr ("%s: duration %" GST_TIME_FORMAT ", expected %" GST_TIME_FORMAT "\n", path.c_str (),
        GST_TIME_ARGS (duration), GST_TIME_ARGS (expected));
    return false;
  }
  return true;
}

static bool
check_image (const std::string &path)
{
  GstDiscovererInfo *info = discover (path);
  if (!info)
    return false;
  // The list is null when there is no video stream, which then counts as not an image. Its entries
  // are references of their own, freed after the question is answered.
  GList *video = gst_discoverer_info_get_video_streams (info);
  bool image = video && gst_discoverer_video_info_is_image (GST_DISCOVERER_VIDEO_INFO (video->data));
  gst_discoverer_stream_info_list_free (video);
  gst_discoverer_info_unref (info);
  if (!image)
    g_printerr ("%s: not discovered as an image\n", path.c_str ());
  return image;
}

int
main (int argc, char **argv)
{
  gst_init (&argc, &argv);
  // Counted after gst_init, which takes GStreamer's own options out of argv.
  if (argc != 2) {
    g_printerr ("usage: %s OUTPUT-DIRECTORY\n", argv[0]);
    return 2;
  }
  const std::string dir = argv[1];
  const std::string av = dir + "/audio_video.ogg";
  const std::string a = dir + "/audio_only.ogg";
  const std::string png = dir + "/image.png";

  // The muxer is named m so that the audio text, closed with "m.", links into the same oggmux as
  // the video.
  bool ok = run_pipeline ("videotestsrc num-buffers=30 ! video/x-raw,framerate=30/1,width=320,height=240 "
                          "! theoraenc ! oggmux name=m ! filesink location=\"" +
                av + "\" " + audio_branch + "m.") &&
      run_pipeline (audio_branch + "oggmux ! filesink location=\"" + a + "\"") &&
      run_pipeline ("videotestsrc num-buffers=1 ! video/x-raw,width=320,height=240 "
                    "! pngenc ! filesink location=\"" +
          png + "\"") &&
      check_duration (av, GST_SECOND) && check_duration (a, GST_SECOND) && check_image (png);

  gst_deinit ();
  return ok ? 0 : 1;
}
