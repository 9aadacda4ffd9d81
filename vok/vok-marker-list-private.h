/* Private: what edits read of the marker lists an object carries, and how
 * the lists tell the objects storing them of their changes. */
#ifndef VOK_MARKER_LIST_PRIVATE_H
#define VOK_MARKER_LIST_PRIVATE_H

#include <vok/vok-marker-list.h>

G_BEGIN_DECLS

GArray *_vok_marker_list_snappable_positions (const VOKMetaContainer *container);

/* @holder stores the list under one more key, or one fewer: the list tells
 * its holders of every change of its markers or flags
 * (_vok_edit_markers_changed). */
void _vok_marker_list_hold (VOKMarkerList *list, VOKMetaContainer *holder);
void _vok_marker_list_release (VOKMarkerList *list, VOKMetaContainer *holder);

G_END_DECLS

#endif /* VOK_MARKER_LIST_PRIVATE_H */
