/* VOKOutputTiming: lays a track's output on the timeline's own grid.
 *
 * The engine plays a timeline as a series of stacks, each with a segment of
 * its own, and the mixer of each stack counts its frames and samples from
 * the stack's start.  Where a stack starts between two frames or two
 * samples of the timeline, that count lands off the timeline's grid: a
 * stack may end with a frame a nanosecond before the next stack's first,
 * or two stacks may both hold the sample between them.  This element, at
 * the end of a track's output, makes the output tile time exactly, with
 * one rule for every stack:
 *
 * - Video: frame n of the timeline lies at n / framerate (rounded down to
 *   the nanosecond) and shows the latest frame that starts at or before it.
 *   Each frame is held until the next one (or the end of its stack) shows
 *   which grid points it covers; a frame that covers none is dropped, one
 *   that covers several is repeated.
 * - Audio: sample n lies at n / rate (rounded to the nearest nanosecond),
 *   and a time t falls on sample t × rate (rounded to the nearest sample).
 *   Samples already given are cut from the front of a buffer, a missing
 *   stretch before it is filled with silence, and samples beyond the end of
 *   their stack are cut, so that consecutive stacks meet at one sample.
 *
 * A stack's buffers are first laid on the timeline by their stream time:
 * a mixer gives them there already, but a clip that plays alone (in a
 * track without mixing) stamps them from its own in-point.
 *
 * Reverse playback passes through untouched.  Since the output it gives
 * is continuous, it shows it as one stream: a
 * stack's segment that only continues the one before it (the same mapping
 * to running and stream time) goes no further, the segment given is open
 * at its end, and only the first buffer after a flush is marked as a
 * discontinuity; caps within those given go no further.  Encoders finish their stream at each new segment and
 * resynchronise at each mark, losing or adding samples doing so.  The caps pass through unchanged;
 * the element needs them fixed.
 */
#include "vok-track-output-timing-private.h"

#include <gst/audio/audio.h>
#include <gst/video/video.h>

GST_DEBUG_CATEGORY_STATIC (vok_output_timing_debug);
#define GST_CAT_DEFAULT vok_output_timing_debug

struct _VOKOutputTiming {
  GstElement parent;

  GstPad *sinkpad, *srcpad; /* owned by the element */
  GstSegment segment;       /* of the stack now streaming, laid on the timeline */
  gint64 shift;             /* from the stack's buffer times to the timeline's: its stream time less its start */
  GstSegment output;        /* the segment given downstream */
  gboolean output_given;    /* @output went out since the last flush */
  gboolean timed;           /* the caps are known */
  gboolean is_video;        /* from the caps */
  gint fps_n, fps_d;        /* video frame rate */
  GstAudioInfo audio;       /* audio format */
  guint64 next;             /* grid index of the next frame or sample to give; G_MAXUINT64 before the first */
  gboolean started;         /* a buffer went out since the last flush */
  GstBuffer *held;          /* the video frame waiting for its grid points; owned */
};

G_DEFINE_TYPE_WITH_CODE (VOKOutputTiming, vok_output_timing, GST_TYPE_ELEMENT,
    GST_DEBUG_CATEGORY_INIT (vok_output_timing_debug, "vokoutputtiming", 0, "vok track output timing"));

static GstStaticPadTemplate sink_template = GST_STATIC_PAD_TEMPLATE ("sink", GST_PAD_SINK, GST_PAD_ALWAYS,
    GST_STATIC_CAPS ("video/x-raw; audio/x-raw"));
static GstStaticPadTemplate src_template = GST_STATIC_PAD_TEMPLATE ("src", GST_PAD_SRC, GST_PAD_ALWAYS,
    GST_STATIC_CAPS ("video/x-raw; audio/x-raw"));

static const guint64 NONE = G_MAXUINT64;

/* --- The grid ----------------------------------------------------------- */

static GstClockTime
frame_time (VOKOutputTiming *self, guint64 n)
{
  return gst_util_uint64_scale (n, self->fps_d * GST_SECOND, self->fps_n);
}

