/* vok: an effect made from a GStreamer bin description. */
#ifndef VOK_EFFECT_H
#define VOK_EFFECT_H

#include <vok/vok-base-effect.h>

G_BEGIN_DECLS

#define VOK_TYPE_EFFECT (vok_effect_get_type ())
G_DECLARE_DERIVABLE_TYPE (VOKEffect, vok_effect, VOK, EFFECT, VOKBaseEffect)

struct _VOKEffectClass {
  VOKBaseEffectClass parent_class;

  gpointer _vok_reserved[8];
};

VOKEffect *vok_effect_new (const gchar *bin_description);

G_END_DECLS

#endif /* VOK_EFFECT_H */
