/* The init program: what vok_init makes ready before any other call. */
#include "test-utils.h"
#include "debug-categories.h"

static gboolean
category_exists (const gchar *name)
{
  for (GSList *l = gst_debug_get_all_categories (); l; l = l->next)
    if (g_str_equal (gst_debug_category_get_name ((GstDebugCategory *) l->data), name))
      return TRUE;
  return FALSE;
}

/* A category made only on first use cannot be set with GST_DEBUG before
 * that use, nor listed by gst-launch --gst-debug-help. */
GST_START_TEST (test_init_makes_every_debug_category)
{
  static const gchar *names[] = {VOK_DEBUG_CATEGORY_NAMES};

  fail_unless (vok_init ());
  for (const gchar *name : names)
    fail_unless (category_exists (name), "no debug category %s after vok_init", name);
  vok_deinit ();
}
GST_END_TEST;

static Suite *
init_suite (void)
{
  Suite *s = suite_create ("vok-init");
  TCase *tc = tcase_create ("init");

  suite_add_tcase (s, tc);
  tcase_add_test (tc, test_init_makes_every_debug_category);
  return s;
}

GST_CHECK_MAIN (init);
