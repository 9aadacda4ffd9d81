/* VOKVideoTransition: blends two video streams over its duration.
 *
 * Its content is a bin with two inputs, "sink_0" (the outgoing picture)
 * and "sink_1" (the incoming one), mixed by a compositor.  A crossfade
 * raises the incoming picture's alpha from 0 to 1; a SMPTE wipe reveals it
 * through an inverted smptealpha mask of the standard's number, whose
 * position runs from 1 to 0, so that the incoming picture shows first where
 * the standard's mask is lowest (a left-to-right bar wipe starts at the
 * left edge); a fade-in raises it like a crossfade over black, hiding the
 * outgoing picture.  The curves span the element's duration and follow it
 * when it changes.  Each picture lies where its frame-composition meta
 * places it, as in the track's mixer, and one without the meta fills the
 * frame: media of another size is scaled, not cut to a corner.  Around the
 * pictures the layers below show, or the track's black; a fade-in's black
 * hides them too.
 */
#include "vok-video-transition.h"
#include "vok-children-properties-private.h"
#include "vok-frame-composition-meta.h"
#include "vok-mixer-bin-private.h"
#include "vok-track-element-private.h"

#include <gst/controller/gstdirectcontrolbinding.h>
#include <gst/controller/gstinterpolationcontrolsource.h>
#include <gst/video/gstvideoaggregator.h>

GST_DEBUG_CATEGORY_STATIC (vok_video_transition_debug);
#define GST_CAT_DEFAULT vok_video_transition_debug

struct _VOKVideoTransition {
  VOKTransition parent_instance;

  VOKVideoStandardTransitionType type; /* the blend made */
  GstPad *outgoing_pad;                /* the compositor's input of the outgoing picture; owned */
  GstPad *incoming_pad;                /* the compositor's input of the incoming picture; owned */
  GstElement *mask;                    /* smptealpha on the incoming picture; owned by the content */
  GstControlSource *curve;             /* drives the blend; owned */
};

enum {
  PROP_0,
  PROP_TRANSITION_TYPE,
  N_PROPERTIES
};

static GParamSpec *properties[N_PROPERTIES];

G_DEFINE_TYPE_WITH_CODE (VOKVideoTransition, vok_video_transition, VOK_TYPE_TRANSITION,
    GST_DEBUG_CATEGORY_INIT (vok_video_transition_debug, "vokvideotransition", 0, "vok video transitions"));

static gboolean
is_wipe (VOKVideoStandardTransitionType type)
{
  return type != VOK_VIDEO_STANDARD_TRANSITION_TYPE_NONE && type != VOK_VIDEO_STANDARD_TRANSITION_TYPE_CROSSFADE &&
      type != VOK_VIDEO_STANDARD_TRANSITION_TYPE_FADE_IN;
}

/* smptealpha syncs its position to a frame's stream time, which a frame
 * that starts before the segment lacks: the first frame after a seek
 * between two frames would show the position of an earlier frame.  Such a
 * frame takes the position at the segment's start. */
static GstPadProbeReturn
sync_mask_of_early_frame (GstPad *pad, GstPadProbeInfo *info, gpointer mask)
{
  GstClockTime pts = GST_BUFFER_PTS (GST_PAD_PROBE_INFO_BUFFER (info));
  GstEvent *event = gst_pad_get_sticky_event (pad, GST_EVENT_SEGMENT, 0);
  const GstSegment *segment;

  if (!event)
    return GST_PAD_PROBE_OK;
  gst_event_parse_segment (event, &segment);
  if (segment->format == GST_FORMAT_TIME && GST_CLOCK_TIME_IS_VALID (pts) && pts < segment->start) {
    GstClockTime stream_time = gst_segment_to_stream_time (segment, GST_FORMAT_TIME, segment->start);
    if (GST_CLOCK_TIME_IS_VALID (stream_time))
      gst_object_sync_values (GST_OBJECT (mask), stream_time);
  }
  gst_event_unref (event);
  return GST_PAD_PROBE_OK;
}

