/* Internal interface of VOKContainer. */
#ifndef VOK_CONTAINER_PRIVATE_H
#define VOK_CONTAINER_PRIVATE_H

#include "vok-container.h"

G_BEGIN_DECLS

/* Puts @child at @position among the other children (-1: the end),
 * without signals; the list stays the container's to keep sorted. */
void _vok_container_move_child (VOKContainer *container, VOKTimelineElement *child, gint position);

/* A child changing container whole, as a clip's content when clips are
 * merged or split: released, it leaves the children without the class's
 * bookkeeping (it keeps its track) and loses the list's reference; adopted,
 * it takes a new one at @position (-1: the end).  No signals. */
void _vok_container_release_child (VOKContainer *container, VOKTimelineElement *child);
void _vok_container_adopt_child (VOKContainer *container, VOKTimelineElement *child, gint position);

/* A member leaving @from and joining @to (either NULL), as the applier
 * writes a plan's memberships: the children lists and the member's parent,
 * "parent" told with the plan.  The references stay with the public add
 * and remove, which hold them across the plan. */
void _vok_container_write_membership (VOKContainer *from, VOKContainer *to, VOKTimelineElement *element);

/* Sets the container's height, notifying "height" when it changes. */
void _vok_container_set_height (VOKContainer *container, guint32 height);

G_END_DECLS

#endif /* VOK_CONTAINER_PRIVATE_H */
