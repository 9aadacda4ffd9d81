/* Renders that hold: every track's output keeps one format for the whole
 * timeline and tiles time exactly, frame by frame and sample by sample,
 * whatever plays in it; rendered files in the common containers decode to
 * exactly the timeline's frames and samples. */
#include "test-utils.h"

#include <gst/audio/audio.h>
#include <gst/pbutils/pbutils.h>
#include <gst/video/video.h>
#include <glib/gstdio.h>

#include <vector>

static const gint FPS = 30;
static const GstClockTime FRAME = GST_SECOND / FPS;

/* --- What a stream holds ------------------------------------------------ */

/* A pixel of a raw I420 frame, in Y, U, V. */
typedef struct {
  guint8 y, u, v;
} Yuv;

typedef struct {
  GstClockTime pts;
  guint64 samples; /* audio frames in the buffer; 0 for video */
  gfloat peak;     /* the loudest F32 sample; 0 for video */
  Yuv left, right; /* raw I420 video: the pixels a quarter in from either side, halfway down */
  gboolean placed; /* video: the frame still carries its place in the composition */
} Chunk;

/* What passed one pad: its caps events and its buffers. */
typedef struct {
  GMutex lock;
  GCond grew; /* a chunk came */
  std::vector<GstCaps *> caps;
  std::vector<Chunk> chunks;
  gint rate; /* of the last audio caps; 0 for video */
  gint bpf;
  gboolean f32;  /* audio of F32 samples */
  gboolean i420; /* raw I420 video, in @video */
  GstVideoInfo video;
} StreamLog;

static StreamLog *
stream_log_new (void)
{
  StreamLog *log = new StreamLog ();
  g_mutex_init (&log->lock);
  g_cond_init (&log->grew);
  return log;
}

static void
stream_log_free (StreamLog *log)
{
  for (GstCaps *caps : log->caps)
    gst_caps_unref (caps);
  g_mutex_clear (&log->lock);
  g_cond_clear (&log->grew);
  delete log;
}

static void
log_caps (StreamLog *log, GstCaps *caps)
{
  GstAudioInfo info;

  log->caps.push_back (gst_caps_ref (caps));
  if (gst_structure_has_name (gst_caps_get_structure (caps, 0), "audio/x-raw") &&
      gst_audio_info_from_caps (&info, caps)) {
    log->rate = GST_AUDIO_INFO_RATE (&info);
    log->bpf = GST_AUDIO_INFO_BPF (&info);
    log->f32 = GST_AUDIO_INFO_FORMAT (&info) == GST_AUDIO_FORMAT_F32LE;
  }
  log->i420 = gst_structure_has_name (gst_caps_get_structure (caps, 0), "video/x-raw") &&
      gst_video_info_from_caps (&log->video, caps) && GST_VIDEO_INFO_FORMAT (&log->video) == GST_VIDEO_FORMAT_I420;
}

static Yuv
pixel_at (GstVideoFrame *frame, gint x, gint y)
{
  const guint8 *luma = (const guint8 *) GST_VIDEO_FRAME_PLANE_DATA (frame, 0);
  const guint8 *u = (const guint8 *) GST_VIDEO_FRAME_PLANE_DATA (frame, 1);
  const guint8 *v = (const guint8 *) GST_VIDEO_FRAME_PLANE_DATA (frame, 2);
  gint luma_stride = GST_VIDEO_FRAME_PLANE_STRIDE (frame, 0);
  gint chroma_stride = GST_VIDEO_FRAME_PLANE_STRIDE (frame, 1);

  return {luma[y * luma_stride + x], u[y / 2 * chroma_stride + x / 2], v[y / 2 * chroma_stride + x / 2]};
}

/* What a buffer holds beyond its times. */
static void
look_into (StreamLog *log, GstBuffer *buffer, Chunk *chunk)
{
  GstVideoFrame frame;
  GstMapInfo map;

  if (log->i420 && gst_video_frame_map (&frame, &log->video, buffer, GST_MAP_READ)) {
    gint width = GST_VIDEO_INFO_WIDTH (&log->video), height = GST_VIDEO_INFO_HEIGHT (&log->video);
    chunk->left = pixel_at (&frame, width / 4, height / 2);
    chunk->right = pixel_at (&frame, 3 * width / 4, height / 2);
    chunk->placed = vok_buffer_get_frame_composition_meta (buffer) != NULL;
    gst_video_frame_unmap (&frame);
  }
  if (log->f32 && gst_buffer_map (buffer, &map, GST_MAP_READ)) {
    const gfloat *samples = (const gfloat *) map.data;
    for (gsize i = 0; i < map.size / sizeof (gfloat); i++)
      chunk->peak = MAX (chunk->peak, ABS (samples[i]));
    gst_buffer_unmap (buffer, &map);
  }
}

static GstPadProbeReturn
log_stream (GstPad *pad, GstPadProbeInfo *info, gpointer user_data)
{
  StreamLog *log = (StreamLog *) user_data;

  g_mutex_lock (&log->lock);
  if (GST_PAD_PROBE_INFO_TYPE (info) & GST_PAD_PROBE_TYPE_BUFFER) {
    GstBuffer *buffer = GST_PAD_PROBE_INFO_BUFFER (info);
    Chunk chunk = {GST_BUFFER_PTS (buffer), log->bpf ? gst_buffer_get_size (buffer) / log->bpf : 0};
    look_into (log, buffer, &chunk);
    log->chunks.push_back (chunk);
    g_cond_broadcast (&log->grew);
  } else if (GST_EVENT_TYPE (GST_PAD_PROBE_INFO_EVENT (info)) == GST_EVENT_CAPS) {
    GstCaps *caps;
    gst_event_parse_caps (GST_PAD_PROBE_INFO_EVENT (info), &caps);
    log_caps (log, caps);
  }
  g_mutex_unlock (&log->lock);
  return GST_PAD_PROBE_OK;
}

static void
watch_pad (GstPad *pad, StreamLog *log)
{
  gst_pad_add_probe (pad, (GstPadProbeType) (GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM),
      log_stream, log, NULL);
}

/* One caps throughout, and exactly @duration of frames one frame apart at
 * the caps' rate, each within @slack of its place (muxers round
 * timestamps). */
static void
require_video (const gchar *what, StreamLog *log, GstClockTime duration, GstClockTime slack)
{
  fail_unless_equals_int ((gint) log->caps.size (), 1);
  gint fps_n = 0, fps_d = 1;
  fail_unless (gst_structure_get_fraction (gst_caps_get_structure (log->caps[0], 0), "framerate", &fps_n, &fps_d));
  guint64 expected = gst_util_uint64_scale_round (duration, fps_n, GST_SECOND * fps_d);
  fail_unless (log->chunks.size () == expected, "%s: %u frames instead of %" G_GUINT64_FORMAT, what,
      (guint) log->chunks.size (), expected);
  for (guint i = 0; i < log->chunks.size (); i++) {
    GstClockTime place = gst_util_uint64_scale (i, GST_SECOND * fps_d, fps_n);
    GstClockTime pts = log->chunks[i].pts;
    fail_unless (GST_CLOCK_TIME_IS_VALID (pts), "%s: frame %u has no timestamp", what, i);
    fail_unless (pts + slack >= place && pts <= place + slack,
        "%s: frame %u at %" GST_TIME_FORMAT " instead of %" GST_TIME_FORMAT, what, i, GST_TIME_ARGS (pts),
        GST_TIME_ARGS (place));
  }
}

/* One caps throughout, buffers that tile (each starts where the samples
 * before it end, within @slack), and exactly @duration of samples.  A
 * decoded file may go on with the encoder's padding, which not every
 * container can mark, or lack up to @missing samples at its end; raw
 * outputs allow neither. */
static void
require_audio (const gchar *what, StreamLog *log, GstClockTime duration, gint rate, GstClockTime slack,
    gboolean decoded, guint64 missing)
{
  fail_unless_equals_int ((gint) log->caps.size (), 1);
  fail_unless_equals_int (log->rate, rate);
  guint64 samples = 0;
  guint64 expected = gst_util_uint64_scale_round (duration, rate, GST_SECOND);
  GstClockTime first = log->chunks.empty () ? 0 : log->chunks[0].pts;
  for (guint i = 0; i < log->chunks.size () && (!decoded || samples < expected); i++) {
    GstClockTime place = first + gst_util_uint64_scale_round (samples, GST_SECOND, rate);
    GstClockTime pts = log->chunks[i].pts;
    fail_unless (pts + slack >= place && pts <= place + slack,
        "%s: buffer %u at %" GST_TIME_FORMAT " where sample %" G_GUINT64_FORMAT " lies, %" GST_TIME_FORMAT, what, i,
        GST_TIME_ARGS (pts), samples, GST_TIME_ARGS (place));
    samples += log->chunks[i].samples;
  }
  if (decoded)
    samples = MIN (samples, expected);
  fail_unless (samples <= expected && samples + missing >= expected,
      "%s: %" G_GUINT64_FORMAT " samples instead of %" G_GUINT64_FORMAT, what, samples, expected);
}

