/* The vok pipeline's outputs: a rendered file holds the timeline's streams
 * for its whole duration, a grabbed frame shows the pixels the timeline
 * plays, and each layer's audio plays at the layer's volume. */
#include "test-utils.h"

#include <gst/pbutils/pbutils.h>
#include <glib/gstdio.h>

#include <cmath>

#define FRAME_DURATION (GST_SECOND / 30)
#define SMPTE_PATTERN 0

/* Runs @pipeline until a message of type @wanted; an error fails the test. */
static void
run_until (VOKPipeline *pipeline, GstMessageType wanted)
{
  GstBus *bus = gst_pipeline_get_bus (GST_PIPELINE (pipeline));
  GstMessage *message = gst_bus_timed_pop_filtered (bus, 60 * GST_SECOND,
      (GstMessageType) (wanted | GST_MESSAGE_ERROR));

  fail_unless (message != NULL, "no %s within a minute", gst_message_type_get_name (wanted));
  if (GST_MESSAGE_TYPE (message) == GST_MESSAGE_ERROR) {
    GError *error = NULL;
    gst_message_parse_error (message, &error, NULL);
    fail_unless (FALSE, "error from %s: %s", GST_OBJECT_NAME (GST_MESSAGE_SRC (message)), error->message);
  }
  gst_message_unref (message);
  gst_object_unref (bus);
}

static gboolean
holds_transition (VOKLayer *layer)
{
  GList *clips = vok_layer_get_clips (layer);
  gboolean found = FALSE;

  for (GList *l = clips; l; l = l->next)
    found |= VOK_IS_TRANSITION_CLIP (l->data);
  g_list_free_full (clips, gst_object_unref);
  return found;
}

static GstEncodingProfile *
ogg_profile (void)
{
  GstCaps *caps = gst_caps_from_string ("application/ogg");
  GstEncodingContainerProfile *container = gst_encoding_container_profile_new ("ogg", NULL, caps, NULL);
  gst_caps_unref (caps);

  caps = gst_caps_from_string ("video/x-theora");
  gst_encoding_container_profile_add_profile (container,
      GST_ENCODING_PROFILE (gst_encoding_video_profile_new (caps, NULL, NULL, 0)));
  gst_caps_unref (caps);
  caps = gst_caps_from_string ("audio/x-vorbis");
  gst_encoding_container_profile_add_profile (container,
      GST_ENCODING_PROFILE (gst_encoding_audio_profile_new (caps, NULL, NULL, 0)));
  gst_caps_unref (caps);
  return GST_ENCODING_PROFILE (container);
}

static guint
count_streams (GstDiscovererInfo *info, GType type)
{
  GList *streams = gst_discoverer_info_get_streams (info, type);
  guint n = g_list_length (streams);

  gst_discoverer_stream_info_list_free (streams);
  return n;
}

/* Two clips of one layer with a transition over their overlap, rendered to
 * Ogg: the file holds one video and one audio stream lasting the
 * timeline's 1.5 s, to the frame. */
