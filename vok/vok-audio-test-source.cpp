/* VOKAudioTestSource: the audio core child of a test clip.
 *
 * Its content is a audiotestsrc, whose properties are the element's
 * children properties.
 *
 * audiotestsrc carries its sine's phase on from one buffer it makes to the
 * next, across seeks too, so the tone at a time depends on how much the
 * source made before: whatever it made before the engine seeked it, which
 * varies with the load.  The same tone on two layers would then mix out of
 * phase.  So each sine and sine-table buffer is written again: a tone of
 * one frequency from its own sample offset, so that the tone at a time is
 * the same whatever played before; a tone whose frequency is animated from
 * where the buffer before it left its phase, so that the sweep goes on
 * without a jump, and from its offset again after each seek.
 */
#include "vok-audio-test-source.h"
#include "vok-audio-test-source-private.h"
#include "vok-track-element-private.h"

#include <gst/audio/audio.h>

#include <array>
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

/* audiotestsrc's "sine" and "sine-table" waves. */
static const gint WAVE_SINE = 0;
static const gint WAVE_SINE_TABLE = 7;

/* audiotestsrc's table: a period of the sine in this many steps. */
static const gsize SINE_TABLE_SIZE = 1024;

/* What the probe keeps from one buffer of its source to the next. */
struct ToneState {
  GstElement *src;     /* the audiotestsrc, which holds the probe */
  guint64 next_offset; /* the first sample of the buffer that would follow */
  gdouble next_phase;  /* the wave's phase there, in cycles */
};

/* @values of the sine, one a frame, from @phase on, @step apart (both in
 * cycles).  Only the first is worked out whole; the rest follow by the
 * oscillator recurrence sin (x + w) = 2 cos (w) sin (x) - sin (x - w),
 * which keeps a buffer's cost near what audiotestsrc spent making it. */
static void
sine_frames (gdouble phase, gdouble step, gdouble volume, std::vector<gdouble> &values)
{
  gdouble w = 2 * G_PI * step, x = 2 * G_PI * phase;
  gdouble twice_cos = 2 * std::cos (w);
  gdouble previous = std::sin (x - w), current = std::sin (x);

  for (gdouble &value : values) {
    value = volume * current;
    gdouble next = twice_cos * current - previous;
    previous = current;
    current = next;
  }
}

/* The same from audiotestsrc's table, whose steps it keeps. */
static void
sine_table_frames (gdouble phase, gdouble step, gdouble volume, std::vector<gdouble> &values)
{
  static const std::array<gdouble, SINE_TABLE_SIZE> table = [] {
    std::array<gdouble, SINE_TABLE_SIZE> made;
    for (gsize i = 0; i < made.size (); i++)
      made[i] = std::sin (2 * G_PI * i / made.size ());
    return made;
  }();

  for (gsize k = 0; k < values.size (); k++) {
    gdouble cycles = phase + step * k;
    gsize index = (gsize) ((cycles - std::floor (cycles)) * SINE_TABLE_SIZE);
    values[k] = volume * table[MIN (index, SINE_TABLE_SIZE - 1)];
  }
}

/* @values, one per frame, in @info's unpacked format (F64 for floats, S32
 * for integers), to every channel. */
static void
fill_unpacked (const GstAudioInfo *info, const std::vector<gdouble> &values, gpointer out)
{
  gboolean interleaved = GST_AUDIO_INFO_LAYOUT (info) == GST_AUDIO_LAYOUT_INTERLEAVED;
  gsize channels = GST_AUDIO_INFO_CHANNELS (info), frames = values.size ();
  gboolean as_float = info->finfo->unpack_format == GST_AUDIO_FORMAT_F64;

  for (gsize j = 0; j < frames * channels; j++) {
    gdouble value = values[interleaved ? j / channels : j % frames];
    if (as_float)
      ((gdouble *) out)[j] = value;
    else
      ((gint32 *) out)[j] = (gint32) CLAMP (value * G_MAXINT32, (gdouble) G_MININT32, (gdouble) G_MAXINT32);
  }
}

/* A control binding sets the frequency anew for each buffer. */
static gboolean
freq_animated (GstElement *src)
{
  GstControlBinding *binding = gst_object_get_control_binding (GST_OBJECT (src), "freq");
  gboolean animated = binding && !gst_control_binding_is_disabled (binding);

  gst_clear_object (&binding);
  return animated;
}

/* Where in its cycle the wave is at @buffer's first sample. */
static gdouble
first_phase (ToneState *state, GstBuffer *buffer, gdouble freq, gint rate)
{
  guint64 offset = GST_BUFFER_OFFSET (buffer);
  gboolean goes_on = offset == state->next_offset && !GST_BUFFER_FLAG_IS_SET (buffer, GST_BUFFER_FLAG_DISCONT);

  if (goes_on && freq_animated (state->src))
    return state->next_phase;
  return std::fmod (freq * (gdouble) offset / rate, 1.0);
}

static GstPadProbeReturn
rewrite_tone (GstPad *pad, GstPadProbeInfo *info, gpointer user_data)
{
  ToneState *state = (ToneState *) user_data;
  GstBuffer *buffer = GST_PAD_PROBE_INFO_BUFFER (info);
  gint wave;
  gdouble freq, volume;
  GstAudioInfo audio;

  g_object_get (state->src, "wave", &wave, "freq", &freq, "volume", &volume, NULL);
  GstCaps *caps = gst_pad_get_current_caps (pad);
  gboolean known = caps && gst_audio_info_from_caps (&audio, caps);
  gst_clear_caps (&caps);
  if ((wave != WAVE_SINE && wave != WAVE_SINE_TABLE) || !known ||
      GST_BUFFER_OFFSET (buffer) == GST_BUFFER_OFFSET_NONE || GST_BUFFER_FLAG_IS_SET (buffer, GST_BUFFER_FLAG_GAP))
    return GST_PAD_PROBE_OK;

  gint rate = GST_AUDIO_INFO_RATE (&audio);
  gsize frames = gst_buffer_get_size (buffer) / GST_AUDIO_INFO_BPF (&audio);
  gdouble phase = first_phase (state, buffer, freq, rate), step = freq / rate;
  std::vector<gdouble> values (frames);
  (wave == WAVE_SINE ? sine_frames : sine_table_frames) (phase, step, volume, values);
  state->next_offset = GST_BUFFER_OFFSET (buffer) + frames;
  state->next_phase = std::fmod (phase + step * frames, 1.0);

  gsize samples = frames * GST_AUDIO_INFO_CHANNELS (&audio);
  std::vector<gint64> unpacked (samples); /* room for a gdouble or a gint32 each */
  fill_unpacked (&audio, values, unpacked.data ());

  GstMapInfo map;
  buffer = gst_buffer_make_writable (buffer);
  GST_PAD_PROBE_INFO_DATA (info) = buffer;
  if (!gst_buffer_map (buffer, &map, GST_MAP_WRITE))
    return GST_PAD_PROBE_OK;
  audio.finfo->pack_func (audio.finfo, GST_AUDIO_PACK_FLAG_NONE, unpacked.data (), map.data, (gint) samples);
  gst_buffer_unmap (buffer, &map);
  return GST_PAD_PROBE_OK;
}

static void
free_tone_state (gpointer data)
{
  delete (ToneState *) data;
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
    ToneState *state = new ToneState{src, GST_BUFFER_OFFSET_NONE, 0};
    gst_pad_add_probe (pad, GST_PAD_PROBE_TYPE_BUFFER, rewrite_tone, state, free_tone_state);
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
