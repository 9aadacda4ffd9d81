/* Grouping of clips into one clip and ungrouping of a clip by track type. */
#ifndef VOK_CLIP_GROUPING_PRIVATE_H
#define VOK_CLIP_GROUPING_PRIVATE_H

#include "vok-clip.h"

G_BEGIN_DECLS

/* Whether @elements are clips that make one clip: of one asset, in one
 * layer, with equal times, and no two with content in the same track. */
gboolean _vok_clip_grouping_can_merge (GList *elements);

/* Moves every child of the other clips into the first, with their tracks,
 * and drops the emptied clips from their layer; the first clip. */
VOKClip *_vok_clip_grouping_merge (GList *clips);

/* One clip per track type of @clip's children, @clip itself first, each
 * with a reference for the caller. */
GList *_vok_clip_grouping_split (VOKClip *clip);

G_END_DECLS

#endif /* VOK_CLIP_GROUPING_PRIVATE_H */
