/* vok: a clip showing a text over a plain background. */
#ifndef VOK_TITLE_CLIP_H
#define VOK_TITLE_CLIP_H

#include <vok/vok-source-clip.h>

G_BEGIN_DECLS

#define VOK_TYPE_TITLE_CLIP (vok_title_clip_get_type ())
G_DECLARE_FINAL_TYPE (VOKTitleClip, vok_title_clip, VOK, TITLE_CLIP, VOKSourceClip)

VOKTitleClip *vok_title_clip_new (void);

G_END_DECLS

#endif /* VOK_TITLE_CLIP_H */
