/* Composition behaviour: changes while paused, removals, nesting, errors,
 * release during a commit and mixing. */
#include "common.h"

#include <vok/vok.h>

/* Waits for ASYNC_DONE after PAUSED; EOS or ERROR before it fail. */
static void
preroll_wait (GstElement *pipeline, GstBus *bus, gboolean graph_errors, gboolean graph_polls)
{
  GST_DEBUG ("Let's poll the bus");
  while (TRUE) {
    // The 100 ms timeout yields NULL and brings the loop round again, so the wait itself has no
    // upper bound: a pipeline that never prerolls keeps it polling.
    GstMessage *message = gst_bus_poll (bus, GST_MESSAGE_ANY, GST_SECOND / 10);

    // Dumped on each round, also when the poll timed out. The name stays the same, so a later dump
    // replaces the one before, and what remains shows the graph near the end of the wait.
    if (graph_polls)
      GST_DEBUG_BIN_TO_DOT_FILE (GST_BIN (pipeline), GST_DEBUG_GRAPH_SHOW_ALL, "nothing");
    if (message == NULL)
      continue;
    switch (GST_MESSAGE_TYPE (message)) {
      case GST_MESSAGE_ASYNC_DONE:
        GST_DEBUG ("Pipeline reached PAUSED, stopping polling");
        // Returning here skips the unref at the bottom of the loop, so the message has to be
        // released first.
        gst_message_unref (message);
        return;
      case GST_MESSAGE_EOS:
        GST_WARNING ("Saw EOS");
        fail_if (TRUE);
        break;
      case GST_MESSAGE_ERROR:
        // The graph goes out before fail_on_error, which may end the test.
        if (graph_errors)
          GST_DEBUG_BIN_TO_DOT_FILE (GST_BIN (pipeline), GST_DEBUG_GRAPH_SHOW_ALL, "error");
        fail_on_error (message);
        break;
      default:
        break;
    }
    gst_message_unref (message);
  }
}

// Blocks until either message arrives and drops the others that come before it. ERROR is in the
// mask so that a failed preroll ends the wait instead of hanging it; the caller is not told which
// of the two came, so a failure shows only in the checks that follow, such as the queried
// position.
static void
pop_async_done_or_error (GstBus *bus)
{
  GstMessage *message = gst_bus_timed_pop_filtered (bus, GST_CLOCK_TIME_NONE,
      (GstMessageType) (GST_MESSAGE_ASYNC_DONE | GST_MESSAGE_ERROR));

  gst_message_unref (message);
}

/* The paused start: a pipeline with the composition linked to a sink. */
static GstElement *
paused_start (const gchar *comp_name, GstElement **comp)
{
  GstElement *pipeline = gst_pipeline_new ("test_pipeline");
  GstElement *sink;

  *comp = gst_element_factory_make_or_warn ("ruzcomposition", comp_name);
  // Raised to READY on its own, so that the commits made before set_paused run on a composition in
  // READY while the pipeline around it is still in NULL.
  gst_element_set_state (*comp, GST_STATE_READY);
  sink = gst_element_factory_make_or_warn ("fakevideosink", "sink");
  g_object_set (sink, "sync", FALSE, NULL);
  // The pipeline takes over both floating references. What the caller gets in @comp is therefore
  // borrowed and lasts only as long as the pipeline keeps it.
  gst_bin_add_many (GST_BIN (pipeline), *comp, sink, NULL);
  gst_element_link (*comp, sink);
  return pipeline;
}

