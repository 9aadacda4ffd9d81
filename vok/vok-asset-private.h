/* Internal interface of VOKAsset. */
#ifndef VOK_ASSET_PRIVATE_H
#define VOK_ASSET_PRIVATE_H

#include "vok-asset.h"

G_BEGIN_DECLS

/* Drops every cached asset, for vok_deinit. */
void _vok_asset_cache_clear (void);

/* Whether @type can have assets: an abstract type only when it makes their
 * objects itself. */
gboolean _vok_asset_type_makes_objects (GType type);

G_END_DECLS

#endif /* VOK_ASSET_PRIVATE_H */
