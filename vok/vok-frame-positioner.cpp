/* VOKFramePositioner: stamps each video frame with its place in the composition.
 *
 * A pass-through video element that sits at the end of a video source and
 * writes its properties (position, size, opacity) into the frame-composition
 * meta of every buffer, so that the track's video mixer lays the frame out
 * as the source asks, frame by frame.  The properties are controllable:
 * control bindings are synced at each frame's stream time before the meta is
 * written.  The stacking order follows the engine object the positioner plays
 * in (the nearest enclosing element with an unsigned "priority"): a smaller
 * priority lies above, and a positioner outside any such object lies at the
 * bottom.  The priority is read at every frame, so a move between layers
 * takes effect at once.  An existing meta on the buffer is overwritten
 * rather than doubled.
 */
#include "vok-frame-positioner.h"
#include "vok-frame-composition-meta.h"
#include "vok-mixer-bin-private.h"

GST_DEBUG_CATEGORY_STATIC (vok_frame_positioner_debug);
#define GST_CAT_DEFAULT vok_frame_positioner_debug

struct _VOKFramePositioner {
  GstBaseTransform parent;

  /* all guarded by the object lock */
  gint posx;     /* left edge in the output, pixels */
  gint posy;     /* top edge in the output, pixels */
  gint width;    /* width in the output, 0 for the output's */
  gint height;   /* height in the output, 0 for the output's */
  gdouble alpha; /* opacity, 0 to 1 */
};

enum {
  PROP_0,
  PROP_POSX,
  PROP_POSY,
  PROP_WIDTH,
  PROP_HEIGHT,
  PROP_ALPHA,
  N_PROPS
};

static GParamSpec *properties[N_PROPS];

G_DEFINE_TYPE (VOKFramePositioner, vok_frame_positioner, GST_TYPE_BASE_TRANSFORM)

static GstStaticPadTemplate sink_template = GST_STATIC_PAD_TEMPLATE ("sink", GST_PAD_SINK, GST_PAD_ALWAYS,
    GST_STATIC_CAPS ("video/x-raw(ANY)"));
static GstStaticPadTemplate src_template = GST_STATIC_PAD_TEMPLATE ("src", GST_PAD_SRC, GST_PAD_ALWAYS,
    GST_STATIC_CAPS ("video/x-raw(ANY)"));

/* A frame that starts before the segment, as the first one after a seek
 * between two frames does, has no stream time of its own and takes the
 * segment start's, rather than keep the values of an earlier frame. */
static void
sync_controlled_values (VOKFramePositioner *self, GstBuffer *buffer)
{
  GstBaseTransform *trans = GST_BASE_TRANSFORM (self);
  GstClockTime pts = GST_BUFFER_PTS (buffer);
  if (GST_CLOCK_TIME_IS_VALID (pts) && trans->segment.format == GST_FORMAT_TIME && pts < trans->segment.start)
    pts = trans->segment.start;
  GstClockTime stream_time = gst_segment_to_stream_time (&trans->segment, GST_FORMAT_TIME, pts);

  if (GST_CLOCK_TIME_IS_VALID (stream_time))
    gst_object_sync_values (GST_OBJECT (self), stream_time);
}

/* Priority of the nearest enclosing engine object; G_MAXUINT without one. */
static guint
engine_priority (VOKFramePositioner *self)
{
  GstObject *object = _vok_engine_object_around (gst_object_get_parent (GST_OBJECT (self)));
  guint priority = object ? _vok_engine_priority (object) : G_MAXUINT;

  gst_clear_object (&object);
  return priority;
}

static GstFlowReturn
vok_frame_positioner_transform_ip (GstBaseTransform *trans, GstBuffer *buffer)
{
  VOKFramePositioner *self = VOK_FRAME_POSITIONER (trans);

  sync_controlled_values (self, buffer);

  VOKFrameCompositionMeta *meta = vok_buffer_get_frame_composition_meta (buffer);
  if (!meta)
    meta = vok_buffer_add_frame_composition_meta (buffer);

  GST_OBJECT_LOCK (self);
  meta->value_1 = self->posx;
  meta->value_2 = self->posy;
  meta->value_3 = self->width;
  meta->value_4 = self->height;
  meta->value_5 = self->alpha;
  GST_OBJECT_UNLOCK (self);
  meta->int_value = _vok_stacking_order (engine_priority (self));
  return GST_FLOW_OK;
}

