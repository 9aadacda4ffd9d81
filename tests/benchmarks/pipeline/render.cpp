/* Render benchmark: a 10-second timeline of two layers of test sources, the
 * top one fading out over the last two seconds of their overlap, and one of
 * a single clip, rendered to Matroska (x264 at its fastest preset, Vorbis),
 * against the bare GStreamer pipeline that encodes the same raw length with
 * the same encoders; and a timeline of one clip of a media file (made by
 * the build, in the output's shape) against the bare pipeline that decodes
 * the same 10 s of it into those encoders.  All run in turn N_RUNS times,
 * so that a load that comes and goes weighs on all alike; prints the
 * median wall times and processor times (every thread of the process,
 * while the pipeline plays) and their ratios to the bare pipeline's;
 * asserts nothing.  On a shared machine the processor time is the steadier
 * figure. */
#include <gst/gst.h>
#include <gst/controller/gstinterpolationcontrolsource.h>
#include <gst/pbutils/encoding-profile.h>
#include <glib/gstdio.h>
#include <vok/vok.h>

#include <sys/resource.h>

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

/* The processor time of every thread of the process so far. */
static GstClockTime
processor_time (void)
{
  struct rusage usage;

  getrusage (RUSAGE_SELF, &usage);
  return GST_TIMEVAL_TO_TIME (usage.ru_utime) + GST_TIMEVAL_TO_TIME (usage.ru_stime);
}

/* What one run took; GST_CLOCK_TIME_NONE for a failed one. */
typedef struct {
  GstClockTime wall, processor;
} Cost;

static const Cost FAILED = {GST_CLOCK_TIME_NONE, GST_CLOCK_TIME_NONE};