/* --- Timelines ---------------------------------------------------------- */

static VOKTrack *
track_of_type (VOKTimeline *timeline, VOKTrackType type)
{
  GList *tracks = vok_timeline_get_tracks (timeline);
  VOKTrack *found = NULL;

  for (GList *l = tracks; l; l = l->next)
    if (vok_track_get_track_type (VOK_TRACK (l->data)) == type)
      found = VOK_TRACK (l->data);
  g_list_free_full (tracks, gst_object_unref);
  return found;
}

static void
restrict_track (VOKTimeline *timeline, VOKTrackType type, const gchar *restriction)
{
  GstCaps *caps = gst_caps_from_string (restriction);
  vok_track_set_restriction_caps (track_of_type (timeline, type), caps);
  gst_caps_unref (caps);
}

/* An @audio_rate of 0 leaves the audio track unrestricted. */
static VOKTimeline *
new_timeline (gint audio_rate)
{
  VOKTimeline *timeline = vok_timeline_new_audio_video ();

  restrict_track (timeline, VOK_TRACK_TYPE_VIDEO, "video/x-raw, width=160, height=120, framerate=30/1");
  if (audio_rate) {
    gchar *audio = g_strdup_printf ("audio/x-raw, rate=%d, channels=2", audio_rate);
    restrict_track (timeline, VOK_TRACK_TYPE_AUDIO, audio);
    g_free (audio);
  }
  return timeline;
}

/* Cuts, an automatic transition from 3 s to 4 s, a second layer from 6 s
 * to 8 s and, over it, a clip with an effect from 6.5 s to 7.5 s. */
static void
fill_render_timeline (VOKTimeline *timeline)
{
  VOKLayer *layer = vok_timeline_append_layer (timeline);
  vok_layer_set_auto_transition (layer, TRUE);
  add_test_clip (layer, 0, 4 * GST_SECOND, VOK_VIDEO_TEST_PATTERN_SMPTE);
  add_test_clip (layer, 3 * GST_SECOND, 3 * GST_SECOND, VOK_VIDEO_TEST_PATTERN_RED);
  add_effect (add_test_clip (layer, 13 * GST_SECOND / 2, GST_SECOND, VOK_VIDEO_TEST_PATTERN_BALL), "agingtv");
  add_test_clip (vok_timeline_append_layer (timeline), 6 * GST_SECOND, 2 * GST_SECOND, VOK_VIDEO_TEST_PATTERN_BLUE);
}

/* What a timeline's track outputs gave. */
typedef struct {
  StreamLog *video, *audio;
} TrackLogs;

static TrackLogs
watch_track_outputs (VOKTimeline *timeline)
{
  TrackLogs logs = {stream_log_new (), stream_log_new ()};
  GstIterator *pads = gst_element_iterate_src_pads (GST_ELEMENT (timeline));
  GValue item = G_VALUE_INIT;

  while (gst_iterator_next (pads, &item) == GST_ITERATOR_OK) {
    GstPad *pad = GST_PAD (g_value_get_object (&item));
    watch_pad (pad, strstr (GST_PAD_NAME (pad), "video") ? logs.video : logs.audio);
    g_value_reset (&item);
  }
  g_value_unset (&item);
  gst_iterator_free (pads);
  return logs;
}

/* Raw outputs are exact to the nanosecond and to the sample. */
static void
require_raw_outputs (const gchar *what, TrackLogs *logs, GstClockTime duration, gint rate)
{
  require_video (what, logs->video, duration, 0);
  require_audio (what, logs->audio, duration, rate, 0, FALSE, 0);
}

/* The rate an unrestricted audio output took: that of its first stream. */
static gint
taken_rate (TrackLogs *logs)
{
  gint rate = logs->audio->rate;
  fail_unless (rate == 44100 || rate == 48000, "the audio output took a rate of %d", rate);
  return rate;
}

/* --- Rendered files ----------------------------------------------------- */

typedef struct {
  const gchar *name;
  const gchar *container, *video, *audio;
  gint rate;
  guint64 missing; /* samples the codec may lose at the end */
} Format;

/* AAC: voaacenc drops the last partial frame of 1024 samples, and the
 * decoder drops the encoder's priming frame, which MP4 here does not mark. */
static const guint64 AAC_LOSS = 2 * 1024;

/* H.264 in its baseline profile, which every decoder here reads. */
#define H264 "video/x-h264, profile=constrained-baseline"

/* One render per container; the other usual choices (Vorbis in Matroska,
 * VP9 in WebM) go through the same track outputs. */
static const Format formats[] = {
    {"ogg", "application/ogg", "video/x-theora", "audio/x-vorbis", 44100, 0},
    {"mkv", "video/x-matroska", H264, "audio/x-opus", 48000, 0},
    {"webm", "video/webm", "video/x-vp8", "audio/x-opus", 48000, 0},
    {"mp4", "video/quicktime, variant=iso", H264, "audio/mpeg, mpegversion=4", 44100, AAC_LOSS},
};

static GstEncodingProfile *
profile_for (const Format *format)
{
  GstCaps *caps = gst_caps_from_string (format->container);
  GstEncodingContainerProfile *container = gst_encoding_container_profile_new (format->name, NULL, caps, NULL);
  gst_caps_unref (caps);

  caps = gst_caps_from_string (format->video);
  gst_encoding_container_profile_add_profile (container,
      GST_ENCODING_PROFILE (gst_encoding_video_profile_new (caps, NULL, NULL, 0)));
  gst_caps_unref (caps);
  caps = gst_caps_from_string (format->audio);
  gst_encoding_container_profile_add_profile (container,
      GST_ENCODING_PROFILE (gst_encoding_audio_profile_new (caps, NULL, NULL, 0)));
  gst_caps_unref (caps);
  return GST_ENCODING_PROFILE (container);
}

/* Encoders at their cheapest: the test is about time, not quality. */
static void
deep_element_added_cb (GstBin *bin, GstBin *sub_bin, GstElement *element, gpointer data)
{
  GstElementFactory *factory = gst_element_get_factory (element);
  const gchar *name = factory ? GST_OBJECT_NAME (factory) : "";

  if (g_str_equal (name, "x264enc"))
    gst_util_set_object_arg (G_OBJECT (element), "speed-preset", "ultrafast");
  else if (g_str_equal (name, "vp8enc"))
    g_object_set (element, "deadline", (gint64) 1, "cpu-used", 8, NULL);
}

/* Renders @timeline and checks its raw outputs; returns their audio rate,
 * the format's or, for a format of rate 0, the one the output took. */
static gint
render (VOKTimeline *timeline, const Format *format, const gchar *uri, GstClockTime duration)
{
  VOKPipeline *pipeline = vok_pipeline_new ();
  g_signal_connect (pipeline, "deep-element-added", G_CALLBACK (deep_element_added_cb), NULL);
  fail_unless (vok_pipeline_set_timeline (pipeline, timeline));
  GstEncodingProfile *profile = profile_for (format);
  fail_unless (vok_pipeline_set_render_settings (pipeline, uri, profile));
  g_object_unref (profile);
  fail_unless (vok_pipeline_set_mode (pipeline, VOK_PIPELINE_FLAG_RENDER));
  TrackLogs raw = watch_track_outputs (timeline);
  play_to_end (GST_ELEMENT (pipeline));
  gint rate = format->rate ? format->rate : taken_rate (&raw);
  require_raw_outputs ("the rendered timeline", &raw, duration, rate);
  stream_log_free (raw.video);
  stream_log_free (raw.audio);
  gst_object_unref (pipeline);
  return rate;
}

typedef struct {
  StreamLog *video, *audio;
} Decoded;

static void
decoded_pad_added_cb (GstElement *decodebin, GstPad *pad, Decoded *decoded)
{
  GstCaps *caps = gst_pad_get_current_caps (pad);
  gboolean video = g_str_has_prefix (gst_structure_get_name (gst_caps_get_structure (caps, 0)), "video/");
  gst_caps_unref (caps);

  GstElement *pipeline = GST_ELEMENT (gst_element_get_parent (decodebin));
  GstElement *sink = gst_element_factory_make ("fakesink", NULL);
  g_object_set (sink, "sync", FALSE, NULL);
  gst_bin_add (GST_BIN (pipeline), sink);
  GstPad *sinkpad = gst_element_get_static_pad (sink, "sink");
  watch_pad (sinkpad, video ? decoded->video : decoded->audio);
  fail_unless_equals_int (gst_pad_link (pad, sinkpad), GST_PAD_LINK_OK);
  gst_object_unref (sinkpad);
  gst_element_sync_state_with_parent (sink);
  gst_object_unref (pipeline);
}

