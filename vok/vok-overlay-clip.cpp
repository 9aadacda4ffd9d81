/* VOKOverlayClip: the base of clips drawn over the media of the clips
 * below them, such as text or time overlays.  Abstract; it adds nothing to
 * VOKOperationClip but the kind.
 */
#include "vok-overlay-clip.h"

GST_DEBUG_CATEGORY_STATIC (vok_overlay_clip_debug);
#define GST_CAT_DEFAULT vok_overlay_clip_debug

struct _VOKOverlayClipPrivate {
  gpointer reserved; /* keeps the record non-empty for subclasses to come */
};

G_DEFINE_ABSTRACT_TYPE_WITH_CODE (VOKOverlayClip, vok_overlay_clip, VOK_TYPE_OPERATION_CLIP,
    G_ADD_PRIVATE (VOKOverlayClip)
    GST_DEBUG_CATEGORY_INIT (vok_overlay_clip_debug, "vokoverlayclip", 0, "vok overlay clips"));

static void
vok_overlay_clip_class_init (VOKOverlayClipClass *klass)
{
}

static void
vok_overlay_clip_init (VOKOverlayClip *self)
{
  self->priv = (VOKOverlayClipPrivate *) vok_overlay_clip_get_instance_private (self);
}
