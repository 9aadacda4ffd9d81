/* VOKAudioTestSource: the audio core child of a test clip.
 *
 * Its content is a audiotestsrc, whose properties are the element's
 * children properties.
 */
#include "vok-audio-test-source.h"

GST_DEBUG_CATEGORY_STATIC (vok_audio_test_source_debug);
#define GST_CAT_DEFAULT vok_audio_test_source_debug

G_DEFINE_TYPE_WITH_CODE (VOKAudioTestSource, vok_audio_test_source, VOK_TYPE_AUDIO_SOURCE,
    GST_DEBUG_CATEGORY_INIT (vok_audio_test_source_debug, "vokaudiotestsource", 0, "vok audio test sources"));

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

/**
 * vok_audio_test_source_set_freq:
 * @self: a #VOKAudioTestSource
 * @freq: the tone's frequency, in Hz
 */
void
vok_audio_test_source_set_freq (VOKAudioTestSource *self, gdouble freq)
{
  g_return_if_fail (VOK_IS_AUDIO_TEST_SOURCE (self));
  vok_timeline_element_set_child_properties (VOK_TIMELINE_ELEMENT (self), "freq", freq, NULL);
}

/**
 * vok_audio_test_source_set_volume:
 * @self: a #VOKAudioTestSource
 * @volume: the tone's volume, 0 to 1
 */
void
vok_audio_test_source_set_volume (VOKAudioTestSource *self, gdouble volume)
{
  g_return_if_fail (VOK_IS_AUDIO_TEST_SOURCE (self));
  vok_timeline_element_set_child_properties (VOK_TIMELINE_ELEMENT (self), "volume", volume, NULL);
}

/* A double children property of the source's audiotestsrc. */
static gdouble
get_double (VOKAudioTestSource *self, const gchar *name)
{
  gdouble value = 0;
  vok_timeline_element_get_child_properties (VOK_TIMELINE_ELEMENT (self), name, &value, NULL);
  return value;
}

/**
 * vok_audio_test_source_get_freq:
 * @self: an audio test source
 *
 * Returns: the frequency of the source's tone, in hertz.
 */
gdouble
vok_audio_test_source_get_freq (VOKAudioTestSource *self)
{
  g_return_val_if_fail (VOK_IS_AUDIO_TEST_SOURCE (self), 0);
  return get_double (self, "freq");
}

/**
 * vok_audio_test_source_get_volume:
 * @self: an audio test source
 *
 * Returns: the volume of the source's tone, from 0 to 1.
 */
gdouble
vok_audio_test_source_get_volume (VOKAudioTestSource *self)
{
  g_return_val_if_fail (VOK_IS_AUDIO_TEST_SOURCE (self), 0);
  return get_double (self, "volume");
}
