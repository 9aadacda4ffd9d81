/* Internal interface of VOKLayer. */
#ifndef VOK_LAYER_PRIVATE_H
#define VOK_LAYER_PRIVATE_H

#include "vok-layer.h"

G_BEGIN_DECLS

/* Called by the timeline taking or releasing the layer: the layer's clips
 * join or leave the timeline and its tracks. */
void _vok_layer_set_timeline (VOKLayer *layer, VOKTimeline *timeline);

/* Gives each clip of the layer its element for a track just added. */
void _vok_layer_fill_new_track (VOKLayer *layer, VOKTrack *track);

/* Takes the clip's new start or height into the layer's stacking order;
 * the priorities follow at the next _vok_layer_restack, so that an edit
 * moving many clips places them all first. */
void _vok_layer_place_clip (VOKLayer *layer, VOKClip *clip);
/* The same for a clip of the layer whose height and stacking inside are up
 * to date, as after a plan that moves it: only its times are taken. */
void _vok_layer_place_moved_clip (VOKLayer *layer, VOKClip *clip);

/* The clips of @layer starting at @start, in stacking order, borrowed. */
GList *_vok_layer_peek_clips_at (VOKLayer *layer, GstClockTime start);

/* Writes the stacking priorities that changed since the last call, with
 * their clips' children's. */
void _vok_layer_restack (VOKLayer *layer);

/* A move of a held clip within one timeline, already checked: the clip changes
 * stacks and layer, nothing is restacked or emitted; announcing emits the
 * layers' clip-removed and clip-added once the caller's state is whole. */
void _vok_layer_transfer_clip (VOKLayer *from, VOKLayer *to, VOKClip *clip);
void _vok_layer_announce_transfer (VOKLayer *from, VOKLayer *to, VOKClip *clip);

G_END_DECLS

#ifdef __cplusplus
#include "vok-timeline-applier-private.h"

/* The layer's new place in the stack, with its clips' children's
 * priorities; its notification goes to @notices. */
void _vok_layer_write_priority (VOKLayer *layer, guint priority, VOKNotices &notices);
#endif

#endif /* VOK_LAYER_PRIVATE_H */
