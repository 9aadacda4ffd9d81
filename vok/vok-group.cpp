/* VOKGroup: a container that moves several clips and groups together.
 *
 * A group holds clips and other groups of one timeline.  Its extent follows
 * from its members: it starts with the earliest member and ends with the
 * latest, its in-point is 0, its height is the number of layers its clips
 * span and its priority, like its layer priority, the smallest layer
 * priority among them.  Moving a group, or the start of any member, moves
 * the whole outermost group; trimming a group trims the members at its
 * edges.  Every such change is an edit planned over the timeline's edit
 * model, where the group mirrors its membership, so a refused change
 * leaves every member as it was.
 *
 * A group belongs to the timeline of its first member, which sinks it and
 * holds it twice (its group list and its elements); the group owns its
 * children.
 */
#include "vok-group.h"
#include "vok-group-private.h"
#include "vok-container-private.h"
#include "vok-clip.h"
#include "vok-edit-private.h"
#include "vok-timeline-edit-model-private.h"
#include "vok-timeline-element-private.h"
#include "vok-timeline-private.h"
#include "vok-timeline-applier-private.h"
#include "core/group-extent.h"
#include "core/group-membership.h"

#include <new>
#include <optional>

GST_DEBUG_CATEGORY_STATIC (vok_group_debug);
#define GST_CAT_DEFAULT vok_group_debug

typedef struct {
  /* The membership plan add_child accepted, for child_was_added to apply:
   * what is applied is what was checked. */
  std::optional<vok::core::Plan> admitted;
} VOKGroupPrivate;

G_DEFINE_TYPE_WITH_CODE (VOKGroup, vok_group, VOK_TYPE_CONTAINER,
    G_ADD_PRIVATE (VOKGroup)
    GST_DEBUG_CATEGORY_INIT (vok_group_debug, "vokgroup", 0, "vok groups"));

static VOKGroupPrivate *
get_priv (VOKGroup *group)
{
  return (VOKGroupPrivate *) vok_group_get_instance_private (group);
}

/* Membership in the edit model. */

static vok::core::EditModel *
model_of (VOKGroup *group)
{
  VOKTimeline *timeline = VOK_TIMELINE_ELEMENT_TIMELINE (group);
  return timeline ? &_vok_timeline_get_edit_model (timeline) : NULL;
}

static vok::core::ElementId
id_of (gconstpointer object)
{
  return _vok_edit_model_id (object);
}

static std::vector<vok::core::ElementId>
ids_of (GList *elements)
{
  std::vector<vok::core::ElementId> ids;
  for (GList *l = elements; l; l = l->next)
    ids.push_back (id_of (l->data));
  return ids;
}

/* Members entering or leaving a group of the timeline are a plan: the model
 * takes the memberships, the applier writes the extents of the groups
 * above, and each change of them is told once. */
static void
apply (VOKGroup *group, const vok::core::Plan &plan)
{
  _vok_timeline_apply (VOK_TIMELINE_ELEMENT_TIMELINE (group), plan);
}

/* The group joins its members' timeline, which takes it over, and enters
 * the timeline's model, empty, then filled with its members. */
static void
join_timeline (VOKGroup *group, VOKTimeline *timeline)
{
  _vok_timeline_element_write_timeline (VOK_TIMELINE_ELEMENT (group), timeline);
  _vok_timeline_add_group (timeline, group);
  vok::core::Element element;
  element.id = id_of (group);
  element.kind = vok::core::ElementKind::Group;
  model_of (group)->add (element);
  apply (group, vok::core::plan_new_group (*model_of (group), element.id, ids_of (VOK_CONTAINER_CHILDREN (group))));
}

/* Extent. */

static void
widen (vok::core::GroupExtent &extent, VOKTimelineElement *element)
{
  if (VOK_IS_GROUP (element)) {
    for (GList *l = VOK_CONTAINER_CHILDREN (element); l; l = l->next)
      widen (extent, VOK_TIMELINE_ELEMENT (l->data));
    return;
  }
  guint32 layer = vok_timeline_element_get_layer_priority (element);
  extent.widen ({element->start, element->duration},
      layer == VOK_TIMELINE_ELEMENT_NO_LAYER_PRIORITY ? std::nullopt : std::optional<guint32> (layer));
}

