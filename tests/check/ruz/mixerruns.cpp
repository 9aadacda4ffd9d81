/* Stacks that share their mixer, looked at in the picture: where a cut
 * swaps the mixer's inputs, the frames after it are layered as where the
 * stack starts afresh, and a commit while the swaps ran ahead of what
 * plays changes only what it changes. */
#include "common.h"

#include <vok/vok.h>

#include <gst/video/video.h>

#include <initializer_list>

/* Far beyond what any case needs even on a loaded machine: only a hang
 * reaches it. */
#define BOUND (30 * GST_SECOND)
#define WIDTH 64
#define HEIGHT 48

enum : guint32 {
  NONE = 0, /* a point left unchecked */
  RED = 0xff0000,
  GREEN = 0x00ff00,
  BLUE = 0x0000ff,
  WHITE = 0xffffff,
};

static GstClockTime
frame_time (guint n)
{
  return gst_util_uint64_scale (n, GST_SECOND, 30);
}

/* Sources of one colour, laid at the frame's top left corner: which of
 * them shows at a point tells how the mixer stacked them. */
typedef struct {
  const gchar *name;
  guint32 colour;
  gint width, height;
  guint start, frames; /* in frames of 1/30 s */
  guint priority;
  gint rate; /* frames a second */
} Solid;

static GstElement *
solid_source (const Solid *solid)
{
  gchar *description = g_strdup_printf ("videotestsrc pattern=solid-color foreground-color=0x%08x ! "
                                        "capsfilter caps=video/x-raw,format=BGRA,width=%d,height=%d,framerate=%d/1",
      0xff000000 | solid->colour, solid->width, solid->height, solid->rate ? solid->rate : 30);
  GstElement *content = gst_parse_bin_from_description (description, TRUE, NULL);
  GstElement *source = gst_element_factory_make_or_warn ("ruzsource", solid->name);
  gboolean ignored;

  g_free (description);
  fail_unless (content != NULL);
  g_object_set (source, "start", frame_time (solid->start), "duration",
      frame_time (solid->start + solid->frames) - frame_time (solid->start), "inpoint", frame_time (solid->start),
      "priority", solid->priority, NULL);
  gst_bin_add (GST_BIN (source), content);
  g_signal_emit_by_name (source, "commit", FALSE, &ignored);
  return source;
}

/* A compositor over @solids for @frames; @sources, if given, gets the
 * sources made. */
static GstElement *
mixed (const Solid *solids, guint n_solids, guint frames, GstElement **mixer, GstElement **sources)
{
  GstElement *comp = gst_element_factory_make_or_warn ("ruzcomposition", NULL);
  GstElement *operation = new_operation ("mixer", "compositor", 0, frame_time (frames), 0);
  gboolean ret = FALSE;

  gst_bin_add (GST_BIN (comp), operation);
  for (guint i = 0; i < n_solids; i++) {
    GstElement *source = solid_source (&solids[i]);

    if (sources)
      sources[i] = source;
    gst_bin_add (GST_BIN (comp), source);
  }
  commit_and_wait (comp, &ret);
  fail_unless (ret);
  if (mixer)
    *mixer = operation;
  return comp;
}

/* ---- what reaches the sink ---- */

/* Where the pictures are looked at: inside every source's rectangle, in
 * the larger ones only, in the full frame's only. */
static const gint points[][2] = {{2, 2}, {20, 15}, {40, 30}};
#define N_POINTS G_N_ELEMENTS (points)

typedef struct {
  GstClockTime stream;
  GstClockTime running;
  guint32 colours[N_POINTS];
  guint flushes; /* flushes seen before it */
} Frame;

typedef struct {
  GstElement *pipeline;
  GstBus *bus;
  GMutex lock;
  GCond cond;
  GstSegment segment; /* under lock, as all below */
  GstVideoInfo info;
  GArray *frames; /* Frame, in arrival order */
  guint flushes;
  guint hold_at;         /* the frame whose arrival waits for release, G_MAXUINT: none */
  gboolean mixer_seeked; /* the mixer flushed for its seek */
  gboolean held;         /* the output waits */
  gboolean released;     /* ... until this, or a flush */
} Watch;

