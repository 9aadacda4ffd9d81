/* Media ids and the URIs GStreamer plays them from. */
#ifndef VOK_CORE_MEDIA_URI_H
#define VOK_CORE_MEDIA_URI_H

#include <string>

namespace vok::core {

/* The URI to discover and play for the media id @id.  Ids are URIs and
 * play as they are, but for image sequences: "multifile://" followed by a
 * file-name pattern such as /clips/%04d.png, where every '%' belongs to the
 * pattern (a literal one is "%%"), as a user types it.  Those play through
 * GStreamer's image-sequence source, whose URI wants the pattern escaped. */
std::string playable_media_uri (const std::string &id);

} // namespace vok::core

#endif /* VOK_CORE_MEDIA_URI_H */