/* The first frame of the grid at or after @time. */
static guint64
frame_at_or_after (VOKOutputTiming *self, GstClockTime time)
{
  return gst_util_uint64_scale_ceil (time, self->fps_n, self->fps_d * GST_SECOND);
}

static GstClockTime
sample_time (VOKOutputTiming *self, guint64 n)
{
  return gst_util_uint64_scale_round (n, GST_SECOND, GST_AUDIO_INFO_RATE (&self->audio));
}

static guint64
sample_at (VOKOutputTiming *self, GstClockTime time)
{
  return gst_util_uint64_scale_round (time, GST_AUDIO_INFO_RATE (&self->audio), GST_SECOND);
}

/* Whether the element lays what streams now on the grid. */
static gboolean
timing (VOKOutputTiming *self)
{
  return self->timed && self->segment.rate > 0.0;
}

/* The first grid index of the stack now streaming. */
static guint64
grid_start (VOKOutputTiming *self)
{
  if (self->is_video)
    return frame_at_or_after (self, self->segment.start);
  return sample_at (self, self->segment.start);
}

static void
reset (VOKOutputTiming *self)
{
  self->next = NONE;
  self->shift = 0;
  self->started = FALSE;
  self->output_given = FALSE;
  gst_clear_buffer (&self->held);
}

/* Gives @buffer, a discontinuity only when it is the first since a flush. */
static GstFlowReturn
give (VOKOutputTiming *self, GstBuffer *buffer)
{
  buffer = gst_buffer_make_writable (buffer);
  if (self->started)
    GST_BUFFER_FLAG_UNSET (buffer, GST_BUFFER_FLAG_DISCONT);
  else
    GST_BUFFER_FLAG_SET (buffer, GST_BUFFER_FLAG_DISCONT);
  self->started = TRUE;
  return gst_pad_push (self->srcpad, buffer);
}

/* --- Video -------------------------------------------------------------- */

/* Gives the held frame for every grid point before @until. */
static GstFlowReturn
give_held_frame (VOKOutputTiming *self, GstClockTime until)
{
  GstFlowReturn ret = GST_FLOW_OK;

  if (!self->held)
    return GST_FLOW_OK;
  if (self->next == NONE)
    self->next = grid_start (self);
  while (ret == GST_FLOW_OK && frame_time (self, self->next) < until) {
    GstBuffer *frame = gst_buffer_copy (self->held);
    GST_BUFFER_PTS (frame) = frame_time (self, self->next);
    GST_BUFFER_DURATION (frame) = frame_time (self, self->next + 1) - GST_BUFFER_PTS (frame);
    GST_BUFFER_OFFSET (frame) = self->next;
    GST_BUFFER_OFFSET_END (frame) = self->next + 1;
    self->next++;
    ret = give (self, frame);
  }
  return ret;
}

static GstFlowReturn
chain_video (VOKOutputTiming *self, GstBuffer *buffer)
{
  GstFlowReturn ret = give_held_frame (self, GST_BUFFER_PTS (buffer));

  gst_buffer_replace (&self->held, buffer);
  gst_buffer_unref (buffer);
  return ret;
}

/* The held frame covers the grid up to the end of its stack. */
static GstFlowReturn
finish_video_stack (VOKOutputTiming *self)
{
  GstClockTime end = self->segment.stop;

  if (!GST_CLOCK_TIME_IS_VALID (end) && self->held)
    end = GST_BUFFER_PTS (self->held) + 1;
  GstFlowReturn ret = give_held_frame (self, end);
  gst_clear_buffer (&self->held);
  return ret;
}

/* --- Audio -------------------------------------------------------------- */

