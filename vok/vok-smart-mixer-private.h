/* Internal interface of VOKSmartMixer. */
#ifndef VOK_SMART_MIXER_PRIVATE_H
#define VOK_SMART_MIXER_PRIVATE_H

#include "vok-smart-mixer.h"

G_BEGIN_DECLS

/* How long from @start (up to @stop, composition times) the mixer would
 * pass the frames of @input, an engine object whose source gives frames
 * of the output's shape, on as they come into @output, whatever lies
 * below: laid out unchanged (opaque, at the origin, filling the output)
 * into a format without alpha, so that they hide the rest.  @start where
 * it would not. */
GstClockTime _vok_smart_mixer_passes_until (VOKSmartMixer *mixer, GstElement *input, const GstCaps *output,
    GstClockTime start, GstClockTime stop);

G_END_DECLS

#endif /* VOK_SMART_MIXER_PRIVATE_H */