void
_vok_group_write_extent (VOKGroup *group, const vok::core::GroupExtent &extent, VOKNotices &notices)
{
  VOKTimelineElement *self = VOK_TIMELINE_ELEMENT (group);
  vok::core::TimeRange range = extent.range ();
  const std::pair<VOKTimeField, GstClockTime> values[] = {{VOK_TIME_START, range.start}, {VOK_TIME_INPOINT, 0},
      {VOK_TIME_DURATION, range.duration}};

  for (const auto &[field, value] : values)
    if (_vok_timeline_element_store_time (self, field, value))
      notices.time (self, field);
  _vok_container_set_height (VOK_CONTAINER (group), extent.height ());
  if (extent.layer ())
    _vok_timeline_element_write_priority (self, *extent.layer ());
}

/* In a timeline the model knows the members; outside one only they do. */
static vok::core::GroupExtent
extent_of (VOKGroup *group)
{
  if (vok::core::EditModel *model = model_of (group))
    return model->extent_of (id_of (group));
  vok::core::GroupExtent extent;
  for (GList *l = VOK_CONTAINER_CHILDREN (group); l; l = l->next)
    widen (extent, VOK_TIMELINE_ELEMENT (l->data));
  return extent;
}

void
_vok_group_refresh (VOKGroup *group)
{
  _vok_notices_collect ([&] (VOKNotices &notices) {
    _vok_group_write_extent (group, extent_of (group), notices);
    _vok_group_refresh_parent_of (VOK_TIMELINE_ELEMENT (group));
  });
}

void
_vok_group_refresh_parent_of (VOKTimelineElement *element)
{
  if (VOK_IS_GROUP (element->parent))
    _vok_group_refresh (VOK_GROUP (element->parent));
}

/* Children. */

/* Whether @element holds the group, or is it: taking it in would close a
 * loop.  In a timeline the model's plan finds that; outside one only the
 * objects know their parents. */
static gboolean
holds_group (VOKGroup *group, VOKTimelineElement *element)
{
  auto parent_of = [] (VOKTimelineElement *e) { return e->parent; };
  return vok::core::lies_within (VOK_TIMELINE_ELEMENT (group), element, parent_of, (VOKTimelineElement *) NULL);
}

/* In a timeline the model plans the membership; the plan it accepts here
 * is the one child_was_added applies. */
static gboolean
add_child (VOKContainer *container, VOKTimelineElement *element)
{
  VOKGroup *group = VOK_GROUP (container);
  VOKTimeline *mine = VOK_TIMELINE_ELEMENT_TIMELINE (container), *theirs = element->timeline;

  if (!VOK_IS_CLIP (element) && !VOK_IS_GROUP (element))
    return FALSE;
  if (mine && theirs && mine != theirs)
    return FALSE;
  if (!mine)
    return !holds_group (group, element);
  vok::core::PlanResult result = vok::core::plan_membership (*model_of (group), {{id_of (element), id_of (group)}});
  if (!result.accepted ())
    return FALSE;
  get_priv (group)->admitted.emplace (std::move (result.plan));
  return TRUE;
}

static void
child_was_added (VOKContainer *container, VOKTimelineElement *element)
{
  VOKGroup *group = VOK_GROUP (container);
  VOKGroupPrivate *priv = get_priv (group);

  if (priv->admitted) {
    vok::core::Plan plan = std::move (*priv->admitted);
    priv->admitted.reset ();
    apply (group, plan);
  } else if (element->timeline && !VOK_TIMELINE_ELEMENT_TIMELINE (group))
    join_timeline (group, element->timeline);
  else
    _vok_group_refresh (group);
}

/* In a timeline the group's members are the model's: each joins and
 * leaves by a plan, which the applier writes. */
static gboolean
plans_membership (VOKContainer *container, VOKTimelineElement *element)
{
  vok::core::EditModel *model = model_of (VOK_GROUP (container));
  return model && model->find (id_of (element));
}

static void
child_was_removed (VOKContainer *container, VOKTimelineElement *element)
{
  VOKGroup *group = VOK_GROUP (container);

  if (vok::core::EditModel *model = model_of (group))
    apply (group, vok::core::plan_leaving_groups (*model, {id_of (element)}));
  else
    _vok_group_refresh (group);
}

/* Times: every change is an edit of the whole group. */

