/* VOKGroup: a container that moves several clips and groups together.
 *
 * A group holds clips and other groups that belong to one timeline.
 */
#include "vok-group.h"
#include "vok-clip.h"

GST_DEBUG_CATEGORY_STATIC (vok_group_debug);
#define GST_CAT_DEFAULT vok_group_debug

G_DEFINE_TYPE_WITH_CODE (VOKGroup, vok_group, VOK_TYPE_CONTAINER,
    GST_DEBUG_CATEGORY_INIT (vok_group_debug, "vokgroup", 0, "vok groups"))

static gboolean
add_child (VOKContainer *container, VOKTimelineElement *element)
{
  return VOK_IS_CLIP (element) || VOK_IS_GROUP (element);
}

static void
vok_group_class_init (VOKGroupClass *klass)
{
  VOK_CONTAINER_CLASS (klass)->add_child = add_child;
}

static void
vok_group_init (VOKGroup *self)
{
}

VOKGroup *
vok_group_new (void)
{
  return VOK_GROUP (g_object_new (VOK_TYPE_GROUP, NULL));
}