static void
decode (const gchar *uri, Decoded *decoded)
{
  GstElement *pipeline = gst_pipeline_new (NULL);
  GstElement *decodebin = gst_element_factory_make ("uridecodebin", NULL);

  g_object_set (decodebin, "uri", uri, NULL);
  g_signal_connect (decodebin, "pad-added", G_CALLBACK (decoded_pad_added_cb), decoded);
  gst_bin_add (GST_BIN (pipeline), decodebin);
  play_to_end (pipeline);
  gst_object_unref (pipeline);
}

/* Each container, decoded again, holds exactly the timeline's 8 s: 240
 * frames one frame apart and 8 s of samples tiling, each stream in one
 * caps. */
GST_START_TEST (test_render_containers)
{
  vok_init ();

  for (const Format &format : formats) {
    gchar *what = g_strdup_printf ("%s (%s, %s)", format.name, format.video, format.audio);
    VOKTimeline *timeline = new_timeline (format.rate);
    fill_render_timeline (timeline);
    gchar *filename = g_strdup_printf ("render.%s", format.name);
    gchar *location = g_build_filename (g_get_tmp_dir (), filename, NULL);
    gchar *uri = gst_filename_to_uri (location, NULL);
    GST_DEBUG ("rendering %s", what);
    render (timeline, &format, uri, 8 * GST_SECOND);

    Decoded decoded = {stream_log_new (), stream_log_new ()};
    decode (uri, &decoded);
    require_video (what, decoded.video, 8 * GST_SECOND, GST_MSECOND);
    require_audio (what, decoded.audio, 8 * GST_SECOND, format.rate, GST_MSECOND, TRUE, format.missing);
    stream_log_free (decoded.video);
    stream_log_free (decoded.audio);
    g_unlink (location);
    g_free (location);
    g_free (filename);
    g_free (uri);
    g_free (what);
  }
  vok_deinit ();
}
GST_END_TEST;

/* --- Effects under transitions ----------------------------------------- */

/* An effect takes its media in the formats it knows, and a transition blends
 * what comes out of whatever plays beneath it. */
typedef struct {
  const gchar *name;
  const gchar *effect;
  VOKVideoStandardTransitionType blend;
  gboolean media; /* URI clips of the test media instead of test clips */
} EffectCase;

static const EffectCase effect_cases[] = {
    {"agingtv under a crossfade", "agingtv", VOK_VIDEO_STANDARD_TRANSITION_TYPE_CROSSFADE, FALSE},
    {"agingtv under a wipe", "agingtv", VOK_VIDEO_STANDARD_TRANSITION_TYPE_BAR_WIPE_LR, FALSE},
    {"agingtv on media under a wipe", "agingtv", VOK_VIDEO_STANDARD_TRANSITION_TYPE_BAR_WIPE_LR, TRUE},
    {"videobalance under a crossfade", "videobalance saturation=0", VOK_VIDEO_STANDARD_TRANSITION_TYPE_CROSSFADE,
        FALSE},
    {"media under a wipe", NULL, VOK_VIDEO_STANDARD_TRANSITION_TYPE_BAR_WIPE_LR, TRUE},
    {"audioecho under an audio crossfade", "audioecho delay=10000000", VOK_VIDEO_STANDARD_TRANSITION_TYPE_CROSSFADE,
        FALSE},
    {"stereo on media under an audio crossfade", "stereo", VOK_VIDEO_STANDARD_TRANSITION_TYPE_CROSSFADE, TRUE},
};

/* A clip of the second of test media, played from @inpoint. */
static VOKClip *
add_media_clip_from (VOKLayer *layer, GstClockTime start, GstClockTime inpoint, GstClockTime duration)
{
  gchar *media = vok_test_get_audio_video_uri ();
  VOKUriClipAsset *asset = vok_uri_clip_asset_request_sync (media, NULL);
  g_free (media);
  fail_unless (asset != NULL);
  VOKClip *clip = vok_layer_add_asset (layer, VOK_ASSET (asset), start, inpoint, duration, VOK_TRACK_TYPE_UNKNOWN);
  gst_object_unref (asset);
  fail_unless (clip != NULL);
  return clip;
}

static VOKClip *
add_media_clip (VOKLayer *layer, GstClockTime start, GstClockTime duration)
{
  return add_media_clip_from (layer, start, 0, duration);
}

/* Two clips with the effect, overlapping in the middle third under
 * automatic transitions (one per track), over a clip of a second layer. */
static void
fill_effect_case (VOKTimeline *timeline, const EffectCase *c)
{
  VOKLayer *layer = vok_timeline_append_layer (timeline);
  vok_layer_set_auto_transition (layer, TRUE);
  for (guint i = 0; i < 2; i++) {
    GstClockTime start = i * GST_SECOND / 3, duration = 2 * GST_SECOND / 3;
    VOKClip *clip = c->media ? add_media_clip (layer, start, duration)
                             : add_test_clip (layer, start, duration, VOK_VIDEO_TEST_PATTERN_SMPTE + i);
    if (c->effect)
      add_effect (clip, c->effect);
  }
  add_test_clip (vok_timeline_append_layer (timeline), 0, GST_SECOND, VOK_VIDEO_TEST_PATTERN_BLUE);

  GList *clips = vok_layer_get_clips (layer);
  guint transitions = 0;
  for (GList *l = clips; l; l = l->next) {
    if (VOK_IS_TRANSITION_CLIP (l->data)) {
      g_object_set (l->data, "vtype", c->blend, NULL);
      transitions++;
    }
  }
  g_list_free_full (clips, gst_object_unref);
  fail_unless_equals_int (transitions, 2);
}

/* Each case renders, and its file decodes to exactly its 30 frames and
 * its second of samples. */
GST_START_TEST (test_render_effects_under_transitions)
{
  const Format &format = formats[0];
  vok_init ();

  for (const EffectCase &c : effect_cases) {
    VOKTimeline *timeline = new_timeline (format.rate);
    fill_effect_case (timeline, &c);
    fail_unless (vok_timeline_commit (timeline));
    gchar *location = g_build_filename (g_get_tmp_dir (), "render-effect.ogg", NULL);
    gchar *uri = gst_filename_to_uri (location, NULL);
    GST_DEBUG ("rendering %s", c.name);
    render (timeline, &format, uri, GST_SECOND);

    Decoded decoded = {stream_log_new (), stream_log_new ()};
    decode (uri, &decoded);
    require_video (c.name, decoded.video, GST_SECOND, GST_MSECOND);
    require_audio (c.name, decoded.audio, GST_SECOND, format.rate, GST_MSECOND, TRUE, 0);
    stream_log_free (decoded.video);
    stream_log_free (decoded.audio);
    g_unlink (location);
    g_free (location);
    g_free (uri);
  }
  vok_deinit ();
}
GST_END_TEST;

/* --- Sound of every rate ----------------------------------------------- */

/* An audio track without a restriction mixes media of 44.1 kHz with test
 * sound into Opus, which takes 48 kHz only: under another layer, or
 * crossfading either way. */
typedef struct {
  const gchar *name;
  gboolean media_first; /* the media plays before the test clip */
  gboolean layered;     /* on two layers instead of under a transition */
} RateCase;

static const RateCase rate_cases[] = {
    {"media over a test clip", TRUE, TRUE},
    {"media into a test clip", TRUE, FALSE},
    {"a test clip into media", FALSE, FALSE},
};

static void
fill_rate_case (VOKTimeline *timeline, const RateCase *c)
{
  VOKLayer *layer = vok_timeline_append_layer (timeline);
  vok_layer_set_auto_transition (layer, TRUE);
  GstClockTime start = c->layered ? 0 : GST_SECOND / 3;
  GstClockTime duration = c->layered ? GST_SECOND : 2 * GST_SECOND / 3;
  VOKLayer *second = c->layered ? vok_timeline_append_layer (timeline) : layer;
  if (c->media_first) {
    add_media_clip (layer, 0, duration);
    add_test_clip (second, start, duration, VOK_VIDEO_TEST_PATTERN_BLUE);
  } else {
    add_test_clip (layer, 0, duration, VOK_VIDEO_TEST_PATTERN_BLUE);
    add_media_clip (second, start, duration);
  }
}

/* Every source is resampled to the rate the output takes: the render holds
 * exactly its second of frames and of samples. */
