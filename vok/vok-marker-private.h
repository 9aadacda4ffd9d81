/* Private: how a marker list places its markers. */
#ifndef VOK_MARKER_PRIVATE_H
#define VOK_MARKER_PRIVATE_H

#include <vok/vok-marker.h>

G_BEGIN_DECLS

VOKMarker *_vok_marker_new (GstClockTime position);
GstClockTime _vok_marker_get_position (VOKMarker *marker);
void _vok_marker_set_position (VOKMarker *marker, GstClockTime position);

G_END_DECLS

#endif /* VOK_MARKER_PRIVATE_H */
