/* A ruz operation: one element that processes the objects below it. */
#ifndef RUZ_OPERATION_H
#define RUZ_OPERATION_H

#include "ruz-object.h"

G_BEGIN_DECLS

#define RUZ_TYPE_OPERATION (ruz_operation_get_type ())
G_DECLARE_DERIVABLE_TYPE (RuzOperation, ruz_operation, RUZ, OPERATION, RuzObject)

struct _RuzOperationClass {
  RuzObjectClass parent_class;

  gpointer _ruz_reserved[4];
};

G_END_DECLS

#endif /* RUZ_OPERATION_H */