/* Only the place and size: the blend owns the opacity and the operator. */
static gboolean
place_frame (GstElement *mixer, GstPad *pad, gpointer user_data)
{
  GstBuffer *frame = gst_video_aggregator_pad_get_current_buffer (GST_VIDEO_AGGREGATOR_PAD (pad));
  const VOKFrameCompositionMeta *meta = frame ? vok_buffer_get_frame_composition_meta (frame) : NULL;

  if (meta)
    _vok_compositor_pad_place (mixer, pad, meta->value_1, meta->value_2, meta->value_3, meta->value_4);
  else
    _vok_compositor_pad_place (mixer, pad, 0, 0, 0, 0);
  return TRUE;
}

static void
samples_selected_cb (GstElement *mixer, GstSegment *segment, GstClockTime pts, GstClockTime dts, GstClockTime duration,
    GstStructure *info, gpointer user_data)
{
  gst_element_foreach_sink_pad (mixer, place_frame, NULL);
}

static void
ghost_input (GstBin *bin, GstPad *target, const gchar *name)
{
  gst_element_add_pad (GST_ELEMENT (bin), gst_ghost_pad_new (name, target));
}

static GstElement *
create_element (VOKTrackElement *element)
{
  VOKVideoTransition *self = VOK_VIDEO_TRANSITION (element);
  GstElement *mixer = gst_element_factory_make ("compositor", NULL);
  GstElement *converter = gst_element_factory_make ("videoconvert", NULL);
  GstElement *mask = gst_element_factory_make ("smptealpha", NULL);
  if (!mixer || !converter || !mask) {
    GST_WARNING_OBJECT (self, "no compositor, videoconvert or smptealpha available");
    for (GstElement *made : {mixer, converter, mask})
      if (made)
        gst_object_unref (gst_object_ref_sink (made));
    return NULL;
  }

  GstBin *bin = GST_BIN (gst_bin_new (NULL));
  gst_bin_add_many (bin, mixer, converter, mask, NULL);
  g_object_set (mixer, "emit-signals", TRUE, NULL);
  g_signal_connect (mixer, "samples-selected", G_CALLBACK (samples_selected_cb), NULL);
  /* The compositor takes any format, the mask only a few: the incoming
   * picture is converted for it, and passes through where it already
   * comes in one of them. */
  gst_element_link (converter, mask);
  _vok_track_element_hide_properties (converter);
  self->outgoing_pad = gst_element_request_pad_simple (mixer, "sink_%u");
  self->incoming_pad = gst_element_request_pad_simple (mixer, "sink_%u");
  /* The outgoing picture lies at the bottom: it replaces what is below
   * rather than blending over it.  An opaque one covering the frame leaves
   * the compositor no background to draw, so blending it would read a
   * frame never written. */
  gst_util_set_object_arg (G_OBJECT (self->outgoing_pad), "operator", "source");
  GstPad *mask_src = gst_element_get_static_pad (mask, "src");
  gst_pad_link (mask_src, self->incoming_pad);
  gst_object_unref (mask_src);
  self->mask = mask;

  ghost_input (bin, self->outgoing_pad, "sink_0");
  GstPad *mask_sink = gst_element_get_static_pad (mask, "sink");
  gst_pad_add_probe (mask_sink, GST_PAD_PROBE_TYPE_BUFFER, sync_mask_of_early_frame, mask, NULL);
  gst_object_unref (mask_sink);
  GstPad *converter_sink = gst_element_get_static_pad (converter, "sink");
  ghost_input (bin, converter_sink, "sink_1");
  gst_object_unref (converter_sink);
  GstPad *src = gst_element_get_static_pad (mixer, "src");
  gst_element_add_pad (GST_ELEMENT (bin), gst_ghost_pad_new ("src", src));
  gst_object_unref (src);
  return GST_ELEMENT (bin);
}

