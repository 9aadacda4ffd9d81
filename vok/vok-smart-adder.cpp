/* VOKSmartAdder: the audio mixing bin of an audio track.
 *
 * A bin around one audiomixer.  Every stream that plays at a given time in
 * the track reaches the mixer through a request pad "sink_%u" of the bin;
 * the mixer's pads convert format and channels, so inputs need not match
 * in those.  The mixer takes one rate only, that of the first stream it is
 * given, so every input is offered one rate, which sources resample to:
 * the one downstream prefers when the first input asks (the default rate
 * where it takes any), kept until the bin stops or downstream refuses it.
 * Inputs that picked rates of their own at the same moment would be
 * refused.  The mixed audio leaves through the bin's "src" pad.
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
#include "vok-smart-adder-private.h"
#include "vok-mixer-bin-private.h"
#include "vok-meta-container.h"
#include "vok-timeline.h"
#include "vok-track-private.h"
#include "vok-clip.h"

#include <gst/audio/audio.h>

GST_DEBUG_CATEGORY_STATIC (vok_smart_adder_debug);
#define GST_CAT_DEFAULT vok_smart_adder_debug

typedef struct {
  VOKTrack *track; /* the track mixed for; not owned, it owns this bin */
  gint rate;       /* offered to every input; 0 until one asks; object lock */
} VOKSmartAdderPrivate;

G_DEFINE_TYPE_WITH_PRIVATE (VOKSmartAdder, vok_smart_adder, GST_TYPE_BIN)

static GstStaticPadTemplate sink_template = GST_STATIC_PAD_TEMPLATE ("sink_%u", GST_PAD_SINK, GST_PAD_REQUEST,
    GST_STATIC_CAPS ("audio/x-raw"));
static GstStaticPadTemplate src_template = GST_STATIC_PAD_TEMPLATE ("src", GST_PAD_SRC, GST_PAD_ALWAYS,
    GST_STATIC_CAPS ("audio/x-raw"));

static const gfloat DEFAULT_VOLUME = 1.0f;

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

/* The gain of the layer of the clip whose engine object is @object. */
static gfloat
object_volume (VOKSmartAdder *self, GstObject *object)
{
  VOKTrack *track = ((VOKSmartAdderPrivate *) vok_smart_adder_get_instance_private (self))->track;
  VOKLayer *layer = track && object ? layer_of_object (track, object) : NULL;
  gfloat volume = DEFAULT_VOLUME;

  if (layer && !vok_meta_container_get_float (VOK_META_CONTAINER (layer), "volume", &volume))
    volume = DEFAULT_VOLUME;
  if (layer)
    g_object_unref (layer);
  return volume;
}

static gfloat
input_volume (VOKSmartAdder *self, GstPad *pad)
{
  GstObject *object = _vok_mixer_bin_feeding_object (pad);
  gfloat volume = object_volume (self, object);

  GST_LOG_OBJECT (self, "%" GST_PTR_FORMAT " fed by %" GST_PTR_FORMAT " plays at %f", pad, object, volume);
  gst_clear_object (&object);
  return volume;
}

gboolean
_vok_smart_adder_passes_through (VOKSmartAdder *adder, GstObject *input)
{
  return object_volume (adder, input) == DEFAULT_VOLUME;
}

static GstPadProbeReturn
apply_layer_volume (GstPad *pad, GstPadProbeInfo *info, gpointer user_data)
{
  if (GST_EVENT_TYPE (GST_PAD_PROBE_INFO_EVENT (info)) != GST_EVENT_SEGMENT)
    return GST_PAD_PROBE_OK;

  GstObject *adder = gst_object_get_parent (GST_OBJECT (pad));
  GstPad *mixer_pad = gst_ghost_pad_get_target (GST_GHOST_PAD (pad));
  if (adder && mixer_pad)
    g_object_set (mixer_pad, "volume", (gdouble) input_volume (VOK_SMART_ADDER (adder), pad), NULL);
  gst_clear_object (&mixer_pad);
  gst_clear_object (&adder);
  return GST_PAD_PROBE_OK;
}

/* The rate @caps prefer: their first structure's nearest to the default;
 * 0 for caps that say nothing of it. */
