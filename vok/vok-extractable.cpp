/* VOKExtractable: the interface of objects made from an asset.
 *
 * An extracted object keeps a reference to the asset it came from.  The
 * interface names the type of its assets and checks and canonicalises
 * asset ids.
 */
#include "vok-extractable.h"
#include "vok-asset.h"

#include <gst/gst.h>

GST_DEBUG_CATEGORY_STATIC (vok_extractable_debug);
#define GST_CAT_DEFAULT vok_extractable_debug

G_DEFINE_INTERFACE_WITH_CODE (VOKExtractable, vok_extractable, G_TYPE_OBJECT,
    GST_DEBUG_CATEGORY_INIT (vok_extractable_debug, "vokextractable", 0, "vok extractables"));

static GQuark asset_quark;

static gchar *
default_check_id (GType type, const gchar *id, GError **error)
{
  return g_strdup (id ? id : "");
}

static gchar *
default_get_id (VOKExtractable *self)
{
  VOKAsset *asset = vok_extractable_get_asset (self);
  return g_strdup (asset ? vok_asset_get_id (asset) : G_OBJECT_TYPE_NAME (self));
}

static void
vok_extractable_default_init (VOKExtractableInterface *iface)
{
  asset_quark = g_quark_from_static_string ("vok-extractable-asset");
  iface->asset_type = VOK_TYPE_ASSET;
  iface->check_id = default_check_id;
  iface->get_id = default_get_id;
}

/**
 * vok_extractable_get_asset:
 * @self: a #VOKExtractable
 *
 * Returns: (transfer none) (nullable): the asset the object was extracted
 * from, held by the object.
 */
VOKAsset *
vok_extractable_get_asset (VOKExtractable *self)
{
  g_return_val_if_fail (VOK_IS_EXTRACTABLE (self), NULL);
  return VOK_ASSET (g_object_get_qdata (G_OBJECT (self), asset_quark));
}

/**
 * vok_extractable_set_asset:
 * @self: a #VOKExtractable
 * @asset: (transfer none): an asset of the object's type; the object takes a
 *   reference
 *
 * Returns: TRUE when taken; FALSE for an asset of another type.
 */
gboolean
vok_extractable_set_asset (VOKExtractable *self, VOKAsset *asset)
{
  g_return_val_if_fail (VOK_IS_EXTRACTABLE (self), FALSE);
  g_return_val_if_fail (VOK_IS_ASSET (asset), FALSE);

  if (!g_type_is_a (G_OBJECT_TYPE (self), vok_asset_get_extractable_type (asset)))
    return FALSE;
  g_object_set_qdata_full (G_OBJECT (self), asset_quark, g_object_ref (asset), g_object_unref);
  VOKExtractableInterface *iface = VOK_EXTRACTABLE_GET_IFACE (self);
  if (iface->set_asset)
    iface->set_asset (self, asset);
  return TRUE;
}

/**
 * vok_extractable_get_id:
 * @self: a #VOKExtractable
 *
 * Returns: (transfer full): the id an asset of the object would have, a new
 * string.
 */
gchar *
vok_extractable_get_id (VOKExtractable *self)
{
  g_return_val_if_fail (VOK_IS_EXTRACTABLE (self), NULL);
  return VOK_EXTRACTABLE_GET_IFACE (self)->get_id (self);
}
