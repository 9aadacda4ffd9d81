/* Copies of clips and of their children, for splitting, copying and
 * pasting. */
#ifndef VOK_CLIP_COPY_PRIVATE_H
#define VOK_CLIP_COPY_PRIVATE_H

#include "vok-clip.h"
#include "vok-track-element.h"

G_BEGIN_DECLS

/* A new clip of @clip's kind and asset, with its settings, supported
 * formats and metas, without children and in no layer (floating); NULL
 * when the asset gives none. */
VOKClip *_vok_clip_new_like (VOKClip *clip);

/* A copy of @child with its settings, children properties, bindings and
 * metas, in no track and no clip (floating). */
VOKTrackElement *_vok_clip_copy_child (VOKTrackElement *child);

G_END_DECLS

#ifdef __cplusplus
#include <utility>
#include <vector>

/* A copy of each child of @clip added to @copy, in the order the children
 * joined @clip, so that both clips list their children properties alike
 * (a property several children share is the first one's on the clip);
 * effects still stack as they do on @clip.  With @tracks, each copy maps to the track of its
 * counterpart.  Returns the (child, copy) pairs. */
std::vector<std::pair<VOKTrackElement *, VOKTrackElement *>> _vok_clip_copy_children (VOKClip *clip, VOKClip *copy,
    GHashTable *tracks);
#endif

#endif /* VOK_CLIP_COPY_PRIVATE_H */
