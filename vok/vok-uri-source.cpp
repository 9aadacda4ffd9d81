/* What the video and audio sources of media files share: their "uri" and
 * the decoder of the file's one stream that each holds. */
#include "vok-uri-source-private.h"
#include "vok-track-element-private.h"
#include "core/media-uri.h"

// Supplies the "uri" property and builds a decoder limited to one kind of stream, after turning
// the media id into a URI GStreamer can play; the same sort of caps text can also narrow an
// existing engine object.
GParamSpec *
_vok_uri_source_uri_pspec (void)
{
  return g_param_spec_string ("uri", "URI", "The media file", NULL,
      (GParamFlags) (G_PARAM_READWRITE | G_PARAM_CONSTRUCT_ONLY | G_PARAM_STATIC_STRINGS));
}

gchar *
_vok_media_uri_playable (const gchar *id)
{
  // The copy is needed because the temporary string's buffer dies with this statement.
  return g_strdup (vok::core::playable_media_uri (id).c_str ());
}

GstElement *
_vok_uri_source_make_decoder (const gchar *uri, const gchar *caps_text)
{
  GstElement *decoder = gst_element_factory_make ("uridecodebin", NULL);
  if (!decoder)
    return NULL;
  GstCaps *caps = gst_caps_from_string (caps_text);
  gchar *playable = _vok_media_uri_playable (uri);
  // With expose-all-streams off, streams that do not fit the caps are neither decoded nor exposed.
  g_object_set (decoder, "uri", playable, "caps", caps, "expose-all-streams", FALSE, NULL);
  _vok_track_element_hide_properties (decoder);
  g_free (playable);
  gst_caps_unref (caps);
  return decoder;
}

void
_vok_uri_source_restrict (VOKTrackElement *self, const gchar *caps_text)
{
  GstElement *ruzobject = vok_track_element_get_ruzobject (self);
  // Without an engine object there is nothing to restrict, and the caps are not remembered for
  // later.
  if (!ruzobject)
    return;
  GstCaps *caps = gst_caps_from_string (caps_text);
  g_object_set (ruzobject, "caps", caps, NULL);
  gst_caps_unref (caps);
}
