/* Operations above sources: identity effects, pyramids, expandable
 * operations and mixers. */
#include "common.h"

#include <vok/vok.h>

// Checks how operations laid over timed sources split a composition into playback segments. The
// tests build sources and operations, add them to a composition, commit, and compare the resulting
// start, stop and duration with worked-out values. They then list the segments expected downstream
// and hand composition and list to the shared playing helper, after which they touch neither. A
// new segment is expected wherever a source or operation begins or ends, so the lists follow from
// the edges of the objects. Library init and deinit bracket the body of each test.
static void
fill_pipeline_and_check (GstElement *comp, GList *segments)
{
  ruz_kit_play_and_check (comp, segments, 0);
}

// Callers must store the result back, since appending to an empty (NULL) list creates a new head.
// Start and stop are the times carried by the stream, while position is the place in the
// composition; the two differ once a mixer produces the stream.
static GList *
append_segment (GList *segments, GstClockTime start, GstClockTime stop, GstClockTime position)
{
  return g_list_append (segments, segment_new (1.0, GST_FORMAT_TIME, start, stop, position));
}

// An effect from 1 s to 2 s over a source from 0 to 3 s must not change the composition's length,
// but must cut playback in three.
GST_START_TEST (test_simple_operation)
{
  GstElement *comp, *source, *oper;
  gboolean ret = FALSE;
  GList *segments = NULL;

  vok_init ();
  comp = make_composition ();

  source = videotest_ruz_src ("source", 0, 3 * GST_SECOND, 2, 1);
  oper = new_operation ("oper", "identity", 1 * GST_SECOND, 1 * GST_SECOND, 0);
  ASSERT_OBJECT_REFCOUNT (source, "source", 1);
  ASSERT_OBJECT_REFCOUNT (oper, "oper", 1);

  ruz_composition_add (GST_BIN (comp), source);
  commit_and_wait (comp, &ret);
  verify_object_times (comp, 0, 3 * GST_SECOND, 3 * GST_SECOND);
  ASSERT_OBJECT_REFCOUNT (source, "source", 1);

  ruz_composition_add (GST_BIN (comp), oper);
  commit_and_wait (comp, &ret);
  verify_object_times (comp, 0, 3 * GST_SECOND, 3 * GST_SECOND);
  ASSERT_OBJECT_REFCOUNT (oper, "oper", 1);

  // The extra reference keeps the source alive once the composition lets go of it. The count runs
  // 1, 2 here, 1 after the removal, 2 after the second add, and 1 again after the unref below.
  gst_object_ref (source);
  ruz_composition_remove (GST_BIN (comp), source);
  // Only the operation is left, so the composition shrinks to its span of 1 s to 2 s. This is
  // checked straight after the removal, with no commit in between.
  verify_object_times (comp, 1 * GST_SECOND, 2 * GST_SECOND, 1 * GST_SECOND);
  ASSERT_OBJECT_REFCOUNT (source, "source", 1);

  ruz_composition_add (GST_BIN (comp), source);
  commit_and_wait (comp, &ret);
  verify_object_times (comp, 0, 3 * GST_SECOND, 3 * GST_SECOND);
  gst_object_unref (source);
  ASSERT_OBJECT_REFCOUNT (source, "source", 1);

  // The cuts fall at the operation's edges, 1 s and 2 s. An identity element passes the stream
  // through, so start and position stay equal in all three segments.
  segments = append_segment (segments, 0, 1 * GST_SECOND, 0);
  segments = append_segment (segments, 1 * GST_SECOND, 2 * GST_SECOND, 1 * GST_SECOND);
  segments = append_segment (segments, 2 * GST_SECOND, 3 * GST_SECOND, 2 * GST_SECOND);
  fill_pipeline_and_check (comp, segments);
  vok_deinit ();
}

GST_END_TEST;

