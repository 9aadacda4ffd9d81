/* vok: the video of a media file, a URI clip's video child. */
#ifndef VOK_VIDEO_URI_SOURCE_H
#define VOK_VIDEO_URI_SOURCE_H

#include <vok/vok-video-source.h>

G_BEGIN_DECLS

#define VOK_TYPE_VIDEO_URI_SOURCE (vok_video_uri_source_get_type ())
G_DECLARE_FINAL_TYPE (VOKVideoUriSource, vok_video_uri_source, VOK, VIDEO_URI_SOURCE, VOKVideoSource)

G_END_DECLS

#endif /* VOK_VIDEO_URI_SOURCE_H */
