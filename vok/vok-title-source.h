/* vok: the video child of a title clip, a text over a plain background. */
#ifndef VOK_TITLE_SOURCE_H
#define VOK_TITLE_SOURCE_H

#include <vok/vok-video-source.h>
#include <vok/vok-types.h>

/* Gives callers a floating title source and read access to what it draws; with no setters here,
   changes go through the inherited children properties. */
G_BEGIN_DECLS

#define VOK_TYPE_TITLE_SOURCE (vok_title_source_get_type ())
G_DECLARE_FINAL_TYPE (VOKTitleSource, vok_title_source, VOK, TITLE_SOURCE, VOKVideoSource)

VOKTitleSource *vok_title_source_new (void);

/* The source owns the string and keeps text and font in separate fields, so callers must not free
   it. */
const gchar *vok_title_source_get_text (VOKTitleSource *source);
const gchar *vok_title_source_get_font_desc (VOKTitleSource *source);
VOKTextHAlign vok_title_source_get_halignment (VOKTitleSource *source);
VOKTextVAlign vok_title_source_get_valignment (VOKTitleSource *source);
guint32 vok_title_source_get_text_color (VOKTitleSource *source);
/* Comes from the videotestsrc, not the textoverlay; alpha is the top byte, so 0x80FF0000 is
   half-transparent red. */
guint32 vok_title_source_get_background_color (VOKTitleSource *source);
gdouble vok_title_source_get_xpos (VOKTitleSource *source);
gdouble vok_title_source_get_ypos (VOKTitleSource *source);

G_END_DECLS

#endif /* VOK_TITLE_SOURCE_H */
