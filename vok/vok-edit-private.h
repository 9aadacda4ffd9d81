/* The edits of timeline elements: planned over the timeline's edit model,
 * checked, then applied to the objects.  C++ only. */
#ifndef VOK_EDIT_PRIVATE_H
#define VOK_EDIT_PRIVATE_H

#include "vok-clip.h"
#include "vok-meta-container.h"
#include "vok-timeline-element.h"
#include "core/edit-planner.h"

/* Edits @element (a clip, a group, or the clip of a track element) in its
 * timeline, snapping within the timeline's "snapping-distance" when @snap
 * (the edit calls; the plain setters do not snap).  A refused edit changes
 * nothing, emits nothing, returns FALSE and sets @error when the refusal
 * has a VOKError code. */
gboolean _vok_edit (VOKTimelineElement *element, gint64 new_layer_priority, VOKEditMode mode, VOKEdge edge,
    guint64 position, gboolean snap, GError **error);

/* Applies a plan of @element's timeline through its applier, or reports
 * the refusal (naming the clip it hit) and returns FALSE; the setters'
 * plans come here as the edits' do. */
gboolean _vok_edit_apply (VOKTimelineElement *element, const vok::core::PlanResult &result, GError **error);

/* The marker lists stored in @container changed, or which lists it stores:
 * when it is a child of a clip in a timeline, the clip's snap points are
 * read again before the next snapping edit. */
void _vok_edit_markers_changed (VOKMetaContainer *container);

/* Reads the clip's snap points into its timeline's model now; nothing for
 * a clip the model does not hold. */
void _vok_edit_read_snap_points (VOKClip *clip);

/* @child joined or left @clip: the clip's snap points are read again
 * before the next snapping edit when the child holds snappable markers. */
void _vok_edit_child_markers_changed (VOKClip *clip, VOKTimelineElement *child);

#endif /* VOK_EDIT_PRIVATE_H */