static guint32
colour_at (GstVideoFrame *frame, gint x, gint y)
{
  guint32 colour = 0;

  for (gint c : {GST_VIDEO_COMP_R, GST_VIDEO_COMP_G, GST_VIDEO_COMP_B}) {
    const guint8 *component = (const guint8 *) GST_VIDEO_FRAME_COMP_DATA (frame, c) +
        y * GST_VIDEO_FRAME_COMP_STRIDE (frame, c) + x * GST_VIDEO_FRAME_COMP_PSTRIDE (frame, c);
    colour = (colour << 8) | *component;
  }
  return colour;
}

/* With the watch's lock held: the output waits for release. */
static void
hold_here (Watch *watch)
{
  watch->held = TRUE;
  g_cond_broadcast (&watch->cond);
  while (!watch->released)
    g_cond_wait (&watch->cond, &watch->lock);
}

static void
note_frame (Watch *watch, GstBuffer *buffer)
{
  GstClockTime pts = GST_BUFFER_PTS (buffer);
  Frame seen = {gst_segment_to_stream_time (&watch->segment, GST_FORMAT_TIME, pts),
      gst_segment_to_running_time (&watch->segment, GST_FORMAT_TIME, pts), {}, watch->flushes};
  GstVideoFrame frame;

  /* The sink clips what lies outside the segment. */
  if (!gst_segment_clip (&watch->segment, GST_FORMAT_TIME, pts, pts + GST_BUFFER_DURATION (buffer), NULL, NULL))
    return;
  fail_unless (gst_video_frame_map (&frame, &watch->info, buffer, GST_MAP_READ));
  for (guint i = 0; i < N_POINTS; i++)
    seen.colours[i] = colour_at (&frame, points[i][0], points[i][1]);
  gst_video_frame_unmap (&frame);
  g_array_append_val (watch->frames, seen);
  if (watch->frames->len - 1 == watch->hold_at)
    hold_here (watch);
}

static GstPadProbeReturn
watch_probe (GstPad *pad, GstPadProbeInfo *info, Watch *watch)
{
  g_mutex_lock (&watch->lock);
  if (GST_PAD_PROBE_INFO_TYPE (info) & GST_PAD_PROBE_TYPE_BUFFER) {
    note_frame (watch, GST_PAD_PROBE_INFO_BUFFER (info));
  } else {
    GstEvent *event = GST_PAD_PROBE_INFO_EVENT (info);
    GstCaps *caps;

    switch (GST_EVENT_TYPE (event)) {
      case GST_EVENT_SEGMENT:
        gst_event_copy_segment (event, &watch->segment);
        break;
      case GST_EVENT_CAPS:
        gst_event_parse_caps (event, &caps);
        fail_unless (gst_video_info_from_caps (&watch->info, caps));
        break;
      case GST_EVENT_FLUSH_START:
        watch->released = TRUE;
        g_cond_broadcast (&watch->cond);
        break;
      case GST_EVENT_FLUSH_STOP:
        watch->flushes++;
        break;
      default:
        break;
    }
  }
  g_mutex_unlock (&watch->lock);
  return GST_PAD_PROBE_OK;
}

/* Plays @comp (taken over) into a sink taking BGRA frames of the whole
 * size, as fast as it goes. */
static void
watch_start (Watch *watch, GstElement *comp)
{
  GstElement *filter = gst_element_factory_make_or_warn ("capsfilter", NULL);
  GstElement *sink = gst_element_factory_make_or_warn ("fakesink", NULL);
  GstCaps *caps = gst_caps_new_simple ("video/x-raw", "format", G_TYPE_STRING, "BGRA", "width", G_TYPE_INT, WIDTH,
      "height", G_TYPE_INT, HEIGHT, "framerate", GST_TYPE_FRACTION, 30, 1, NULL);
  GstPad *pad = gst_element_get_static_pad (sink, "sink");

  g_mutex_init (&watch->lock);
  g_cond_init (&watch->cond);
  gst_segment_init (&watch->segment, GST_FORMAT_TIME);
  gst_video_info_init (&watch->info);
  watch->frames = g_array_new (FALSE, FALSE, sizeof (Frame));
  watch->flushes = 0;
  watch->hold_at = G_MAXUINT;
  watch->mixer_seeked = watch->held = watch->released = FALSE;
  watch->pipeline = gst_pipeline_new (NULL);
  watch->bus = gst_element_get_bus (watch->pipeline);
  g_object_set (filter, "caps", caps, NULL);
  gst_caps_unref (caps);
  g_object_set (sink, "sync", FALSE, NULL);
  gst_bin_add_many (GST_BIN (watch->pipeline), comp, filter, sink, NULL);
  fail_unless (gst_element_link_many (comp, filter, sink, NULL));
  gst_pad_add_probe (pad,
      (GstPadProbeType) (GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM |
          GST_PAD_PROBE_TYPE_EVENT_FLUSH),
      (GstPadProbeCallback) watch_probe, watch, NULL);
  gst_object_unref (pad);
}

