/* vok: the asset clips are extracted from. */
#ifndef VOK_CLIP_ASSET_H
#define VOK_CLIP_ASSET_H

#include <vok/vok-asset.h>
#include <vok/vok-types.h>

G_BEGIN_DECLS

#define VOK_TYPE_CLIP_ASSET (vok_clip_asset_get_type ())
G_DECLARE_DERIVABLE_TYPE (VOKClipAsset, vok_clip_asset, VOK, CLIP_ASSET, VOKAsset)

/**
 * VOKClipAssetClass:
 * @get_natural_framerate: the frame rate of the asset's content; FALSE when
 *   it has none.
 */
struct _VOKClipAssetClass {
  VOKAssetClass parent_class;

  gboolean (*get_natural_framerate) (VOKClipAsset *self, gint *framerate_n, gint *framerate_d);

  gpointer _vok_reserved[8];
};

VOKTrackType vok_clip_asset_get_supported_formats (VOKClipAsset *self);
void vok_clip_asset_set_supported_formats (VOKClipAsset *self, VOKTrackType supportedformats);
gboolean vok_clip_asset_get_natural_framerate (VOKClipAsset *self, gint *framerate_n, gint *framerate_d);

G_END_DECLS

#endif /* VOK_CLIP_ASSET_H */