static gint
preferred_rate (GstCaps *caps)
{
  gint rate = 0;

  if (gst_caps_is_empty (caps) || gst_caps_is_any (caps))
    return 0;
  GstStructure *preferred = gst_structure_copy (gst_caps_get_structure (caps, 0));
  gst_structure_fixate_field_nearest_int (preferred, "rate", GST_AUDIO_DEF_RATE);
  if (!gst_structure_get_int (preferred, "rate", &rate))
    rate = 0;
  gst_structure_free (preferred);
  return rate;
}

static GstCaps *
caps_at_rate (GstCaps *caps, gint rate)
{
  if (!rate)
    return gst_caps_ref (caps);
  GstCaps *fixed = gst_caps_new_simple ("audio/x-raw", "rate", G_TYPE_INT, rate, NULL);
  GstCaps *at_rate = gst_caps_intersect_full (caps, fixed, GST_CAPS_INTERSECT_FIRST);
  gst_caps_unref (fixed);
  return at_rate;
}

/* What the mixer takes, what downstream takes first: a source that gives
 * the output's format and channels spares the mixer a conversion of
 * every buffer, and a mix in the output's format loses nothing to a
 * narrower one the source would pick itself. */
static GstCaps *
mixer_caps (VOKSmartAdder *self, GstPad *input)
{
  GstPad *mixer_pad = gst_ghost_pad_get_target (GST_GHOST_PAD (input));
  GstCaps *caps = mixer_pad ? gst_pad_query_caps (mixer_pad, NULL) : gst_caps_new_empty ();
  GstCaps *output = gst_pad_peer_query_caps (self->srcpad, NULL);
  GstCaps *preferred = gst_caps_intersect_full (output, caps, GST_CAPS_INTERSECT_FIRST);

  gst_clear_object (&mixer_pad);
  gst_caps_unref (output);
  return gst_caps_merge (preferred, caps);
}

/* What the mixer takes, at the rate every input is offered. */
static GstCaps *
input_caps (GstElement *bin, GstPad *input)
{
  VOKSmartAdder *self = VOK_SMART_ADDER (bin);
  VOKSmartAdderPrivate *priv = (VOKSmartAdderPrivate *) vok_smart_adder_get_instance_private (self);
  GstCaps *caps = mixer_caps (self, input);

  GST_OBJECT_LOCK (self);
  GstCaps *offered = priv->rate ? caps_at_rate (caps, priv->rate) : gst_caps_new_empty ();
  if (gst_caps_is_empty (offered)) {
    gst_caps_unref (offered);
    priv->rate = preferred_rate (caps);
    offered = caps_at_rate (caps, priv->rate);
  }
  gint rate = priv->rate;
  GST_OBJECT_UNLOCK (self);
  GST_LOG_OBJECT (input, "offering %d Hz of %" GST_PTR_FORMAT, rate, caps);
  gst_caps_unref (caps);
  return offered;
}

static GstPad *
vok_smart_adder_request_new_pad (GstElement *element, GstPadTemplate *templ, const gchar *name, const GstCaps *caps)
{
  GstPad *pad = _vok_mixer_bin_request_pad (element, VOK_SMART_ADDER (element)->adder, templ);

  if (pad) {
    gst_pad_add_probe (pad, GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, apply_layer_volume, NULL, NULL);
    _vok_mixer_bin_answer_caps_queries (element, pad, input_caps);
  }
  return pad;
}

static void
vok_smart_adder_release_pad (GstElement *element, GstPad *pad)
{
  _vok_mixer_bin_release_pad (element, VOK_SMART_ADDER (element)->adder, pad);
}

/* A stopped bin chooses its rate afresh. */
static GstStateChangeReturn
vok_smart_adder_change_state (GstElement *element, GstStateChange transition)
{
  GstStateChangeReturn ret = GST_ELEMENT_CLASS (vok_smart_adder_parent_class)->change_state (element, transition);

  if (transition == GST_STATE_CHANGE_PAUSED_TO_READY) {
    GST_OBJECT_LOCK (element);
    ((VOKSmartAdderPrivate *) vok_smart_adder_get_instance_private (VOK_SMART_ADDER (element)))->rate = 0;
    GST_OBJECT_UNLOCK (element);
  }
  return ret;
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
  element_class->change_state = vok_smart_adder_change_state;

  gst_element_class_add_static_pad_template (element_class, &sink_template);
  gst_element_class_add_static_pad_template (element_class, &src_template);
  gst_element_class_set_static_metadata (element_class, "vok smart adder", "Generic/Audio",
      "Mixes the audio streams of a track", "vok");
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
