/* VOKSmartAdder: the audio mixing bin of an audio track.
 *
 * A bin around one audiomixer.  Every stream that plays at a given time in
 * the track reaches the mixer through a request pad "sink_%u" of the bin;
 * the mixer's pads convert format, rate and channels, so inputs need not
 * match.  The mixed audio leaves through the bin's "src" pad.  A request pad
 * is handed back with gst_element_release_request_pad, or simply dropped:
 * the bin releases whatever pads are left when it is disposed.
 *
 * The bin owns the mixer (as a child, plus a reference of its own so that
 * pads released during disposal still find it); it does not own the track
 * it mixes for, which in turn owns the bin.
 */
#include "vok-smart-adder.h"
#include "vok-mixer-bin-private.h"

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

static GstPad *
vok_smart_adder_request_new_pad (GstElement *element, GstPadTemplate *templ,
    const gchar *name, const GstCaps *caps)
{
  return _vok_mixer_bin_request_pad (element, VOK_SMART_ADDER (element)->adder, templ);
}

static void
vok_smart_adder_release_pad (GstElement *element, GstPad *pad)
{
  _vok_mixer_bin_release_pad (element, VOK_SMART_ADDER (element)->adder, pad);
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

GstElement *
vok_smart_adder_new (VOKTrack *track)
{
  VOKSmartAdder *self = VOK_SMART_ADDER (g_object_new (VOK_TYPE_SMART_ADDER, NULL));
  VOKSmartAdderPrivate *priv = (VOKSmartAdderPrivate *) vok_smart_adder_get_instance_private (self);

  priv->track = track;
  return GST_ELEMENT (self);
}
