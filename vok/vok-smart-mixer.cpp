/* VOKSmartMixer: the video mixing bin of a video track.
 *
 * A bin around one compositor.  Every stream that plays at a given time in
 * the track reaches the compositor through a request pad "sink_%u" of the
 * bin.  Where and how a frame is laid out travels with the frame, in its
 * frame-composition meta: each time the compositor has picked the frames of
 * its next output, the bin applies each picked frame's meta to that frame's
 * compositor pad (position, size, opacity, stacking order, blend operator),
 * so a layout change lands exactly on the frame that carries it.  A frame
 * without a size of its own is scaled to fill the output; a frame without
 * the meta keeps the pad's previous layout.  Before its first frame, an
 * input is stacked by the priority of the engine object feeding it (found
 * when its segment passes), so that streams without the meta, such as a
 * transition's output, still lie where their layer does.  Uncovered areas
 * are black.  Inputs are offered the output's size and rate, in I420 first,
 * so that sources produce what the compositor needs without conversion.
 *
 * Quality-of-service events stop at the bin: the compositor's handling of
 * them divides by its output frame rate, which it forgets while the engine
 * switches stacks.
 *
 * Request pads are released with gst_element_release_request_pad or simply
 * dropped; the bin releases what is left when it is disposed.  The bin owns
 * the compositor, as a child and with a reference of its own.
 */
#include "vok-smart-mixer.h"
#include "vok-smart-mixer-private.h"
#include "vok-frame-composition-meta.h"
#include "vok-frame-positioner.h"
#include "vok-mixer-bin-private.h"

#include <gst/controller/gstinterpolationcontrolsource.h>
#include <gst/video/gstvideoaggregator.h>

#include <cmath>
#include <cstring>
#include <vector>

GST_DEBUG_CATEGORY_STATIC (vok_smart_mixer_debug);
#define GST_CAT_DEFAULT vok_smart_mixer_debug

/* The compositor's "background" value that paints uncovered areas black. */
static const gint BACKGROUND_BLACK = 1;

/* The compositor blends in its own streaming thread: a pool of blending
 * threads cost two wake-ups a frame, and a new start with every stack,
 * for frames that mostly need one copy or one blend. */
static const guint BLENDING_THREADS = 1;

struct _VOKSmartMixer {
  GstBin parent;

  GstElement *compositor; /* the mixing element; a child, plus our own reference */
  GstPad *srcpad;         /* the bin's "src"; owned by the bin */
};

G_DEFINE_TYPE (VOKSmartMixer, vok_smart_mixer, GST_TYPE_BIN)

static GstStaticPadTemplate sink_template = GST_STATIC_PAD_TEMPLATE ("sink_%u", GST_PAD_SINK, GST_PAD_REQUEST,
    GST_STATIC_CAPS ("video/x-raw"));
static GstStaticPadTemplate src_template = GST_STATIC_PAD_TEMPLATE ("src", GST_PAD_SRC, GST_PAD_ALWAYS,
    GST_STATIC_CAPS ("video/x-raw"));

/* The layout a compositor pad was last given from a meta, with the output
 * size it was placed in. */
typedef struct {
  gdouble values[5];
  gint order, op;
  gint output_width, output_height;
} Layout;

/* Each compositor pad's qdata, made with the pad; guarded by the pad's
 * object lock. */
typedef struct {
  gboolean valid; /* FALSE until a meta is applied, and again once the zorder is set otherwise */
  Layout layout;
  gint stacking; /* the zorder the feeding object asks for, -1 once given to the pad */
} AppliedLayout;

static GQuark
applied_layout_quark (void)
{
  return g_quark_from_static_string ("vok-applied-layout");
}

static Layout
layout_of (GstElement *compositor, const VOKFrameCompositionMeta *meta)
{
  const GstVideoInfo *output = &GST_VIDEO_AGGREGATOR (compositor)->info;

  return Layout{{meta->value_1, meta->value_2, meta->value_3, meta->value_4, meta->value_5}, meta->int_value,
      meta->compositor_operator, GST_VIDEO_INFO_WIDTH (output), GST_VIDEO_INFO_HEIGHT (output)};
}

