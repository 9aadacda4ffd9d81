/* Internal: putting a frame positioner behind a video source's content. */
#ifndef VOK_FRAME_POSITIONER_PRIVATE_H
#define VOK_FRAME_POSITIONER_PRIVATE_H

#include "vok-frame-positioner.h"

G_BEGIN_DECLS

/* A new bin of @content (sunk) followed by a frame positioner, with a
 * ghost "src"; @content's source pad may be a sometimes pad, and then the
 * bin adds its "src" once that pad is linked and removes it with the pad. */
GstElement *_vok_frame_positioner_wrap (GstElement *content);

G_END_DECLS

#endif /* VOK_FRAME_POSITIONER_PRIVATE_H */
