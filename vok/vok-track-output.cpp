/* A track's output.
 *
 * Inside the track's composition, one mixing operation spans the whole
 * timeline above every layer (priority 0, expandable): the smart adder for
 * audio, the smart mixer for video.  It takes whatever plays at a time as
 * its inputs, so overlapping layers are mixed.  The track keeps it while
 * its mixing is off, out of the composition, which then plays the topmost
 * of the overlapping layers alone; an adapter after the composition then
 * does the mixer's other job, bringing every clip to the output's size and
 * rate, which the mixer would have done.  Below everything lies a gap
 * filler (silence, black) that also spans the timeline, so that a gap
 * between clips plays as a pause rather than stopping the stream.  Where
 * a clip plays over nothing but the filler, or a video clip hides all
 * below it, and the mixer would only pass it on (unchanged layout, gain
 * 1, content already in the output's shape that lasts the stretch), the
 * mixer leaves the stack and the clip plays straight, as without mixing.
 * The
 * composition's output goes through the output filter to the track's "src"
 * pad; the timeline ghosts that pad as one of its own, named after the
 * track.
 *
 * The output filter keeps one raw format for the whole timeline, so that
 * nothing downstream (an encoder, a muxer) sees a caps change when the
 * engine switches stacks, a transition starts or a clip of another format
 * plays.  It holds the track's caps narrowed by its restriction caps, with
 * a default sample format where the restriction names none (I420 for
 * video, interleaved F32LE for audio); the first caps that pass it fix
 * everything still open (size, frame rate, sample rate, channels) until
 * streaming stops.  The mixer of every later stack then negotiates those
 * same caps and converts its inputs itself; a video mixer may mix in
 * another format (one with alpha, during a transition), converted after
 * it.  Last comes the output timing, which lays frames and samples on
 * the timeline's own grid, so that stacks tile the output exactly.
 */
#include "vok-track-output-private.h"
#include "vok-private.h"
#include "vok-audio-test-source.h"
#include "vok-audio-uri-source.h"
#include "vok-mixer-bin-private.h"
#include "vok-smart-adder-private.h"
#include "vok-smart-mixer-private.h"
#include "vok-track-output-timing-private.h"
#include "vok-track-private.h"
#include "vok-uri-source-private.h"
#include "vok-video-test-source.h"
#include "vok-video-uri-source.h"

GST_DEBUG_CATEGORY_STATIC (vok_track_output_debug);
#define GST_CAT_DEFAULT vok_track_output_debug

/* audiotestsrc's silent wave and videotestsrc's black pattern. */
static const gint WAVE_SILENCE = 4;
static const gint PATTERN_BLACK = 2;

/* About a second of the gap filler's silence at the usual rates. */
static const gint FILLER_SAMPLES = 48000;

void
_vok_track_output_init_debug (void)
{
  static gsize initialised = 0;

  if (g_once_init_enter (&initialised)) {
    GST_DEBUG_CATEGORY_INIT (vok_track_output_debug, "voktrackoutput", 0, "vok track outputs");
    g_once_init_leave (&initialised, 1);
  }
}

/* An engine object of @factory spanning the whole composition at
 * @priority, holding @content. */
static GstElement *
spanning_object (const gchar *factory, guint priority, GstElement *content)
{
  GstElement *object = gst_element_factory_make (factory, NULL);

  if (!object) {
    gst_object_unref (gst_object_ref_sink (content));
    return NULL;
  }
  g_object_set (object, "priority", priority, "expandable", TRUE, NULL);
  gst_bin_add (GST_BIN (object), content);
  return object;
}

/* How long one frame or buffer of the gap filler lasts. */
static const GstClockTime FILLER_SPAN = GST_SECOND;

/* The filler's black frames are all alike, so it sends one a second, each
 * lasting until the next (or the end of its segment): while clips play over
 * it, the mixer and the streaming threads handle one filler frame where
 * there were thirty.  A mixer repeats a frame over its duration; without
 * mixing, the output adapter's rate converter does.  Played backwards,
 * every frame goes. */
