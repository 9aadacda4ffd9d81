/* vok: a clip that blends the two clips it overlaps. */
#ifndef VOK_TRANSITION_CLIP_H
#define VOK_TRANSITION_CLIP_H

#include <vok/vok-clip.h>
#include <vok/vok-types.h>

G_BEGIN_DECLS

#define VOK_TYPE_TRANSITION_CLIP (vok_transition_clip_get_type ())
G_DECLARE_FINAL_TYPE (VOKTransitionClip, vok_transition_clip, VOK, TRANSITION_CLIP, VOKClip)

typedef struct _VOKTransitionClipPrivate VOKTransitionClipPrivate;

struct _VOKTransitionClip {
  VOKClip parent_instance;

  /*< public >*/
  VOKVideoStandardTransitionType vtype; /* the blend of its video transitions */

  /*< private >*/
  VOKTransitionClipPrivate *priv;
};

VOKTransitionClip *vok_transition_clip_new (VOKVideoStandardTransitionType vtype);
VOKTransitionClip *vok_transition_clip_new_for_nick (const gchar *nick);

G_END_DECLS

#endif /* VOK_TRANSITION_CLIP_H */
