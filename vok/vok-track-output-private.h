/* Internal: how a track's composition becomes one stream, and how the
 * timeline exposes it. */
#ifndef VOK_TRACK_OUTPUT_PRIVATE_H
#define VOK_TRACK_OUTPUT_PRIVATE_H

#include "vok-timeline.h"

G_BEGIN_DECLS

/* Puts the track's gap filler into @composition and gives @track its "src"
 * pad, carrying the composition's output through the returned output
 * filter (a child of @track) in one format for the whole timeline.  Makes
 * the track's mixing operation, a reference in @mixing_object, and puts it
 * into @composition too when @mixing.  Called once, when the track is
 * made; NULL (and no mixing operation) for a track of no output. */
GstElement *_vok_track_output_build (VOKTrack *track, GstElement *composition, gboolean mixing,
    GstElement **mixing_object);

/* Puts an adapter between @composition and the rest of the output, or
 * takes it away again: without a mixer, it brings every clip to the
 * output's format, size and rate.  Only while the track is stopped. */
void _vok_track_output_adapt (VOKTrack *track, GstElement *composition, gboolean adapt);

/* Points @filter at the format @restriction and @track's caps allow; the
 * first stream through it fixes whatever they leave open.  Called again
 * whenever the restriction changes and when streaming stops. */
void _vok_track_output_restrict (VOKTrack *track, GstElement *filter, const GstCaps *restriction);

/* Gives @timeline a src pad for @track's output, or takes it away again. */
void _vok_timeline_expose_track (VOKTimeline *timeline, VOKTrack *track);
void _vok_timeline_hide_track (VOKTimeline *timeline, VOKTrack *track);

G_END_DECLS

#endif /* VOK_TRACK_OUTPUT_PRIVATE_H */
