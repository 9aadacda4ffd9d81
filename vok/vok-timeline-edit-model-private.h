/* The timeline's edit model: the plain picture of its layers, clips and
 * sources that the overlap rule and the edit planner work on.
 *
 * The library keeps it in sync through these calls; every change that can
 * break the overlap rule is checked with the _check_ calls before anything
 * is applied.  Ids are the objects' addresses, so that a plan's ids map back
 * to objects with _vok_edit_model_object.  C++ only. */
#ifndef VOK_TIMELINE_EDIT_MODEL_PRIVATE_H
#define VOK_TIMELINE_EDIT_MODEL_PRIVATE_H

#include "vok-clip.h"
#include "vok-layer.h"
#include "vok-timeline.h"
#include "vok-track.h"
#include "core/edit-model.h"

#include <vector>

vok::core::ElementId _vok_edit_model_id (gconstpointer object);
gpointer _vok_edit_model_object (vok::core::ElementId id);

/* The timeline's model; created with the timeline. */
vok::core::EditModel &_vok_timeline_get_edit_model (VOKTimeline *timeline);

/* Layers entering, changing priority in and leaving a timeline. */
void _vok_edit_model_add_layer (VOKTimeline *timeline, VOKLayer *layer);
void _vok_edit_model_update_layer (VOKLayer *layer);
void _vok_edit_model_remove_layer (VOKTimeline *timeline, VOKLayer *layer);

/* Whether the clip counts: in a layer of its timeline and not an automatic
 * transition, which follows from the model instead. */
gboolean _vok_edit_model_holds (VOKClip *clip);

/* The clip as the model sees it now: times, layer and the tracks of its
 * sources. */
vok::core::Element _vok_edit_model_describe (VOKClip *clip);

/* Adds or refreshes the clip after any change of its times, layer or
 * sources, with its automatic transitions; does nothing for a clip the
 * model does not hold.  Removing drops its transitions too. */
void _vok_edit_model_sync_clip (VOKClip *clip);
void _vok_edit_model_remove_clip (VOKTimeline *timeline, VOKClip *clip);

/* Checks of the overlap rule; FALSE with VOK_ERROR_INVALID_OVERLAP_IN_TRACK
 * when @candidate (a described clip with some values changed) would break it. */
gboolean _vok_edit_model_check (VOKTimeline *timeline, const vok::core::Element &candidate, GError **error);

/* Would the clip, at its current times, break the rule with a source of
 * its in @track?  TRUE for a clip the model does not hold. */
gboolean _vok_edit_model_check_source (VOKClip *clip, VOKTrack *track, GError **error);

/* Would @layer of @timeline take the clip with its sources in @tracks? */
gboolean _vok_edit_model_check_join (VOKTimeline *timeline, VOKClip *clip, VOKLayer *layer,
                                     const std::vector<vok::core::TrackId> &tracks, GError **error);

#endif /* VOK_TIMELINE_EDIT_MODEL_PRIVATE_H */
