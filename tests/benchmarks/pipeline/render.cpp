/* Render benchmark: a 10-second timeline of two layers of test sources, the
 * top one fading out over the last two seconds of their overlap, rendered to
 * Matroska (x264 at its fastest preset, Vorbis), against the bare GStreamer
 * pipeline that encodes the same raw length with the same encoders.  The
 * two run in turn N_RUNS times, so that a load that comes and goes weighs on
 * both alike; prints the median wall times and their ratio; asserts
 * nothing. */
#include <gst/gst.h>
#include <gst/controller/gstinterpolationcontrolsource.h>
#include <gst/pbutils/encoding-profile.h>
#include <glib/gstdio.h>
#include <vok/vok.h>

#include <algorithm>
#include <vector>

static const GstClockTime LENGTH = 10 * GST_SECOND;
static const guint N_RUNS = 5;
static const gint WIDTH = 640, HEIGHT = 480, FPS = 30, RATE = 44100, SAMPLES_PER_BUFFER = 1024;

static GstEncodingProfile *
matroska_profile (void)
{
  GstCaps *caps = gst_caps_from_string ("video/x-matroska");
  GstEncodingContainerProfile *container = gst_encoding_container_profile_new ("mkv", NULL, caps, NULL);
  gst_caps_unref (caps);

  caps = gst_caps_from_string ("video/x-h264");
  GstCaps *restriction = gst_caps_new_simple ("video/x-raw", "width", G_TYPE_INT, WIDTH, "height", G_TYPE_INT, HEIGHT,
      "framerate", GST_TYPE_FRACTION, FPS, 1, NULL);
  gst_encoding_container_profile_add_profile (container,
      GST_ENCODING_PROFILE (gst_encoding_video_profile_new (caps, NULL, restriction, 0)));
  gst_caps_unref (caps);
  gst_caps_unref (restriction);

  caps = gst_caps_from_string ("audio/x-vorbis");
  restriction = gst_caps_new_simple ("audio/x-raw", "rate", G_TYPE_INT, RATE, "channels", G_TYPE_INT, 2, NULL);
  gst_encoding_container_profile_add_profile (container,
      GST_ENCODING_PROFILE (gst_encoding_audio_profile_new (caps, NULL, restriction, 0)));
  gst_caps_unref (caps);
  gst_caps_unref (restriction);
  return GST_ENCODING_PROFILE (container);
}

/* The encoder is cheap on purpose: the figure is what comes before it. */
static void
element_added_cb (GstBin *bin, GstBin *sub_bin, GstElement *element, gpointer data)
{
  GstElementFactory *factory = gst_element_get_factory (element);

  if (factory && g_str_equal (GST_OBJECT_NAME (factory), "x264enc"))
    gst_util_set_object_arg (G_OBJECT (element), "speed-preset", "ultrafast");
}

