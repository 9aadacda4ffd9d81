/* Private: what the library's own sources reach of a meta container. */
#ifndef VOK_META_CONTAINER_PRIVATE_H
#define VOK_META_CONTAINER_PRIVATE_H

#include <vok/vok-meta-container.h>

G_BEGIN_DECLS

const GstStructure *_vok_meta_container_peek_metas (const VOKMetaContainer *container);
gboolean _vok_meta_container_add_metas (VOKMetaContainer *container, const GstStructure *metas, GError **error);

G_END_DECLS

#endif /* VOK_META_CONTAINER_PRIVATE_H */
