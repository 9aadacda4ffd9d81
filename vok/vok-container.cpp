/* VOKContainer: a timeline element that holds other timeline elements.
 *
 * The container owns one reference to each child and keeps its children
 * sorted by priority.  Adding and removing first ask the class whether the
 * change is allowed, so that a refusal changes nothing; afterwards the class
 * does its bookkeeping and "child-added" / "child-removed" are emitted.  A
 * child being removed is kept alive until "child-removed" has been handled.
 */
#include "vok-container.h"
#include "vok-container-private.h"
#include "vok-timeline-element-private.h"
#include "vok-timeline-applier-private.h"

GST_DEBUG_CATEGORY_STATIC (vok_container_debug);
#define GST_CAT_DEFAULT vok_container_debug

enum {
  SIGNAL_CHILD_ADDED,
  SIGNAL_CHILD_REMOVED,
  N_SIGNALS
};

static guint signals[N_SIGNALS];

enum {
  PROP_0,
  PROP_HEIGHT,
  N_PROPERTIES
};

static GParamSpec *properties[N_PROPERTIES];

G_DEFINE_ABSTRACT_TYPE_WITH_CODE (VOKContainer, vok_container, VOK_TYPE_TIMELINE_ELEMENT,
    GST_DEBUG_CATEGORY_INIT (vok_container_debug, "vokcontainer", 0, "vok containers"));

static gint
compare_priority (gconstpointer a, gconstpointer b)
{
  guint32 pa = VOK_TIMELINE_ELEMENT_PRIORITY (a), pb = VOK_TIMELINE_ELEMENT_PRIORITY (b);
  return pa < pb ? -1 : pa > pb;
}

void
_vok_container_move_child (VOKContainer *container, VOKTimelineElement *child, gint position)
{
  container->children = g_list_remove (container->children, child);
  container->children = g_list_insert (container->children, child, position);
}

void
_vok_container_release_child (VOKContainer *container, VOKTimelineElement *child)
{
  container->children = g_list_remove (container->children, child);
  _vok_timeline_element_write_parent (child, NULL);
  g_object_unref (child);
}

void
_vok_container_adopt_child (VOKContainer *container, VOKTimelineElement *child, gint position)
{
  container->children = g_list_insert (container->children, g_object_ref (child), position);
  _vok_timeline_element_write_parent (child, VOK_TIMELINE_ELEMENT (container));
}

void
_vok_container_write_membership (VOKContainer *from, VOKContainer *to, VOKTimelineElement *element)
{
  if (from == to)
    return;
  if (from)
    from->children = g_list_remove (from->children, element);
  if (to && !g_list_find (to->children, element))
    to->children = g_list_insert_sorted (to->children, element, compare_priority);
  _vok_timeline_element_write_parent (element, VOK_TIMELINE_ELEMENT (to));
}

void
_vok_container_set_height (VOKContainer *container, guint32 height)
{
  if (container->height == height)
    return;
  container->height = height;
  if (VOKNotices *held = _vok_notices_held ())
    held->property (G_OBJECT (container), properties[PROP_HEIGHT]);
  else
    g_object_notify_by_pspec (G_OBJECT (container), properties[PROP_HEIGHT]);
}

static void
vok_container_get_property (GObject *object, guint property_id, GValue *value, GParamSpec *pspec)
{
  switch (property_id) {
    case PROP_HEIGHT:
      g_value_set_uint (value, VOK_CONTAINER (object)->height);
      break;
    default:
      G_OBJECT_WARN_INVALID_PROPERTY_ID (object, property_id, pspec);
  }
}

static gboolean
default_add_child (VOKContainer *container, VOKTimelineElement *element)
{
  return TRUE;
}

static gboolean
default_remove_child (VOKContainer *container, VOKTimelineElement *element)
{
  return TRUE;
}

static void
default_child_bookkeeping (VOKContainer *container, VOKTimelineElement *element)
{
}

static gboolean
plans_membership (VOKContainer *container, VOKTimelineElement *element)
{
  VOKContainerClass *klass = VOK_CONTAINER_GET_CLASS (container);
  return klass->plans_membership && klass->plans_membership (container, element);
}

/* The union of the children's children properties. */
static GParamSpec **
list_children_properties (VOKTimelineElement *self, guint *n_properties)
{
  GPtrArray *all = g_ptr_array_new ();

  for (GList *l = VOK_CONTAINER_CHILDREN (self); l; l = l->next) {
    guint n = 0;
    GParamSpec **pspecs = vok_timeline_element_list_children_properties (VOK_TIMELINE_ELEMENT (l->data), &n);
    for (guint i = 0; i < n; i++)
      g_ptr_array_add (all, pspecs[i]);
    g_free (pspecs);
  }
  *n_properties = all->len;
  return (GParamSpec **) g_ptr_array_free (all, FALSE);
}