/* Records @layout as what @pad holds; returns whether that changes
 * anything. */
static gboolean
record_layout (GstPad *pad, const Layout *layout)
{
  AppliedLayout *applied = (AppliedLayout *) g_object_get_qdata (G_OBJECT (pad), applied_layout_quark ());
  gboolean changed = TRUE;

  if (!applied)
    return TRUE;
  GST_OBJECT_LOCK (pad);
  changed = !applied->valid || memcmp (&applied->layout, layout, sizeof *layout) != 0;
  applied->layout = *layout;
  applied->valid = TRUE;
  GST_OBJECT_UNLOCK (pad);
  return changed;
}

/* Takes the zorder asked for since the last output; -1: none. */
static gint
take_stacking (GstPad *pad)
{
  AppliedLayout *applied = (AppliedLayout *) g_object_get_qdata (G_OBJECT (pad), applied_layout_quark ());
  gint stacking = -1;

  if (!applied)
    return -1;
  GST_OBJECT_LOCK (pad);
  stacking = applied->stacking;
  applied->stacking = -1;
  GST_OBJECT_UNLOCK (pad);
  return stacking;
}

/* Frames mostly keep the layout of the one before: the pad's properties
 * (and the notifications each write sends up the bins) are written only
 * when it changes. */
static gboolean
apply_frame_layout (GstElement *compositor, GstPad *pad, gpointer user_data)
{
  gint stacking = take_stacking (pad);
  if (stacking >= 0)
    g_object_set (pad, "zorder", (guint) stacking, NULL);

  GstBuffer *frame = gst_video_aggregator_pad_get_current_buffer (GST_VIDEO_AGGREGATOR_PAD (pad));
  const VOKFrameCompositionMeta *meta = frame ? vok_buffer_get_frame_composition_meta (frame) : NULL;

  if (!meta)
    return TRUE;
  Layout layout = layout_of (compositor, meta);
  if (!record_layout (pad, &layout))
    return TRUE;
  _vok_compositor_pad_place (compositor, pad, meta->value_1, meta->value_2, meta->value_3, meta->value_4);
  g_object_set (pad, "alpha", CLAMP (meta->value_5, 0.0, 1.0), "zorder", (guint) MAX (meta->int_value, 0), "operator",
      meta->compositor_operator, NULL);
  return TRUE;
}

static void
samples_selected_cb (GstElement *compositor, GstSegment *segment, GstClockTime pts, GstClockTime dts,
    GstClockTime duration, GstStructure *info, gpointer user_data)
{
  gst_element_foreach_sink_pad (compositor, apply_frame_layout, NULL);
}

/* Inputs are offered what the output must be first, in I420 before
 * anything else: a source that produces the output's size, rate and a
 * cheap format spares the compositor a conversion of every frame.  Any
 * other input still goes, converted. */
static GstCaps *
preferred_input_caps (GstElement *bin, GstPad *input)
{
  VOKSmartMixer *self = VOK_SMART_MIXER (bin);
  GstCaps *output = gst_pad_peer_query_caps (self->srcpad, NULL);
  GstCaps *i420 = gst_caps_new_simple ("video/x-raw", "format", G_TYPE_STRING, "I420", NULL);
  GstCaps *caps = gst_caps_intersect (output, i420);
  GstPad *mixer_pad = gst_ghost_pad_get_target (GST_GHOST_PAD (input));

  caps = gst_caps_merge (caps, output);
  if (mixer_pad) {
    caps = gst_caps_merge (caps, gst_pad_query_caps (mixer_pad, NULL));
    gst_object_unref (mixer_pad);
  }
  gst_caps_unref (i420);
  return caps;
}

/* A zorder write re-sorts the compositor's list of sink pads without
 * telling iterators, so a seek being forwarded over that list at the same
 * time can miss a pad, whose flush then never comes and the compositor
 * never restarts.  The order is only recorded here, on the streaming
 * thread; the compositor's own thread gives it to the pad with the next
 * output, which a seek pauses while it goes upstream. */