/* Plays @pipeline to its end and returns what that took. */
static Cost
run (GstElement *pipeline)
{
  if (!pipeline)
    return FAILED;
  GstClockTime start = gst_util_get_timestamp (), processor_start = processor_time ();

  if (gst_element_set_state (pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
    gst_printerr ("the pipeline did not start\n");
    gst_element_set_state (pipeline, GST_STATE_NULL);
    gst_object_unref (pipeline);
    return FAILED;
  }
  GstBus *bus = gst_element_get_bus (pipeline);
  GstMessage *message = gst_bus_timed_pop_filtered (bus, GST_CLOCK_TIME_NONE,
      (GstMessageType) (GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
  Cost cost = {gst_util_get_timestamp () - start, processor_time () - processor_start};

  if (GST_MESSAGE_TYPE (message) == GST_MESSAGE_ERROR) {
    GError *error = NULL;
    gst_message_parse_error (message, &error, NULL);
    gst_printerr ("error from %s: %s\n", GST_OBJECT_NAME (GST_MESSAGE_SRC (message)), error->message);
    g_error_free (error);
    cost = FAILED;
  }
  gst_message_unref (message);
  gst_object_unref (bus);
  gst_element_set_state (pipeline, GST_STATE_NULL);
  gst_object_unref (pipeline);
  return cost;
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

/* The pipeline of @description, whose capsfilters "video" and "audio" feed
 * its encodebin "encoder". */
static GstElement *
encoding_pipeline (const gchar *description)
{
  GError *error = NULL;
  GstElement *pipeline = gst_parse_launch (description, &error);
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
  GstElement *pipeline = encoding_pipeline (description);
  g_free (description);
  return pipeline;
}

/* A stream ends at the benchmark's length: its decoder stops there. */
static GstPadProbeReturn
end_at_length (GstPad *pad, GstPadProbeInfo *info, gpointer user_data)
{
  GstBuffer *buffer = GST_PAD_PROBE_INFO_BUFFER (info);

  if (!GST_BUFFER_PTS_IS_VALID (buffer) || GST_BUFFER_PTS (buffer) < LENGTH)
    return GST_PAD_PROBE_OK;
  gst_pad_push_event (pad, gst_event_new_eos ());
  gst_buffer_unref (buffer);
  GST_PAD_PROBE_INFO_FLOW_RETURN (info) = GST_FLOW_EOS;
  return GST_PAD_PROBE_HANDLED;
}

static void
end_stream_at_length (GstElement *pipeline, const gchar *name)
{
  GstElement *filter = gst_bin_get_by_name (GST_BIN (pipeline), name);
  GstPad *src = gst_element_get_static_pad (filter, "src");

  gst_pad_add_probe (src, GST_PAD_PROBE_TYPE_BUFFER, end_at_length, NULL, NULL);
  gst_object_unref (src);
  gst_object_unref (filter);
}

/* The first 10 s of the media file at @uri, decoded straight into the
 * encoder: one decoder for each stream, as a media clip has. */
static GstElement *
bare_transcode_pipeline (const gchar *location, const gchar *uri)
{
  gchar *description =
      g_strdup_printf ("uridecodebin uri=\"%s\" caps=video/x-raw expose-all-streams=false "
                       "! capsfilter name=video caps=video/x-raw,format=I420,width=%d,height=%d,framerate=%d/1 "
                       "uridecodebin uri=\"%s\" caps=audio/x-raw expose-all-streams=false "
                       "! audioconvert ! capsfilter name=audio caps=audio/x-raw,rate=%d,channels=2 "
                       "encodebin name=encoder ! filesink location=\"%s\"",
          uri, WIDTH, HEIGHT, FPS, uri, RATE, location);
  GstElement *pipeline = encoding_pipeline (description);
  g_free (description);
  if (pipeline) {
    end_stream_at_length (pipeline, "video");
    end_stream_at_length (pipeline, "audio");
  }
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

/* A timeline with the benchmark's video and audio tracks. */
static VOKTimeline *
new_timeline (void)
{
  VOKTimeline *timeline = vok_timeline_new ();
  GstCaps *video = gst_caps_new_simple ("video/x-raw", "width", G_TYPE_INT, WIDTH, "height", G_TYPE_INT, HEIGHT,
      "framerate", GST_TYPE_FRACTION, FPS, 1, NULL);
  GstCaps *audio = gst_caps_new_simple ("audio/x-raw", "rate", G_TYPE_INT, RATE, "channels", G_TYPE_INT, 2, NULL);

  vok_timeline_add_track (timeline, vok_track_new (VOK_TRACK_TYPE_VIDEO, video));
  vok_timeline_add_track (timeline, vok_track_new (VOK_TRACK_TYPE_AUDIO, audio));
  return timeline;
}

/* Two layers: the top clip plays 0 to 7 s, the bottom one 3 to 10 s, and
 * the top one fades out, picture and sound, over 5 to 7 s. */
static VOKTimeline *
crossfade_timeline (void)
{
  VOKTimeline *timeline = new_timeline ();
  VOKLayer *top = vok_timeline_append_layer (timeline);
  VOKLayer *bottom = vok_timeline_append_layer (timeline);
  VOKClip *fading = add_test_clip (top, 0, 7 * GST_SECOND);
  add_test_clip (bottom, 3 * GST_SECOND, 7 * GST_SECOND);
  fade_out (fading, VOK_TYPE_VIDEO_SOURCE, "alpha", 5 * GST_SECOND, 7 * GST_SECOND);
  fade_out (fading, VOK_TYPE_AUDIO_TEST_SOURCE, "volume", 5 * GST_SECOND, 7 * GST_SECOND);
  return timeline;
}

/* One clip over the whole 10 s: what the bare encode does, through the
 * timeline. */
static VOKTimeline *
single_clip_timeline (void)
{
  VOKTimeline *timeline = new_timeline ();
  add_test_clip (vok_timeline_append_layer (timeline), 0, LENGTH);
  return timeline;
}

/* One clip of the media file at @uri over the whole 10 s. */
static VOKTimeline *
media_clip_timeline (const gchar *uri)
{
  VOKTimeline *timeline = new_timeline ();
  GError *error = NULL;
  VOKUriClipAsset *asset = vok_uri_clip_asset_request_sync (uri, &error);

  if (!asset) {
    gst_printerr ("%s: %s\n", uri, error->message);
    g_error_free (error);
    gst_object_unref (timeline);
    return NULL;
  }
  vok_layer_add_asset (vok_timeline_append_layer (timeline), VOK_ASSET (asset), 0, 0, LENGTH, VOK_TRACK_TYPE_UNKNOWN);
  gst_object_unref (asset);
  return timeline;
}

static GstElement *
timeline_pipeline (const gchar *location, VOKTimeline *timeline)
{
  if (!timeline)
    return NULL;
  VOKPipeline *pipeline = vok_pipeline_new ();
  gchar *uri = gst_filename_to_uri (location, NULL);
  GstEncodingProfile *profile = matroska_profile ();

  g_signal_connect (pipeline, "deep-element-added", G_CALLBACK (element_added_cb), NULL);
  vok_pipeline_set_timeline (pipeline, timeline);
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

/* The medians of each kind of time of @costs. */
static Cost
median_cost (const std::vector<Cost> &costs)
{
  std::vector<GstClockTime> wall, processor;

  for (const Cost &cost : costs) {
    wall.push_back (cost.wall);
    processor.push_back (cost.processor);
  }
  return Cost{median (wall), median (processor)};
}

static void
print_time (GstClockTime time, const gchar *what)
{
  gst_print ("%" GST_TIME_FORMAT " - %s\n", GST_TIME_ARGS (time), what);
}

/* The goal is set on the wall times. */
static void
print_ratio (const gchar *what, GstClockTime time, GstClockTime bare_time, gboolean with_goal)
{
  if (GST_CLOCK_TIME_IS_VALID (bare_time) && GST_CLOCK_TIME_IS_VALID (time))
    gst_print ("%s: %.2f%s\n", what, (gdouble) time / bare_time, with_goal ? " (goal: 1.15 at most)" : "");
}

/* The URI of the benchmark's media file, or NULL where the build has not
 * made it. */
static gchar *
media_uri (void)
{
#ifdef RENDERBENCH_MEDIA
  if (g_file_test (RENDERBENCH_MEDIA, G_FILE_TEST_EXISTS))
    return gst_filename_to_uri (RENDERBENCH_MEDIA, NULL);
  gst_printerr ("no media clip case: build %s first\n", RENDERBENCH_MEDIA);
#else
  gst_printerr ("no media clip case: the build found no gst-launch-1.0 to make its media\n");
#endif
  return NULL;
}

int
main (int argc, char **argv)
{
  gst_init (&argc, &argv);
  vok_init ();

  gchar *dir = g_dir_make_tmp ("vok-render-bench-XXXXXX", NULL);
  gchar *bare_file = g_build_filename (dir, "bare.mkv", NULL);
  gchar *timeline_file = g_build_filename (dir, "timeline.mkv", NULL);

  gchar *media = media_uri ();

  std::vector<Cost> bare_costs, crossfade_costs, single_costs, transcode_costs, media_costs;
  for (guint i = 0; i < N_RUNS; i++) {
    bare_costs.push_back (run (bare_pipeline (bare_file)));
    crossfade_costs.push_back (run (timeline_pipeline (timeline_file, crossfade_timeline ())));
    single_costs.push_back (run (timeline_pipeline (timeline_file, single_clip_timeline ())));
    if (media) {
      transcode_costs.push_back (run (bare_transcode_pipeline (bare_file, media)));
      media_costs.push_back (run (timeline_pipeline (timeline_file, media_clip_timeline (media))));
    }
  }
  Cost bare = median_cost (bare_costs), crossfade = median_cost (crossfade_costs), single = median_cost (single_costs);

  print_time (bare.wall, "bare encode of 10 s of test sources (median)");
  print_time (crossfade.wall, "render of a 10 s timeline of two layers with a crossfade (median)");
  print_ratio ("ratio", crossfade.wall, bare.wall, TRUE);
  print_time (single.wall, "render of a 10 s timeline of one clip (median)");
  print_ratio ("one-clip ratio", single.wall, bare.wall, TRUE);
  print_time (bare.processor, "processor time of the bare encode (median)");
  print_time (crossfade.processor, "processor time of the crossfade render (median)");
  print_ratio ("processor-time ratio", crossfade.processor, bare.processor, FALSE);
  print_time (single.processor, "processor time of the one-clip render (median)");
  print_ratio ("one-clip processor-time ratio", single.processor, bare.processor, FALSE);
  if (media) {
    Cost transcode = median_cost (transcode_costs), media_clip = median_cost (media_costs);
    print_time (transcode.wall, "bare decode and encode of 10 s of the media file (median)");
    print_time (media_clip.wall, "render of a 10 s timeline of one clip of the media file (median)");
    print_ratio ("media-clip ratio", media_clip.wall, transcode.wall, TRUE);
    print_time (transcode.processor, "processor time of the bare decode and encode (median)");
    print_time (media_clip.processor, "processor time of the media-clip render (median)");
    print_ratio ("media-clip processor-time ratio", media_clip.processor, transcode.processor, FALSE);
  }

  g_unlink (bare_file);
  g_unlink (timeline_file);
  g_rmdir (dir);
  g_free (bare_file);
  g_free (timeline_file);
  g_free (dir);
  g_free (media);
  return 0;
}