typedef struct {
  GstSegment segment; /* the latest, from the filler's streaming thread */
  GstClockTime next;  /* the first time the next frame sent stands for; NONE at a new segment */
} FillerThinning;

static GstPadProbeReturn
thin_filler_frames (GstPad *pad, GstPadProbeInfo *info, gpointer user_data)
{
  FillerThinning *thinning = (FillerThinning *) user_data;

  if (GST_PAD_PROBE_INFO_TYPE (info) & GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM) {
    GstEvent *event = GST_PAD_PROBE_INFO_EVENT (info);
    if (GST_EVENT_TYPE (event) == GST_EVENT_SEGMENT)
      gst_event_copy_segment (event, &thinning->segment);
    if (GST_EVENT_TYPE (event) == GST_EVENT_SEGMENT || GST_EVENT_TYPE (event) == GST_EVENT_FLUSH_STOP)
      thinning->next = GST_CLOCK_TIME_NONE;
    return GST_PAD_PROBE_OK;
  }
  GstBuffer *buffer = GST_PAD_PROBE_INFO_BUFFER (info);
  GstClockTime pts = GST_BUFFER_PTS (buffer);
  if (thinning->segment.rate < 0.0 || !GST_CLOCK_TIME_IS_VALID (pts))
    return GST_PAD_PROBE_OK;
  if (GST_CLOCK_TIME_IS_VALID (thinning->next) && pts < thinning->next)
    return GST_PAD_PROBE_DROP;
  thinning->next = pts + FILLER_SPAN;
  GstClockTime end = thinning->next;
  if (GST_CLOCK_TIME_IS_VALID (thinning->segment.stop) && thinning->segment.stop > pts)
    end = MIN (end, thinning->segment.stop);
  buffer = gst_buffer_make_writable (buffer);
  GST_BUFFER_DURATION (buffer) = end - pts;
  GST_PAD_PROBE_INFO_DATA (info) = buffer;
  return GST_PAD_PROBE_OK;
}

/* Marks the engine object of the gap filler. */
static GQuark
gap_filler_quark (void)
{
  return g_quark_from_static_string ("vok-gap-filler");
}

static gboolean
is_gap_filler (gpointer object)
{
  return g_object_get_qdata (G_OBJECT (object), gap_filler_quark ()) != NULL;
}

static GstElement *
gap_filler (VOKTrackType type)
{
  GstElement *content;

  if (type == VOK_TRACK_TYPE_AUDIO) {
    content = gst_element_factory_make ("audiotestsrc", NULL);
    /* Silence in buffers of about a second: the threads pass few of
     * them, and the mixer skips them (audiotestsrc marks them as gaps). */
    g_object_set (content, "wave", WAVE_SILENCE, "samplesperbuffer", FILLER_SAMPLES, NULL);
  } else {
    content = gst_element_factory_make ("videotestsrc", NULL);
    g_object_set (content, "pattern", PATTERN_BLACK, NULL);
    FillerThinning *thinning = g_new0 (FillerThinning, 1);
    gst_segment_init (&thinning->segment, GST_FORMAT_TIME);
    thinning->next = GST_CLOCK_TIME_NONE;
    GstPad *src = gst_element_get_static_pad (content, "src");
    gst_pad_add_probe (src, (GstPadProbeType) (GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM),
        thin_filler_frames, thinning, g_free);
    gst_object_unref (src);
  }
  GstElement *filler = spanning_object ("ruzsource", G_MAXUINT, content);
  if (filler)
    g_object_set_qdata (G_OBJECT (filler), gap_filler_quark (), GINT_TO_POINTER (TRUE));
  return filler;
}

/* Audio caps that fix the rate and channels the mixer would give. */
static gboolean
fixes_sound (const GstStructure *output)
{
  gint rate, channels;

  return gst_structure_get_int (output, "rate", &rate) && gst_structure_get_int (output, "channels", &channels);
}

