/* What the video and audio sources of media files share. */
#ifndef VOK_URI_SOURCE_PRIVATE_H
#define VOK_URI_SOURCE_PRIVATE_H

#include "vok-track-element.h"

G_BEGIN_DECLS

/* The construct-only "uri" property of both kinds. */
GParamSpec *_vok_uri_source_uri_pspec (void);

/* The URI GStreamer plays for the media id @id; free with g_free(). */
gchar *_vok_media_uri_playable (const gchar *id);

/* A new decoder (floating) of @uri that exposes only the stream fitting
 * @caps_text; NULL without uridecodebin. */
GstElement *_vok_uri_source_make_decoder (const gchar *uri, const gchar *caps_text);

/* Restricts the element's engine object to @caps_text. */
void _vok_uri_source_restrict (VOKTrackElement *self, const gchar *caps_text);

/* Whether the video of the media @self plays fills a track's @output
 * frame for frame as it is (size, rate, aspect, no alpha), and surely
 * holds frames until @until, a time of the media. */
gboolean _vok_video_uri_source_fills_output (VOKTrackElement *self, const GstStructure *output, GstClockTime until);

G_END_DECLS

#endif /* VOK_URI_SOURCE_PRIVATE_H */
