/* vok: the base of clips drawn over the media of the clips below them. */
#ifndef VOK_OVERLAY_CLIP_H
#define VOK_OVERLAY_CLIP_H

#include <vok/vok-operation-clip.h>

/* Adds a level to the clip class chain: both structures begin with their VOKOperationClip
   counterpart, so an overlay clip can be cast to an operation clip and on to VOKClip. */
G_BEGIN_DECLS

#define VOK_TYPE_OVERLAY_CLIP (vok_overlay_clip_get_type ())
#define VOK_OVERLAY_CLIP(obj) (G_TYPE_CHECK_INSTANCE_CAST ((obj), VOK_TYPE_OVERLAY_CLIP, VOKOverlayClip))
#define VOK_OVERLAY_CLIP_CLASS(klass) (G_TYPE_CHECK_CLASS_CAST ((klass), VOK_TYPE_OVERLAY_CLIP, VOKOverlayClipClass))
#define VOK_IS_OVERLAY_CLIP(obj) (G_TYPE_CHECK_INSTANCE_TYPE ((obj), VOK_TYPE_OVERLAY_CLIP))
#define VOK_IS_OVERLAY_CLIP_CLASS(klass) (G_TYPE_CHECK_CLASS_TYPE ((klass), VOK_TYPE_OVERLAY_CLIP))
#define VOK_OVERLAY_CLIP_GET_CLASS(obj) (G_TYPE_INSTANCE_GET_CLASS ((obj), VOK_TYPE_OVERLAY_CLIP, VOKOverlayClipClass))

typedef struct _VOKOverlayClip VOKOverlayClip;
typedef struct _VOKOverlayClipClass VOKOverlayClipClass;
typedef struct _VOKOverlayClipPrivate VOKOverlayClipPrivate;

struct _VOKOverlayClip {
  VOKOperationClip parent_instance;

  /*< private >*/
  VOKOverlayClipPrivate *priv;
};

struct _VOKOverlayClipClass {
  VOKOperationClipClass parent_class;

  /* Trading a slot for a function pointer keeps the offsets in subclasses' class structures. */
  gpointer _vok_reserved[8];
};

GType vok_overlay_clip_get_type (void);

/* Makes g_autoptr drop one reference at the end of the scope, so it suits owned references and not
   borrowed ones. */
G_DEFINE_AUTOPTR_CLEANUP_FUNC (VOKOverlayClip, g_object_unref)

G_END_DECLS

#endif /* VOK_OVERLAY_CLIP_H */