static void
ask_stacking (GstPad *mixer_pad, gint stacking)
{
  AppliedLayout *applied = (AppliedLayout *) g_object_get_qdata (G_OBJECT (mixer_pad), applied_layout_quark ());

  if (!applied)
    return;
  GST_OBJECT_LOCK (mixer_pad);
  applied->stacking = stacking;
  applied->valid = FALSE;
  GST_OBJECT_UNLOCK (mixer_pad);
}

static GstPadProbeReturn
stack_by_feeding_object (GstPad *pad, GstPadProbeInfo *info, gpointer user_data)
{
  if (GST_EVENT_TYPE (GST_PAD_PROBE_INFO_EVENT (info)) != GST_EVENT_SEGMENT)
    return GST_PAD_PROBE_OK;

  GstObject *object = _vok_mixer_bin_feeding_object (pad);
  GstPad *mixer_pad = gst_ghost_pad_get_target (GST_GHOST_PAD (pad));
  if (object && mixer_pad)
    ask_stacking (mixer_pad, (gint) _vok_stacking_order (_vok_engine_priority (object)));
  gst_clear_object (&mixer_pad);
  gst_clear_object (&object);
  return GST_PAD_PROBE_OK;
}

static GstPadProbeReturn
drop_qos (GstPad *pad, GstPadProbeInfo *info, gpointer user_data)
{
  if (GST_EVENT_TYPE (GST_PAD_PROBE_INFO_EVENT (info)) == GST_EVENT_QOS)
    return GST_PAD_PROBE_DROP;
  return GST_PAD_PROBE_OK;
}

/* The frame positioner inside @input; a new reference or NULL. */
static GstElement *
positioner_in (GstElement *input)
{
  GstIterator *it = gst_bin_iterate_recurse (GST_BIN (input));
  GValue item = G_VALUE_INIT;
  GstElement *found = NULL;

  while (!found && gst_iterator_next (it, &item) == GST_ITERATOR_OK) {
    if (VOK_IS_FRAME_POSITIONER (g_value_get_object (&item)))
      found = GST_ELEMENT (g_value_dup_object (&item));
    g_value_reset (&item);
  }
  g_value_unset (&item);
  gst_iterator_free (it);
  return found;
}

/* A size of 0 fills the output, as does the output's own. */
static gboolean
fills (gint size, const GstStructure *output, const gchar *field)
{
  gint output_size;

  return size == 0 || (gst_structure_get_int (output, field, &output_size) && size == output_size);
}

/* The positioner's values that lay a frame out, each with the one (or,
 * for sizes, the two) that leave it as it is. */
static const gchar *const LAYOUT_VALUES[] = {"posx", "posy", "width", "height", "alpha"};

/* @value as a double; NAN where it is no number. */
static gdouble
number (const GValue *value)
{
  GValue converted = G_VALUE_INIT;
  gdouble x = NAN;

  g_value_init (&converted, G_TYPE_DOUBLE);
  if (g_value_transform (value, &converted))
    x = g_value_get_double (&converted);
  g_value_unset (&converted);
  return x;
}

static gboolean
leaves_unchanged (const gchar *name, gdouble x, const GstStructure *output)
{
  if (std::isnan (x))
    return FALSE;
  if (!strcmp (name, "alpha"))
    return x == 1.0;
  if (!strcmp (name, "width") || !strcmp (name, "height"))
    return fills ((gint) x, output, name);
  return x == 0.0;
}

/* The value @binding gives at @time as a double; NAN where it gives
 * none. */
static gdouble
curve_value (GstControlBinding *binding, GstClockTime time)
{
  GValue *value = gst_control_binding_get_value (binding, time);

  if (!value)
    return NAN;
  gdouble x = number (value);
  g_value_unset (value);
  g_free (value);
  return x;
}

/* The last time from @from, before @to, at which @binding still gives
 * @value, which it gives at @from and not at @to: a straight line
 * between two points, kept to the property's range, moves one way only. */
static GstClockTime
last_time_at (GstControlBinding *binding, GstClockTime from, GstClockTime to, gdouble value)
{
  while (to - from > 1) {
    GstClockTime middle = from + (to - from) / 2;
    if (curve_value (binding, middle) == value)
      from = middle;
    else
      to = middle;
  }
  return from;
}

