/* Children of one name: namesakes that play at the same time. */
#include "common.h"

#include <vok/vok.h>

// Two sources named "namesake" cover the same two seconds beneath one compositor operation, so the
// composition has to play both at once. The kit builds the parts, commits them and plays the
// result twice; the names are looked at only afterwards.
GST_START_TEST (test_namesakes_play_together)
{
  GstElement *comp, *upper, *lower, *mixer;
  gboolean ret = FALSE;
  GList *segments = NULL;

  vok_init ();
  comp = gst_element_factory_make_or_warn ("ruzcomposition", NULL);
  upper = videotest_ruz_src ("namesake", 0, 2 * GST_SECOND, 2, 2);
  lower = videotest_ruz_src ("namesake", 0, 2 * GST_SECOND, 3, 3);
  mixer = new_operation ("mixer", "compositor", 0, 2 * GST_SECOND, 1);
  fail_unless (ruz_composition_add (GST_BIN (comp), upper));
  fail_unless (ruz_composition_add (GST_BIN (comp), lower));
  fail_unless (ruz_composition_add (GST_BIN (comp), mixer));
  commit_and_wait (comp, &ret);

  // The kit drops the pipeline and the composition with it, so the test needs its own references
  // to read the names later.
  gst_object_ref (upper);
  gst_object_ref (lower);
  // One segment of two seconds is expected, not one per source. The kit takes over this list.
  segments = g_list_append (segments, segment_new (1.0, GST_FORMAT_TIME, 0, 2 * GST_SECOND, 0));
  ruz_kit_play_and_check (comp, segments, 0);

  /* Both kept their own name through playing. */
  fail_unless_equals_string (GST_OBJECT_NAME (upper), "namesake");
  fail_unless_equals_string (GST_OBJECT_NAME (lower), "namesake");
  gst_object_unref (upper);
  gst_object_unref (lower);
  vok_deinit ();
}

GST_END_TEST;

static Suite *
ruz_suite (void)
{
  Suite *s = suite_create ("ruz-children");
  TCase *tc_chain = tcase_create ("children");

  suite_add_tcase (s, tc_chain);
  // Without a compositor of at least 0.11.0 the suite runs empty and does not fail.
  if (gst_registry_check_feature_version (gst_registry_get (), "compositor", 0, 11, 0))
    tcase_add_test (tc_chain, test_namesakes_play_together);
  return s;
}

int
main (int argc, char **argv)
{
  Suite *s;

  gst_check_init (&argc, &argv);
  s = ruz_suite ();
  return gst_check_run_suite (s, "ruz", "tests/check/ruz/children");
}
