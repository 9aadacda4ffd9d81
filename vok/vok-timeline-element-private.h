/* Internal interface of VOKTimelineElement shared with its subclasses. */
#ifndef VOK_TIMELINE_ELEMENT_PRIVATE_H
#define VOK_TIMELINE_ELEMENT_PRIVATE_H

#include "vok-timeline-element.h"

G_BEGIN_DECLS

/* The time values a plan can change. */
typedef enum {
  VOK_TIME_START,
  VOK_TIME_INPOINT,
  VOK_TIME_DURATION,
  VOK_TIME_MAX_DURATION,
} VOKTimeField;

/* Writes one value without notifying; returns whether it changed.  _write_
 * runs the class's placement_changed at once (track elements mirror the
 * value onto their engine object), _store_ leaves that to the caller, as
 * the applier does once per element after a whole plan. */
gboolean _vok_timeline_element_write_time (VOKTimelineElement *self, VOKTimeField field, GstClockTime value);
gboolean _vok_timeline_element_store_time (VOKTimelineElement *self, VOKTimeField field, GstClockTime value);
void _vok_timeline_element_placement_changed (VOKTimelineElement *self);
void _vok_timeline_element_notify_time (VOKTimelineElement *self, VOKTimeField field);
/* Starts fetching the element's fields into the cache, for a caller that
 * will write or tell them shortly. */
void _vok_timeline_element_fetch (gconstpointer self);

/* Sets the priority field and notifies when it changed. */
void _vok_timeline_element_write_priority (VOKTimelineElement *self, guint32 priority);

/* Links without the checks of the public setters; "parent" is told with
 * the plan being applied, if any.  _store_parent only links, returning
 * whether the parent changed, so that a container tells "parent" once the
 * whole change is made; _notify_parent tells it. */
void _vok_timeline_element_write_parent (VOKTimelineElement *self, VOKTimelineElement *parent);
gboolean _vok_timeline_element_store_parent (VOKTimelineElement *self, VOKTimelineElement *parent);
void _vok_timeline_element_notify_parent (VOKTimelineElement *self);
void _vok_timeline_element_write_timeline (VOKTimelineElement *self, VOKTimeline *timeline);

/* Forgets every automatic name handed out, for a fresh vok_init. */
void _vok_timeline_element_reset_names (void);

G_END_DECLS

#endif /* VOK_TIMELINE_ELEMENT_PRIVATE_H */