static gboolean
lookup_child (VOKTimelineElement *self, const gchar *prop_name, GObject **child, GParamSpec **pspec)
{
  for (GList *l = VOK_CONTAINER_CHILDREN (self); l; l = l->next)
    if (vok_timeline_element_lookup_child (VOK_TIMELINE_ELEMENT (l->data), prop_name, child, pspec))
      return TRUE;
  return FALSE;
}

static void
vok_container_dispose (GObject *object)
{
  VOKContainer *self = VOK_CONTAINER (object);

  while (self->children) {
    VOKTimelineElement *child = VOK_TIMELINE_ELEMENT (self->children->data);
    self->children = g_list_delete_link (self->children, self->children);
    _vok_timeline_element_write_parent (child, NULL);
    g_object_unref (child);
  }
  G_OBJECT_CLASS (vok_container_parent_class)->dispose (object);
}

static void
vok_container_class_init (VOKContainerClass *klass)
{
  GObjectClass *object_class = G_OBJECT_CLASS (klass);
  VOKTimelineElementClass *element_class = VOK_TIMELINE_ELEMENT_CLASS (klass);

  object_class->get_property = vok_container_get_property;
  object_class->dispose = vok_container_dispose;
  element_class->list_children_properties = list_children_properties;
  element_class->lookup_child = lookup_child;
  klass->add_child = default_add_child;
  klass->remove_child = default_remove_child;
  klass->child_was_added = default_child_bookkeeping;
  klass->child_was_removed = default_child_bookkeeping;

  /**
   * VOKContainer::child-added:
   * @container: the container
   * @element: the child that was added
   *
   * Emitted once @element has become a child of @container.
   */
  signals[SIGNAL_CHILD_ADDED] = g_signal_new ("child-added", G_TYPE_FROM_CLASS (klass), G_SIGNAL_RUN_FIRST,
      G_STRUCT_OFFSET (VOKContainerClass, child_added), NULL, NULL, NULL, G_TYPE_NONE, 1, VOK_TYPE_TIMELINE_ELEMENT);
  /**
   * VOKContainer::child-removed:
   * @container: the container
   * @element: the child that was removed, still alive during the emission
   *
   * Emitted once @element is no longer a child of @container.
   */
  signals[SIGNAL_CHILD_REMOVED] = g_signal_new ("child-removed", G_TYPE_FROM_CLASS (klass), G_SIGNAL_RUN_FIRST,
      G_STRUCT_OFFSET (VOKContainerClass, child_removed), NULL, NULL, NULL, G_TYPE_NONE, 1, VOK_TYPE_TIMELINE_ELEMENT);

  /**
   * VOKContainer:height:
   * The number of priority levels the container's content spans.
   */
  properties[PROP_HEIGHT] = g_param_spec_uint ("height", "Height", "Priority levels the content spans", 0, G_MAXUINT32,
      0, (GParamFlags) (G_PARAM_READABLE | G_PARAM_STATIC_STRINGS | G_PARAM_EXPLICIT_NOTIFY));
  g_object_class_install_properties (object_class, N_PROPERTIES, properties);
}

static void
vok_container_init (VOKContainer *self)
{
}

/**
 * vok_container_add:
 * @container: a #VOKContainer
 * @child: (transfer floating): the new child; the container sinks a floating
 *   reference and keeps one
 *
 * Returns: TRUE when added, after "child-added"; FALSE, dropping the
 * reference it took, when the child has a parent or the container refuses it.
 */
gboolean
vok_container_add (VOKContainer *container, VOKTimelineElement *child)
{
  g_return_val_if_fail (VOK_IS_CONTAINER (container), FALSE);
  g_return_val_if_fail (VOK_IS_TIMELINE_ELEMENT (child), FALSE);

  g_object_ref_sink (child);
  if (child->parent || child == VOK_TIMELINE_ELEMENT (container) ||
      !VOK_CONTAINER_GET_CLASS (container)->add_child (container, child)) {
    GST_INFO_OBJECT (container, "refusing child %s", child->name);
    g_object_unref (child);
    return FALSE;
  }

  /* The class's bookkeeping (the child's times, a group's extent) comes
   * before "parent" is told, so that a handler sees the whole change. */
  if (plans_membership (container, child)) {
    VOK_CONTAINER_GET_CLASS (container)->child_was_added (container, child);
  } else {
    container->children = g_list_insert_sorted (container->children, child, compare_priority);
    _vok_timeline_element_store_parent (child, VOK_TIMELINE_ELEMENT (container));
    VOK_CONTAINER_GET_CLASS (container)->child_was_added (container, child);
    _vok_timeline_element_notify_parent (child);
  }
  g_signal_emit (container, signals[SIGNAL_CHILD_ADDED], 0, child);
  return TRUE;
}

