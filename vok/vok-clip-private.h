/* Internal interface of VOKClip. */
#ifndef VOK_CLIP_PRIVATE_H
#define VOK_CLIP_PRIVATE_H

#include "vok-clip.h"

G_BEGIN_DECLS

/* Sets the clip's layer and notifies "layer"; _write_ only sets it and
 * returns whether it changed, for the applier to notify later. */
void _vok_clip_set_layer (VOKClip *clip, VOKLayer *layer);
gboolean _vok_clip_write_layer (VOKClip *clip, VOKLayer *layer);
void _vok_clip_notify_layer (VOKClip *clip);
VOKLayer *_vok_clip_peek_layer (VOKClip *clip);
/* Starts fetching the clip and its own data into the cache, for a caller
 * about to change it. */
void _vok_clip_fetch (VOKClip *clip);

/* Whether @layer may take @clip, which is in no layer or in another layer
 * of the same timeline; fills @error when not. */
gboolean _vok_clip_can_join_layer (VOKClip *clip, VOKLayer *layer, GError **error);

/* The clip joins the timeline and gets its elements in the timeline's
 * tracks: one core child per track of a type it supports, and its effects
 * on top of the core children of their type. */
void _vok_clip_join_timeline (VOKClip *clip, VOKTimeline *timeline);

/* When the clip next joins a timeline, each child that is a key of
 * @tracks (transfer full; child -> track) enters that track, and the
 * timeline selects no tracks for the clip; NULL drops a table given before. */
void _vok_clip_join_in_tracks (VOKClip *clip, GHashTable *tracks);

/* The layer a copy pastes into, held weakly; the getter returns a new
 * reference or NULL once the layer is gone. */
void _vok_clip_set_paste_layer (VOKClip *copy, VOKLayer *layer);
VOKLayer *_vok_clip_get_paste_layer (VOKClip *copy);

/* A piece split off a clip shares that clip's stacking place where it may
 * (core/priorities.h) when it joins the clip's layer, so that a split
 * renumbers no clip after it; the layer taking the piece takes the mark. */
void _vok_clip_mark_piece (VOKClip *piece);
gboolean _vok_clip_take_piece_mark (VOKClip *clip);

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

/* A child handed from one clip to another with its track, each clip
 * writing its own list: @clip releases @child, which the caller keeps a
 * reference to, and the other clip takes it at its place among the effects
 * or the core children; no signals. */
void _vok_clip_release_child (VOKClip *clip, VOKTrackElement *child);
void _vok_clip_take_child (VOKClip *clip, VOKTrackElement *child);

/* Start, in-point and duration of a clip just made from an asset. */
gboolean _vok_clip_set_initial_times (VOKClip *clip, GstClockTime start, GstClockTime inpoint, GstClockTime duration,
    GError **error);

/* A child's in-point, max-duration, active flag and internal content, set
 * by the content rules over the clip and its other children; FALSE, with
 * nothing changed, when refused. */
gboolean _vok_clip_set_child_inpoint (VOKClip *clip, VOKTrackElement *child, GstClockTime inpoint);
gboolean _vok_clip_set_child_max_duration (VOKClip *clip, VOKTrackElement *child, GstClockTime max_duration);
gboolean _vok_clip_set_child_active (VOKClip *clip, VOKTrackElement *child, gboolean active);
gboolean _vok_clip_set_child_internal_source (VOKClip *clip, VOKTrackElement *child, gboolean internal);
/* A time effect's new rate; @error set when the limit it leads to would cut
 * the clip into an invalid overlap. */
gboolean _vok_clip_set_child_rate (VOKClip *clip, VOKTrackElement *child, gdouble rate, GError **error);

/* Whether the timeline's model holds the clip: its children then enter and
 * leave tracks by plans of it (_vok_clip_move_child_to_track: @track NULL
 * for leaving), which the applier writes; refused, with @error set when
 * the refusal has a code, where a source would break the overlap rule or
 * the duration limit a child brings would cut the clip into an invalid
 * overlap.  _vok_clip_child_may_enter_track asks without changing
 * anything (TRUE for a clip not held).  A clip not held follows its
 * children into and out of tracks with _vok_clip_child_track_changed. */
gboolean _vok_clip_plans_tracks (VOKClip *clip);
gboolean _vok_clip_move_child_to_track (VOKClip *clip, VOKTrackElement *child, VOKTrack *track, GError **error);
gboolean _vok_clip_child_may_enter_track (VOKClip *clip, VOKTrackElement *child, VOKTrack *track, GError **error);
void _vok_clip_child_track_changed (VOKClip *clip, VOKTrackElement *child);

/* The content the clip's asset gives its new core children, and the clip's
 * own max-duration until it has some. */
void _vok_clip_set_asset_max_duration (VOKClip *clip, GstClockTime max_duration);
void _vok_clip_notify_duration_limit (VOKClip *clip);
/* The frame rate of the clip's source, for an asset without one of its own. */
void _vok_clip_set_source_framerate (VOKClip *clip, gint fps_n, gint fps_d);
/* The stretch [@start, @end] of its content that @child plays while the
 * clip lasts: from its in-point for the clip's duration times the rates of
 * the active time effects above it.  FALSE, leaving both, while the child
 * plays nothing: in no track, or while the clip is being placed. */
gboolean _vok_clip_child_used_content (VOKClip *clip, VOKTrackElement *child, GstClockTime *start, GstClockTime *end);

/* Whether a change of @owner's @pspec, relayed as the clip's "deep-notify",
 * is a setting for a clip keeping its children's settings to take as its
 * own: made on an element of the type named @kind, not a bound curve's
 * value as the element plays. */
gboolean _vok_clip_is_child_setting (GObject *owner, GParamSpec *pspec, const gchar *kind);

G_END_DECLS

#ifdef __cplusplus
#include "vok-timeline-applier-private.h"
#include "core/priorities.h"

#include <optional>

/* Puts an applied plan's times on the clip and its children, without
 * checks or notification: each changed value goes to @notices, and the
 * engine objects are left to the applier.  @content, the clip in the model,
 * is given when the plan changes what the children hold, to write that too. */
/* The clip's place in the stacking order of the layer holding it, kept by
 * that layer so that a move finds it without a search; empty while the clip
 * is in no layer's order. */
std::optional<vok::core::ClipStack::Handle> &_vok_clip_stack_place (VOKClip *clip);

void _vok_clip_write_times (VOKClip *clip, const vok::core::ElementChange &change, const vok::core::Element *content,
    VOKNotices &notices);

/* Each child's bound curves keep to the content it plays in @element, the
 * clip in the model, once the plan is applied. */
void _vok_clip_keep_curves (VOKClip *clip, const vok::core::Element &element, VOKNotices &notices);

/* Whether the clip counts in its timeline's model: in a layer of its
 * timeline and not an automatic transition, which follows from the model
 * instead. */
gboolean _vok_clip_is_held (VOKClip *clip);

/* The clip as its objects hold it (times, layer, sources in tracks, group,
 * the children's content): what the model takes when the clip enters it,
 * and the base of a candidate checked before it does. */
vok::core::Element _vok_clip_describe (VOKClip *clip);
#endif

#endif /* VOK_CLIP_PRIVATE_H */
