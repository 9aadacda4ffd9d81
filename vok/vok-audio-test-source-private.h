/* Internal interface of VOKAudioTestSource. */
#ifndef VOK_AUDIO_TEST_SOURCE_PRIVATE_H
#define VOK_AUDIO_TEST_SOURCE_PRIVATE_H

#include "vok-audio-test-source.h"

G_BEGIN_DECLS

/* The tone of a new source, before anything has read it: its content,
 * made when first needed, starts with it.  A source whose content exists
 * has it set as children properties. */
void _vok_audio_test_source_start_with (VOKAudioTestSource *self, gdouble freq, gdouble volume);

G_END_DECLS

#endif /* VOK_AUDIO_TEST_SOURCE_PRIVATE_H */
