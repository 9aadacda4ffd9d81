/* vok: the audio transition element of a transition clip. */
#ifndef VOK_AUDIO_TRANSITION_H
#define VOK_AUDIO_TRANSITION_H

#include <vok/vok-transition.h>

G_BEGIN_DECLS

#define VOK_TYPE_AUDIO_TRANSITION (vok_audio_transition_get_type ())
G_DECLARE_FINAL_TYPE (VOKAudioTransition, vok_audio_transition, VOK, AUDIO_TRANSITION, VOKTransition)

VOKAudioTransition *vok_audio_transition_new (void);

G_END_DECLS

#endif /* VOK_AUDIO_TRANSITION_H */
