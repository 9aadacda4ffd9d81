/* vok: building timelines from timeline descriptions (internal). */
#ifndef VOK_TIMELINE_DESCRIPTION_PRIVATE_H
#define VOK_TIMELINE_DESCRIPTION_PRIVATE_H

#include "vok-timeline.h"

G_BEGIN_DECLS

G_GNUC_INTERNAL
gboolean _vok_timeline_description_build (VOKTimeline *timeline, const gchar *description, GError **error);

G_END_DECLS

#endif /* VOK_TIMELINE_DESCRIPTION_PRIVATE_H */
