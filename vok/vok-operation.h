/* vok: a track element that works on the media below it. */
#ifndef VOK_OPERATION_H
#define VOK_OPERATION_H

#include <vok/vok-track-element.h>

G_BEGIN_DECLS

#define VOK_TYPE_OPERATION (vok_operation_get_type ())
G_DECLARE_DERIVABLE_TYPE (VOKOperation, vok_operation, VOK, OPERATION, VOKTrackElement)

struct _VOKOperationClass {
  VOKTrackElementClass parent_class;

  gpointer _vok_reserved[8];
};

G_END_DECLS

#endif /* VOK_OPERATION_H */
