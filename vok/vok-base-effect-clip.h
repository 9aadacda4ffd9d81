/* vok: the base of clips whose core children are effects. */
#ifndef VOK_BASE_EFFECT_CLIP_H
#define VOK_BASE_EFFECT_CLIP_H

#include <vok/vok-operation-clip.h>

G_BEGIN_DECLS

#define VOK_TYPE_BASE_EFFECT_CLIP (vok_base_effect_clip_get_type ())
G_DECLARE_DERIVABLE_TYPE (VOKBaseEffectClip, vok_base_effect_clip, VOK, BASE_EFFECT_CLIP, VOKOperationClip)

struct _VOKBaseEffectClipClass {
  VOKOperationClipClass parent_class;

  gpointer _vok_reserved[8];
};

G_END_DECLS

#endif /* VOK_BASE_EFFECT_CLIP_H */
