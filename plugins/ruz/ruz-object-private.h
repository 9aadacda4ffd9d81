/* Engine-internal access to the committed times of a ruz object. */
#ifndef RUZ_OBJECT_PRIVATE_H
#define RUZ_OBJECT_PRIVATE_H

#include "ruz-object.h"

G_BEGIN_DECLS

/* The times the composition plays by: those of the last commit. */
typedef struct {
  GstClockTime start;
  GstClockTime duration;
  GstClockTime inpoint;
  guint priority;
  gboolean active;
} RuzTimes;

void ruz_object_get_committed (RuzObject *object, RuzTimes *times);
gboolean ruz_object_is_expandable (RuzObject *object);

/* Counts the changes to any object's placement (committed times,
 * expandability, inputs), so that a composition may keep its children's
 * placements until one of them changes. */
guint ruz_object_placement_generation (void);
void ruz_object_placement_changed (void);

/* Gives the object a start and a duration at once, pending and committed
 * alike: a composition's extent, an expandable child's stretch. */
void ruz_object_set_extent (RuzObject *object, GstClockTime start, GstClockTime duration);

/* Composition time <-> the object's own time (start maps to inpoint),
 * saturating at 0 and keeping GST_CLOCK_TIME_NONE. */
GstClockTime ruz_object_to_internal (RuzObject *object, GstClockTime time);
GstClockTime ruz_object_to_composition (RuzObject *object, GstClockTime time);

/* Commits the outermost ruz objects nested anywhere inside @bin, each with
 * what it holds. */
void ruz_object_commit_nested (GstBin *bin);

G_END_DECLS

#endif /* RUZ_OBJECT_PRIVATE_H */
