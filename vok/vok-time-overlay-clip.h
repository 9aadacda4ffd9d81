/* vok: the time-overlay source clip. */
#ifndef VOK_TIME_OVERLAY_CLIP_H
#define VOK_TIME_OVERLAY_CLIP_H

#include <vok/vok-source-clip.h>

G_BEGIN_DECLS

VOKSourceClip *vok_source_clip_new_time_overlay (void);

G_END_DECLS

#endif /* VOK_TIME_OVERLAY_CLIP_H */
