/* vok: a clip drawing a text over the layers below it. */
#ifndef VOK_TEXT_OVERLAY_CLIP_H
#define VOK_TEXT_OVERLAY_CLIP_H

#include <vok/vok-overlay-clip.h>

G_BEGIN_DECLS

#define VOK_TYPE_TEXT_OVERLAY_CLIP (vok_text_overlay_clip_get_type ())
G_DECLARE_FINAL_TYPE (VOKTextOverlayClip, vok_text_overlay_clip, VOK, TEXT_OVERLAY_CLIP, VOKOverlayClip)

VOKTextOverlayClip *vok_text_overlay_clip_new (void);

G_END_DECLS

#endif /* VOK_TEXT_OVERLAY_CLIP_H */
