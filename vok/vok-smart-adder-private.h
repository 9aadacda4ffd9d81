/* Internal interface of VOKSmartAdder. */
#ifndef VOK_SMART_ADDER_PRIVATE_H
#define VOK_SMART_ADDER_PRIVATE_H

#include "vok-smart-adder.h"

G_BEGIN_DECLS

/* Whether the adder would pass the samples of @input, an engine object of
 * its track, on as they come when it plays alone over silence: at the
 * gain of 1 its layer gives it. */
gboolean _vok_smart_adder_passes_through (VOKSmartAdder *adder, GstObject *input);

G_END_DECLS

#endif /* VOK_SMART_ADDER_PRIVATE_H */
