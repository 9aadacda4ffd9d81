/* vok: an ordered list of markers, storable as metadata. */
#ifndef VOK_MARKER_LIST_H
#define VOK_MARKER_LIST_H

#include <glib-object.h>
#include <gst/gst.h>
#include <vok/vok-meta-container.h>
#include <vok/vok-marker.h>

G_BEGIN_DECLS

/**
 * VOKMarkerFlags:
 * @VOK_MARKER_FLAG_NONE: the markers only mark.
 * @VOK_MARKER_FLAG_SNAPPABLE: edits snap to the markers.
 *
 * What a marker list's markers are used for.
 */
typedef enum {
  VOK_MARKER_FLAG_NONE = 0,
  VOK_MARKER_FLAG_SNAPPABLE = 1 << 0,
} VOKMarkerFlags;

#define VOK_TYPE_MARKER_FLAGS (vok_marker_flags_get_type ())
GType vok_marker_flags_get_type (void);

#define VOK_TYPE_MARKER_LIST (vok_marker_list_get_type ())
G_DECLARE_FINAL_TYPE (VOKMarkerList, vok_marker_list, VOK, MARKER_LIST, GObject)

VOKMarkerList *vok_marker_list_new (void);
VOKMarker *vok_marker_list_add (VOKMarkerList *list, GstClockTime position);
gboolean vok_marker_list_remove (VOKMarkerList *list, VOKMarker *marker);
gboolean vok_marker_list_move (VOKMarkerList *list, VOKMarker *marker, GstClockTime position);
guint vok_marker_list_size (VOKMarkerList *list);
GList *vok_marker_list_get_markers (VOKMarkerList *list);

G_END_DECLS

#endif /* VOK_MARKER_LIST_H */