/* The blend's course from 0 to the duration. */
static void
shape_curve (VOKVideoTransition *self)
{
  GstTimedValueControlSource *curve = GST_TIMED_VALUE_CONTROL_SOURCE (self->curve);
  GstClockTime duration = VOK_TIMELINE_ELEMENT_DURATION (self);
  gboolean wipe = is_wipe (self->type);

  gst_timed_value_control_source_unset_all (curve);
  gst_timed_value_control_source_set (curve, 0, wipe ? 1.0 : 0.0);
  gst_timed_value_control_source_set (curve, duration, wipe ? 0.0 : 1.0);
}

static void
bind_curve (VOKVideoTransition *self)
{
  if (!self->incoming_pad)
    return;
  GstObject *driven = is_wipe (self->type) ? GST_OBJECT (self->mask) : GST_OBJECT (self->incoming_pad);
  GstObject *fixed = is_wipe (self->type) ? GST_OBJECT (self->incoming_pad) : GST_OBJECT (self->mask);
  const gchar *driven_property = is_wipe (self->type) ? "position" : "alpha";
  const gchar *fixed_property = is_wipe (self->type) ? "alpha" : "position";

  GstControlBinding *stale = gst_object_get_control_binding (fixed, fixed_property);
  if (stale) {
    gst_object_remove_control_binding (fixed, stale);
    gst_object_unref (stale);
  }
  g_object_set (fixed, fixed_property, is_wipe (self->type) ? 1.0 : 0.0, NULL);
  g_object_set (self->outgoing_pad, "alpha", self->type == VOK_VIDEO_STANDARD_TRANSITION_TYPE_FADE_IN ? 0.0 : 1.0,
      NULL);
  /* Where neither picture lies, what is below the transition shows through
   * in the track's mixer; a fade-in comes out of black. */
  GstElement *mixer = gst_pad_get_parent_element (self->outgoing_pad);
  gst_util_set_object_arg (G_OBJECT (mixer), "background",
      self->type == VOK_VIDEO_STANDARD_TRANSITION_TYPE_FADE_IN ? "black" : "transparent");
  gst_object_unref (mixer);
  if (is_wipe (self->type))
    g_object_set (self->mask, "type", (gint) self->type, "invert", TRUE, NULL);
  GstControlBinding *current = gst_object_get_control_binding (driven, driven_property);
  if (current)
    gst_object_unref (current);
  else
    gst_object_add_control_binding (driven, gst_direct_control_binding_new (driven, driven_property, self->curve));
  shape_curve (self);
}

static void
duration_changed (VOKVideoTransition *self)
{
  shape_curve (self);
}

static void
vok_video_transition_set_property (GObject *object, guint property_id, const GValue *value, GParamSpec *pspec)
{
  switch (property_id) {
    case PROP_TRANSITION_TYPE:
      vok_video_transition_set_transition_type (VOK_VIDEO_TRANSITION (object),
          (VOKVideoStandardTransitionType) g_value_get_enum (value));
      break;
    default:
      G_OBJECT_WARN_INVALID_PROPERTY_ID (object, property_id, pspec);
  }
}

static void
vok_video_transition_get_property (GObject *object, guint property_id, GValue *value, GParamSpec *pspec)
{
  switch (property_id) {
    case PROP_TRANSITION_TYPE:
      g_value_set_enum (value, VOK_VIDEO_TRANSITION (object)->type);
      break;
    default:
      G_OBJECT_WARN_INVALID_PROPERTY_ID (object, property_id, pspec);
  }
}

static void
vok_video_transition_constructed (GObject *object)
{
  VOKVideoTransition *self = VOK_VIDEO_TRANSITION (object);

  G_OBJECT_CLASS (vok_video_transition_parent_class)->constructed (object);
  /* The blend is a children property too, so that its clip exposes it with
   * the content's own. */
  _vok_children_properties_add (VOK_TIMELINE_ELEMENT (self), properties[PROP_TRANSITION_TYPE], object);
  bind_curve (self);
  g_signal_connect (self, "notify::duration", G_CALLBACK (duration_changed), NULL);
}

