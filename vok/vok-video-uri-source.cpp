/* VOKVideoUriSource: the video of a media file, a URI clip's video child.
 *
 * Its engine object is a ruz source holding a decoder of the file named by
 * the construct-only "uri", which exposes only its video stream, followed by
 * the frame positioner every video source has (so "posx" and the others are
 * children properties here too).
 */
#include "vok-video-uri-source.h"
#include "vok-uri-source-private.h"

GST_DEBUG_CATEGORY_STATIC (vok_video_uri_source_debug);
#define GST_CAT_DEFAULT vok_video_uri_source_debug

struct _VOKVideoUriSource {
  VOKVideoSource parent_instance;

  gchar *uri; /* the media file; owned */
};

enum {
  PROP_0,
  PROP_URI,
  N_PROPERTIES
};

G_DEFINE_TYPE_WITH_CODE (VOKVideoUriSource, vok_video_uri_source, VOK_TYPE_VIDEO_SOURCE,
    GST_DEBUG_CATEGORY_INIT (vok_video_uri_source_debug, "vokvideourisource", 0, "vok video URI sources"));

static void
vok_video_uri_source_set_property (GObject *object, guint property_id, const GValue *value, GParamSpec *pspec)
{
  VOKVideoUriSource *self = VOK_VIDEO_URI_SOURCE (object);

  switch (property_id) {
    case PROP_URI:
      g_free (self->uri);
      self->uri = g_value_dup_string (value);
      break;
    default:
      G_OBJECT_WARN_INVALID_PROPERTY_ID (object, property_id, pspec);
  }
}

static void
vok_video_uri_source_get_property (GObject *object, guint property_id, GValue *value, GParamSpec *pspec)
{
  switch (property_id) {
    case PROP_URI:
      g_value_set_string (value, VOK_VIDEO_URI_SOURCE (object)->uri);
      break;
    default:
      G_OBJECT_WARN_INVALID_PROPERTY_ID (object, property_id, pspec);
  }
}

#define VIDEO_CAPS "video/x-raw(ANY)"

static GstElement *
create_element (VOKTrackElement *self)
{
  return _vok_uri_source_make_decoder (VOK_VIDEO_URI_SOURCE (self)->uri, VIDEO_CAPS);
}

static void
vok_video_uri_source_constructed (GObject *object)
{
  G_OBJECT_CLASS (vok_video_uri_source_parent_class)->constructed (object);
  _vok_uri_source_restrict (VOK_TRACK_ELEMENT (object), VIDEO_CAPS);
}

static void
vok_video_uri_source_finalize (GObject *object)
{
  g_free (VOK_VIDEO_URI_SOURCE (object)->uri);
  G_OBJECT_CLASS (vok_video_uri_source_parent_class)->finalize (object);
}

static void
vok_video_uri_source_class_init (VOKVideoUriSourceClass *klass)
{
  GObjectClass *object_class = G_OBJECT_CLASS (klass);

  object_class->set_property = vok_video_uri_source_set_property;
  object_class->get_property = vok_video_uri_source_get_property;
  object_class->constructed = vok_video_uri_source_constructed;
  object_class->finalize = vok_video_uri_source_finalize;
  VOK_TRACK_ELEMENT_CLASS (klass)->create_element = create_element;

  /**
   * VOKVideoUriSource:uri:
   * The URI of the media file.
   */
  g_object_class_install_property (object_class, PROP_URI, _vok_uri_source_uri_pspec ());
}

static void
vok_video_uri_source_init (VOKVideoUriSource *self)
{
}
