/* What the video and audio sources of media files share: their "uri" and
 * how their engine object, a "ruzurisource", is pointed at the file. */
#include "vok-uri-source-private.h"

GParamSpec *
_vok_uri_source_uri_pspec (void)
{
  return g_param_spec_string ("uri", "URI", "The media file", NULL,
      (GParamFlags) (G_PARAM_READWRITE | G_PARAM_CONSTRUCT_ONLY | G_PARAM_STATIC_STRINGS));
}

void
_vok_uri_source_open (VOKTrackElement *self, const gchar *uri, const gchar *caps_text)
{
  GstElement *ruzobject = vok_track_element_get_ruzobject (self);
  if (!ruzobject)
    return;
  GstCaps *caps = gst_caps_from_string (caps_text);
  g_object_set (ruzobject, "uri", uri, "caps", caps, NULL);
  gst_caps_unref (caps);
}
