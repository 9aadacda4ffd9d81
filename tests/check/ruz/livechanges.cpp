/* Commits while paused: only a change of the stack at the playhead
 * restarts playback, and then downstream sees exactly one flush; a change
 * further on plays when playback gets there. */
#include "common.h"

#include <vok/vok.h>

// The probe's mask lets through flush-start and flush-stop alike; counting just the start makes
// one complete flush count as 1. The event itself passes on untouched.
static GstPadProbeReturn
count_flushes (GstPad *pad, GstPadProbeInfo *info, guint *flushes)
{
  if (GST_EVENT_TYPE (GST_PAD_PROBE_INFO_EVENT (info)) == GST_EVENT_FLUSH_START)
    (*flushes)++;
  return GST_PAD_PROBE_OK;
}

// Takes one ASYNC_DONE off the bus, dropping other messages before it. Errors are in the mask so
// that a failed preroll ends the wait and fails the test instead of blocking it. A second call
// waits for a second preroll.
static void
wait_async_done (GstBus *bus)
{
  GstMessage *message = gst_bus_timed_pop_filtered (bus, GST_CLOCK_TIME_NONE,
      (GstMessageType) (GST_MESSAGE_ASYNC_DONE | GST_MESSAGE_ERROR));

  fail_unless (GST_MESSAGE_TYPE (message) == GST_MESSAGE_ASYNC_DONE);
  gst_message_unref (message);
}

// The pipeline and bus references are owned and dropped by release_paused; comp belongs to the
// pipeline. The pad probe writes to flushes through its address, so the struct must stay in place
// until then.
typedef struct {
  GstElement *pipeline;
  GstElement *comp;
  GstBus *bus;
  guint flushes; /* flush-starts seen by the sink */
} PausedComposition;

/* A composition of one 10 s source, prerolled in PAUSED. */
static void
paused_composition (PausedComposition *paused, GstElement **source)
{
  GstElement *sink = gst_element_factory_make_or_warn ("fakevideosink", NULL);
  gboolean ret = FALSE;
  GstPad *sinkpad;

  paused->pipeline = gst_pipeline_new (NULL);
  paused->comp = gst_element_factory_make_or_warn ("ruzcomposition", NULL);
  paused->flushes = 0;
  *source = videotest_ruz_src ("source", 0, 10 * GST_SECOND, 2, 1);
  ruz_composition_add (GST_BIN (paused->comp), *source);
  commit_and_wait (paused->comp, &ret);

  g_object_set (sink, "sync", FALSE, NULL);
  gst_bin_add_many (GST_BIN (paused->pipeline), paused->comp, sink, NULL);
  fail_unless (gst_element_link (paused->comp, sink));
  sinkpad = gst_element_get_static_pad (sink, "sink");
  // Added before the first state change and not reset after the preroll: the totals the tests
  // check also say that prerolling itself sends no flush.
  gst_pad_add_probe (sinkpad, GST_PAD_PROBE_TYPE_EVENT_FLUSH, (GstPadProbeCallback) count_flushes, &paused->flushes,
      NULL);
  gst_object_unref (sinkpad);

  paused->bus = gst_element_get_bus (paused->pipeline);
  // The sink has no data yet, so the change must be asynchronous. Waiting here also uses up this
  // preroll's ASYNC_DONE, so that a later wait can only see one caused by a commit.
  fail_unless (gst_element_set_state (paused->pipeline, GST_STATE_PAUSED) == GST_STATE_CHANGE_ASYNC);
  wait_async_done (paused->bus);
}

// Dropping the pipeline's last reference also frees the composition and its sources, so the tests'
// source pointers end here too.
static void
release_paused (PausedComposition *paused)
{
  fail_unless (gst_element_set_state (paused->pipeline, GST_STATE_NULL) == GST_STATE_CHANGE_SUCCESS);
  gst_object_unref (paused->bus);
  gst_object_unref (paused->pipeline);
}

