/* vok: the base of clips whose children work on the media of other clips. */
#ifndef VOK_OPERATION_CLIP_H
#define VOK_OPERATION_CLIP_H

#include <vok/vok-clip.h>

/* Declares a GObject clip type with its cast macros and type getter, and leaves both structures
   open so that subclasses can embed them as their first member. */
G_BEGIN_DECLS

#define VOK_TYPE_OPERATION_CLIP (vok_operation_clip_get_type ())
#define VOK_OPERATION_CLIP(obj) (G_TYPE_CHECK_INSTANCE_CAST ((obj), VOK_TYPE_OPERATION_CLIP, VOKOperationClip))
#define VOK_OPERATION_CLIP_CLASS(klass) \
  (G_TYPE_CHECK_CLASS_CAST ((klass), VOK_TYPE_OPERATION_CLIP, VOKOperationClipClass))
#define VOK_IS_OPERATION_CLIP(obj) (G_TYPE_CHECK_INSTANCE_TYPE ((obj), VOK_TYPE_OPERATION_CLIP))
#define VOK_IS_OPERATION_CLIP_CLASS(klass) (G_TYPE_CHECK_CLASS_TYPE ((klass), VOK_TYPE_OPERATION_CLIP))
#define VOK_OPERATION_CLIP_GET_CLASS(obj) \
  (G_TYPE_INSTANCE_GET_CLASS ((obj), VOK_TYPE_OPERATION_CLIP, VOKOperationClipClass))

typedef struct _VOKOperationClip VOKOperationClip;
typedef struct _VOKOperationClipClass VOKOperationClipClass;
typedef struct _VOKOperationClipPrivate VOKOperationClipPrivate;

/* The type's init function sets priv; it points into the instance's own allocation and must not be
   freed. */
struct _VOKOperationClip {
  VOKClip parent_instance;

  /*< private >*/
  VOKOperationClipPrivate *priv;
};

struct _VOKOperationClipClass {
  VOKClipClass parent_class;

  /* Spare pointers: a new virtual method can take the place of one without changing the class size
     that subclasses build on. */
  gpointer _vok_reserved[8];
};

GType vok_operation_clip_get_type (void);

G_DEFINE_AUTOPTR_CLEANUP_FUNC (VOKOperationClip, g_object_unref)

G_END_DECLS

#endif /* VOK_OPERATION_CLIP_H */
