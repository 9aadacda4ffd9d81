/* Internal interface of VOKContainer. */
#ifndef VOK_CONTAINER_PRIVATE_H
#define VOK_CONTAINER_PRIVATE_H

#include "vok-container.h"

G_BEGIN_DECLS

/* Puts @child at @position among the other children (-1: the end),
 * without signals; the list stays the container's to keep sorted. */
void _vok_container_move_child (VOKContainer *container, VOKTimelineElement *child, gint position);

/* Sets the container's height, notifying "height" when it changes. */
void _vok_container_set_height (VOKContainer *container, guint32 height);

G_END_DECLS

#endif /* VOK_CONTAINER_PRIVATE_H */
