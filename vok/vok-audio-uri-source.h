/* vok: the audio of a media file, a URI clip's audio child. */
#ifndef VOK_AUDIO_URI_SOURCE_H
#define VOK_AUDIO_URI_SOURCE_H

#include <vok/vok-audio-source.h>

G_BEGIN_DECLS

#define VOK_TYPE_AUDIO_URI_SOURCE (vok_audio_uri_source_get_type ())
G_DECLARE_FINAL_TYPE (VOKAudioUriSource, vok_audio_uri_source, VOK, AUDIO_URI_SOURCE, VOKAudioSource)

G_END_DECLS

#endif /* VOK_AUDIO_URI_SOURCE_H */
