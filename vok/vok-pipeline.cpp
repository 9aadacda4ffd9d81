/* VOKPipeline: a pipeline that plays or renders a timeline.
 *
 * The pipeline owns the timeline it is given (the timeline becomes one of
 * its children) and the sinks set on it.
 */
#include "vok-pipeline.h"

GST_DEBUG_CATEGORY_STATIC (vok_pipeline_debug);
#define GST_CAT_DEFAULT vok_pipeline_debug

typedef struct {
  VOKTimeline *timeline;        /* the timeline played; owned through the bin */
  GstElement *audio_sink;       /* sink for audio tracks; owned */
  GstElement *video_sink;       /* sink for video tracks; owned */
  VOKPipelineFlags mode;        /* what the pipeline does with the timeline */
} VOKPipelinePrivate;

enum {
  PROP_0,
  PROP_AUDIO_SINK,
  PROP_VIDEO_SINK,
  PROP_TIMELINE,
  PROP_MODE,
  N_PROPERTIES
};

static GParamSpec *properties[N_PROPERTIES];

G_DEFINE_TYPE_WITH_CODE (VOKPipeline, vok_pipeline, GST_TYPE_PIPELINE,
    G_ADD_PRIVATE (VOKPipeline)
    GST_DEBUG_CATEGORY_INIT (vok_pipeline_debug, "vokpipeline", 0, "vok pipelines"))

static VOKPipelinePrivate *
get_priv (VOKPipeline *self)
{
  return (VOKPipelinePrivate *) vok_pipeline_get_instance_private (self);
}

static void
replace_sink (GstElement **slot, GstElement *sink)
{
  if (sink)
    gst_object_ref_sink (sink);
  if (*slot)
    gst_object_unref (*slot);
  *slot = sink;
}

static void
vok_pipeline_set_property (GObject *object, guint property_id, const GValue *value, GParamSpec *pspec)
{
  VOKPipeline *self = VOK_PIPELINE (object);
  VOKPipelinePrivate *priv = get_priv (self);

  switch (property_id) {
    case PROP_AUDIO_SINK:
      replace_sink (&priv->audio_sink, GST_ELEMENT (g_value_get_object (value)));
      break;
    case PROP_VIDEO_SINK:
      replace_sink (&priv->video_sink, GST_ELEMENT (g_value_get_object (value)));
      break;
    case PROP_TIMELINE:
      vok_pipeline_set_timeline (self, VOK_TIMELINE (g_value_get_object (value)));
      break;
    case PROP_MODE:
      vok_pipeline_set_mode (self, (VOKPipelineFlags) g_value_get_flags (value));
      break;
    default:
      G_OBJECT_WARN_INVALID_PROPERTY_ID (object, property_id, pspec);
  }
}

static void
vok_pipeline_get_property (GObject *object, guint property_id, GValue *value, GParamSpec *pspec)
{
  VOKPipelinePrivate *priv = get_priv (VOK_PIPELINE (object));

  switch (property_id) {
    case PROP_AUDIO_SINK:
      g_value_set_object (value, priv->audio_sink);
      break;
    case PROP_VIDEO_SINK:
      g_value_set_object (value, priv->video_sink);
      break;
    case PROP_TIMELINE:
      g_value_set_object (value, priv->timeline);
      break;
    case PROP_MODE:
      g_value_set_flags (value, priv->mode);
      break;
    default:
      G_OBJECT_WARN_INVALID_PROPERTY_ID (object, property_id, pspec);
  }
}

static void
vok_pipeline_dispose (GObject *object)
{
  VOKPipelinePrivate *priv = get_priv (VOK_PIPELINE (object));

  replace_sink (&priv->audio_sink, NULL);
  replace_sink (&priv->video_sink, NULL);
  priv->timeline = NULL;
  G_OBJECT_CLASS (vok_pipeline_parent_class)->dispose (object);
}

static void
vok_pipeline_class_init (VOKPipelineClass *klass)
{
  GObjectClass *object_class = G_OBJECT_CLASS (klass);

  object_class->set_property = vok_pipeline_set_property;
  object_class->get_property = vok_pipeline_get_property;
  object_class->dispose = vok_pipeline_dispose;

  /**
   * VOKPipeline:audio-sink:
   * The sink that previews audio tracks.
   */
  properties[PROP_AUDIO_SINK] = g_param_spec_object ("audio-sink", "Audio sink", "Sink for audio previews",
      GST_TYPE_ELEMENT, (GParamFlags) (G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS));
  /**
   * VOKPipeline:video-sink:
   * The sink that previews video tracks.
   */
  properties[PROP_VIDEO_SINK] = g_param_spec_object ("video-sink", "Video sink", "Sink for video previews",
      GST_TYPE_ELEMENT, (GParamFlags) (G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS));
  /**
   * VOKPipeline:timeline:
   * The timeline the pipeline plays; set once.
   */
  properties[PROP_TIMELINE] = g_param_spec_object ("timeline", "Timeline", "The timeline played",
      VOK_TYPE_TIMELINE, (GParamFlags) (G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS));
  /**
   * VOKPipeline:mode:
   * Whether the pipeline previews, renders or both.
   */
  properties[PROP_MODE] = g_param_spec_flags ("mode", "Mode", "Preview or render", VOK_TYPE_PIPELINE_FLAGS,
      VOK_PIPELINE_FLAG_FULL_PREVIEW,
      (GParamFlags) (G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS | G_PARAM_EXPLICIT_NOTIFY));
  g_object_class_install_properties (object_class, N_PROPERTIES, properties);
}

static void
vok_pipeline_init (VOKPipeline *self)
{
  get_priv (self)->mode = VOK_PIPELINE_FLAG_FULL_PREVIEW;
}

VOKPipeline *
vok_pipeline_new (void)
{
  return VOK_PIPELINE (g_object_new (VOK_TYPE_PIPELINE, NULL));
}

gboolean
vok_pipeline_set_timeline (VOKPipeline *pipeline, VOKTimeline *timeline)
{
  g_return_val_if_fail (VOK_IS_PIPELINE (pipeline), FALSE);
  g_return_val_if_fail (VOK_IS_TIMELINE (timeline), FALSE);

  VOKPipelinePrivate *priv = get_priv (pipeline);
  if (priv->timeline || !gst_bin_add (GST_BIN (pipeline), GST_ELEMENT (timeline)))
    return FALSE;
  priv->timeline = timeline;
  g_object_notify_by_pspec (G_OBJECT (pipeline), properties[PROP_TIMELINE]);
  return TRUE;
}

gboolean
vok_pipeline_set_mode (VOKPipeline *pipeline, VOKPipelineFlags mode)
{
  g_return_val_if_fail (VOK_IS_PIPELINE (pipeline), FALSE);
  VOKPipelinePrivate *priv = get_priv (pipeline);
  if (priv->mode != mode) {
    priv->mode = mode;
    g_object_notify_by_pspec (G_OBJECT (pipeline), properties[PROP_MODE]);
  }
  return TRUE;
}

VOKPipelineFlags
vok_pipeline_get_mode (VOKPipeline *pipeline)
{
  g_return_val_if_fail (VOK_IS_PIPELINE (pipeline), VOK_PIPELINE_FLAG_FULL_PREVIEW);
  return get_priv (pipeline)->mode;
}
