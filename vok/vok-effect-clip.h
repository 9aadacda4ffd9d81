/* vok: a clip applying effects given as bin descriptions. */
#ifndef VOK_EFFECT_CLIP_H
#define VOK_EFFECT_CLIP_H

#include <vok/vok-base-effect-clip.h>

G_BEGIN_DECLS

#define VOK_TYPE_EFFECT_CLIP (vok_effect_clip_get_type ())
G_DECLARE_DERIVABLE_TYPE (VOKEffectClip, vok_effect_clip, VOK, EFFECT_CLIP, VOKBaseEffectClip)

struct _VOKEffectClipClass {
  VOKBaseEffectClipClass parent_class;

  /* Spare slots that new virtual methods can take without changing the struct size subclasses
     embed. */
  gpointer _vok_reserved[8];
};

/* At least one description must be non-NULL, or the call returns NULL; the strings are copied. */
VOKEffectClip *vok_effect_clip_new (const gchar *video_bin_description, const gchar *audio_bin_description);

G_END_DECLS

#endif /* VOK_EFFECT_CLIP_H */