GST_START_TEST (test_render_unrestricted_audio)
{
  const Format format = {"ogg", "application/ogg", "video/x-theora", "audio/x-opus", 0, 0};
  vok_init ();

  for (const RateCase &c : rate_cases) {
    VOKTimeline *timeline = new_timeline (0);
    fill_rate_case (timeline, &c);
    fail_unless (vok_timeline_commit (timeline));
    gchar *location = g_build_filename (g_get_tmp_dir (), "render-rates.ogg", NULL);
    gchar *uri = gst_filename_to_uri (location, NULL);
    GST_DEBUG ("rendering %s", c.name);
    gint rate = render (timeline, &format, uri, GST_SECOND);

    Decoded decoded = {stream_log_new (), stream_log_new ()};
    decode (uri, &decoded);
    require_video (c.name, decoded.video, GST_SECOND, GST_MSECOND);
    require_audio (c.name, decoded.audio, GST_SECOND, rate, GST_MSECOND, TRUE, 0);
    stream_log_free (decoded.video);
    stream_log_free (decoded.audio);
    g_unlink (location);
    g_free (location);
    g_free (uri);
  }
  vok_deinit ();
}
GST_END_TEST;

/* --- Raw track outputs -------------------------------------------------- */

static void
fill_cuts (VOKTimeline *timeline)
{
  VOKLayer *layer = vok_timeline_append_layer (timeline);
  for (guint i = 0; i < FPS; i++) {
    GstClockTime start = gst_util_uint64_scale (i, GST_SECOND, FPS);
    GstClockTime end = gst_util_uint64_scale (i + 1, GST_SECOND, FPS);
    add_test_clip (layer, start, end - start, i % 2 ? VOK_VIDEO_TEST_PATTERN_RED : VOK_VIDEO_TEST_PATTERN_BLUE);
  }
}

/* Two clips overlapping in the middle third: an automatic crossfade. */
static VOKLayer *
transition_layer (VOKTimeline *timeline)
{
  VOKLayer *layer = vok_timeline_append_layer (timeline);
  vok_layer_set_auto_transition (layer, TRUE);
  add_test_clip (layer, 0, 2 * GST_SECOND / 3, VOK_VIDEO_TEST_PATTERN_SMPTE);
  add_test_clip (layer, GST_SECOND / 3, 2 * GST_SECOND / 3, VOK_VIDEO_TEST_PATTERN_RED);
  return layer;
}

static void
fill_crossfade (VOKTimeline *timeline)
{
  transition_layer (timeline);
}

static void
fill_wipe (VOKTimeline *timeline)
{
  GList *clips = vok_layer_get_clips (transition_layer (timeline));
  gboolean found = FALSE;
  for (GList *l = clips; l; l = l->next) {
    if (VOK_IS_TRANSITION_CLIP (l->data)) {
      g_object_set (l->data, "vtype", VOK_VIDEO_STANDARD_TRANSITION_TYPE_BAR_WIPE_LR, NULL);
      found = TRUE;
    }
  }
  g_list_free_full (clips, gst_object_unref);
  fail_unless (found);
}

/* Layers of half-transparent clips, each upper one entering a ninth of a
 * second later. */
static void
fill_layers (VOKTimeline *timeline, guint n)
{
  for (guint i = 0; i < n; i++) {
    VOKLayer *layer = vok_timeline_append_layer (timeline);
    GstClockTime start = gst_util_uint64_scale (i, GST_SECOND, 9);
    VOKClip *clip = add_test_clip (layer, start, GST_SECOND - start, VOK_VIDEO_TEST_PATTERN_SMPTE + i);
    vok_timeline_element_set_child_properties (VOK_TIMELINE_ELEMENT (clip), "alpha", 0.5, NULL);
  }
}

static void
fill_two_layers (VOKTimeline *timeline)
{
  fill_layers (timeline, 2);
}

static void
fill_three_layers (VOKTimeline *timeline)
{
  fill_layers (timeline, 3);
}

/* Clips whose frames come in other sizes and rates than the track's. */
static void
fill_foreign_formats (VOKTimeline *timeline)
{
  VOKLayer *layer = vok_timeline_append_layer (timeline);
  add_effect (add_test_clip (layer, 0, GST_SECOND / 3, VOK_VIDEO_TEST_PATTERN_SMPTE),
      "capsfilter caps=video/x-raw,width=320,height=200,framerate=25/1");
  add_effect (add_test_clip (layer, GST_SECOND / 3, GST_SECOND / 3, VOK_VIDEO_TEST_PATTERN_RED),
      "capsfilter caps=video/x-raw,format=AYUV,width=90,height=70,framerate=60/1");
  add_test_clip (layer, 2 * GST_SECOND / 3, GST_SECOND / 3, VOK_VIDEO_TEST_PATTERN_BLUE);
}

/* Nothing plays before the first clip nor between the two: black and
 * silence fill those stretches, frame by frame and sample by sample. */
static void
fill_gaps (VOKTimeline *timeline)
{
  VOKLayer *layer = vok_timeline_append_layer (timeline);
  add_test_clip (layer, GST_SECOND / 4, GST_SECOND / 4, VOK_VIDEO_TEST_PATTERN_RED);
  add_test_clip (layer, 3 * GST_SECOND / 4, GST_SECOND / 4, VOK_VIDEO_TEST_PATTERN_BLUE);
}

typedef struct {
  const gchar *name;
  void (*fill) (VOKTimeline *timeline);
} RawCase;

static const RawCase raw_cases[] = {
    {"cuts every frame", fill_cuts},
    {"crossfade", fill_crossfade},
    {"wipe", fill_wipe},
    {"two layers with alpha", fill_two_layers},
    {"three layers with alpha", fill_three_layers},
    {"other sizes and rates", fill_foreign_formats},
    {"gaps", fill_gaps},
};

static void
link_to_fakesink (const GValue *item, gpointer user_data)
{
  GstBin *pipeline = GST_BIN (user_data);
  GstPad *pad = GST_PAD (g_value_get_object (item));
  GstElement *sink = gst_element_factory_make ("fakesink", NULL);

  g_object_set (sink, "sync", GPOINTER_TO_INT (g_object_get_data (G_OBJECT (pipeline), "sync")), NULL);
  gst_bin_add (pipeline, sink);
  GstPad *sinkpad = gst_element_get_static_pad (sink, "sink");
  fail_unless_equals_int (gst_pad_link (pad, sinkpad), GST_PAD_LINK_OK);
  gst_object_unref (sinkpad);
}

/* A pipeline of @timeline (taken over) into fake sinks, which play at the
 * clock's pace when @sync. */
static GstElement *
fakesink_pipeline (VOKTimeline *timeline, gboolean sync)
{
  GstElement *pipeline = gst_pipeline_new (NULL);
  g_object_set_data (G_OBJECT (pipeline), "sync", GINT_TO_POINTER (sync));
  gst_bin_add (GST_BIN (pipeline), GST_ELEMENT (timeline));
  GstIterator *pads = gst_element_iterate_src_pads (GST_ELEMENT (timeline));
  gst_iterator_foreach (pads, link_to_fakesink, pipeline);
  gst_iterator_free (pads);
  return pipeline;
}

/* Plays @timeline (taken over) into fake sinks; returns what its outputs
 * gave, checked as raw outputs of its duration at @rate. */
static TrackLogs
play_raw (const gchar *what, VOKTimeline *timeline, gint rate)
{
  GstElement *pipeline = fakesink_pipeline (timeline, FALSE);
  TrackLogs logs = watch_track_outputs (timeline);

  GST_DEBUG ("playing %s", what);
  vok_timeline_commit (timeline);
  play_to_end (pipeline);
  require_raw_outputs (what, &logs, vok_timeline_get_duration (timeline), rate);
  gst_object_unref (pipeline);
  return logs;
}

static void
free_logs (TrackLogs *logs)
{
  stream_log_free (logs->video);
  stream_log_free (logs->audio);
}

/* Plays @c's timeline at @rate into fake sinks and checks both raw
 * outputs. */
static void
play_raw_case (const RawCase &c, gint rate, gboolean mixing)
{
  gchar *what = g_strdup_printf ("%s at %d Hz%s", c.name, rate, mixing ? "" : " without mixing");
  VOKTimeline *timeline = new_timeline (rate);
  for (GList *l = timeline->tracks; l; l = l->next)
    vok_track_set_mixing (VOK_TRACK (l->data), mixing);
  c.fill (timeline);
  TrackLogs logs = play_raw (what, timeline, rate);
  free_logs (&logs);
  g_free (what);
}

/* Each track's raw output, at 44.1 and 48 kHz: one caps event, one frame
 * per frame period, samples that tile to the sample. */
GST_START_TEST (test_raw_outputs)
{
  vok_init ();
  for (const RawCase &c : raw_cases)
    for (gint rate : {44100, 48000})
      play_raw_case (c, rate, TRUE);
  vok_deinit ();
}
GST_END_TEST;

/* The same without mixing, where each clip plays alone from its own
 * in-point and no mixer converts it. */
