/* A ruz composition: arranges ruz objects in time and plays them. */
#ifndef RUZ_COMPOSITION_H
#define RUZ_COMPOSITION_H

#include "ruz-object.h"

G_BEGIN_DECLS

#define RUZ_TYPE_COMPOSITION (ruz_composition_get_type ())
G_DECLARE_DERIVABLE_TYPE (RuzComposition, ruz_composition, RUZ, COMPOSITION, RuzObject)

struct _RuzCompositionClass {
  RuzObjectClass parent_class;

  /* Signal class handler slot for "commited". */
  void (*commited) (RuzComposition *composition, gboolean changed);

  gpointer _ruz_reserved[4];
};

G_END_DECLS

#endif /* RUZ_COMPOSITION_H */