static GstFlowReturn
give_silence (VOKOutputTiming *self, guint64 samples)
{
  gsize size = samples * GST_AUDIO_INFO_BPF (&self->audio);
  GstBuffer *silence = gst_buffer_new_allocate (NULL, size, NULL);
  GstMapInfo map;

  gst_buffer_map (silence, &map, GST_MAP_WRITE);
  gst_audio_format_info_fill_silence (self->audio.finfo, map.data, size);
  gst_buffer_unmap (silence, &map);
  GST_DEBUG_OBJECT (self, "%" G_GUINT64_FORMAT " samples of silence at sample %" G_GUINT64_FORMAT, samples, self->next);
  GST_BUFFER_PTS (silence) = sample_time (self, self->next);
  GST_BUFFER_DURATION (silence) = sample_time (self, self->next + samples) - GST_BUFFER_PTS (silence);
  GST_BUFFER_OFFSET (silence) = self->next;
  GST_BUFFER_OFFSET_END (silence) = self->next + samples;
  self->next += samples;
  return give (self, silence);
}

static GstFlowReturn
chain_audio (VOKOutputTiming *self, GstBuffer *buffer)
{
  guint bpf = GST_AUDIO_INFO_BPF (&self->audio);
  guint64 first = sample_at (self, GST_BUFFER_PTS (buffer));
  guint64 end = first + gst_buffer_get_size (buffer) / bpf;
  GstFlowReturn ret = GST_FLOW_OK;

  if (self->next == NONE)
    self->next = grid_start (self);
  if (GST_CLOCK_TIME_IS_VALID (self->segment.stop))
    end = MIN (end, sample_at (self, self->segment.stop));
  if (first > self->next)
    ret = give_silence (self, first - self->next);
  first = MAX (first, self->next);
  if (ret != GST_FLOW_OK || end <= first) {
    gst_buffer_unref (buffer);
    return ret;
  }
  guint64 skipped = first - sample_at (self, GST_BUFFER_PTS (buffer));
  GstBuffer *kept = gst_buffer_copy_region (buffer, GST_BUFFER_COPY_ALL, skipped * bpf, (end - first) * bpf);
  gst_buffer_unref (buffer);
  GST_BUFFER_PTS (kept) = sample_time (self, first);
  GST_BUFFER_DURATION (kept) = sample_time (self, end) - GST_BUFFER_PTS (kept);
  GST_BUFFER_OFFSET (kept) = first;
  GST_BUFFER_OFFSET_END (kept) = end;
  self->next = end;
  return give (self, kept);
}

/* A stack that ends before @until leaves silence up to it. */
static GstFlowReturn
finish_audio_stack (VOKOutputTiming *self, GstClockTime until)
{
  if (self->next == NONE || !GST_CLOCK_TIME_IS_VALID (until))
    return GST_FLOW_OK;
  guint64 end = sample_at (self, until);
  return end > self->next ? give_silence (self, end - self->next) : GST_FLOW_OK;
}

/* --- Pads --------------------------------------------------------------- */

static GstFlowReturn
finish_stack (VOKOutputTiming *self)
{
  return self->is_video ? finish_video_stack (self) : finish_audio_stack (self, self->segment.stop);
}

/* @segment, in @laid, with its times shifted to stream time; the mapping
 * to running time stays. */
static void
lay_on_timeline (VOKOutputTiming *self, const GstSegment *segment, GstSegment *laid)
{
  gst_segment_copy_into (segment, laid);
  self->shift = segment->rate > 0.0 ? (gint64) segment->time - (gint64) segment->start : 0;
  laid->start += self->shift;
  laid->position += self->shift;
  if (GST_CLOCK_TIME_IS_VALID (laid->stop))
    laid->stop += self->shift;
}

static GstBuffer *
shift_buffer (VOKOutputTiming *self, GstBuffer *buffer)
{
  if (self->shift == 0)
    return buffer;
  buffer = gst_buffer_make_writable (buffer);
  GST_BUFFER_PTS (buffer) = (GstClockTime) MAX ((gint64) GST_BUFFER_PTS (buffer) + self->shift, 0);
  GST_BUFFER_DTS (buffer) = GST_CLOCK_TIME_NONE;
  return buffer;
}

/* Whether @segment maps every time as the segment given does. */
static gboolean
continues_output (VOKOutputTiming *self, const GstSegment *segment)
{
  const GstSegment *output = &self->output;

  return self->output_given && segment->rate == output->rate && segment->applied_rate == output->applied_rate &&
      segment->flags == output->flags &&
      (gint64) (segment->base - segment->start) == (gint64) (output->base - output->start) &&
      (gint64) (segment->time - segment->start) == (gint64) (output->time - output->start);
}