GST_START_TEST (test_raw_outputs_without_mixing)
{
  vok_init ();
  for (const RawCase &c : raw_cases)
    play_raw_case (c, 48000, FALSE);
  vok_deinit ();
}
GST_END_TEST;

/* --- Stretches of one clip --------------------------------------------- */

/* videotestsrc's colours in I420, and the mixer's black. */
static const Yuv RED = {82, 90, 240}, BLUE = {41, 240, 110}, BLACK = {16, 128, 128};
/* Red at half opacity over black. */
static const Yuv HALF_RED = {49, 109, 184};

static gboolean
looks_like (Yuv seen, Yuv expected)
{
  return ABS (seen.y - expected.y) <= 4 && ABS (seen.u - expected.u) <= 4 && ABS (seen.v - expected.v) <= 4;
}

/* Every frame of @log from @from until @to shows @left and @right, and
 * still carries its place in the composition exactly when it played
 * straight, past no mixer. */
static void
require_frames (const gchar *what, StreamLog *log, GstClockTime from, GstClockTime to, Yuv left, Yuv right,
    gboolean straight)
{
  guint seen = 0;

  for (const Chunk &chunk : log->chunks) {
    if (chunk.pts < from || chunk.pts >= to)
      continue;
    seen++;
    fail_unless (looks_like (chunk.left, left) && looks_like (chunk.right, right),
        "%s: the frame at %" GST_TIME_FORMAT " shows %u/%u/%u and %u/%u/%u", what, GST_TIME_ARGS (chunk.pts),
        chunk.left.y, chunk.left.u, chunk.left.v, chunk.right.y, chunk.right.u, chunk.right.v);
    fail_unless (chunk.placed == straight, "%s: the frame at %" GST_TIME_FORMAT " was %s", what,
        GST_TIME_ARGS (chunk.pts), straight ? "mixed" : "not mixed");
  }
  fail_unless (seen > 0, "%s: no frame between %" GST_TIME_FORMAT " and %" GST_TIME_FORMAT, what, GST_TIME_ARGS (from),
      GST_TIME_ARGS (to));
}

/* The loudest sample of @log. */
static gfloat
peak_of (StreamLog *log)
{
  gfloat peak = 0.0f;
  for (const Chunk &chunk : log->chunks)
    peak = MAX (peak, chunk.peak);
  return peak;
}

/* A red clip alone, a crossfade into a blue one, the blue one alone: the
 * clips alone play straight, the crossfade is mixed, and each output
 * still holds one caps, one frame per frame period and samples that tile. */
GST_START_TEST (test_clips_alone_play_straight)
{
  vok_init ();
  VOKTimeline *timeline = new_timeline (48000);
  VOKLayer *layer = vok_timeline_append_layer (timeline);
  vok_layer_set_auto_transition (layer, TRUE);
  add_test_clip (layer, 0, 2 * GST_SECOND / 3, VOK_VIDEO_TEST_PATTERN_RED);
  add_test_clip (layer, GST_SECOND / 3, 2 * GST_SECOND / 3, VOK_VIDEO_TEST_PATTERN_BLUE);

  const gchar *what = "a crossfade between clips alone";
  TrackLogs logs = play_raw (what, timeline, 48000);
  require_frames (what, logs.video, 0, GST_SECOND / 3 - FRAME, RED, RED, TRUE);
  require_frames (what, logs.video, 2 * GST_SECOND / 3 + FRAME, GST_SECOND, BLUE, BLUE, TRUE);
  for (const Chunk &chunk : logs.video->chunks) {
    if (chunk.pts < GST_SECOND / 3 + FRAME || chunk.pts >= 2 * GST_SECOND / 3 - FRAME)
      continue;
    fail_if (chunk.placed, "the crossfade's frame at %" GST_TIME_FORMAT " was not mixed", GST_TIME_ARGS (chunk.pts));
    fail_if (looks_like (chunk.left, RED) || looks_like (chunk.left, BLUE),
        "the crossfade's frame at %" GST_TIME_FORMAT " shows one clip only", GST_TIME_ARGS (chunk.pts));
  }
  free_logs (&logs);
  vok_deinit ();
}
GST_END_TEST;

/* A clip alone that its layout, a curve or its layer's gain may change. */
typedef struct {
  const gchar *name;
  const gchar *property; /* a child property of the clip set to @value, or NULL */
  gint value;
  gdouble alpha;
  gdouble curve_start, curve_end; /* an alpha curve over the clip between these; none where negative */
  gfloat volume;                  /* its layer's volume */
  Yuv left, right;
  gboolean video_straight;
} ChangedCase;

static const ChangedCase changed_cases[] = {
    {"half opaque", NULL, 0, 0.5, -1, -1, 1.0f, HALF_RED, HALF_RED, FALSE},
    {"moved right by half the frame", "posx", 80, 1.0, -1, -1, 1.0f, BLACK, RED, FALSE},
    {"moved down", "posy", 1, 1.0, -1, -1, 1.0f, RED, RED, FALSE},
    {"held half opaque by a curve", NULL, 0, 1.0, 0.5, 0.5, 1.0f, HALF_RED, HALF_RED, FALSE},
    {"held opaque by a curve", NULL, 0, 1.0, 1.0, 1.0, 1.0f, RED, RED, TRUE},
    {"at half volume", NULL, 0, 1.0, -1, -1, 0.5f, RED, RED, TRUE},
};

/* A linear alpha curve from @start at the clip's start to @end at its end. */
static void
bind_alpha (VOKClip *clip, gdouble start, gdouble end)
{
  VOKTrackElement *source = vok_clip_find_track_element (clip, NULL, VOK_TYPE_VIDEO_SOURCE);
  GstControlSource *curve = gst_interpolation_control_source_new ();

  fail_unless (source != NULL);
  g_object_set (curve, "mode", GST_INTERPOLATION_MODE_LINEAR, NULL);
  gst_timed_value_control_source_set (GST_TIMED_VALUE_CONTROL_SOURCE (curve), 0, start);
  gst_timed_value_control_source_set (GST_TIMED_VALUE_CONTROL_SOURCE (curve), _DURATION (clip), end);
  fail_unless (vok_track_element_set_control_source (source, curve, "alpha", "direct"));
  gst_object_unref (curve);
  gst_object_unref (source);
}

/* The tone of the clips below, low enough that no gain clips it. */
static const gfloat TONE = 0.5f;

/* A clip alone plays straight only where the mixer would change nothing
 * of it, all along its stretch; whatever the mixer would change, it still
 * mixes. */
GST_START_TEST (test_changed_clips_alone_mix)
{
  vok_init ();
  for (const ChangedCase &c : changed_cases) {
    VOKTimeline *timeline = new_timeline (48000);
    VOKLayer *layer = vok_timeline_append_layer (timeline);
    fail_unless (vok_meta_container_set_float (VOK_META_CONTAINER (layer), "volume", c.volume));
    VOKClip *clip = add_test_clip (layer, 0, GST_SECOND / 3, VOK_VIDEO_TEST_PATTERN_RED);
    vok_test_clip_set_volume (VOK_TEST_CLIP (clip), TONE);
    vok_timeline_element_set_child_properties (VOK_TIMELINE_ELEMENT (clip), "alpha", c.alpha, NULL);
    if (c.property)
      vok_timeline_element_set_child_properties (VOK_TIMELINE_ELEMENT (clip), c.property, c.value, NULL);
    if (c.curve_start >= 0)
      bind_alpha (clip, c.curve_start, c.curve_end);

    TrackLogs logs = play_raw (c.name, timeline, 48000);
    require_frames (c.name, logs.video, 0, GST_SECOND / 3, c.left, c.right, c.video_straight);
    gfloat peak = peak_of (logs.audio);
    fail_unless (ABS (peak - TONE * c.volume) < 0.01f, "%s: peak %f", c.name, peak);
    free_logs (&logs);
  }
  vok_deinit ();
}
GST_END_TEST;

/* A red clip over a blue one that plays on after it, the red one changed
 * as the case says. */
typedef struct {
  const gchar *name;
  const gchar *property; /* a child property of the red clip set to @value, or NULL */
  gint value;
  gdouble alpha;
  gdouble curve; /* an alpha curve over the red clip held at this; none where negative */
  Yuv left, right;
  gboolean video_straight;
} OverCase;

/* Red at half opacity over blue. */
static const Yuv HALF_RED_OVER_BLUE = {61, 165, 175};

static const OverCase over_cases[] = {
    {"opaque", NULL, 0, 1.0, -1, RED, RED, TRUE},
    {"held opaque by a curve", NULL, 0, 1.0, 1.0, RED, RED, TRUE},
    {"half opaque", NULL, 0, 0.5, -1, HALF_RED_OVER_BLUE, HALF_RED_OVER_BLUE, FALSE},
    {"held half opaque by a curve", NULL, 0, 1.0, 0.5, HALF_RED_OVER_BLUE, HALF_RED_OVER_BLUE, FALSE},
    {"moved right by half the frame", "posx", 80, 1.0, -1, BLUE, RED, FALSE},
    {"half the frame wide", "width", 80, 1.0, -1, RED, BLUE, FALSE},
};

