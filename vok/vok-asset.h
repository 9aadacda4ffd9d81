/* vok: a named, shared description from which objects are extracted. */
#ifndef VOK_ASSET_H
#define VOK_ASSET_H

#include <gio/gio.h>
#include <vok/vok-extractable.h>

G_BEGIN_DECLS

#define VOK_TYPE_ASSET (vok_asset_get_type ())
G_DECLARE_DERIVABLE_TYPE (VOKAsset, vok_asset, VOK, ASSET, GObject)

/**
 * VOKAssetClass:
 * @extract: make a new object from the asset.
 */
struct _VOKAssetClass {
  GObjectClass parent_class;

  GObject *(*extract) (VOKAsset *self, GError **error);

  gpointer _vok_reserved[8];
};

VOKAsset *vok_asset_request (GType extractable_type, const gchar *id, GError **error);
GObject *vok_asset_extract (VOKAsset *self, GError **error);
const gchar *vok_asset_get_id (VOKAsset *self);
GType vok_asset_get_extractable_type (VOKAsset *self);

G_END_DECLS

#endif /* VOK_ASSET_H */
