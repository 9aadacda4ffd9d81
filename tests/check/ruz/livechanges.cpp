/* Commits while paused: only a change of the stack at the playhead
 * restarts playback, and then downstream sees exactly one flush. */
#include "common.h"

#include <vok/vok.h>

static GstPadProbeReturn
count_flushes (GstPad * pad, GstPadProbeInfo * info, guint * flushes)
{
  if (GST_EVENT_TYPE (GST_PAD_PROBE_INFO_EVENT (info)) == GST_EVENT_FLUSH_START)
    (*flushes)++;
  return GST_PAD_PROBE_OK;
}

static void
wait_async_done (GstBus * bus)
{
  GstMessage *message = gst_bus_timed_pop_filtered (bus, GST_CLOCK_TIME_NONE,
      (GstMessageType) (GST_MESSAGE_ASYNC_DONE | GST_MESSAGE_ERROR));

  fail_unless (GST_MESSAGE_TYPE (message) == GST_MESSAGE_ASYNC_DONE);
  gst_message_unref (message);
}

typedef struct
{
  GstElement *pipeline;
  GstElement *comp;
  GstBus *bus;
  guint flushes;                /* flush-starts seen by the sink */
} PausedComposition;

/* A composition of one 10 s source, prerolled in PAUSED. */
static void
paused_composition (PausedComposition * paused, GstElement ** source)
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
  gst_pad_add_probe (sinkpad, GST_PAD_PROBE_TYPE_EVENT_FLUSH,
      (GstPadProbeCallback) count_flushes, &paused->flushes, NULL);
  gst_object_unref (sinkpad);

  paused->bus = gst_element_get_bus (paused->pipeline);
  fail_unless (gst_element_set_state (paused->pipeline, GST_STATE_PAUSED) ==
      GST_STATE_CHANGE_ASYNC);
  wait_async_done (paused->bus);
}

static void
release_paused (PausedComposition * paused)
{
  fail_unless (gst_element_set_state (paused->pipeline, GST_STATE_NULL) ==
      GST_STATE_CHANGE_SUCCESS);
  gst_object_unref (paused->bus);
  gst_object_unref (paused->pipeline);
}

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
  wait_async_done (paused.bus);
  assert_equals_int (paused.flushes, 1);
  fail_unless (gst_element_query_position (paused.pipeline, GST_FORMAT_TIME,
          &position));
  assert_equals_uint64 (position, 0);

  release_paused (&paused);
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
