/* vok: a clip of a media file. */
#ifndef VOK_URI_CLIP_H
#define VOK_URI_CLIP_H

#include <vok/vok-source-clip.h>

/* Declares the final clip type of one media file, whose constructors block while the file is
   discovered. */
G_BEGIN_DECLS

#define VOK_TYPE_URI_CLIP (vok_uri_clip_get_type ())
G_DECLARE_FINAL_TYPE (VOKUriClip, vok_uri_clip, VOK, URI_CLIP, VOKSourceClip)

VOKUriClip *vok_uri_clip_new (const gchar *uri);
VOKUriClip *vok_uri_clip_new_full (const gchar *uri, GError **error);
/* The string belongs to the clip and is freed when another asset is bound, so copy it to keep it. */
const gchar *vok_uri_clip_get_uri (VOKUriClip *self);
gboolean vok_uri_clip_is_image (VOKUriClip *self);
gboolean vok_uri_clip_is_muted (VOKUriClip *self);
void vok_uri_clip_set_mute (VOKUriClip *self, gboolean mute);

G_END_DECLS

#endif /* VOK_URI_CLIP_H */
