/* Simple compositions: one or two video sources, no operation. */
#include "common.h"

#include <vok/vok.h>

// Checks the timing, reference counts and playback of compositions holding one or two video
// sources. A test adds sources, commits and verifies the times, then puts the composition in a
// pipeline with a fake sink. A SegmentCollect shared with a probe on the sink pad carries the list
// of expected segments, which must be empty once the bus reports the end. Most playback tests go
// back to READY, refill that list and play again. The bus pollers differ in how they treat segment
// messages: as a failure, as the end, or as something to log and pass over.
static void
poll_strict (GstBus *bus, gboolean first_run)
{
  while (TRUE) {
    GstMessage *message = gst_bus_poll (bus, GST_MESSAGE_ANY, GST_SECOND / 10);

    // NULL means that a tenth of a second went by without a message, not that playback is over, so
    // polling goes on. Only end of stream or a failed check leaves the loop.
    if (message == NULL) {
      if (!first_run)
        GST_DEBUG ("bus_poll responded, but there wasn't any message...");
      continue;
    }
    if (GST_MESSAGE_TYPE (message) == GST_MESSAGE_EOS) {
      if (first_run)
        GST_WARNING ("Got an EOS");
      gst_message_unref (message);
      return;
    }
    // The pipeline is played without a segment seek, so these messages are not expected and fail
    // the test.
    if (GST_MESSAGE_TYPE (message) == GST_MESSAGE_SEGMENT_START ||
        GST_MESSAGE_TYPE (message) == GST_MESSAGE_SEGMENT_DONE) {
      GST_WARNING ("Saw a Segment start/stop");
      fail_if (TRUE);
    }
    if (GST_MESSAGE_TYPE (message) == GST_MESSAGE_ERROR) {
      GError *error = NULL;

      gst_message_parse_error (message, &error, NULL);
      fail_unless (FALSE, "Error Message from %s : %s", GST_OBJECT_NAME (GST_MESSAGE_SRC (message)), error->message);
    }
    gst_message_unref (message);
  }
}

// Any of end of stream, segment start or segment done counts as the end of playback here; an error
// still fails the test.
static void
poll_lenient (GstBus *bus)
{
  while (TRUE) {
    GstMessage *message = gst_bus_poll (bus, GST_MESSAGE_ANY, GST_SECOND / 10);
    GstMessageType type;

    if (message == NULL)
      continue;
    // The type is copied first because the message may be freed by the unref below, before the
    // exit test needs it.
    type = GST_MESSAGE_TYPE (message);
    if (type == GST_MESSAGE_ERROR) {
      GError *error = NULL;

      gst_message_parse_error (message, &error, NULL);
      fail_unless (FALSE, "Error Message from %s : %s", GST_OBJECT_NAME (GST_MESSAGE_SRC (message)), error->message);
    }
    gst_message_unref (message);
    if (type == GST_MESSAGE_EOS || type == GST_MESSAGE_SEGMENT_START || type == GST_MESSAGE_SEGMENT_DONE)
      return;
  }
}

// Like the strict poller, waits for end of stream, but segment messages are only logged.
static void
poll_tolerant (GstBus *bus, gboolean first_run)
{
  while (TRUE) {
    GstMessage *message = gst_bus_poll (bus, GST_MESSAGE_ANY, GST_SECOND / 10);

    if (message == NULL)
      continue;
    switch (GST_MESSAGE_TYPE (message)) {
      case GST_MESSAGE_EOS:
        if (first_run)
          GST_WARNING ("Got an EOS");
        // Returning from here skips the unref after the switch, so this branch releases the
        // message itself.
        gst_message_unref (message);
        return;
      case GST_MESSAGE_SEGMENT_START:
      case GST_MESSAGE_SEGMENT_DONE:
        GST_WARNING ("Saw a Segment start/stop");
        // Leaves only the switch; the message is released below and polling continues.
        break;
      case GST_MESSAGE_ERROR: {
        GError *error = NULL;

        gst_message_parse_error (message, &error, NULL);
        fail_unless (FALSE, "Error Message from %s : %s", GST_OBJECT_NAME (GST_MESSAGE_SRC (message)), error->message);
        break;
      }
      default:
        break;
    }
    gst_message_unref (message);
  }
}

