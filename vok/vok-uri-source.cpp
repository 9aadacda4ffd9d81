/* What the video and audio sources of media files share: their "uri" and
 * how their engine object, a "ruzurisource", is pointed at the file. */
#include "vok-uri-source-private.h"
#include "core/media-uri.h"

GParamSpec *
_vok_uri_source_uri_pspec (void)
{
  return g_param_spec_string ("uri", "URI", "The media file", NULL,
      (GParamFlags) (G_PARAM_READWRITE | G_PARAM_CONSTRUCT_ONLY | G_PARAM_STATIC_STRINGS));
}

gchar *
_vok_media_uri_playable (const gchar *id)
{
  return g_strdup (vok::core::playable_media_uri (id).c_str ());
}

void
_vok_uri_source_open (VOKTrackElement *self, const gchar *uri, const gchar *caps_text)
{
  GstElement *ruzobject = vok_track_element_get_ruzobject (self);
  if (!ruzobject)
    return;
  GstCaps *caps = gst_caps_from_string (caps_text);
  gchar *playable = _vok_media_uri_playable (uri);
  g_object_set (ruzobject, "uri", playable, "caps", caps, NULL);
  g_free (playable);
  gst_caps_unref (caps);
}
