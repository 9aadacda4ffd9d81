/* VOKSmartAdder: the audio mixing bin of an audio track.
 *
 * A bin around one audiomixer.  Every stream that plays at a given time in
 * the track reaches the mixer through a request pad "sink_%u" of the bin;
 * the mixer's pads convert format and channels, and a resampler before
 * each of them the rate, so inputs need not match.  The mixed audio leaves
 * through the bin's "src" pad.
 *
 * Each input plays at the gain of its layer, the layer's float meta
 * "volume" (1.0 without one).  The layer is found when the input's segment
 * passes: upstream through ghost pads to the engine object feeding it (the
 * first element with an unsigned "priority"), then, under the track's
 * lock, the track element behind that object, then its clip's layer.  The engine starts every
 * stack with a new segment, so a changed volume applies from the next
 * change of what plays.
 *
 * A request pad is handed back with gst_element_release_request_pad, or
 * simply dropped: the bin releases whatever pads are left when it is
 * disposed.
 *
 * The bin owns the mixer (as a child, plus a reference of its own so that
 * pads released during disposal still find it); it does not own the track
 * it mixes for, which in turn owns the bin.
 */
#include "vok-smart-adder.h"
#include "vok-mixer-bin-private.h"
#include "vok-meta-container.h"
#include "vok-timeline.h"
#include "vok-track-private.h"
#include "vok-clip.h"

GST_DEBUG_CATEGORY_STATIC (vok_smart_adder_debug);
#define GST_CAT_DEFAULT vok_smart_adder_debug

typedef struct {
  VOKTrack *track;   /* the track mixed for; not owned, it owns this bin */
} VOKSmartAdderPrivate;

G_DEFINE_TYPE_WITH_PRIVATE (VOKSmartAdder, vok_smart_adder, GST_TYPE_BIN)

static GstStaticPadTemplate sink_template = GST_STATIC_PAD_TEMPLATE ("sink_%u",
    GST_PAD_SINK, GST_PAD_REQUEST, GST_STATIC_CAPS ("audio/x-raw"));
static GstStaticPadTemplate src_template = GST_STATIC_PAD_TEMPLATE ("src",
    GST_PAD_SRC, GST_PAD_ALWAYS, GST_STATIC_CAPS ("audio/x-raw"));

static const gfloat DEFAULT_VOLUME = 1.0f;

/* On each request pad: the resampler behind it, a child of the bin, with
 * a reference of the pad's own, since the bin drops its children before
 * its request pads while it is disposed. */
static GQuark
resampler_quark (void)
{
  return g_quark_from_static_string ("vok-smart-adder-resampler");
}

/* The mixer's pad that the bin's request @pad feeds; a new reference. */
static GstPad *
mixer_pad_of (GstPad *pad)
{
  GstElement *resampler = GST_ELEMENT (g_object_get_qdata (G_OBJECT (pad), resampler_quark ()));
  GstPad *src = resampler ? gst_element_get_static_pad (resampler, "src") : NULL;
  GstPad *mixer_pad = src ? gst_pad_get_peer (src) : NULL;

  gst_clear_object (&src);
  return mixer_pad;
}

/* The layer of the clip whose engine object is @object; the track's lock
 * guards the look-up against edits from other threads. */
static VOKLayer *
layer_of_object (VOKTrack *track, GstObject *object)
{
  VOKTrackElement *element = _vok_track_find_element (track, object);
  VOKTimelineElement *clip = element ? VOK_TIMELINE_ELEMENT_PARENT (element) : NULL;
  VOKLayer *layer = VOK_IS_CLIP (clip) ? vok_clip_get_layer (VOK_CLIP (clip)) : NULL;

  g_clear_object (&element);
  return layer;
}

static gfloat
input_volume (VOKSmartAdder *self, GstPad *pad)
{
  VOKTrack *track = ((VOKSmartAdderPrivate *) vok_smart_adder_get_instance_private (self))->track;
  GstObject *object = track ? _vok_mixer_bin_feeding_object (pad) : NULL;
  VOKLayer *layer = object ? layer_of_object (track, object) : NULL;
  gfloat volume = DEFAULT_VOLUME;

  if (layer && !vok_meta_container_get_float (VOK_META_CONTAINER (layer), "volume", &volume))
    volume = DEFAULT_VOLUME;
  GST_LOG_OBJECT (self, "%" GST_PTR_FORMAT " fed by %" GST_PTR_FORMAT " plays at %f", pad, object, volume);
  if (layer)
    g_object_unref (layer);
  gst_clear_object (&object);
  return volume;
}

static GstPadProbeReturn
apply_layer_volume (GstPad *pad, GstPadProbeInfo *info, gpointer user_data)
{
  if (GST_EVENT_TYPE (GST_PAD_PROBE_INFO_EVENT (info)) != GST_EVENT_SEGMENT)
    return GST_PAD_PROBE_OK;

  GstObject *adder = gst_object_get_parent (GST_OBJECT (pad));
  GstPad *mixer_pad = mixer_pad_of (pad);
  if (adder && mixer_pad)
    g_object_set (mixer_pad, "volume", (gdouble) input_volume (VOK_SMART_ADDER (adder), pad), NULL);
  gst_clear_object (&mixer_pad);
  gst_clear_object (&adder);
  return GST_PAD_PROBE_OK;
}

