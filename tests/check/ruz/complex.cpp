/* Complex compositions: gaps, priorities, default sources, bins and
 * renegotiation. */
#include "common.h"

#include <vok/vok.h>

// Hands the built composition and its expected segments to the kit, which owns both from then on:
// a caller must not use comp, the sources in it or the list afterwards, so this comes last before
// vok_deinit. A zero error_domain demands two plays without an error; the tests whose timeline has
// a hole pass GST_STREAM_ERROR.
static void
fill_pipeline_and_check (GstElement *comp, GList *segments, GQuark error_domain)
{
  ruz_kit_play_and_check (comp, segments, error_domain);
}

// Builds the list for stacks that change at whole seconds: a count of 3 gives 0 to 1 s, 1 to 2 s
// and 2 to 3 s, with the position equal to the start. A count of 0 gives NULL, the empty list. The
// caller owns the result until it passes it on.
static GList *
one_segment_per_second (guint count)
{
  GList *segments = NULL;

  for (guint i = 0; i < count; i++)
    segments = g_list_append (segments,
        segment_new (1.0, GST_FORMAT_TIME, i * GST_SECOND, (i + 1) * GST_SECOND, i * GST_SECOND));
  return segments;
}

// Two sources with a hole from 1 s to 2 s between them. Along the way the composition's extent is
// checked after an add, a commit, a removal and a second add, together with who holds references
// to the sources.
GST_START_TEST (test_one_space_another)
{
  GstElement *comp, *source1, *source2;
  gboolean ret = FALSE;

  vok_init ();
  comp = make_composition ();

  source1 = videotest_ruz_src ("source1", 0, 1 * GST_SECOND, 2, 1);
  verify_object_times (source1, 0, 1 * GST_SECOND, 1 * GST_SECOND);
  source2 = videotest_ruz_src ("source2", 2 * GST_SECOND, 1 * GST_SECOND, 3, 1);
  verify_object_times (source2, 2 * GST_SECOND, 3 * GST_SECOND, 1 * GST_SECOND);

  ruz_composition_add (GST_BIN (comp), source1);
  commit_and_wait (comp, &ret);
  verify_object_times (comp, 0, 1 * GST_SECOND, 1 * GST_SECOND);
  // The composition's reference is the one counted: adding sank the floating reference, and the
  // local pointer is merely borrowed.
  ASSERT_OBJECT_REFCOUNT (source1, "source1", 1);

  ruz_composition_add (GST_BIN (comp), source2);
  // An added source does not count before the commit, so the extent is still that of source1
  // alone.
  verify_object_times (comp, 0, 1 * GST_SECOND, 1 * GST_SECOND);
  commit_and_wait (comp, &ret);
  ASSERT_OBJECT_REFCOUNT (source2, "source2", 1);

  // Removal drops the composition's reference, so without this one source1 would be freed before
  // it is added again. The count of 1 after the removal is this reference; adding makes it 2, and
  // the unref below brings it back to 1.
  gst_object_ref (source1);
  ruz_composition_remove (GST_BIN (comp), source1);
  // The new extent must be in place as soon as the removal returns, with no commit_and_wait
  // between them: source2 alone spans 2 s to 3 s.
  verify_object_times (comp, 2 * GST_SECOND, 3 * GST_SECOND, 1 * GST_SECOND);
  ASSERT_OBJECT_REFCOUNT (source1, "source1", 1);

  ruz_composition_add (GST_BIN (comp), source1);
  commit_and_wait (comp, &ret);
  verify_object_times (comp, 0, 3 * GST_SECOND, 3 * GST_SECOND);
  gst_object_unref (source1);
  ASSERT_OBJECT_REFCOUNT (source1, "source1", 1);

  // Nothing covers 1 s to 2 s, so just the first second's segment is expected and a stream error
  // is accepted after it.
  fill_pipeline_and_check (comp, one_segment_per_second (1), GST_STREAM_ERROR);
  vok_deinit ();
}

GST_END_TEST;

