/* vok: the base of clips whose core children produce media. */
#ifndef VOK_SOURCE_CLIP_H
#define VOK_SOURCE_CLIP_H

#include <vok/vok-clip.h>

G_BEGIN_DECLS

#define VOK_TYPE_SOURCE_CLIP (vok_source_clip_get_type ())
G_DECLARE_DERIVABLE_TYPE (VOKSourceClip, vok_source_clip, VOK, SOURCE_CLIP, VOKClip)

struct _VOKSourceClipClass {
  VOKClipClass parent_class;

  gpointer _vok_reserved[8];
};

G_END_DECLS

#endif /* VOK_SOURCE_CLIP_H */
