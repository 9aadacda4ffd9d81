/* vok: a container that moves several clips and groups together. */
#ifndef VOK_GROUP_H
#define VOK_GROUP_H

#include <vok/vok-container.h>

G_BEGIN_DECLS

#define VOK_TYPE_GROUP (vok_group_get_type ())
G_DECLARE_DERIVABLE_TYPE (VOKGroup, vok_group, VOK, GROUP, VOKContainer)

struct _VOKGroupClass {
  VOKContainerClass parent_class;

  gpointer _vok_reserved[8];
};

VOKGroup *vok_group_new (void);

G_END_DECLS

#endif /* VOK_GROUP_H */
