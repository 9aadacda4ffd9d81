/* Whole project files, read and built into a timeline with the plug-ins of
 * this build: any bytes end in success or a refusal, with no crash, leak,
 * warning or critical.  Media named by URI is looked up synchronously, so
 * only local files are allowed: another scheme could reach the network. */
#include "fuzz-support.h"

#include <cstring>

#include <vok/vok.h>
#include "vok/vok-xvok-private.h"

/* Whether every "://" in the input ends a "file" scheme. */
static bool
names_only_local_media (const uint8_t *data, size_t size)
{
  static const char separator[] = "://", local[] = "file";
  const size_t local_size = sizeof local - 1;
  const uint8_t *at = data, *end = data + size;

  while ((at = (const uint8_t *) memmem (at, end - at, separator, sizeof separator - 1))) {
    if (at - data < (ptrdiff_t) local_size || memcmp (at - local_size, local, local_size) != 0)
      return false;
    at += sizeof separator - 1;
  }
  return true;
}

extern "C" int
LLVMFuzzerInitialize (int *argc, char ***argv)
{
  fuzz_init_gstreamer_with_plugins (VOK_FUZZ_PLUGIN_PATH, VOK_FUZZ_REGISTRY);
  vok_init ();
  return 0;
}

extern "C" int
LLVMFuzzerTestOneInput (const uint8_t *data, size_t size)
{
  if (!names_only_local_media (data, size))
    return 0;

  VOKProject *project = vok_project_new (NULL);
  VOKTimeline *timeline = VOK_TIMELINE (g_object_new (VOK_TYPE_TIMELINE, NULL));
  vok_extractable_set_asset (VOK_EXTRACTABLE (timeline), VOK_ASSET (project));
  GError *error = NULL;
  if (!_vok_xvok_load_bytes (project, timeline, data, size, "fuzz", &error))
    g_clear_error (&error);
  gst_object_unref (timeline);
  g_object_unref (project);
  /* Whatever the load queued on the main context runs before the next input. */
  while (g_main_context_iteration (NULL, FALSE))
    ;
  return 0;
}
