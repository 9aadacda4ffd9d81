/* vok: library initialisation. */
#ifndef VOK_INIT_H
#define VOK_INIT_H

#include <glib.h>

G_BEGIN_DECLS

gboolean vok_init (void);
/* Calls to vok_init are not counted: one vok_deinit ends them all, a second does nothing. */
void vok_deinit (void);
gboolean vok_is_initialized (void);
GOptionGroup *vok_init_get_option_group (void);

G_END_DECLS

#endif /* VOK_INIT_H */
