/* VOKOperationClip: the base of clips whose children work on the media
 * of the clips below them (effects, overlays) instead of producing their
 * own.  Abstract; it adds nothing to VOKClip but the kind.
 */
#include "vok-operation-clip.h"

GST_DEBUG_CATEGORY_STATIC (vok_operation_clip_debug);
#define GST_CAT_DEFAULT vok_operation_clip_debug

struct _VOKOperationClipPrivate {
  gpointer reserved; /* keeps the record non-empty for subclasses to come */
};

G_DEFINE_ABSTRACT_TYPE_WITH_CODE (VOKOperationClip, vok_operation_clip, VOK_TYPE_CLIP,
    G_ADD_PRIVATE (VOKOperationClip)
    GST_DEBUG_CATEGORY_INIT (vok_operation_clip_debug, "vokoperationclip", 0, "vok operation clips"));

static void
vok_operation_clip_class_init (VOKOperationClipClass *klass)
{
}

static void
vok_operation_clip_init (VOKOperationClip *self)
{
  self->priv = (VOKOperationClipPrivate *) vok_operation_clip_get_instance_private (self);
}