/* A clip over another plays straight only where it hides it all along,
 * and then shows exactly as mixed; the sound of the one below, under the
 * silent one above, is heard all along.  The clip below, alone after it,
 * plays straight again. */
GST_START_TEST (test_clip_over_others)
{
  vok_init ();
  for (const OverCase &c : over_cases) {
    VOKTimeline *timeline = new_timeline (48000);
    VOKClip *top = add_test_clip (vok_timeline_append_layer (timeline), 0, GST_SECOND / 3, VOK_VIDEO_TEST_PATTERN_RED);
    VOKClip *below = add_test_clip (vok_timeline_append_layer (timeline), 0, 2 * GST_SECOND / 3,
        VOK_VIDEO_TEST_PATTERN_BLUE);
    vok_test_clip_set_volume (VOK_TEST_CLIP (top), 0.0);
    vok_test_clip_set_volume (VOK_TEST_CLIP (below), TONE);
    vok_timeline_element_set_child_properties (VOK_TIMELINE_ELEMENT (top), "alpha", c.alpha, NULL);
    if (c.property)
      vok_timeline_element_set_child_properties (VOK_TIMELINE_ELEMENT (top), c.property, c.value, NULL);
    if (c.curve >= 0)
      bind_alpha (top, c.curve, c.curve);

    TrackLogs logs = play_raw (c.name, timeline, 48000);
    require_frames (c.name, logs.video, 0, GST_SECOND / 3, c.left, c.right, c.video_straight);
    require_frames (c.name, logs.video, GST_SECOND / 3, 2 * GST_SECOND / 3, BLUE, BLUE, TRUE);
    gfloat peaks[2] = {0.0f, 0.0f};
    for (const Chunk &chunk : logs.audio->chunks) {
      gfloat &peak = peaks[chunk.pts < GST_SECOND / 3 ? 0 : 1];
      peak = MAX (peak, chunk.peak);
    }
    fail_unless (ABS (peaks[0] - TONE) < 0.01f && ABS (peaks[1] - TONE) < 0.01f, "%s: peaks %f, then %f", c.name,
        peaks[0], peaks[1]);
    free_logs (&logs);
  }
  vok_deinit ();
}
GST_END_TEST;

/* A red clip fading over a blue one by a curve of two points. */
typedef struct {
  const gchar *name;
  GstInterpolationMode mode;
  gdouble first, second; /* at a third and at two thirds of a second */
  Yuv mid;               /* at half a second */
} FadeCase;

static const FadeCase fade_cases[] = {
    /* Kept to the clip, the line runs from 2.0 at its start: opaque until a third. */
    {"fading out", GST_INTERPOLATION_MODE_LINEAR, 1.0, 0.0, HALF_RED_OVER_BLUE},
    {"stepping to half opacity", GST_INTERPOLATION_MODE_NONE, 0.5, 0.5, HALF_RED_OVER_BLUE},
};

/* A clip over another plays straight until its curve begins to show what
 * lies below, mixed from then on; the clip below, alone after it, plays
 * straight again. */
GST_START_TEST (test_clip_over_others_until_a_fade)
{
  vok_init ();
  for (const FadeCase &c : fade_cases) {
    VOKTimeline *timeline = new_timeline (48000);
    VOKClip *top = add_test_clip (vok_timeline_append_layer (timeline), 0, 2 * GST_SECOND / 3,
        VOK_VIDEO_TEST_PATTERN_RED);
    add_test_clip (vok_timeline_append_layer (timeline), 0, GST_SECOND, VOK_VIDEO_TEST_PATTERN_BLUE);
    VOKTrackElement *source = vok_clip_find_track_element (top, NULL, VOK_TYPE_VIDEO_SOURCE);
    GstControlSource *curve = gst_interpolation_control_source_new ();
    g_object_set (curve, "mode", c.mode, NULL);
    if (c.mode == GST_INTERPOLATION_MODE_NONE)
      gst_timed_value_control_source_set (GST_TIMED_VALUE_CONTROL_SOURCE (curve), 0, 1.0);
    gst_timed_value_control_source_set (GST_TIMED_VALUE_CONTROL_SOURCE (curve), GST_SECOND / 3, c.first);
    gst_timed_value_control_source_set (GST_TIMED_VALUE_CONTROL_SOURCE (curve), 2 * GST_SECOND / 3, c.second);
    fail_unless (vok_track_element_set_control_source (source, curve, "alpha", "direct"));
    gst_object_unref (curve);
    gst_object_unref (source);

    TrackLogs logs = play_raw (c.name, timeline, 48000);
    require_frames (c.name, logs.video, 0, GST_SECOND / 3, RED, RED, TRUE);
    require_frames (c.name, logs.video, GST_SECOND / 2, GST_SECOND / 2 + 1, c.mid, c.mid, FALSE);
    /* The frame at a third, still opaque, may show either way. */
    for (const Chunk &chunk : logs.video->chunks)
      fail_if (chunk.placed && chunk.pts > GST_SECOND / 3 && chunk.pts < 2 * GST_SECOND / 3,
          "%s: the frame at %" GST_TIME_FORMAT " was not mixed", c.name, GST_TIME_ARGS (chunk.pts));
    require_frames (c.name, logs.video, 2 * GST_SECOND / 3, GST_SECOND, BLUE, BLUE, TRUE);
    free_logs (&logs);
  }
  vok_deinit ();
}
GST_END_TEST;

/* Waits until @log holds a buffer at or after @pts; returns how many it
 * holds then. */
static guint
wait_for_pts (StreamLog *log, GstClockTime pts)
{
  gint64 deadline = g_get_monotonic_time () + 120 * G_TIME_SPAN_SECOND;
  guint held = 0;

  g_mutex_lock (&log->lock);
  while (log->chunks.empty () || log->chunks.back ().pts < pts)
    fail_unless (g_cond_wait_until (&log->grew, &log->lock, deadline), "no buffer at %" GST_TIME_FORMAT,
        GST_TIME_ARGS (pts));
  held = log->chunks.size ();
  g_mutex_unlock (&log->lock);
  return held;
}

/* A clip alone changed while it plays. */
typedef struct {
  const gchar *name;
  gdouble alpha_before, alpha;
  gfloat volume; /* its layer's, after the change */
  Yuv seen;
  gboolean video_straight;
} LiveCase;

static const LiveCase live_cases[] = {
    {"made half opaque", 1.0, 0.5, 1.0f, HALF_RED, FALSE},
    {"its layer at half volume", 1.0, 1.0, 0.5f, RED, TRUE},
    {"made opaque", 0.5, 1.0, 1.0f, RED, TRUE},
};

/* The chunks of @log after the first @held that lie at or after @from. */
static std::vector<Chunk>
chunks_after (StreamLog *log, guint held, GstClockTime from)
{
  std::vector<Chunk> after;
  for (guint i = held; i < log->chunks.size (); i++)
    if (log->chunks[i].pts >= from)
      after.push_back (log->chunks[i]);
  return after;
}

/* A change committed while a clip plays alone shows at once, whether it
 * ends the clip's playing straight or lets it begin: the frames after it
 * show the change, the sound after it is quieter.  The clip follows a cut,
 * so that its stack may have been prepared while the one before played. */
