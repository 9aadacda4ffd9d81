/* Pad plumbing of the mixing bins: ghosts of an inner aggregator's pads. */
#include "vok-mixer-bin-private.h"
#include "vok-private.h"

#include <gst/video/gstvideoaggregator.h>

#include <cmath>

// Puts an inner mixer element behind the pads of the bin around it, and works out where, when and
// in what order its inputs play. One group of functions ghosts the mixer's pads on the bin,
// answers caps queries at an input and takes pads away again. Another follows an input upstream to
// the engine object that feeds it, whose priority and times the last helpers read. Callers pass in
// the bin and mixer, as only the debug category is kept here.
GST_DEBUG_CATEGORY_STATIC (vok_mixer_bin_debug);
#define GST_CAT_DEFAULT vok_mixer_bin_debug

void
_vok_mixer_bin_init_debug (void)
{
  static gsize initialised = 0;

  if (g_once_init_enter (&initialised)) {
    GST_DEBUG_CATEGORY_INIT (vok_mixer_bin_debug, "vokmixerbin", 0, "vok mixing bins");
    g_once_init_leave (&initialised, 1);
  }
}

GstPad *
_vok_mixer_bin_add_mixer (GstBin *bin, GstElement *mixer)
{
  _vok_mixer_bin_init_debug ();
  gst_bin_add (bin, mixer);

  GstPad *mixer_src = gst_element_get_static_pad (mixer, "src");
  GstPad *srcpad = gst_ghost_pad_new ("src", mixer_src);
  gst_object_unref (mixer_src);
  gst_element_add_pad (GST_ELEMENT (bin), srcpad);
  return srcpad;
}

GstPad *
_vok_mixer_bin_request_pad (GstElement *bin, GstElement *mixer, GstPadTemplate *templ)
{
  GstPad *mixer_pad = mixer ? gst_element_request_pad_simple (mixer, "sink_%u") : NULL;

  if (!mixer_pad) {
    GST_WARNING_OBJECT (bin, "%" GST_PTR_FORMAT " gave no sink pad", mixer);
    return NULL;
  }

  // The bin's pad takes over the mixer pad's name, so "sink_0" of the mixer is also "sink_0" of
  // the bin.
  gchar *name = gst_pad_get_name (mixer_pad);
  GstPad *pad = gst_ghost_pad_new_from_template (name, mixer_pad, templ);
  g_free (name);
  gst_object_unref (mixer_pad);

  gst_element_add_pad (bin, pad);
  GST_DEBUG_OBJECT (bin, "exposed %" GST_PTR_FORMAT, pad);
  return pad;
}

struct CapsAnswer {
  GstElement *bin; /* the bin the pad belongs to; not owned */
  VOKMixerInputCaps input_caps;
};

static GstPadProbeReturn
answer_caps_query (GstPad *pad, GstPadProbeInfo *info, gpointer user_data)
{
  GstQuery *query = GST_PAD_PROBE_INFO_QUERY (info);

  if (GST_QUERY_TYPE (query) != GST_QUERY_CAPS)
    return GST_PAD_PROBE_OK;
  const CapsAnswer *answer = (const CapsAnswer *) user_data;
  GstCaps *filter;
  gst_query_parse_caps (query, &filter);
  GstCaps *caps = answer->input_caps (answer->bin, pad);
  if (filter) {
    // With the filter first, its order of preference decides the order of the result. The filter
    // still belongs to the query and is not unreffed.
    GstCaps *filtered = gst_caps_intersect_full (filter, caps, GST_CAPS_INTERSECT_FIRST);
    gst_caps_unref (caps);
    caps = filtered;
  }
  gst_query_set_caps_result (query, caps);
  gst_caps_unref (caps);
  // HANDLED ends the query with the result just set, so the pad's own query function does not run.
  return GST_PAD_PROBE_HANDLED;
}

void
_vok_mixer_bin_answer_caps_queries (GstElement *bin, GstPad *input, VOKMixerInputCaps input_caps)
{
  CapsAnswer *answer = g_new (CapsAnswer, 1);

  *answer = CapsAnswer{bin, input_caps};
  // The probe owns the answer and frees it when the probe goes away.
  gst_pad_add_probe (input, GST_PAD_PROBE_TYPE_QUERY_DOWNSTREAM, answer_caps_query, answer, g_free);
}

