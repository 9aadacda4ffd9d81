/* Content that behaves less politely than the test sources, and seeks at
 * other rates: every composition reaches its end or a clear error within a
 * bounded time, and the buffers downstream carry the times they should. */
#include "common.h"

#include <vok/vok.h>

#include <gst/base/gstaggregator.h>
#include <gst/video/video.h>

#include <initializer_list>
#include <vector>
#include <string.h>

/* Far beyond what any case needs even on a loaded machine: only a hang
 * reaches it. */
#define BOUND (30 * GST_SECOND)
#define FRAME (GST_SECOND / 30)

static const gchar *video_caps = "video/x-raw,format=I420,width=64,height=48,framerate=30/1";

/* ---- content ---- */

static gboolean
refuse_seeks (GstPad *pad, GstObject *parent, GstEvent *event)
{
  if (GST_EVENT_TYPE (event) != GST_EVENT_SEEK)
    return gst_pad_event_default (pad, parent, event);
  gst_event_unref (event);
  return FALSE;
}

/* Takes the seek, but plays on past its stop. */
static gboolean
ignore_stops (GstPad *pad, GstObject *parent, GstEvent *event)
{
  gdouble rate;
  GstFormat format;
  GstSeekFlags flags;
  GstSeekType start_type, stop_type;
  gint64 start, stop;
  GstEvent *unbounded;

  if (GST_EVENT_TYPE (event) != GST_EVENT_SEEK)
    return gst_pad_event_default (pad, parent, event);
  gst_event_parse_seek (event, &rate, &format, &flags, &start_type, &start, &stop_type, &stop);
  unbounded = gst_event_new_seek (rate, format, flags, start_type, start, GST_SEEK_TYPE_NONE, -1);
  gst_event_set_seqnum (unbounded, gst_event_get_seqnum (event));
  gst_event_unref (event);
  return gst_pad_event_default (pad, parent, unbounded);
}

/* @element in a bin whose "src" answers upstream events with @upstream. */
static GstElement *
wrapped (GstElement *element, GstPadEventFunction upstream)
{
  GstElement *bin = gst_bin_new (NULL);
  GstPad *pad, *ghost;

  gst_bin_add (GST_BIN (bin), element);
  pad = gst_element_get_static_pad (element, "src");
  ghost = gst_ghost_pad_new ("src", pad);
  gst_object_unref (pad);
  gst_pad_set_event_function (ghost, upstream);
  gst_element_add_pad (bin, ghost);
  return bin;
}

static GstElement *
fakesrc (gint buffers)
{
  GstElement *src = gst_element_factory_make_or_warn ("fakesrc", NULL);

  g_object_set (src, "num-buffers", buffers, "can-activate-pull", TRUE, NULL);
  return src;
}

static GstElement *
videotest (void)
{
  return gst_element_factory_make_or_warn ("videotestsrc", NULL);
}

/* A ruz source of @content over [@start, @start + @duration), playing the
 * content from @start. */
static GstElement *
source_of (const gchar *name, GstElement *content, GstClockTime start, GstClockTime duration)
{
  GstElement *source = gst_element_factory_make_or_warn ("ruzsource", name);
  gboolean ignored;

  g_object_set (source, "start", start, "duration", duration, "inpoint", start, NULL);
  gst_bin_add (GST_BIN (source), content);
  g_signal_emit_by_name (source, "commit", FALSE, &ignored);
  return source;
}

static GstElement *
video_source_of (const gchar *name, GstElement *content, GstClockTime start, GstClockTime duration)
{
  GstElement *source = source_of (name, content, start, duration);
  GstCaps *caps = gst_caps_from_string (video_caps);

  g_object_set (source, "caps", caps, NULL);
  gst_caps_unref (caps);
  return source;
}

static GstElement *
composition_of (GstElement *first, ...)
{
  GstElement *comp = gst_element_factory_make_or_warn ("ruzcomposition", NULL);
  gboolean ret = FALSE;
  va_list args;

  va_start (args, first);
  for (GstElement *child = first; child; child = va_arg (args, GstElement *))
    gst_bin_add (GST_BIN (comp), child);
  va_end (args);
  commit_and_wait (comp, &ret);
  return comp;
}

/* ---- what reaches the sink ---- */

typedef struct {
  GstClockTime stream; /* the buffer's start in stream time */
  GstClockTime running;
} Seen;

typedef struct {
  GstElement *pipeline;
  GstBus *bus;
  GMutex lock;
  GCond cond;
  GstSegment segment; /* under lock, as all below */
  GArray *seen;       /* Seen, in arrival order */
} Watch;

static GstPadProbeReturn
watch_probe (GstPad *pad, GstPadProbeInfo *info, Watch *watch)
{
  g_mutex_lock (&watch->lock);
  if (GST_PAD_PROBE_INFO_TYPE (info) & GST_PAD_PROBE_TYPE_BUFFER) {
    GstBuffer *buffer = GST_PAD_PROBE_INFO_BUFFER (info);
    Seen seen = {gst_segment_to_stream_time (&watch->segment, GST_FORMAT_TIME, GST_BUFFER_PTS (buffer)),
        gst_segment_to_running_time (&watch->segment, GST_FORMAT_TIME, GST_BUFFER_PTS (buffer))};

    /* The sink clips what lies outside the segment. */
    if (gst_segment_clip (&watch->segment, GST_FORMAT_TIME, GST_BUFFER_PTS (buffer),
            GST_BUFFER_PTS (buffer) + GST_BUFFER_DURATION (buffer), NULL, NULL)) {
      g_array_append_val (watch->seen, seen);
      g_cond_broadcast (&watch->cond);
    }
  } else if (GST_EVENT_TYPE (GST_PAD_PROBE_INFO_EVENT (info)) == GST_EVENT_SEGMENT) {
    gst_event_copy_segment (GST_PAD_PROBE_INFO_EVENT (info), &watch->segment);
  } else if (GST_EVENT_TYPE (GST_PAD_PROBE_INFO_EVENT (info)) == GST_EVENT_FLUSH_STOP) {
    g_array_set_size (watch->seen, 0);
  }
  g_mutex_unlock (&watch->lock);
  return GST_PAD_PROBE_OK;
}

/* Takes over @comp and @between, an element linked between it and the
 * sink when not NULL; @sync plays in real time. */
static void
watch_start_through (Watch *watch, GstElement *comp, GstElement *between, gboolean sync)
{
  GstElement *sink = gst_element_factory_make_or_warn ("fakesink", NULL);
  GstPad *pad = gst_element_get_static_pad (sink, "sink");

  g_mutex_init (&watch->lock);
  g_cond_init (&watch->cond);
  gst_segment_init (&watch->segment, GST_FORMAT_TIME);
  watch->seen = g_array_new (FALSE, FALSE, sizeof (Seen));
  watch->pipeline = gst_pipeline_new (NULL);
  watch->bus = gst_element_get_bus (watch->pipeline);
  g_object_set (sink, "sync", sync, NULL);
  gst_bin_add_many (GST_BIN (watch->pipeline), comp, sink, NULL);
  if (between) {
    gst_bin_add (GST_BIN (watch->pipeline), between);
    fail_unless (gst_element_link_many (comp, between, sink, NULL));
  } else {
    fail_unless (gst_element_link (comp, sink));
  }
  gst_pad_add_probe (pad,
      (GstPadProbeType) (GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM |
          GST_PAD_PROBE_TYPE_EVENT_FLUSH),
      (GstPadProbeCallback) watch_probe, watch, NULL);
  gst_object_unref (pad);
}

static void
watch_start (Watch *watch, GstElement *comp, gboolean sync)
{
  watch_start_through (watch, comp, NULL, sync);
}

static void
watch_stop (Watch *watch)
{
  fail_unless (gst_element_set_state (watch->pipeline, GST_STATE_NULL) == GST_STATE_CHANGE_SUCCESS);
  gst_object_unref (watch->bus);
  gst_object_unref (watch->pipeline);
  g_array_unref (watch->seen);
  g_mutex_clear (&watch->lock);
  g_cond_clear (&watch->cond);
}

/* The next of @types, or of an error; a hang fails. */
static GstMessage *
next_message (Watch *watch, GstMessageType types)
{
  GstMessage *message = gst_bus_timed_pop_filtered (watch->bus, BOUND, (GstMessageType) (types | GST_MESSAGE_ERROR));

  fail_unless (message != NULL, "neither the end nor an error came");
  return message;
}

static void
expect_end (Watch *watch, GstMessageType end)
{
  GstMessage *message = next_message (watch, end);

  if (GST_MESSAGE_TYPE (message) == GST_MESSAGE_ERROR) {
    GError *error;
    gchar *debug;

    gst_message_parse_error (message, &error, &debug);
    fail ("error from %s instead of the end: %s (%s)", GST_OBJECT_NAME (GST_MESSAGE_SRC (message)), error->message,
        debug);
  }
  gst_message_unref (message);
}

