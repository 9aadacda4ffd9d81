/* The frame-composition meta.
 *
 * A plain record of five doubles, an integer and a blend operator that a
 * video frame carries to the mixer that composes it (see the header for the
 * meaning of each value).  A buffer copy, whole or a region of it, gives the
 * copy its own meta with the same values; any other transform (scaling, for
 * one) drops the meta, since its pixel values would no longer hold.  The meta
 * owns nothing, so it needs no free function.
 */
#include "vok-frame-composition-meta.h"
#include "vok-compositor-operator-private.h"

GST_DEBUG_CATEGORY_STATIC (vok_frame_composition_meta_debug);
#define GST_CAT_DEFAULT vok_frame_composition_meta_debug

GType
vok_frame_composition_meta_api_get_type (void)
{
  static GType api_type = 0;
  static const gchar *tags[] = {"video", NULL};

  if (g_once_init_enter (&api_type)) {
    GType type = gst_meta_api_type_register ("VOKFrameCompositionMetaAPI", tags);
    GST_DEBUG_CATEGORY_INIT (vok_frame_composition_meta_debug, "vokframecompositionmeta", 0,
        "vok frame-composition meta");
    g_once_init_leave (&api_type, type);
  }
  return api_type;
}

static gboolean
vok_frame_composition_meta_init (GstMeta *meta, gpointer params, GstBuffer *buffer)
{
  VOKFrameCompositionMeta *self = (VOKFrameCompositionMeta *) meta;
  int default_operator = 0;

  gst_compositor_operator_get_type_and_default_value (&default_operator);
  self->value_1 = self->value_2 = self->value_3 = self->value_4 = self->value_5 = 0.0;
  self->int_value = 0;
  self->compositor_operator = default_operator;
  return TRUE;
}

static const GstMetaInfo *vok_frame_composition_meta_get_info (void);

static gboolean
vok_frame_composition_meta_transform (GstBuffer *dest, GstMeta *meta, GstBuffer *buffer, GQuark type, gpointer data)
{
  const VOKFrameCompositionMeta *source = (const VOKFrameCompositionMeta *) meta;

  if (!GST_META_TRANSFORM_IS_COPY (type)) {
    GST_LOG ("not carrying the meta through a %s transform", g_quark_to_string (type));
    return TRUE;
  }

  VOKFrameCompositionMeta *copy = (VOKFrameCompositionMeta *) gst_buffer_add_meta (dest,
      vok_frame_composition_meta_get_info (), NULL);
  copy->value_1 = source->value_1;
  copy->value_2 = source->value_2;
  copy->value_3 = source->value_3;
  copy->value_4 = source->value_4;
  copy->value_5 = source->value_5;
  copy->int_value = source->int_value;
  copy->compositor_operator = source->compositor_operator;
  return TRUE;
}

static const GstMetaInfo *
vok_frame_composition_meta_get_info (void)
{
  static const GstMetaInfo *info = NULL;

  if (g_once_init_enter (&info)) {
    const GstMetaInfo *registered = gst_meta_register (VOK_FRAME_COMPOSITION_META_API_TYPE, "VOKFrameCompositionMeta",
        sizeof (VOKFrameCompositionMeta), vok_frame_composition_meta_init, NULL, vok_frame_composition_meta_transform);
    g_once_init_leave (&info, registered);
  }
  return info;
}

/**
 * vok_buffer_add_frame_composition_meta:
 * @buffer: (transfer none): a writable buffer
 *
 * Returns: (transfer none): the new meta, owned by the buffer.
 */
VOKFrameCompositionMeta *
vok_buffer_add_frame_composition_meta (GstBuffer *buffer)
{
  return (VOKFrameCompositionMeta *) gst_buffer_add_meta (buffer, vok_frame_composition_meta_get_info (), NULL);
}