GST_START_TEST (test_render_timeline)
{
  vok_init ();

  VOKTimeline *timeline = vok_timeline_new_audio_video ();
  VOKLayer *layer = vok_timeline_append_layer (timeline);
  vok_layer_set_auto_transition (layer, TRUE);
  add_test_clip (layer, 0, GST_SECOND, SMPTE_PATTERN);
  add_test_clip (layer, GST_SECOND / 2, GST_SECOND, VOK_VIDEO_TEST_PATTERN_RED);
  fail_unless (holds_transition (layer));

  VOKPipeline *pipeline = vok_pipeline_new ();
  fail_unless (vok_pipeline_set_timeline (pipeline, timeline));
  gchar *location = g_build_filename (g_get_tmp_dir (), "render.ogg", NULL);
  gchar *uri = gst_filename_to_uri (location, NULL);
  GstEncodingProfile *profile = ogg_profile ();
  fail_unless (vok_pipeline_set_render_settings (pipeline, uri, profile));
  g_object_unref (profile);
  fail_unless (vok_pipeline_set_mode (pipeline, VOK_PIPELINE_FLAG_RENDER));
  fail_unless_equals_int (vok_pipeline_get_mode (pipeline), VOK_PIPELINE_FLAG_RENDER);

  fail_if (gst_element_set_state (GST_ELEMENT (pipeline), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE);
  run_until (pipeline, GST_MESSAGE_EOS);
  ASSERT_SET_STATE (pipeline, GST_STATE_NULL, GST_STATE_CHANGE_SUCCESS);
  gst_object_unref (pipeline);

  GstDiscoverer *discoverer = gst_discoverer_new (10 * GST_SECOND, NULL);
  GstDiscovererInfo *info = gst_discoverer_discover_uri (discoverer, uri, NULL);
  fail_unless (info != NULL);
  fail_unless_equals_int (gst_discoverer_info_get_result (info), GST_DISCOVERER_OK);
  fail_unless_equals_int (count_streams (info, GST_TYPE_DISCOVERER_VIDEO_INFO), 1);
  fail_unless_equals_int (count_streams (info, GST_TYPE_DISCOVERER_AUDIO_INFO), 1);
  GstClockTime duration = gst_discoverer_info_get_duration (info);
  fail_unless (duration + FRAME_DURATION > 3 * GST_SECOND / 2 && duration < 3 * GST_SECOND / 2 + FRAME_DURATION,
      "rendered %" GST_TIME_FORMAT " instead of 1.5 s", GST_TIME_ARGS (duration));
  gst_discoverer_info_unref (info);
  g_object_unref (discoverer);

  g_unlink (location);
  g_free (location);
  g_free (uri);
  vok_deinit ();
}
GST_END_TEST;

typedef struct {
  guint8 r, g, b;
} Rgb;

/* The top bars of the SMPTE pattern, left to right. */
static const Rgb smpte_bars[] = {
    {255, 255, 255},
    {255, 255, 0},
    {0, 255, 255},
    {0, 255, 0},
    {255, 0, 255},
    {255, 0, 0},
    {0, 0, 255},
};

static void
require_smpte_bars (GstSample *sample, gint width, gint height)
{
  GstVideoInfo vinfo;
  GstVideoFrame frame;

  fail_unless (gst_video_info_from_caps (&vinfo, gst_sample_get_caps (sample)));
  fail_unless_equals_int (GST_VIDEO_INFO_FORMAT (&vinfo), GST_VIDEO_FORMAT_RGB);
  fail_unless_equals_int (GST_VIDEO_INFO_WIDTH (&vinfo), width);
  fail_unless_equals_int (GST_VIDEO_INFO_HEIGHT (&vinfo), height);
  fail_unless (gst_video_frame_map (&frame, &vinfo, gst_sample_get_buffer (sample), GST_MAP_READ));

  const guint8 *row = (const guint8 *) GST_VIDEO_FRAME_PLANE_DATA (&frame, 0) +
      height / 4 * GST_VIDEO_FRAME_PLANE_STRIDE (&frame, 0);
  for (guint bar = 0; bar < G_N_ELEMENTS (smpte_bars); bar++) {
    gint x = (gint) ((2 * bar + 1) * width / (2 * G_N_ELEMENTS (smpte_bars)));
    const guint8 *pixel = row + 3 * x;
    const Rgb &expected = smpte_bars[bar];
    fail_unless (ABS (pixel[0] - expected.r) <= 8 && ABS (pixel[1] - expected.g) <= 8 &&
            ABS (pixel[2] - expected.b) <= 8,
        "bar %u at x %d is %u/%u/%u instead of %u/%u/%u", bar, x, pixel[0], pixel[1], pixel[2], expected.r, expected.g,
        expected.b);
  }
  gst_video_frame_unmap (&frame);
}

/* A paused preview of the SMPTE pattern: the grabbed frames show its bars,
 * at the frame's own size and scaled, and a saved thumbnail is a PNG file. */
GST_START_TEST (test_thumbnail)
{
  vok_init ();

  VOKTimeline *timeline = vok_timeline_new_audio_video ();
  add_test_clip (vok_timeline_append_layer (timeline), 0, GST_SECOND, SMPTE_PATTERN);
  VOKPipeline *pipeline = vok_test_create_pipeline (timeline);

  fail_unless (vok_pipeline_get_thumbnail_rgb24 (pipeline, -1, -1) == NULL);
  fail_if (gst_element_set_state (GST_ELEMENT (pipeline), GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE);
  run_until (pipeline, GST_MESSAGE_ASYNC_DONE);

  GstSample *sample = vok_pipeline_get_thumbnail_rgb24 (pipeline, -1, -1);
  fail_unless (sample != NULL);
  GstVideoInfo vinfo;
  fail_unless (gst_video_info_from_caps (&vinfo, gst_sample_get_caps (sample)));
  require_smpte_bars (sample, GST_VIDEO_INFO_WIDTH (&vinfo), GST_VIDEO_INFO_HEIGHT (&vinfo));
  gst_sample_unref (sample);

  sample = vok_pipeline_get_thumbnail_rgb24 (pipeline, 140, 100);
  fail_unless (sample != NULL);
  require_smpte_bars (sample, 140, 100);
  gst_sample_unref (sample);

  gchar *location = g_build_filename (g_get_tmp_dir (), "thumbnail.png", NULL);
  GError *error = NULL;
  fail_unless (vok_pipeline_save_thumbnail (pipeline, 64, 48, "image/png", location, &error));
  fail_unless (error == NULL);
  gchar *contents;
  gsize length;
  fail_unless (g_file_get_contents (location, &contents, &length, NULL));
  fail_unless (length > 8 && memcmp (contents, "\x89PNG", 4) == 0);
  g_free (contents);
  g_unlink (location);
  g_free (location);

  ASSERT_SET_STATE (pipeline, GST_STATE_NULL, GST_STATE_CHANGE_SUCCESS);
  gst_object_unref (pipeline);
  vok_deinit ();
}
GST_END_TEST;

/* The colour of the frame's middle pixel. */
static Rgb
middle_pixel (GstSample *sample)
{
  GstVideoInfo vinfo;
  GstVideoFrame frame;

  fail_unless (gst_video_info_from_caps (&vinfo, gst_sample_get_caps (sample)));
  fail_unless (gst_video_frame_map (&frame, &vinfo, gst_sample_get_buffer (sample), GST_MAP_READ));
  const guint8 *pixel = (const guint8 *) GST_VIDEO_FRAME_PLANE_DATA (&frame, 0) +
      GST_VIDEO_INFO_HEIGHT (&vinfo) / 2 * GST_VIDEO_FRAME_PLANE_STRIDE (&frame, 0) +
      3 * (GST_VIDEO_INFO_WIDTH (&vinfo) / 2);
  Rgb rgb = {pixel[0], pixel[1], pixel[2]};
  gst_video_frame_unmap (&frame);
  return rgb;
}

/* A clip added while the timeline plays is there once committed: a seek
 * into it shows its picture, in place of the end of the timeline. */
GST_START_TEST (test_clip_added_while_playing)
{
  vok_init ();

  VOKTimeline *timeline = vok_timeline_new_audio_video ();
  VOKLayer *layer = vok_timeline_append_layer (timeline);
  add_test_clip (layer, 0, GST_SECOND, SMPTE_PATTERN);
  VOKPipeline *pipeline = vok_test_create_pipeline (timeline);
  fail_if (gst_element_set_state (GST_ELEMENT (pipeline), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE);
  run_until (pipeline, GST_MESSAGE_ASYNC_DONE);
  fail_unless_equals_int (gst_element_get_state (GST_ELEMENT (pipeline), NULL, NULL, 60 * GST_SECOND),
      GST_STATE_CHANGE_SUCCESS);

  add_test_clip (layer, GST_SECOND, GST_SECOND, VOK_VIDEO_TEST_PATTERN_RED);
  fail_unless (vok_timeline_commit (timeline));
  /* Sinks whose threads have yet to leave their preroll pause at once. */
  fail_if (gst_element_set_state (GST_ELEMENT (pipeline), GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE);
  fail_unless (gst_element_seek_simple (GST_ELEMENT (pipeline), GST_FORMAT_TIME,
      (GstSeekFlags) (GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE), 3 * GST_SECOND / 2));
  fail_unless_equals_int (gst_element_get_state (GST_ELEMENT (pipeline), NULL, NULL, 60 * GST_SECOND),
      GST_STATE_CHANGE_SUCCESS);

  GstSample *sample = vok_pipeline_get_thumbnail_rgb24 (pipeline, -1, -1);
  fail_unless (sample != NULL);
  Rgb seen = middle_pixel (sample);
  gst_sample_unref (sample);
  fail_unless (seen.r >= 247 && seen.g <= 8 && seen.b <= 8, "%u/%u/%u instead of red", seen.r, seen.g, seen.b);

  ASSERT_SET_STATE (pipeline, GST_STATE_NULL, GST_STATE_CHANGE_SUCCESS);
  gst_object_unref (pipeline);
  vok_deinit ();
}
GST_END_TEST;

/* The loudest sample that reaches @sink. */
static void
track_peak (GstElement *sink, GstBuffer *buffer, GstPad *pad, gfloat *peak)
{
  GstMapInfo map;

  fail_unless (gst_buffer_map (buffer, &map, GST_MAP_READ));
  const gfloat *samples = (const gfloat *) map.data;
  for (gsize i = 0; i < map.size / sizeof (gfloat); i++)
    *peak = MAX (*peak, ABS (samples[i]));
  gst_buffer_unmap (buffer, &map);
}

/* The clip's tone, low enough that the gains below do not clip it. */
#define TONE_AMPLITUDE 0.5f

/* A layer plays its clips at its "volume" meta; without one at full gain. */
GST_START_TEST (test_layer_volume)
{
  static const struct {
    gboolean has_meta;
    gfloat volume;
  } volumes[] = {{FALSE, 1.0f}, {TRUE, 0.5f}, {TRUE, 1.5f}, {TRUE, 0.0f}};

  vok_init ();
  for (const auto &v : volumes) {
    VOKTimeline *timeline = vok_timeline_new ();
    VOKPipeline *pipeline = vok_pipeline_new ();
    fail_unless (vok_pipeline_set_timeline (pipeline, timeline));
    fail_unless (vok_timeline_add_track (timeline, VOK_TRACK (vok_audio_track_new ())));
    VOKLayer *layer = vok_timeline_append_layer (timeline);
    if (v.has_meta)
      fail_unless (vok_meta_container_set_float (VOK_META_CONTAINER (layer), "volume", v.volume));
    VOKClip *clip = add_test_clip (layer, 0, GST_SECOND / 4, SMPTE_PATTERN);
    vok_test_clip_set_volume (VOK_TEST_CLIP (clip), TONE_AMPLITUDE);

    gfloat peak = 0.0f;
    GstElement *sink = gst_parse_bin_from_description (
        "audioconvert ! audio/x-raw,format=F32LE ! fakesink name=peak signal-handoffs=true sync=false", TRUE, NULL);
    GstElement *fakesink = gst_bin_get_by_name (GST_BIN (sink), "peak");
    g_signal_connect (fakesink, "handoff", G_CALLBACK (track_peak), &peak);
    gst_object_unref (fakesink);
    g_object_set (pipeline, "audio-sink", sink, NULL);

    fail_if (gst_element_set_state (GST_ELEMENT (pipeline), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE);
    run_until (pipeline, GST_MESSAGE_EOS);
    ASSERT_SET_STATE (pipeline, GST_STATE_NULL, GST_STATE_CHANGE_SUCCESS);
    gst_object_unref (pipeline);

    fail_unless (ABS (peak - TONE_AMPLITUDE * v.volume) < 0.01f, "peak %f at volume %f", peak, v.volume);
  }
  vok_deinit ();
}
GST_END_TEST;

/* Every sample that reaches @sink, in order. */
static void
keep_samples (GstElement *sink, GstBuffer *buffer, GstPad *pad, GArray *kept)
{
  GstMapInfo map;

  fail_unless (gst_buffer_map (buffer, &map, GST_MAP_READ));
  g_array_append_vals (kept, map.data, map.size / sizeof (gfloat));
  gst_buffer_unmap (buffer, &map);
}

/* Plays @timeline (taken over) from @start to its end into a sink of F32
 * mono samples, which it keeps in @samples; returns their rate. */
static gint
play_samples (VOKTimeline *timeline, GstClockTime start, GArray *samples)
{
  VOKPipeline *pipeline = vok_pipeline_new ();
  fail_unless (vok_pipeline_set_timeline (pipeline, timeline));
  GstElement *sink = gst_parse_bin_from_description (
      "audioconvert ! audio/x-raw,format=F32LE,channels=1 ! fakesink name=samples signal-handoffs=true sync=false",
      TRUE, NULL);
  GstElement *fakesink = gst_bin_get_by_name (GST_BIN (sink), "samples");
  g_signal_connect (fakesink, "handoff", G_CALLBACK (keep_samples), samples);
  GstPad *sinkpad = gst_element_get_static_pad (fakesink, "sink");
  gst_object_unref (fakesink);
  g_object_set (pipeline, "audio-sink", sink, NULL);

  fail_if (gst_element_set_state (GST_ELEMENT (pipeline), GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE);
  run_until (pipeline, GST_MESSAGE_ASYNC_DONE);
  if (start) {
    fail_unless (gst_element_seek_simple (GST_ELEMENT (pipeline), GST_FORMAT_TIME,
        (GstSeekFlags) (GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE), start));
    run_until (pipeline, GST_MESSAGE_ASYNC_DONE);
  }
  fail_if (gst_element_set_state (GST_ELEMENT (pipeline), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE);
  run_until (pipeline, GST_MESSAGE_EOS);
  GstCaps *caps = gst_pad_get_current_caps (sinkpad);
  GstAudioInfo info;
  fail_unless (gst_audio_info_from_caps (&info, caps));
  gst_caps_unref (caps);
  gst_object_unref (sinkpad);
  ASSERT_SET_STATE (pipeline, GST_STATE_NULL, GST_STATE_CHANGE_SUCCESS);
  gst_object_unref (pipeline);
  return GST_AUDIO_INFO_RATE (&info);
}

/* A timeline of one audio track, at @rate if not 0. */
static VOKTimeline *
audio_timeline (gint rate)
{
  VOKTimeline *timeline = vok_timeline_new ();
  VOKTrack *track = VOK_TRACK (vok_audio_track_new ());
  if (rate) {
    GstCaps *caps = gst_caps_new_simple ("audio/x-raw", "rate", G_TYPE_INT, rate, NULL);
    vok_track_set_restriction_caps (track, caps);
    gst_caps_unref (caps);
  }
  fail_unless (vok_timeline_add_track (timeline, track));
  return timeline;
}

#define LAYERED_FREQUENCY 440.0

/* audiotestsrc's waves. */
enum {
  WAVE_SINE = 0,
  WAVE_SINE_TABLE = 7
};

/* The same tone on two layers from the same time mixes sample by sample
 * into one tone of twice the amplitude, in phase with the timeline from
 * where playing starts: however much each source made before the engine
 * seeked it.  The sine table's steps lie well within the tolerance. */
GST_START_TEST (test_layered_tones_in_phase)
{
  static const struct {
    gint wave;
    GstClockTime start;
  } plays[] = {{WAVE_SINE, 0}, {WAVE_SINE, GST_SECOND / 10}, {WAVE_SINE_TABLE, 0}, {WAVE_SINE_TABLE, GST_SECOND / 10}};

  vok_init ();
  for (const auto &p : plays) {
    VOKTimeline *timeline = audio_timeline (0);
    for (gint i = 0; i < 2; i++) {
      VOKClip *clip = add_test_clip (vok_timeline_append_layer (timeline), 0, GST_SECOND / 4, SMPTE_PATTERN);
      vok_test_clip_set_volume (VOK_TEST_CLIP (clip), TONE_AMPLITUDE / 2);
      vok_test_clip_set_frequency (VOK_TEST_CLIP (clip), LAYERED_FREQUENCY);
      vok_timeline_element_set_child_properties (VOK_TIMELINE_ELEMENT (clip), "wave", p.wave, NULL);
    }

    GArray *samples = g_array_new (FALSE, FALSE, sizeof (gfloat));
    gint rate = play_samples (timeline, p.start, samples);
    guint64 first = gst_util_uint64_scale_round (p.start, rate, GST_SECOND);
    fail_unless (samples->len + first > (guint) rate / 5, "only %u samples from %" GST_TIME_FORMAT, samples->len,
        GST_TIME_ARGS (p.start));
    for (guint n = 0; n < samples->len; n++) {
      gdouble cycles = std::fmod (LAYERED_FREQUENCY * (first + n) / rate, 1.0);
      gdouble expected = TONE_AMPLITUDE * std::sin (2 * G_PI * cycles);
      gfloat seen = g_array_index (samples, gfloat, n);
      fail_unless (ABS (seen - expected) < 0.01, "wave %d from %" GST_TIME_FORMAT ": sample %u is %f, not %f", p.wave,
          GST_TIME_ARGS (p.start), n, seen, expected);
    }
    g_array_unref (samples);
  }
  vok_deinit ();
}
GST_END_TEST;

/* A clip of the tone from @start to @stop whose content starts there too,
 * so that its tone follows the timeline's time. */
static void
add_tone (VOKLayer *layer, GstClockTime start, GstClockTime stop)
{
  VOKClip *clip = add_test_clip (layer, start, stop - start, SMPTE_PATTERN);
  fail_unless (vok_timeline_element_set_inpoint (VOK_TIMELINE_ELEMENT (clip), start));
  vok_test_clip_set_volume (VOK_TEST_CLIP (clip), TONE_AMPLITUDE / 2);
  vok_test_clip_set_frequency (VOK_TEST_CLIP (clip), LAYERED_FREQUENCY);
}

/* The first nanosecond past the middle of sample @n at @rate: a cut that
 * middle lies less than a nanosecond before. */
static GstClockTime
just_past_middle (guint64 n, gint rate)
{
  return gst_util_uint64_scale (2 * n + 1, GST_SECOND, 2 * (guint64) rate) + 1;
}

/* A cut plays every sample once, whichever way its time was rounded (a
 * third of a second lies between two nanoseconds), also where a sample's
 * middle lies just below it: the tone cut in two, alone or over the whole
 * tone on another layer, played at the track's rate, gives exactly the
 * timeline's samples, each of them the tone's (or the sum of both tones)
 * at its time. */
GST_START_TEST (test_cut_plays_every_sample_once)
{
  static const GstClockTime length = GST_SECOND / 2;
  static const gint rates[] = {44100, 48000};

  vok_init ();
  for (gint rate : rates) {
    const GstClockTime cuts[] = {GST_SECOND / 3, GST_SECOND / 3 + 1, just_past_middle (rate / 3, rate)};
    for (GstClockTime cut : cuts) {
      for (gint layers = 1; layers <= 2; layers++) {
        VOKTimeline *timeline = audio_timeline (rate);
        VOKLayer *layer = vok_timeline_append_layer (timeline);
        add_tone (layer, 0, cut);
        add_tone (layer, cut, length);
        if (layers == 2)
          add_tone (vok_timeline_append_layer (timeline), 0, length);

        GArray *samples = g_array_new (FALSE, FALSE, sizeof (gfloat));
        fail_unless_equals_int (play_samples (timeline, 0, samples), rate);
        fail_unless_equals_int (samples->len, (gint) gst_util_uint64_scale_round (length, rate, GST_SECOND));
        for (guint n = 0; n < samples->len; n++) {
          gdouble cycles = std::fmod (LAYERED_FREQUENCY * n / rate, 1.0);
          gdouble expected = layers * TONE_AMPLITUDE / 2 * std::sin (2 * G_PI * cycles);
          gfloat seen = g_array_index (samples, gfloat, n);
          fail_unless (ABS (seen - expected) < 0.01,
              "%d layers at %d Hz, cut at %" GST_TIME_FORMAT ": sample %u is %f, not %f", layers, rate,
              GST_TIME_ARGS (cut), n, seen, expected);
        }
        g_array_unref (samples);
      }
    }
  }
  vok_deinit ();
}
GST_END_TEST;

/* A clip of the sound file from @start to @stop, playing it from there. */
static void
add_sound (VOKLayer *layer, GstClockTime start, GstClockTime stop)
{
  gchar *uri = vok_test_get_audio_only_uri ();
  VOKUriClipAsset *asset = vok_uri_clip_asset_request_sync (uri, NULL);
  g_free (uri);
  fail_unless (asset != NULL);
  fail_unless (vok_layer_add_asset (layer, VOK_ASSET (asset), start, start, stop - start, VOK_TRACK_TYPE_AUDIO));
  gst_object_unref (asset);
}

/* The same for a decoded file: cut in two, alone or over a silent second
 * layer, it plays sample for sample as it does uncut. */
GST_START_TEST (test_cut_media_plays_as_uncut)
{
  static const GstClockTime length = GST_SECOND / 2;
  static const gint rate = 44100;
  const GstClockTime cuts[] = {GST_SECOND / 3, GST_SECOND / 3 + 1, just_past_middle (rate / 3, rate)};

  vok_init ();
  VOKTimeline *timeline = audio_timeline (rate);
  add_sound (vok_timeline_append_layer (timeline), 0, length);
  GArray *uncut = g_array_new (FALSE, FALSE, sizeof (gfloat));
  play_samples (timeline, 0, uncut);
  fail_unless_equals_int (uncut->len, (gint) gst_util_uint64_scale_round (length, rate, GST_SECOND));

  for (GstClockTime cut : cuts) {
    for (gint layers = 1; layers <= 2; layers++) {
      timeline = audio_timeline (rate);
      VOKLayer *layer = vok_timeline_append_layer (timeline);
      add_sound (layer, 0, cut);
      add_sound (layer, cut, length);
      if (layers == 2) {
        VOKClip *silence = add_test_clip (vok_timeline_append_layer (timeline), 0, length, SMPTE_PATTERN);
        vok_test_clip_set_volume (VOK_TEST_CLIP (silence), 0);
      }

      GArray *samples = g_array_new (FALSE, FALSE, sizeof (gfloat));
      play_samples (timeline, 0, samples);
      fail_unless_equals_int (samples->len, uncut->len);
      for (guint n = 0; n < samples->len; n++) {
        gfloat seen = g_array_index (samples, gfloat, n), expected = g_array_index (uncut, gfloat, n);
        fail_unless (ABS (seen - expected) < 0.01, "%d layers, cut at %" GST_TIME_FORMAT ": sample %u is %f, not %f",
            layers, GST_TIME_ARGS (cut), n, seen, expected);
      }
      g_array_unref (samples);
    }
  }
  g_array_unref (uncut);
  vok_deinit ();
}
GST_END_TEST;

#define SWEEP_LOW 200.0
#define SWEEP_HIGH 2000.0

/* @clip's tone sweeps from the low to the high frequency over its
 * duration. */
static void
animate_frequency (VOKClip *clip)
{
  VOKTrackElement *source = NULL;
  for (GList *l = VOK_CONTAINER_CHILDREN (clip); l; l = l->next)
    if (G_TYPE_CHECK_INSTANCE_TYPE (l->data, VOK_TYPE_AUDIO_TEST_SOURCE))
      source = VOK_TRACK_ELEMENT (l->data);
  fail_unless (source != NULL);

  GstControlSource *curve = gst_interpolation_control_source_new ();
  g_object_set (curve, "mode", GST_INTERPOLATION_MODE_LINEAR, NULL);
  gst_timed_value_control_source_set (GST_TIMED_VALUE_CONTROL_SOURCE (curve), 0, SWEEP_LOW);
  gst_timed_value_control_source_set (GST_TIMED_VALUE_CONTROL_SOURCE (curve),
      vok_timeline_element_get_duration (VOK_TIMELINE_ELEMENT (clip)), SWEEP_HIGH);
  fail_unless (vok_track_element_set_control_source (source, curve, "freq", "direct-absolute"));
  gst_object_unref (curve);
}

/* A tone whose frequency is animated sweeps without a jump: no sample
 * lies further from the one before than the fastest tone moves in a
 * sample, and the same sweep on two layers mixes in phase, to twice the
 * amplitude.  It does sweep: its cycles are about those of the
 * frequency's mean over the clip. */
GST_START_TEST (test_animated_tone_sweeps)
{
  static const GstClockTime starts[] = {0, GST_SECOND / 5};
  static const GstClockTime length = GST_SECOND / 2;

  vok_init ();
  for (GstClockTime start : starts) {
    VOKTimeline *timeline = audio_timeline (0);
    for (gint i = 0; i < 2; i++) {
      VOKClip *clip = add_test_clip (vok_timeline_append_layer (timeline), 0, length, SMPTE_PATTERN);
      vok_test_clip_set_volume (VOK_TEST_CLIP (clip), TONE_AMPLITUDE / 2);
      animate_frequency (clip);
    }

    GArray *samples = g_array_new (FALSE, FALSE, sizeof (gfloat));
    gint rate = play_samples (timeline, start, samples);
    const gfloat *values = (const gfloat *) samples->data;
    gdouble largest_step = TONE_AMPLITUDE * 2 * G_PI * SWEEP_HIGH / rate;
    gfloat peak = 0;
    guint cycles = 0;
    for (guint n = 0; n + 1 < samples->len; n++) {
      fail_unless (ABS (values[n + 1] - values[n]) < largest_step + 0.01,
          "from %" GST_TIME_FORMAT ": the tone jumps by %f at sample %u", GST_TIME_ARGS (start),
          values[n + 1] - values[n], n + 1);
      peak = MAX (peak, ABS (values[n]));
      cycles += values[n] < 0 && values[n + 1] >= 0;
    }
    fail_unless (peak > 0.95 * TONE_AMPLITUDE, "from %" GST_TIME_FORMAT ": the layers mix to a peak of %f",
        GST_TIME_ARGS (start), peak);
    gdouble played = (gdouble) (length - start) / GST_SECOND;
    gdouble mean = SWEEP_HIGH - (SWEEP_HIGH - SWEEP_LOW) * played / (length / (gdouble) GST_SECOND) / 2;
    fail_unless (ABS (cycles - mean * played) < 0.1 * mean * played, "from %" GST_TIME_FORMAT ": %u cycles, not %f",
        GST_TIME_ARGS (start), cycles, mean * played);
    g_array_unref (samples);
  }
  vok_deinit ();
}
GST_END_TEST;

/* Outputs change only while stopped, a render needs its settings first, and
 * a track that no output takes (none at all, or a second video track in
 * preview) still plays to the end. */
GST_START_TEST (test_modes)
{
  static const struct {
    VOKPipelineFlags mode;
    gint video_tracks;
  } plays[] = {{(VOKPipelineFlags) 0, 1}, {VOK_PIPELINE_FLAG_FULL_PREVIEW, 2}, {VOK_PIPELINE_FLAG_VIDEO_PREVIEW, 1}};

  vok_init ();
  for (const auto &p : plays) {
    VOKTimeline *timeline = vok_timeline_new_audio_video ();
    for (gint i = 1; i < p.video_tracks; i++)
      fail_unless (vok_timeline_add_track (timeline, VOK_TRACK (vok_video_track_new ())));
    add_test_clip (vok_timeline_append_layer (timeline), 0, GST_SECOND / 10, SMPTE_PATTERN);
    VOKPipeline *pipeline = vok_test_create_pipeline (timeline);

    fail_if (vok_pipeline_set_mode (pipeline, VOK_PIPELINE_FLAG_RENDER));
    fail_unless_equals_int (vok_pipeline_get_mode (pipeline), VOK_PIPELINE_FLAG_FULL_PREVIEW);
    fail_unless (vok_pipeline_set_mode (pipeline, p.mode));
    fail_if (gst_element_set_state (GST_ELEMENT (pipeline), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE);
    run_until (pipeline, GST_MESSAGE_EOS);
    fail_if (vok_pipeline_set_mode (pipeline, VOK_PIPELINE_FLAG_FULL_PREVIEW));
    fail_unless_equals_int (vok_pipeline_get_mode (pipeline), p.mode);
    ASSERT_SET_STATE (pipeline, GST_STATE_NULL, GST_STATE_CHANGE_SUCCESS);
    gst_object_unref (pipeline);
  }
  vok_deinit ();
}
GST_END_TEST;

/* Previewing and rendering at once: both outputs take every track, and the
 * preview's clock does not hold up the file. */
GST_START_TEST (test_preview_while_rendering)
{
  vok_init ();

  VOKTimeline *timeline = vok_timeline_new_audio_video ();
  add_test_clip (vok_timeline_append_layer (timeline), 0, GST_SECOND / 2, SMPTE_PATTERN);
  VOKPipeline *pipeline = vok_test_create_pipeline (timeline);
  gchar *location = g_build_filename (g_get_tmp_dir (), "preview-render.ogg", NULL);
  gchar *uri = gst_filename_to_uri (location, NULL);
  GstEncodingProfile *profile = ogg_profile ();
  fail_unless (vok_pipeline_set_render_settings (pipeline, uri, profile));
  g_object_unref (profile);
  fail_unless (
      vok_pipeline_set_mode (pipeline, (VOKPipelineFlags) (VOK_PIPELINE_FLAG_FULL_PREVIEW | VOK_PIPELINE_FLAG_RENDER)));

  fail_if (gst_element_set_state (GST_ELEMENT (pipeline), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE);
  run_until (pipeline, GST_MESSAGE_EOS);
  ASSERT_SET_STATE (pipeline, GST_STATE_NULL, GST_STATE_CHANGE_SUCCESS);
  gst_object_unref (pipeline);

  GstDiscoverer *discoverer = gst_discoverer_new (10 * GST_SECOND, NULL);
  GstDiscovererInfo *info = gst_discoverer_discover_uri (discoverer, uri, NULL);
  fail_unless (info != NULL);
  fail_unless_equals_int (count_streams (info, GST_TYPE_DISCOVERER_VIDEO_INFO), 1);
  fail_unless_equals_int (count_streams (info, GST_TYPE_DISCOVERER_AUDIO_INFO), 1);
  gst_discoverer_info_unref (info);
  g_object_unref (discoverer);

  g_unlink (location);
  g_free (location);
  g_free (uri);
  vok_deinit ();
}
GST_END_TEST;

/* What the preview's audio sink received, from its streaming thread. */
typedef struct {
  GMutex lock;
  GCond cond;
  GstClockTime played;  /* the end of the latest buffer, stream time */
  GstClockTime longest; /* the longest buffer */
} AudioSeen;

static void
note_audio (GstElement *sink, GstBuffer *buffer, GstPad *pad, AudioSeen *seen)
{
  g_mutex_lock (&seen->lock);
  if (GST_BUFFER_PTS_IS_VALID (buffer) && GST_BUFFER_DURATION_IS_VALID (buffer)) {
    seen->played = MAX (seen->played, GST_BUFFER_PTS (buffer) + GST_BUFFER_DURATION (buffer));
    seen->longest = MAX (seen->longest, GST_BUFFER_DURATION (buffer));
  }
  g_cond_broadcast (&seen->cond);
  g_mutex_unlock (&seen->lock);
}

/* A seek without a flush while playing (a rate kept, no new start) goes on
 * from where the tracks are: the audio goes on in its usual pieces instead
 * of filling the rest of the old stack with silence at once. */
GST_START_TEST (test_seek_without_flush_while_playing)
{
  AudioSeen seen = {{}, {}, 0, 0};

  vok_init ();
  g_mutex_init (&seen.lock);
  g_cond_init (&seen.cond);
  VOKTimeline *timeline = vok_timeline_new_audio_video ();
  VOKPipeline *pipeline = vok_test_create_pipeline (timeline);
  add_test_clip (vok_timeline_append_layer (timeline), 0, 3 * GST_SECOND, SMPTE_PATTERN);
  GstElement *sink = gst_element_factory_make ("fakesink", NULL);
  g_object_set (sink, "sync", TRUE, "signal-handoffs", TRUE, NULL);
  g_signal_connect (sink, "handoff", G_CALLBACK (note_audio), &seen);
  g_object_set (pipeline, "audio-sink", sink, NULL);

  fail_if (gst_element_set_state (GST_ELEMENT (pipeline), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE);
  g_mutex_lock (&seen.lock);
  while (seen.played < GST_SECOND / 2)
    fail_unless (g_cond_wait_until (&seen.cond, &seen.lock, g_get_monotonic_time () + 60 * G_TIME_SPAN_SECOND));
  g_mutex_unlock (&seen.lock);
  fail_unless (gst_element_seek (GST_ELEMENT (pipeline), 1.0, GST_FORMAT_TIME, GST_SEEK_FLAG_ACCURATE,
      GST_SEEK_TYPE_NONE, -1, GST_SEEK_TYPE_NONE, -1));
  run_until (pipeline, GST_MESSAGE_EOS);
  ASSERT_SET_STATE (pipeline, GST_STATE_NULL, GST_STATE_CHANGE_SUCCESS);
  gst_object_unref (pipeline);

  fail_unless (seen.longest <= GST_SECOND / 10, "an audio buffer of %" GST_TIME_FORMAT, GST_TIME_ARGS (seen.longest));
  g_mutex_clear (&seen.lock);
  g_cond_clear (&seen.cond);
  vok_deinit ();
}
GST_END_TEST;

static void
assert_position (VOKPipeline *pipeline, GstClockTime expected)
{
  gint64 position = -1;
  fail_unless (gst_element_query_position (GST_ELEMENT (pipeline), GST_FORMAT_TIME, &position));
  fail_unless_equals_uint64 (position, expected);
}

/* Paused, each flushing seek's async-done comes once every track prerolled
 * at the new position: the pipeline's state has settled, and the frame the
 * preview shows is the one at the seek.  The position is the seek's from
 * the moment it returns, the preroll still going on, as a player stepping
 * from the position it reads needs. */
GST_START_TEST (test_seek_prerolls_every_track)
{
  vok_init ();

  VOKTimeline *timeline = vok_timeline_new_audio_video ();
  add_test_clip (vok_timeline_append_layer (timeline), 0, 3 * GST_SECOND, SMPTE_PATTERN);
  VOKPipeline *pipeline = vok_test_create_pipeline (timeline);
  fail_if (gst_element_set_state (GST_ELEMENT (pipeline), GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE);
  run_until (pipeline, GST_MESSAGE_ASYNC_DONE);

  for (guint i = 1; i <= 20; i++) {
    GstClockTime position = gst_util_uint64_scale (4 * i, GST_SECOND, 30);
    fail_unless (gst_element_seek_simple (GST_ELEMENT (pipeline), GST_FORMAT_TIME,
        (GstSeekFlags) (GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE), position));
    assert_position (pipeline, position);
    run_until (pipeline, GST_MESSAGE_ASYNC_DONE);
    assert_position (pipeline, position);
    fail_unless_equals_int (gst_element_get_state (GST_ELEMENT (pipeline), NULL, NULL, 0), GST_STATE_CHANGE_SUCCESS);
    GstElement *sink;
    GstSample *sample;
    g_object_get (pipeline, "video-sink", &sink, NULL);
    g_object_get (sink, "last-sample", &sample, NULL);
    gst_object_unref (sink);
    fail_unless (sample != NULL);
    GstClockTime shown = gst_segment_to_stream_time (gst_sample_get_segment (sample), GST_FORMAT_TIME,
        GST_BUFFER_PTS (gst_sample_get_buffer (sample)));
    gst_sample_unref (sample);
    fail_unless_equals_uint64 (shown, position);
  }

  ASSERT_SET_STATE (pipeline, GST_STATE_NULL, GST_STATE_CHANGE_SUCCESS);
  gst_object_unref (pipeline);
  vok_deinit ();
}
GST_END_TEST;

/* ---- a video track cut every few frames ---- */

#define CUT_FRAMES 4

/* What a sink saw of one buffer, in the times of its segment. */
typedef struct {
  GstClockTime stream, running, duration;
  gdouble rate;
  Rgb colour;
} Seen;

typedef struct {
  GMutex lock;
  GArray *video; /* Seen each */
} Played;

static Seen
seen_of (GstBuffer *buffer, GstPad *pad)
{
  GstEvent *event = gst_pad_get_sticky_event (pad, GST_EVENT_SEGMENT, 0);
  const GstSegment *segment;
  Seen seen = {};

  fail_unless (event != NULL, "a buffer without a segment");
  gst_event_parse_segment (event, &segment);
  seen.stream = gst_segment_to_stream_time (segment, GST_FORMAT_TIME, GST_BUFFER_PTS (buffer));
  seen.running = gst_segment_to_running_time (segment, GST_FORMAT_TIME, GST_BUFFER_PTS (buffer));
  seen.duration = GST_BUFFER_DURATION (buffer);
  seen.rate = segment->rate;
  gst_event_unref (event);
  return seen;
}

static void
note_frame (GstElement *sink, GstBuffer *buffer, GstPad *pad, Played *played)
{
  Seen seen = seen_of (buffer, pad);
  GstCaps *caps = gst_pad_get_current_caps (pad);
  GstSample *sample = gst_sample_new (buffer, caps, NULL, NULL);

  seen.colour = middle_pixel (sample);
  gst_sample_unref (sample);
  gst_caps_unref (caps);
  g_mutex_lock (&played->lock);
  g_array_append_val (played->video, seen);
  g_mutex_unlock (&played->lock);
}

static GstElement *
recording_sink (const gchar *description, GCallback noted, Played *played)
{
  GError *error = NULL;
  GstElement *bin = gst_parse_bin_from_description (description, TRUE, &error);

  fail_unless (bin != NULL, "%s", error ? error->message : "");
  GstElement *sink = gst_bin_get_by_name (GST_BIN (bin), "sink");
  g_signal_connect (sink, "handoff", noted, played);
  gst_object_unref (sink);
  return bin;
}

/* The clips' colours, CUT_FRAMES frames each; black is a gap. */
static const gint cut_patterns[] = {VOK_VIDEO_TEST_PATTERN_RED, VOK_VIDEO_TEST_PATTERN_GREEN,
    VOK_VIDEO_TEST_PATTERN_BLUE, VOK_VIDEO_TEST_PATTERN_BLACK, VOK_VIDEO_TEST_PATTERN_WHITE, VOK_VIDEO_TEST_PATTERN_RED,
    VOK_VIDEO_TEST_PATTERN_GREEN};
static const Rgb cut_colours[] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {0, 0, 0}, {255, 255, 255}, {255, 0, 0},
    {0, 255, 0}};

static GstClockTime
frame_time (guint frame)
{
  return gst_util_uint64_scale (frame, GST_SECOND, 30);
}

static gboolean
near (guint8 a, guint8 b)
{
  return ABS ((gint) a - (gint) b) <= 40;
}

/* Every frame from @from on came once, in order, at its time, with the
 * colour of the slot there (@colours, CUT_FRAMES frames each), and the
 * running time went on without a gap. */
static void
check_frames (GArray *video, guint from, const Rgb *colours, guint n_slots)
{
  fail_unless_equals_int (video->len, n_slots * CUT_FRAMES - from);
  for (guint i = 0; i < video->len; i++) {
    const Seen &seen = g_array_index (video, Seen, i);
    guint frame = from + i;
    const Rgb &expected = colours[frame / CUT_FRAMES];

    fail_unless_equals_uint64 (seen.stream, frame_time (frame));
    fail_unless (near (seen.colour.r, expected.r) && near (seen.colour.g, expected.g) &&
            near (seen.colour.b, expected.b),
        "frame %u is %u/%u/%u, not %u/%u/%u", frame, seen.colour.r, seen.colour.g, seen.colour.b, expected.r,
        expected.g, expected.b);
    if (i > 0) {
      const Seen &before = g_array_index (video, Seen, i - 1);
      GstClockTime step = (GstClockTime) ((seen.stream - before.stream) / seen.rate);
      fail_unless (seen.running + 1 >= before.running + step && seen.running <= before.running + step + 1,
          "frame %u runs at %" GST_TIME_FORMAT " after %" GST_TIME_FORMAT, frame, GST_TIME_ARGS (seen.running),
          GST_TIME_ARGS (before.running));
    }
  }
}

static void
forget_played (Played *played)
{
  g_mutex_lock (&played->lock);
  g_array_set_size (played->video, 0);
  g_mutex_unlock (&played->lock);
}

/* One play of a cut timeline: at @rate from frame @from. */
typedef struct {
  gdouble rate;
  guint from;
} CutPlay;

/* A video timeline whose top layer is cut every CUT_FRAMES frames, into
 * @n_slots clips of @patterns (black: a gap), each at @alpha. */
static VOKTimeline *
cut_timeline (const gint *patterns, guint n_slots, gdouble alpha)
{
  VOKTimeline *timeline = vok_timeline_new ();
  fail_unless (vok_timeline_add_track (timeline, VOK_TRACK (vok_video_track_new ())));
  VOKLayer *layer = vok_timeline_append_layer (timeline);
  for (guint i = 0; i < n_slots; i++) {
    if (patterns[i] == VOK_VIDEO_TEST_PATTERN_BLACK)
      continue;
    VOKClip *clip = add_test_clip (layer, frame_time (i * CUT_FRAMES),
        frame_time ((i + 1) * CUT_FRAMES) - frame_time (i * CUT_FRAMES), patterns[i]);
    vok_timeline_element_set_child_properties (VOK_TIMELINE_ELEMENT (clip), "alpha", alpha, NULL);
  }
  return timeline;
}

/* Plays @timeline (taken) to its end once per play of @plays, checking
 * every frame against @colours. */
static void
play_cuts (VOKTimeline *timeline, const CutPlay *plays, guint n_plays, const Rgb *colours, guint n_slots)
{
  Played played;

  g_mutex_init (&played.lock);
  played.video = g_array_new (FALSE, FALSE, sizeof (Seen));
  fail_unless (vok_timeline_commit (timeline));
  VOKPipeline *pipeline = vok_test_create_pipeline (timeline);
  g_object_set (pipeline, "video-sink",
      recording_sink ("videoconvert ! video/x-raw,format=RGB ! fakesink name=sink sync=false signal-handoffs=true",
          G_CALLBACK (note_frame), &played),
      NULL);
  fail_if (gst_element_set_state (GST_ELEMENT (pipeline), GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE);
  run_until (pipeline, GST_MESSAGE_ASYNC_DONE);

  for (guint i = 0; i < n_plays; i++) {
    forget_played (&played);
    fail_unless (gst_element_seek (GST_ELEMENT (pipeline), plays[i].rate, GST_FORMAT_TIME,
        (GstSeekFlags) (GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE), GST_SEEK_TYPE_SET, frame_time (plays[i].from),
        GST_SEEK_TYPE_NONE, -1));
    if (i == 0)
      fail_if (gst_element_set_state (GST_ELEMENT (pipeline), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE);
    run_until (pipeline, GST_MESSAGE_EOS);
    g_mutex_lock (&played.lock);
    check_frames (played.video, plays[i].from, colours, n_slots);
    g_mutex_unlock (&played.lock);
  }

  ASSERT_SET_STATE (pipeline, GST_STATE_NULL, GST_STATE_CHANGE_SUCCESS);
  gst_object_unref (pipeline);
  g_array_unref (played.video);
  g_mutex_clear (&played.lock);
}

/* A timeline cut every few frames, with a gap, plays every frame once, in
 * order and without a hole in its times, each showing the clip at its
 * time: from the start, after a seek into a clip, and at twice the rate. */
GST_START_TEST (test_cuts_play_continuously)
{
  static const CutPlay plays[] = {{1.0, 0}, {1.0, 10}, {2.0, 6}, {1.0, 20}};

  vok_init ();
  play_cuts (cut_timeline (cut_patterns, G_N_ELEMENTS (cut_patterns), 1.0), plays, G_N_ELEMENTS (plays), cut_colours,
      G_N_ELEMENTS (cut_patterns));
  vok_deinit ();
}
GST_END_TEST;

/* Half-transparent clips cut every few frames over one white clip: each
 * frame shows its clip blended over white, and a gap the white clip alone,
 * so the mixer stays across every cut but those around the gap. */
static const gint blend_patterns[] = {VOK_VIDEO_TEST_PATTERN_RED, VOK_VIDEO_TEST_PATTERN_GREEN,
    VOK_VIDEO_TEST_PATTERN_BLUE, VOK_VIDEO_TEST_PATTERN_RED, VOK_VIDEO_TEST_PATTERN_BLACK, VOK_VIDEO_TEST_PATTERN_GREEN,
    VOK_VIDEO_TEST_PATTERN_BLUE, VOK_VIDEO_TEST_PATTERN_RED};
static const Rgb blend_colours[] = {{255, 128, 128}, {128, 255, 128}, {128, 128, 255}, {255, 128, 128}, {255, 255, 255},
    {128, 255, 128}, {128, 128, 255}, {255, 128, 128}};

/* Cuts on a layer over another play every frame once at its time, with the
 * blend of the clip there: from the start, after a seek into a clip, at
 * twice the rate and from a cut. */
GST_START_TEST (test_cuts_over_a_lower_layer)
{
  static const CutPlay plays[] = {{1.0, 0}, {1.0, 10}, {2.0, 6}, {1.0, 12}, {1.0, 20}};
  const guint n_slots = G_N_ELEMENTS (blend_patterns);

  vok_init ();
  VOKTimeline *timeline = cut_timeline (blend_patterns, n_slots, 0.5);
  add_test_clip (vok_timeline_append_layer (timeline), 0, frame_time (n_slots * CUT_FRAMES),
      VOK_VIDEO_TEST_PATTERN_WHITE);
  play_cuts (timeline, plays, G_N_ELEMENTS (plays), blend_colours, n_slots);
  vok_deinit ();
}
GST_END_TEST;

/* The audio times that reached the sink, in arrival order. */
typedef struct {
  GMutex lock;
  GArray *starts;         /* GstClockTime, each buffer's PTS (NONE without one) */
  GstClockTime last_stop; /* the end of the last buffer, NONE without a duration */
} AudioTimes;

static void
note_audio_times (GstElement *sink, GstBuffer *buffer, GstPad *pad, AudioTimes *times)
{
  GstClockTime pts = GST_BUFFER_PTS (buffer);
  g_mutex_lock (&times->lock);
  g_array_append_val (times->starts, pts);
  times->last_stop = GST_BUFFER_DURATION_IS_VALID (buffer) ? pts + GST_BUFFER_DURATION (buffer) : GST_CLOCK_TIME_NONE;
  g_mutex_unlock (&times->lock);
}

/* A seek at another rate over audio under a mixer (two layers playing at
 * once): every source's data reaches the mixer in the seek's segment, and
 * the sink sees the seek's span only, in order. */
GST_START_TEST (test_seek_rates_under_mixer)
{
  static const gdouble rates[] = {2.0, 0.5};
  const GstClockTime start = GST_SECOND / 4, stop = 3 * GST_SECOND / 4;

  vok_init ();
  for (gdouble rate : rates) {
    VOKTimeline *timeline = vok_timeline_new ();
    fail_unless (vok_timeline_add_track (timeline, VOK_TRACK (vok_audio_track_new ())));
    add_test_clip (vok_timeline_append_layer (timeline), 0, GST_SECOND, SMPTE_PATTERN);
    add_test_clip (vok_timeline_append_layer (timeline), GST_SECOND / 8, GST_SECOND, SMPTE_PATTERN);
    VOKPipeline *pipeline = vok_test_create_pipeline (timeline);
    AudioTimes times = {{}, g_array_new (FALSE, FALSE, sizeof (GstClockTime)), GST_CLOCK_TIME_NONE};
    g_mutex_init (&times.lock);
    GstElement *sink = gst_element_factory_make ("fakesink", NULL);
    g_object_set (sink, "sync", FALSE, "signal-handoffs", TRUE, NULL);
    g_signal_connect (sink, "handoff", G_CALLBACK (note_audio_times), &times);
    g_object_set (pipeline, "audio-sink", sink, NULL);

    fail_if (gst_element_set_state (GST_ELEMENT (pipeline), GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE);
    run_until (pipeline, GST_MESSAGE_ASYNC_DONE);
    g_mutex_lock (&times.lock);
    g_array_set_size (times.starts, 0);
    g_mutex_unlock (&times.lock);
    fail_unless (gst_element_seek (GST_ELEMENT (pipeline), rate, GST_FORMAT_TIME,
        (GstSeekFlags) (GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE), GST_SEEK_TYPE_SET, start, GST_SEEK_TYPE_SET,
        stop));
    fail_if (gst_element_set_state (GST_ELEMENT (pipeline), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE);
    run_until (pipeline, GST_MESSAGE_EOS);
    ASSERT_SET_STATE (pipeline, GST_STATE_NULL, GST_STATE_CHANGE_SUCCESS);
    gst_object_unref (pipeline);

    guint n = times.starts->len;
    fail_unless (n > 0, "no audio at rate %f", rate);
    for (guint i = 0; i < n; i++) {
      GstClockTime pts = g_array_index (times.starts, GstClockTime, i);
      fail_unless (pts >= start && pts < stop, "audio at %" GST_TIME_FORMAT " at rate %f", GST_TIME_ARGS (pts), rate);
      if (i > 0) {
        GstClockTime before = g_array_index (times.starts, GstClockTime, i - 1);
        fail_unless (pts > before, "audio at %" GST_TIME_FORMAT " after %" GST_TIME_FORMAT " at rate %f",
            GST_TIME_ARGS (pts), GST_TIME_ARGS (before), rate);
      }
    }
    GstClockTime first = g_array_index (times.starts, GstClockTime, 0);
    fail_unless (first == start, "first audio at %" GST_TIME_FORMAT, GST_TIME_ARGS (first));
    fail_unless (times.last_stop == stop, "audio ends at %" GST_TIME_FORMAT, GST_TIME_ARGS (times.last_stop));
    g_array_free (times.starts, TRUE);
    g_mutex_clear (&times.lock);
  }
  vok_deinit ();
}
GST_END_TEST;

static Suite *
pipeline_suite (void)
{
  Suite *s = suite_create ("vok pipeline");
  TCase *tc = tcase_create ("pipeline");

  suite_add_tcase (s, tc);
  tcase_add_test (tc, test_render_timeline);
  tcase_add_test (tc, test_thumbnail);
  tcase_add_test (tc, test_clip_added_while_playing);
  tcase_add_test (tc, test_layer_volume);
  tcase_add_test (tc, test_layered_tones_in_phase);
  tcase_add_test (tc, test_animated_tone_sweeps);
  tcase_add_test (tc, test_cut_plays_every_sample_once);
  tcase_add_test (tc, test_cut_media_plays_as_uncut);
  tcase_add_test (tc, test_modes);
  tcase_add_test (tc, test_preview_while_rendering);
  tcase_add_test (tc, test_seek_without_flush_while_playing);
  tcase_add_test (tc, test_seek_prerolls_every_track);
  tcase_add_test (tc, test_seek_rates_under_mixer);
  tcase_add_test (tc, test_cuts_play_continuously);
  tcase_add_test (tc, test_cuts_over_a_lower_layer);
  return s;
}

GST_CHECK_MAIN (pipeline);
