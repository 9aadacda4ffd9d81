/* Internal interface of VOKGroup. */
#ifndef VOK_GROUP_PRIVATE_H
#define VOK_GROUP_PRIVATE_H

#include "vok-group.h"

G_BEGIN_DECLS

/* Recomputes the group's extent, height and priority from its members, and
 * those of the groups above it, notifying what changed. */
void _vok_group_refresh (VOKGroup *group);

/* Refreshes @element's group, if it has one. */
void _vok_group_refresh_parent_of (VOKTimelineElement *element);

/* A new group of @elements (clips and groups of one timeline), held by the
 * timeline; NULL when one of them cannot join it. */
VOKGroup *_vok_group_gather (GList *elements);

/* Takes @group's direct children out of it and the group out of its
 * timeline; the children, with a reference each. */
GList *_vok_group_dissolve (VOKGroup *group);

G_END_DECLS

#ifdef __cplusplus
#include "vok-timeline-applier-private.h"
#include "core/group-extent.h"

/* Puts an applied plan's extent on the group; each changed time goes to
 * @notices. */
void _vok_group_write_extent (VOKGroup *group, const vok::core::GroupExtent &extent, VOKNotices &notices);
#endif

#endif /* VOK_GROUP_PRIVATE_H */
