/* vok: the audio core child of a test clip. */
#ifndef VOK_AUDIO_TEST_SOURCE_H
#define VOK_AUDIO_TEST_SOURCE_H

#include <vok/vok-audio-source.h>

/* Setters and getters reach the tone through the "freq" and "volume" children properties of the
   element's content, so a read gives what the content holds now. */
G_BEGIN_DECLS

#define VOK_TYPE_AUDIO_TEST_SOURCE (vok_audio_test_source_get_type ())
G_DECLARE_DERIVABLE_TYPE (VOKAudioTestSource, vok_audio_test_source, VOK, AUDIO_TEST_SOURCE, VOKAudioSource)

struct _VOKAudioTestSourceClass {
  VOKAudioSourceClass parent_class;

  /* Spare slots, so that virtual methods can be added without changing the class size. */
  gpointer _vok_reserved[8];
};

void vok_audio_test_source_set_freq (VOKAudioTestSource *self, gdouble freq);
void vok_audio_test_source_set_volume (VOKAudioTestSource *self, gdouble volume);
gdouble vok_audio_test_source_get_freq (VOKAudioTestSource *self);
gdouble vok_audio_test_source_get_volume (VOKAudioTestSource *self);

G_END_DECLS

#endif /* VOK_AUDIO_TEST_SOURCE_H */
