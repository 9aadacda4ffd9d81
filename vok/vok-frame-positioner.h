/* vok: the element that tells the video mixer where and how to lay each frame. */
#ifndef VOK_FRAME_POSITIONER_H
#define VOK_FRAME_POSITIONER_H

#include <gst/gst.h>
#include <gst/base/gstbasetransform.h>

G_BEGIN_DECLS

#define VOK_TYPE_FRAME_POSITIONER (vok_frame_positioner_get_type ())
G_DECLARE_FINAL_TYPE (VOKFramePositioner, vok_frame_positioner, VOK, FRAME_POSITIONER, GstBaseTransform)

GstElement *vok_frame_positioner_new (void);

G_END_DECLS

#endif /* VOK_FRAME_POSITIONER_H */
