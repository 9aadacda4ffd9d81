/* Internal interface of VOKTimeline. */
#ifndef VOK_TIMELINE_PRIVATE_H
#define VOK_TIMELINE_PRIVATE_H

#include "vok-timeline.h"
#include "vok-group.h"

#include <cstdint>
#include <vector>

G_BEGIN_DECLS

/* The timeline keeps one reference to each element it holds (the clips of
 * its layers, the elements of its tracks, its groups); the element's
 * timeline writer keeps the set. */
void _vok_timeline_add_element (VOKTimeline *timeline, VOKTimelineElement *element);
void _vok_timeline_remove_element (VOKTimeline *timeline, VOKTimelineElement *element);

/* The tracks @object of @clip goes to: those a "select-tracks-for-object"
 * handler names, or @defaults when no handler is connected.  A new list
 * of borrowed tracks of the timeline. */
GList *_vok_timeline_select_tracks (VOKTimeline *timeline, VOKClip *clip, VOKTrackElement *object, GList *defaults);

/* Whether a "select-tracks-for-object" handler chooses the tracks. */
gboolean _vok_timeline_has_track_selector (VOKTimeline *timeline);

/* Tracks of the timeline carrying @type, in the order added; a new list of
 * borrowed tracks. */
GList *_vok_timeline_tracks_of_type (VOKTimeline *timeline, VOKTrackType type);

/* The groups made of the timeline's elements; the timeline holds each
 * twice, in its group list and among its elements. */
void _vok_timeline_add_group (VOKTimeline *timeline, VOKGroup *group);
void _vok_timeline_remove_group (VOKTimeline *timeline, VOKGroup *group);

/* The "snapping-distance" edits of the timeline's elements snap within. */
GstClockTime _vok_timeline_get_snapping_distance (VOKTimeline *timeline);

/* Keeps the layers sorted after a layer's priority changed. */
void _vok_timeline_resort_layers (VOKTimeline *timeline);

G_END_DECLS

/* New layers at @priorities, ascending, none of them taken yet; linear in
 * the number of layers.  Nothing is told: the caller announces each. */
std::vector<VOKLayer *> _vok_timeline_add_new_layers (VOKTimeline *timeline,
    const std::vector<std::uint32_t> &priorities);

/* "layer-added" for a layer the timeline took without telling. */
void _vok_timeline_announce_layer (VOKTimeline *timeline, VOKLayer *layer);

#endif /* VOK_TIMELINE_PRIVATE_H */
