/* Internal interface of VOKTrack. */
#ifndef VOK_TRACK_PRIVATE_H
#define VOK_TRACK_PRIVATE_H

#include "vok-track.h"

G_BEGIN_DECLS

/* Called by the timeline taking or releasing the track; the track's
 * elements join or leave the timeline with it. */
void _vok_track_set_timeline (VOKTrack *track, VOKTimeline *timeline);

/* Track membership in the order the applier writes a plan: the tracks'
 * lists and the element's track (TRUE when the element took the kind of
 * its new track), then its engine object, then, once every object is
 * whole, the notifications and the tracks' signals; @from or @to is NULL
 * for an element entering or leaving. */
gboolean _vok_track_write_membership (VOKTrack *from, VOKTrack *to, VOKTrackElement *object);
void _vok_track_write_engine_membership (VOKTrack *from, VOKTrack *to, VOKTrackElement *object);
void _vok_track_announce_membership (VOKTrack *from, VOKTrack *to, VOKTrackElement *object, gboolean typed);

/* Makes the engine object of @object, an element of the track, and puts
 * it in the track's composition. */
void _vok_track_make_engine_of (VOKTrack *track, VOKTrackElement *object);

/* The element of the track whose engine object is @ruzobject, a new
 * reference, or NULL; safe from any thread. */
VOKTrackElement *_vok_track_find_element (VOKTrack *track, GstObject *ruzobject);

/* Empties the track. */
void _vok_track_take_all_elements (VOKTrack *track);

G_END_DECLS

#endif /* VOK_TRACK_PRIVATE_H */