/* Plays @pipeline to its end and returns the wall time it took. */
static GstClockTime
run (GstElement *pipeline)
{
  GstClockTime start = gst_util_get_timestamp ();

  if (gst_element_set_state (pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
    gst_printerr ("the pipeline did not start\n");
    return GST_CLOCK_TIME_NONE;
  }
  GstBus *bus = gst_element_get_bus (pipeline);
  GstMessage *message = gst_bus_timed_pop_filtered (bus, GST_CLOCK_TIME_NONE,
      (GstMessageType) (GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
  GstClockTime elapsed = gst_util_get_timestamp () - start;

  if (GST_MESSAGE_TYPE (message) == GST_MESSAGE_ERROR) {
    GError *error = NULL;
    gst_message_parse_error (message, &error, NULL);
    gst_printerr ("error from %s: %s\n", GST_OBJECT_NAME (GST_MESSAGE_SRC (message)), error->message);
    g_error_free (error);
    elapsed = GST_CLOCK_TIME_NONE;
  }
  gst_message_unref (message);
  gst_object_unref (bus);
  gst_element_set_state (pipeline, GST_STATE_NULL);
  gst_object_unref (pipeline);
  return elapsed;
}

static void
link_to_encoder (GstElement *pipeline, GstElement *encodebin, const gchar *name)
{
  GstElement *source = gst_bin_get_by_name (GST_BIN (pipeline), name);
  GstPad *srcpad = gst_element_get_static_pad (source, "src");
  GstCaps *caps = gst_pad_query_caps (srcpad, NULL);
  GstPad *sinkpad = NULL;

  g_signal_emit_by_name (encodebin, "request-pad", caps, &sinkpad);
  if (!sinkpad || gst_pad_link (srcpad, sinkpad) != GST_PAD_LINK_OK)
    gst_printerr ("could not link %s to the encoder\n", name);
  gst_clear_object (&sinkpad);
  gst_caps_unref (caps);
  gst_object_unref (srcpad);
  gst_object_unref (source);
}

/* The same raw length straight from the test sources into the encoder. */
static GstElement *
bare_pipeline (const gchar *location)
{
  gint audio_buffers = (gint) gst_util_uint64_scale_ceil (LENGTH, RATE, GST_SECOND * SAMPLES_PER_BUFFER);
  gchar *description =
      g_strdup_printf ("videotestsrc num-buffers=%d ! "
                       "capsfilter name=video caps=video/x-raw,format=I420,width=%d,height=%d,framerate=%d/1 "
                       "audiotestsrc num-buffers=%d samplesperbuffer=%d ! "
                       "capsfilter name=audio caps=audio/x-raw,rate=%d,channels=2 "
                       "encodebin name=encoder ! filesink location=\"%s\"",
          (gint) (LENGTH * FPS / GST_SECOND), WIDTH, HEIGHT, FPS, audio_buffers, SAMPLES_PER_BUFFER, RATE, location);
  GError *error = NULL;
  GstElement *pipeline = gst_parse_launch (description, &error);
  g_free (description);
  if (!pipeline) {
    gst_printerr ("%s\n", error->message);
    g_error_free (error);
    return NULL;
  }
  g_signal_connect (pipeline, "deep-element-added", G_CALLBACK (element_added_cb), NULL);
  GstElement *encodebin = gst_bin_get_by_name (GST_BIN (pipeline), "encoder");
  GstEncodingProfile *profile = matroska_profile ();
  g_object_set (encodebin, "profile", profile, NULL);
  g_object_unref (profile);
  link_to_encoder (pipeline, encodebin, "video");
  link_to_encoder (pipeline, encodebin, "audio");
  gst_object_unref (encodebin);
  return pipeline;
}

static VOKClip *
add_test_clip (VOKLayer *layer, GstClockTime start, GstClockTime duration)
{
  VOKAsset *asset = vok_asset_request (VOK_TYPE_TEST_CLIP, NULL, NULL);
  VOKClip *clip = vok_layer_add_asset (layer, asset, start, 0, duration, VOK_TRACK_TYPE_UNKNOWN);
  gst_object_unref (asset);
  return clip;
}

/* A linear ramp from 1 to 0 between @from and @to on @property of @clip's
 * child of @type. */
static void
fade_out (VOKClip *clip, GType type, const gchar *property, GstClockTime from, GstClockTime to)
{
  GstControlSource *ramp = gst_interpolation_control_source_new ();

  g_object_set (ramp, "mode", GST_INTERPOLATION_MODE_LINEAR, NULL);
  gst_timed_value_control_source_set (GST_TIMED_VALUE_CONTROL_SOURCE (ramp), from, 1.0);
  gst_timed_value_control_source_set (GST_TIMED_VALUE_CONTROL_SOURCE (ramp), to, 0.0);
  for (GList *l = VOK_CONTAINER_CHILDREN (clip); l; l = l->next)
    if (G_TYPE_CHECK_INSTANCE_TYPE (l->data, type))
      vok_track_element_set_control_source (VOK_TRACK_ELEMENT (l->data), ramp, property, "direct");
  gst_object_unref (ramp);
}

/* Two layers: the top clip plays 0 to 7 s, the bottom one 3 to 10 s, and
 * the top one fades out, picture and sound, over 5 to 7 s. */
static VOKTimeline *
crossfade_timeline (void)
{
  VOKTimeline *timeline = vok_timeline_new ();
  GstCaps *video = gst_caps_new_simple ("video/x-raw", "width", G_TYPE_INT, WIDTH, "height", G_TYPE_INT, HEIGHT,
      "framerate", GST_TYPE_FRACTION, FPS, 1, NULL);
  GstCaps *audio = gst_caps_new_simple ("audio/x-raw", "rate", G_TYPE_INT, RATE, "channels", G_TYPE_INT, 2, NULL);

  vok_timeline_add_track (timeline, vok_track_new (VOK_TRACK_TYPE_VIDEO, video));
  vok_timeline_add_track (timeline, vok_track_new (VOK_TRACK_TYPE_AUDIO, audio));
  VOKLayer *top = vok_timeline_append_layer (timeline);
  VOKLayer *bottom = vok_timeline_append_layer (timeline);
  VOKClip *fading = add_test_clip (top, 0, 7 * GST_SECOND);
  add_test_clip (bottom, 3 * GST_SECOND, 7 * GST_SECOND);
  fade_out (fading, VOK_TYPE_VIDEO_SOURCE, "alpha", 5 * GST_SECOND, 7 * GST_SECOND);
  fade_out (fading, VOK_TYPE_AUDIO_TEST_SOURCE, "volume", 5 * GST_SECOND, 7 * GST_SECOND);
  return timeline;
}

static GstElement *
timeline_pipeline (const gchar *location)
{
  VOKPipeline *pipeline = vok_pipeline_new ();
  gchar *uri = gst_filename_to_uri (location, NULL);
  GstEncodingProfile *profile = matroska_profile ();

  g_signal_connect (pipeline, "deep-element-added", G_CALLBACK (element_added_cb), NULL);
  vok_pipeline_set_timeline (pipeline, crossfade_timeline ());
  gboolean ready = vok_pipeline_set_render_settings (pipeline, uri, profile) &&
      vok_pipeline_set_mode (pipeline, VOK_PIPELINE_FLAG_RENDER);
  g_object_unref (profile);
  g_free (uri);
  if (!ready) {
    gst_printerr ("the timeline does not render\n");
    gst_object_unref (pipeline);
    return NULL;
  }
  return GST_ELEMENT (pipeline);
}

/* The middle one; GST_CLOCK_TIME_NONE (a failed run) sorts last. */
static GstClockTime
median (std::vector<GstClockTime> times)
{
  std::sort (times.begin (), times.end ());
  return times[times.size () / 2];
}

static void
print_time (GstClockTime time, const gchar *what)
{
  gst_print ("%" GST_TIME_FORMAT " - %s\n", GST_TIME_ARGS (time), what);
}

int
main (int argc, char **argv)
{
  gst_init (&argc, &argv);
  vok_init ();

  gchar *dir = g_dir_make_tmp ("vok-render-bench-XXXXXX", NULL);
  gchar *bare_file = g_build_filename (dir, "bare.mkv", NULL);
  gchar *timeline_file = g_build_filename (dir, "timeline.mkv", NULL);

  std::vector<GstClockTime> bare_times, timeline_times;
  for (guint i = 0; i < N_RUNS; i++) {
    GstElement *bare = bare_pipeline (bare_file);
    bare_times.push_back (bare ? run (bare) : GST_CLOCK_TIME_NONE);
    GstElement *timeline = timeline_pipeline (timeline_file);
    timeline_times.push_back (timeline ? run (timeline) : GST_CLOCK_TIME_NONE);
  }
  GstClockTime bare_time = median (bare_times), timeline_time = median (timeline_times);

  print_time (bare_time, "bare encode of 10 s of test sources (median)");
  print_time (timeline_time, "render of a 10 s timeline of two layers with a crossfade (median)");
  if (GST_CLOCK_TIME_IS_VALID (bare_time) && GST_CLOCK_TIME_IS_VALID (timeline_time))
    gst_print ("ratio: %.2f (goal: 1.15 at most)\n", (gdouble) timeline_time / bare_time);

  g_unlink (bare_file);
  g_unlink (timeline_file);
  g_rmdir (dir);
  g_free (bare_file);
  g_free (timeline_file);
  g_free (dir);
  return 0;
}
