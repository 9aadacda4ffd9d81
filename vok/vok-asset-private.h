/* Internal interface of VOKAsset. */
#ifndef VOK_ASSET_PRIVATE_H
#define VOK_ASSET_PRIVATE_H

#include "vok-asset.h"

G_BEGIN_DECLS

/* Drops every cached asset, for vok_deinit. */
void _vok_asset_cache_clear (void);

G_END_DECLS

#endif /* VOK_ASSET_PRIVATE_H */
