/* A ruz source: one element or bin whose "src" output a composition plays. */
#ifndef RUZ_SOURCE_H
#define RUZ_SOURCE_H

#include "ruz-object.h"

G_BEGIN_DECLS

#define RUZ_TYPE_SOURCE (ruz_source_get_type ())
G_DECLARE_DERIVABLE_TYPE (RuzSource, ruz_source, RUZ, SOURCE, RuzObject)

struct _RuzSourceClass {
  RuzObjectClass parent_class;

  gpointer _ruz_reserved[4];
};

G_END_DECLS

#endif /* RUZ_SOURCE_H */
