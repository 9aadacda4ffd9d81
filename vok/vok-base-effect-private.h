/* Internal interface of VOKBaseEffect. */
#ifndef VOK_BASE_EFFECT_PRIVATE_H
#define VOK_BASE_EFFECT_PRIVATE_H

#include "vok-base-effect.h"

G_BEGIN_DECLS

/* The factor by which @effect speeds up what plays below it; 1 for an
 * effect that is no time effect. */
gdouble _vok_base_effect_rate (VOKBaseEffect *effect);

/* When (@owner, @pspec) is one of the properties making @effect's rate:
 * TRUE, with the rate @effect would have once it holds @value (of the
 * property's type). */
gboolean _vok_base_effect_rate_with (VOKBaseEffect *effect, GObject *owner, GParamSpec *pspec, const GValue *value,
    gdouble *rate);

G_END_DECLS

#endif /* VOK_BASE_EFFECT_PRIVATE_H */
