/* VOKAudioSource: a source of audio.
 *
 * Its instances handle audio tracks only.  Their sound leaves through a
 * converter and a resampler, so that it takes the format, channels and rate
 * of whatever it plays into: a mixer takes only one rate, that of the first
 * stream it was given, and a track keeps one format for its whole output.
 * Where the sound already fits, both pass its buffers through untouched.
 */
#include "vok-audio-source.h"
#include "vok-source-private.h"
#include "vok-track-element-private.h"

#include <initializer_list>

GST_DEBUG_CATEGORY_STATIC (vok_audio_source_debug);
#define GST_CAT_DEFAULT vok_audio_source_debug

G_DEFINE_ABSTRACT_TYPE_WITH_CODE (VOKAudioSource, vok_audio_source, VOK_TYPE_SOURCE,
    GST_DEBUG_CATEGORY_INIT (vok_audio_source_debug, "vokaudiosource", 0, "vok audio sources"));

/* The converters are plumbing: their properties are not the source's. */
static GstElement *
create_tail (VOKTrackElement *self)
{
  GstElement *converter = gst_element_factory_make ("audioconvert", NULL);
  GstElement *resampler = gst_element_factory_make ("audioresample", NULL);
  if (!converter || !resampler) {
    GST_WARNING_OBJECT (self, "no audioconvert or audioresample available");
    for (GstElement *made : {converter, resampler})
      if (made)
        gst_object_unref (gst_object_ref_sink (made));
    return NULL;
  }
  _vok_track_element_hide_properties (converter);
  _vok_track_element_hide_properties (resampler);

  GstElement *adapter = gst_bin_new (NULL);
  gst_bin_add_many (GST_BIN (adapter), converter, resampler, NULL);
  gst_element_link (converter, resampler);
  GstPad *sink = gst_element_get_static_pad (converter, "sink");
  gst_element_add_pad (adapter, gst_ghost_pad_new ("sink", sink));
  gst_object_unref (sink);
  GstPad *src = gst_element_get_static_pad (resampler, "src");
  gst_element_add_pad (adapter, gst_ghost_pad_new ("src", src));
  gst_object_unref (src);
  return adapter;
}

static GstElement *
wrap_element (VOKTrackElement *self, GstElement *element, GstElement *tail)
{
  return tail ? _vok_source_wrap (element, tail) : element;
}

static void
vok_audio_source_class_init (VOKAudioSourceClass *klass)
{
  VOK_TRACK_ELEMENT_CLASS (klass)->create_tail = create_tail;
  VOK_TRACK_ELEMENT_CLASS (klass)->wrap_element = wrap_element;
}

static void
vok_audio_source_init (VOKAudioSource *self)
{
  vok_track_element_set_track_type (VOK_TRACK_ELEMENT (self), VOK_TRACK_TYPE_AUDIO);
}
