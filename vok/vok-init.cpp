/* Library initialisation.
 *
 * vok_init initialises GStreamer when the application has not, registers the
 * library's types and resets its per-process state (such as the counters that
 * name new elements), so that every init starts from the same state.  It may
 * be called again while initialised.  It registers one transition-clip asset
 * per standard transition, so that listing them needs no request first.  vok_deinit undoes it and must run on
 * the thread that initialised the library: deinitialising from elsewhere
 * would tear down state under the feet of that thread, so it aborts.
 *
 * The editing API is used from one thread, the one that called vok_init:
 * timelines, layers, clips, groups, tracks, assets and projects take no
 * locks, and their signals and notifications are emitted on the calling
 * thread.  Only the pipelines built from a timeline run on GStreamer's
 * streaming threads, which never call back into the editing objects.
 *
 * An application that parses its command line with GOption can add the
 * library's option group, after GStreamer's: the library is then
 * initialised once the command line has parsed, as GStreamer's own group
 * initialises GStreamer.
 */
#include "vok-init.h"
#include "vok-private.h"
#include "vok-asset-private.h"
#include "vok-timeline-element-private.h"
#include "vok-project-private.h"
#include "vok-track-output-timing-private.h"
#include "vok-transition-clip.h"
#include "vok.h"

GST_DEBUG_CATEGORY (_vok_debug);
#define GST_CAT_DEFAULT _vok_debug

static struct {
  gboolean initialized;
  GThread *init_thread;         /* thread vok_init first ran on; not owned */
  GEnumClass *transition_types; /* kept alive while initialised; owned */
} init_state;

/* Every debug category exists once vok_init returns, so that thresholds
 * set by name and the category list reach all of them: a type's category
 * comes with its type or class, the plain sources' with their init calls.
 * A new type or plain source with a category joins these lists. */
static void
register_debug_categories (void)
{
  const GType types[] = {
      VOK_TYPE_ASSET,
      VOK_TYPE_AUDIO_SOURCE,
      VOK_TYPE_AUDIO_TEST_SOURCE,
      VOK_TYPE_AUDIO_TRACK,
      VOK_TYPE_AUDIO_TRANSITION,
      VOK_TYPE_AUDIO_URI_SOURCE,
      VOK_TYPE_BASE_EFFECT,
      VOK_TYPE_BASE_EFFECT_CLIP,
      VOK_TYPE_CLIP,
      VOK_TYPE_CLIP_ASSET,
      VOK_TYPE_CONTAINER,
      VOK_TYPE_EDGE,
      VOK_TYPE_EDIT_MODE,
      VOK_TYPE_EFFECT,
      VOK_TYPE_EFFECT_CLIP,
      VOK_TYPE_ERROR,
      VOK_TYPE_EXTRACTABLE,
      VOK_TYPE_FORMATTER,
      VOK_TYPE_FRAME_POSITIONER,
      VOK_TYPE_GROUP,
      VOK_TYPE_LAYER,
      VOK_TYPE_MARKER,
      VOK_TYPE_MARKER_FLAGS,
      VOK_TYPE_MARKER_LIST,
      VOK_TYPE_META_CONTAINER,
      VOK_TYPE_META_FLAG,
      VOK_TYPE_OPERATION,
      VOK_TYPE_OPERATION_CLIP,
      VOK_TYPE_OUTPUT_TIMING,
      VOK_TYPE_OVERLAY_CLIP,
      VOK_TYPE_PIPELINE,
      VOK_TYPE_PIPELINE_FLAGS,
      VOK_TYPE_PROJECT,
      VOK_TYPE_SMART_ADDER,
      VOK_TYPE_SMART_MIXER,
      VOK_TYPE_SOURCE,
      VOK_TYPE_SOURCE_CLIP,
      VOK_TYPE_SOURCE_CLIP_ASSET,
      VOK_TYPE_TEST_CLIP,
      VOK_TYPE_TEXT_HALIGN,
      VOK_TYPE_TEXT_OVERLAY,
      VOK_TYPE_TEXT_OVERLAY_CLIP,
      VOK_TYPE_TEXT_VALIGN,
      VOK_TYPE_TIMELINE,
      VOK_TYPE_TIMELINE_ELEMENT,
      VOK_TYPE_TITLE_CLIP,
      VOK_TYPE_TITLE_SOURCE,
      VOK_TYPE_TRACK,
      VOK_TYPE_TRACK_ELEMENT,
      VOK_TYPE_TRACK_TYPE,
      VOK_TYPE_TRANSITION,
      VOK_TYPE_TRANSITION_CLIP,
      VOK_TYPE_URI_CLIP,
      VOK_TYPE_URI_CLIP_ASSET,
      VOK_TYPE_VIDEO_SOURCE,
      VOK_TYPE_VIDEO_STANDARD_TRANSITION_TYPE,
      VOK_TYPE_VIDEO_TEST_PATTERN,
      VOK_TYPE_VIDEO_TEST_SOURCE,
      VOK_TYPE_VIDEO_TRACK,
      VOK_TYPE_VIDEO_TRANSITION,
      VOK_TYPE_VIDEO_URI_SOURCE,
  };
  for (GType type : types) {
    if (G_TYPE_IS_INTERFACE (type))
      g_type_default_interface_unref (g_type_default_interface_ref (type));
    else if (G_TYPE_IS_CLASSED (type))
      g_type_class_unref (g_type_class_ref (type));
  }
  vok_frame_composition_meta_api_get_type ();
  _vok_auto_transitions_init_debug ();
  _vok_clip_copy_init_debug ();
  _vok_clip_grouping_init_debug ();
  _vok_clip_split_init_debug ();
  _vok_compositor_operator_init_debug ();
  _vok_edit_init_debug ();
  _vok_edit_model_init_debug ();
  _vok_mixer_bin_init_debug ();
  _vok_timeline_applier_init_debug ();
  _vok_timeline_description_init_debug ();
  _vok_track_output_init_debug ();
  _vok_xvok_builder_init_debug ();
  _vok_xvok_capture_init_debug ();
  _vok_meta_text_init ();
}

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

