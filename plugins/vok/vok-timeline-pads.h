/* Exposing a timeline's track pads on the bin that holds it. */
#ifndef VOK_TIMELINE_PADS_H
#define VOK_TIMELINE_PADS_H

#include <vok/vok.h>

G_BEGIN_DECLS

void vok_timeline_pads_expose (GstBin *bin, VOKTimeline *timeline);
void vok_timeline_pads_hide (GstBin *bin, VOKTimeline *timeline);
gboolean vok_timeline_pads_any (VOKTimeline *timeline);

G_END_DECLS

#endif /* VOK_TIMELINE_PADS_H */