/* Whether what @element's engine object @object plays until @stop
 * (composition time) is what the output shows of it, so that no
 * mixer needs to scale, convert or fill it in.  Test sources make whatever
 * the output asks and never end early.  A media file's sound leaves its
 * source converted and resampled to the output (once the output fixes
 * rate and channels), and where it ends early, silence follows, as the
 * mixer would give.  A media file's frames must already be the output's
 * (the source does not scale them), and surely last until @stop: after an
 * early end the mixer would show black, a clip played straight its last
 * frame. */
static gboolean
plays_as_output (VOKTrackElement *element, GstElement *object, const GstStructure *output, GstClockTime stop)
{
  if (VOK_IS_VIDEO_TEST_SOURCE (element) || VOK_IS_AUDIO_TEST_SOURCE (element))
    return TRUE;
  if (VOK_IS_AUDIO_URI_SOURCE (element))
    return fixes_sound (output);
  if (VOK_IS_VIDEO_URI_SOURCE (element))
    return _vok_video_uri_source_fills_output (element, output, _vok_engine_internal_time (object, stop));
  return FALSE;
}

/* The mixing element inside the track's mixing operation; a new reference. */
static GstElement *
mixing_element (GstElement *operation)
{
  GstElement *content = NULL;

  GST_OBJECT_LOCK (operation);
  if (GST_BIN_CHILDREN (operation))
    content = GST_ELEMENT (gst_object_ref (GST_BIN_CHILDREN (operation)->data));
  GST_OBJECT_UNLOCK (operation);
  return content;
}

/* How long from @start (up to @stop) the mixer would pass @input on as
 * it comes; @start where it would not. */
static GstClockTime
mixer_passes_until (GstElement *content, GstElement *input, const GstCaps *output, GstClockTime start,
    GstClockTime stop)
{
  if (VOK_IS_SMART_ADDER (content))
    return _vok_smart_adder_passes_through (VOK_SMART_ADDER (content), GST_OBJECT (input)) ? stop : start;
  if (VOK_IS_SMART_MIXER (content))
    return _vok_smart_mixer_passes_until (VOK_SMART_MIXER (content), input, output, start, stop);
  return start;
}

/* The output filter's caps: one structure, or NULL. */
static GstCaps *
output_filter_caps (VOKTrack *track)
{
  GstElement *filter = gst_bin_get_by_name (GST_BIN (track), "output-filter");
  GstCaps *output = NULL;

  if (filter)
    g_object_get (filter, "caps", &output, NULL);
  gst_clear_object (&filter);
  if (output && gst_caps_get_size (output) != 1)
    gst_clear_caps (&output);
  return output;
}

/* Whether the topmost of @inputs may be all that shows: a clip over
 * nothing but the gap filler or, in video, over anything, which it hides
 * where the mixer would pass it on unchanged (opaque, filling the frame,
 * into an output without alpha).  Sound is never hidden.  The filler
 * alone keeps the mixer, which repeats its sparse frames. */
static gboolean
top_may_show_alone (GPtrArray *inputs, gboolean video)
{
  if (inputs->len == 0 || is_gap_filler (g_ptr_array_index (inputs, 0)))
    return FALSE;
  return video || inputs->len == 1 || (inputs->len == 2 && is_gap_filler (g_ptr_array_index (inputs, 1)));
}

/* The topmost clip plays straight where it is all that shows and the
 * mixer would only pass it on: no mixer's thread, copy or blocks for a
 * stretch of one clip in view.  Where the engine lets the answer hold
 * for part of the stack (@until), the clip plays straight as long as it
 * may, say until a fade begins. */