// Stacks two operations of different length over one source: oper2 covers 2 s to 8 s and oper1,
// nested inside it, 4 s to 6 s.
GST_START_TEST (test_pyramid_operations)
{
  GstElement *comp, *source, *oper1, *oper2;
  gboolean ret = FALSE;
  GList *segments = NULL;

  vok_init ();
  comp = make_composition ();

  source = videotest_ruz_src ("source", 0, 10 * GST_SECOND, 2, 2);
  oper1 = new_operation ("oper1", "identity", 4 * GST_SECOND, 2 * GST_SECOND, 1);
  oper2 = new_operation ("oper2", "identity", 2 * GST_SECOND, 6 * GST_SECOND, 0);
  ASSERT_OBJECT_REFCOUNT (source, "source", 1);
  ASSERT_OBJECT_REFCOUNT (oper1, "oper1", 1);
  ASSERT_OBJECT_REFCOUNT (oper2, "oper2", 1);

  ruz_composition_add (GST_BIN (comp), source);
  commit_and_wait (comp, &ret);
  verify_object_times (source, 0, 10 * GST_SECOND, 10 * GST_SECOND);
  verify_object_times (comp, 0, 10 * GST_SECOND, 10 * GST_SECOND);
  ASSERT_OBJECT_REFCOUNT (source, "source", 1);

  ruz_composition_add (GST_BIN (comp), oper1);
  commit_and_wait (comp, &ret);
  verify_object_times (oper1, 4 * GST_SECOND, 6 * GST_SECOND, 2 * GST_SECOND);
  verify_object_times (comp, 0, 10 * GST_SECOND, 10 * GST_SECOND);
  ASSERT_OBJECT_REFCOUNT (oper1, "oper1", 1);

  ruz_composition_add (GST_BIN (comp), oper2);
  commit_and_wait (comp, &ret);
  verify_object_times (oper2, 2 * GST_SECOND, 8 * GST_SECOND, 6 * GST_SECOND);
  verify_object_times (comp, 0, 10 * GST_SECOND, 10 * GST_SECOND);
  ASSERT_OBJECT_REFCOUNT (oper2, "oper2", 1);

  // Edges at 0, 2, 4, 6, 8 and 10 s give five equal pieces: i = 0 yields 0 to 2 s and i = 4 yields
  // 8 to 10 s. GST_SECOND is a 64-bit value, so 10 seconds in nanoseconds does not overflow
  // although i is only a guint.
  for (guint i = 0; i < 5; i++)
    segments = append_segment (segments, 2 * i * GST_SECOND, 2 * (i + 1) * GST_SECOND, 2 * i * GST_SECOND);
  fill_pipeline_and_check (comp, segments);
  vok_deinit ();
}

GST_END_TEST;

/* Two sources with a gap under an operation, over an expandable default. */
static void
make_gapped_pyramid (GstElement **source1, GstElement **oper, GstElement **source2, GstElement **def,
    gboolean expandable_operation)
{
  *source1 = videotest_ruz_src ("source1", 0, 2 * GST_SECOND, 2, 2);
  *oper = new_operation ("oper", "identity", 1 * GST_SECOND, 4 * GST_SECOND, 1);
  // Without the flag the operation keeps its own span of 1 s to 5 s. With it, the span set above
  // is replaced at commit by that of the whole composition.
  if (expandable_operation)
    g_object_set (*oper, "expandable", TRUE, NULL);
  *source2 = videotest_ruz_src ("source2", 4 * GST_SECOND, 2 * GST_SECOND, 2, 2);
  *def = videotest_ruz_src ("default", 0, 0, 2, G_MAXUINT32);
  // The default source is created with zero start and duration and relies on this flag for its
  // extent. It is what fills the hole from 2 s to 4 s between the two sources.
  g_object_set (*def, "expandable", TRUE, NULL);
  // A count of 1 before any add is the baseline: nothing but the creating test holds these
  // elements yet.
  ASSERT_OBJECT_REFCOUNT (*source1, "source1", 1);
  ASSERT_OBJECT_REFCOUNT (*source2, "source2", 1);
  ASSERT_OBJECT_REFCOUNT (*oper, "oper", 1);
  ASSERT_OBJECT_REFCOUNT (*def, "default", 1);
}

// Commits after every add to show that the composition's span runs from the earliest start to the
// latest stop, whatever lies in between.
GST_START_TEST (test_pyramid_operations2)
{
  GstElement *comp, *source1, *source2, *oper, *def;
  gboolean ret = FALSE;
  GList *segments = NULL;

  vok_init ();
  comp = make_composition ();
  make_gapped_pyramid (&source1, &oper, &source2, &def, FALSE);

  ruz_composition_add (GST_BIN (comp), source1);
  commit_and_wait (comp, &ret);
  verify_object_times (comp, 0, 2 * GST_SECOND, 2 * GST_SECOND);
  ruz_composition_add (GST_BIN (comp), source2);
  commit_and_wait (comp, &ret);
  // The sources last only 4 s together, but the unfilled gap from 2 s to 4 s counts too, giving 6
  // s.
  verify_object_times (comp, 0, 6 * GST_SECOND, 6 * GST_SECOND);
  ruz_composition_add (GST_BIN (comp), oper);
  commit_and_wait (comp, &ret);
  verify_object_times (comp, 0, 6 * GST_SECOND, 6 * GST_SECOND);
  ruz_composition_add (GST_BIN (comp), def);
  commit_and_wait (comp, &ret);
  // The default source adds no length of its own, so the span stays at 6 s.
  verify_object_times (comp, 0, 6 * GST_SECOND, 6 * GST_SECOND);

  // Source edges at 2 s and 4 s combine with operation edges at 1 s and 5 s, which makes five
  // segments. The middle one is the gap, where the operation runs over the default source.
  segments = append_segment (segments, 0, 1 * GST_SECOND, 0);
  segments = append_segment (segments, 1 * GST_SECOND, 2 * GST_SECOND, 1 * GST_SECOND);
  segments = append_segment (segments, 2 * GST_SECOND, 4 * GST_SECOND, 2 * GST_SECOND);
  segments = append_segment (segments, 4 * GST_SECOND, 5 * GST_SECOND, 4 * GST_SECOND);
  segments = append_segment (segments, 5 * GST_SECOND, 6 * GST_SECOND, 5 * GST_SECOND);
  fill_pipeline_and_check (comp, segments);
  vok_deinit ();
}

