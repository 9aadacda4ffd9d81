/* vok: the per-frame composition record a video mixer lays frames out by. */
#ifndef VOK_FRAME_COMPOSITION_META_H
#define VOK_FRAME_COMPOSITION_META_H

#include <gst/gst.h>

G_BEGIN_DECLS

typedef struct _VOKFrameCompositionMeta VOKFrameCompositionMeta;

/**
 * VOKFrameCompositionMeta:
 * @meta: the parent meta
 * @value_1: left edge of the frame in the output, in pixels
 * @value_2: top edge of the frame in the output, in pixels
 * @value_3: width of the frame in the output, in pixels; 0 or less for the output's width
 * @value_4: height of the frame in the output, in pixels; 0 or less for the output's height
 * @value_5: opacity of the frame, 0.0 (invisible) to 1.0 (opaque)
 * @int_value: stacking order; a frame with a higher value lies above one with a lower value
 * @compositor_operator: the compositor's blend operator for the frame
 *
 * How one video frame is laid into a composition.  The frame's producer
 * fills in every value; the mixer applies them as they stand.
 */
struct _VOKFrameCompositionMeta {
  GstMeta meta;

  gdouble value_1;
  gdouble value_2;
  gdouble value_3;
  gdouble value_4;
  gdouble value_5;
  gint int_value;
  gint compositor_operator;
};

#define VOK_FRAME_COMPOSITION_META_API_TYPE (vok_frame_composition_meta_api_get_type ())

/**
 * vok_buffer_get_frame_composition_meta:
 * @buffer: a #GstBuffer
 *
 * Returns: (transfer none) (nullable): the buffer's frame-composition meta.
 */
#define vok_buffer_get_frame_composition_meta(buffer) \
  ((VOKFrameCompositionMeta *) gst_buffer_get_meta ((buffer), VOK_FRAME_COMPOSITION_META_API_TYPE))

GType vok_frame_composition_meta_api_get_type (void);

VOKFrameCompositionMeta *vok_buffer_add_frame_composition_meta (GstBuffer *buffer);

G_END_DECLS

#endif /* VOK_FRAME_COMPOSITION_META_H */