// Drops the segments recorded in the previous run. The pointer is cleared because the same struct
// serves the next run and would otherwise refer to freed nodes.
static void
reset_collect (SegmentCollect *collect)
{
  if (collect->seen_segments)
    g_list_free (collect->seen_segments);
  collect->seen_segments = NULL;
}

// Puts these fields back to the zero values they had after allocation, so that the second run
// starts like the first. Call it while the pipeline is in READY, when no streaming thread is
// running the probe.
static void
restart_collect (SegmentCollect *collect)
{
  collect->expected_base = 0;
  collect->gotsegment = FALSE;
}

// Follows the composition's span through add, remove and add again without playing anything. Two
// sources of one second sit back to back, at 0 and at 1 s.
static void
test_time_duration_full (void)
{
  GstElement *comp, *source1, *source2;
  gboolean ret = FALSE;

  comp = make_composition ();

  source1 = videotest_ruz_src ("source1", 0, 1 * GST_SECOND, 3, 1);
  fail_if (source1 == NULL);
  verify_object_times (source1, 0, 1 * GST_SECOND, 1 * GST_SECOND);

  source2 = videotest_ruz_src ("source2", 1 * GST_SECOND, 1 * GST_SECOND, 2, 1);
  fail_if (source2 == NULL);
  verify_object_times (source2, 1 * GST_SECOND, 2 * GST_SECOND, 1 * GST_SECOND);

  ASSERT_OBJECT_REFCOUNT (source1, "source1", 1);
  ASSERT_OBJECT_REFCOUNT (source2, "source2", 1);

  ruz_composition_add (GST_BIN (comp), source1);
  commit_and_wait (comp, &ret);
  fail_unless (ret == TRUE);
  verify_object_times (comp, 0, 1 * GST_SECOND, 1 * GST_SECOND);
  ASSERT_OBJECT_REFCOUNT (source1, "source1", 1);

  ruz_composition_add (GST_BIN (comp), source2);
  commit_and_wait (comp, &ret);
  fail_unless (ret == TRUE);
  verify_object_times (comp, 0, 2 * GST_SECOND, 2 * GST_SECOND);
  ASSERT_OBJECT_REFCOUNT (source2, "source2", 1);
  ASSERT_OBJECT_REFCOUNT (source1, "source1", 1);

  // Needed so that the source survives its removal and can be added again. The count goes from 2
  // to 1 on removal, back to 2 on the second add, and to 1 when this reference is dropped.
  gst_object_ref (source1);
  ASSERT_OBJECT_REFCOUNT (source1, "source1", 2);
  GST_ERROR ("Num refs : %i", ((GObject *) source1)->ref_count);
  ruz_composition_remove (GST_BIN (comp), source1);
  commit_and_wait (comp, &ret);
  GST_ERROR ("Num refs : %i", ((GObject *) source1)->ref_count);
  // The start moves too, not just the length: with source1 gone the composition begins at 1 s,
  // where source2 does.
  verify_object_times (comp, 1 * GST_SECOND, 2 * GST_SECOND, 1 * GST_SECOND);
  ASSERT_OBJECT_REFCOUNT (source1, "source1", 1);

  ruz_composition_add (GST_BIN (comp), source1);
  commit_and_wait (comp, &ret);
  verify_object_times (comp, 0, 2 * GST_SECOND, 2 * GST_SECOND);
  gst_object_unref (source1);
  ASSERT_OBJECT_REFCOUNT (source1, "source1", 1);

  // GStreamer requires an element to be in the NULL state before its last reference goes. No
  // pipeline owns the composition in this test, so both steps are done here.
  gst_element_set_state (comp, GST_STATE_NULL);
  gst_object_unref (comp);
}

GST_START_TEST (test_time_duration)
{
  vok_init ();
  test_time_duration_full ();
  vok_deinit ();
}

GST_END_TEST;

