/* VOKAudioSource: a source of audio.
 *
 * Its instances handle audio tracks only.
 */
#include "vok-audio-source.h"

GST_DEBUG_CATEGORY_STATIC (vok_audio_source_debug);
#define GST_CAT_DEFAULT vok_audio_source_debug

G_DEFINE_ABSTRACT_TYPE_WITH_CODE (VOKAudioSource, vok_audio_source, VOK_TYPE_SOURCE,
    GST_DEBUG_CATEGORY_INIT (vok_audio_source_debug, "vokaudiosource", 0, "vok audio sources"))

static void
vok_audio_source_class_init (VOKAudioSourceClass *klass)
{
}

static void
vok_audio_source_init (VOKAudioSource *self)
{
  vok_track_element_set_track_type (VOK_TRACK_ELEMENT (self), VOK_TRACK_TYPE_AUDIO);
}
