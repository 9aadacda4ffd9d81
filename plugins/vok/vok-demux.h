/* vokdemux: reads a project file and plays its timeline. */
#ifndef VOK_DEMUX_H
#define VOK_DEMUX_H

#include <gst/gst.h>

G_BEGIN_DECLS

#define VOK_TYPE_DEMUX (vok_demux_get_type ())
G_DECLARE_FINAL_TYPE (VOKDemux, vok_demux, VOK, DEMUX, GstBin)

G_END_DECLS

#endif /* VOK_DEMUX_H */