/* The playing procedure's set-up: sink, collect, link and probe. */
static SegmentCollect *
start_playing_setup (GstElement *pipeline, GstElement *comp, GstElement **sink, GstPad **sinkpad)
{
  SegmentCollect *collect;

  *sink = gst_element_factory_make_or_warn ("fakevideosink", "sink");
  // Without a sink there is no pad to probe, so the test cannot go on.
  fail_if (*sink == NULL);
  // The sink does not wait for the clock, so seconds of video pass as fast as they can be
  // produced.
  g_object_set (*sink, "sync", FALSE, NULL);
  // The pipeline takes over both elements, so releasing it later releases them too; the pointers
  // stored in collect are only borrowed.
  gst_bin_add_many (GST_BIN (pipeline), comp, *sink, NULL);

  // Zeroed memory gives an empty expected list and a cleared gotsegment. The caller fills in the
  // expected segments before attaching the probe.
  collect = g_new0 (SegmentCollect, 1);
  collect->comp = comp;
  collect->sink = *sink;
  return collect;
}

// Second half of the set-up, called once the expected segments are in place and before the
// pipeline starts. The caller owns the returned pad reference and must drop it.
static void
attach_probe (GstElement *comp, GstElement *sink, SegmentCollect *collect, GstPad **sinkpad)
{
  gst_element_link (comp, sink);
  *sinkpad = gst_element_get_static_pad (sink, "sink");
  // The mask covers downstream events as well as buffers, which is how segment events reach the
  // probe. It runs on the streaming thread and keeps using collect, and no destroy function is
  // given, so collect must outlive playback and be freed by the test.
  gst_pad_add_probe (*sinkpad, GST_PAD_PROBE_TYPE_DATA_DOWNSTREAM, (GstPadProbeCallback) sinkpad_probe, collect, NULL);
}