/* How long from @from (up to @to, times inside the input) the curve
 * behind @binding leaves the frame unchanged; @from where it does not.  A
 * curve of steps holds each point's value until the next point; one of
 * straight lines holds while it gives the value it gives at @from; any
 * other may change anywhere. */
static GstClockTime
curve_unchanged_until (GstControlBinding *binding, const gchar *name, GstClockTime from, GstClockTime to,
    const GstStructure *output)
{
  GstControlSource *source = NULL;
  GstInterpolationMode mode = GST_INTERPOLATION_MODE_CUBIC;

  if (g_object_class_find_property (G_OBJECT_GET_CLASS (binding), "control-source"))
    g_object_get (binding, "control-source", &source, NULL);
  if (GST_IS_INTERPOLATION_CONTROL_SOURCE (source))
    g_object_get (source, "mode", &mode, NULL);
  gdouble value = curve_value (binding, from);
  if ((mode != GST_INTERPOLATION_MODE_NONE && mode != GST_INTERPOLATION_MODE_LINEAR) ||
      !leaves_unchanged (name, value, output)) {
    gst_clear_object (&source);
    return from;
  }
  std::vector<GstClockTime> times;
  GList *points = gst_timed_value_control_source_get_all (GST_TIMED_VALUE_CONTROL_SOURCE (source));
  for (GList *l = points; l; l = l->next)
    if (((GstTimedValue *) l->data)->timestamp > from && ((GstTimedValue *) l->data)->timestamp < to)
      times.push_back (((GstTimedValue *) l->data)->timestamp);
  g_list_free (points);
  gst_clear_object (&source);
  times.push_back (to);

  GstClockTime held = from;
  for (GstClockTime time : times) {
    gdouble next = curve_value (binding, time);
    if (mode == GST_INTERPOLATION_MODE_NONE && !leaves_unchanged (name, next, output))
      return time;
    if (mode == GST_INTERPOLATION_MODE_LINEAR && next != value)
      return last_time_at (binding, held, time, value);
    held = time;
  }
  return to;
}

/* How long from @start (up to @stop, composition times) @positioner
 * leaves the frames of @input where and as they are in @output; @start
 * where it does not. */
static GstClockTime
laid_out_unchanged_until (GstElement *positioner, GstElement *input, const GstStructure *output, GstClockTime start,
    GstClockTime stop)
{
  GstClockTime until = stop;

  for (const gchar *name : LAYOUT_VALUES) {
    if (until <= start)
      break;
    GstControlBinding *binding = gst_object_get_control_binding (GST_OBJECT (positioner), name);
    if (binding && !gst_control_binding_is_disabled (binding)) {
      GstClockTime inside = curve_unchanged_until (binding, name, _vok_engine_internal_time (input, start),
          _vok_engine_internal_time (input, stop), output);
      until = MIN (until, MAX (_vok_engine_composition_time (input, inside), start));
    } else {
      GValue value = G_VALUE_INIT;
      g_object_get_property (G_OBJECT (positioner), name, &value);
      if (!leaves_unchanged (name, number (&value), output))
        until = start;
      g_value_unset (&value);
    }
    gst_clear_object (&binding);
  }
  return until;
}

/* What lies under an opaque frame (black, other frames) shows nowhere,
 * unless the output carries alpha, which the frame would then give as its
 * own. */
static gboolean
opaque_format (const GstStructure *output)
{
  const gchar *format = gst_structure_get_string (output, "format");
  GstVideoFormat video_format = format ? gst_video_format_from_string (format) : GST_VIDEO_FORMAT_UNKNOWN;

  return video_format != GST_VIDEO_FORMAT_UNKNOWN &&
      !GST_VIDEO_FORMAT_INFO_HAS_ALPHA (gst_video_format_get_info (video_format));
}