GST_START_TEST (test_live_change_of_clip_alone)
{
  vok_init ();
  for (const LiveCase &c : live_cases) {
    VOKTimeline *timeline = new_timeline (48000);
    VOKLayer *layer = vok_timeline_append_layer (timeline);
    add_test_clip (layer, 0, GST_SECOND / 3, VOK_VIDEO_TEST_PATTERN_BLUE);
    VOKClip *clip = add_test_clip (layer, GST_SECOND / 3, 2 * GST_SECOND, VOK_VIDEO_TEST_PATTERN_RED);
    vok_test_clip_set_volume (VOK_TEST_CLIP (clip), TONE);
    vok_timeline_element_set_child_properties (VOK_TIMELINE_ELEMENT (clip), "alpha", c.alpha_before, NULL);
    GstElement *pipeline = fakesink_pipeline (timeline, TRUE);
    TrackLogs logs = watch_track_outputs (timeline);
    vok_timeline_commit (timeline);

    fail_if (gst_element_set_state (pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE);
    guint video_held = wait_for_pts (logs.video, 2 * GST_SECOND / 3);
    guint audio_held = wait_for_pts (logs.audio, 2 * GST_SECOND / 3);
    vok_timeline_element_set_child_properties (VOK_TIMELINE_ELEMENT (clip), "alpha", c.alpha, NULL);
    fail_unless (vok_meta_container_set_float (VOK_META_CONTAINER (layer), "volume", c.volume));
    vok_timeline_commit (timeline);
    g_mutex_lock (&logs.video->lock);
    GstClockTime video_from = logs.video->chunks.back ().pts + 3 * FRAME;
    g_mutex_unlock (&logs.video->lock);
    g_mutex_lock (&logs.audio->lock);
    GstClockTime audio_from = logs.audio->chunks.back ().pts + GST_SECOND / 10;
    g_mutex_unlock (&logs.audio->lock);
    play_to_end (pipeline);

    gboolean opaque = c.alpha_before == 1.0;
    require_frames (c.name, logs.video, GST_SECOND / 3, 2 * GST_SECOND / 3, opaque ? RED : HALF_RED,
        opaque ? RED : HALF_RED, opaque);
    std::vector<Chunk> frames = chunks_after (logs.video, video_held, video_from);
    fail_if (frames.empty (), "%s: no frame after the change", c.name);
    for (const Chunk &frame : frames) {
      fail_unless (looks_like (frame.left, c.seen), "%s: the frame at %" GST_TIME_FORMAT " shows %u/%u/%u", c.name,
          GST_TIME_ARGS (frame.pts), frame.left.y, frame.left.u, frame.left.v);
      fail_unless (frame.placed == c.video_straight, "%s: the frame at %" GST_TIME_FORMAT " was %s", c.name,
          GST_TIME_ARGS (frame.pts), c.video_straight ? "mixed" : "not mixed");
    }
    std::vector<Chunk> sound = chunks_after (logs.audio, audio_held, audio_from);
    fail_if (sound.empty (), "%s: no sound after the change", c.name);
    for (const Chunk &chunk : sound)
      fail_unless (ABS (chunk.peak - TONE * c.volume) < 0.01f, "%s: peak %f at %" GST_TIME_FORMAT, c.name, chunk.peak,
          GST_TIME_ARGS (chunk.pts));
    gst_object_unref (pipeline);
    free_logs (&logs);
  }
  vok_deinit ();
}
GST_END_TEST;

/* --- Media clips alone -------------------------------------------------- */

/* The first frame of the test media, as a decoder alone gives it. */
static Chunk
media_frame (void)
{
  gchar *uri = vok_test_get_audio_video_uri ();
  gchar *description = g_strdup_printf ("uridecodebin uri=\"%s\" caps=video/x-raw expose-all-streams=false "
                                        "! videoconvert ! video/x-raw,format=I420 ! fakesink name=sink",
      uri);
  GstElement *pipeline = gst_parse_launch (description, NULL);
  g_free (description);
  g_free (uri);
  fail_unless (pipeline != NULL);
  GstElement *sink = gst_bin_get_by_name (GST_BIN (pipeline), "sink");
  GstPad *pad = gst_element_get_static_pad (sink, "sink");
  StreamLog *log = stream_log_new ();
  watch_pad (pad, log);
  play_to_end (pipeline);
  fail_if (log->chunks.empty ());
  Chunk first = log->chunks[0];
  stream_log_free (log);
  gst_object_unref (pad);
  gst_object_unref (sink);
  gst_object_unref (pipeline);
  return first;
}

/* @seen at half opacity over black. */
static Yuv
half_over_black (Yuv seen)
{
  return {(guint8) ((seen.y + BLACK.y) / 2), (guint8) ((seen.u + BLACK.u) / 2), (guint8) ((seen.v + BLACK.v) / 2)};
}

/* What the frames of a media clip show of the media's. */
typedef enum {
  SHOWN,   /* the media's pixels */
  HALF,    /* the media's at half opacity over black */
  SHIFTED, /* black on the left, the media's left on the right */
} Look;

/* A clip of the test media alone: in the output's shape and lasting its
 * stretch, it plays straight; otherwise the mixer scales, retimes, lays
 * it out or fills in after it. */
typedef struct {
  const gchar *name;
  const gchar *video; /* the video output's restriction */
  GstClockTime inpoint;
  const gchar *property; /* a child property of the clip set to @value, or NULL */
  gint value;
  gdouble alpha;
  Look look;
  gboolean video_straight;
} MediaCase;

static const gchar *const MEDIA_SHAPE = "video/x-raw, width=320, height=240, framerate=30/1";

static const MediaCase media_cases[] = {
    {"in the output's shape", MEDIA_SHAPE, GST_SECOND / 9, NULL, 0, 1.0, SHOWN, TRUE},
    {"at another size", "video/x-raw, width=160, height=120, framerate=30/1", GST_SECOND / 9, NULL, 0, 1.0, SHOWN,
        FALSE},
    {"at another rate", "video/x-raw, width=320, height=240, framerate=15/1", GST_SECOND / 9, NULL, 0, 1.0, SHOWN,
        FALSE},
    {"near the media's end", MEDIA_SHAPE, GST_SECOND / 3, NULL, 0, 1.0, SHOWN, FALSE},
    {"half opaque", MEDIA_SHAPE, GST_SECOND / 9, NULL, 0, 0.5, HALF, FALSE},
    {"moved right by half the frame", MEDIA_SHAPE, GST_SECOND / 9, "posx", 160, 1.0, SHIFTED, FALSE},
};

/* How long each media clip plays. */
static const GstClockTime MEDIA_CLIP = GST_SECOND / 3;

static VOKTimeline *
media_timeline (const gchar *video)
{
  VOKTimeline *timeline = new_timeline (48000);
  restrict_track (timeline, VOK_TRACK_TYPE_VIDEO, video);
  return timeline;
}

/* A clip of the media, alone over its whole stretch, plays straight only
 * where its frames already are the output's and last until its end;
 * either way the outputs hold one caps, one frame per frame period of the
 * output, samples that tile, and the media's picture and sound. */
GST_START_TEST (test_media_clips_alone)
{
  vok_init ();
  Chunk media = media_frame ();
  for (const MediaCase &c : media_cases) {
    VOKTimeline *timeline = media_timeline (c.video);
    VOKClip *clip = add_media_clip_from (vok_timeline_append_layer (timeline), 0, c.inpoint, MEDIA_CLIP);
    vok_timeline_element_set_child_properties (VOK_TIMELINE_ELEMENT (clip), "alpha", c.alpha, NULL);
    if (c.property)
      vok_timeline_element_set_child_properties (VOK_TIMELINE_ELEMENT (clip), c.property, c.value, NULL);

    TrackLogs logs = play_raw (c.name, timeline, 48000);
    Yuv left = c.look == SHOWN ? media.left : c.look == HALF ? half_over_black (media.left) : BLACK;
    Yuv right = c.look == SHOWN ? media.right : c.look == HALF ? half_over_black (media.right) : media.left;
    require_frames (c.name, logs.video, 0, MEDIA_CLIP, left, right, c.video_straight);
    gfloat peak = peak_of (logs.audio);
    fail_unless (peak > 0.5f, "%s: peak %f", c.name, peak);
    free_logs (&logs);
  }
  vok_deinit ();
}
GST_END_TEST;

/* A media clip that plays straight, a crossfade into a blue test clip, the
 * test clip alone: the output keeps the caps the media's frames fixed, the
 * mixer negotiates them, and frames and samples tile across both kinds of
 * stack. */
GST_START_TEST (test_media_clip_into_crossfade)
{
  vok_init ();
  Chunk media = media_frame ();
  VOKTimeline *timeline = media_timeline (MEDIA_SHAPE);
  VOKLayer *layer = vok_timeline_append_layer (timeline);
  vok_layer_set_auto_transition (layer, TRUE);
  add_media_clip_from (layer, 0, GST_SECOND / 9, GST_SECOND / 3);
  add_test_clip (layer, 2 * GST_SECOND / 9, GST_SECOND / 3, VOK_VIDEO_TEST_PATTERN_BLUE);

  const gchar *what = "a media clip into a crossfade";
  TrackLogs logs = play_raw (what, timeline, 48000);
  require_frames (what, logs.video, 0, 2 * GST_SECOND / 9, media.left, media.right, TRUE);
  require_frames (what, logs.video, GST_SECOND / 3, 5 * GST_SECOND / 9, BLUE, BLUE, TRUE);
  for (const Chunk &chunk : logs.video->chunks)
    if (chunk.pts >= 2 * GST_SECOND / 9 + FRAME && chunk.pts < GST_SECOND / 3 - FRAME)
      fail_if (chunk.placed, "the crossfade's frame at %" GST_TIME_FORMAT " was not mixed", GST_TIME_ARGS (chunk.pts));
  free_logs (&logs);
  vok_deinit ();
}
GST_END_TEST;

/* A media file whose picture, red, ends a third of a second before its
 * second of sound; a new URI, to be freed. */
static gchar *
make_media_with_short_picture (void)
{
  gchar *location = g_build_filename (g_get_tmp_dir (), "short-picture.ogg", NULL);
  gchar *description = g_strdup_printf (
      "videotestsrc num-buffers=20 pattern=red ! video/x-raw,width=320,height=240,framerate=30/1 ! theoraenc "
      "! oggmux name=m ! filesink location=\"%s\" "
      "audiotestsrc num-buffers=100 samplesperbuffer=441 ! audio/x-raw,rate=44100,channels=2 ! audioconvert "
      "! vorbisenc ! m.",
      location);
  GstElement *pipeline = gst_parse_launch (description, NULL);
  g_free (description);
  fail_unless (pipeline != NULL);
  play_to_end (pipeline);
  gst_object_unref (pipeline);
  gchar *uri = gst_filename_to_uri (location, NULL);
  g_free (location);
  return uri;
}

/* A clip of the whole of such a file: the mixer shows black after the
 * picture's last frame, where a clip played straight would hold it, while
 * the sound goes on; both outputs tile the clip's whole stretch. */
GST_START_TEST (test_media_with_short_picture)
{
  vok_init ();
  gchar *uri = make_media_with_short_picture ();
  VOKUriClipAsset *asset = vok_uri_clip_asset_request_sync (uri, NULL);
  fail_unless (asset != NULL);
  fail_unless_equals_uint64 (vok_uri_clip_asset_get_duration (asset), GST_SECOND);
  VOKTimeline *timeline = media_timeline (MEDIA_SHAPE);
  fail_unless (vok_layer_add_asset (vok_timeline_append_layer (timeline), VOK_ASSET (asset), 0, 0, GST_SECOND,
                   VOK_TRACK_TYPE_UNKNOWN) != NULL);
  gst_object_unref (asset);

  const gchar *what = "media whose picture ends early";
  TrackLogs logs = play_raw (what, timeline, 48000);
  GstClockTime end = 2 * GST_SECOND / 3;
  require_frames (what, logs.video, 0, end, RED, RED, FALSE);
  require_frames (what, logs.video, end + FRAME, GST_SECOND, BLACK, BLACK, FALSE);
  for (const Chunk &chunk : logs.audio->chunks)
    if (chunk.pts >= GST_SECOND / 10 && chunk.pts < 9 * GST_SECOND / 10)
      fail_unless (chunk.peak > 0.5f, "%s: peak %f at %" GST_TIME_FORMAT, what, chunk.peak, GST_TIME_ARGS (chunk.pts));
  free_logs (&logs);
  g_free (uri);
  vok_deinit ();
}
GST_END_TEST;

/* --- Time effects ------------------------------------------------------- */

static GstPadProbeReturn
note_media_end (GstPad *pad, GstPadProbeInfo *info, gpointer user_data)
{
  GstBuffer *buffer = GST_PAD_PROBE_INFO_BUFFER (info);
  GstClockTime *end = (GstClockTime *) user_data;

  if (GST_BUFFER_PTS_IS_VALID (buffer) && GST_BUFFER_DURATION_IS_VALID (buffer))
    *end = MAX (*end, GST_BUFFER_PTS (buffer) + GST_BUFFER_DURATION (buffer));
  return GST_PAD_PROBE_OK;
}

/* Notes in @end how far into its media the @type source of @clip plays. */
static void
watch_media_end (VOKClip *clip, GType type, GstClockTime *end)
{
  VOKTrackElement *source = vok_clip_find_track_element (clip, NULL, type);
  fail_unless (source != NULL);
  GstPad *pad = gst_element_get_static_pad (vok_track_element_get_ruzobject (source), "src");
  fail_unless (pad != NULL);
  gst_pad_add_probe (pad, GST_PAD_PROBE_TYPE_BUFFER, note_media_end, end, NULL);
  gst_object_unref (pad);
  gst_object_unref (source);
}

/* A URI clip of the one-second test media played twice as fast (videorate
 * for the picture, pitch's tempo for the sound where pitch exists) lasts
 * half a second: that is its duration limit, a render of it at that
 * duration is found half a second long, and its sources play (nearly) the
 * whole second of their media into it. */
GST_START_TEST (test_render_time_effect)
{
  const Format &format = formats[0];
  vok_init ();
  VOKTimeline *timeline = new_timeline (format.rate);
  VOKLayer *layer = vok_timeline_append_layer (timeline);
  gchar *media = vok_test_get_audio_video_uri ();
  VOKUriClipAsset *asset = vok_uri_clip_asset_request_sync (media, NULL);
  fail_unless (asset != NULL);
  g_free (media);
  VOKClip *clip = vok_layer_add_asset (layer, VOK_ASSET (asset), 0, 0, GST_SECOND / 4, VOK_TRACK_TYPE_UNKNOWN);
  gst_object_unref (asset);
  fail_unless (clip != NULL);

  add_effect (clip, "videorate rate=2");
  GstElementFactory *factory = gst_element_factory_find ("pitch");
  const gboolean pitch = factory != NULL;
  if (pitch) {
    add_effect (clip, "pitch tempo=2");
    gst_object_unref (factory);
  }
  fail_unless_equals_uint64 (vok_clip_get_duration_limit (clip), GST_SECOND / 2);
  fail_unless (vok_timeline_element_set_duration (VOK_TIMELINE_ELEMENT (clip), GST_SECOND / 2));
  fail_unless (vok_timeline_commit (timeline));
  GstClockTime video_end = 0, audio_end = 0;
  watch_media_end (clip, VOK_TYPE_VIDEO_URI_SOURCE, &video_end);
  if (pitch)
    watch_media_end (clip, VOK_TYPE_AUDIO_URI_SOURCE, &audio_end);

  gchar *location = g_build_filename (g_get_tmp_dir (), "render-time-effect.ogg", NULL);
  gchar *uri = gst_filename_to_uri (location, NULL);
  VOKPipeline *pipeline = vok_pipeline_new ();
  fail_unless (vok_pipeline_set_timeline (pipeline, timeline));
  GstEncodingProfile *profile = profile_for (&format);
  fail_unless (vok_pipeline_set_render_settings (pipeline, uri, profile));
  g_object_unref (profile);
  fail_unless (vok_pipeline_set_mode (pipeline, VOK_PIPELINE_FLAG_RENDER));
  play_to_end (GST_ELEMENT (pipeline));
  gst_object_unref (pipeline);
  /* Played at its own pace the source would stop at half its media; the
   * render ends as soon as the last frame it needs is in, a few frames
   * before the media's end. */
  fail_unless (video_end >= 3 * GST_SECOND / 4, "the video source played %" GST_TIME_FORMAT " of its media",
      GST_TIME_ARGS (video_end));
  fail_unless (!pitch || audio_end >= 3 * GST_SECOND / 4, "the audio source played %" GST_TIME_FORMAT " of its media",
      GST_TIME_ARGS (audio_end));

  GstDiscoverer *discoverer = gst_discoverer_new (60 * GST_SECOND, NULL);
  fail_unless (discoverer != NULL);
  GstDiscovererInfo *info = gst_discoverer_discover_uri (discoverer, uri, NULL);
  fail_unless (info != NULL);
  fail_unless_equals_int (gst_discoverer_info_get_result (info), GST_DISCOVERER_OK);
  GstClockTime duration = gst_discoverer_info_get_duration (info);
  fail_unless (duration + FRAME >= GST_SECOND / 2 && duration <= GST_SECOND / 2 + FRAME,
      "the render lasts %" GST_TIME_FORMAT, GST_TIME_ARGS (duration));
  gst_discoverer_info_unref (info);
  g_object_unref (discoverer);

  g_unlink (location);
  g_free (location);
  g_free (uri);
  vok_deinit ();
}
GST_END_TEST;

static Suite *
render_suite (void)
{
  Suite *s = suite_create ("vok-render");
  TCase *tc = tcase_create ("render");

  suite_add_tcase (s, tc);
  tcase_add_test (tc, test_raw_outputs);
  tcase_add_test (tc, test_raw_outputs_without_mixing);
  tcase_add_test (tc, test_clips_alone_play_straight);
  tcase_add_test (tc, test_changed_clips_alone_mix);
  tcase_add_test (tc, test_clip_over_others);
  tcase_add_test (tc, test_clip_over_others_until_a_fade);
  tcase_add_test (tc, test_live_change_of_clip_alone);
  tcase_add_test (tc, test_media_clips_alone);
  tcase_add_test (tc, test_media_clip_into_crossfade);
  tcase_add_test (tc, test_media_with_short_picture);
  tcase_add_test (tc, test_render_containers);
  tcase_add_test (tc, test_render_effects_under_transitions);
  tcase_add_test (tc, test_render_unrestricted_audio);
  tcase_add_test (tc, test_render_time_effect);
  return s;
}

GST_CHECK_MAIN (render);
