/* Internal interface of VOKClip. */
#ifndef VOK_CLIP_PRIVATE_H
#define VOK_CLIP_PRIVATE_H

#include "vok-clip.h"

G_BEGIN_DECLS

void _vok_clip_set_layer (VOKClip *clip, VOKLayer *layer);
VOKLayer *_vok_clip_peek_layer (VOKClip *clip);

/* Whether @layer may take @clip, which is in no layer or in another layer
 * of the same timeline; fills @error when not. */
gboolean _vok_clip_can_join_layer (VOKClip *clip, VOKLayer *layer, GError **error);

/* The clip joins the timeline and gets its elements in the timeline's
 * tracks: one core child per track of a type it supports, and its effects
 * on top of the core children of their type. */
void _vok_clip_join_timeline (VOKClip *clip, VOKTimeline *timeline);

/* The clip and its children leave the timeline and its tracks. */
void _vok_clip_leave_timeline (VOKClip *clip);

/* At most one element for @track: a trackless core child of its type, or a
 * new one when the clip has none of that type; trackless effects of that
 * type follow it. */
void _vok_clip_fill_new_track (VOKClip *clip, VOKTrack *track);

/* A new core child of @type, made by the clip's class and added to the
 * clip, in no track; NULL when the class makes none. */
VOKTrackElement *_vok_clip_new_core_child (VOKClip *clip, VOKTrackType type);

/* Gives each child the engine priority of its level in the clip. */
void _vok_clip_update_children_priorities (VOKClip *clip);

/* Moves @child, with its track, from its clip into @clip, keeping its
 * place among the effects or the core children; no signals. */
void _vok_clip_take_child (VOKClip *clip, VOKTrackElement *child);

/* Puts an accepted edit's times on the clip and its children, without
 * checks, notifying each changed value once; the caller restacks and
 * syncs the edit model. */
void _vok_clip_write_times (VOKClip *clip, GstClockTime start, GstClockTime inpoint, GstClockTime duration);

/* Start, in-point and duration of a clip just made from an asset. */
gboolean _vok_clip_set_initial_times (VOKClip *clip, GstClockTime start, GstClockTime inpoint,
                                      GstClockTime duration, GError **error);

G_END_DECLS

#endif /* VOK_CLIP_PRIVATE_H */