static void
vok_frame_positioner_set_property (GObject *object, guint prop_id, const GValue *value, GParamSpec *pspec)
{
  VOKFramePositioner *self = VOK_FRAME_POSITIONER (object);

  GST_OBJECT_LOCK (self);
  switch (prop_id) {
    case PROP_POSX:
      self->posx = g_value_get_int (value);
      break;
    case PROP_POSY:
      self->posy = g_value_get_int (value);
      break;
    case PROP_WIDTH:
      self->width = g_value_get_int (value);
      break;
    case PROP_HEIGHT:
      self->height = g_value_get_int (value);
      break;
    case PROP_ALPHA:
      self->alpha = g_value_get_double (value);
      break;
    default:
      G_OBJECT_WARN_INVALID_PROPERTY_ID (object, prop_id, pspec);
      break;
  }
  GST_OBJECT_UNLOCK (self);
}

static void
vok_frame_positioner_get_property (GObject *object, guint prop_id, GValue *value, GParamSpec *pspec)
{
  VOKFramePositioner *self = VOK_FRAME_POSITIONER (object);

  GST_OBJECT_LOCK (self);
  switch (prop_id) {
    case PROP_POSX:
      g_value_set_int (value, self->posx);
      break;
    case PROP_POSY:
      g_value_set_int (value, self->posy);
      break;
    case PROP_WIDTH:
      g_value_set_int (value, self->width);
      break;
    case PROP_HEIGHT:
      g_value_set_int (value, self->height);
      break;
    case PROP_ALPHA:
      g_value_set_double (value, self->alpha);
      break;
    default:
      G_OBJECT_WARN_INVALID_PROPERTY_ID (object, prop_id, pspec);
      break;
  }
  GST_OBJECT_UNLOCK (self);
}

static void
vok_frame_positioner_class_init (VOKFramePositionerClass *klass)
{
  GObjectClass *object_class = G_OBJECT_CLASS (klass);
  GstElementClass *element_class = GST_ELEMENT_CLASS (klass);
  GstBaseTransformClass *trans_class = GST_BASE_TRANSFORM_CLASS (klass);
  const GParamFlags flags = (GParamFlags) (G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS | GST_PARAM_CONTROLLABLE);

  GST_DEBUG_CATEGORY_INIT (vok_frame_positioner_debug, "vokframepositioner", 0, "vok frame positioner");

  object_class->set_property = vok_frame_positioner_set_property;
  object_class->get_property = vok_frame_positioner_get_property;
  trans_class->transform_ip = vok_frame_positioner_transform_ip;

  /**
   * VOKFramePositioner:posx:
   * Left edge of the frame in the composition, in pixels.
   */
  properties[PROP_POSX] = g_param_spec_int ("posx", "X position",
      "Left edge of the frame in the composition, in pixels", G_MININT, G_MAXINT, 0, flags);
  /**
   * VOKFramePositioner:posy:
   * Top edge of the frame in the composition, in pixels.
   */
  properties[PROP_POSY] = g_param_spec_int ("posy", "Y position", "Top edge of the frame in the composition, in pixels",
      G_MININT, G_MAXINT, 0, flags);
  /**
   * VOKFramePositioner:width:
   * Width of the frame in the composition, in pixels; 0 fills the composition's width.
   */
  properties[PROP_WIDTH] = g_param_spec_int ("width", "Width",
      "Width of the frame in the composition (0: the composition's)", 0, G_MAXINT, 0, flags);
  /**
   * VOKFramePositioner:height:
   * Height of the frame in the composition, in pixels; 0 fills the composition's height.
   */
  properties[PROP_HEIGHT] = g_param_spec_int ("height", "Height",
      "Height of the frame in the composition (0: the composition's)", 0, G_MAXINT, 0, flags);
  /**
   * VOKFramePositioner:alpha:
   * Opacity of the frame, 0 (invisible) to 1 (opaque).
   */
  properties[PROP_ALPHA] = g_param_spec_double ("alpha", "Alpha", "Opacity of the frame", 0.0, 1.0, 1.0, flags);
  g_object_class_install_properties (object_class, N_PROPS, properties);

  gst_element_class_add_static_pad_template (element_class, &sink_template);
  gst_element_class_add_static_pad_template (element_class, &src_template);
  gst_element_class_set_static_metadata (element_class, "vok frame positioner", "Filter/Video",
      "Stamps video frames with their place in the composition", "vok");
}

static void
vok_frame_positioner_init (VOKFramePositioner *self)
{
  self->alpha = 1.0;
  gst_base_transform_set_in_place (GST_BASE_TRANSFORM (self), TRUE);
}

/**
 * vok_frame_positioner_new:
 * Returns: (transfer floating): a new frame positioner.
 */
GstElement *
vok_frame_positioner_new (void)
{
  return GST_ELEMENT (g_object_new (VOK_TYPE_FRAME_POSITIONER, NULL));
}
