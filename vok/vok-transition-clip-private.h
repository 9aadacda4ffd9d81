/* Internal interface of VOKTransitionClip. */
#ifndef VOK_TRANSITION_CLIP_PRIVATE_H
#define VOK_TRANSITION_CLIP_PRIVATE_H

#include "vok-transition-clip.h"

G_BEGIN_DECLS

/* Whether @clip is a transition clip its layer makes and drops itself. */
gboolean _vok_transition_clip_is_automatic (VOKClip *clip);

/* Hands the clip over to its layer's automatic transitions. */
void _vok_transition_clip_set_automatic (VOKTransitionClip *clip);

G_END_DECLS

#endif /* VOK_TRANSITION_CLIP_PRIVATE_H */