/* The three sources of the default-source tests, from 1 s, 3 s and 4 s. */
static void
make_three_sources (GstElement **source1, GstElement **source2, GstElement **source3)
{
  *source1 = videotest_ruz_src ("source1", 1 * GST_SECOND, 1 * GST_SECOND, 3, 1);
  // Together the three leave 0 to 1 s and 2 s to 3 s uncovered, which the default source has to
  // fill.
  verify_object_times (*source1, 1 * GST_SECOND, 2 * GST_SECOND, 1 * GST_SECOND);
  *source2 = videotest_ruz_src ("source2", 3 * GST_SECOND, 1 * GST_SECOND, 2, 1);
  verify_object_times (*source2, 3 * GST_SECOND, 4 * GST_SECOND, 1 * GST_SECOND);
  *source3 = videotest_ruz_src ("source3", 4 * GST_SECOND, 1 * GST_SECOND, 2, 1);
  verify_object_times (*source3, 4 * GST_SECOND, 5 * GST_SECOND, 1 * GST_SECOND);
}

// Makes the source that fills the holes. A larger priority number lies lower in the stack, so with
// G_MAXUINT32 or 1000 it shows where no source of priority 1 does. Its own 5 s hold until a commit
// takes it into a composition; from then on its extent follows the composition's.
static GstElement *
make_default_source (guint priority)
{
  GstElement *defaultsrc = videotest_ruz_src ("defaultsrc", 0, 5 * GST_SECOND, 2, priority);

  g_object_set (defaultsrc, "expandable", TRUE, NULL);
  verify_object_times (defaultsrc, 0, 5 * GST_SECOND, 5 * GST_SECOND);
  return defaultsrc;
}

// The common start of both default-source tests, with one commit for each add so that the two
// effects are seen apart. It leaves the composition at 0 to 2 s, which the callers extend.
static void
add_first_and_default (GstElement *comp, GstElement *source1, GstElement *defaultsrc)
{
  gboolean ret = FALSE;

  ruz_composition_add (GST_BIN (comp), source1);
  commit_and_wait (comp, &ret);
  verify_object_times (comp, 1 * GST_SECOND, 2 * GST_SECOND, 1 * GST_SECOND);
  ASSERT_OBJECT_REFCOUNT (source1, "source1", 1);

  ruz_composition_add (GST_BIN (comp), defaultsrc);
  commit_and_wait (comp, &ret);
  // The default source starts at 0 and so pulls the composition's start from 1 s to 0, but it does
  // not push the end out: its own stop shrinks from 5 s to the 2 s where source1 ends.
  verify_object_times (comp, 0, 2 * GST_SECOND, 2 * GST_SECOND);
  verify_object_times (defaultsrc, 0, 2 * GST_SECOND, 2 * GST_SECOND);
  ASSERT_OBJECT_REFCOUNT (defaultsrc, "defaultsrc", 1);
}

// With the default source at the lowest priority there is, two sources are added and then taken in
// by a single commit, which must stretch the composition and the default source from 2 s to 5 s in
// one go.
GST_START_TEST (test_one_default_another)
{
  GstElement *comp, *defaultsrc, *source1, *source2, *source3;
  gboolean ret = FALSE;

  vok_init ();
  comp = make_composition ();
  defaultsrc = make_default_source (G_MAXUINT32);
  make_three_sources (&source1, &source2, &source3);
  add_first_and_default (comp, source1, defaultsrc);

  ruz_composition_add (GST_BIN (comp), source2);
  ASSERT_OBJECT_REFCOUNT (source2, "source2", 1);

  ruz_composition_add (GST_BIN (comp), source3);
  commit_and_wait (comp, &ret);
  fail_unless (ret);
  verify_object_times (comp, 0, 5 * GST_SECOND, 5 * GST_SECOND);
  verify_object_times (defaultsrc, 0, 5 * GST_SECOND, 5 * GST_SECOND);
  ASSERT_OBJECT_REFCOUNT (source3, "source3", 1);

  // The stacks change at each whole second: default, source1, default, source2, source3. That
  // makes five segments of 1 s.
  fill_pipeline_and_check (comp, one_segment_per_second (5), GST_STREAM_ERROR);
  vok_deinit ();
}

GST_END_TEST;