/* Where the stack now streaming hands over to @segment, in its own
 * positions: where @segment starts in running time, no later than its own
 * stop.  That is the next stack's start when it continues the output's
 * times; a seek without a flush ends a stack anywhere in it. */
static GstClockTime
handover (VOKOutputTiming *self, const GstSegment *segment)
{
  guint64 running = gst_segment_to_running_time (segment, GST_FORMAT_TIME, segment->start);
  guint64 at = 0;

  if (!GST_CLOCK_TIME_IS_VALID (running) ||
      gst_segment_position_from_running_time_full (&self->segment, GST_FORMAT_TIME, running, &at) != 1)
    return self->segment.start;
  return MIN (at, self->segment.stop);
}

/* The grid before a new stack belongs to the stack that ends; the new
 * one starts no earlier than its own start.  A stack that does not
 * continue the output's times (after a seek without a flush) takes over
 * where it starts in running time, on a grid of its own. */
static void
begin_stack (VOKOutputTiming *self, const GstSegment *segment)
{
  gboolean continues = continues_output (self, segment);

  if (timing (self) && self->is_video)
    give_held_frame (self, continues ? segment->start : handover (self, segment));
  else if (timing (self))
    finish_audio_stack (self, handover (self, segment));
  gst_clear_buffer (&self->held);
  gst_segment_copy_into (segment, &self->segment);
  if (!timing (self) || !continues)
    self->next = NONE;
  else if (self->next != NONE)
    self->next = MAX (self->next, grid_start (self));
}

/* The segment to give for @event's, open at its end; NULL when the one
 * already given goes on. */
static GstEvent *
output_segment (VOKOutputTiming *self, GstEvent *event, const GstSegment *segment)
{
  if (segment->rate < 0.0) {
    self->output_given = FALSE;
    return event;
  }
  if (continues_output (self, segment)) {
    gst_event_unref (event);
    return NULL;
  }
  gst_segment_copy_into (segment, &self->output);
  self->output.stop = GST_CLOCK_TIME_NONE;
  self->output_given = TRUE;
  GstEvent *opened = gst_event_new_segment (&self->output);
  gst_event_set_seqnum (opened, gst_event_get_seqnum (event));
  gst_event_unref (event);
  return opened;
}

static gboolean
read_caps (VOKOutputTiming *self, GstCaps *caps)
{
  GstVideoInfo video;

  self->is_video = gst_structure_has_name (gst_caps_get_structure (caps, 0), "video/x-raw");
  if (self->is_video) {
    self->timed = gst_video_info_from_caps (&video, caps) && GST_VIDEO_INFO_FPS_N (&video) > 0;
    self->fps_n = GST_VIDEO_INFO_FPS_N (&video);
    self->fps_d = GST_VIDEO_INFO_FPS_D (&video);
  } else {
    self->timed = gst_audio_info_from_caps (&self->audio, caps) && GST_AUDIO_INFO_RATE (&self->audio) > 0;
  }
  return self->timed;
}

/* Clips playing alone each announce the output's caps anew, some with a
 * field more (a colorimetry the output's caps leave at its default). */
static gboolean
repeats_caps (VOKOutputTiming *self, GstCaps *caps)
{
  GstCaps *current = gst_pad_get_current_caps (self->srcpad);
  gboolean same = current && gst_caps_is_subset (caps, current);

  gst_clear_caps (&current);
  return same;
}

