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
 * @load: fill the asset in before it is handed out (such as discovering
 *   its media); may run on a worker thread; FALSE with @error set when the
 *   asset cannot be used.
 */
struct _VOKAssetClass {
  GObjectClass parent_class;

  GObject *(*extract) (VOKAsset *self, GError **error);
  gboolean (*load) (VOKAsset *self, GError **error);

  gpointer _vok_reserved[7];
};

VOKAsset *vok_asset_request (GType extractable_type, const gchar *id, GError **error);
GObject *vok_asset_extract (VOKAsset *self, GError **error);
const gchar *vok_asset_get_id (VOKAsset *self);
GType vok_asset_get_extractable_type (VOKAsset *self);

void vok_asset_request_async (GType extractable_type, const gchar *id, GCancellable *cancellable,
    GAsyncReadyCallback callback, gpointer user_data);
VOKAsset *vok_asset_request_finish (GAsyncResult *res, GError **error);
GList *vok_list_assets (GType filter);

gboolean vok_asset_set_proxy (VOKAsset *asset, VOKAsset *proxy);
gboolean vok_asset_unproxy (VOKAsset *asset, VOKAsset *proxy);
GList *vok_asset_list_proxies (VOKAsset *asset);
VOKAsset *vok_asset_get_proxy (VOKAsset *asset);
VOKAsset *vok_asset_get_proxy_target (VOKAsset *proxy);

G_END_DECLS

#endif /* VOK_ASSET_H */
