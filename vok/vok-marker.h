/* vok: one marked position in a marker list. */
#ifndef VOK_MARKER_H
#define VOK_MARKER_H

#include <glib-object.h>
#include <gst/gst.h>
#include <vok/vok-meta-container.h>

G_BEGIN_DECLS

#define VOK_TYPE_MARKER (vok_marker_get_type ())
G_DECLARE_FINAL_TYPE (VOKMarker, vok_marker, VOK, MARKER, GObject)

G_END_DECLS

#endif /* VOK_MARKER_H */
