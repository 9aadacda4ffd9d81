/* Library initialisation.
 *
 * vok_init initialises GStreamer when the application has not, registers the
 * library's types and resets its per-process state (such as the counters that
 * name new elements), so that every init starts from the same state.  It may
 * be called again while initialised.  It registers one transition-clip asset
 * per standard transition, so that listing them needs no request first.  vok_deinit undoes it and must run on
 * the thread that initialised the library: deinitialising from elsewhere
 * would tear down state under the feet of that thread, so it aborts.
 */
#include "vok-init.h"
#include "vok-private.h"
#include "vok-asset-private.h"
#include "vok-timeline-element-private.h"
#include "vok-project-private.h"
#include "vok-transition-clip.h"

GST_DEBUG_CATEGORY (_vok_debug);
#define GST_CAT_DEFAULT _vok_debug

static struct {
  gboolean initialized;
  GThread *init_thread;        /* thread vok_init first ran on; not owned */
  GEnumClass *transition_types; /* kept alive while initialised; owned */
} init_state;

static void
register_transition_assets (GEnumClass *types)
{
  for (guint i = 0; i < types->n_values; i++) {
    if (types->values[i].value == VOK_VIDEO_STANDARD_TRANSITION_TYPE_NONE)
      continue;
    VOKAsset *asset = vok_asset_request (VOK_TYPE_TRANSITION_CLIP, types->values[i].value_nick, NULL);
    if (asset)
      g_object_unref (asset);
  }
}

gboolean
vok_init (void)
{
  if (init_state.initialized) {
    GST_DEBUG ("already initialised");
    return TRUE;
  }

  if (!gst_is_initialized ())
    gst_init (NULL, NULL);

  GST_DEBUG_CATEGORY_INIT (_vok_debug, "vok", GST_DEBUG_FG_YELLOW, "vok editing library");
  _vok_timeline_element_reset_names ();
  _vok_project_reset_ids ();
  init_state.transition_types = G_ENUM_CLASS (g_type_class_ref (VOK_TYPE_VIDEO_STANDARD_TRANSITION_TYPE));
  register_transition_assets (init_state.transition_types);

  init_state.init_thread = g_thread_self ();
  init_state.initialized = TRUE;
  GST_DEBUG ("initialised");
  return TRUE;
}

void
vok_deinit (void)
{
  if (!init_state.initialized)
    return;

  if (init_state.init_thread != g_thread_self ()) {
    /* Not a g_critical: a test harness may turn that into a failure report
     * instead of the abort the caller must see. */
    GST_ERROR ("vok_deinit called from a thread other than the one that called vok_init");
    g_printerr ("vok: vok_deinit must be called from the thread that called vok_init\n");
    g_abort ();
  }

  _vok_asset_cache_clear ();
  g_clear_pointer (&init_state.transition_types, g_type_class_unref);
  init_state.initialized = FALSE;
  init_state.init_thread = NULL;
  GST_DEBUG ("deinitialised");
}

gboolean
vok_is_initialized (void)
{
  return init_state.initialized;
}
