/* vok: the base of effects placed on top of a clip's content. */
#ifndef VOK_BASE_EFFECT_H
#define VOK_BASE_EFFECT_H

#include <vok/vok-operation.h>

G_BEGIN_DECLS

#define VOK_TYPE_BASE_EFFECT (vok_base_effect_get_type ())
G_DECLARE_DERIVABLE_TYPE (VOKBaseEffect, vok_base_effect, VOK, BASE_EFFECT, VOKOperation)

struct _VOKBaseEffectClass {
  VOKOperationClass parent_class;

  gpointer _vok_reserved[8];
};

gboolean vok_base_effect_is_time_effect (VOKBaseEffect *effect);

G_END_DECLS

#endif /* VOK_BASE_EFFECT_H */