// The same timeline with the default source at priority 1000 and a commit after each add, so that
// its growth is checked step by step: 2 s, then 4 s, then 5 s. No error is accepted here, and it
// has to play twice.
GST_START_TEST (test_one_expandable_another)
{
  GstElement *comp, *defaultsrc, *source1, *source2, *source3;
  gboolean ret = FALSE;

  vok_init ();
  comp = make_composition ();
  defaultsrc = make_default_source (1000);
  make_three_sources (&source1, &source2, &source3);
  add_first_and_default (comp, source1, defaultsrc);

  ruz_composition_add (GST_BIN (comp), source2);
  commit_and_wait (comp, &ret);
  verify_object_times (comp, 0, 4 * GST_SECOND, 4 * GST_SECOND);
  // source2 starts at 3 s, past the old end, so the default source must now also span the hole
  // from 2 s to 3 s.
  verify_object_times (defaultsrc, 0, 4 * GST_SECOND, 4 * GST_SECOND);
  ASSERT_OBJECT_REFCOUNT (source2, "source2", 1);

  ruz_composition_add (GST_BIN (comp), source3);
  commit_and_wait (comp, &ret);
  verify_object_times (comp, 0, 5 * GST_SECOND, 5 * GST_SECOND);
  verify_object_times (defaultsrc, 0, 5 * GST_SECOND, 5 * GST_SECOND);
  ASSERT_OBJECT_REFCOUNT (source3, "source3", 1);

  fill_pipeline_and_check (comp, one_segment_per_second (5), 0);
  vok_deinit ();
}

GST_END_TEST;

// Takes messages off the bus until the EOS, failing the test on an error. The first_play flag
// changes nothing but what is logged.
static void
poll_to_eos (GstBus *bus, gboolean first_play)
{
  while (TRUE) {
    // A wait of 100 ms that ends without a message returns NULL and is simply repeated.
    GstMessage *message = gst_bus_poll (bus, GST_MESSAGE_ANY, GST_SECOND / 10);

    if (message == NULL) {
      if (!first_play)
        GST_DEBUG ("bus_poll responded, but there wasn't any message...");
      continue;
    }
    switch (GST_MESSAGE_TYPE (message)) {
      case GST_MESSAGE_EOS:
        if (first_play)
          GST_WARNING ("Got an EOS");
        // This returns from inside the switch and never reaches the unref below it, so the message
        // is released here.
        gst_message_unref (message);
        return;
      case GST_MESSAGE_ERROR: {
        GError *error = NULL;

        gst_message_parse_error (message, &error, NULL);
        fail_unless (FALSE, "Error Message from %s : %s", GST_OBJECT_NAME (GST_MESSAGE_SRC (message)), error->message);
        break;
      }
      // The test makes no segment seek, so such messages on the pipeline's bus would have come
      // from inside the composition, which must keep them to itself.
      case GST_MESSAGE_SEGMENT_START:
      case GST_MESSAGE_SEGMENT_DONE:
        GST_WARNING ("Saw a Segment start/stop");
        fail_if (TRUE);
        break;
      default:
        break;
    }
    gst_message_unref (message);
  }
}

// Called anew for each play, since matched segments leave the list and it has to be empty by the
// end.
static GList *
renegotiation_segments (void)
{
  return one_segment_per_second (3);
}

