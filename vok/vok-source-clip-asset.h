/* vok: the asset of source clips whose content has no frame rate of its own. */
#ifndef VOK_SOURCE_CLIP_ASSET_H
#define VOK_SOURCE_CLIP_ASSET_H

#include <vok/vok-clip-asset.h>

/* Declares by hand the GObject type of an asset that reports a natural frame rate of 30/1,
   registered when its type is first asked for. */
G_BEGIN_DECLS

#define VOK_TYPE_SOURCE_CLIP_ASSET (vok_source_clip_asset_get_type ())
#define VOK_SOURCE_CLIP_ASSET(obj) (G_TYPE_CHECK_INSTANCE_CAST ((obj), VOK_TYPE_SOURCE_CLIP_ASSET, VOKSourceClipAsset))
#define VOK_IS_SOURCE_CLIP_ASSET(obj) (G_TYPE_CHECK_INSTANCE_TYPE ((obj), VOK_TYPE_SOURCE_CLIP_ASSET))

typedef struct _VOKSourceClipAsset VOKSourceClipAsset;
typedef struct _VOKSourceClipAssetClass VOKSourceClipAssetClass;

struct _VOKSourceClipAsset {
  VOKClipAsset parent_instance;
};

struct _VOKSourceClipAssetClass {
  VOKClipAssetClass parent_class;

  /* A virtual method added later can take one of these slots, keeping the class size that
     subclasses were built with. */
  gpointer _vok_reserved[8];
};

GType vok_source_clip_asset_get_type (void);

G_DEFINE_AUTOPTR_CLEANUP_FUNC (VOKSourceClipAsset, g_object_unref)

G_END_DECLS

#endif /* VOK_SOURCE_CLIP_ASSET_H */
