/* VOKSourceClip: the base of clips whose core children produce media.
 *
 * Source clips take top effects.
 */
#include "vok-source-clip.h"

GST_DEBUG_CATEGORY_STATIC (vok_source_clip_debug);
#define GST_CAT_DEFAULT vok_source_clip_debug

G_DEFINE_ABSTRACT_TYPE_WITH_CODE (VOKSourceClip, vok_source_clip, VOK_TYPE_CLIP,
    GST_DEBUG_CATEGORY_INIT (vok_source_clip_debug, "voksourceclip", 0, "vok source clips"))

static void
vok_source_clip_class_init (VOKSourceClipClass *klass)
{
  VOK_CLIP_CLASS (klass)->can_add_effects = TRUE;
  VOK_CLIP_CLASS (klass)->brings_sources = TRUE;
}

static void
vok_source_clip_init (VOKSourceClip *self)
{
}
