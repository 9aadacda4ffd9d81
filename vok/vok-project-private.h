/* Internal interface of VOKProject. */
#ifndef VOK_PROJECT_PRIVATE_H
#define VOK_PROJECT_PRIVATE_H

#include "vok-project.h"

G_BEGIN_DECLS

/* The timeline type's id check: a project made without a URI gets the next
 * generated id, "project-N". */
gchar *_vok_project_check_id (GType type, const gchar *id, GError **error);

/* Numbers generated ids from 0 again, for vok_init. */
void _vok_project_reset_ids (void);

/* Builds into @timeline what @uri describes, or returns FALSE with @error
 * set; "loaded" or "error-loading" follows from the main loop. */
typedef gboolean (*VOKProjectLoader) (VOKProject *project, VOKTimeline *timeline, const gchar *uri, GError **error);

/* Projects whose URI has @scheme load through @loader instead of reading a
 * project file (timeline descriptions, for instance). */
void _vok_project_set_loader (const gchar *scheme, VOKProjectLoader loader);

G_END_DECLS

#endif /* VOK_PROJECT_PRIVATE_H */
