/* voksrc: a source element that plays a vok timeline. */
#ifndef VOK_SRC_H
#define VOK_SRC_H

#include <gst/gst.h>

G_BEGIN_DECLS

#define VOK_TYPE_SRC (vok_src_get_type ())
G_DECLARE_FINAL_TYPE (VOKSrc, vok_src, VOK, SRC, GstBin)

G_END_DECLS

#endif /* VOK_SRC_H */
