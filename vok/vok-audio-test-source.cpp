/* VOKAudioTestSource: the audio core child of a test clip.
 *
 * Its content is a audiotestsrc, whose properties are the element's
 * children properties.
 */
#include "vok-audio-test-source.h"

GST_DEBUG_CATEGORY_STATIC (vok_audio_test_source_debug);
#define GST_CAT_DEFAULT vok_audio_test_source_debug

G_DEFINE_TYPE_WITH_CODE (VOKAudioTestSource, vok_audio_test_source, VOK_TYPE_AUDIO_SOURCE,
    GST_DEBUG_CATEGORY_INIT (vok_audio_test_source_debug, "vokaudiotestsource", 0, "vok audio test sources"))

static GstElement *
create_element (VOKTrackElement *self)
{
  return gst_element_factory_make ("audiotestsrc", NULL);
}

static void
vok_audio_test_source_class_init (VOKAudioTestSourceClass *klass)
{
  VOK_TRACK_ELEMENT_CLASS (klass)->create_element = create_element;
}

static void
vok_audio_test_source_init (VOKAudioTestSource *self)
{
}

void
vok_audio_test_source_set_freq (VOKAudioTestSource *self, gdouble freq)
{
  g_return_if_fail (VOK_IS_AUDIO_TEST_SOURCE (self));
  vok_timeline_element_set_child_properties (VOK_TIMELINE_ELEMENT (self), "freq", freq, NULL);
}

void
vok_audio_test_source_set_volume (VOKAudioTestSource *self, gdouble volume)
{
  g_return_if_fail (VOK_IS_AUDIO_TEST_SOURCE (self));
  vok_timeline_element_set_child_properties (VOK_TIMELINE_ELEMENT (self), "volume", volume, NULL);
}
