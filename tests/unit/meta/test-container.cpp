/*
 * Registers a final GObject type that claims the meta container interface and supplies no
 * interface functions itself.
 */
#include "test-container.h"

struct _TestContainer {
  GObject parent_instance;
};

G_DEFINE_TYPE_WITH_CODE (TestContainer, test_container, G_TYPE_OBJECT,
    G_IMPLEMENT_INTERFACE (VOK_TYPE_META_CONTAINER, NULL));

static void
test_container_class_init (TestContainerClass *klass)
{
}

static void
test_container_init (TestContainer *self)
{
}