static gboolean
set_start (VOKTimelineElement *self, GstClockTime start)
{
  return _vok_edit (self, -1, VOK_EDIT_MODE_NORMAL, VOK_EDGE_NONE, start, FALSE, NULL);
}

static gboolean
set_duration (VOKTimelineElement *self, GstClockTime duration)
{
  return _vok_edit (self, -1, VOK_EDIT_MODE_TRIM, VOK_EDGE_END, self->start + duration, FALSE, NULL);
}

/* A group uses no content of its own. */
static gboolean
set_inpoint (VOKTimelineElement *self, GstClockTime inpoint)
{
  return inpoint == 0;
}

static gboolean
set_max_duration (VOKTimelineElement *self, GstClockTime max_duration)
{
  return !GST_CLOCK_TIME_IS_VALID (max_duration);
}

static guint32
get_layer_priority (VOKTimelineElement *self)
{
  return extent_of (VOK_GROUP (self)).layer ().value_or (VOK_TIMELINE_ELEMENT_NO_LAYER_PRIORITY);
}

static GList *
ungroup (VOKContainer *container, gboolean recursive)
{
  return _vok_group_dissolve (VOK_GROUP (container));
}

static VOKContainer *
group_containers (GList *containers)
{
  return VOK_CONTAINER (_vok_group_gather (containers));
}

static void
vok_group_finalize (GObject *object)
{
  get_priv (VOK_GROUP (object))->~VOKGroupPrivate ();
  G_OBJECT_CLASS (vok_group_parent_class)->finalize (object);
}

static void
vok_group_class_init (VOKGroupClass *klass)
{
  VOKTimelineElementClass *element_class = VOK_TIMELINE_ELEMENT_CLASS (klass);
  VOKContainerClass *container_class = VOK_CONTAINER_CLASS (klass);

  G_OBJECT_CLASS (klass)->finalize = vok_group_finalize;
  element_class->set_start = set_start;
  element_class->set_inpoint = set_inpoint;
  element_class->set_duration = set_duration;
  element_class->set_max_duration = set_max_duration;
  element_class->get_layer_priority = get_layer_priority;
  container_class->add_child = add_child;
  container_class->child_was_added = child_was_added;
  container_class->child_was_removed = child_was_removed;
  container_class->ungroup = ungroup;
  container_class->plans_membership = plans_membership;
  container_class->group = group_containers;
}

static void
vok_group_init (VOKGroup *self)
{
  new (get_priv (self)) VOKGroupPrivate ();
  VOK_CONTAINER_HEIGHT (self) = 0;
}

/**
 * vok_group_new:
 * Returns: (transfer floating): a new empty group.
 */
VOKGroup *
vok_group_new (void)
{
  return VOK_GROUP (g_object_new (VOK_TYPE_GROUP, NULL));
}

VOKGroup *
_vok_group_gather (GList *elements)
{
  VOKGroup *group = VOK_GROUP (g_object_ref_sink (vok_group_new ()));

  for (GList *l = elements; l; l = l->next) {
    if (!vok_container_add (VOK_CONTAINER (group), VOK_TIMELINE_ELEMENT (l->data))) {
      GST_INFO ("%s cannot join the group", VOK_TIMELINE_ELEMENT_NAME (l->data));
      g_list_free_full (_vok_group_dissolve (group), g_object_unref);
      g_object_unref (group);
      return NULL;
    }
  }
  /* Outside a timeline the caller keeps the group. */
  if (VOK_TIMELINE_ELEMENT_TIMELINE (group))
    g_object_unref (group);
  return group;
}

GList *
_vok_group_dissolve (VOKGroup *group)
{
  GList *children = g_list_copy_deep (VOK_CONTAINER_CHILDREN (group), (GCopyFunc) g_object_ref, NULL);
  VOKTimeline *timeline = VOK_TIMELINE_ELEMENT_TIMELINE (group);

  g_object_ref (group);
  for (GList *l = children; l; l = l->next)
    vok_container_remove (VOK_CONTAINER (group), VOK_TIMELINE_ELEMENT (l->data));
  if (timeline) {
    _vok_timeline_get_edit_model (timeline).remove (id_of (group));
    _vok_timeline_remove_group (timeline, group);
    _vok_timeline_element_write_timeline (VOK_TIMELINE_ELEMENT (group), NULL);
  }
  g_object_unref (group);
  return children;
}
