/* vok: building timelines from timeline descriptions (internal). */
#ifndef VOK_TIMELINE_DESCRIPTION_PRIVATE_H
#define VOK_TIMELINE_DESCRIPTION_PRIVATE_H

#include "vok-project.h"
#include "vok-timeline.h"

G_BEGIN_DECLS

/* The scheme of projects made from a description: "vok:" and the text. */
#define VOK_TIMELINE_DESCRIPTION_SCHEME "vok"

/* The project loader of that scheme: builds the whole timeline at once. */
G_GNUC_INTERNAL
gboolean _vok_timeline_description_load (VOKProject *project, VOKTimeline *timeline, const gchar *uri, GError **error);

G_END_DECLS

#endif /* VOK_TIMELINE_DESCRIPTION_PRIVATE_H */