/* Every track plays through the composition engine: without its elements
 * no timeline could ever play, so the library does not start. */
static gboolean
engine_available (void)
{
  static const gchar *const factories[] = {"ruzcomposition", "ruzsource", "ruzoperation", "ruzurisource"};
  gboolean available = TRUE;

  for (const gchar *name : factories) {
    GstElementFactory *factory = gst_element_factory_find (name);
    if (factory)
      gst_object_unref (factory);
    else
      GST_ERROR ("the composition engine's element \"%s\" is missing: the ruz plug-in was not found", name);
    available &= factory != NULL;
  }
  return available;
}

/**
 * vok_init:
 *
 * Initialises the library (and GStreamer, when the application has not):
 * registers its types and every debug category, and resets the per-process
 * state.  Call it, and use the editing API afterwards, from one thread.
 *
 * Returns: TRUE; calling it again while initialised does nothing.  FALSE
 * when the composition engine's elements are missing (GStreamer does not
 * find the ruz plug-in); the library is then not initialised.
 */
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
  if (!engine_available ())
    return FALSE;
  register_debug_categories ();
  _vok_timeline_element_reset_names ();
  _vok_project_reset_ids ();
  init_state.transition_types = G_ENUM_CLASS (g_type_class_ref (VOK_TYPE_VIDEO_STANDARD_TRANSITION_TYPE));
  register_transition_assets (init_state.transition_types);

  init_state.init_thread = g_thread_self ();
  init_state.initialized = TRUE;
  GST_DEBUG ("initialised");
  return TRUE;
}

/**
 * vok_deinit:
 *
 * Clears what vok_init set up, such as the asset cache.  Aborts when called
 * from another thread than vok_init's.
 */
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

/**
 * vok_is_initialized:
 *
 * Returns: whether vok_init has run and vok_deinit has not since.
 */
gboolean
vok_is_initialized (void)
{
  return init_state.initialized;
}

static gboolean
init_after_parse (GOptionContext *context, GOptionGroup *group, gpointer data, GError **error)
{
  if (vok_init ())
    return TRUE;
  g_set_error_literal (error, G_OPTION_ERROR, G_OPTION_ERROR_FAILED,
      "Could not initialise the vok library: the composition engine's elements are missing (GStreamer does not "
      "find the ruz plug-in; GST_PLUGIN_PATH must name its directory)");
  return FALSE;
}

/**
 * vok_init_get_option_group:
 *
 * The library's option group for a #GOptionContext: once the command line
 * has parsed, it initialises the library (and GStreamer, when no group of
 * GStreamer's has), so the application need not call vok_init().  It has
 * no options of its own.
 *
 * Returns: (transfer full): a new option group, for
 * g_option_context_add_group(), which takes it.
 */
GOptionGroup *
vok_init_get_option_group (void)
{
  GOptionGroup *group = g_option_group_new ("vok", "vok editing library options", "Show vok options", NULL, NULL);

  g_option_group_set_parse_hooks (group, NULL, init_after_parse);
  return group;
}
