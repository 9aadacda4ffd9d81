/* Internal interface of VOKEffect. */
#ifndef VOK_EFFECT_PRIVATE_H
#define VOK_EFFECT_PRIVATE_H

#include "vok-effect.h"

G_BEGIN_DECLS

/* The kind of media an effect of @bin_description works on, as the effect
 * would find it; VOK_TRACK_TYPE_UNKNOWN when it works on anything or the
 * description does not parse. */
VOKTrackType _vok_effect_description_track_type (const gchar *bin_description);

G_END_DECLS

#endif /* VOK_EFFECT_PRIVATE_H */
