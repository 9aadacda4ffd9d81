/* Private: what edits read of the marker lists an object carries. */
#ifndef VOK_MARKER_LIST_PRIVATE_H
#define VOK_MARKER_LIST_PRIVATE_H

#include <vok/vok-marker-list.h>

G_BEGIN_DECLS

GArray *_vok_marker_list_snappable_positions (const VOKMetaContainer *container);

G_END_DECLS

#endif /* VOK_MARKER_LIST_PRIVATE_H */
