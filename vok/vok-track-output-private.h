/* Internal: how a track's composition becomes one stream, and how the
 * timeline exposes it. */
#ifndef VOK_TRACK_OUTPUT_PRIVATE_H
#define VOK_TRACK_OUTPUT_PRIVATE_H

#include "vok-timeline.h"

G_BEGIN_DECLS

/* Puts the track's mixer and its gap filler into @composition and gives
 * @track its "src" pad, carrying the composition's output in the track's
 * caps.  Called once, when the track is made. */
void _vok_track_output_build (VOKTrack *track, GstElement *composition);

/* Gives @timeline a src pad for @track's output, or takes it away again. */
void _vok_timeline_expose_track (VOKTimeline *timeline, VOKTrack *track);
void _vok_timeline_hide_track (VOKTimeline *timeline, VOKTrack *track);

G_END_DECLS

#endif /* VOK_TRACK_OUTPUT_PRIVATE_H */