// The playhead is at 0 in a source that ends at 10 s, and the commit adds one from 20 s to 25 s.
// The extent must grow to 25 s while the sink sees no flush at all.
GST_START_TEST (test_commit_away_from_playhead_keeps_playing)
{
  PausedComposition paused;
  GstElement *source, *later;
  gboolean ret = FALSE;

  vok_init ();
  paused_composition (&paused, &source);

  later = videotest_ruz_src ("later", 20 * GST_SECOND, 5 * GST_SECOND, 3, 1);
  ruz_composition_add (GST_BIN (paused.comp), later);
  commit_and_wait (paused.comp, &ret);
  fail_unless (ret);
  verify_object_times (paused.comp, 0, 25 * GST_SECOND, 25 * GST_SECOND);
  assert_equals_int (paused.flushes, 0);

  release_paused (&paused);
  vok_deinit ();
}

GST_END_TEST;

// Changing the in-point of the source under the playhead changes the playing stack, so it has to
// restart, with one flush and not several.
GST_START_TEST (test_commit_under_playhead_flushes_once)
{
  PausedComposition paused;
  GstElement *source;
  gboolean ret = FALSE;
  gint64 position = -1;

  vok_init ();
  paused_composition (&paused, &source);

  g_object_set (source, "inpoint", 3 * GST_SECOND, NULL);
  commit_and_wait (paused.comp, &ret);
  fail_unless (ret);
  // The flush costs the sink its preroll. The count and the position are settled only once it has
  // prerolled again.
  wait_async_done (paused.bus);
  assert_equals_int (paused.flushes, 1);
  fail_unless (gst_element_query_position (paused.pipeline, GST_FORMAT_TIME, &position));
  // The in-point moves what the source shows, not where it lies: the playhead stays at 0 in the
  // composition's time.
  assert_equals_uint64 (position, 0);

  release_paused (&paused);
  vok_deinit ();
}

GST_END_TEST;

// What the probe gathers at the sink: the segment now in force, needed to place each buffer, and
// the buffer timestamps it picked out.
typedef struct {
  GstSegment segment;
  GArray *contents; /* content times of the buffers from 1 s on */
} LaterContent;

/* Runs in the streaming thread only, which the end on the bus follows. */
static GstPadProbeReturn
note_later_content (GstPad *pad, GstPadProbeInfo *info, LaterContent *later)
{
  if (GST_PAD_PROBE_INFO_TYPE (info) & GST_PAD_PROBE_TYPE_BUFFER) {
    GstBuffer *buffer = GST_PAD_PROBE_INFO_BUFFER (info);
    GstClockTime pts = GST_BUFFER_PTS (buffer);

    // Stream time tells which stack a buffer belongs to, while the timestamp recorded is the
    // content's own. With an in-point of 5 s, a buffer stamped 5 s lies at 1 s in the composition.
    GstClockTime at = gst_segment_to_stream_time (&later->segment, GST_FORMAT_TIME, pts);

    // A buffer outside the segment converts to GST_CLOCK_TIME_NONE, the largest value there is,
    // which would pass the comparison without the validity check.
    if (GST_CLOCK_TIME_IS_VALID (at) && at >= GST_SECOND)
      g_array_append_val (later->contents, pts);
  } else if (GST_EVENT_TYPE (GST_PAD_PROBE_INFO_EVENT (info)) == GST_EVENT_SEGMENT) {
    // The event stays with the pad, so its segment is copied for the buffers that follow.
    gst_event_copy_segment (GST_PAD_PROBE_INFO_EVENT (info), &later->segment);
  }
  return GST_PAD_PROBE_OK;
}

/* Paused in the first of two stacks, a commit moves the second one's
 * in-point: what was readied for that stack in advance must not play. */