static void
preroll (Watch *watch)
{
  fail_if (gst_element_set_state (watch->pipeline, GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE);
  expect_end (watch, GST_MESSAGE_ASYNC_DONE);
}

static void
play (Watch *watch)
{
  fail_if (gst_element_set_state (watch->pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE);
}

/* Where videotestsrc at 30 frames a second puts frame @n. */
static GstClockTime
frame_time (guint n)
{
  return gst_util_uint64_scale (n, GST_SECOND, 30);
}

/* A video source of @content over the @count frames from frame @first. */
static GstElement *
video_source_over (GstElement *content, guint first, guint count)
{
  return video_source_of (NULL, content, frame_time (first), frame_time (first + count) - frame_time (first));
}

/* Times divided by a rate may round either way. */
#define assert_near(a, b)                                                                                           \
  G_STMT_START                                                                                                      \
  {                                                                                                                 \
    GstClockTime _a = (a), _b = (b);                                                                                \
    fail_unless (_a + 1 >= _b && _a <= _b + 1, "%" GST_TIME_FORMAT " is not %" GST_TIME_FORMAT, GST_TIME_ARGS (_a), \
        GST_TIME_ARGS (_b));                                                                                        \
  }                                                                                                                 \
  G_STMT_END

static const Seen *
seen_at (Watch *watch, guint i)
{
  return &g_array_index (watch->seen, Seen, i);
}

/* ---- the table of misbehaving content ---- */

typedef struct {
  const gchar *name;
  GstElement *(*make) (void);
  const gchar *error_names; /* text the error must hold; NULL: ends */
  guint frames;             /* buffers reaching the sink; 0: any */
  GstClockTime stop;        /* no buffer starts at or after it; 0: unchecked */
} Misbehaving;

/* The content would have to skip its first 5 s. */
static GstElement *
refuser_at (GstClockTime start)
{
  GstElement *refuser = video_source_of ("refuser", wrapped (videotest (), refuse_seeks), start, GST_SECOND);
  gboolean ignored;

  g_object_set (refuser, "inpoint", start + 5 * GST_SECOND, NULL);
  g_signal_emit_by_name (refuser, "commit", FALSE, &ignored);
  return refuser;
}

static GstElement *
refusing_seeks (void)
{
  return composition_of (refuser_at (0), NULL);
}

/* The refusal comes while the first stack plays, and is not lost. */
static GstElement *
refusing_seeks_second (void)
{
  return composition_of (video_source_of ("first", videotest (), 0, GST_SECOND), refuser_at (GST_SECOND), NULL);
}

/* fakesrc refuses every seek; where the content starts anyway, it plays. */

static GstElement *
never_negotiating (void)
{
  return composition_of (source_of ("capsless", fakesrc (10), 0, GST_SECOND), NULL);
}

/* The first stack ends before it sent anything; the second plays. */
static GstElement *
ending_at_once (void)
{
  return composition_of (source_of ("empty", fakesrc (0), 0, GST_SECOND),
      video_source_of ("second", videotest (), GST_SECOND, GST_SECOND), NULL);
}

/* Between two stacks, an empty one (from its content's start, which
 * fakesrc needs) ends while the first plays. */
static GstElement *
ending_between (void)
{
  GstElement *empty = source_of ("empty", fakesrc (0), GST_SECOND, GST_SECOND);
  gboolean ignored;

  g_object_set (empty, "inpoint", (guint64) 0, NULL);
  g_signal_emit_by_name (empty, "commit", FALSE, &ignored);
  return composition_of (video_source_of ("first", videotest (), 0, GST_SECOND), empty,
      video_source_of ("third", videotest (), 2 * GST_SECOND, GST_SECOND), NULL);
}

static GstElement *
ending_alone (void)
{
  return composition_of (source_of ("empty", fakesrc (0), 0, GST_SECOND), NULL);
}

/* Under a mixer, content taking seeks but ending before its first segment
 * leaves the mixer nothing to time its own end by. */
static GstElement *
ending_at_once_mixed (void)
{
  GstElement *empty = videotest ();

  g_object_set (empty, "num-buffers", 0, NULL);
  return composition_of (new_operation ("mixer", "compositor", 0, 2 * GST_SECOND, 0),
      video_source_of ("empty", empty, 0, GST_SECOND), video_source_of ("second", videotest (), GST_SECOND, GST_SECOND),
      NULL);
}

static GstElement *
ignoring_stops (void)
{
  return composition_of (video_source_of ("first", wrapped (videotest (), ignore_stops), 0, GST_SECOND),
      video_source_of ("second", wrapped (videotest (), ignore_stops), GST_SECOND, GST_SECOND), NULL);
}

static GstElement *
inactive_last (void)
{
  GstElement *last = video_source_of ("last", videotest (), GST_SECOND, GST_SECOND);
  gboolean ignored;

  g_object_set (last, "active", FALSE, NULL);
  g_signal_emit_by_name (last, "commit", FALSE, &ignored);
  return composition_of (video_source_of ("first", videotest (), 0, GST_SECOND), last, NULL);
}

static GstElement *
at_priority (GstElement *source, guint priority)
{
  gboolean ignored;

  g_object_set (source, "priority", priority, NULL);
  g_signal_emit_by_name (source, "commit", FALSE, &ignored);
  return source;
}

/* @source below a mixer of priority 0. */
static GstElement *
under_mixer (GstElement *source)
{
  return at_priority (source, 1);
}

/* A source below every other one under a mixer, from 0 for @duration: the
 * mixer never runs out of input at a cut. */
static GstElement *
bottom (GstClockTime duration)
{
  return at_priority (video_source_of ("bottom", videotest (), 0, duration), 2);
}

/* Under one mixer over the cut, the content entering there refuses its
 * own seek. */
static GstElement *
refusing_seeks_entering_mixer (void)
{
  return composition_of (new_operation ("mixer", "compositor", 0, 2 * GST_SECOND, 0),
      under_mixer (video_source_of ("first", videotest (), 0, GST_SECOND)), under_mixer (refuser_at (GST_SECOND)),
      bottom (2 * GST_SECOND), NULL);
}

static GstElement *
ignoring_stops_under_mixer (void)
{
  return composition_of (new_operation ("mixer", "compositor", 0, 2 * GST_SECOND, 0),
      under_mixer (video_source_of ("first", wrapped (videotest (), ignore_stops), 0, GST_SECOND)),
      under_mixer (video_source_of ("second", wrapped (videotest (), ignore_stops), GST_SECOND, GST_SECOND)),
      bottom (2 * GST_SECOND), NULL);
}

/* Content entering a mixer at a cut ends at once; the mixer mixes on
 * with what comes next. */
static GstElement *
ending_at_once_entering_mixer (void)
{
  GstElement *empty = videotest ();

  g_object_set (empty, "num-buffers", 0, NULL);
  return composition_of (new_operation ("mixer", "compositor", 0, 3 * GST_SECOND, 0),
      under_mixer (video_source_of ("first", videotest (), 0, GST_SECOND)),
      under_mixer (video_source_of ("empty", empty, GST_SECOND, GST_SECOND)),
      under_mixer (video_source_of ("third", videotest (), 2 * GST_SECOND, GST_SECOND)), bottom (3 * GST_SECOND), NULL);
}

/* Stacks under one mixer, then a source alone, which is prepared while
 * the mixer plays. */
static GstElement *
mixed_then_alone (void)
{
  return composition_of (new_operation ("mixer", "compositor", 0, 2 * GST_SECOND, 0),
      under_mixer (video_source_of ("first", videotest (), 0, GST_SECOND)),
      under_mixer (video_source_of ("second", videotest (), GST_SECOND, GST_SECOND)), bottom (2 * GST_SECOND),
      video_source_of ("third", videotest (), 2 * GST_SECOND, GST_SECOND), NULL);
}

static const Misbehaving misbehaving[] = {
    {"refusing seeks", refusing_seeks, "\"refuser\"", 0, 0},
    {"refusing seeks, second", refusing_seeks_second, "\"refuser\"", 0, 0},
    {"never sending caps", never_negotiating, NULL, 10, 0},
    {"ending at once", ending_at_once, NULL, 30, 2 * GST_SECOND},
    {"ending at once, alone", ending_alone, NULL, 0, 0},
    {"ending at once, between", ending_between, NULL, 60, 3 * GST_SECOND},
    {"ending at once, mixed", ending_at_once_mixed, NULL, 30, 2 * GST_SECOND},
    {"ignoring the stop", ignoring_stops, NULL, 60, 2 * GST_SECOND},
    {"inactive last child", inactive_last, NULL, 30, GST_SECOND},
    {"refusing seeks, entering a mixer", refusing_seeks_entering_mixer, "\"refuser\"", 0, 0},
    {"ignoring the stop, under a mixer", ignoring_stops_under_mixer, NULL, 60, 2 * GST_SECOND},
    {"ending at once, entering a mixer", ending_at_once_entering_mixer, NULL, 90, 3 * GST_SECOND},
    {"a mixer's stacks, then a source alone", mixed_then_alone, NULL, 90, 3 * GST_SECOND},
};

GST_START_TEST (test_misbehaving_content)
{
  const Misbehaving *m = &misbehaving[__i__];
  Watch watch;

  vok_init ();
  GST_INFO ("content %s", m->name);
  watch_start (&watch, m->make (), FALSE);
  play (&watch);
  if (m->error_names) {
    GstMessage *message = next_message (&watch, GST_MESSAGE_EOS);
    GError *error;

    fail_unless (GST_MESSAGE_TYPE (message) == GST_MESSAGE_ERROR, "%s: no error", m->name);
    gst_message_parse_error (message, &error, NULL);
    fail_unless (strstr (error->message, m->error_names) != NULL, "%s: the error \"%s\" does not name %s", m->name,
        error->message, m->error_names);
    g_error_free (error);
    gst_message_unref (message);
  } else {
    expect_end (&watch, GST_MESSAGE_EOS);
  }

  g_mutex_lock (&watch.lock);
  if (m->frames)
    assert_equals_int (watch.seen->len, m->frames);
  for (guint i = 0; m->stop && i < watch.seen->len; i++)
    fail_unless (seen_at (&watch, i)->stream < m->stop, "%s: a buffer at %" GST_TIME_FORMAT, m->name,
        GST_TIME_ARGS (seen_at (&watch, i)->stream));
  g_mutex_unlock (&watch.lock);
  watch_stop (&watch);
  vok_deinit ();
}

GST_END_TEST;

/* A nested composition restacks while the outer one plays: downstream
 * time goes on without a jump, although the inner content now plays from
 * another in-point. */
GST_START_TEST (test_nested_restack_while_playing)
{
  GstElement *inner_source = video_source_of ("inner-source", videotest (), 0, GST_SECOND);
  GstElement *inner = composition_of (inner_source, NULL);
  GstElement *outer;
  gboolean ret = FALSE;
  Watch watch;

  vok_init ();
  outer = composition_of (source_of ("nested", inner, 0, GST_SECOND), NULL);
  watch_start (&watch, outer, TRUE);
  play (&watch);

  g_mutex_lock (&watch.lock);
  while (watch.seen->len < 5)
    fail_unless (g_cond_wait_until (&watch.cond, &watch.lock, g_get_monotonic_time () + BOUND / GST_USECOND));
  g_mutex_unlock (&watch.lock);
  g_object_set (inner_source, "inpoint", 20 * GST_SECOND, NULL);
  commit_and_wait (inner, &ret);
  fail_unless (ret);
  expect_end (&watch, GST_MESSAGE_EOS);

  g_mutex_lock (&watch.lock);
  for (guint i = 1; i < watch.seen->len; i++) {
    GstClockTime before = seen_at (&watch, i - 1)->running;
    GstClockTime after = seen_at (&watch, i)->running;

    fail_unless (GST_CLOCK_TIME_IS_VALID (after) && after >= before && after - before <= 2 * FRAME,
        "running time jumps from %" GST_TIME_FORMAT " to %" GST_TIME_FORMAT, GST_TIME_ARGS (before),
        GST_TIME_ARGS (after));
    fail_unless (seen_at (&watch, i)->stream < GST_SECOND);
  }
  g_mutex_unlock (&watch.lock);
  watch_stop (&watch);
  vok_deinit ();
}

GST_END_TEST;

/* ---- a commit while the pipeline goes to PLAYING ---- */

/* Holds the thread that sets the sink to PLAYING, so that the pipeline is
 * still changing its state; and the sink's data: from its third buffer
 * until a flush, so that the stacks cannot end meanwhile, then after the
 * flush until released. */
typedef struct {
  GstElement *pipeline;
  GstElement *sink;
  GstElement *comp;
  GMutex lock;
  GCond cond;
  gboolean sink_playing;     /* under lock, as all below */
  gboolean go_on;            /* the held state change may go on */
  gboolean pipeline_playing; /* the pipeline posted its change to PLAYING */
  guint buffers;             /* before the flush */
  gboolean flushed;
  gboolean data_released;
  gboolean committed;
} PlayingHold;

static void
wait_for (PlayingHold *hold, const gboolean *until_set)
{
  while (!*until_set)
    fail_unless (g_cond_wait_until (&hold->cond, &hold->lock, g_get_monotonic_time () + BOUND / GST_USECOND));
}

static GstBusSyncReply
hold_going_to_playing (GstBus *bus, GstMessage *message, PlayingHold *hold)
{
  GstState state;

  if (GST_MESSAGE_TYPE (message) != GST_MESSAGE_STATE_CHANGED)
    return GST_BUS_PASS;
  gst_message_parse_state_changed (message, NULL, &state, NULL);
  if (state != GST_STATE_PLAYING)
    return GST_BUS_PASS;
  g_mutex_lock (&hold->lock);
  if (GST_MESSAGE_SRC (message) == GST_OBJECT (hold->sink) && !hold->sink_playing) {
    hold->sink_playing = TRUE;
    g_cond_broadcast (&hold->cond);
    wait_for (hold, &hold->go_on);
  } else if (GST_MESSAGE_SRC (message) == GST_OBJECT (hold->pipeline)) {
    hold->pipeline_playing = TRUE;
    g_cond_broadcast (&hold->cond);
  }
  g_mutex_unlock (&hold->lock);
  return GST_BUS_PASS;
}

static GstPadProbeReturn
hold_data (GstPad *pad, GstPadProbeInfo *info, PlayingHold *hold)
{
  g_mutex_lock (&hold->lock);
  if (GST_PAD_PROBE_INFO_TYPE (info) & GST_PAD_PROBE_TYPE_EVENT_FLUSH) {
    hold->flushed = TRUE;
    g_cond_broadcast (&hold->cond);
  } else if (hold->flushed) {
    wait_for (hold, &hold->data_released);
  } else if (++hold->buffers > 2) {
    wait_for (hold, &hold->flushed);
  }
  g_mutex_unlock (&hold->lock);
  return GST_PAD_PROBE_OK;
}

static gpointer
commit_elsewhere (PlayingHold *hold)
{
  gboolean ret = FALSE;

  g_signal_emit_by_name (hold->comp, "commit", TRUE, &ret);
  g_mutex_lock (&hold->lock);
  hold->committed = TRUE;
  g_cond_broadcast (&hold->cond);
  g_mutex_unlock (&hold->lock);
  return GINT_TO_POINTER (ret);
}

/* The sink plays before its pipeline has finished going to PLAYING.  A
 * commit meanwhile that restarts the stacks flushes the sink, which
 * prerolls again only once the pipeline's change is over: it still plays
 * to the end. */
GST_START_TEST (test_commit_while_going_to_playing)
{
  GstElement *first = video_source_over (videotest (), 0, 10);
  GstElement *second = video_source_over (videotest (), 10, 10);
  PlayingHold hold = {};
  Watch watch;

  vok_init ();
  hold.comp = composition_of (first, second, NULL);
  watch_start (&watch, hold.comp, TRUE);
  GstPad *src = gst_element_get_static_pad (hold.comp, "src");
  GstPad *sinkpad = gst_pad_get_peer (src);
  hold.pipeline = watch.pipeline;
  hold.sink = GST_ELEMENT (GST_OBJECT_PARENT (sinkpad));
  g_mutex_init (&hold.lock);
  g_cond_init (&hold.cond);
  gst_bus_set_sync_handler (watch.bus, (GstBusSyncHandler) hold_going_to_playing, &hold, NULL);
  gst_pad_add_probe (sinkpad, (GstPadProbeType) (GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_EVENT_FLUSH),
      (GstPadProbeCallback) hold_data, &hold, NULL);
  play (&watch);

  g_mutex_lock (&hold.lock);
  wait_for (&hold, &hold.sink_playing);
  g_mutex_unlock (&hold.lock);
  /* The playing stack changes: the stacks restart. */
  g_object_set (first, "duration", frame_time (5), NULL);
  g_object_set (second, "start", frame_time (5), "inpoint", frame_time (5), NULL);
  GThread *committer = g_thread_new ("committer", (GThreadFunc) commit_elsewhere, &hold);
  g_mutex_lock (&hold.lock);
  /* The commit either flushes at once or waits for the pipeline's change;
   * only the first can show a sink left paused, so it gets its chance. */
  gint64 grace = g_get_monotonic_time () + G_USEC_PER_SEC;
  while (!hold.committed && g_cond_wait_until (&hold.cond, &hold.lock, grace))
    ;
  hold.go_on = TRUE;
  g_cond_broadcast (&hold.cond);
  wait_for (&hold, &hold.pipeline_playing);
  hold.data_released = TRUE;
  g_cond_broadcast (&hold.cond);
  g_mutex_unlock (&hold.lock);
  fail_unless (g_thread_join (committer));
  expect_end (&watch, GST_MESSAGE_EOS);

  /* From where the flush came, every frame to the end. */
  g_mutex_lock (&watch.lock);
  fail_unless (watch.seen->len > 0);
  guint from = gst_util_uint64_scale_round (seen_at (&watch, 0)->stream, 30, GST_SECOND);
  assert_equals_int (watch.seen->len, 15 - from);
  for (guint i = 0; i < watch.seen->len; i++)
    assert_equals_uint64 (seen_at (&watch, i)->stream, frame_time (from + i));
  g_mutex_unlock (&watch.lock);
  gst_bus_set_sync_handler (watch.bus, NULL, NULL, NULL);
  gst_object_unref (sinkpad);
  gst_object_unref (src);
  watch_stop (&watch);
  g_mutex_clear (&hold.lock);
  g_cond_clear (&hold.cond);
  vok_deinit ();
}

GST_END_TEST;

/* ---- seeks at other rates ---- */

/* Two stacks back to back, [0, 1 s) and [1 s, 2 s). */
static GstElement *
two_stacks (void)
{
  return composition_of (video_source_of ("first", videotest (), 0, GST_SECOND),
      video_source_of ("second", videotest (), GST_SECOND, GST_SECOND), NULL);
}

static void
seek (Watch *watch, gdouble rate, GstSeekFlags flags, GstClockTime start, GstClockTime stop)
{
  fail_unless (gst_element_seek (watch->pipeline, rate, GST_FORMAT_TIME, flags, GST_SEEK_TYPE_SET, start,
      GST_SEEK_TYPE_SET, stop));
}

#define TRICK_FLUSH ((GstSeekFlags) (GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_TRICKMODE))
#define ACCURATE_FLUSH ((GstSeekFlags) (GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE))
#define KEY_FLUSH ((GstSeekFlags) (GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_KEY_UNIT | GST_SEEK_FLAG_TRICKMODE_KEY_UNITS))

typedef struct {
  gdouble rate;
} RateCase;

static const RateCase rates[] = {{2.0}, {-1.0}, {-2.0}, {0.5}};

/* Across the stacks' border, every frame of [0.5 s, 1.5 s) arrives once,
 * in the playing direction, its running time counting from the seek at
 * the rate. */
GST_START_TEST (test_seek_at_rate)
{
  gdouble rate = rates[__i__].rate;
  const GstClockTime start = GST_SECOND / 2, stop = 3 * GST_SECOND / 2;
  Watch watch;

  vok_init ();
  watch_start (&watch, two_stacks (), FALSE);
  preroll (&watch);
  seek (&watch, rate, (GstSeekFlags) (GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE), start, stop);
  play (&watch);
  expect_end (&watch, GST_MESSAGE_EOS);

  g_mutex_lock (&watch.lock);
  assert_equals_int (watch.seen->len, 30);
  for (guint i = 0; i < watch.seen->len; i++) {
    const Seen *seen = seen_at (&watch, i);
    GstClockTime from_seek;

    assert_equals_uint64 (seen->stream, frame_time (rate > 0 ? 15 + i : 44 - i));
    from_seek = rate > 0 ? seen->stream - start : stop - seen->stream;
    assert_near (seen->running, (GstClockTime) (from_seek / ABS (rate)));
  }
  g_mutex_unlock (&watch.lock);
  watch_stop (&watch);
  vok_deinit ();
}

GST_END_TEST;

/* Holds the mixer's thread on its way through one input's first events,
 * as a loaded machine may, until the stack's seek flushed the mixer: that
 * input's segment from before the seek then meets the mixer after the seek
 * set its rate.  The holding event goes in once the other input sent its
 * first data, which needs the mixer's thread for its allocation query. */
typedef struct {
  GMutex lock;
  GCond cond;
  gboolean armed;    /* under lock, as all below */
  guint held_starts; /* stream-starts of each input: one per stack */
  guint other_starts;
  guint other_spoke_in; /* the other input's start of its last data since armed */
  gboolean other_spoke; /* ... which is the held input's current start */
  gboolean injected;    /* the holding event went in */
  gboolean flushed;     /* the mixer flushed since */
} MixerHold;

static void
wait_hold (MixerHold *hold, const gboolean *until_set)
{
  gint64 until = g_get_monotonic_time () + BOUND / GST_USECOND;

  while (!*until_set && g_cond_wait_until (&hold->cond, &hold->lock, until))
    ;
}

/* Each start of an input begins with its stream-start; the other input's
 * data counts only once it is of the held input's stack, whichever of the
 * two starts first. */
static void
update_other_spoke (MixerHold *hold)
{
  hold->other_spoke = hold->other_spoke_in && hold->other_spoke_in == hold->held_starts;
  g_cond_broadcast (&hold->cond);
}

static GstPadProbeReturn
other_spoke (GstPad *pad, GstPadProbeInfo *info, MixerHold *hold)
{
  g_mutex_lock (&hold->lock);
  if (GST_PAD_PROBE_INFO_TYPE (info) & GST_PAD_PROBE_TYPE_BUFFER) {
    if (hold->armed)
      hold->other_spoke_in = hold->other_starts;
  } else if (GST_EVENT_TYPE (GST_PAD_PROBE_INFO_EVENT (info)) == GST_EVENT_STREAM_START) {
    hold->other_starts++;
  }
  update_other_spoke (hold);
  g_mutex_unlock (&hold->lock);
  return GST_PAD_PROBE_OK;
}

/* Only a segment from before the stack's seek (still at rate 1.0) is sure
 * to be followed by the flush that lets the mixer go. */
static GstPadProbeReturn
inject_hold (GstPad *pad, GstPadProbeInfo *info, MixerHold *hold)
{
  GstEvent *event = GST_PAD_PROBE_INFO_EVENT (info);
  const GstSegment *segment;
  gboolean inject;

  if (GST_EVENT_TYPE (event) == GST_EVENT_STREAM_START) {
    g_mutex_lock (&hold->lock);
    hold->held_starts++;
    update_other_spoke (hold);
    g_mutex_unlock (&hold->lock);
  }
  if (GST_EVENT_TYPE (event) != GST_EVENT_SEGMENT)
    return GST_PAD_PROBE_OK;
  gst_event_parse_segment (event, &segment);
  g_mutex_lock (&hold->lock);
  inject = hold->armed && !hold->injected && segment->rate == 1.0;
  if (inject)
    wait_hold (hold, &hold->other_spoke);
  hold->injected |= inject;
  g_mutex_unlock (&hold->lock);
  if (inject) {
    GstPad *src = gst_element_get_static_pad (GST_PAD_PARENT (pad), "src");

    gst_pad_push_event (src, gst_event_new_custom (GST_EVENT_CUSTOM_DOWNSTREAM, gst_structure_new_empty ("test-hold")));
    gst_object_unref (src);
  }
  return GST_PAD_PROBE_OK;
}

static GstPadProbeReturn
hold_mixer (GstPad *pad, GstPadProbeInfo *info, MixerHold *hold)
{
  GstEvent *event = GST_PAD_PROBE_INFO_EVENT (info);
  GstPadProbeReturn ret = GST_PAD_PROBE_OK;

  g_mutex_lock (&hold->lock);
  if (GST_EVENT_TYPE (event) == GST_EVENT_FLUSH_START && hold->injected) {
    hold->flushed = TRUE;
    g_cond_broadcast (&hold->cond);
  } else if (gst_event_has_name (event, "test-hold")) {
    wait_hold (hold, &hold->flushed);
    ret = GST_PAD_PROBE_DROP;
  }
  g_mutex_unlock (&hold->lock);
  return ret;
}

static GstElement *
held_audio_source (MixerHold *hold)
{
  GstElement *bin = gst_parse_bin_from_description ("audiotestsrc ! identity name=entry", TRUE, NULL);
  GstElement *entry = gst_bin_get_by_name (GST_BIN (bin), "entry");
  GstPad *sink = gst_element_get_static_pad (entry, "sink");

  gst_pad_add_probe (sink, GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, (GstPadProbeCallback) inject_hold, hold, NULL);
  gst_object_unref (sink);
  gst_object_unref (entry);
  return source_of ("held", bin, 0, GST_SECOND);
}

static GstElement *
other_audio_source (MixerHold *hold)
{
  GstElement *source = audiotest_bin_src ("other", 0, GST_SECOND, 2, FALSE);
  GstPad *src = gst_element_get_static_pad (source, "src");

  gst_pad_add_probe (src, (GstPadProbeType) (GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM),
      (GstPadProbeCallback) other_spoke, hold, NULL);
  gst_object_unref (src);
  return source;
}

/* Audio under a mixer, whose sources start at rate 1.0 before the stack's
 * seek gives them its own: each flushing seek at another rate prerolls
 * (audiomixer refusing an input's segment for its rate makes a critical),
 * and playing, downstream gets exactly the seek's span, in order, at its
 * rate. */
GST_START_TEST (test_seek_rates_under_audio_mixer)
{
  static const gdouble mixed_rates[] = {2.0, 0.5};
  const GstClockTime start = GST_SECOND / 4, stop = 3 * GST_SECOND / 4, piece = GST_SECOND / 100;

  vok_init ();
  for (gdouble rate : mixed_rates) {
    MixerHold hold = {};
    GstElement *mixer = new_operation ("mixer", "audiomixer", 0, GST_SECOND, 0);
    GstPad *mixer_src = gst_element_get_static_pad (GST_ELEMENT (GST_BIN_CHILDREN (mixer)->data), "src");
    Watch watch;

    g_mutex_init (&hold.lock);
    g_cond_init (&hold.cond);
    gst_pad_add_probe (mixer_src,
        (GstPadProbeType) (GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM | GST_PAD_PROBE_TYPE_EVENT_FLUSH),
        (GstPadProbeCallback) hold_mixer, &hold, NULL);
    gst_object_unref (mixer_src);
    watch_start (&watch, composition_of (mixer, held_audio_source (&hold), other_audio_source (&hold), NULL), FALSE);
    preroll (&watch);
    g_mutex_lock (&hold.lock);
    hold.armed = TRUE;
    g_mutex_unlock (&hold.lock);
    for (guint i = 0; i < 4; i++) {
      seek (&watch, rate, ACCURATE_FLUSH, start + i * piece, stop);
      expect_end (&watch, GST_MESSAGE_ASYNC_DONE);
    }
    g_mutex_lock (&hold.lock);
    fail_unless (hold.flushed, "the mixer was never held");
    g_mutex_unlock (&hold.lock);
    seek (&watch, rate, ACCURATE_FLUSH, start, stop);
    play (&watch);
    expect_end (&watch, GST_MESSAGE_EOS);

    g_mutex_lock (&watch.lock);
    assert_equals_int (watch.seen->len, (stop - start) / piece);
    for (guint i = 0; i < watch.seen->len; i++) {
      assert_equals_uint64 (seen_at (&watch, i)->stream, start + i * piece);
      assert_near (seen_at (&watch, i)->running, (GstClockTime) (i * piece / rate));
    }
    g_mutex_unlock (&watch.lock);
    watch_stop (&watch);
    g_mutex_clear (&hold.lock);
    g_cond_clear (&hold.cond);
  }
  vok_deinit ();
}

GST_END_TEST;

/* A segment seek ends in SEGMENT_DONE; looping with non-flushing segment
 * seeks plays the span again, downstream running time going on. */
GST_START_TEST (test_segment_seeks_loop)
{
  const GstClockTime start = GST_SECOND / 2, stop = 3 * GST_SECOND / 2;
  GstMessage *message;
  GstFormat format;
  gint64 position;
  Watch watch;

  vok_init ();
  watch_start (&watch, two_stacks (), FALSE);
  preroll (&watch);
  seek (&watch, 1.0, (GstSeekFlags) (GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE | GST_SEEK_FLAG_SEGMENT), start,
      stop);
  play (&watch);
  for (int pass = 0; pass < 2; pass++) {
    message = next_message (&watch, GST_MESSAGE_SEGMENT_DONE);
    fail_unless (GST_MESSAGE_TYPE (message) == GST_MESSAGE_SEGMENT_DONE);
    gst_message_parse_segment_done (message, &format, &position);
    assert_equals_uint64 (position, stop);
    gst_message_unref (message);
    if (pass == 0)
      seek (&watch, 1.0, (GstSeekFlags) (GST_SEEK_FLAG_ACCURATE | GST_SEEK_FLAG_SEGMENT), start, stop);
  }

  g_mutex_lock (&watch.lock);
  assert_equals_int (watch.seen->len, 60);
  for (guint i = 0; i < watch.seen->len; i++) {
    GstClockTime stream = frame_time (15 + i % 30);

    assert_equals_uint64 (seen_at (&watch, i)->stream, stream);
    assert_near (seen_at (&watch, i)->running, (i / 30) * (stop - start) + stream - start);
  }
  g_mutex_unlock (&watch.lock);
  watch_stop (&watch);
  vok_deinit ();
}

GST_END_TEST;

/* A non-flushing seek while playing: the data sent plays out, the stack
 * switches at its next data and downstream running time goes on. */
GST_START_TEST (test_non_flushing_seek_while_playing)
{
  const GstClockTime target = 3 * GST_SECOND / 2;
  guint before, total;
  Watch watch;

  vok_init ();
  watch_start (&watch, two_stacks (), TRUE);
  play (&watch);
  g_mutex_lock (&watch.lock);
  while (watch.seen->len < 5)
    fail_unless (g_cond_wait_until (&watch.cond, &watch.lock, g_get_monotonic_time () + BOUND / GST_USECOND));
  g_mutex_unlock (&watch.lock);
  fail_unless (gst_element_seek (watch.pipeline, 1.0, GST_FORMAT_TIME, GST_SEEK_FLAG_ACCURATE, GST_SEEK_TYPE_SET,
      target, GST_SEEK_TYPE_NONE, -1));
  expect_end (&watch, GST_MESSAGE_EOS);

  g_mutex_lock (&watch.lock);
  total = watch.seen->len;
  fail_unless (total > 15);
  before = total - 15;
  for (guint i = 0; i < total; i++) {
    const Seen *seen = seen_at (&watch, i);

    if (i < before)
      fail_unless (seen->stream < target);
    else
      assert_equals_uint64 (seen->stream, frame_time (45 + i - before));
    if (i > 0)
      fail_unless (seen->running > seen_at (&watch, i - 1)->running &&
              seen->running - seen_at (&watch, i - 1)->running <= 2 * FRAME,
          "running time jumps at %u", i);
  }
  g_mutex_unlock (&watch.lock);
  watch_stop (&watch);
  vok_deinit ();
}

GST_END_TEST;

/* Seeks one after the other while playing, each taken as soon as the one
 * before showed its first frame (or at once), at several rates and with
 * the flags players use. */
typedef struct {
  gdouble rate;
  GstSeekFlags flags;
  GstClockTime start, stop;
  gint first_frame; /* the first frame shown; -1: seek on at once */
} RapidSeek;

static const RapidSeek rapid_seeks[] = {
    {1.0, GST_SEEK_FLAG_FLUSH, GST_SECOND / 2, GST_CLOCK_TIME_NONE, 15},
    {2.0, ACCURATE_FLUSH, 6 * GST_SECOND / 5, GST_CLOCK_TIME_NONE, 36},
    {-1.0, ACCURATE_FLUSH, 0, 3 * GST_SECOND / 2, 44},
    {0.5, KEY_FLUSH, GST_SECOND / 10, GST_CLOCK_TIME_NONE, 3},
    {1.0, ACCURATE_FLUSH, GST_SECOND / 5, GST_CLOCK_TIME_NONE, -1},
    {1.1, TRICK_FLUSH, 19 * GST_SECOND / 10, GST_CLOCK_TIME_NONE, 57},
    {-2.0, (GstSeekFlags) (TRICK_FLUSH | GST_SEEK_FLAG_TRICKMODE_NO_AUDIO), 0, 9 * GST_SECOND / 10, 26},
    {-1.0, ACCURATE_FLUSH, 0, GST_SECOND, -1},
    {1.0, (GstSeekFlags) (ACCURATE_FLUSH | GST_SEEK_FLAG_SEGMENT), 3 * GST_SECOND / 10, GST_CLOCK_TIME_NONE, 9},
    {1.0, ACCURATE_FLUSH, 0, GST_CLOCK_TIME_NONE, 0},
};

/* The first frame after the last flush. */
static GstClockTime
first_frame_seen (Watch *watch)
{
  GstClockTime stream;

  g_mutex_lock (&watch->lock);
  while (watch->seen->len == 0)
    fail_unless (g_cond_wait_until (&watch->cond, &watch->lock, g_get_monotonic_time () + BOUND / GST_USECOND),
        "nothing played after a seek");
  stream = seen_at (watch, 0)->stream;
  g_mutex_unlock (&watch->lock);
  return stream;
}

/* Every seek is taken and shows its first frame; a rate change without a
 * flush (an instant rate change) is refused, since the stacks' seeks must
 * run again, and playing goes on; the pipeline then stops at once. */
GST_START_TEST (test_rapid_seeks_while_playing)
{
  Watch watch;

  vok_init ();
  watch_start (&watch, two_stacks (), TRUE);
  play (&watch);
  first_frame_seen (&watch);
  for (guint i = 0; i < G_N_ELEMENTS (rapid_seeks); i++) {
    const RapidSeek *r = &rapid_seeks[i];

    fail_unless (gst_element_seek (watch.pipeline, r->rate, GST_FORMAT_TIME, r->flags, GST_SEEK_TYPE_SET, r->start,
                     GST_CLOCK_TIME_IS_VALID (r->stop) ? GST_SEEK_TYPE_SET : GST_SEEK_TYPE_NONE, r->stop),
        "seek %u refused", i);
    if (r->first_frame >= 0)
      assert_equals_uint64 (first_frame_seen (&watch), frame_time (r->first_frame));
  }
  fail_if (gst_element_seek (watch.pipeline, 2.0, GST_FORMAT_TIME, GST_SEEK_FLAG_INSTANT_RATE_CHANGE,
      GST_SEEK_TYPE_NONE, -1, GST_SEEK_TYPE_NONE, -1));
  expect_end (&watch, GST_MESSAGE_EOS);
  watch_stop (&watch);
  vok_deinit ();
}

GST_END_TEST;

/* Paused, the composition runs ahead into a queue until it is full, and
 * switches stacks on the way: the new stack's mixer then waits downstream
 * with a query while the composition seeks it.  A seek (flushing or not)
 * and stopping must not wait for that mixer for ever. */
GST_START_TEST (test_seeks_while_paused_behind_a_queue)
{
  for (guint round = 0; round < 10; round++) {
    GstElement *mixer = new_operation ("mixer", "compositor", 0, GST_SECOND, 0);
    GstElement *queue = gst_element_factory_make_or_warn ("queue", NULL);
    GstElement *comp;
    Watch watch;

    vok_init ();
    comp = composition_of (mixer, source_of (NULL, videotest (), 0, 2 * FRAME),
        source_of (NULL, videotest (), 2 * FRAME, 2 * FRAME),
        source_of (NULL, videotest (), 4 * FRAME, GST_SECOND - 4 * FRAME), NULL);
    g_object_set (queue, "max-size-buffers", 1, "max-size-time", (guint64) 0, "max-size-bytes", 0, NULL);
    watch_start_through (&watch, comp, queue, TRUE);
    preroll (&watch);
    seek (&watch, 1.0, ACCURATE_FLUSH, 0, GST_CLOCK_TIME_NONE);
    expect_end (&watch, GST_MESSAGE_ASYNC_DONE);
    fail_unless (gst_element_seek (watch.pipeline, 1.0, GST_FORMAT_TIME, GST_SEEK_FLAG_ACCURATE, GST_SEEK_TYPE_SET,
        FRAME, GST_SEEK_TYPE_NONE, -1));
    seek (&watch, -1.0, ACCURATE_FLUSH, 0, GST_SECOND / 2);
    expect_end (&watch, GST_MESSAGE_ASYNC_DONE);
    watch_stop (&watch);
    vok_deinit ();
  }
}

GST_END_TEST;

/* A mixer that passes its first input on and holds its first armed
 * allocation query until its output stops or its inputs flush: after a
 * flush the querying thread, woken by it, may have freed the query by the
 * time the mixer answers it. */
typedef struct {
  GstAggregator parent;
  GMutex lock;
  GCond cond;
  gboolean armed;            /* under lock, as all below */
  gboolean holding;          /* a query is held */
  gboolean stopped;          /* the output stopped since */
  gboolean flushed;          /* an input flushed while a query was held */
  gboolean answered_flushed; /* the held query was answered after that */
} HoldingMixer;

typedef GstAggregatorClass HoldingMixerClass;

G_DEFINE_TYPE (HoldingMixer, holding_mixer, GST_TYPE_AGGREGATOR)

static GstStaticPadTemplate holding_sink = GST_STATIC_PAD_TEMPLATE ("sink_%u", GST_PAD_SINK, GST_PAD_REQUEST,
    GST_STATIC_CAPS_ANY);
static GstStaticPadTemplate holding_src = GST_STATIC_PAD_TEMPLATE ("src", GST_PAD_SRC, GST_PAD_ALWAYS,
    GST_STATIC_CAPS_ANY);

static GstFlowReturn
holding_mixer_aggregate (GstAggregator *agg, gboolean timeout)
{
  GstAggregatorPad *first = GST_AGGREGATOR_PAD (GST_ELEMENT (agg)->sinkpads->data);
  GstBuffer *buffer = gst_aggregator_pad_pop_buffer (first);

  if (!buffer)
    return gst_aggregator_pad_is_eos (first) ? GST_FLOW_EOS : GST_AGGREGATOR_FLOW_NEED_DATA;
  return gst_aggregator_finish_buffer (agg, buffer);
}

static gboolean
holding_mixer_negotiate (GstAggregator *agg)
{
  return TRUE;
}

static gboolean
holding_mixer_sink_event (GstAggregator *agg, GstAggregatorPad *pad, GstEvent *event)
{
  HoldingMixer *self = (HoldingMixer *) agg;

  if (GST_EVENT_TYPE (event) == GST_EVENT_CAPS) {
    GstCaps *caps;

    gst_event_parse_caps (event, &caps);
    gst_aggregator_set_src_caps (agg, caps);
  } else if (GST_EVENT_TYPE (event) == GST_EVENT_FLUSH_START) {
    g_mutex_lock (&self->lock);
    self->flushed |= self->holding;
    g_cond_broadcast (&self->cond);
    g_mutex_unlock (&self->lock);
  }
  return GST_AGGREGATOR_CLASS (holding_mixer_parent_class)->sink_event (agg, pad, event);
}

static gboolean
holding_mixer_sink_query (GstAggregator *agg, GstAggregatorPad *pad, GstQuery *query)
{
  HoldingMixer *self = (HoldingMixer *) agg;
  gint64 until = g_get_monotonic_time () + BOUND / GST_USECOND;
  gboolean hold, flushed;

  if (GST_QUERY_TYPE (query) != GST_QUERY_ALLOCATION)
    return GST_AGGREGATOR_CLASS (holding_mixer_parent_class)->sink_query (agg, pad, query);
  g_mutex_lock (&self->lock);
  hold = self->armed;
  self->armed = FALSE;
  self->holding = hold;
  g_cond_broadcast (&self->cond);
  while (hold && !self->stopped && !self->flushed && g_cond_wait_until (&self->cond, &self->lock, until))
    ;
  flushed = self->flushed;
  self->answered_flushed |= flushed;
  self->holding = FALSE;
  g_mutex_unlock (&self->lock);
  /* Touching a freed query would be the fault itself. */
  if (flushed)
    return FALSE;
  return GST_AGGREGATOR_CLASS (holding_mixer_parent_class)->sink_query (agg, pad, query);
}

static gboolean
holding_mixer_src_activate (GstAggregator *agg, GstPadMode mode, gboolean active)
{
  HoldingMixer *self = (HoldingMixer *) agg;

  g_mutex_lock (&self->lock);
  self->stopped |= !active;
  g_cond_broadcast (&self->cond);
  g_mutex_unlock (&self->lock);
  return TRUE;
}

static void
holding_mixer_finalize (GObject *object)
{
  HoldingMixer *self = (HoldingMixer *) object;

  g_mutex_clear (&self->lock);
  g_cond_clear (&self->cond);
  G_OBJECT_CLASS (holding_mixer_parent_class)->finalize (object);
}

static void
holding_mixer_class_init (HoldingMixerClass *klass)
{
  GstElementClass *element_class = GST_ELEMENT_CLASS (klass);

  G_OBJECT_CLASS (klass)->finalize = holding_mixer_finalize;
  gst_element_class_add_static_pad_template_with_gtype (element_class, &holding_sink, GST_TYPE_AGGREGATOR_PAD);
  gst_element_class_add_static_pad_template_with_gtype (element_class, &holding_src, GST_TYPE_AGGREGATOR_PAD);
  gst_element_class_set_static_metadata (element_class, "Holding mixer", "Mixer", "Holds an allocation query", "vok");
  klass->aggregate = holding_mixer_aggregate;
  klass->negotiate = holding_mixer_negotiate;
  klass->sink_event = holding_mixer_sink_event;
  klass->sink_query = holding_mixer_sink_query;
  klass->src_activate = holding_mixer_src_activate;
}

static void
holding_mixer_init (HoldingMixer *self)
{
  g_mutex_init (&self->lock);
  g_cond_init (&self->cond);
}

/* A flushing seek tears down a stack whose mixer is answering an input's
 * allocation query: the mixer's thread finishes with the query before
 * anything wakes the input that asked, and the new stack prerolls. */
GST_START_TEST (test_teardown_while_mixer_answers_a_query)
{
  HoldingMixer *mixer = (HoldingMixer *) g_object_new (holding_mixer_get_type (), NULL);
  GstElement *operation = gst_element_factory_make_or_warn ("ruzoperation", "mixer");
  gint64 until = g_get_monotonic_time () + BOUND / GST_USECOND;
  Watch watch;

  vok_init ();
  g_object_set (operation, "start", (guint64) 0, "duration", GST_SECOND, NULL);
  gst_bin_add (GST_BIN (operation), GST_ELEMENT (mixer));
  mixer->armed = TRUE;
  watch_start (&watch, composition_of (operation, video_source_of ("source", videotest (), 0, GST_SECOND), NULL),
      FALSE);
  fail_if (gst_element_set_state (watch.pipeline, GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE);
  g_mutex_lock (&mixer->lock);
  while (!mixer->holding && g_cond_wait_until (&mixer->cond, &mixer->lock, until))
    ;
  fail_unless (mixer->holding, "no allocation query reached the mixer");
  g_mutex_unlock (&mixer->lock);
  seek (&watch, 1.0, ACCURATE_FLUSH, GST_SECOND / 2, GST_CLOCK_TIME_NONE);
  expect_end (&watch, GST_MESSAGE_ASYNC_DONE);
  g_mutex_lock (&mixer->lock);
  fail_if (mixer->answered_flushed, "the mixer answered a query its input had given up");
  g_mutex_unlock (&mixer->lock);
  watch_stop (&watch);
  vok_deinit ();
}

GST_END_TEST;

/* A live source sends nothing before the pipeline plays, so its stack,
 * alone or under a mixer, must not leave the pipeline waiting for a
 * preroll: the composition is live itself, and playing, each stack
 * reaches its end with its second of frames. */
GST_START_TEST (test_live_source)
{
  for (gboolean mixed : {(gboolean) FALSE, (gboolean) TRUE}) {
    GstElement *live = videotest ();
    GstElement *comp;
    Watch watch;

    vok_init ();
    g_object_set (live, "is-live", TRUE, NULL);
    if (mixed)
      comp = composition_of (new_operation ("mixer", "compositor", 0, GST_SECOND, 0),
          video_source_of ("live", live, 0, GST_SECOND), NULL);
    else
      comp = composition_of (video_source_of ("live", live, 0, GST_SECOND), NULL);
    watch_start (&watch, comp, TRUE);
    assert_equals_int (gst_element_set_state (watch.pipeline, GST_STATE_PAUSED), GST_STATE_CHANGE_NO_PREROLL);
    play (&watch);
    expect_end (&watch, GST_MESSAGE_EOS);
    g_mutex_lock (&watch.lock);
    /* Live frames keep the clock's time, a little after the grid, and a
     * slow machine (valgrind) drops some. */
    fail_unless (watch.seen->len > 0 && watch.seen->len <= 30, "%u frames", watch.seen->len);
    for (guint i = 0; i < watch.seen->len; i++)
      fail_unless (seen_at (&watch, i)->stream < GST_SECOND &&
              (i == 0 || seen_at (&watch, i)->stream > seen_at (&watch, i - 1)->stream),
          "frame %u at %" GST_TIME_FORMAT, i, GST_TIME_ARGS (seen_at (&watch, i)->stream));
    g_mutex_unlock (&watch.lock);
    watch_stop (&watch);
    vok_deinit ();
  }
}

GST_END_TEST;

/* Holds a live source's allocation query until something else happened
 * (the live mixer above it sent its first output, the pipeline plays). */
typedef struct {
  GMutex lock;
  GCond cond;
  gboolean came; /* under lock */
} Awaited;

static void
awaited_came (Awaited *awaited)
{
  g_mutex_lock (&awaited->lock);
  awaited->came = TRUE;
  g_cond_broadcast (&awaited->cond);
  g_mutex_unlock (&awaited->lock);
}

static GstPadProbeReturn
mixer_sent (GstPad *pad, GstPadProbeInfo *info, Awaited *first)
{
  awaited_came (first);
  return GST_PAD_PROBE_REMOVE;
}

static GstPadProbeReturn
allocation_once_came (GstPad *pad, GstPadProbeInfo *info, Awaited *awaited)
{
  gint64 until = g_get_monotonic_time () + BOUND / GST_USECOND;

  if (GST_QUERY_TYPE (GST_PAD_PROBE_INFO_QUERY (info)) != GST_QUERY_ALLOCATION)
    return GST_PAD_PROBE_OK;
  g_mutex_lock (&awaited->lock);
  while (!awaited->came && g_cond_wait_until (&awaited->cond, &awaited->lock, until))
    ;
  g_mutex_unlock (&awaited->lock);
  return GST_PAD_PROBE_REMOVE;
}

static void
allocate_once_came (GstElement *live, Awaited *awaited)
{
  GstPad *pad = gst_element_get_static_pad (live, "src");

  gst_pad_add_probe (pad, GST_PAD_PROBE_TYPE_QUERY_DOWNSTREAM, (GstPadProbeCallback) allocation_once_came, awaited,
      NULL);
  gst_object_unref (pad);
}

/* A live mixer sends on its clock before its inputs' first data, and an
 * input slow to start then waits on the mixer with a serialized query:
 * the mixer's output before the stack's seek must not hold the mixer, or
 * neither the input's data nor the seek waiting for it ever comes. */
GST_START_TEST (test_live_mixer_ahead_of_its_input)
{
  GstElement *live = videotest ();
  GstElement *mixer = new_operation ("mixer", "compositor", 0, GST_SECOND, 0);
  GstElement *compositor = GST_ELEMENT (GST_BIN_CHILDREN (mixer)->data);
  GstPad *mixer_src = gst_element_get_static_pad (compositor, "src");
  Awaited first = {};
  Watch watch;

  vok_init ();
  g_mutex_init (&first.lock);
  g_cond_init (&first.cond);
  g_object_set (live, "is-live", TRUE, NULL);
  gst_pad_add_probe (mixer_src, GST_PAD_PROBE_TYPE_BUFFER, (GstPadProbeCallback) mixer_sent, &first, NULL);
  gst_object_unref (mixer_src);
  allocate_once_came (live, &first);
  watch_start (&watch, composition_of (mixer, video_source_of ("live", live, 0, GST_SECOND), NULL), TRUE);
  play (&watch);
  expect_end (&watch, GST_MESSAGE_EOS);
  g_mutex_lock (&first.lock);
  fail_unless (first.came, "the mixer sent nothing ahead of its input");
  g_mutex_unlock (&first.lock);
  g_mutex_lock (&watch.lock);
  fail_unless (watch.seen->len > 0, "no frame");
  g_mutex_unlock (&watch.lock);
  watch_stop (&watch);
  g_mutex_clear (&first.lock);
  g_cond_clear (&first.cond);
  vok_deinit ();
}

GST_END_TEST;

typedef struct {
  const gchar *name;
  gboolean seek;    /* seeked into the live stack once prerolled */
  gboolean mixed;   /* under a mixer over both stacks */
  gboolean refuses; /* the live content refuses seeks, playing from its start */
  gboolean late;    /* the live content allocates only once the pipeline plays */
} LiveLater;

static const LiveLater live_later[] = {
    {"seeked into while paused", TRUE, FALSE, FALSE, FALSE},
    {"seeked into under a mixer while paused", TRUE, TRUE, FALSE, FALSE},
    {"switched to while prerolling", FALSE, FALSE, FALSE, FALSE},
    {"refusing seeks, switched to while prerolling", FALSE, FALSE, TRUE, FALSE},
    {"refusing seeks, allocating once playing", FALSE, FALSE, TRUE, TRUE},
};

/* A composition whose live stack, [1 s, 2 s), follows @first; a late
 * content allocates once @played came. */
static GstElement *
live_after (GstElement *first, const LiveLater *c, Awaited *played)
{
  GstElement *content = videotest (), *live;
  gboolean ignored;

  g_object_set (content, "is-live", TRUE, NULL);
  if (c->late)
    allocate_once_came (content, played);
  live = video_source_of ("live", c->refuses ? wrapped (content, refuse_seeks) : content, GST_SECOND, GST_SECOND);
  if (c->refuses) {
    g_object_set (live, "inpoint", (guint64) 0, NULL);
    g_signal_emit_by_name (live, "commit", FALSE, &ignored);
  }
  if (c->mixed)
    return composition_of (new_operation ("mixer", "compositor", 0, 2 * GST_SECOND, 0), first, live, NULL);
  return composition_of (first, live, NULL);
}

/* Reached while paused, by a flushing seek or by a switch from a stack
 * that ended at once, a live stack sends nothing before PLAYING: the
 * pipeline prerolls all the same, and playing, the stack plays to the
 * end, its frames on the clock's time within its span.  Content that
 * starts late must not find downstream held by the preroll until the
 * stack's own time, or all its frames come past the span. */
GST_START_TEST (test_live_stack_reached_while_paused)
{
  const LiveLater *c = &live_later[__i__];
  GstElement *first = c->seek ? video_source_of ("first", videotest (), 0, GST_SECOND)
                              : source_of ("empty", fakesrc (0), 0, GST_SECOND);
  GstClockTime from = c->seek ? 3 * GST_SECOND / 2 : GST_SECOND;
  Awaited played = {};
  Watch watch;

  vok_init ();
  g_mutex_init (&played.lock);
  g_cond_init (&played.cond);
  watch_start (&watch, live_after (first, c, &played), TRUE);
  if (c->seek) {
    preroll (&watch);
    seek (&watch, 1.0, ACCURATE_FLUSH, from, GST_CLOCK_TIME_NONE);
  } else {
    fail_if (gst_element_set_state (watch.pipeline, GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE);
  }
  assert_equals_int (gst_element_get_state (watch.pipeline, NULL, NULL, BOUND), GST_STATE_CHANGE_SUCCESS);
  play (&watch);
  awaited_came (&played);
  expect_end (&watch, GST_MESSAGE_EOS);
  g_mutex_lock (&watch.lock);
  fail_unless (watch.seen->len > 0 && watch.seen->len <= 31, "%s: %u frames", c->name, watch.seen->len);
  /* The first frame may reach across the start, clipped. */
  guint whole = GST_CLOCK_TIME_IS_VALID (seen_at (&watch, 0)->stream) ? 0 : 1;
  for (guint i = whole; i < watch.seen->len; i++) {
    GstClockTime at = seen_at (&watch, i)->stream;

    fail_unless (at >= from && at < 2 * GST_SECOND && (i == whole || at > seen_at (&watch, i - 1)->stream),
        "%s: frame %u at %" GST_TIME_FORMAT, c->name, i, GST_TIME_ARGS (at));
  }
  g_mutex_unlock (&watch.lock);
  watch_stop (&watch);
  g_mutex_clear (&played.lock);
  g_cond_clear (&played.cond);
  vok_deinit ();
}

GST_END_TEST;

/* Content that makes the mixer blend. */
static GstElement *
half_transparent (void)
{
  GstElement *bin = gst_parse_bin_from_description ("videotestsrc ! "
                                                    "videoconvert ! videoscale ! video/x-raw,width=64,height=48 ! "
                                                    "alpha alpha=0.5",
      TRUE, NULL);

  fail_unless (bin != NULL);
  return bin;
}

/* Layers entering a mixer 0.4 s apart, over a filler spanning it all: at
 * each switch every source starts anew under the mixer, whose seek waits
 * for all of them to send data.  Each stack plays exactly its frames; a
 * source whose first data went unseen, or a seek some input took without
 * flushing, hangs.  Starting up is racy, hence several rounds. */
GST_START_TEST (test_sources_entering_mixer_together)
{
  for (guint round = 0; round < 20; round++) {
    GstElement *mixer = new_operation ("mixer", "compositor", 0, GST_SECOND, 0);
    GstElement *layers[3];
    GstElement *filler = source_of (NULL, videotest (), 0, GST_SECOND);
    Watch watch;

    g_object_set (filler, "priority", G_MAXUINT, "expandable", TRUE, NULL);
    for (guint i = 0; i < G_N_ELEMENTS (layers); i++) {
      layers[i] = source_of (NULL, half_transparent (), frame_time (12 * i), GST_SECOND - frame_time (12 * i));
      g_object_set (layers[i], "priority", i + 1, NULL);
    }
    vok_init ();
    watch_start (&watch, composition_of (mixer, layers[0], layers[1], layers[2], filler, NULL), FALSE);
    play (&watch);
    expect_end (&watch, GST_MESSAGE_EOS);

    g_mutex_lock (&watch.lock);
    assert_equals_int (watch.seen->len, 30);
    for (guint i = 0; i < watch.seen->len; i++)
      assert_near (seen_at (&watch, i)->stream, frame_time (i));
    g_mutex_unlock (&watch.lock);
    watch_stop (&watch);
    vok_deinit ();
  }
}

GST_END_TEST;

/* ---- switches between stacks ---- */

/* How often one content was started and seeked, and how many frames it
 * sent. */
typedef struct {
  gint starts;
  gint seeks;
  gint frames;
} Starts;

static gboolean
count_seeks (GstPad *pad, GstObject *parent, GstEvent *event)
{
  if (GST_EVENT_TYPE (event) == GST_EVENT_SEEK)
    g_atomic_int_inc (&((Starts *) g_object_get_data (G_OBJECT (parent), "starts"))->seeks);
  return gst_pad_event_default (pad, parent, event);
}

static GstPadProbeReturn
count_starts (GstPad *pad, GstPadProbeInfo *info, Starts *starts)
{
  if (GST_PAD_PROBE_INFO_TYPE (info) & GST_PAD_PROBE_TYPE_BUFFER)
    g_atomic_int_inc (&starts->frames);
  else if (GST_EVENT_TYPE (GST_PAD_PROBE_INFO_EVENT (info)) == GST_EVENT_STREAM_START)
    g_atomic_int_inc (&starts->starts);
  return GST_PAD_PROBE_OK;
}

/* Videotestsrc counting what @starts counts. */
static GstElement *
counted_videotest (Starts *starts)
{
  GstElement *content = wrapped (videotest (), count_seeks);
  GstPad *pad = gst_element_get_static_pad (content, "src");

  g_object_set_data (G_OBJECT (content), "starts", starts);
  gst_pad_add_probe (pad, (GstPadProbeType) (GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM | GST_PAD_PROBE_TYPE_BUFFER),
      (GstPadProbeCallback) count_starts, starts, NULL);
  gst_object_unref (pad);
  return content;
}

/* Back-to-back stacks of two frames each, shorter than their content takes
 * to start, so that a switch may come before the next stack is ready:
 * every frame arrives once, in order, and each source is started and
 * seeked once, not given up and started again. */
GST_START_TEST (test_short_stacks_back_to_back)
{
  enum {
    SOURCES = 12
  };
  Starts starts[SOURCES] = {};
  GstElement *comp;
  gboolean ret = FALSE;
  Watch watch;

  vok_init ();
  comp = gst_element_factory_make_or_warn ("ruzcomposition", NULL);
  for (guint i = 0; i < SOURCES; i++)
    gst_bin_add (GST_BIN (comp), video_source_over (counted_videotest (&starts[i]), 2 * i, 2));
  commit_and_wait (comp, &ret);
  watch_start (&watch, comp, FALSE);
  play (&watch);
  expect_end (&watch, GST_MESSAGE_EOS);

  g_mutex_lock (&watch.lock);
  assert_equals_int (watch.seen->len, 2 * SOURCES);
  for (guint i = 0; i < watch.seen->len; i++) {
    assert_equals_uint64 (seen_at (&watch, i)->stream, frame_time (i));
    assert_equals_uint64 (seen_at (&watch, i)->running, frame_time (i));
  }
  g_mutex_unlock (&watch.lock);
  for (guint i = 0; i < SOURCES; i++)
    fail_unless (g_atomic_int_get (&starts[i].starts) == 1 && g_atomic_int_get (&starts[i].seeks) == 1,
        "source %u started %d and seeked %d times", i, g_atomic_int_get (&starts[i].starts),
        g_atomic_int_get (&starts[i].seeks));
  watch_stop (&watch);
  vok_deinit ();
}

GST_END_TEST;

/* Caps as the sink saw them: each caps event's width, and each frame
 * checked against the caps it arrived under. */
typedef struct {
  GMutex lock;
  std::vector<gint> widths; /* under lock */
  gint width;               /* of the last caps event */
  guint frames;
  guint misfits; /* frames whose size is not that of their caps */
} CapsSeen;

static GstPadProbeReturn
caps_seen (GstPad *pad, GstPadProbeInfo *info, CapsSeen *seen)
{
  g_mutex_lock (&seen->lock);
  if (GST_PAD_PROBE_INFO_TYPE (info) & GST_PAD_PROBE_TYPE_BUFFER) {
    seen->frames++;
    /* I420 at a height of 48. */
    if (gst_buffer_get_size (GST_PAD_PROBE_INFO_BUFFER (info)) != (gsize) (seen->width * 48 * 3 / 2))
      seen->misfits++;
  } else if (GST_EVENT_TYPE (GST_PAD_PROBE_INFO_EVENT (info)) == GST_EVENT_CAPS) {
    GstCaps *caps;

    gst_event_parse_caps (GST_PAD_PROBE_INFO_EVENT (info), &caps);
    gst_structure_get_int (gst_caps_get_structure (caps, 0), "width", &seen->width);
    seen->widths.push_back (seen->width);
  }
  g_mutex_unlock (&seen->lock);
  return GST_PAD_PROBE_OK;
}

/* Back-to-back stacks tell downstream their caps only where they change:
 * a sink is not asked to take the same caps anew at every switch, and
 * every frame still comes under its own stack's caps. */
GST_START_TEST (test_caps_go_downstream_where_they_change)
{
  const gint widths[] = {64, 64, 32, 32, 32, 64};
  const std::vector<gint> changes = {64, 32, 64};
  GstElement *comp, *sink = gst_element_factory_make_or_warn ("fakesink", NULL);
  GstPad *pad = gst_element_get_static_pad (sink, "sink");
  GstElement *pipeline = gst_pipeline_new (NULL);
  GstBus *bus = gst_element_get_bus (pipeline);
  CapsSeen seen = {};
  gboolean ret = FALSE;
  GstMessage *message;

  vok_init ();
  g_mutex_init (&seen.lock);
  comp = gst_element_factory_make_or_warn ("ruzcomposition", NULL);
  for (guint i = 0; i < G_N_ELEMENTS (widths); i++) {
    GstElement *source = source_of (NULL, videotest (), frame_time (3 * i),
        frame_time (3 * i + 3) - frame_time (3 * i));
    GstCaps *caps = gst_caps_from_string (video_caps);

    gst_caps_set_simple (caps, "width", G_TYPE_INT, widths[i], NULL);
    g_object_set (source, "caps", caps, NULL);
    gst_caps_unref (caps);
    gst_bin_add (GST_BIN (comp), source);
  }
  commit_and_wait (comp, &ret);
  g_object_set (sink, "sync", FALSE, NULL);
  gst_bin_add_many (GST_BIN (pipeline), comp, sink, NULL);
  fail_unless (gst_element_link (comp, sink));
  gst_pad_add_probe (pad, (GstPadProbeType) (GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM),
      (GstPadProbeCallback) caps_seen, &seen, NULL);
  fail_if (gst_element_set_state (pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE);
  message = gst_bus_timed_pop_filtered (bus, BOUND, (GstMessageType) (GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
  fail_unless (message && GST_MESSAGE_TYPE (message) == GST_MESSAGE_EOS, "the composition did not end");
  gst_message_unref (message);
  fail_unless (gst_element_set_state (pipeline, GST_STATE_NULL) == GST_STATE_CHANGE_SUCCESS);

  assert_equals_int (seen.frames, 3 * G_N_ELEMENTS (widths));
  assert_equals_int (seen.misfits, 0);
  fail_unless (seen.widths == changes, "the sink saw %zu caps events, not %zu", seen.widths.size (), changes.size ());
  gst_object_unref (pad);
  gst_object_unref (bus);
  gst_object_unref (pipeline);
  g_mutex_clear (&seen.lock);
  vok_deinit ();
}

GST_END_TEST;

/* What downstream asked of upstream at each stack's first frame. */
typedef struct {
  GMutex lock;
  GstCaps *content; /* what the content sends */
  guint asked;      /* under lock */
  guint unbounded;  /* answers that did not come from the content */
} CapsAsked;

static GstPadProbeReturn
ask_caps_at_stacks (GstPad *pad, GstPadProbeInfo *info, CapsAsked *asked)
{
  GstBuffer *buffer = GST_PAD_PROBE_INFO_BUFFER (info);
  GstCaps *caps;

  /* Three frames a stack. */
  if (gst_util_uint64_scale_round (GST_BUFFER_PTS (buffer), 30, GST_SECOND) % 3)
    return GST_PAD_PROBE_OK;
  caps = gst_pad_peer_query_caps (pad, NULL);
  g_mutex_lock (&asked->lock);
  asked->asked++;
  if (gst_caps_is_any (caps) || !gst_caps_can_intersect (caps, asked->content))
    asked->unbounded++;
  g_mutex_unlock (&asked->lock);
  gst_caps_unref (caps);
  return GST_PAD_PROBE_OK;
}

/* Downstream's questions reach the content that plays, also once it is a
 * stack prepared ahead that became current: a caps query at each stack's
 * first frame gets what the content can send, not the composition's
 * "anything may come" from before the first stack. */
GST_START_TEST (test_upstream_queries_reach_the_stack_that_plays)
{
  enum {
    SOURCES = 4
  };
  GstElement *comp, *sink = gst_element_factory_make_or_warn ("fakesink", NULL);
  GstPad *pad = gst_element_get_static_pad (sink, "sink");
  GstElement *pipeline = gst_pipeline_new (NULL);
  GstBus *bus = gst_element_get_bus (pipeline);
  CapsAsked asked = {};
  gboolean ret = FALSE;
  GstMessage *message;

  vok_init ();
  g_mutex_init (&asked.lock);
  asked.content = gst_caps_from_string (video_caps);
  comp = gst_element_factory_make_or_warn ("ruzcomposition", NULL);
  for (guint i = 0; i < SOURCES; i++)
    gst_bin_add (GST_BIN (comp), video_source_over (videotest (), 3 * i, 3));
  commit_and_wait (comp, &ret);
  g_object_set (sink, "sync", FALSE, NULL);
  gst_bin_add_many (GST_BIN (pipeline), comp, sink, NULL);
  fail_unless (gst_element_link (comp, sink));
  gst_pad_add_probe (pad, GST_PAD_PROBE_TYPE_BUFFER, (GstPadProbeCallback) ask_caps_at_stacks, &asked, NULL);
  fail_if (gst_element_set_state (pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE);
  message = gst_bus_timed_pop_filtered (bus, BOUND, (GstMessageType) (GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
  fail_unless (message && GST_MESSAGE_TYPE (message) == GST_MESSAGE_EOS, "the composition did not end");
  gst_message_unref (message);
  fail_unless (gst_element_set_state (pipeline, GST_STATE_NULL) == GST_STATE_CHANGE_SUCCESS);

  assert_equals_int (asked.asked, SOURCES);
  assert_equals_int (asked.unbounded, 0);
  gst_caps_unref (asked.content);
  gst_object_unref (pad);
  gst_object_unref (bus);
  gst_object_unref (pipeline);
  g_mutex_clear (&asked.lock);
  vok_deinit ();
}

GST_END_TEST;

/* A stack prepared while the one before plays in real time is seeked
 * before its content renders anything: no frame is made only for the
 * seek's flush to throw it away, and every frame carries its time.  The
 * stacks start every half second, a frame's time in whole nanoseconds:
 * elsewhere videotestsrc begins one frame early, which the sink clips. */
GST_START_TEST (test_prepared_content_renders_only_what_plays)
{
  enum {
    SOURCES = 3,
    FRAMES = 15
  };
  Starts starts[SOURCES] = {};
  GstElement *comp;
  gboolean ret = FALSE;
  Watch watch;

  vok_init ();
  comp = gst_element_factory_make_or_warn ("ruzcomposition", NULL);
  for (guint i = 0; i < SOURCES; i++)
    gst_bin_add (GST_BIN (comp), video_source_over (counted_videotest (&starts[i]), FRAMES * i, FRAMES));
  commit_and_wait (comp, &ret);
  watch_start (&watch, comp, TRUE);
  play (&watch);
  expect_end (&watch, GST_MESSAGE_EOS);

  g_mutex_lock (&watch.lock);
  assert_equals_int (watch.seen->len, SOURCES * FRAMES);
  for (guint i = 0; i < watch.seen->len; i++) {
    assert_equals_uint64 (seen_at (&watch, i)->stream, frame_time (i));
    assert_equals_uint64 (seen_at (&watch, i)->running, frame_time (i));
  }
  g_mutex_unlock (&watch.lock);
  /* The first stack is built when due, not prepared. */
  for (guint i = 1; i < SOURCES; i++)
    fail_unless (g_atomic_int_get (&starts[i].frames) == FRAMES, "source %u sent %d frames for its %d", i,
        g_atomic_int_get (&starts[i].frames), FRAMES);
  watch_stop (&watch);
  vok_deinit ();
}

GST_END_TEST;

/* A downstream that answers allocation queries itself, taking video meta
 * once told to, and notes which buffers carry one. */
typedef struct {
  gint take_meta; /* atomic */
  GMutex lock;
  GCond cond;
  GArray *with_meta;       /* under lock: gboolean per buffer, by the buffer's frame */
  gboolean second_flushed; /* under lock: the second stack's content flushed for its seek */
  gboolean second_ready;   /* under lock: ... and sent data after */
} Allocating;

static GstPadProbeReturn
note_second (GstPad *pad, GstPadProbeInfo *info, Allocating *allocating)
{
  g_mutex_lock (&allocating->lock);
  if (GST_PAD_PROBE_INFO_TYPE (info) & GST_PAD_PROBE_TYPE_BUFFER)
    allocating->second_ready |= allocating->second_flushed;
  else if (GST_EVENT_TYPE (GST_PAD_PROBE_INFO_EVENT (info)) == GST_EVENT_FLUSH_STOP)
    allocating->second_flushed = TRUE;
  g_cond_broadcast (&allocating->cond);
  g_mutex_unlock (&allocating->lock);
  return GST_PAD_PROBE_OK;
}

static GstPadProbeReturn
allocating_probe (GstPad *pad, GstPadProbeInfo *info, Allocating *allocating)
{
  if (GST_PAD_PROBE_INFO_TYPE (info) & GST_PAD_PROBE_TYPE_BUFFER) {
    GstBuffer *buffer = GST_PAD_PROBE_INFO_BUFFER (info);
    guint frame = (guint) gst_util_uint64_scale_round (GST_BUFFER_PTS (buffer), 30, GST_SECOND);
    gboolean with_meta = gst_buffer_get_video_meta (buffer) != NULL;

    g_mutex_lock (&allocating->lock);
    if (frame >= allocating->with_meta->len)
      g_array_set_size (allocating->with_meta, frame + 1);
    g_array_index (allocating->with_meta, gboolean, frame) = with_meta;
    g_mutex_unlock (&allocating->lock);
    return GST_PAD_PROBE_OK;
  }
  GstQuery *query = GST_PAD_PROBE_INFO_QUERY (info);
  if (GST_QUERY_TYPE (query) != GST_QUERY_ALLOCATION)
    return GST_PAD_PROBE_OK;
  if (g_atomic_int_get (&allocating->take_meta))
    gst_query_add_allocation_meta (query, GST_VIDEO_META_API_TYPE, NULL);
  return GST_PAD_PROBE_HANDLED;
}

/* Back-to-back stacks, each prepared while the one before plays, follow
 * what downstream asks of their allocation, also once it changed its mind
 * after preroll: the content prerolled and the one prepared before the
 * change (its first frame after its seek waiting) negotiate again and
 * carry the meta from their next frame, and every later stack from its
 * first, with no renegotiation after the switch hiding a first frame
 * allocated otherwise. */
GST_START_TEST (test_prepared_stacks_allocate_as_downstream_asks)
{
  enum {
    SOURCES = 5,
    FRAMES = 6
  };
  Allocating allocating = {};
  GstElement *comp;
  GstPad *src, *sink;
  gboolean ret = FALSE;
  gint64 deadline;
  Watch watch;

  vok_init ();
  g_mutex_init (&allocating.lock);
  g_cond_init (&allocating.cond);
  allocating.with_meta = g_array_new (FALSE, TRUE, sizeof (gboolean));
  comp = gst_element_factory_make_or_warn ("ruzcomposition", NULL);
  for (guint i = 0; i < SOURCES; i++) {
    GstElement *content = videotest ();

    if (i == 1) {
      GstPad *pad = gst_element_get_static_pad (content, "src");

      gst_pad_add_probe (pad, (GstPadProbeType) (GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_EVENT_FLUSH),
          (GstPadProbeCallback) note_second, &allocating, NULL);
      gst_object_unref (pad);
    }
    gst_bin_add (GST_BIN (comp), video_source_over (content, FRAMES * i, FRAMES));
  }
  commit_and_wait (comp, &ret);
  watch_start (&watch, comp, TRUE);
  src = gst_element_get_static_pad (comp, "src");
  sink = gst_pad_get_peer (src);
  gst_pad_add_probe (sink, (GstPadProbeType) (GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_QUERY_DOWNSTREAM),
      (GstPadProbeCallback) allocating_probe, &allocating, NULL);
  preroll (&watch);
  /* The second stack is prepared: its first frame after its seek went. */
  g_mutex_lock (&allocating.lock);
  deadline = g_get_monotonic_time () + BOUND / GST_USECOND;
  while (!allocating.second_ready)
    fail_unless (g_cond_wait_until (&allocating.cond, &allocating.lock, deadline), "the second stack was not prepared");
  g_mutex_unlock (&allocating.lock);
  g_atomic_int_set (&allocating.take_meta, TRUE);
  fail_unless (gst_pad_push_event (sink, gst_event_new_reconfigure ()));
  play (&watch);
  expect_end (&watch, GST_MESSAGE_EOS);

  g_mutex_lock (&allocating.lock);
  assert_equals_int (allocating.with_meta->len, SOURCES * FRAMES);
  for (guint i = 0; i < allocating.with_meta->len; i++)
    fail_unless (g_array_index (allocating.with_meta, gboolean, i) || (i < 2 * FRAMES && i % FRAMES == 0),
        "frame %u (stack %u) was allocated without downstream's answer", i, i / FRAMES);
  g_mutex_unlock (&allocating.lock);
  watch_stop (&watch);
  gst_object_unref (sink);
  gst_object_unref (src);
  g_array_unref (allocating.with_meta);
  g_mutex_clear (&allocating.lock);
  g_cond_clear (&allocating.cond);
  vok_deinit ();
}

GST_END_TEST;

/* What content playing on past its stop hears of its data there. */
typedef struct {
  GMutex lock;
  GCond cond;
  GstClockTime stop;   /* in the content's time */
  guint played_on;     /* buffers past the stop taken as if the stack went on */
  GstFlowReturn heard; /* what the first one refused was answered */
} PastStop;

static GstFlowReturn
past_stop_chain (GstPad *pad, GstObject *parent, GstBuffer *buffer)
{
  PastStop *past = (PastStop *) g_object_get_data (G_OBJECT (pad), "past-stop");
  gboolean after = GST_BUFFER_PTS (buffer) >= past->stop;
  GstFlowReturn ret = gst_proxy_pad_chain_default (pad, parent, buffer);

  g_mutex_lock (&past->lock);
  if (after && ret == GST_FLOW_OK)
    past->played_on++;
  else if (after && past->heard == GST_FLOW_OK)
    past->heard = ret;
  g_cond_broadcast (&past->cond);
  g_mutex_unlock (&past->lock);
  return ret;
}

static GstElement *
ignoring_stop_recorded (PastStop *past, GstClockTime stop)
{
  GstElement *content = wrapped (videotest (), ignore_stops);
  GstPad *ghost = gst_element_get_static_pad (content, "src");
  GstPad *internal = GST_PAD (gst_proxy_pad_get_internal (GST_PROXY_PAD (ghost)));

  g_mutex_init (&past->lock);
  g_cond_init (&past->cond);
  past->stop = stop;
  past->played_on = 0;
  past->heard = GST_FLOW_OK;
  g_object_set_data (G_OBJECT (internal), "past-stop", past);
  gst_pad_set_chain_function (internal, past_stop_chain);
  gst_object_unref (internal);
  gst_object_unref (ghost);
  return content;
}

/* Content ignoring its stop is told its stack's end with its first buffer
 * past it, so that its thread stops there, whether the composition goes on
 * or ends; played on, it would spin until its stack is torn down. */
GST_START_TEST (test_content_past_its_stop_hears_the_end)
{
  PastStop past[2];
  Watch watch;

  vok_init ();
  watch_start (&watch,
      composition_of (video_source_of ("first", ignoring_stop_recorded (&past[0], GST_SECOND), 0, GST_SECOND),
          video_source_of ("second", ignoring_stop_recorded (&past[1], 2 * GST_SECOND), GST_SECOND, GST_SECOND), NULL),
      FALSE);
  play (&watch);
  expect_end (&watch, GST_MESSAGE_EOS);

  for (PastStop &p : past) {
    g_mutex_lock (&p.lock);
    /* Content played on keeps going: three buffers tell. */
    while (p.heard == GST_FLOW_OK && p.played_on < 3)
      fail_unless (g_cond_wait_until (&p.cond, &p.lock, g_get_monotonic_time () + BOUND / GST_USECOND));
    fail_unless (p.played_on == 0 && p.heard == GST_FLOW_EOS,
        "content ending at %" GST_TIME_FORMAT " played on %u buffers, then heard %s", GST_TIME_ARGS (p.stop),
        p.played_on, gst_flow_get_name (p.heard));
    g_mutex_unlock (&p.lock);
  }
  watch_stop (&watch);
  for (PastStop &p : past) {
    g_mutex_clear (&p.lock);
    g_cond_clear (&p.cond);
  }
  vok_deinit ();
}

GST_END_TEST;

static Suite *
ruz_suite (void)
{
  Suite *s = suite_create ("ruz-misbehaving");
  TCase *tc_chain = tcase_create ("misbehaving");

  suite_add_tcase (s, tc_chain);
  tcase_add_loop_test (tc_chain, test_misbehaving_content, 0, G_N_ELEMENTS (misbehaving));
  tcase_add_test (tc_chain, test_nested_restack_while_playing);
  tcase_add_test (tc_chain, test_commit_while_going_to_playing);
  tcase_add_loop_test (tc_chain, test_seek_at_rate, 0, G_N_ELEMENTS (rates));
  tcase_add_test (tc_chain, test_seek_rates_under_audio_mixer);
  tcase_add_test (tc_chain, test_segment_seeks_loop);
  tcase_add_test (tc_chain, test_non_flushing_seek_while_playing);
  tcase_add_test (tc_chain, test_rapid_seeks_while_playing);
  tcase_add_test (tc_chain, test_seeks_while_paused_behind_a_queue);
  tcase_add_test (tc_chain, test_teardown_while_mixer_answers_a_query);
  tcase_add_test (tc_chain, test_live_source);
  tcase_add_test (tc_chain, test_live_mixer_ahead_of_its_input);
  tcase_add_loop_test (tc_chain, test_live_stack_reached_while_paused, 0, G_N_ELEMENTS (live_later));
  tcase_add_test (tc_chain, test_sources_entering_mixer_together);
  tcase_add_test (tc_chain, test_short_stacks_back_to_back);
  tcase_add_test (tc_chain, test_caps_go_downstream_where_they_change);
  tcase_add_test (tc_chain, test_upstream_queries_reach_the_stack_that_plays);
  tcase_add_test (tc_chain, test_prepared_content_renders_only_what_plays);
  tcase_add_test (tc_chain, test_prepared_stacks_allocate_as_downstream_asks);
  tcase_add_test (tc_chain, test_content_past_its_stop_hears_the_end);
  return s;
}

int
main (int argc, char **argv)
{
  Suite *s;

  gst_check_init (&argc, &argv);
  s = ruz_suite ();
  return gst_check_run_suite (s, "ruz", "tests/check/ruz/misbehaving");
}