static void
watch_stop (Watch *watch)
{
  set_null (watch->pipeline);
  gst_object_unref (watch->bus);
  gst_object_unref (watch->pipeline);
  g_array_unref (watch->frames);
  g_mutex_clear (&watch->lock);
  g_cond_clear (&watch->cond);
}

static void
expect_message (Watch *watch, GstMessageType type)
{
  GstMessage *message = gst_bus_timed_pop_filtered (watch->bus, BOUND, (GstMessageType) (type | GST_MESSAGE_ERROR));

  fail_unless (message != NULL, "neither the end nor an error came");
  if (GST_MESSAGE_TYPE (message) == GST_MESSAGE_ERROR)
    fail_on_error (message);
  gst_message_unref (message);
}

/* Plays from frame @from to the end. */
static void
play_from (Watch *watch, guint from)
{
  if (from > 0) {
    fail_if (gst_element_set_state (watch->pipeline, GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE);
    expect_message (watch, GST_MESSAGE_ASYNC_DONE);
    fail_unless (gst_element_seek_simple (watch->pipeline, GST_FORMAT_TIME,
        (GstSeekFlags) (GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE), frame_time (from)));
  }
  fail_if (gst_element_set_state (watch->pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE);
}

static const Frame *
frame_at (Watch *watch, guint i)
{
  return &g_array_index (watch->frames, Frame, i);
}

/* With the watch's lock held: the first frame after the last flush. */
static guint
since_last_flush (Watch *watch)
{
  guint i = 0;

  while (i < watch->frames->len && frame_at (watch, i)->flushes < watch->flushes)
    i++;
  return i;
}

/* With the watch's lock held: frame @i shows @colours. */
static void
check_colours (Watch *watch, guint i, const guint32 colours[N_POINTS], const gchar *what)
{
  const Frame *frame = frame_at (watch, i);

  for (guint p = 0; p < N_POINTS; p++)
    fail_unless (colours[p] == NONE || frame->colours[p] == colours[p],
        "%s: frame at %" GST_TIME_FORMAT " shows %06x at (%d, %d), not %06x", what, GST_TIME_ARGS (frame->stream),
        frame->colours[p], points[p][0], points[p][1], colours[p]);
}

/* ---- layering across a cut ---- */

/* The compositor draws each input over those requested before it; a stack
 * requests its inputs topmost first. */
typedef struct {
  const gchar *name;
  Solid solids[4];
  guint cut;                /* the frame of the cut, in a run's middle */
  guint32 before[N_POINTS]; /* what the frames before the cut show */
  guint32 after[N_POINTS];  /* ... and those after it */
} Layering;

#define FRAMES 60

static const Layering layerings[] = {
    {"entering above an input that stays",
        {{"full", BLUE, 64, 48, 0, FRAMES, 1}, {"entering", GREEN, 32, 24, 30, 30, 2},
            {"small", RED, 16, 12, 0, FRAMES, 3}},
        30, {RED, BLUE, BLUE}, {RED, GREEN, BLUE}},
    {"entering where another leaves",
        {{"full", BLUE, 64, 48, 0, FRAMES, 1}, {"leaving", WHITE, 32, 24, 0, 30, 2},
            {"entering", GREEN, 32, 24, 30, 30, 2}, {"small", RED, 16, 12, 0, FRAMES, 3}},
        30, {RED, WHITE, BLUE}, {RED, GREEN, BLUE}},
    {"entering on both sides of an input that stays",
        {{"middle", GREEN, 32, 24, 0, FRAMES, 2}, {"full", BLUE, 64, 48, 30, 30, 1}, {"small", RED, 16, 12, 30, 30, 3}},
        30, {GREEN, GREEN, NONE}, {RED, GREEN, BLUE}},
};

/* Played from the start, the cut swaps the mixer's inputs; played from
 * the cut, the stack there starts afresh: both show the same picture. */
GST_START_TEST (test_layering_across_a_cut)
{
  const Layering *layering = &layerings[__i__];
  guint n_solids = 0;

  while (n_solids < G_N_ELEMENTS (layering->solids) && layering->solids[n_solids].name)
    n_solids++;
  vok_init ();
  for (guint from : {0u, layering->cut}) {
    Watch watch;

    GST_INFO ("%s, from frame %u", layering->name, from);
    watch_start (&watch, mixed (layering->solids, n_solids, FRAMES, NULL, NULL));
    play_from (&watch, from);
    expect_message (&watch, GST_MESSAGE_EOS);

    g_mutex_lock (&watch.lock);
    guint begin = since_last_flush (&watch);
    assert_equals_int (watch.frames->len - begin, FRAMES - from);
    for (guint i = begin; i < watch.frames->len; i++) {
      guint n = from + i - begin;

      assert_equals_uint64 (frame_at (&watch, i)->stream, frame_time (n));
      check_colours (&watch, i, n < layering->cut ? layering->before : layering->after, layering->name);
    }
    g_mutex_unlock (&watch.lock);
    watch_stop (&watch);
  }
  vok_deinit ();
}

GST_END_TEST;

/* ---- a commit while the swaps ran ahead ---- */

/* Clips of 6 frames over a background, whose first second is one frame:
 * held past every cut of that second, it lets the run swap its way to the
 * last stack there before the mixer takes it. */
#define TOPS 10
#define TOP_FRAMES 6

static void
ahead_layout (Solid solids[TOPS + 2])
{
  solids[0] = {"background", BLUE, 64, 48, 0, 30, 1, 1};
  solids[1] = {"later-background", BLUE, 64, 48, 30, 30, 1};
  for (guint i = 0; i < TOPS; i++)
    solids[i + 2] = {NULL, i % 2 ? GREEN : RED, 32, 24, i * TOP_FRAMES, TOP_FRAMES, 2};
}

/* What frame @n shows at each point: the clip there over the background. */
static void
ahead_colours (const Solid solids[TOPS + 2], guint n, guint32 colours[N_POINTS])
{
  colours[0] = colours[1] = colours[2] = BLUE;
  for (guint i = 2; i < TOPS + 2; i++)
    if (n >= solids[i].start && n < solids[i].start + solids[i].frames)
      colours[0] = colours[1] = solids[i].colour;
}

/* Where the output waits while the commit goes. */
typedef enum {
  AT_PLAYHEAD,   /* the frame after the playhead, at the sink */
  BEFORE_OUTPUT, /* the mixer's first segment after its seek: nothing went yet */
} Hold;

/* The playhead: the frame held at the sink. */
#define HELD 9

typedef struct {
  const gchar *name;
  Hold hold;
  guint top;      /* the clip shortened to half its length */
  gboolean flush; /* it was swapped in: the stacks restart where the output is */
} AheadCommit;

static const AheadCommit ahead_commits[] = {
    {"a clip after the run, while playing", AT_PLAYHEAD, 7, FALSE},
    {"a clip swapped in ahead, while playing", AT_PLAYHEAD, 3, TRUE},
    {"a clip after the run, before the output", BEFORE_OUTPUT, 7, FALSE},
    {"a clip swapped in ahead, before the output", BEFORE_OUTPUT, 3, TRUE},
};

static GstPadProbeReturn
hold_mixer_segment (GstPad *pad, GstPadProbeInfo *info, Watch *watch)
{
  GstEventType type = GST_EVENT_TYPE (GST_PAD_PROBE_INFO_EVENT (info));

  g_mutex_lock (&watch->lock);
  if (type == GST_EVENT_FLUSH_STOP)
    watch->mixer_seeked = TRUE;
  else if (type == GST_EVENT_SEGMENT && watch->mixer_seeked && !watch->held)
    hold_here (watch);
  g_mutex_unlock (&watch->lock);
  return GST_PAD_PROBE_OK;
}

/* While the output waits, the application shortens a clip of a later
 * stack.  Every frame shows what lies there, the shortened clip's second
 * half the background; where the stacks played on, the frames keep their
 * times and running time, and where they restarted, they go on from where
 * the output was after one flush. */
GST_START_TEST (test_commit_while_swapped_ahead)
{
  const AheadCommit *commit = &ahead_commits[__i__];
  Solid solids[TOPS + 2];
  GstElement *sources[TOPS + 2], *mixer, **tops = sources + 2;
  gboolean ret = FALSE;
  Watch watch;

  vok_init ();
  ahead_layout (solids);
  GstElement *comp = mixed (solids, TOPS + 2, 2 * 30, &mixer, sources);
  watch_start (&watch, comp);
  if (commit->hold == AT_PLAYHEAD) {
    watch.hold_at = HELD;
  } else {
    GstPad *pad = gst_element_get_static_pad (GST_ELEMENT (GST_BIN_CHILDREN (mixer)->data), "src");

    gst_pad_add_probe (pad, (GstPadProbeType) (GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM | GST_PAD_PROBE_TYPE_EVENT_FLUSH),
        (GstPadProbeCallback) hold_mixer_segment, &watch, NULL);
    gst_object_unref (pad);
  }
  play_from (&watch, 0);

  g_mutex_lock (&watch.lock);
  while (!watch.held)
    fail_unless (g_cond_wait_until (&watch.cond, &watch.lock, g_get_monotonic_time () + BOUND / GST_USECOND));
  g_mutex_unlock (&watch.lock);
  Solid *shortened = &solids[commit->top + 2];
  shortened->frames /= 2;
  g_object_set (tops[commit->top], "duration",
      frame_time (shortened->start + shortened->frames) - frame_time (shortened->start), NULL);
  g_signal_emit_by_name (comp, "commit", TRUE, &ret);
  fail_unless (ret);
  g_mutex_lock (&watch.lock);
  watch.released = TRUE;
  g_cond_broadcast (&watch.cond);
  g_mutex_unlock (&watch.lock);
  expect_message (&watch, GST_MESSAGE_EOS);

  g_mutex_lock (&watch.lock);
  guint output = commit->hold == AT_PLAYHEAD ? HELD : 0;
  guint sent = commit->hold == AT_PLAYHEAD ? HELD + 1 : 0;
  guint begin = since_last_flush (&watch);
  guint from = commit->flush ? output : 0;

  assert_equals_int (watch.flushes, commit->flush ? 1 : 0);
  assert_equals_int (begin, commit->flush ? sent : 0);
  assert_equals_int (watch.frames->len - begin, 2 * 30 - from);
  for (guint i = 0; i < watch.frames->len; i++) {
    const Frame *frame = frame_at (&watch, i);
    guint n = i < begin ? i : from + i - begin;
    guint32 colours[N_POINTS];

    assert_equals_uint64 (frame->stream, frame_time (n));
    assert_equals_uint64 (frame->running, i < begin ? frame_time (n) : frame_time (n) - frame_time (from));
    ahead_colours (solids, n, colours);
    check_colours (&watch, i, colours, commit->name);
  }
  g_mutex_unlock (&watch.lock);
  watch_stop (&watch);
  vok_deinit ();
}

GST_END_TEST;

static Suite *
ruz_suite (void)
{
  Suite *s = suite_create ("ruz-mixerruns");
  TCase *tc_chain = tcase_create ("mixerruns");

  suite_add_tcase (s, tc_chain);
  tcase_add_loop_test (tc_chain, test_layering_across_a_cut, 0, G_N_ELEMENTS (layerings));
  tcase_add_loop_test (tc_chain, test_commit_while_swapped_ahead, 0, G_N_ELEMENTS (ahead_commits));
  return s;
}

int
main (int argc, char **argv)
{
  Suite *s;

  gst_check_init (&argc, &argv);
  s = ruz_suite ();
  return gst_check_run_suite (s, "ruz", "tests/check/ruz/mixerruns");
}
