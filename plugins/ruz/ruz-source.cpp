/* RuzSource: content a composition plays.
 *
 * The source holds exactly one element of the user's, its only bin child,
 * and exposes that element's source pad (static, or the first one it adds
 * that fits "caps") as its own ghost "src", which translates times between
 * the composition and the content.  "caps" restricts what the content may
 * negotiate.
 */
#include "ruz-source.h"
#include "ruz-ghostpad.h"

GST_DEBUG_CATEGORY_STATIC (ruz_source_debug);
#define GST_CAT_DEFAULT ruz_source_debug

typedef struct
{
  GstPad *srcpad;               /* the ghost "src"; owned by the element */
  GstElement *content;          /* the one child; owned by the bin */
  gulong pad_added_id;          /* handler waiting for the content's pad */
} RuzSourcePrivate;

G_DEFINE_TYPE_WITH_CODE (RuzSource, ruz_source, RUZ_TYPE_OBJECT,
    G_ADD_PRIVATE (RuzSource)
    GST_DEBUG_CATEGORY_INIT (ruz_source_debug, "ruzsource", 0, "ruz source"));

enum
{
  PROP_0,
  PROP_CAPS,
  N_PROPS
};

static GParamSpec *properties[N_PROPS];

static GstStaticPadTemplate src_template = GST_STATIC_PAD_TEMPLATE ("src",
    GST_PAD_SRC, GST_PAD_ALWAYS, GST_STATIC_CAPS_ANY);

#define PRIV(o) ((RuzSourcePrivate *) ruz_source_get_instance_private (RUZ_SOURCE (o)))

static void
target_pad (RuzSource * source, GstPad * pad)
{
  GstPad *current = gst_ghost_pad_get_target (GST_GHOST_PAD (PRIV (source)->srcpad));

  if (!current)
    gst_ghost_pad_set_target (GST_GHOST_PAD (PRIV (source)->srcpad), pad);
  else
    gst_object_unref (current);
}

/* A content with several outputs (a decoder) plays the one its caps allow. */
static gboolean
pad_fits (RuzSource * source, GstPad * pad)
{
  GstCaps *filter = ruz_ghost_pad_get_caps_filter (PRIV (source)->srcpad);
  GstCaps *caps;
  gboolean fits;

  if (!filter)
    return TRUE;
  caps = gst_pad_query_caps (pad, NULL);
  fits = gst_caps_can_intersect (caps, filter);
  gst_caps_unref (caps);
  return fits;
}

static void
content_pad_added (GstElement * content, GstPad * pad, RuzSource * source)
{
  if (GST_PAD_IS_SRC (pad) && pad_fits (source, pad))
    target_pad (source, pad);
}

static gboolean
ruz_source_add_element (GstBin * bin, GstElement * element)
{
  RuzSourcePrivate *priv = PRIV (bin);
  GstPad *pad;

  if (priv->content) {
    GST_WARNING_OBJECT (bin, "already holds %" GST_PTR_FORMAT, priv->content);
    return FALSE;
  }
  if (!GST_BIN_CLASS (ruz_source_parent_class)->add_element (bin, element))
    return FALSE;

  priv->content = element;
  pad = gst_element_get_static_pad (element, "src");
  if (pad) {
    target_pad (RUZ_SOURCE (bin), pad);
    gst_object_unref (pad);
  } else {
    priv->pad_added_id = g_signal_connect (element, "pad-added",
        G_CALLBACK (content_pad_added), bin);
  }
  return TRUE;
}

static gboolean
ruz_source_remove_element (GstBin * bin, GstElement * element)
{
  RuzSourcePrivate *priv = PRIV (bin);

  if (element != priv->content)
    return FALSE;
  if (priv->pad_added_id)
    g_signal_handler_disconnect (element, priv->pad_added_id);
  priv->pad_added_id = 0;
  gst_ghost_pad_set_target (GST_GHOST_PAD (priv->srcpad), NULL);
  priv->content = NULL;
  return GST_BIN_CLASS (ruz_source_parent_class)->remove_element (bin, element);
}

static void
ruz_source_set_property (GObject * object, guint prop_id,
    const GValue * value, GParamSpec * pspec)
{
  switch (prop_id) {
    case PROP_CAPS:
      ruz_ghost_pad_set_caps_filter (PRIV (object)->srcpad,
          (GstCaps *) gst_value_get_caps (value));
      break;
    default:
      G_OBJECT_WARN_INVALID_PROPERTY_ID (object, prop_id, pspec);
      break;
  }
}

static void
ruz_source_get_property (GObject * object, guint prop_id, GValue * value,
    GParamSpec * pspec)
{
  switch (prop_id) {
    case PROP_CAPS:
      gst_value_set_caps (value,
          ruz_ghost_pad_get_caps_filter (PRIV (object)->srcpad));
      break;
    default:
      G_OBJECT_WARN_INVALID_PROPERTY_ID (object, prop_id, pspec);
      break;
  }
}

static void
ruz_source_class_init (RuzSourceClass * klass)
{
  GObjectClass *gobject_class = G_OBJECT_CLASS (klass);
  GstElementClass *element_class = GST_ELEMENT_CLASS (klass);
  GstBinClass *bin_class = GST_BIN_CLASS (klass);

  gobject_class->set_property = ruz_source_set_property;
  gobject_class->get_property = ruz_source_get_property;
  bin_class->add_element = ruz_source_add_element;
  bin_class->remove_element = ruz_source_remove_element;

  /**
   * RuzSource:caps:
   *
   * Caps the content may produce; NULL leaves it free.
   */
  properties[PROP_CAPS] = g_param_spec_boxed ("caps", "Caps",
      "Caps the content may produce", GST_TYPE_CAPS,
      (GParamFlags) (G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS));
  g_object_class_install_properties (gobject_class, N_PROPS, properties);

  gst_element_class_add_static_pad_template (element_class, &src_template);
  gst_element_class_set_static_metadata (element_class, "Ruz Source",
      "Filter/Editor", "Plays one element's output in a ruz composition",
      "vok developers");
}

static void
ruz_source_init (RuzSource * source)
{
  RuzSourcePrivate *priv = PRIV (source);

  priv->srcpad = ruz_ghost_pad_new ("src", GST_PAD_SRC);
  gst_element_add_pad (GST_ELEMENT (source), priv->srcpad);
}
