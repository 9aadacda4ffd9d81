/* Internal: the element that lays a track's output on the timeline's own
 * grid of frames and samples. */
#ifndef VOK_TRACK_OUTPUT_TIMING_PRIVATE_H
#define VOK_TRACK_OUTPUT_TIMING_PRIVATE_H

#include <gst/gst.h>

G_BEGIN_DECLS

#define VOK_TYPE_OUTPUT_TIMING (vok_output_timing_get_type ())
G_DECLARE_FINAL_TYPE (VOKOutputTiming, vok_output_timing, VOK, OUTPUT_TIMING, GstElement)

GstElement *_vok_output_timing_new (void);

G_END_DECLS

#endif /* VOK_TRACK_OUTPUT_TIMING_PRIVATE_H */
