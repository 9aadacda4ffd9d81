/* VOKSourceClipAsset: the asset of source clips whose content is made at
 * whatever rate the track asks for, such as titles.
 *
 * Their natural frame rate is 30/1, so that time effects and frame
 * numbers have a rate to work with.
 */
#include "vok-source-clip-asset.h"

GST_DEBUG_CATEGORY_STATIC (vok_source_clip_asset_debug);
#define GST_CAT_DEFAULT vok_source_clip_asset_debug

#define NATURAL_FRAMERATE_N 30
#define NATURAL_FRAMERATE_D 1

static gboolean
get_natural_framerate (VOKClipAsset *self, gint *framerate_n, gint *framerate_d)
{
  *framerate_n = NATURAL_FRAMERATE_N;
  *framerate_d = NATURAL_FRAMERATE_D;
  return TRUE;
}

static void
vok_source_clip_asset_class_init (gpointer klass, gpointer class_data)
{
  VOK_CLIP_ASSET_CLASS (klass)->get_natural_framerate = get_natural_framerate;
}

/* Registered once, from whichever thread asks first, with the gsize form
 * of GLib's one-time initialisation: the pointer form needs GLib 2.80. */
GType
vok_source_clip_asset_get_type (void)
{
  static gsize type_id = 0;

  if (g_once_init_enter (&type_id)) {
    GType type = g_type_register_static_simple (VOK_TYPE_CLIP_ASSET, g_intern_static_string ("VOKSourceClipAsset"),
        sizeof (VOKSourceClipAssetClass), vok_source_clip_asset_class_init, sizeof (VOKSourceClipAsset), NULL,
        (GTypeFlags) 0);
    GST_DEBUG_CATEGORY_INIT (vok_source_clip_asset_debug, "voksourceclipasset", 0, "vok source clip assets");
    g_once_init_leave (&type_id, type);
  }
  return type_id;
}
