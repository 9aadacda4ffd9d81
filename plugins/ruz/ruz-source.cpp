/* RuzSource: content a composition plays.
 *
 * The source holds exactly one element of the user's, its only bin child,
 * and exposes that element's source pad (static, or the first one it adds
 * that fits "caps") as its own ghost "src", which translates times between
 * the composition and the content.  "caps" restricts what the content may
 * negotiate.  A seek reaching "src" before the content added its pad (a
 * mixer above seeks at once, a decoder exposes its streams later) is held
 * and sent upstream once, from another thread, when the pad arrives: the
 * content's pad-added runs in its streaming thread, which a flushing seek
 * must not re-enter.  Going to READY forgets a held seek.
 */
#include "ruz-source.h"
#include "ruz-ghostpad.h"

GST_DEBUG_CATEGORY_STATIC (ruz_source_debug);
#define GST_CAT_DEFAULT ruz_source_debug

typedef struct {
  GstPad *srcpad;      /* the ghost "src"; owned by the element */
  GstElement *content; /* the one child; owned by the bin */
  gulong pad_added_id; /* handler waiting for the content's pad */
  GMutex seek_lock;    /* guards held_seek against the target's arrival */
  GstEvent *held_seek; /* seek that came before the target; owned */
} RuzSourcePrivate;

G_DEFINE_TYPE_WITH_CODE (RuzSource, ruz_source, RUZ_TYPE_OBJECT,
    G_ADD_PRIVATE (RuzSource)
    GST_DEBUG_CATEGORY_INIT (ruz_source_debug, "ruzsource", 0, "ruz source"));

enum {
  PROP_0,
  PROP_CAPS,
  N_PROPS
};

static GParamSpec *properties[N_PROPS];

static GstStaticPadTemplate src_template = GST_STATIC_PAD_TEMPLATE ("src", GST_PAD_SRC, GST_PAD_ALWAYS,
    GST_STATIC_CAPS_ANY);

#define PRIV(o) ((RuzSourcePrivate *) ruz_source_get_instance_private (RUZ_SOURCE (o)))

static gboolean
has_target (GstPad *ghost)
{
  GstPad *target = gst_ghost_pad_get_target (GST_GHOST_PAD (ghost));

  if (!target)
    return FALSE;
  gst_object_unref (target);
  return TRUE;
}

static GstEvent *
take_held_seek (RuzSource *source)
{
  GstEvent *seek;

  g_mutex_lock (&PRIV (source)->seek_lock);
  seek = PRIV (source)->held_seek;
  PRIV (source)->held_seek = NULL;
  g_mutex_unlock (&PRIV (source)->seek_lock);
  return seek;
}

static void
forget_held_seek (RuzSource *source)
{
  GstEvent *seek = take_held_seek (source);

  if (seek)
    gst_event_unref (seek);
}

static void
send_held_seek (GstElement *element, gpointer user_data)
{
  GstEvent *seek = take_held_seek (RUZ_SOURCE (element));

  if (seek) {
    GST_DEBUG_OBJECT (element, "sending the held %" GST_PTR_FORMAT, seek);
    gst_pad_send_event (PRIV (element)->srcpad, seek);
  }
}

static GstPadProbeReturn
hold_early_seek (GstPad *ghost, GstPadProbeInfo *info, RuzSource *source)
{
  GstEvent *event = GST_PAD_PROBE_INFO_EVENT (info);
  GstPadProbeReturn ret = GST_PAD_PROBE_OK;

  if (GST_EVENT_TYPE (event) != GST_EVENT_SEEK)
    return GST_PAD_PROBE_OK;
  g_mutex_lock (&PRIV (source)->seek_lock);
  if (!has_target (ghost)) {
    GST_DEBUG_OBJECT (source, "holding %" GST_PTR_FORMAT, event);
    gst_event_replace (&PRIV (source)->held_seek, event);
    ret = GST_PAD_PROBE_DROP;
  }
  g_mutex_unlock (&PRIV (source)->seek_lock);
  return ret;
}

static void
target_pad (RuzSource *source, GstPad *pad)
{
  RuzSourcePrivate *priv = PRIV (source);
  gboolean seek_held;

  g_mutex_lock (&priv->seek_lock);
  if (has_target (priv->srcpad)) {
    g_mutex_unlock (&priv->seek_lock);
    return;
  }
  gst_ghost_pad_set_target (GST_GHOST_PAD (priv->srcpad), pad);
  seek_held = priv->held_seek != NULL;
  g_mutex_unlock (&priv->seek_lock);
  if (seek_held)
    gst_element_call_async (GST_ELEMENT (source), send_held_seek, NULL, NULL);
}