static gint
play_clip_straight (GstElement *operation, GPtrArray *inputs, guint64 start, guint64 stop, GstClockTime *until,
    VOKTrack *track)
{
  if (!top_may_show_alone (inputs, vok_track_get_track_type (track) == VOK_TRACK_TYPE_VIDEO))
    return -1;
  GstElement *clip = GST_ELEMENT (g_ptr_array_index (inputs, 0));
  VOKTrackElement *element = _vok_track_find_element (track, GST_OBJECT (clip));
  GstCaps *output = element ? output_filter_caps (track) : NULL;
  GstElement *content = output ? mixing_element (operation) : NULL;
  GstClockTime passes_until = content ? mixer_passes_until (content, clip, output, start, stop) : start;
  gboolean passes = (until ? passes_until > start : passes_until >= stop) &&
      plays_as_output (element, clip, gst_caps_get_structure (output, 0), MIN (passes_until, stop));

  if (passes && until && passes_until < stop)
    *until = passes_until;
  GST_LOG_OBJECT (track, "%" GST_PTR_FORMAT " %s from %" GST_TIME_FORMAT " to %" GST_TIME_FORMAT, clip,
      passes ? "plays straight" : "is mixed", GST_TIME_ARGS (start),
      GST_TIME_ARGS (passes ? MIN (passes_until, stop) : stop));
  gst_clear_object (&content);
  gst_clear_caps (&output);
  g_clear_object (&element);
  return passes ? 0 : -1;
}

static GstElement *
mixer (VOKTrack *track, VOKTrackType type)
{
  GstElement *content = type == VOK_TRACK_TYPE_AUDIO ? vok_smart_adder_new (track) : vok_smart_mixer_new ();
  GstElement *operation = spanning_object ("ruzoperation", 0, content);

  if (operation)
    g_signal_connect (operation, "pass-through", G_CALLBACK (play_clip_straight), track);
  return operation;
}

/* The sample format a track's output has where its restriction names
 * none: video cheap to mix and to encode; audio that mixes loud layers
 * without clipping. */
static void
set_default_format (GstStructure *structure)
{
  if (gst_structure_has_name (structure, "audio/x-raw")) {
    if (!gst_structure_has_field (structure, "format"))
      gst_structure_set (structure, "format", G_TYPE_STRING, "F32LE", NULL);
    if (!gst_structure_has_field (structure, "layout"))
      gst_structure_set (structure, "layout", G_TYPE_STRING, "interleaved", NULL);
  } else if (gst_structure_has_name (structure, "video/x-raw")) {
    if (!gst_structure_has_field (structure, "format"))
      gst_structure_set (structure, "format", G_TYPE_STRING, "I420", NULL);
  }
}

/* @track's caps narrowed by @restriction, in system memory, each
 * structure with a sample format. */
static GstCaps *
output_caps (VOKTrack *track, const GstCaps *restriction)
{
  GstCaps *caps = gst_caps_intersect ((GstCaps *) vok_track_get_caps (track),
      restriction ? (GstCaps *) restriction : GST_CAPS_ANY);

  caps = gst_caps_make_writable (caps);
  for (guint i = 0; i < gst_caps_get_size (caps); i++) {
    if (gst_caps_features_is_any (gst_caps_get_features (caps, i)))
      gst_caps_set_features (caps, i, NULL);
    set_default_format (gst_caps_get_structure (caps, i));
  }
  if (gst_caps_is_empty (caps))
    GST_WARNING_OBJECT (track, "restriction %" GST_PTR_FORMAT " leaves no output format", restriction);
  return caps;
}

/* Marks an output filter whose caps the first stream has fixed. */
static GQuark
fixed_quark (void)
{
  return g_quark_from_static_string ("vok-output-fixed");
}

void
_vok_track_output_restrict (VOKTrack *track, GstElement *filter, const GstCaps *restriction)
{
  GstCaps *caps = output_caps (track, restriction);

  GST_DEBUG_OBJECT (track, "output restricted to %" GST_PTR_FORMAT, caps);
  g_object_set_qdata (G_OBJECT (filter), fixed_quark (), NULL);
  g_object_set (filter, "caps", caps, NULL);
  gst_caps_unref (caps);
}

/* The first caps through the filter fix what the restriction left open. */
static GstPadProbeReturn
fix_output_caps (GstPad *pad, GstPadProbeInfo *info, gpointer user_data)
{
  GstEvent *event = GST_PAD_PROBE_INFO_EVENT (info);

  if (GST_EVENT_TYPE (event) != GST_EVENT_CAPS)
    return GST_PAD_PROBE_OK;
  GstElement *filter = GST_ELEMENT (user_data);
  GstCaps *caps = NULL;
  gst_event_parse_caps (event, &caps);
  if (!g_object_get_qdata (G_OBJECT (filter), fixed_quark ())) {
    GST_DEBUG_OBJECT (filter, "output fixed to %" GST_PTR_FORMAT, caps);
    g_object_set (filter, "caps", caps, NULL);
    g_object_set_qdata (G_OBJECT (filter), fixed_quark (), GINT_TO_POINTER (TRUE));
  }
  return GST_PAD_PROBE_OK;
}

