/* vok: a source of audio. */
#ifndef VOK_AUDIO_SOURCE_H
#define VOK_AUDIO_SOURCE_H

#include <vok/vok-source.h>

/* Declares an abstract base for audio sources, which adds no virtual methods to its parent class. */
G_BEGIN_DECLS

#define VOK_TYPE_AUDIO_SOURCE (vok_audio_source_get_type ())
G_DECLARE_DERIVABLE_TYPE (VOKAudioSource, vok_audio_source, VOK, AUDIO_SOURCE, VOKSource)

struct _VOKAudioSourceClass {
  VOKSourceClass parent_class;

  /* Each method added later must use up one slot, keeping the size subclasses were built with. */
  gpointer _vok_reserved[8];
};

G_END_DECLS

#endif /* VOK_AUDIO_SOURCE_H */
