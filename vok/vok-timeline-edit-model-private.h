/* The timeline's edit model: the plain picture of its layers, clips and
 * sources that the overlap rule and the edit planner work on, and the truth
 * for times and layers.
 *
 * Placements, group and track membership change only by plans applied
 * with _vok_timeline_apply; what enters and leaves the model is announced
 * through these calls, each object describing itself, and a change that
 * can break the overlap rule outside a plan is checked with
 * _vok_edit_model_check before anything is applied.  Ids are the objects'
 * addresses, so that a plan's ids map back to objects with
 * _vok_edit_model_object.  C++ only. */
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

/* Layers entering and leaving a timeline; a layer changes priority by a
 * plan (plan_layer_priorities). */
void _vok_edit_model_add_layer (VOKTimeline *timeline, VOKLayer *layer);
void _vok_edit_model_remove_layer (VOKTimeline *timeline, VOKLayer *layer);

/* A clip joining a layer of the timeline enters the model as @element
 * describes it, and gets its automatic transitions; removing drops both. */
void _vok_edit_model_enter_clip (VOKClip *clip, const vok::core::Element &element);
void _vok_edit_model_remove_clip (VOKTimeline *timeline, VOKClip *clip);

/* Checks of the overlap rule; FALSE with VOK_ERROR_INVALID_OVERLAP_IN_TRACK
 * when @candidate (a described clip with some values changed) would break it. */
gboolean _vok_edit_model_check (VOKTimeline *timeline, const vok::core::Element &candidate, GError **error);

#endif /* VOK_TIMELINE_EDIT_MODEL_PRIVATE_H */
