/* vok: grabbing the frame a play sink shows. */
#ifndef VOK_SCREENSHOT_H
#define VOK_SCREENSHOT_H

#include <gst/gst.h>

G_BEGIN_DECLS

GstSample *vok_play_sink_convert_frame (GstElement *playsink, GstCaps *caps);

G_END_DECLS

#endif /* VOK_SCREENSHOT_H */