GST_START_TEST (test_commit_changes_next_stack)
{
  GstElement *pipeline = gst_pipeline_new (NULL);
  GstElement *comp = gst_element_factory_make_or_warn ("ruzcomposition", NULL);
  GstElement *sink = gst_element_factory_make_or_warn ("fakesink", NULL);
  GstElement *next;
  GstBus *bus = gst_element_get_bus (pipeline);
  GstMessage *message;
  GstPad *sinkpad;
  LaterContent later;
  gboolean ret = FALSE;

  vok_init ();
  // Gives the conversions a valid time segment to work with before the first segment event
  // arrives.
  gst_segment_init (&later.segment, GST_FORMAT_TIME);
  later.contents = g_array_new (FALSE, FALSE, sizeof (GstClockTime));
  next = videotest_ruz_src ("next", GST_SECOND, GST_SECOND, 3, 1);
  ruz_composition_add (GST_BIN (comp), videotest_ruz_src ("first", 0, GST_SECOND, 2, 1));
  ruz_composition_add (GST_BIN (comp), next);
  commit_and_wait (comp, &ret);
  g_object_set (sink, "sync", FALSE, NULL);
  gst_bin_add_many (GST_BIN (pipeline), comp, sink, NULL);
  fail_unless (gst_element_link (comp, sink));
  sinkpad = gst_element_get_static_pad (sink, "sink");
  gst_pad_add_probe (sinkpad, (GstPadProbeType) (GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM),
      (GstPadProbeCallback) note_later_content, &later, NULL);
  gst_object_unref (sinkpad);
  fail_unless (gst_element_set_state (pipeline, GST_STATE_PAUSED) == GST_STATE_CHANGE_ASYNC);
  wait_async_done (bus);

  // The playhead is in "first", so this concerns the stack from 1 s to 2 s, which has not played
  // yet.
  g_object_set (next, "inpoint", 5 * GST_SECOND, NULL);
  commit_and_wait (comp, &ret);
  fail_unless (ret);
  fail_if (gst_element_set_state (pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE);
  message = gst_bus_timed_pop_filtered (bus, GST_CLOCK_TIME_NONE,
      (GstMessageType) (GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
  fail_unless (GST_MESSAGE_TYPE (message) == GST_MESSAGE_EOS);
  gst_message_unref (message);

  /* From 5 s on, give or take the frame (1.5 a second) the seek lands in. */
  fail_unless (later.contents->len > 0);
  for (guint i = 0; i < later.contents->len; i++) {
    GstClockTime pts = g_array_index (later.contents, GstClockTime, i);

    // At 1.5 frames a second, frames start at 4.67 s, 5.33 s and 6 s: the bounds admit the first
    // two and rule out content from the old in-point.
    fail_unless (pts >= 4 * GST_SECOND && pts < 6 * GST_SECOND, "content at %" GST_TIME_FORMAT, GST_TIME_ARGS (pts));
  }

  // NULL stops the streaming thread, which appends to the array, so it comes before the array is
  // released.
  fail_unless (gst_element_set_state (pipeline, GST_STATE_NULL) == GST_STATE_CHANGE_SUCCESS);
  g_array_unref (later.contents);
  gst_object_unref (bus);
  gst_object_unref (pipeline);
  vok_deinit ();
}

GST_END_TEST;

static Suite *
ruz_suite (void)
{
  Suite *s = suite_create ("ruz-livechanges");
  TCase *tc_chain = tcase_create ("livechanges");

  suite_add_tcase (s, tc_chain);
  tcase_add_test (tc_chain, test_commit_away_from_playhead_keeps_playing);
  tcase_add_test (tc_chain, test_commit_under_playhead_flushes_once);
  tcase_add_test (tc_chain, test_commit_changes_next_stack);
  return s;
}

int
main (int argc, char **argv)
{
  Suite *s;

  gst_check_init (&argc, &argv);
  s = ruz_suite ();
  return gst_check_run_suite (s, "ruz", "tests/check/ruz/livechanges");
}
