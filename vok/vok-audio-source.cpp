/* VOKAudioSource: a source of audio.
 *
 * Its instances handle audio tracks only.  Their sound leaves through a
 * converter and a resampler, so that it takes the format, channels and rate
 * of whatever it plays into: a mixer takes only one rate, that of the first
 * stream it was given, and a track keeps one format for its whole output.
 * Where the sound already fits, both pass its buffers through untouched.
 * Before them, only the samples that play in the content's segment go on
 * (see vok/core/sample-span.h): the converters would keep a sample that
 * starts before the segment and stamp it at the segment's start, and a
 * cut would then play it twice, or a sample late.
 */
#include "vok-audio-source.h"
#include "vok-source-private.h"
#include "vok-track-element-private.h"

#include "core/sample-span.h"

#include <gst/audio/audio.h>

#include <initializer_list>

GST_DEBUG_CATEGORY_STATIC (vok_audio_source_debug);
#define GST_CAT_DEFAULT vok_audio_source_debug

G_DEFINE_ABSTRACT_TYPE_WITH_CODE (VOKAudioSource, vok_audio_source, VOK_TYPE_SOURCE,
    GST_DEBUG_CATEGORY_INIT (vok_audio_source_debug, "vokaudiosource", 0, "vok audio sources"));

/* Whether @buffer may hold samples outside @segment. */
static gboolean
crosses_edges (const GstSegment *segment, GstBuffer *buffer)
{
  GstClockTime pts = GST_BUFFER_PTS (buffer);

  if (segment->format != GST_FORMAT_TIME || !GST_CLOCK_TIME_IS_VALID (pts))
    return FALSE;
  return pts < segment->start || !GST_BUFFER_DURATION_IS_VALID (buffer) ||
      (GST_CLOCK_TIME_IS_VALID (segment->stop) && pts + GST_BUFFER_DURATION (buffer) > segment->stop);
}

/* Cuts *@buffer down to its samples that play in @segment; FALSE if none
 * does. */
static gboolean
keep_segment_samples (const GstSegment *segment, const GstAudioInfo *audio, GstBuffer **buffer)
{
  gint rate = GST_AUDIO_INFO_RATE (audio), bpf = GST_AUDIO_INFO_BPF (audio);
  guint64 frames = gst_buffer_get_size (*buffer) / bpf;
  vok::core::SampleSpan kept = vok::core::samples_in_segment (GST_BUFFER_PTS (*buffer), frames, rate, segment->start,
      GST_CLOCK_TIME_IS_VALID (segment->stop) ? segment->stop : vok::core::kOpenStop);

  if (kept.count == 0)
    return FALSE;
  if (kept.count == frames)
    return TRUE;
  *buffer = gst_audio_buffer_truncate (gst_buffer_make_writable (*buffer), bpf, kept.first, kept.count);
  GST_BUFFER_PTS (*buffer) = kept.pts;
  GST_BUFFER_DURATION (*buffer) = gst_util_uint64_scale_round (kept.count, GST_SECOND, rate);
  return TRUE;
}

static GstPadProbeReturn
segment_samples_only (GstPad *pad, GstPadProbeInfo *info, gpointer user_data)
{
  GstEvent *event = gst_pad_get_sticky_event (pad, GST_EVENT_SEGMENT, 0);
  const GstSegment *segment;
  gboolean plays = TRUE;

  if (!event)
    return GST_PAD_PROBE_OK;
  gst_event_parse_segment (event, &segment);
  if (crosses_edges (segment, GST_PAD_PROBE_INFO_BUFFER (info))) {
    GstCaps *caps = gst_pad_get_current_caps (pad);
    GstAudioInfo audio;
    if (caps && gst_audio_info_from_caps (&audio, caps)) {
      GstBuffer *buffer = GST_PAD_PROBE_INFO_BUFFER (info);
      plays = keep_segment_samples (segment, &audio, &buffer);
      GST_PAD_PROBE_INFO_DATA (info) = buffer;
    }
    gst_clear_caps (&caps);
  }
  gst_event_unref (event);
  return plays ? GST_PAD_PROBE_OK : GST_PAD_PROBE_DROP;
}

/* The converters are plumbing: their properties are not the source's. */
static GstElement *
create_tail (VOKTrackElement *self)
{
  GstElement *converter = gst_element_factory_make ("audioconvert", NULL);
  GstElement *resampler = gst_element_factory_make ("audioresample", NULL);
  if (!converter || !resampler) {
    GST_WARNING_OBJECT (self, "no audioconvert or audioresample available");
    for (GstElement *made : {converter, resampler})
      if (made)
        gst_object_unref (gst_object_ref_sink (made));
    return NULL;
  }
  _vok_track_element_hide_properties (converter);
  _vok_track_element_hide_properties (resampler);

  GstElement *adapter = gst_bin_new (NULL);
  gst_bin_add_many (GST_BIN (adapter), converter, resampler, NULL);
  gst_element_link (converter, resampler);
  GstPad *sink = gst_element_get_static_pad (converter, "sink");
  gst_pad_add_probe (sink, GST_PAD_PROBE_TYPE_BUFFER, segment_samples_only, NULL, NULL);
  gst_element_add_pad (adapter, gst_ghost_pad_new ("sink", sink));
  gst_object_unref (sink);
  GstPad *src = gst_element_get_static_pad (resampler, "src");
  gst_element_add_pad (adapter, gst_ghost_pad_new ("src", src));
  gst_object_unref (src);
  return adapter;
}

static GstElement *
wrap_element (VOKTrackElement *self, GstElement *element, GstElement *tail)
{
  return tail ? _vok_source_wrap (element, tail) : element;
}

static void
vok_audio_source_class_init (VOKAudioSourceClass *klass)
{
  VOK_TRACK_ELEMENT_CLASS (klass)->create_tail = create_tail;
  VOK_TRACK_ELEMENT_CLASS (klass)->wrap_element = wrap_element;
}

static void
vok_audio_source_init (VOKAudioSource *self)
{
  vok_track_element_set_track_type (VOK_TRACK_ELEMENT (self), VOK_TRACK_TYPE_AUDIO);
}
