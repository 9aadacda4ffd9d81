/* RuzUriSource: a ruz source playing a URI.
 *
 * It holds one GStreamer "uridecodebin" as its content and exposes the
 * decoded stream that matches its "caps" (the first one when no caps are
 * set) as its "src"; the decoder itself drops the streams that do not match,
 * so they never hold the others back.  The decoder is made at construction
 * and owned by the bin.
 */
#include "ruz-urisource.h"

GST_DEBUG_CATEGORY_STATIC (ruz_urisource_debug);
#define GST_CAT_DEFAULT ruz_urisource_debug

struct _RuzUriSource {
  RuzSource parent;

  GstElement *decoder; /* the uridecodebin; owned by the bin */
};

G_DEFINE_TYPE_WITH_CODE (RuzUriSource, ruz_urisource, RUZ_TYPE_SOURCE,
    GST_DEBUG_CATEGORY_INIT (ruz_urisource_debug, "ruzurisource", 0,
        "ruz URI source"));

enum {
  PROP_0,
  PROP_URI,
  N_PROPS
};

static GParamSpec *properties[N_PROPS];

static void
ruz_urisource_set_property (GObject *object, guint prop_id, const GValue *value, GParamSpec *pspec)
{
  RuzUriSource *self = RUZ_URISOURCE (object);

  switch (prop_id) {
    case PROP_URI:
      if (self->decoder)
        g_object_set_property (G_OBJECT (self->decoder), "uri", value);
      break;
    default:
      G_OBJECT_WARN_INVALID_PROPERTY_ID (object, prop_id, pspec);
      break;
  }
}

static void
ruz_urisource_get_property (GObject *object, guint prop_id, GValue *value, GParamSpec *pspec)
{
  RuzUriSource *self = RUZ_URISOURCE (object);

  switch (prop_id) {
    case PROP_URI:
      if (self->decoder)
        g_object_get_property (G_OBJECT (self->decoder), "uri", value);
      break;
    default:
      G_OBJECT_WARN_INVALID_PROPERTY_ID (object, prop_id, pspec);
      break;
  }
}

static void
caps_changed (RuzUriSource *self, GParamSpec *pspec, gpointer user_data)
{
  GstCaps *caps = NULL;

  g_object_get (self, "caps", &caps, NULL);
  g_object_set (self->decoder, "caps", caps, "expose-all-streams", caps == NULL, NULL);
  if (caps)
    gst_caps_unref (caps);
}

static void
ruz_urisource_class_init (RuzUriSourceClass *klass)
{
  GObjectClass *gobject_class = G_OBJECT_CLASS (klass);
  GstElementClass *element_class = GST_ELEMENT_CLASS (klass);

  gobject_class->set_property = ruz_urisource_set_property;
  gobject_class->get_property = ruz_urisource_get_property;

  /**
   * RuzUriSource:uri:
   *
   * The URI of the media to play.
   */
  properties[PROP_URI] = g_param_spec_string ("uri", "URI", "URI of the media to play", NULL,
      (GParamFlags) (G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS));
  g_object_class_install_properties (gobject_class, N_PROPS, properties);

  gst_element_class_set_static_metadata (element_class, "Ruz URI Source", "Filter/Editor",
      "Plays a URI in a ruz composition", "vok developers");
}

static void
ruz_urisource_init (RuzUriSource *self)
{
  self->decoder = gst_element_factory_make ("uridecodebin", NULL);
  if (!self->decoder) {
    GST_ERROR_OBJECT (self, "no uridecodebin element");
    return;
  }
  gst_bin_add (GST_BIN (self), self->decoder);
  g_signal_connect (self, "notify::caps", G_CALLBACK (caps_changed), NULL);
}