GST_END_TEST;

// Same layout with an expandable operation, and a single commit for all four adds.
GST_START_TEST (test_pyramid_operations_expandable)
{
  GstElement *comp, *source1, *source2, *oper, *def;
  gboolean ret = FALSE;
  GList *segments = NULL;

  vok_init ();
  comp = make_composition ();
  make_gapped_pyramid (&source1, &oper, &source2, &def, TRUE);

  ruz_composition_add (GST_BIN (comp), source1);
  ruz_composition_add (GST_BIN (comp), source2);
  ruz_composition_add (GST_BIN (comp), oper);
  ruz_composition_add (GST_BIN (comp), def);
  commit_and_wait (comp, &ret);
  verify_object_times (source1, 0, 2 * GST_SECOND, 2 * GST_SECOND);
  // Created as 1 s to 5 s, the operation has been stretched to the full 6 s.
  verify_object_times (oper, 0, 6 * GST_SECOND, 6 * GST_SECOND);
  verify_object_times (source2, 4 * GST_SECOND, 6 * GST_SECOND, 2 * GST_SECOND);
  verify_object_times (comp, 0, 6 * GST_SECOND, 6 * GST_SECOND);

  // The operation no longer has edges inside the composition, so only the source edges at 2 s and
  // 4 s cut it: three segments instead of five.
  segments = append_segment (segments, 0, 2 * GST_SECOND, 0);
  segments = append_segment (segments, 2 * GST_SECOND, 4 * GST_SECOND, 2 * GST_SECOND);
  segments = append_segment (segments, 4 * GST_SECOND, 6 * GST_SECOND, 4 * GST_SECOND);
  fill_pipeline_and_check (comp, segments);
  vok_deinit ();
}

GST_END_TEST;

// Mixes two sources only where they overlap: source1 ends at 4 s, source2 begins at 2 s, and the
// compositor covers exactly those two seconds.
GST_START_TEST (test_complex_operations)
{
  GstElement *comp, *source1, *source2, *oper;
  gboolean ret = FALSE;
  GList *segments = NULL;

  vok_init ();
  comp = make_composition ();

  source1 = videotest_in_bin_ruz_src ("source1", 0, 4 * GST_SECOND, 2, 3);
  fail_if (source1 == NULL);
  source2 = videotest_in_bin_ruz_src ("source2", 2 * GST_SECOND, 4 * GST_SECOND, 2, 2);
  fail_if (source2 == NULL);
  oper = new_operation ("oper", "compositor", 2 * GST_SECOND, 2 * GST_SECOND, 1);
  ASSERT_OBJECT_REFCOUNT (source1, "source1", 1);
  ASSERT_OBJECT_REFCOUNT (source2, "source2", 1);
  ASSERT_OBJECT_REFCOUNT (oper, "oper", 1);

  ruz_composition_add (GST_BIN (comp), source1);
  // Adds are only pending until the commit, so the composition still reports zero for start, stop
  // and duration.
  verify_object_times (comp, 0, 0, 0);
  // While the add is pending a second reference is tolerated; after a commit the tests insist on
  // exactly 1.
  ASSERT_OBJECT_REFCOUNT_BETWEEN (source1, "source1", 1, 2);
  ruz_composition_add (GST_BIN (comp), source2);
  verify_object_times (comp, 0, 0, 0);
  ASSERT_OBJECT_REFCOUNT_BETWEEN (source2, "source2", 1, 2);
  ruz_composition_add (GST_BIN (comp), oper);
  verify_object_times (comp, 0, 0, 0);

  commit_and_wait (comp, &ret);
  verify_object_times (comp, 0, 6 * GST_SECOND, 6 * GST_SECOND);
  ASSERT_OBJECT_REFCOUNT (oper, "oper", 1);

  segments = append_segment (segments, 0, 2 * GST_SECOND, 0);
  // The mixer produces its own stream, whose times start again at 0, so here start is 0 while
  // position is 2 s. The segments before and after come from a single source and keep matching
  // start and position.
  segments = append_segment (segments, 0, 2 * GST_SECOND, 2 * GST_SECOND);
  segments = append_segment (segments, 4 * GST_SECOND, 6 * GST_SECOND, 4 * GST_SECOND);
  fill_pipeline_and_check (comp, segments);
  vok_deinit ();
}