static gboolean
sink_event (GstPad *pad, GstObject *parent, GstEvent *event)
{
  VOKOutputTiming *self = VOK_OUTPUT_TIMING (parent);

  switch (GST_EVENT_TYPE (event)) {
    case GST_EVENT_CAPS: {
      GstCaps *caps;
      gst_event_parse_caps (event, &caps);
      if (!read_caps (self, caps)) {
        GST_ELEMENT_ERROR (self, CORE, NEGOTIATION, (NULL), ("cannot time %" GST_PTR_FORMAT, caps));
        gst_event_unref (event);
        return FALSE;
      }
      if (repeats_caps (self, caps)) {
        gst_event_unref (event);
        return TRUE;
      }
      break;
    }
    case GST_EVENT_SEGMENT: {
      const GstSegment *segment;
      gst_event_parse_segment (event, &segment);
      if (segment->format != GST_FORMAT_TIME) {
        GST_ELEMENT_ERROR (self, CORE, EVENT, (NULL), ("segment not in time"));
        gst_event_unref (event);
        return FALSE;
      }
      GstSegment laid;
      lay_on_timeline (self, segment, &laid);
      begin_stack (self, &laid);
      event = output_segment (self, event, &laid);
      return event ? gst_pad_event_default (pad, parent, event) : TRUE;
    }
    case GST_EVENT_EOS:
      if (timing (self))
        finish_stack (self);
      break;
    case GST_EVENT_FLUSH_STOP:
      reset (self);
      break;
    default:
      break;
  }
  return gst_pad_event_default (pad, parent, event);
}

static GstFlowReturn
sink_chain (GstPad *pad, GstObject *parent, GstBuffer *buffer)
{
  VOKOutputTiming *self = VOK_OUTPUT_TIMING (parent);

  if (!timing (self) || !GST_BUFFER_PTS_IS_VALID (buffer))
    return gst_pad_push (self->srcpad, buffer);
  buffer = shift_buffer (self, buffer);
  return self->is_video ? chain_video (self, buffer) : chain_audio (self, buffer);
}

/* --- GObject ------------------------------------------------------------ */

static GstStateChangeReturn
vok_output_timing_change_state (GstElement *element, GstStateChange transition)
{
  GstStateChangeReturn ret = GST_ELEMENT_CLASS (vok_output_timing_parent_class)->change_state (element, transition);

  if (transition == GST_STATE_CHANGE_PAUSED_TO_READY)
    reset (VOK_OUTPUT_TIMING (element));
  return ret;
}

static void
vok_output_timing_finalize (GObject *object)
{
  gst_clear_buffer (&VOK_OUTPUT_TIMING (object)->held);
  G_OBJECT_CLASS (vok_output_timing_parent_class)->finalize (object);
}

static void
vok_output_timing_class_init (VOKOutputTimingClass *klass)
{
  GstElementClass *element_class = GST_ELEMENT_CLASS (klass);

  G_OBJECT_CLASS (klass)->finalize = vok_output_timing_finalize;
  element_class->change_state = vok_output_timing_change_state;
  gst_element_class_add_static_pad_template (element_class, &sink_template);
  gst_element_class_add_static_pad_template (element_class, &src_template);
  gst_element_class_set_static_metadata (element_class, "vok output timing", "Generic",
      "Lays a track's output on the timeline's grid of frames and samples", "vok");
}

static void
vok_output_timing_init (VOKOutputTiming *self)
{
  self->sinkpad = gst_pad_new_from_static_template (&sink_template, "sink");
  gst_pad_set_chain_function (self->sinkpad, sink_chain);
  gst_pad_set_event_function (self->sinkpad, sink_event);
  GST_PAD_SET_PROXY_CAPS (self->sinkpad);
  GST_PAD_SET_PROXY_ALLOCATION (self->sinkpad);
  gst_element_add_pad (GST_ELEMENT (self), self->sinkpad);

  self->srcpad = gst_pad_new_from_static_template (&src_template, "src");
  GST_PAD_SET_PROXY_CAPS (self->srcpad);
  gst_element_add_pad (GST_ELEMENT (self), self->srcpad);

  gst_segment_init (&self->segment, GST_FORMAT_TIME);
  gst_segment_init (&self->output, GST_FORMAT_TIME);
  self->next = NONE;
}

GstElement *
_vok_output_timing_new (void)
{
  return GST_ELEMENT (g_object_new (VOK_TYPE_OUTPUT_TIMING, NULL));
}