static void
set_playing (GstElement *pipeline)
{
  // Only an outright failure is rejected. The change may also be asynchronous and still be in
  // progress on return, so callers wait on the bus.
  fail_if (gst_element_set_state (GST_ELEMENT (pipeline), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE);
}

// Stops the streaming between two runs while keeping the pipeline and its links, so the same
// elements can be played again.
static void
set_ready (GstElement *pipeline)
{
  fail_if (gst_element_set_state (GST_ELEMENT (pipeline), GST_STATE_READY) == GST_STATE_CHANGE_FAILURE);
}

// Plays one source twice. It fills 0 to 1 s of the composition but takes its content from 5 s
// onwards.
static void
test_simplest_full (void)
{
  gboolean ret = FALSE;
  GstElement *pipeline, *comp, *source1, *sink;
  SegmentCollect *collect;
  GstBus *bus;
  GstPad *sinkpad;

  pipeline = gst_pipeline_new ("test_pipeline");
  comp = make_composition ();
  fail_if (comp == NULL);

  source1 = videotest_ruz_src_full ("source1", 0, 1 * GST_SECOND, 5 * GST_SECOND, 3, 1);
  fail_if (source1 == NULL);
  verify_object_times (source1, 0, 1 * GST_SECOND, 1 * GST_SECOND);

  ruz_composition_add (GST_BIN (comp), source1);
  commit_and_wait (comp, &ret);
  fail_unless (ret);
  verify_object_times (source1, 0, 1 * GST_SECOND, 1 * GST_SECOND);
  verify_object_times (comp, 0, 1 * GST_SECOND, 1 * GST_SECOND);
  ASSERT_OBJECT_REFCOUNT (source1, "source1", 1);

  collect = start_playing_setup (pipeline, comp, &sink, &sinkpad);
  // Start is the 5 s offset into the source, stop is that plus the duration of 1 s, and position 0
  // is where the source sits in the composition.
  collect->expected_segments = g_list_append (collect->expected_segments,
      segment_new (1.0, GST_FORMAT_TIME, 5 * GST_SECOND, 6 * GST_SECOND, 0));
  attach_probe (comp, sink, collect, &sinkpad);
  bus = gst_element_get_bus (GST_ELEMENT (pipeline));

  GST_ERROR ("Setting pipeline to PLAYING");
  ASSERT_OBJECT_REFCOUNT (source1, "source1", 1);
  set_playing (pipeline);
  GST_DEBUG ("Let's poll the bus");
  poll_the_bus (bus);
  set_ready (pipeline);
  // A list that is not empty means an expected segment never arrived.
  fail_if (collect->expected_segments != NULL);

  GST_ERROR ("Resetted pipeline to READY");
  reset_collect (collect);
  // The first run used up the list, so the same expectation is built anew for the second.
  collect->expected_segments = g_list_append (collect->expected_segments,
      segment_new (1.0, GST_FORMAT_TIME, 5 * GST_SECOND, 6 * GST_SECOND, 0));
  restart_collect (collect);
  GST_ERROR ("Setting pipeline to PLAYING again");
  set_playing (pipeline);
  GST_DEBUG ("Let's poll the bus AGAIN");
  poll_the_bus (bus);
  fail_if (collect->expected_segments != NULL);

  gst_object_unref (sinkpad);
  set_null (pipeline);
  ASSERT_OBJECT_REFCOUNT_BETWEEN (pipeline, "main pipeline", 1, 2);
  // This drops the pipeline's reference and checks that composition and source are destroyed with
  // it, which would expose a leaked reference to either. No separate unref of the pipeline follows
  // for that reason.
  gst_check_objects_destroyed_on_unref (pipeline, comp, source1, NULL);
  ASSERT_OBJECT_REFCOUNT_BETWEEN (bus, "main bus", 1, 2);
  // The bus was fetched with a reference of its own, so it outlives the pipeline and is released
  // separately.
  gst_object_unref (bus);
  collect_free (collect);
}

GST_START_TEST (test_simplest)
{
  vok_init ();
  test_simplest_full ();
  vok_deinit ();
}

GST_END_TEST;

// Builds a fresh list for two one-second sources played in sequence. With 5 s and 2 s it gives 5
// to 6 s at position 0 and 2 to 3 s at position 1 s: stream times may jump back, as they depend on
// each source's own offset, while position moves forward.
static GList *
two_segments_after_other (GstClockTime first_start, GstClockTime second_start)
{
  GList *list = NULL;

  list = g_list_append (list, segment_new (1.0, GST_FORMAT_TIME, first_start, first_start + 1 * GST_SECOND, 0));
  list = g_list_append (list,
      segment_new (1.0, GST_FORMAT_TIME, second_start, second_start + 1 * GST_SECOND, 1 * GST_SECOND));
  return list;
}

// Shared ending for a played pipeline. The state goes to NULL before the pipeline is released, and
// collect is freed last because the probe uses it for as long as data flows.
static void
finish_pipeline (GstElement *pipeline, GstBus *bus, GstPad *sinkpad, SegmentCollect *collect)
{
  gst_object_unref (sinkpad);
  set_null (pipeline);
  ASSERT_OBJECT_REFCOUNT_BETWEEN (pipeline, "main pipeline", 1, 2);
  gst_object_unref (pipeline);
  ASSERT_OBJECT_REFCOUNT_BETWEEN (bus, "main bus", 1, 2);
  gst_object_unref (bus);
  collect_free (collect);
}

// Plays two adjoining sources with different offsets, 5 s and 2 s, twice over, and allows no
// segment messages on the bus.
static void
test_one_after_other_full (void)
{
  gboolean ret = FALSE;
  GstElement *pipeline, *comp, *source1, *source2, *sink;
  SegmentCollect *collect;
  GstBus *bus;
  GstPad *sinkpad;

  pipeline = gst_pipeline_new ("test_pipeline");
  comp = make_composition ();
  fail_if (comp == NULL);

  source1 = videotest_ruz_src_full ("source1", 0, 1 * GST_SECOND, 5 * GST_SECOND, 3, 1);
  fail_if (source1 == NULL);
  verify_object_times (source1, 0, 1 * GST_SECOND, 1 * GST_SECOND);

  source2 = videotest_ruz_src_full ("source2", 1 * GST_SECOND, 1 * GST_SECOND, 2 * GST_SECOND, 2, 1);
  fail_if (source2 == NULL);
  verify_object_times (source2, 1 * GST_SECOND, 2 * GST_SECOND, 1 * GST_SECOND);

  ruz_composition_add (GST_BIN (comp), source1);
  commit_and_wait (comp, &ret);
  verify_object_times (comp, 0, 1 * GST_SECOND, 1 * GST_SECOND);
  ASSERT_OBJECT_REFCOUNT (source1, "source1", 1);

  ruz_composition_add (GST_BIN (comp), source2);
  commit_and_wait (comp, &ret);
  fail_unless (ret);
  verify_object_times (source1, 0, 1 * GST_SECOND, 1 * GST_SECOND);
  verify_object_times (source2, 1 * GST_SECOND, 2 * GST_SECOND, 1 * GST_SECOND);
  verify_object_times (comp, 0, 2 * GST_SECOND, 2 * GST_SECOND);
  ASSERT_OBJECT_REFCOUNT (source2, "source2", 1);

  collect = start_playing_setup (pipeline, comp, &sink, &sinkpad);
  // The offsets given to the two sources above, not their places in the composition.
  collect->expected_segments = two_segments_after_other (5 * GST_SECOND, 2 * GST_SECOND);
  attach_probe (comp, sink, collect, &sinkpad);
  bus = gst_element_get_bus (GST_ELEMENT (pipeline));

  GST_DEBUG ("Setting pipeline to PLAYING");
  ASSERT_OBJECT_REFCOUNT (source1, "source1", 1);
  set_playing (pipeline);
  GST_DEBUG ("Let's poll the bus");
  poll_strict (bus, TRUE);
  set_ready (pipeline);
  fail_if (collect->expected_segments != NULL);

  GST_DEBUG ("Resetted pipeline to READY");
  reset_collect (collect);
  // A new list is needed for each run, since the check above has just required the old one to be
  // empty.
  collect->expected_segments = two_segments_after_other (5 * GST_SECOND, 2 * GST_SECOND);
  restart_collect (collect);
  GST_DEBUG ("Setting pipeline to PLAYING again");
  set_playing (pipeline);
  GST_DEBUG ("Let's poll the bus AGAIN");
  poll_strict (bus, FALSE);
  fail_if (collect->expected_segments != NULL);

  finish_pipeline (pipeline, bus, sinkpad, collect);
}

GST_START_TEST (test_one_after_other)
{
  vok_init ();
  test_one_after_other_full ();
  vok_deinit ();
}

GST_END_TEST;

// Plays two sources that overlap: source1 covers 0 to 2 s and source2 covers 1 s to 3 s.
static void
test_one_under_another_full (void)
{
  gboolean ret = FALSE;
  GstElement *pipeline, *comp, *source1, *source2, *sink;
  SegmentCollect *collect;
  GstBus *bus;
  GstPad *sinkpad;
  GstMessage *message;

  pipeline = gst_pipeline_new ("test_pipeline");
  comp = make_composition ();
  fail_if (comp == NULL);

  source1 = videotest_ruz_src ("source1", 0, 2 * GST_SECOND, 18, 1);
  fail_if (source1 == NULL);
  verify_object_times (source1, 0, 2 * GST_SECOND, 2 * GST_SECOND);

  source2 = videotest_ruz_src ("source2", 1 * GST_SECOND, 2 * GST_SECOND, 0, 2);
  fail_if (source2 == NULL);
  verify_object_times (source2, 1 * GST_SECOND, 3 * GST_SECOND, 2 * GST_SECOND);

  ruz_composition_add (GST_BIN (comp), source1);
  ruz_composition_add (GST_BIN (comp), source2);
  // Neither add counts before the commit, so the span is still zero.
  verify_object_times (comp, 0, 0, 0);

  commit_and_wait (comp, &ret);
  verify_object_times (comp, 0, 3 * GST_SECOND, 3 * GST_SECOND);
  verify_object_times (source1, 0, 2 * GST_SECOND, 2 * GST_SECOND);
  verify_object_times (source2, 1 * GST_SECOND, 3 * GST_SECOND, 2 * GST_SECOND);

  gst_object_ref (source1);
  ruz_composition_remove (GST_BIN (comp), source1);
  // The removal shows at once, without a commit: only source2 remains, from 1 s to 3 s. The add
  // that follows does need one.
  verify_object_times (comp, 1 * GST_SECOND, 3 * GST_SECOND, 2 * GST_SECOND);

  ruz_composition_add (GST_BIN (comp), source1);
  commit_and_wait (comp, &ret);
  verify_object_times (comp, 0, 3 * GST_SECOND, 3 * GST_SECOND);
  gst_object_unref (source1);

  collect = start_playing_setup (pipeline, comp, &sink, &sinkpad);
  // The edges at 1 s and 2 s cut the 3 s into three equal segments, so the overlap gets one of its
  // own. Start and position are equal in all three.
  collect->expected_segments = g_list_append (collect->expected_segments,
      segment_new (1.0, GST_FORMAT_TIME, 0, 1 * GST_SECOND, 0));
  collect->expected_segments = g_list_append (collect->expected_segments,
      segment_new (1.0, GST_FORMAT_TIME, 1 * GST_SECOND, 2 * GST_SECOND, 1 * GST_SECOND));
  collect->expected_segments = g_list_append (collect->expected_segments,
      segment_new (1.0, GST_FORMAT_TIME, 2 * GST_SECOND, 3 * GST_SECOND, 2 * GST_SECOND));
  attach_probe (comp, sink, collect, &sinkpad);
  bus = gst_element_get_bus (GST_ELEMENT (pipeline));

  set_playing (pipeline);
  poll_lenient (bus);
  fail_if (collect->expected_segments != NULL);

  set_null (pipeline);
  // A message holds a reference to the object that sent it, so one still waiting is taken off
  // before the reference counts are checked. After a tenth of a second with nothing to fetch the
  // result is NULL.
  message = gst_bus_poll (bus, GST_MESSAGE_ANY, GST_SECOND / 10);
  if (message)
    gst_message_unref (message);

  gst_object_unref (sinkpad);
  ASSERT_OBJECT_REFCOUNT_BETWEEN (pipeline, "main pipeline", 1, 2);
  gst_object_unref (pipeline);
  ASSERT_OBJECT_REFCOUNT_BETWEEN (bus, "main bus", 1, 2);
  gst_object_unref (bus);
  collect_free (collect);
}

GST_START_TEST (test_one_under_another)
{
  vok_init ();
  test_one_under_another_full ();
  vok_deinit ();
}

GST_END_TEST;

// Repeats the back-to-back case with sources that wrap their element in a bin.
static void
test_one_bin_after_other_full (void)
{
  gboolean ret = FALSE;
  GstElement *pipeline, *comp, *source1, *source2, *sink;
  SegmentCollect *collect;
  GstBus *bus;
  GstPad *sinkpad;

  pipeline = gst_pipeline_new ("test_pipeline");
  comp = make_composition ();
  fail_if (comp == NULL);

  source1 = videotest_in_bin_ruz_src ("source1", 0, 1 * GST_SECOND, 3, 1);
  // If the first source cannot be made the test ends quietly instead of failing. The composition
  // is not in the pipeline yet, so both have to be released here.
  if (source1 == NULL) {
    gst_object_unref (pipeline);
    gst_object_unref (comp);
    return;
  }
  verify_object_times (source1, 0, 1 * GST_SECOND, 1 * GST_SECOND);

  source2 = videotest_in_bin_ruz_src ("source2", 1 * GST_SECOND, 1 * GST_SECOND, 2, 1);
  // Since the first source of this kind could be made, a missing second one is a real failure.
  fail_if (source2 == NULL);
  verify_object_times (source2, 1 * GST_SECOND, 2 * GST_SECOND, 1 * GST_SECOND);

  ruz_composition_add (GST_BIN (comp), source1);
  commit_and_wait (comp, &ret);
  fail_unless (ret);
  verify_object_times (comp, 0, 1 * GST_SECOND, 1 * GST_SECOND);
  verify_object_times (source1, 0, 1 * GST_SECOND, 1 * GST_SECOND);
  ASSERT_OBJECT_REFCOUNT (source1, "source1", 1);

  ruz_composition_add (GST_BIN (comp), source2);
  commit_and_wait (comp, &ret);
  verify_object_times (comp, 0, 2 * GST_SECOND, 2 * GST_SECOND);
  verify_object_times (source1, 0, 1 * GST_SECOND, 1 * GST_SECOND);
  verify_object_times (source2, 1 * GST_SECOND, 2 * GST_SECOND, 1 * GST_SECOND);
  ASSERT_OBJECT_REFCOUNT (source2, "source2", 1);

  gst_object_ref (source1);
  ruz_composition_remove (GST_BIN (comp), source1);
  // With source1 gone the composition begins at 1 s; the reference taken above keeps source1 valid
  // for the second add.
  verify_object_times (comp, 1 * GST_SECOND, 2 * GST_SECOND, 1 * GST_SECOND);
  ASSERT_OBJECT_REFCOUNT (source1, "source1", 1);

  ruz_composition_add (GST_BIN (comp), source1);
  commit_and_wait (comp, &ret);
  verify_object_times (comp, 0, 2 * GST_SECOND, 2 * GST_SECOND);
  gst_object_unref (source1);
  ASSERT_OBJECT_REFCOUNT (source1, "source1", 1);

  collect = start_playing_setup (pipeline, comp, &sink, &sinkpad);
  // Start and position agree here: 0 to 1 s at position 0, then 1 to 2 s at position 1 s.
  collect->expected_segments = two_segments_after_other (0, 1 * GST_SECOND);
  attach_probe (comp, sink, collect, &sinkpad);
  bus = gst_element_get_bus (GST_ELEMENT (pipeline));

  GST_DEBUG ("Setting pipeline to PLAYING");
  ASSERT_OBJECT_REFCOUNT (source1, "source1", 1);
  set_playing (pipeline);
  GST_DEBUG ("Let's poll the bus");
  poll_tolerant (bus, TRUE);
  set_ready (pipeline);
  fail_if (collect->expected_segments != NULL);

  GST_DEBUG ("Resetted pipeline to READY");
  reset_collect (collect);
  collect->expected_segments = two_segments_after_other (0, 1 * GST_SECOND);
  restart_collect (collect);
  GST_DEBUG ("Setting pipeline to PLAYING again");
  set_playing (pipeline);
  poll_tolerant (bus, FALSE);
  // The pad is not used after this run, and the sink still holds its own reference to it.
  gst_object_unref (sinkpad);
  fail_if (collect->expected_segments != NULL);

  set_null (pipeline);
  ASSERT_OBJECT_REFCOUNT_BETWEEN (pipeline, "main pipeline", 1, 2);
  gst_object_unref (pipeline);
  ASSERT_OBJECT_REFCOUNT_BETWEEN (bus, "main bus", 1, 2);
  gst_object_unref (bus);
  collect_free (collect);
}

// Because init and deinit are called here and not in the body, the body's early return still
// reaches vok_deinit.
GST_START_TEST (test_one_bin_after_other)
{
  vok_init ();
  test_one_bin_after_other_full ();
  vok_deinit ();
}

GST_END_TEST;

static Suite *
ruz_suite (void)
{
  Suite *s = suite_create ("kelvor-simple");
  TCase *tc_chain = tcase_create ("general");

  suite_add_tcase (s, tc_chain);
  tcase_add_test (tc_chain, test_time_duration);
  tcase_add_test (tc_chain, test_simplest);
  tcase_add_test (tc_chain, test_one_after_other);
  tcase_add_test (tc_chain, test_one_under_another);
  tcase_add_test (tc_chain, test_one_bin_after_other);
  return s;
}

int
main (int argc, char **argv)
{
  Suite *s;

  // GStreamer and its check support have to be initialised before any test runs.
  gst_check_init (&argc, &argv);
  s = ruz_suite ();
  // Returns the count of failed tests as the exit status.
  return gst_check_run_suite (s, "kelvor", "tests/check/ruz/simple");
}
