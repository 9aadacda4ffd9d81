/* A ruz source that decodes a URI. */
#ifndef RUZ_URISOURCE_H
#define RUZ_URISOURCE_H

#include "ruz-source.h"

G_BEGIN_DECLS

#define RUZ_TYPE_URISOURCE (ruz_urisource_get_type ())
G_DECLARE_FINAL_TYPE (RuzUriSource, ruz_urisource, RUZ, URISOURCE, RuzSource)

G_END_DECLS

#endif /* RUZ_URISOURCE_H */
