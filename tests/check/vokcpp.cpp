/* The C++ header check: every public header of the library compiles as
 * C++ (the umbrella header includes them all); the one test only
 * initialises GStreamer. */
#include <gst/check/gstcheck.h>
#include <vok/vok.h>

GST_START_TEST (test_nothing)
{
  gst_init (NULL, NULL);
}
GST_END_TEST;

int
main (int argc, char **argv)
{
  gst_check_init (&argc, &argv);

  Suite *s = suite_create ("GstVOKCpp");
  TCase *tc_chain = tcase_create ("C++ VOK headers tests");
  suite_add_tcase (s, tc_chain);

  /* The add-test steps of the check header, written out. */
  if (_gst_check_list_tests)
    g_print ("Test: %s\n", "test_nothing");
  else if (_gst_check_run_test_func ("test_nothing"))
    (_tcase_add_test) (tc_chain, test_nothing, "test_nothing", 0, 0, 0, 1);

  return gst_check_run_suite (s, "vokcpp", "tests/check/vokcpp");
}
