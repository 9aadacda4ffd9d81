/* The init program: what vok_init makes ready before any other call. */
#include "test-utils.h"
#include "debug-categories.h"

#include <string.h>

static gboolean
category_exists (const gchar *name)
{
  GSList *categories = gst_debug_get_all_categories ();
  gboolean found = FALSE;
  for (GSList *l = categories; l && !found; l = l->next)
    found = g_str_equal (gst_debug_category_get_name ((GstDebugCategory *) l->data), name);
  g_slist_free (categories);
  return found;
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

/* A command line parsed with the library's option group initialises the
 * library; one that does not parse leaves it as it was. */
GST_START_TEST (test_option_group_initialises)
{
  static const struct {
    const gchar *argv[3];
    gboolean parses;
  } cases[] = {
      {{"init", NULL}, TRUE},
      {{"init", "--gst-debug-no-color", NULL}, TRUE},
      {{"init", "--no-such-option", NULL}, FALSE},
  };

  for (const auto &c : cases) {
    gchar **argv = g_strdupv ((gchar **) c.argv);
    GOptionContext *context = g_option_context_new (NULL);
    g_option_context_add_group (context, gst_init_get_option_group ());
    g_option_context_add_group (context, vok_init_get_option_group ());
    GError *error = NULL;

    fail_if (vok_is_initialized ());
    fail_unless_equals_int (g_option_context_parse_strv (context, &argv, &error), c.parses);
    fail_unless_equals_int (vok_is_initialized (), c.parses);
    fail_unless_equals_int (error == NULL, c.parses);
    g_clear_error (&error);
    vok_deinit ();
    g_option_context_free (context);
    g_strfreev (argv);
  }
}
GST_END_TEST;

/* Without its composition engine the library does not start, and a track
 * made anyway fails to start with an error naming what is missing, instead
 * of leaving its pipeline waiting.  It takes the engine out of this
 * process's registry, so it runs last. */
GST_START_TEST (test_init_without_engine)
{
  GstRegistry *registry = gst_registry_get ();
  GstPluginFeature *feature = gst_registry_lookup_feature (registry, "ruzcomposition");

  fail_unless (feature != NULL);
  gst_registry_remove_feature (registry, feature);
  gst_object_unref (feature);
  fail_if (vok_init ());
  fail_if (vok_is_initialized ());

  GstElement *pipeline = gst_pipeline_new (NULL);
  gst_bin_add (GST_BIN (pipeline), GST_ELEMENT (vok_video_track_new ()));
  fail_unless_equals_int (gst_element_set_state (pipeline, GST_STATE_PAUSED), GST_STATE_CHANGE_FAILURE);
  GstBus *bus = gst_element_get_bus (pipeline);
  GstMessage *message = gst_bus_pop_filtered (bus, GST_MESSAGE_ERROR);
  fail_unless (message != NULL);
  GError *error = NULL;
  gst_message_parse_error (message, &error, NULL);
  fail_unless (g_error_matches (error, GST_CORE_ERROR, GST_CORE_ERROR_MISSING_PLUGIN));
  fail_unless (strstr (error->message, "\"ruzcomposition\" is missing"), "%s", error->message);
  g_error_free (error);
  gst_message_unref (message);
  gst_object_unref (bus);
  fail_unless_equals_int (gst_element_set_state (pipeline, GST_STATE_NULL), GST_STATE_CHANGE_SUCCESS);
  gst_object_unref (pipeline);
}
GST_END_TEST;

static Suite *
init_suite (void)
{
  Suite *s = suite_create ("vok-init");
  TCase *tc = tcase_create ("init");

  suite_add_tcase (s, tc);
  tcase_add_test (tc, test_init_makes_every_debug_category);
  tcase_add_test (tc, test_option_group_initialises);
  tcase_add_test (tc, test_init_without_engine);
  return s;
}

GST_CHECK_MAIN (init);
