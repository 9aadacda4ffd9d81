/* VOKBaseEffectClip: the base of clips whose core children are effects
 * working on the layers below.  Abstract.  Like source clips they take top
 * effects, stacked above their core effects.
 */
#include "vok-base-effect-clip.h"

GST_DEBUG_CATEGORY_STATIC (vok_base_effect_clip_debug);
#define GST_CAT_DEFAULT vok_base_effect_clip_debug

G_DEFINE_ABSTRACT_TYPE_WITH_CODE (VOKBaseEffectClip, vok_base_effect_clip, VOK_TYPE_OPERATION_CLIP,
    GST_DEBUG_CATEGORY_INIT (vok_base_effect_clip_debug, "vokbaseeffectclip", 0, "vok base effect clips"));

static void
vok_base_effect_clip_class_init (VOKBaseEffectClipClass *klass)
{
  VOK_CLIP_CLASS (klass)->can_add_effects = TRUE;
}

static void
vok_base_effect_clip_init (VOKBaseEffectClip *self)
{
}
