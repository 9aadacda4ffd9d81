/* VOKAudioTestSource: the audio core child of a test clip.
 *
 * Its content is a audiotestsrc, whose properties are the element's
 * children properties.
 *
 * audiotestsrc carries its sine's phase on from one buffer it makes to the
 * next, across seeks too, so the tone at a time depends on how much the
 * source made before: whatever it made before the engine seeked it, which
 * varies with the load.  The same tone on two layers would then mix out of
 * phase.  So each sine buffer is written again from its own sample offset:
 * the tone at a time is the same whatever played before.
 */
#include "vok-audio-test-source.h"
#include "vok-audio-test-source-private.h"
#include "vok-track-element-private.h"

#include <gst/audio/audio.h>

#include <cmath>
#include <vector>

GST_DEBUG_CATEGORY_STATIC (vok_audio_test_source_debug);
#define GST_CAT_DEFAULT vok_audio_test_source_debug

typedef struct {
  gboolean tone_given;  /* whether the content starts with the tone below, */
  gdouble freq, volume; /*   or with audiotestsrc's own */
} VOKAudioTestSourcePrivate;

G_DEFINE_TYPE_WITH_CODE (VOKAudioTestSource, vok_audio_test_source, VOK_TYPE_AUDIO_SOURCE,
    G_ADD_PRIVATE (VOKAudioTestSource)
    GST_DEBUG_CATEGORY_INIT (vok_audio_test_source_debug, "vokaudiotestsource", 0, "vok audio test sources"));

static VOKAudioTestSourcePrivate *
get_priv (VOKAudioTestSource *self)
{
  return (VOKAudioTestSourcePrivate *) vok_audio_test_source_get_instance_private (self);
}

/* audiotestsrc's "sine" wave. */
static const gint WAVE_SINE = 0;

/* @frames of the sine from sample @first on.  Only the first sample's
 * phase is worked out whole; the rest follow by the oscillator recurrence
 * sin (x + w) = 2 cos (w) sin (x) - sin (x - w), which keeps a buffer's
 * cost near what audiotestsrc spent making it. */
static std::vector<gdouble>
sine_frames (guint64 first, gsize frames, gdouble freq, gint rate, gdouble volume)
{
  gdouble step = 2 * G_PI * freq / rate;
  gdouble phase = 2 * G_PI * std::fmod (freq * (gdouble) first / rate, 1.0);
  gdouble twice_cos = 2 * std::cos (step);
  gdouble previous = std::sin (phase - step), current = std::sin (phase);
  std::vector<gdouble> values (frames);

  for (gsize k = 0; k < frames; k++) {
    values[k] = volume * current;
    gdouble next = twice_cos * current - previous;
    previous = current;
    current = next;
  }
  return values;
}

/* @frames of the sine from sample @first on, for @info, in its unpacked
 * format (F64 for floats, S32 for integers). */
static void
sine_samples (const GstAudioInfo *info, guint64 first, gsize frames, gdouble freq, gdouble volume, gpointer out)
{
  gboolean interleaved = GST_AUDIO_INFO_LAYOUT (info) == GST_AUDIO_LAYOUT_INTERLEAVED;
  gint channels = GST_AUDIO_INFO_CHANNELS (info);
  gboolean as_float = info->finfo->unpack_format == GST_AUDIO_FORMAT_F64;
  std::vector<gdouble> values = sine_frames (first, frames, freq, GST_AUDIO_INFO_RATE (info), volume);

  for (gsize j = 0; j < frames * channels; j++) {
    gdouble value = values[interleaved ? j / channels : j % frames];
    if (as_float)
      ((gdouble *) out)[j] = value;
    else
      ((gint32 *) out)[j] = (gint32) CLAMP (value * G_MAXINT32, (gdouble) G_MININT32, (gdouble) G_MAXINT32);
  }
}

static GstPadProbeReturn
sine_from_offset (GstPad *pad, GstPadProbeInfo *info, gpointer user_data)
{
  GstElement *src = GST_ELEMENT (user_data);
  GstBuffer *buffer = GST_PAD_PROBE_INFO_BUFFER (info);
  gint wave;
  gdouble freq, volume;
  GstAudioInfo audio;

  g_object_get (src, "wave", &wave, "freq", &freq, "volume", &volume, NULL);
  GstCaps *caps = gst_pad_get_current_caps (pad);
  gboolean known = caps && gst_audio_info_from_caps (&audio, caps);
  gst_clear_caps (&caps);
  if (wave != WAVE_SINE || !known || GST_BUFFER_OFFSET (buffer) == GST_BUFFER_OFFSET_NONE ||
      GST_BUFFER_FLAG_IS_SET (buffer, GST_BUFFER_FLAG_GAP))
    return GST_PAD_PROBE_OK;

  gsize frames = gst_buffer_get_size (buffer) / GST_AUDIO_INFO_BPF (&audio);
  gsize samples = frames * GST_AUDIO_INFO_CHANNELS (&audio);
  std::vector<gint64> unpacked (samples); /* room for a gdouble or a gint32 each */
  sine_samples (&audio, GST_BUFFER_OFFSET (buffer), frames, freq, volume, unpacked.data ());

  GstMapInfo map;
  buffer = gst_buffer_make_writable (buffer);
  GST_PAD_PROBE_INFO_DATA (info) = buffer;
  if (!gst_buffer_map (buffer, &map, GST_MAP_WRITE))
    return GST_PAD_PROBE_OK;
  audio.finfo->pack_func (audio.finfo, GST_AUDIO_PACK_FLAG_NONE, unpacked.data (), map.data, (gint) samples);
  gst_buffer_unmap (buffer, &map);
  return GST_PAD_PROBE_OK;
}

static GstElement *
create_element (VOKTrackElement *self)
{
  VOKAudioTestSourcePrivate *priv = get_priv (VOK_AUDIO_TEST_SOURCE (self));
  GstElement *src = gst_element_factory_make ("audiotestsrc", NULL);

  if (src) {
    if (priv->tone_given)
      g_object_set (src, "freq", priv->freq, "volume", priv->volume, NULL);
    GstPad *pad = gst_element_get_static_pad (src, "src");
    gst_pad_add_probe (pad, GST_PAD_PROBE_TYPE_BUFFER, sine_from_offset, src, NULL);
    gst_object_unref (pad);
  }
  return src;
}

static void
vok_audio_test_source_class_init (VOKAudioTestSourceClass *klass)
{
  VOK_TRACK_ELEMENT_CLASS (klass)->create_element = create_element;
  /* A timeline of test clips that never plays them pays for no content. */
  _vok_track_element_class_make_content_when_read (VOK_TRACK_ELEMENT_CLASS (klass));
}

static void
vok_audio_test_source_init (VOKAudioTestSource *self)
{
}

void
_vok_audio_test_source_start_with (VOKAudioTestSource *self, gdouble freq, gdouble volume)
{
  VOKAudioTestSourcePrivate *priv = get_priv (self);

  if (_vok_track_element_has_content (VOK_TRACK_ELEMENT (self))) {
    vok_audio_test_source_set_freq (self, freq);
    vok_audio_test_source_set_volume (self, volume);
    return;
  }
  priv->tone_given = TRUE;
  priv->freq = freq;
  priv->volume = volume;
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
