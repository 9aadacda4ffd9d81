#include "fuzz-support.h"

#include <cstdio>
#include <cstdlib>
#include <gst/gst.h>

/* abort() rather than GLib's breakpoint trap, so that libFuzzer keeps the
 * input that logged. */
static void
abort_on_log (const gchar *domain, GLogLevelFlags level, const gchar *message, gpointer user_data)
{
  g_log_default_handler (domain, level, message, user_data);
  if (level & (G_LOG_LEVEL_ERROR | G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING))
    abort ();
}

static void
start_gstreamer (void)
{
  gst_registry_fork_set_enabled (FALSE);
  g_log_set_default_handler (abort_on_log, NULL);
  gst_init (NULL, NULL);
}

void
fuzz_init_gstreamer (void)
{
  g_setenv ("GST_PLUGIN_SYSTEM_PATH_1_0", "", TRUE);
  g_setenv ("GST_PLUGIN_PATH_1_0", "", TRUE);
  g_setenv ("GST_REGISTRY_UPDATE", "no", TRUE);
  start_gstreamer ();
}

void
fuzz_init_gstreamer_with_plugins (const char *plugin_path, const char *registry)
{
  g_setenv ("GST_PLUGIN_PATH_1_0", plugin_path, TRUE);
  g_setenv ("GST_REGISTRY_1_0", registry, TRUE);
  start_gstreamer ();
}

std::string
fuzz_input_text (const uint8_t *data, size_t size)
{
  std::string text ((const char *) data, size);

  /* The C API reads up to the first NUL; what follows it is never seen. */
  return text.substr (0, text.find ('\0'));
}

void
fuzz_expect_same_text (const std::string &first, const std::string &second)
{
  if (first == second)
    return;
  fprintf (stderr, "text read back changed:\n  %s\n  %s\n", first.c_str (), second.c_str ());
  abort ();
}
