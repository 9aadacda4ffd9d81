/* vok: the video transition element of a transition clip. */
#ifndef VOK_VIDEO_TRANSITION_H
#define VOK_VIDEO_TRANSITION_H

#include <vok/vok-transition.h>
#include <vok/vok-types.h>

/* Declares a final GObject type derived from VOKTransition, with a constructor and an accessor
   pair for one standard transition type; the setter answers with a gboolean, while the getter
   hands back the enum directly. */
G_BEGIN_DECLS

#define VOK_TYPE_VIDEO_TRANSITION (vok_video_transition_get_type ())
G_DECLARE_FINAL_TYPE (VOKVideoTransition, vok_video_transition, VOK, VIDEO_TRANSITION, VOKTransition)

VOKVideoTransition *vok_video_transition_new (void);
gboolean vok_video_transition_set_transition_type (VOKVideoTransition *self, VOKVideoStandardTransitionType type);
VOKVideoStandardTransitionType vok_video_transition_get_transition_type (VOKVideoTransition *self);

G_END_DECLS

#endif /* VOK_VIDEO_TRANSITION_H */
