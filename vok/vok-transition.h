/* vok: the base of transitions between two clips. */
#ifndef VOK_TRANSITION_H
#define VOK_TRANSITION_H

#include <vok/vok-operation.h>

G_BEGIN_DECLS

#define VOK_TYPE_TRANSITION (vok_transition_get_type ())
G_DECLARE_DERIVABLE_TYPE (VOKTransition, vok_transition, VOK, TRANSITION, VOKOperation)

struct _VOKTransitionClass {
  VOKOperationClass parent_class;

  gpointer _vok_reserved[8];
};

G_END_DECLS

#endif /* VOK_TRANSITION_H */
