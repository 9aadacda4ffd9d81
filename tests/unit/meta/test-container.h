/* A bare meta container: a GObject that implements the interface and adds
 * nothing, as every implementer in the library does. */
#ifndef VOK_UNIT_TEST_CONTAINER_H
#define VOK_UNIT_TEST_CONTAINER_H

#include <memory>
#include <vok/vok.h>

G_BEGIN_DECLS

#define TEST_TYPE_CONTAINER (test_container_get_type ())
G_DECLARE_FINAL_TYPE (TestContainer, test_container, TEST, CONTAINER, GObject)

G_END_DECLS

struct ObjectDeleter {
  void operator() (gpointer object) const { g_object_unref (object); }
};

using Container = std::unique_ptr<VOKMetaContainer, ObjectDeleter>;

inline Container
new_container (void)
{
  return Container (VOK_META_CONTAINER (g_object_new (TEST_TYPE_CONTAINER, NULL)));
}

#endif /* VOK_UNIT_TEST_CONTAINER_H */