/* Once fixed, the filter passes those caps only: the caps and accept-caps
 * queries of every later stack's negotiation are answered here instead of
 * being walked through everything downstream (an encoder's converters)
 * each time. */
static GstPadProbeReturn
answer_fixed_caps (GstPad *pad, GstPadProbeInfo *info, gpointer user_data)
{
  GstQuery *query = GST_PAD_PROBE_INFO_QUERY (info);
  GstElement *filter = GST_ELEMENT (user_data);

  if ((GST_QUERY_TYPE (query) != GST_QUERY_CAPS && GST_QUERY_TYPE (query) != GST_QUERY_ACCEPT_CAPS) ||
      !g_object_get_qdata (G_OBJECT (filter), fixed_quark ()))
    return GST_PAD_PROBE_OK;
  GstCaps *fixed = NULL;
  g_object_get (filter, "caps", &fixed, NULL);
  if (GST_QUERY_TYPE (query) == GST_QUERY_ACCEPT_CAPS) {
    GstCaps *caps;
    gst_query_parse_accept_caps (query, &caps);
    gst_query_set_accept_caps_result (query, gst_caps_is_subset (caps, fixed));
  } else {
    GstCaps *filter_caps;
    gst_query_parse_caps (query, &filter_caps);
    GstCaps *caps = filter_caps ? gst_caps_intersect_full (filter_caps, fixed, GST_CAPS_INTERSECT_FIRST)
                                : gst_caps_ref (fixed);
    gst_query_set_caps_result (query, caps);
    gst_caps_unref (caps);
  }
  gst_caps_unref (fixed);
  return GST_PAD_PROBE_HANDLED;
}

/* A video mixer takes inputs with alpha only when what follows it can
 * carry alpha: a converter lets it mix in any format, and costs nothing
 * while it mixes in the output's own. */
static GstElement *
output_converter (VOKTrack *track)
{
  if (vok_track_get_track_type (track) != VOK_TRACK_TYPE_VIDEO)
    return NULL;
  GstElement *converter = gst_element_factory_make ("videoconvert", "output-converter");
  gst_bin_add (GST_BIN (track), converter);
  return converter;
}

static GstElement *
expose_output (VOKTrack *track, GstElement *composition)
{
  GstElement *filter = gst_element_factory_make ("capsfilter", "output-filter");
  GstElement *converter = output_converter (track);

  gst_bin_add (GST_BIN (track), filter);
  if (converter)
    gst_element_link_many (composition, converter, filter, NULL);
  else
    gst_element_link (composition, filter);

  GstPad *filter_sink = gst_element_get_static_pad (filter, "sink");
  gst_pad_add_probe (filter_sink, GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, fix_output_caps, filter, NULL);
  gst_pad_add_probe (filter_sink, GST_PAD_PROBE_TYPE_QUERY_DOWNSTREAM, answer_fixed_caps, filter, NULL);
  gst_object_unref (filter_sink);

  GstElement *timing = _vok_output_timing_new ();
  gst_bin_add (GST_BIN (track), timing);
  gst_element_link (filter, timing);
  GstPad *timed = gst_element_get_static_pad (timing, "src");
  GstPad *srcpad = gst_ghost_pad_new ("src", timed);
  gst_object_unref (timed);
  gst_element_add_pad (GST_ELEMENT (track), srcpad);
  return filter;
}

/* What follows the composition: the video converter, or the output filter. */
static GstElement *
next_after_composition (VOKTrack *track, GstElement *composition)
{
  GstPad *src = gst_element_get_static_pad (composition, "src");
  GstPad *peer = src ? gst_pad_get_peer (src) : NULL;
  GstElement *next = peer ? gst_pad_get_parent_element (peer) : NULL;

  gst_clear_object (&peer);
  gst_clear_object (&src);
  return next;
}