GST_END_TEST;

// Variant with an expandable compositor, so that even the stretches with one source pass through
// the mixer.
GST_START_TEST (test_complex_operations_bis)
{
  GstElement *comp, *source1, *source2, *oper;
  gboolean ret = FALSE;
  GList *segments = NULL;

  vok_init ();
  comp = make_composition ();

  source1 = videotest_in_bin_ruz_src ("source1", 0, 4 * GST_SECOND, 3, 2);
  fail_if (source1 == NULL);
  source2 = videotest_in_bin_ruz_src ("source2", 2 * GST_SECOND, 4 * GST_SECOND, 2, 3);
  fail_if (source2 == NULL);
  oper = new_operation ("oper", "compositor", 2 * GST_SECOND, 2 * GST_SECOND, 1);
  g_object_set (oper, "expandable", TRUE, NULL);
  ASSERT_OBJECT_REFCOUNT (source1, "source1", 1);
  ASSERT_OBJECT_REFCOUNT (source2, "source2", 1);
  ASSERT_OBJECT_REFCOUNT (oper, "oper", 1);

  ruz_composition_add (GST_BIN (comp), source1);
  commit_and_wait (comp, &ret);
  verify_object_times (comp, 0, 4 * GST_SECOND, 4 * GST_SECOND);
  ASSERT_OBJECT_REFCOUNT (source1, "source1", 1);

  ruz_composition_add (GST_BIN (comp), source2);
  commit_and_wait (comp, &ret);
  verify_object_times (comp, 0, 6 * GST_SECOND, 6 * GST_SECOND);
  ASSERT_OBJECT_REFCOUNT (source2, "source2", 1);

  ruz_composition_add (GST_BIN (comp), oper);
  commit_and_wait (comp, &ret);
  verify_object_times (comp, 0, 6 * GST_SECOND, 6 * GST_SECOND);
  // The mixer was created for 2 s to 4 s and now spans the composition.
  verify_object_times (oper, 0, 6 * GST_SECOND, 6 * GST_SECOND);
  ASSERT_OBJECT_REFCOUNT (oper, "oper", 1);

  // Cuts still fall at the source edges, 2 s and 4 s, but each piece now comes from the mixer and
  // so starts at 0. Only position advances: 0, 2 and 4 s.
  segments = append_segment (segments, 0, 2 * GST_SECOND, 0);
  segments = append_segment (segments, 0, 2 * GST_SECOND, 2 * GST_SECOND);
  segments = append_segment (segments, 0, 2 * GST_SECOND, 4 * GST_SECOND);
  fill_pipeline_and_check (comp, segments);
  vok_deinit ();
}

GST_END_TEST;

static Suite *
kelvor_suite (void)
{
  Suite *s = suite_create ("ruzoperation");
  TCase *tc_chain = tcase_create ("ruzoperation");

  suite_add_tcase (s, tc_chain);
  tcase_add_test (tc_chain, test_simple_operation);
  tcase_add_test (tc_chain, test_pyramid_operations);
  tcase_add_test (tc_chain, test_pyramid_operations2);
  tcase_add_test (tc_chain, test_pyramid_operations_expandable);
  // The registry is asked for compositor 0.11.0 or newer. Without it the two mixing tests are left
  // out instead of failing, while the identity tests still run.
  if (gst_registry_check_feature_version (gst_registry_get (), "compositor", 0, 11, 0)) {
    tcase_add_test (tc_chain, test_complex_operations);
    tcase_add_test (tc_chain, test_complex_operations_bis);
  } else {
    GST_WARNING ("compositor element not available, skipping 2 tests");
  }
  return s;
}

int
main (int argc, char **argv)
{
  Suite *s;

  // Must come before the suite is built, because building it queries the GStreamer registry.
  gst_check_init (&argc, &argv);
  s = kelvor_suite ();
  // The number of failed tests becomes the exit status, so zero means success.
  return gst_check_run_suite (s, "kelvor", "tests/check/ruz/ruzoperation");
}
