/* vok: a timeline element that holds other timeline elements. */
#ifndef VOK_CONTAINER_H
#define VOK_CONTAINER_H

#include <vok/vok-timeline-element.h>

G_BEGIN_DECLS

#define VOK_TYPE_CONTAINER (vok_container_get_type ())
#define VOK_CONTAINER(o) (G_TYPE_CHECK_INSTANCE_CAST ((o), VOK_TYPE_CONTAINER, VOKContainer))
#define VOK_CONTAINER_CLASS(k) (G_TYPE_CHECK_CLASS_CAST ((k), VOK_TYPE_CONTAINER, VOKContainerClass))
#define VOK_IS_CONTAINER(o) (G_TYPE_CHECK_INSTANCE_TYPE ((o), VOK_TYPE_CONTAINER))
#define VOK_CONTAINER_GET_CLASS(o) (G_TYPE_INSTANCE_GET_CLASS ((o), VOK_TYPE_CONTAINER, VOKContainerClass))

#define VOK_CONTAINER_CHILDREN(c) (((VOKContainer *) (c))->children)
#define VOK_CONTAINER_HEIGHT(c) (((VOKContainer *) (c))->height)

typedef struct _VOKContainer VOKContainer;
typedef struct _VOKContainerClass VOKContainerClass;
typedef struct _VOKContainerPrivate VOKContainerPrivate;

struct _VOKContainer {
  VOKTimelineElement parent_instance;

  /*< public >*/
  GList *children; /* VOKTimelineElement, sorted by priority; owned */
  guint32 height;  /* priority span the container's content takes */

  /*< private >*/
  VOKContainerPrivate *priv;
};

/**
 * VOKContainerClass:
 * @child_added: default handler of "child-added".
 * @child_removed: default handler of "child-removed".
 * @add_child: accept or refuse @element before it becomes a child.
 * @remove_child: accept or refuse the removal of @element.
 * @child_was_added, @child_was_removed: bookkeeping after the change.
 * @ungroup: what vok_container_ungroup() returns, with a reference each.
 * @plans_membership: whether @element joining or leaving the container is a
 *   plan of its timeline, whose applier then writes the children and the
 *   parent; the bookkeeping makes the plan.  %NULL, the default, has the
 *   container write them before the bookkeeping.
 * @group: what vok_container_group() makes of @containers, the first of
 *   which is of this class; %NULL when they cannot be grouped.
 */
struct _VOKContainerClass {
  VOKTimelineElementClass parent_class;

  void (*child_added) (VOKContainer *container, VOKTimelineElement *element);
  void (*child_removed) (VOKContainer *container, VOKTimelineElement *element);
  gboolean (*add_child) (VOKContainer *container, VOKTimelineElement *element);
  gboolean (*remove_child) (VOKContainer *container, VOKTimelineElement *element);
  void (*child_was_added) (VOKContainer *container, VOKTimelineElement *element);
  void (*child_was_removed) (VOKContainer *container, VOKTimelineElement *element);
  GList *(*ungroup) (VOKContainer *container, gboolean recursive);
  gboolean (*plans_membership) (VOKContainer *container, VOKTimelineElement *element);
  VOKContainer *(*group) (GList *containers);

  gpointer _vok_reserved[5];
};

GType vok_container_get_type (void);

gboolean vok_container_add (VOKContainer *container, VOKTimelineElement *child);
gboolean vok_container_remove (VOKContainer *container, VOKTimelineElement *child);
GList *vok_container_get_children (VOKContainer *container, gboolean recursive);
VOKContainer *vok_container_group (GList *containers);
GList *vok_container_ungroup (VOKContainer *container, gboolean recursive);
gboolean vok_container_edit (VOKContainer *container, GList *layers, gint new_layer_priority, VOKEditMode mode,
    VOKEdge edge, guint64 position);

G_DEFINE_AUTOPTR_CLEANUP_FUNC (VOKContainer, g_object_unref)

G_END_DECLS

#endif /* VOK_CONTAINER_H */