GstClockTime
_vok_smart_mixer_passes_until (VOKSmartMixer *mixer, GstElement *input, const GstCaps *output, GstClockTime start,
    GstClockTime stop)
{
  if (!GST_IS_BIN (input) || gst_caps_get_size (output) != 1)
    return start;
  const GstStructure *structure = gst_caps_get_structure (output, 0);
  GstElement *positioner = positioner_in (input);
  GstClockTime until = positioner && opaque_format (structure)
      ? laid_out_unchanged_until (positioner, input, structure, start, stop)
      : start;

  gst_clear_object (&positioner);
  GST_LOG_OBJECT (mixer, "passes %" GST_PTR_FORMAT " from %" GST_TIME_FORMAT " until %" GST_TIME_FORMAT, input,
      GST_TIME_ARGS (start), GST_TIME_ARGS (until));
  return until;
}

static GstPad *
vok_smart_mixer_request_new_pad (GstElement *element, GstPadTemplate *templ, const gchar *name, const GstCaps *caps)
{
  GstPad *pad = _vok_mixer_bin_request_pad (element, VOK_SMART_MIXER (element)->compositor, templ);

  if (pad) {
    GstPad *mixer_pad = gst_ghost_pad_get_target (GST_GHOST_PAD (pad));
    AppliedLayout *applied = g_new0 (AppliedLayout, 1);
    applied->stacking = -1;
    g_object_set_qdata_full (G_OBJECT (mixer_pad), applied_layout_quark (), applied, g_free);
    gst_object_unref (mixer_pad);
    _vok_mixer_bin_answer_caps_queries (element, pad, preferred_input_caps);
    gst_pad_add_probe (pad, GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, stack_by_feeding_object, NULL, NULL);
  }
  return pad;
}

static void
vok_smart_mixer_release_pad (GstElement *element, GstPad *pad)
{
  _vok_mixer_bin_release_pad (element, VOK_SMART_MIXER (element)->compositor, pad);
}

static void
vok_smart_mixer_dispose (GObject *object)
{
  VOKSmartMixer *self = VOK_SMART_MIXER (object);

  /* The parent releases the request pads, which still need the compositor. */
  G_OBJECT_CLASS (vok_smart_mixer_parent_class)->dispose (object);
  gst_clear_object (&self->compositor);
}

static void
vok_smart_mixer_class_init (VOKSmartMixerClass *klass)
{
  GObjectClass *object_class = G_OBJECT_CLASS (klass);
  GstElementClass *element_class = GST_ELEMENT_CLASS (klass);

  GST_DEBUG_CATEGORY_INIT (vok_smart_mixer_debug, "voksmartmixer", 0, "vok video mixing bin");

  object_class->dispose = vok_smart_mixer_dispose;
  element_class->request_new_pad = vok_smart_mixer_request_new_pad;
  element_class->release_pad = vok_smart_mixer_release_pad;

  gst_element_class_add_static_pad_template (element_class, &sink_template);
  gst_element_class_add_static_pad_template (element_class, &src_template);
  gst_element_class_set_static_metadata (element_class, "vok smart mixer", "Generic/Video",
      "Composes the video streams of a track", "vok");
}

static void
vok_smart_mixer_init (VOKSmartMixer *self)
{
  GstElement *compositor = gst_element_factory_make ("compositor", "smart-mixer-compositor");

  if (!compositor) {
    GST_ERROR_OBJECT (self, "no compositor installed");
    return;
  }
  g_object_set (compositor, "background", BACKGROUND_BLACK, "emit-signals", TRUE, "max-threads", BLENDING_THREADS,
      NULL);
  g_signal_connect (compositor, "samples-selected", G_CALLBACK (samples_selected_cb), NULL);
  self->compositor = GST_ELEMENT (gst_object_ref (compositor));
  self->srcpad = _vok_mixer_bin_add_mixer (GST_BIN (self), compositor);
  gst_pad_add_probe (self->srcpad, GST_PAD_PROBE_TYPE_EVENT_UPSTREAM, drop_qos, NULL, NULL);
}

/**
 * vok_smart_mixer_new:
 * Returns: (transfer floating): a new video mixing bin.
 */
GstElement *
vok_smart_mixer_new (void)
{
  return GST_ELEMENT (g_object_new (VOK_TYPE_SMART_MIXER, NULL));
}