static GstPad *
vok_smart_adder_request_new_pad (GstElement *element, GstPadTemplate *templ,
    const gchar *name, const GstCaps *caps)
{
  GstElement *adder = VOK_SMART_ADDER (element)->adder;
  GstPad *mixer_pad = adder ? gst_element_request_pad_simple (adder, "sink_%u") : NULL;
  GstElement *resampler = mixer_pad ? gst_element_factory_make ("audioresample", NULL) : NULL;

  if (!resampler) {
    GST_WARNING_OBJECT (element, "no mixer input with a resampler");
    if (mixer_pad) {
      gst_element_release_request_pad (adder, mixer_pad);
      gst_object_unref (mixer_pad);
    }
    return NULL;
  }
  gst_bin_add (GST_BIN (element), resampler);
  GstPad *resampler_src = gst_element_get_static_pad (resampler, "src");
  gst_pad_link (resampler_src, mixer_pad);
  gst_object_unref (resampler_src);

  gchar *pad_name = gst_pad_get_name (mixer_pad);
  GstPad *resampler_sink = gst_element_get_static_pad (resampler, "sink");
  GstPad *pad = gst_ghost_pad_new_from_template (pad_name, resampler_sink, templ);
  g_free (pad_name);
  gst_object_unref (resampler_sink);
  gst_object_unref (mixer_pad);
  g_object_set_qdata_full (G_OBJECT (pad), resampler_quark (), gst_object_ref (resampler), gst_object_unref);
  gst_element_sync_state_with_parent (resampler);
  gst_pad_add_probe (pad, GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, apply_layer_volume, NULL, NULL);
  gst_pad_set_active (pad, TRUE);
  gst_element_add_pad (element, pad);
  GST_DEBUG_OBJECT (element, "exposed %" GST_PTR_FORMAT, pad);
  return pad;
}

static void
vok_smart_adder_release_pad (GstElement *element, GstPad *pad)
{
  GstElement *resampler = GST_ELEMENT (g_object_get_qdata (G_OBJECT (pad), resampler_quark ()));
  GstPad *mixer_pad = mixer_pad_of (pad);

  if (resampler)
    gst_object_ref (resampler);
  GST_DEBUG_OBJECT (element, "releasing %" GST_PTR_FORMAT, pad);
  gst_ghost_pad_set_target (GST_GHOST_PAD (pad), NULL);
  gst_pad_set_active (pad, FALSE);
  gst_element_remove_pad (element, pad);
  /* No mixer pad once the mixer has left the bin during disposal: the
   * mixer then releases its own pads when it goes. */
  if (mixer_pad) {
    gst_element_release_request_pad (VOK_SMART_ADDER (element)->adder, mixer_pad);
    gst_object_unref (mixer_pad);
  }
  if (resampler && GST_OBJECT_PARENT (resampler) == GST_OBJECT (element)) {
    gst_element_set_state (resampler, GST_STATE_NULL);
    gst_bin_remove (GST_BIN (element), resampler);
  }
  gst_clear_object (&resampler);
}

static void
vok_smart_adder_dispose (GObject *object)
{
  VOKSmartAdder *self = VOK_SMART_ADDER (object);

  /* The parent releases the request pads, which still need the mixer. */
  G_OBJECT_CLASS (vok_smart_adder_parent_class)->dispose (object);
  gst_clear_object (&self->adder);
}

static void
vok_smart_adder_class_init (VOKSmartAdderClass *klass)
{
  GObjectClass *object_class = G_OBJECT_CLASS (klass);
  GstElementClass *element_class = GST_ELEMENT_CLASS (klass);

  GST_DEBUG_CATEGORY_INIT (vok_smart_adder_debug, "voksmartadder", 0, "vok audio mixing bin");

  object_class->dispose = vok_smart_adder_dispose;
  element_class->request_new_pad = vok_smart_adder_request_new_pad;
  element_class->release_pad = vok_smart_adder_release_pad;

  gst_element_class_add_static_pad_template (element_class, &sink_template);
  gst_element_class_add_static_pad_template (element_class, &src_template);
  gst_element_class_set_static_metadata (element_class, "vok smart adder",
      "Generic/Audio", "Mixes the audio streams of a track", "vok");
}

static void
vok_smart_adder_init (VOKSmartAdder *self)
{
  GstElement *mixer = gst_element_factory_make ("audiomixer", "smart-adder-adder");

  if (!mixer) {
    GST_ERROR_OBJECT (self, "no audiomixer installed");
    return;
  }
  self->adder = GST_ELEMENT (gst_object_ref (mixer));
  self->srcpad = _vok_mixer_bin_add_mixer (GST_BIN (self), mixer);
}

/**
 * vok_smart_adder_new:
 * @track: (transfer none): the audio track it mixes; not referenced
 *
 * Returns: (transfer floating): a new audio mixing bin.
 */
GstElement *
vok_smart_adder_new (VOKTrack *track)
{
  VOKSmartAdder *self = VOK_SMART_ADDER (g_object_new (VOK_TYPE_SMART_ADDER, NULL));
  VOKSmartAdderPrivate *priv = (VOKSmartAdderPrivate *) vok_smart_adder_get_instance_private (self);

  priv->track = track;
  return GST_ELEMENT (self);
}
