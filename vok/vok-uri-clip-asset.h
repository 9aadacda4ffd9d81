/* vok: the asset of a media file, from which URI clips are extracted. */
#ifndef VOK_URI_CLIP_ASSET_H
#define VOK_URI_CLIP_ASSET_H

#include <gst/pbutils/pbutils.h>
#include <vok/vok-clip-asset.h>

/* Declares the asset that supplies a URI clip with its facts: it is requested by URI, and the clip
   reads its duration, formats and image flag when bound to it. */
G_BEGIN_DECLS

#define VOK_TYPE_URI_CLIP_ASSET (vok_uri_clip_asset_get_type ())
G_DECLARE_DERIVABLE_TYPE (VOKUriClipAsset, vok_uri_clip_asset, VOK, URI_CLIP_ASSET, VOKClipAsset)

struct _VOKUriClipAssetClass {
  VOKClipAssetClass parent_class;

  gpointer _vok_reserved[8];
};

/* The caller owns the returned reference; vok_uri_clip_new_full() drops it once the clip is
   extracted. */
VOKUriClipAsset *vok_uri_clip_asset_request_sync (const gchar *uri, GError **error);
GstDiscovererInfo *vok_uri_clip_asset_get_info (const VOKUriClipAsset *self);
GstClockTime vok_uri_clip_asset_get_duration (VOKUriClipAsset *self);
gboolean vok_uri_clip_asset_is_image (VOKUriClipAsset *self);

G_END_DECLS

#endif /* VOK_URI_CLIP_ASSET_H */