static GstElement *
make_adapter (VOKTrack *track)
{
  const gchar *description = vok_track_get_track_type (track) == VOK_TRACK_TYPE_AUDIO ? "audioconvert ! audioresample"
                                                                                      : "videoscale ! videorate";
  GError *error = NULL;
  GstElement *adapter = gst_parse_bin_from_description (description, TRUE, &error);

  if (!adapter) {
    GST_ERROR_OBJECT (track, "no output adapter: %s", error->message);
    g_clear_error (&error);
    return NULL;
  }
  gst_object_set_name (GST_OBJECT (adapter), "output-adapter");
  return adapter;
}

void
_vok_track_output_adapt (VOKTrack *track, GstElement *composition, gboolean adapt)
{
  GstElement *adapter = gst_bin_get_by_name (GST_BIN (track), "output-adapter");

  if (!!adapter == !!adapt) {
    gst_clear_object (&adapter);
    return;
  }
  if (adapter) {
    GstElement *next = next_after_composition (track, adapter);
    gst_element_set_state (adapter, GST_STATE_NULL);
    gst_bin_remove (GST_BIN (track), adapter);
    gst_element_link (composition, next);
    gst_object_unref (next);
    gst_object_unref (adapter);
    return;
  }
  adapter = make_adapter (track);
  GstElement *next = next_after_composition (track, composition);
  if (adapter && next) {
    gst_element_unlink (composition, next);
    gst_bin_add (GST_BIN (track), adapter);
    gst_element_link_many (composition, adapter, next, NULL);
    gst_element_sync_state_with_parent (adapter);
  } else if (adapter) {
    gst_object_unref (gst_object_ref_sink (adapter));
  }
  gst_clear_object (&next);
}

GstElement *
_vok_track_output_build (VOKTrack *track, GstElement *composition, gboolean mixing, GstElement **mixing_object)
{
  VOKTrackType type = vok_track_get_track_type (track);

  _vok_track_output_init_debug ();
  *mixing_object = NULL;
  if (type != VOK_TRACK_TYPE_AUDIO && type != VOK_TRACK_TYPE_VIDEO) {
    GST_INFO_OBJECT (track, "no output for a track of type %s", vok_track_type_name (type));
    return NULL;
  }
  GstElement *filler = gap_filler (type);
  if (filler)
    gst_bin_add (GST_BIN (composition), filler);
  *mixing_object = mixer (track, type);
  if (*mixing_object) {
    gst_object_ref_sink (*mixing_object);
    if (mixing)
      gst_bin_add (GST_BIN (composition), *mixing_object);
  }
  /* Committed at once, so that the first commit of the track's own
   * elements reports only their changes. */
  gboolean committed = FALSE;
  g_signal_emit_by_name (composition, "commit", TRUE, &committed);
  GstElement *filter = expose_output (track, composition);
  _vok_track_output_adapt (track, composition, !mixing);
  return filter;
}

static gchar *
timeline_pad_name (VOKTrack *track)
{
  return g_strdup_printf ("src_%s", GST_OBJECT_NAME (track));
}

void
_vok_timeline_expose_track (VOKTimeline *timeline, VOKTrack *track)
{
  GstPad *output = gst_element_get_static_pad (GST_ELEMENT (track), "src");

  if (!output)
    return;
  gchar *name = timeline_pad_name (track);
  GstPad *pad = gst_ghost_pad_new (name, output);
  g_free (name);
  gst_object_unref (output);
  gst_element_add_pad (GST_ELEMENT (timeline), pad);
}

void
_vok_timeline_hide_track (VOKTimeline *timeline, VOKTrack *track)
{
  gchar *name = timeline_pad_name (track);
  GstPad *pad = gst_element_get_static_pad (GST_ELEMENT (timeline), name);
  g_free (name);

  if (pad) {
    gst_pad_set_active (pad, FALSE);
    gst_element_remove_pad (GST_ELEMENT (timeline), pad);
    gst_object_unref (pad);
  }
}