// Three audio sources back to back, where the intaudio argument flips at 1 s and again at 2 s. The
// chain behind the composition must carry on across both cuts, in a first play and again after a
// return to READY.
GST_START_TEST (test_renegotiation)
{
  GstElement *pipeline, *comp, *source1, *source2, *source3, *sink, *audioconvert;
  SegmentCollect *collect;
  gboolean ret = FALSE;
  GstCaps *caps;
  GstPad *sinkpad;
  GstBus *bus;

  vok_init ();
  pipeline = gst_pipeline_new ("test_pipeline");
  comp = make_composition ();

  source1 = audiotest_bin_src ("source1", 0, 1 * GST_SECOND, 1, FALSE);
  verify_object_times (source1, 0, 1 * GST_SECOND, 1 * GST_SECOND);
  source2 = audiotest_bin_src ("source2", 1 * GST_SECOND, 1 * GST_SECOND, 1, TRUE);
  verify_object_times (source2, 1 * GST_SECOND, 2 * GST_SECOND, 1 * GST_SECOND);
  source3 = audiotest_bin_src ("source3", 2 * GST_SECOND, 1 * GST_SECOND, 1, FALSE);
  verify_object_times (source3, 2 * GST_SECOND, 3 * GST_SECOND, 1 * GST_SECOND);

  ruz_composition_add (GST_BIN (comp), source1);
  commit_and_wait (comp, &ret);
  verify_object_times (comp, 0, 1 * GST_SECOND, 1 * GST_SECOND);
  ASSERT_OBJECT_REFCOUNT (source1, "source1", 1);
  ruz_composition_add (GST_BIN (comp), source2);
  commit_and_wait (comp, &ret);
  verify_object_times (comp, 0, 2 * GST_SECOND, 2 * GST_SECOND);
  ASSERT_OBJECT_REFCOUNT (source2, "source2", 1);
  ruz_composition_add (GST_BIN (comp), source3);
  commit_and_wait (comp, &ret);
  verify_object_times (comp, 0, 3 * GST_SECOND, 3 * GST_SECOND);
  ASSERT_OBJECT_REFCOUNT (source3, "source3", 1);

  sink = gst_element_factory_make_or_warn ("fakeaudiosink", "sink");
  g_object_set (sink, "sync", FALSE, NULL);
  audioconvert = gst_element_factory_make_or_warn ("audioconvert", "aconv");
  // The elements need a common bin before they are linked: gst_element_link_filtered puts a
  // capsfilter for the S16LE caps into that same bin.
  gst_bin_add_many (GST_BIN (pipeline), comp, audioconvert, sink, NULL);
  caps = gst_caps_from_string ("audio/x-raw,format=(string)S16LE");
  fail_unless (gst_element_link_filtered (audioconvert, sink, caps));
  gst_caps_unref (caps);

  // Zeroed memory also sets expected_base to 0, the base the first segment must carry.
  collect = g_new0 (SegmentCollect, 1);
  collect->comp = comp;
  collect->sink = audioconvert;
  collect->expected_segments = renegotiation_segments ();

  gst_element_link (comp, audioconvert);
  sinkpad = gst_element_get_static_pad (sink, "sink");
  // The probe keeps the plain pointer to collect, so collect is freed only after the pipeline is
  // gone.
  gst_pad_add_probe (sinkpad, GST_PAD_PROBE_TYPE_DATA_DOWNSTREAM, (GstPadProbeCallback) sinkpad_probe, collect, NULL);
  bus = gst_element_get_bus (GST_ELEMENT (pipeline));
  ASSERT_OBJECT_REFCOUNT (source1, "source1", 1);

  fail_if (gst_element_set_state (GST_ELEMENT (pipeline), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE);
  poll_to_eos (bus, TRUE);
  // Going down to READY stops the streaming threads, so collect can be read and reset below
  // without a lock.
  fail_if (gst_element_set_state (GST_ELEMENT (pipeline), GST_STATE_READY) == GST_STATE_CHANGE_FAILURE);
  fail_if (collect->expected_segments != NULL);

  // The entries are seqnums stored as pointers, so freeing the list cells is enough. The base goes
  // back to 0 as well, because running time starts again with the second play.
  g_list_free (collect->seen_segments);
  collect->seen_segments = NULL;
  collect->gotsegment = FALSE;
  collect->expected_segments = renegotiation_segments ();
  collect->expected_base = 0;
  fail_if (gst_element_set_state (GST_ELEMENT (pipeline), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE);
  poll_to_eos (bus, FALSE);
  fail_if (collect->expected_segments != NULL);

  fail_if (gst_element_set_state (GST_ELEMENT (pipeline), GST_STATE_NULL) == GST_STATE_CHANGE_FAILURE);
  gst_object_unref (sinkpad);
  // A thread finishing the last state change may still hold the pipeline for a moment, hence a
  // count of 1 or 2.
  ASSERT_OBJECT_REFCOUNT_BETWEEN (pipeline, "main pipeline", 1, 2);
  gst_object_unref (pipeline);
  ASSERT_OBJECT_REFCOUNT_BETWEEN (bus, "main bus", 1, 2);
  gst_object_unref (bus);
  collect_free (collect);
  vok_deinit ();
}

GST_END_TEST;

// The timeline of test_one_space_another with sources that wrap their content in a bin. Here both
// sources are committed before source1 is removed, so the extent goes from 3 s to the last second
// and back to 3 s.
GST_START_TEST (test_one_bin_space_another)
{
  GstElement *comp, *source1, *source2;
  gboolean ret = FALSE;

  vok_init ();
  comp = make_composition ();

  source1 = videotest_in_bin_ruz_src ("source1", 0, 1 * GST_SECOND, 3, 1);
  fail_if (source1 == NULL);
  verify_object_times (source1, 0, 1 * GST_SECOND, 1 * GST_SECOND);
  source2 = videotest_in_bin_ruz_src ("source2", 2 * GST_SECOND, 1 * GST_SECOND, 2, 1);
  fail_if (source2 == NULL);
  verify_object_times (source2, 2 * GST_SECOND, 3 * GST_SECOND, 1 * GST_SECOND);

  ruz_composition_add (GST_BIN (comp), source1);
  commit_and_wait (comp, &ret);
  verify_object_times (comp, 0, 1 * GST_SECOND, 1 * GST_SECOND);
  ruz_composition_add (GST_BIN (comp), source2);
  commit_and_wait (comp, &ret);
  verify_object_times (comp, 0, 3 * GST_SECOND, 3 * GST_SECOND);

  gst_object_ref (source1);
  ruz_composition_remove (GST_BIN (comp), source1);
  verify_object_times (comp, 2 * GST_SECOND, 3 * GST_SECOND, 1 * GST_SECOND);
  ruz_composition_add (GST_BIN (comp), source1);
  commit_and_wait (comp, &ret);
  verify_object_times (comp, 0, 3 * GST_SECOND, 3 * GST_SECOND);
  gst_object_unref (source1);

  fill_pipeline_and_check (comp, one_segment_per_second (1), GST_STREAM_ERROR);
  vok_deinit ();
}

GST_END_TEST;

// Overlapping sources: source1 spans 0 to 2 s at priority 2, source2 spans 1 s to 3 s at priority
// 1. The lower number wins, so source2 hides source1 where they overlap.
GST_START_TEST (test_one_above_another)
{
  GstElement *comp, *source1, *source2;
  gboolean ret = FALSE;
  GList *segments = NULL;

  vok_init ();
  comp = make_composition ();

  source1 = videotest_ruz_src ("source1", 0, 2 * GST_SECOND, 3, 2);
  verify_object_times (source1, 0, 2 * GST_SECOND, 2 * GST_SECOND);
  source2 = videotest_ruz_src ("source2", 1 * GST_SECOND, 2 * GST_SECOND, 2, 1);
  verify_object_times (source2, 1 * GST_SECOND, 3 * GST_SECOND, 2 * GST_SECOND);

  ruz_composition_add (GST_BIN (comp), source1);
  commit_and_wait (comp, &ret);
  verify_object_times (comp, 0, 2 * GST_SECOND, 2 * GST_SECOND);
  ruz_composition_add (GST_BIN (comp), source2);
  commit_and_wait (comp, &ret);
  verify_object_times (comp, 0, 3 * GST_SECOND, 3 * GST_SECOND);

  gst_object_ref (source1);
  ruz_composition_remove (GST_BIN (comp), source1);
  verify_object_times (comp, 1 * GST_SECOND, 3 * GST_SECOND, 2 * GST_SECOND);
  ruz_composition_add (GST_BIN (comp), source1);
  commit_and_wait (comp, &ret);
  verify_object_times (comp, 0, 3 * GST_SECOND, 3 * GST_SECOND);
  gst_object_unref (source1);

  // The one cut is at 1 s, where source2 takes over. source1 ends at 2 s while hidden, which must
  // not cause a further segment.
  segments = g_list_append (segments, segment_new (1.0, GST_FORMAT_TIME, 0, 1 * GST_SECOND, 0));
  segments = g_list_append (segments,
      segment_new (1.0, GST_FORMAT_TIME, 1 * GST_SECOND, 3 * GST_SECOND, 1 * GST_SECOND));
  fill_pipeline_and_check (comp, segments, 0);
  vok_deinit ();
}

GST_END_TEST;

// The tests share no fixture: each calls vok_init and vok_deinit itself, and a test added here has
// to do the same.
static Suite *
ruz_suite (void)
{
  Suite *s = suite_create ("kelvor-complex");
  TCase *tc_chain = tcase_create ("complex");

  suite_add_tcase (s, tc_chain);
  tcase_add_test (tc_chain, test_one_space_another);
  tcase_add_test (tc_chain, test_one_default_another);
  tcase_add_test (tc_chain, test_one_expandable_another);
  tcase_add_test (tc_chain, test_renegotiation);
  tcase_add_test (tc_chain, test_one_bin_space_another);
  tcase_add_test (tc_chain, test_one_above_another);
  return s;
}

// The exit status is the number of failed tests, so 0 means that all passed.
int
main (int argc, char **argv)
{
  Suite *s;

  gst_check_init (&argc, &argv);
  s = ruz_suite ();
  return gst_check_run_suite (s, "kelvor", "tests/check/ruz/complex");
}