// Only an outright failure is refused. The change normally goes on asynchronously, so callers have
// to wait for ASYNC_DONE before they rely on the preroll.
static void
set_paused (GstElement *pipeline)
{
  fail_if (gst_element_set_state (GST_ELEMENT (pipeline), GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE);
}

// Edits the stack the pipeline is prerolled in, with a commit after each step: source1 goes from
// 0-2 s to 4-6 s, is removed and put back at 0 s, then is cut to 0-1 s. The last checks are about
// references, so a commit that leaks one shows up there.
GST_START_TEST (test_change_object_start_stop_in_current_stack)
{
  GstElement *pipeline, *comp, *source1, *def;
  gboolean ret = FALSE;
  GstBus *bus;

  vok_init ();
  pipeline = paused_start ("test_composition", &comp);

  source1 = videotest_ruz_src ("source1", 0, 2 * GST_SECOND, 2, 2);
  // Lower priorities lie on top, so G_MAXUINT32 puts this source beneath all others. Once source1
  // has moved to 4 s, it is the only object left for the time before that.
  def = videotest_ruz_src ("default", 0, 0, 2, G_MAXUINT32);
  g_object_set (def, "expandable", TRUE, NULL);
  ASSERT_OBJECT_REFCOUNT (source1, "source1", 1);
  ASSERT_OBJECT_REFCOUNT (def, "default", 1);

  ruz_composition_add (GST_BIN (comp), source1);
  ruz_composition_add (GST_BIN (comp), def);
  commit_and_wait (comp, &ret);
  verify_object_times (source1, 0, 2 * GST_SECOND, 2 * GST_SECOND);
  // The composition takes its extent from its content: source1 ends at 2 s and the zero-length
  // default adds nothing, so 2 s is expected here too.
  verify_object_times (comp, 0, 2 * GST_SECOND, 2 * GST_SECOND);

  bus = gst_element_get_bus (GST_ELEMENT (pipeline));
  GST_DEBUG ("Setting pipeline to PAUSED");
  // Still one reference: the composition took over the floating one, and the commit must not have
  // kept another.
  ASSERT_OBJECT_REFCOUNT (source1, "source1", 1);
  set_paused (pipeline);
  preroll_wait (pipeline, bus, FALSE, FALSE);

  // Playback is prerolled at 0 s, so this takes the source out from under the current position.
  g_object_set (source1, "start", 4 * GST_SECOND, NULL);
  commit_and_wait (comp, &ret);

  // The test gave its reference away when it added source1, so without this one the removal could
  // free the source before it is added again. It is dropped once the composition holds its own.
  gst_object_ref (source1);
  fail_unless (ruz_composition_remove (GST_BIN (comp), source1));
  // The cast matters: g_object_set takes variable arguments and reads 64 bits for this property,
  // while a plain 0 would be passed as an int. Removal, new start and re-adding all fall under the
  // one commit below.
  g_object_set (source1, "start", (guint64) 0, NULL);
  ruz_composition_add (GST_BIN (comp), source1);
  gst_object_unref (source1);
  commit_and_wait (comp, &ret);

  g_object_set (source1, "duration", 1 * GST_SECOND, NULL);
  commit_and_wait (comp, &ret);

  set_null (pipeline);
  gst_element_set_state (source1, GST_STATE_NULL);
  ASSERT_OBJECT_REFCOUNT_BETWEEN (pipeline, "main pipeline", 1, 2);
  // Drops the test's reference to the pipeline and expects the composition and the default source
  // to be destroyed along with it; a reference leaked by any of the commits would keep them alive.
  gst_check_objects_destroyed_on_unref (pipeline, comp, def, NULL);
  ASSERT_OBJECT_REFCOUNT_BETWEEN (bus, "main bus", 1, 2);
  gst_object_unref (bus);
  vok_deinit ();
}

GST_END_TEST;

GST_START_TEST (test_remove_invalid_object)
{
  GstBin *composition;
  GstElement *source1, *source2;

  vok_init ();
  composition = GST_BIN (gst_element_factory_make ("ruzcomposition", "composition"));
  gst_element_set_state (GST_ELEMENT (composition), GST_STATE_READY);
  source1 = gst_element_factory_make ("ruzsource", "source1");
  source2 = gst_element_factory_make ("ruzsource", "source2");

  gst_bin_add (composition, source1);
  // source2 was never added. The call has to leave the composition intact, which the removal of
  // source1 right after it confirms.
  ruz_composition_remove (composition, source2);
  fail_unless (ruz_composition_remove (composition, source1));

  gst_element_set_state (GST_ELEMENT (composition), GST_STATE_NULL);
  gst_object_unref (composition);
  // It never got an owner, so the test still has to release it.
  gst_object_unref (source2);
  vok_deinit ();
}

GST_END_TEST;

/* A ruz source named "source1" holding an "audiotestsrc1". */
static GstElement *
audio_source (const gchar *name, const gchar *src_name, guint64 start, guint64 duration, guint priority)
{
  // The inner name only has to be unique within its own source, which is why several sources can
  // each hold an "audiotestsrc1".
  GstElement *source = gst_element_factory_make ("ruzsource", name);
  GstElement *audiotestsrc = gst_element_factory_make ("audiotestsrc", src_name);

  gst_bin_add (GST_BIN (source), audiotestsrc);
  g_object_set (source, "start", start, "duration", duration, "inpoint", (guint64) 0, "priority", priority, NULL);
  return source;
}

// A flushing seek makes the paused pipeline preroll again and post a new ASYNC_DONE; once that is
// popped, the position can be queried. Earlier ASYNC_DONE messages must have been taken off the
// bus, or a stale one would end this wait too soon.
static void
seek_and_wait (GstElement *pipeline, GstBus *bus, GstClockTime position)
{
  gst_element_seek_simple (pipeline, GST_FORMAT_TIME, (GstSeekFlags) (GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE),
      position);
  pop_async_done_or_error (bus);
}

static gint64
query_position (GstElement *pipeline)
{
  // Stays -1 if the query fails, which matches none of the positions the tests expect.
  gint64 position = -1;

  gst_element_query_position (pipeline, GST_FORMAT_TIME, &position);
  return position;
}

// Two sources of 10 s lie end to end, 0-10 s and 10-20 s. With the position inside the second one,
// that source is removed, and the position has to fall back into what is left.
GST_START_TEST (test_remove_last_object)
{
  GstElement *pipeline, *composition, *sink, *source1, *source2;
  gboolean ret = FALSE;
  guint64 duration;
  gint64 position;
  GstBus *bus;

  vok_init ();
  pipeline = gst_pipeline_new (NULL);
  bus = gst_element_get_bus (pipeline);
  composition = gst_element_factory_make ("ruzcomposition", "composition");
  gst_element_set_state (composition, GST_STATE_READY);
  sink = gst_element_factory_make ("fakeaudiosink", NULL);
  g_object_set (sink, "sync", FALSE, NULL);
  gst_bin_add_many (GST_BIN (pipeline), composition, sink, NULL);
  gst_element_link (composition, sink);

  source1 = audio_source ("source1", "audiotestsrc1", 0, 10 * GST_SECOND, 1);
  gst_bin_add (GST_BIN (composition), source1);
  source2 = audio_source ("source1", "audiotestsrc1", 10 * GST_SECOND, 10 * GST_SECOND, 1);
  gst_bin_add (GST_BIN (composition), source2);

  fail_if (gst_element_set_state (GST_ELEMENT (pipeline), GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE);
  // The pipeline is paused before the sources are committed, so two ASYNC_DONE are awaited: one
  // for the state change, one after the commit. Both must be consumed before the first seek waits
  // for its own.
  pop_async_done_or_error (bus);
  commit_and_wait (composition, &ret);
  pop_async_done_or_error (bus);

  seek_and_wait (pipeline, bus, 15 * GST_SECOND);
  position = query_position (pipeline);
  fail_unless_equals_uint64 (position, 15 * GST_SECOND);
  seek_and_wait (pipeline, bus, 18 * GST_SECOND);
  position = query_position (pipeline);
  fail_unless_equals_uint64 (position, 18 * GST_SECOND);

  ruz_composition_remove (GST_BIN (composition), source2);
  commit_and_wait (composition, &ret);
  g_object_get (composition, "duration", &duration, NULL);
  fail_unless_equals_uint64 (duration, 10 * GST_SECOND);
  position = query_position (pipeline);
  // The position was 18 s, beyond the new end of 10 s. The end is exclusive, so the last position
  // inside is one nanosecond earlier, 9999999999.
  fail_unless_equals_uint64 (position, 10 * GST_SECOND - 1);

  gst_element_set_state (pipeline, GST_STATE_NULL);
  gst_object_unref (pipeline);
  gst_object_unref (bus);
  vok_deinit ();
}

GST_END_TEST;

// Each pass wraps the source so far in a composition, and that in a new source. Depth 0 gives the
// plain source; depth 2 gives nested_src1 > nested_comp1 > nested_src0 > nested_comp0 > source.
// The result has no owner yet, so the caller must add it somewhere.
static GstElement *
create_nested_source (gint nesting_depth)
{
  GstElement *source = videotest_ruz_src ("source", 0, 2 * GST_SECOND, 2, 2);

  for (gint i = 0; i < nesting_depth; i++) {
    gchar *comp_name = g_strdup_printf ("nested_comp%d", i);
    gchar *desc = g_strdup_printf ("ruzcomposition name=%s ! queue", comp_name);
    // TRUE exposes the queue's unlinked source pad on the bin, so that the wrapping source has an
    // output to use.
    GstElement *bin = gst_parse_bin_from_description (desc, TRUE, NULL);
    GstElement *nested_comp = gst_bin_get_by_name (GST_BIN (bin), comp_name);
    gchar *source_name = g_strdup_printf ("nested_src%d", i);

    g_free (comp_name);
    g_free (desc);
    ruz_composition_add (GST_BIN (nested_comp), source);
    // gst_bin_get_by_name returned a reference of its own; the bin keeps the composition alive
    // from here on.
    gst_object_unref (nested_comp);

    source = gst_element_factory_make_or_warn ("ruzsource", source_name);
    g_free (source_name);
    // Every level spans the same 0 to 2 s, so the outer composition is expected to last 2 s at any
    // depth.
    g_object_set (source, "start", (guint64) 0, "duration", 2 * GST_SECOND, NULL);
    gst_bin_add (GST_BIN (source), bin);
  }
  return source;
}

/* A composition holding a nested source, prerolled in PAUSED. */
static GstElement *
paused_nested (gint depth, GstElement **comp, GstElement **nested, GstBus **bus)
{
  GstElement *pipeline = paused_start (NULL, comp);
  gboolean ret = FALSE;

  *nested = create_nested_source (depth);
  ruz_composition_add (GST_BIN (*comp), *nested);
  // Only the outer composition is committed here; the nested ones get no commit from the test.
  commit_and_wait (*comp, &ret);
  verify_object_times (*comp, 0, 2 * GST_SECOND, 2 * GST_SECOND);

  *bus = gst_element_get_bus (GST_ELEMENT (pipeline));
  set_paused (pipeline);
  preroll_wait (pipeline, *bus, TRUE, depth > 1);
  return pipeline;
}

// Seeks to 1 s, the middle of the 2 s content, and expects the outer pipeline to report exactly
// that position although the media lies one composition further down.
GST_START_TEST (test_seek_on_nested)
{
  GstElement *pipeline, *comp, *nested;
  gint64 position;
  GstBus *bus;

  vok_init ();
  pipeline = paused_nested (1, &comp, &nested, &bus);

  seek_and_wait (pipeline, bus, 1 * GST_SECOND);
  position = query_position (pipeline);
  fail_unless_equals_uint64 (position, 1 * GST_SECOND);

  set_null (pipeline);
  ASSERT_OBJECT_REFCOUNT_BETWEEN (pipeline, "main pipeline", 1, 2);
  ASSERT_OBJECT_REFCOUNT_BETWEEN (bus, "main bus", 1, 2);
  // The bus reference is separate from the one the pipeline holds, so it makes no difference
  // whether it is dropped before or after the pipeline.
  gst_object_unref (bus);
  gst_check_objects_destroyed_on_unref (pipeline, comp, nested, NULL);
  vok_deinit ();
}

GST_END_TEST;

GST_START_TEST (test_error_in_nested_timeline)
{
  GstElement *pipeline, *comp, *nested;
  GstMessage *message;
  GstBus *bus;

  vok_init ();
  pipeline = paused_nested (1, &comp, &nested, &bus);

  GST_ELEMENT_ERROR (nested, STREAM, FAILED, ("Faking an error message"), ("Nothing"));
  // Here the error is the expected result, so it is not handed to fail_on_error. The wait has no
  // timeout and takes nothing but ERROR: it ends only if the message travels from the nested
  // source through the composition to the pipeline's bus.
  message = gst_bus_timed_pop_filtered (bus, GST_CLOCK_TIME_NONE, GST_MESSAGE_ERROR);
  gst_message_unref (message);

  // The pipeline must still be able to shut down after the error.
  fail_if (gst_element_set_state (GST_ELEMENT (pipeline), GST_STATE_NULL) == GST_STATE_CHANGE_FAILURE);
  GST_DEBUG ("Resetted pipeline to NULL");
  ASSERT_OBJECT_REFCOUNT_BETWEEN (bus, "main bus", 1, 2);
  gst_object_unref (bus);
  gst_object_unref (pipeline);
  vok_deinit ();
}

GST_END_TEST;

GST_START_TEST (test_nest_deep)
{
  GstElement *pipeline, *comp, *nested;
  gint64 position;
  GstBus *bus;

  vok_init ();
  pipeline = paused_nested (2, &comp, &nested, &bus);

  seek_and_wait (pipeline, bus, 1 * GST_SECOND);
  position = query_position (pipeline);
  fail_unless_equals_uint64 (position, 1 * GST_SECOND);

  set_null (pipeline);
  ASSERT_OBJECT_REFCOUNT_BETWEEN (pipeline, "main pipeline", 1, 2);
  gst_check_objects_destroyed_on_unref (pipeline, comp, nested, NULL);
  ASSERT_OBJECT_REFCOUNT_BETWEEN (bus, "main bus", 1, 2);
  gst_object_unref (bus);
  vok_deinit ();
}

GST_END_TEST;

// Drops the pipeline straight after emitting a commit, without waiting for it to complete. Nothing
// is checked afterwards: the teardown just has to get through. The pipeline never leaves NULL, so
// no data flows and the audio source does not clash with the video sink.
GST_START_TEST (test_dispose_on_commit)
{
  GstElement *composition, *pipeline, *fakesink, *ruzsource;
  gboolean ret;

  vok_init ();
  composition = gst_element_factory_make ("ruzcomposition", "composition");
  pipeline = gst_pipeline_new (NULL);
  fakesink = gst_element_factory_make ("fakevideosink", NULL);
  g_object_set (fakesink, "sync", FALSE, NULL);

  ruzsource = audio_source ("ruzsource1", "audiotestsrc1", 0, 10 * GST_SECOND, 1);
  fail_unless (ruz_composition_add (GST_BIN (composition), ruzsource));
  gst_bin_add_many (GST_BIN (pipeline), composition, fakesink, NULL);
  fail_unless (gst_element_link (composition, fakesink) == TRUE);
  // The pipeline holds the only reference, so the unref below releases the composition as well.
  ASSERT_OBJECT_REFCOUNT (composition, "composition", 1);

  g_signal_emit_by_name (composition, "commit", TRUE, &ret);
  gst_object_unref (pipeline);
  vok_deinit ();
}

GST_END_TEST;

// Plays a mixer over two sources, 0-5 s and 0-10 s, so its inputs drop from two to one halfway
// through. The run must go past that change and end in EOS.
GST_START_TEST (test_simple_audiomixer)
{
  GstElement *pipeline, *composition, *fakesink, *ruz_audiomixer, *audiomixer, *ruzsource1, *ruzsource2;
  GstMessage *message;
  gboolean ret = FALSE;
  GstBus *bus;

  vok_init ();
  pipeline = gst_pipeline_new (NULL);
  bus = gst_element_get_bus (pipeline);
  composition = gst_element_factory_make ("ruzcomposition", "composition");
  gst_element_set_state (composition, GST_STATE_READY);
  fakesink = gst_element_factory_make ("fakeaudiosink", NULL);
  g_object_set (fakesink, "sync", FALSE, NULL);

  ruz_audiomixer = gst_element_factory_make ("ruzoperation", "ruz_audiomixer");
  audiomixer = gst_element_factory_make ("audiomixer", "audiomixer");
  fail_unless (audiomixer != NULL);
  gst_bin_add (GST_BIN (ruz_audiomixer), audiomixer);
  // Priority 0 puts the operation above the sources at 1 and 2, and its 10 s cover both of them.
  g_object_set (ruz_audiomixer, "start", (guint64) 0, "duration", 10 * GST_SECOND, "inpoint", (guint64) 0, "priority",
      0, NULL);
  ruz_composition_add (GST_BIN (composition), ruz_audiomixer);

  ruzsource1 = audio_source ("ruzsource1", "audiotestsrc1", 0, 5 * GST_SECOND, 1);
  fail_unless (ruz_composition_add (GST_BIN (composition), ruzsource1));
  ruzsource2 = audio_source ("ruzsource2", "audiotestsrc2", 0, 10 * GST_SECOND, 2);

  GST_DEBUG ("Adding composition to pipeline");
  gst_bin_add_many (GST_BIN (pipeline), composition, fakesink, NULL);
  // Added after the composition went into the pipeline but before the commit, so that one commit
  // brings in the mixer and both sources.
  fail_unless (ruz_composition_add (GST_BIN (composition), ruzsource2));
  fail_unless (gst_element_link (composition, fakesink) == TRUE);

  GST_DEBUG ("Setting pipeline to PLAYING");
  commit_and_wait (composition, &ret);
  fail_if (gst_element_set_state (GST_ELEMENT (pipeline), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE);

  // Waiting for the preroll first means that the graph dumped below shows the pipeline with its
  // first stack in place.
  message = gst_bus_timed_pop_filtered (bus, GST_CLOCK_TIME_NONE,
      (GstMessageType) (GST_MESSAGE_ASYNC_DONE | GST_MESSAGE_ERROR));
  if (GST_MESSAGE_TYPE (message) == GST_MESSAGE_ERROR)
    fail_on_error (message);
  gst_message_unref (message);
  GST_DEBUG_BIN_TO_DOT_FILE_WITH_TS (GST_BIN (pipeline), GST_DEBUG_GRAPH_SHOW_ALL, "ruz-simple-audiomixer-test-play");

  while (TRUE) {
    message = gst_bus_poll (bus, GST_MESSAGE_ANY, GST_SECOND / 10);
    GST_LOG ("poll: %" GST_PTR_FORMAT, message);
    if (message == NULL)
      continue;
    if (GST_MESSAGE_TYPE (message) == GST_MESSAGE_EOS) {
      GST_WARNING ("Got an EOS");
      gst_message_unref (message);
      break;
    }
    // The test asks for no segment playback, so such a message on the pipeline's bus counts as a
    // failure.
    if (GST_MESSAGE_TYPE (message) == GST_MESSAGE_SEGMENT_START ||
        GST_MESSAGE_TYPE (message) == GST_MESSAGE_SEGMENT_DONE) {
      GST_WARNING ("Saw a Segment start/stop");
      fail_if (TRUE);
    }
    if (GST_MESSAGE_TYPE (message) == GST_MESSAGE_ERROR)
      fail_on_error (message);
    gst_message_unref (message);
  }

  gst_element_set_state (pipeline, GST_STATE_NULL);
  gst_object_unref (bus);
  gst_object_unref (pipeline);
  vok_deinit ();
}

GST_END_TEST;

static Suite *
kelvor_suite (void)
{
  Suite *s = suite_create ("ruzcomposition");
  TCase *tc_chain = tcase_create ("ruzcomposition");

  suite_add_tcase (s, tc_chain);
  tcase_add_test (tc_chain, test_change_object_start_stop_in_current_stack);
  tcase_add_test (tc_chain, test_remove_invalid_object);
  tcase_add_test (tc_chain, test_remove_last_object);
  tcase_add_test (tc_chain, test_seek_on_nested);
  tcase_add_test (tc_chain, test_error_in_nested_timeline);
  tcase_add_test (tc_chain, test_nest_deep);
  tcase_add_test (tc_chain, test_dispose_on_commit);
  // Without the element the test would fail at its check that the mixer was made, so it is left
  // out with a warning instead.
  if (gst_registry_check_feature_version (gst_registry_get (), "audiomixer", 1, 0, 0))
    tcase_add_test (tc_chain, test_simple_audiomixer);
  else
    GST_WARNING ("audiomixer element not available, skipping 1 test");
  return s;
}

int
main (int argc, char **argv)
{
  Suite *s;

  // Has to come before the suite is built, since kelvor_suite looks up the audiomixer in the
  // GStreamer registry.
  gst_check_init (&argc, &argv);
  s = kelvor_suite ();
  return gst_check_run_suite (s, "kelvor", "tests/check/ruz/ruzcomposition");
}
