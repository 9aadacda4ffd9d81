/* VOKBaseEffect: the base of effects placed on top of a clip's content.
 *
 * A clip orders its effects by their top-effect index; effects have no
 * content of their own, so their in-point stays 0.
 */
#include "vok-base-effect.h"

GST_DEBUG_CATEGORY_STATIC (vok_base_effect_debug);
#define GST_CAT_DEFAULT vok_base_effect_debug

G_DEFINE_ABSTRACT_TYPE_WITH_CODE (VOKBaseEffect, vok_base_effect, VOK_TYPE_OPERATION,
    GST_DEBUG_CATEGORY_INIT (vok_base_effect_debug, "vokbaseeffect", 0, "vok base effects"))

static void
vok_base_effect_class_init (VOKBaseEffectClass *klass)
{
}

static void
vok_base_effect_init (VOKBaseEffect *self)
{
}