/* A content with several outputs (a decoder) plays the one its caps allow. */
static gboolean
pad_fits (RuzSource *source, GstPad *pad)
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
content_pad_added (GstElement *content, GstPad *pad, RuzSource *source)
{
  if (GST_PAD_IS_SRC (pad) && pad_fits (source, pad))
    target_pad (source, pad);
}

static gboolean
ruz_source_add_element (GstBin *bin, GstElement *element)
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
    priv->pad_added_id = g_signal_connect (element, "pad-added", G_CALLBACK (content_pad_added), bin);
  }
  return TRUE;
}

static gboolean
ruz_source_remove_element (GstBin *bin, GstElement *element)
{
  RuzSourcePrivate *priv = PRIV (bin);

  if (element != priv->content)
    return FALSE;
  if (priv->pad_added_id)
    g_signal_handler_disconnect (element, priv->pad_added_id);
  priv->pad_added_id = 0;
  gst_ghost_pad_set_target (GST_GHOST_PAD (priv->srcpad), NULL);
  forget_held_seek (RUZ_SOURCE (bin));
  priv->content = NULL;
  return GST_BIN_CLASS (ruz_source_parent_class)->remove_element (bin, element);
}

static void
ruz_source_set_property (GObject *object, guint prop_id, const GValue *value, GParamSpec *pspec)
{
  switch (prop_id) {
    case PROP_CAPS:
      ruz_ghost_pad_set_caps_filter (PRIV (object)->srcpad, (GstCaps *) gst_value_get_caps (value));
      break;
    default:
      G_OBJECT_WARN_INVALID_PROPERTY_ID (object, prop_id, pspec);
      break;
  }
}

static void
ruz_source_get_property (GObject *object, guint prop_id, GValue *value, GParamSpec *pspec)
{
  switch (prop_id) {
    case PROP_CAPS:
      gst_value_set_caps (value, ruz_ghost_pad_get_caps_filter (PRIV (object)->srcpad));
      break;
    default:
      G_OBJECT_WARN_INVALID_PROPERTY_ID (object, prop_id, pspec);
      break;
  }
}

static GstStateChangeReturn
ruz_source_change_state (GstElement *element, GstStateChange transition)
{
  GstStateChangeReturn ret = GST_ELEMENT_CLASS (ruz_source_parent_class)->change_state (element, transition);

  if (transition == GST_STATE_CHANGE_PAUSED_TO_READY)
    forget_held_seek (RUZ_SOURCE (element));
  return ret;
}

static void
ruz_source_finalize (GObject *object)
{
  gst_clear_event (&PRIV (object)->held_seek);
  g_mutex_clear (&PRIV (object)->seek_lock);
  G_OBJECT_CLASS (ruz_source_parent_class)->finalize (object);
}

static void
ruz_source_class_init (RuzSourceClass *klass)
{
  GObjectClass *gobject_class = G_OBJECT_CLASS (klass);
  GstElementClass *element_class = GST_ELEMENT_CLASS (klass);
  GstBinClass *bin_class = GST_BIN_CLASS (klass);

  gobject_class->set_property = ruz_source_set_property;
  gobject_class->get_property = ruz_source_get_property;
  gobject_class->finalize = ruz_source_finalize;
  element_class->change_state = ruz_source_change_state;
  bin_class->add_element = ruz_source_add_element;
  bin_class->remove_element = ruz_source_remove_element;

  /**
   * RuzSource:caps:
   *
   * Caps the content may produce; NULL leaves it free.
   */
  properties[PROP_CAPS] = g_param_spec_boxed ("caps", "Caps", "Caps the content may produce", GST_TYPE_CAPS,
      (GParamFlags) (G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS));
  g_object_class_install_properties (gobject_class, N_PROPS, properties);

  gst_element_class_add_static_pad_template (element_class, &src_template);
  gst_element_class_set_static_metadata (element_class, "Ruz Source", "Filter/Editor",
      "Plays one element's output in a ruz composition", "vok developers");
}

static void
ruz_source_init (RuzSource *source)
{
  RuzSourcePrivate *priv = PRIV (source);

  g_mutex_init (&priv->seek_lock);
  priv->srcpad = ruz_ghost_pad_new ("src", GST_PAD_SRC);
  gst_element_add_pad (GST_ELEMENT (source), priv->srcpad);
  gst_pad_add_probe (priv->srcpad, GST_PAD_PROBE_TYPE_EVENT_UPSTREAM, (GstPadProbeCallback) hold_early_seek, source,
      NULL);
}