/**
 * vok_container_remove:
 * @container: a #VOKContainer
 * @child: (transfer none): a child of the container
 *
 * The container drops its reference after "child-removed".
 *
 * Returns: TRUE when removed; FALSE when @child is not a child or the
 * container refuses.
 */
gboolean
vok_container_remove (VOKContainer *container, VOKTimelineElement *child)
{
  g_return_val_if_fail (VOK_IS_CONTAINER (container), FALSE);
  g_return_val_if_fail (VOK_IS_TIMELINE_ELEMENT (child), FALSE);

  if (!g_list_find (container->children, child) ||
      !VOK_CONTAINER_GET_CLASS (container)->remove_child (container, child))
    return FALSE;

  /* The list's reference keeps the child alive through the signal. */
  if (plans_membership (container, child)) {
    VOK_CONTAINER_GET_CLASS (container)->child_was_removed (container, child);
  } else {
    container->children = g_list_remove (container->children, child);
    _vok_timeline_element_store_parent (child, NULL);
    VOK_CONTAINER_GET_CLASS (container)->child_was_removed (container, child);
    _vok_timeline_element_notify_parent (child);
  }
  g_signal_emit (container, signals[SIGNAL_CHILD_REMOVED], 0, child);
  g_object_unref (child);
  return TRUE;
}

/**
 * vok_container_get_children:
 * @container: a #VOKContainer
 * @recursive: whether the children's children follow each child
 *
 * Returns: (transfer full) (element-type VOKTimelineElement): the children,
 * each with a new reference.
 */
GList *
vok_container_get_children (VOKContainer *container, gboolean recursive)
{
  g_return_val_if_fail (VOK_IS_CONTAINER (container), NULL);

  GList *result = NULL;
  for (GList *l = container->children; l; l = l->next) {
    result = g_list_append (result, g_object_ref (l->data));
    if (recursive && VOK_IS_CONTAINER (l->data))
      result = g_list_concat (result, vok_container_get_children (VOK_CONTAINER (l->data), TRUE));
  }
  return result;
}

/**
 * vok_container_edit:
 * @container: a #VOKContainer
 * @layers: (element-type VOKLayer) (nullable) (transfer none): ignored; edits
 *   find their layers by priority
 * @new_layer_priority: the layer priority to move to, or -1 to keep the layers
 * @mode: the edit mode
 * @edge: the edge that moves, or VOK_EDGE_NONE for a move
 * @position: the new position of the edge or of the start
 *
 * vok_timeline_element_edit() of the container.
 *
 * Returns: TRUE when the edit is taken.
 */
gboolean
vok_container_edit (VOKContainer *container, GList *layers, gint new_layer_priority, VOKEditMode mode, VOKEdge edge,
    guint64 position)
{
  g_return_val_if_fail (VOK_IS_CONTAINER (container), FALSE);
  return vok_timeline_element_edit (VOK_TIMELINE_ELEMENT (container), layers, new_layer_priority, mode, edge, position);
}

/**
 * vok_container_group:
 * @containers: (element-type VOKContainer): clips and groups of one timeline
 *
 * Clips of one asset in one layer with equal times and their content in
 * different tracks become one clip again.
 *
 * Returns: (transfer none): that clip, or a new group of @containers held
 * by their timeline; NULL when they cannot be grouped.
 */
VOKContainer *
vok_container_group (GList *containers)
{
  g_return_val_if_fail (containers != NULL, NULL);
  if (!VOK_IS_CONTAINER (containers->data)) {
    GST_INFO ("only containers can be grouped");
    return NULL;
  }
  VOKContainerClass *klass = VOK_CONTAINER_GET_CLASS (containers->data);
  return klass->group ? klass->group (containers) : NULL;
}

/**
 * vok_container_ungroup:
 * @container: a group, or a clip
 * @recursive: unused: only @container itself is taken apart
 *
 * Returns: (transfer full) (element-type VOKTimelineElement): a group's
 * direct children, or one clip per track type of a clip's content, the
 * clip itself first.
 */
GList *
vok_container_ungroup (VOKContainer *container, gboolean recursive)
{
  g_return_val_if_fail (VOK_IS_CONTAINER (container), NULL);
  VOKContainerClass *klass = VOK_CONTAINER_GET_CLASS (container);
  return klass->ungroup ? klass->ungroup (container, recursive) : NULL;
}
