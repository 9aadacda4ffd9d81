/* The initialisation-misuse program: deinitialising the library from a
 * thread other than the one that initialised it must abort. */
#include "test-utils.h"

#include <signal.h>
#include <stdlib.h>

/* The abort is the expected road: it ends the process with success. */
static void
sigabrt_handler (int signum)
{
  exit (0);
}

static gpointer
deinit_thread_func (gpointer user_data)
{
  signal (SIGABRT, sigabrt_handler);
  vok_deinit ();
  exit (1);
}

GST_START_TEST (test_inconsistent_init_deinit_thread)
{
  fail_unless (vok_init ());

  GThread *thread = g_thread_new ("test-vok-deinit-thread", deinit_thread_func, NULL);
  g_thread_join (thread);
}
GST_END_TEST;

int
main (int argc, char **argv)
{
  gst_check_init (&argc, &argv);

  Suite *s = suite_create ("vok-negative");
  TCase *tc_chain = tcase_create ("negative");
  suite_add_tcase (s, tc_chain);

  /* The add-test steps of the check header, written out. */
  if (_gst_check_list_tests)
    g_print ("Test: %s\n", "test_inconsistent_init_deinit_thread");
  else if (_gst_check_run_test_func ("test_inconsistent_init_deinit_thread"))
    (_tcase_add_test) (tc_chain, test_inconsistent_init_deinit_thread, "test_inconsistent_init_deinit_thread", 0, 0, 0,
        1);

  return gst_check_run_suite (s, "vok", "tests/check/vok/negative");
}