void
_vok_mixer_bin_release_pad (GstElement *bin, GstElement *mixer, GstPad *pad)
{
  /* No target once the mixer has left the bin during disposal: the mixer
   * then releases its own pads when it goes. */
  GstPad *mixer_pad = gst_ghost_pad_get_target (GST_GHOST_PAD (pad));

  if (mixer_pad) {
    // The ghost lets go of its target first, so that it does not point at a pad the mixer has
    // already released.
    gst_ghost_pad_set_target (GST_GHOST_PAD (pad), NULL);
    gst_element_release_request_pad (mixer, mixer_pad);
    gst_object_unref (mixer_pad);
  }
  GST_DEBUG_OBJECT (bin, "releasing %" GST_PTR_FORMAT, pad);
  gst_pad_set_active (pad, FALSE);
  gst_element_remove_pad (bin, pad);
}

/* -1 is the compositor's "the frame's own size". */
static gint
pad_extent (gdouble extent, gint output_extent)
{
  // An extent of 99.5 gives 100. An extent of 0 gives 1920 on an output 1920 wide, and -1 while
  // the output size is still 0.
  if (extent > 0.0)
    return (gint) std::lround (extent);
  return output_extent > 0 ? output_extent : -1;
}

void
_vok_compositor_pad_place (GstElement *compositor, GstPad *pad, gdouble x, gdouble y, gdouble width, gdouble height)
{
  const GstVideoInfo *output = &GST_VIDEO_AGGREGATOR (compositor)->info;

  g_object_set (pad, "xpos", (gint) std::lround (x), "ypos", (gint) std::lround (y), "width",
      pad_extent (width, GST_VIDEO_INFO_WIDTH (output)), "height", pad_extent (height, GST_VIDEO_INFO_HEIGHT (output)),
      NULL);
}

static gboolean
has_engine_priority (GstObject *object)
{
  GParamSpec *pspec = g_object_class_find_property (G_OBJECT_GET_CLASS (object), "priority");
  return pspec && pspec->value_type == G_TYPE_UINT;
}

GstObject *
_vok_engine_object_around (GstObject *object)
{
  while (object && !has_engine_priority (object)) {
    // The parent is fetched before the child's reference is dropped, as that may be the last one.
    GstObject *parent = gst_object_get_parent (object);
    gst_object_unref (object);
    object = parent;
  }
  return object;
}

/* The internal pad of a ghost pad leads on to the ghost's own peer. */
static GstPad *
next_upstream_pad (GstPad *peer)
{
  GstObject *parent = GST_OBJECT_PARENT (peer);

  // A ghost pad is a proxy pad too, so it is ruled out first. Only the internal pad of an
  // enclosing bin's ghost leads further out; at any other pad the walk stops.
  if (GST_IS_GHOST_PAD (peer) || !GST_IS_PROXY_PAD (peer) || !GST_IS_GHOST_PAD (parent))
    return NULL;
  return gst_pad_get_peer (GST_PAD (parent));
}

GstObject *
_vok_mixer_bin_feeding_object (GstPad *input)
{
  GstPad *peer = gst_pad_get_peer (input);

  while (peer) {
    GstPad *further = next_upstream_pad (peer);
    if (!further)
      break;
    gst_object_unref (peer);
    peer = further;
  }
  GstObject *element = peer ? gst_object_get_parent (GST_OBJECT (peer)) : NULL;
  gst_clear_object (&peer);
  return _vok_engine_object_around (element);
}

guint
_vok_engine_priority (GstObject *object)
{
  guint priority;

  g_object_get (object, "priority", &priority, NULL);
  return priority;
}

GstClockTime
_vok_engine_internal_time (GstElement *object, GstClockTime time)
{
  guint64 start = 0, inpoint = 0;

  g_object_get (object, "start", &start, "inpoint", &inpoint, NULL);
  // With start 10 and in-point 3, time 12 gives 5 and time 8 gives 3. The comparison keeps the
  // unsigned subtraction from wrapping.
  return time > start ? time - start + inpoint : inpoint;
}

GstClockTime
_vok_engine_composition_time (GstElement *object, GstClockTime time)
{
  guint64 start = 0, inpoint = 0;

  g_object_get (object, "start", &start, "inpoint", &inpoint, NULL);
  return time > inpoint ? time - inpoint + start : start;
}

gint
_vok_stacking_order (guint priority)
{
  // Priority 0 gives G_MAXINT and 5 gives G_MAXINT - 5. Priorities beyond G_MAXINT are clamped and
  // give 0, so the order is never negative.
  return G_MAXINT - (gint) MIN (priority, (guint) G_MAXINT);
}