static void
vok_video_transition_dispose (GObject *object)
{
  VOKVideoTransition *self = VOK_VIDEO_TRANSITION (object);

  gst_clear_object (&self->outgoing_pad);
  gst_clear_object (&self->incoming_pad);
  self->mask = NULL;
  G_OBJECT_CLASS (vok_video_transition_parent_class)->dispose (object);
}

static void
vok_video_transition_finalize (GObject *object)
{
  gst_object_unref (VOK_VIDEO_TRANSITION (object)->curve);
  G_OBJECT_CLASS (vok_video_transition_parent_class)->finalize (object);
}

static void
vok_video_transition_class_init (VOKVideoTransitionClass *klass)
{
  GObjectClass *object_class = G_OBJECT_CLASS (klass);

  object_class->set_property = vok_video_transition_set_property;
  object_class->get_property = vok_video_transition_get_property;
  object_class->constructed = vok_video_transition_constructed;
  object_class->dispose = vok_video_transition_dispose;
  object_class->finalize = vok_video_transition_finalize;
  VOK_TRACK_ELEMENT_CLASS (klass)->create_element = create_element;

  /**
   * VOKVideoTransition:transition-type:
   * The blend: a crossfade, a fade-in or a SMPTE wipe.
   */
  properties[PROP_TRANSITION_TYPE] = g_param_spec_enum ("transition-type", "Transition type", "The blend made",
      VOK_TYPE_VIDEO_STANDARD_TRANSITION_TYPE, VOK_VIDEO_STANDARD_TRANSITION_TYPE_CROSSFADE,
      (GParamFlags) (G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS | G_PARAM_EXPLICIT_NOTIFY));
  g_object_class_install_properties (object_class, N_PROPERTIES, properties);
}

static void
vok_video_transition_init (VOKVideoTransition *self)
{
  self->type = VOK_VIDEO_STANDARD_TRANSITION_TYPE_CROSSFADE;
  self->curve = gst_interpolation_control_source_new ();
  g_object_set (self->curve, "mode", GST_INTERPOLATION_MODE_LINEAR, NULL);
  vok_track_element_set_track_type (VOK_TRACK_ELEMENT (self), VOK_TRACK_TYPE_VIDEO);
}

/**
 * vok_video_transition_new:
 * Returns: (transfer floating): a new crossfading video transition.
 */
VOKVideoTransition *
vok_video_transition_new (void)
{
  return VOK_VIDEO_TRANSITION (g_object_new (VOK_TYPE_VIDEO_TRANSITION, NULL));
}

/**
 * vok_video_transition_set_transition_type:
 * @self: a #VOKVideoTransition
 * @type: the blend
 *
 * Returns: TRUE when taken; FALSE for NONE or an unknown value.
 */
gboolean
vok_video_transition_set_transition_type (VOKVideoTransition *self, VOKVideoStandardTransitionType type)
{
  g_return_val_if_fail (VOK_IS_VIDEO_TRANSITION (self), FALSE);

  GEnumClass *types = G_ENUM_CLASS (g_type_class_ref (VOK_TYPE_VIDEO_STANDARD_TRANSITION_TYPE));
  gboolean known = g_enum_get_value (types, type) != NULL && type != VOK_VIDEO_STANDARD_TRANSITION_TYPE_NONE;
  g_type_class_unref (types);
  if (!known)
    return FALSE;
  if (self->type == type)
    return TRUE;
  self->type = type;
  bind_curve (self);
  g_object_notify_by_pspec (G_OBJECT (self), properties[PROP_TRANSITION_TYPE]);
  return TRUE;
}

/**
 * vok_video_transition_get_transition_type:
 * @self: a #VOKVideoTransition
 *
 * Returns: the blend.
 */
VOKVideoStandardTransitionType
vok_video_transition_get_transition_type (VOKVideoTransition *self)
{
  g_return_val_if_fail (VOK_IS_VIDEO_TRANSITION (self), VOK_VIDEO_STANDARD_TRANSITION_TYPE_NONE);
  return self->type;
}
