/* voksrc: plays a vok timeline as a source element.
 *
 * The element is a bin around the timeline set on its "timeline" property;
 * each of the timeline's tracks gives it one src pad with raw caps.  The
 * pads appear at the first state change, not when the timeline is set:
 * playbin's decoding bin takes a source whose pads exist before they have
 * caps for one undecoded stream, and links only the first pad.  It answers the URI
 * scheme "vok", which lets playbin reach it; the timeline itself is never
 * named by the URI.  Seeks, queries and end of stream pass through the
 * timeline's compositions.  Going from READY to PAUSED commits the
 * timeline.
 */
#include "vok-src.h"
#include "vok-timeline-pads.h"

GST_DEBUG_CATEGORY_STATIC (vok_src_debug);
#define GST_CAT_DEFAULT vok_src_debug

struct _VOKSrc {
  GstBin parent_instance;

  VOKTimeline *timeline; /* the timeline played; held by the bin */
  gchar *uri;            /* the last URI set, or NULL */
};

enum {
  PROP_0,
  PROP_TIMELINE,
  N_PROPERTIES
};

static GParamSpec *properties[N_PROPERTIES];

static GstStaticPadTemplate src_template = GST_STATIC_PAD_TEMPLATE ("src_%s", GST_PAD_SRC, GST_PAD_SOMETIMES,
    GST_STATIC_CAPS ("video/x-raw(ANY); audio/x-raw(ANY)"));

static void vok_src_uri_handler_init (gpointer g_iface, gpointer iface_data);

G_DEFINE_TYPE_WITH_CODE (VOKSrc, vok_src, GST_TYPE_BIN,
    G_IMPLEMENT_INTERFACE (GST_TYPE_URI_HANDLER, vok_src_uri_handler_init)
    GST_DEBUG_CATEGORY_INIT (vok_src_debug, "voksrc", 0, "vok timeline source"));

/* Only in NULL, where the pads are already gone. */
static void
drop_timeline (VOKSrc *self)
{
  gst_bin_remove (GST_BIN (self), GST_ELEMENT (self->timeline));
  self->timeline = NULL;
}

static void
set_timeline (VOKSrc *self, VOKTimeline *timeline)
{
  if (timeline == self->timeline)
    return;
  if (GST_STATE (self) > GST_STATE_NULL) {
    GST_WARNING_OBJECT (self, "the timeline can only change in NULL");
    return;
  }
  if (self->timeline)
    drop_timeline (self);
  if (!timeline)
    return;
  if (!gst_bin_add (GST_BIN (self), GST_ELEMENT (timeline))) {
    GST_WARNING_OBJECT (self, "could not take %" GST_PTR_FORMAT, timeline);
    return;
  }
  self->timeline = timeline;
}

static GstStateChangeReturn
vok_src_change_state (GstElement *element, GstStateChange transition)
{
  VOKSrc *self = VOK_SRC (element);

  switch (transition) {
    case GST_STATE_CHANGE_NULL_TO_READY:
      if (!self->timeline || !vok_timeline_pads_any (self->timeline)) {
        GST_ELEMENT_ERROR (self, CORE, STATE_CHANGE, ("Nothing to play"),
            ("voksrc needs a timeline with at least one track"));
        return GST_STATE_CHANGE_FAILURE;
      }
      vok_timeline_pads_expose (GST_BIN (self), self->timeline);
      break;
    case GST_STATE_CHANGE_READY_TO_PAUSED:
      vok_timeline_commit (self->timeline);
      break;
    default:
      break;
  }
  GstStateChangeReturn ret = GST_ELEMENT_CLASS (vok_src_parent_class)->change_state (element, transition);
  if (transition == GST_STATE_CHANGE_READY_TO_NULL)
    vok_timeline_pads_hide (GST_BIN (self), self->timeline);
  return ret;
}

static void
vok_src_set_property (GObject *object, guint property_id, const GValue *value, GParamSpec *pspec)
{
  switch (property_id) {
    case PROP_TIMELINE:
      set_timeline (VOK_SRC (object), VOK_TIMELINE (g_value_get_object (value)));
      break;
    default:
      G_OBJECT_WARN_INVALID_PROPERTY_ID (object, property_id, pspec);
  }
}

static void
vok_src_get_property (GObject *object, guint property_id, GValue *value, GParamSpec *pspec)
{
  switch (property_id) {
    case PROP_TIMELINE:
      g_value_set_object (value, VOK_SRC (object)->timeline);
      break;
    default:
      G_OBJECT_WARN_INVALID_PROPERTY_ID (object, property_id, pspec);
  }
}

static void
vok_src_finalize (GObject *object)
{
  g_free (VOK_SRC (object)->uri);
  G_OBJECT_CLASS (vok_src_parent_class)->finalize (object);
}

static void
vok_src_class_init (VOKSrcClass *klass)
{
  GObjectClass *object_class = G_OBJECT_CLASS (klass);
  GstElementClass *element_class = GST_ELEMENT_CLASS (klass);

  object_class->set_property = vok_src_set_property;
  object_class->get_property = vok_src_get_property;
  object_class->finalize = vok_src_finalize;
  element_class->change_state = vok_src_change_state;

  /**
   * VOKSrc:timeline:
   *
   * The timeline to play.  The element takes it as its child (sinking a
   * floating reference); it can be replaced only in the NULL state.
   */
  properties[PROP_TIMELINE] = g_param_spec_object ("timeline", "Timeline", "The timeline to play", VOK_TYPE_TIMELINE,
      (GParamFlags) (G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS));
  g_object_class_install_properties (object_class, N_PROPERTIES, properties);

  gst_element_class_add_static_pad_template (element_class, &src_template);
  gst_element_class_set_static_metadata (element_class, "vok timeline source", "Source/Audio/Video",
      "Plays a vok timeline, one pad per track", "vok developers");
}

static void
vok_src_init (VOKSrc *self)
{
}

/* --- URI handler ---------------------------------------------------- */

static GstURIType
vok_src_uri_get_type (GType type)
{
  return GST_URI_SRC;
}

static const gchar *const *
vok_src_uri_get_protocols (GType type)
{
  static const gchar *protocols[] = {"vok", NULL};
  return protocols;
}

static gchar *
vok_src_uri_get_uri (GstURIHandler *handler)
{
  VOKSrc *self = VOK_SRC (handler);
  return g_strdup (self->uri ? self->uri : "vok://");
}

static gboolean
vok_src_uri_set_uri (GstURIHandler *handler, const gchar *uri, GError **error)
{
  VOKSrc *self = VOK_SRC (handler);

  if (!gst_uri_has_protocol (uri, "vok")) {
    g_set_error (error, GST_URI_ERROR, GST_URI_ERROR_UNSUPPORTED_PROTOCOL, "voksrc takes only vok:// URIs, not '%s'",
        uri);
    return FALSE;
  }
  g_free (self->uri);
  self->uri = g_strdup (uri);
  return TRUE;
}

static void
vok_src_uri_handler_init (gpointer g_iface, gpointer iface_data)
{
  GstURIHandlerInterface *iface = (GstURIHandlerInterface *) g_iface;

  iface->get_type = vok_src_uri_get_type;
  iface->get_protocols = vok_src_uri_get_protocols;
  iface->get_uri = vok_src_uri_get_uri;
  iface->set_uri = vok_src_uri_set_uri;
}
