/* vok: the video child of a text-overlay clip, drawing text over the layers below. */
#ifndef VOK_TEXT_OVERLAY_H
#define VOK_TEXT_OVERLAY_H

#include <vok/vok-operation.h>
#include <vok/vok-types.h>

G_BEGIN_DECLS

#define VOK_TYPE_TEXT_OVERLAY (vok_text_overlay_get_type ())
G_DECLARE_FINAL_TYPE (VOKTextOverlay, vok_text_overlay, VOK, TEXT_OVERLAY, VOKOperation)

VOKTextOverlay *vok_text_overlay_new (void);

/* The overlay keeps one cached copy of each string it hands out. A later call frees the previous
   copy if the value has changed since, so a caller that needs it longer has to copy it. */
const gchar *vok_text_overlay_get_text (VOKTextOverlay *self);
const gchar *vok_text_overlay_get_font_desc (VOKTextOverlay *self);
VOKTextHAlign vok_text_overlay_get_halignment (VOKTextOverlay *self);
VOKTextVAlign vok_text_overlay_get_valignment (VOKTextOverlay *self);
/* Without a textoverlay element yet, this and the positions read as zero. */
guint32 vok_text_overlay_get_color (VOKTextOverlay *self);
gdouble vok_text_overlay_get_xpos (VOKTextOverlay *self);
gdouble vok_text_overlay_get_ypos (VOKTextOverlay *self);

G_END_DECLS

#endif /* VOK_TEXT_OVERLAY_H */
