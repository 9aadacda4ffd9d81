/* VOKUriClip: a clip of a media file.
 *
 * Its assets are VOKUriClipAssets, identified by the file's URI.  It has a
 * VOKVideoUriSource per video track and a VOKAudioUriSource per audio
 * track, for the stream types the file has.  Its max-duration is the
 * media's length, and a clip made from an asset without a duration of its
 * own takes that length; a still image has video only and no max-duration.
 * Muting makes its audio children inactive.  Binding the clip to another
 * asset replaces the children that played the old file.
 */
#include "vok-uri-clip.h"
#include "vok-uri-clip-asset.h"
#include "vok-audio-uri-source.h"
#include "vok-video-uri-source.h"
#include "vok-clip-private.h"
#include "vok-timeline.h"
#include "vok-track.h"

GST_DEBUG_CATEGORY_STATIC (vok_uri_clip_debug);
#define GST_CAT_DEFAULT vok_uri_clip_debug

struct _VOKUriClip {
  VOKSourceClip parent_instance;

  gchar *uri;        /* the media file, from the asset; owned */
  gboolean is_image; /* the media is a still image */
  gboolean mute;     /* the audio children are inactive */
  gchar *text;       /* free text the application keeps on the clip; owned */
};

enum {
  PROP_0,
  PROP_URI,
  PROP_MUTE,
  PROP_IS_IMAGE,
  PROP_TEXT,
  N_PROPERTIES
};

static GParamSpec *properties[N_PROPERTIES];

static void vok_uri_clip_extractable_init (VOKExtractableInterface *iface);

G_DEFINE_TYPE_WITH_CODE (VOKUriClip, vok_uri_clip, VOK_TYPE_SOURCE_CLIP,
    G_IMPLEMENT_INTERFACE (VOK_TYPE_EXTRACTABLE, vok_uri_clip_extractable_init)
    GST_DEBUG_CATEGORY_INIT (vok_uri_clip_debug, "vokuriclip", 0, "vok URI clips"));

static gchar *
check_id (GType type, const gchar *id, GError **error)
{
  if (!id || !gst_uri_is_valid (id)) {
    g_set_error (error, VOK_ERROR, VOK_ERROR_ASSET_WRONG_ID, "\"%s\" is not a URI", id ? id : "(null)");
    return NULL;
  }
  return g_strdup (id);
}

static gchar *
get_id (VOKExtractable *self)
{
  return g_strdup (VOK_URI_CLIP (self)->uri);
}

static gchar *
uri_of (gpointer child)
{
  gchar *uri = NULL;
  if (VOK_IS_VIDEO_URI_SOURCE (child) || VOK_IS_AUDIO_URI_SOURCE (child))
    g_object_get (child, "uri", &uri, NULL);
  return uri;
}

/* Core children that play another file or a stream the new one lacks. */
static GList *
stale_children (VOKUriClip *self, VOKTrackType formats)
{
  GList *stale = NULL;
  for (GList *l = VOK_CONTAINER_CHILDREN (self); l; l = l->next) {
    VOKTrackElement *child = VOK_TRACK_ELEMENT (l->data);
    if (!vok_track_element_is_core (child))
      continue;
    gchar *uri = uri_of (child);
    if (g_strcmp0 (uri, self->uri) || !(vok_track_element_get_track_type (child) & formats))
      stale = g_list_prepend (stale, child);
    g_free (uri);
  }
  return stale;
}

/* A rebound clip plays the new file in the tracks it supports. */
static void
replace_children (VOKUriClip *self, VOKTrackType formats)
{
  GList *stale = stale_children (self, formats);
  for (GList *l = stale; l; l = l->next)
    vok_container_remove (VOK_CONTAINER (self), VOK_TIMELINE_ELEMENT (l->data));
  g_list_free (stale);

  VOKTimeline *timeline = VOK_TIMELINE_ELEMENT_TIMELINE (self);
  if (!timeline)
    return;
  for (GList *l = timeline->tracks; l; l = l->next)
    _vok_clip_fill_new_track (VOK_CLIP (self), VOK_TRACK (l->data));
}

static void
set_asset (VOKExtractable *extractable, VOKAsset *asset)
{
  VOKUriClip *self = VOK_URI_CLIP (extractable);
  VOKUriClipAsset *media = VOK_URI_CLIP_ASSET (asset);
  VOKTimelineElement *element = VOK_TIMELINE_ELEMENT (self);
  VOKTrackType formats = vok_clip_asset_get_supported_formats (VOK_CLIP_ASSET (asset));
  GstClockTime length = vok_uri_clip_asset_get_duration (media);

  g_free (self->uri);
  self->uri = g_strdup (vok_asset_get_id (asset));
  self->is_image = vok_uri_clip_asset_is_image (media);
  vok_clip_set_supported_formats (VOK_CLIP (self), formats);
  _vok_clip_set_asset_max_duration (VOK_CLIP (self), length);
  replace_children (self, formats);
  if (!self->is_image && element->duration == 0)
    vok_timeline_element_set_duration (element, length);
  g_object_notify_by_pspec (G_OBJECT (self), properties[PROP_URI]);
  g_object_notify_by_pspec (G_OBJECT (self), properties[PROP_IS_IMAGE]);
}

static void
vok_uri_clip_extractable_init (VOKExtractableInterface *iface)
{
  iface->asset_type = VOK_TYPE_URI_CLIP_ASSET;
  iface->check_id = check_id;
  iface->get_id = get_id;
  iface->set_asset = set_asset;
}

static VOKTrackElement *
create_track_element (VOKClip *clip, VOKTrackType type)
{
  VOKUriClip *self = VOK_URI_CLIP (clip);

  if (type == VOK_TRACK_TYPE_VIDEO)
    return VOK_TRACK_ELEMENT (g_object_new (VOK_TYPE_VIDEO_URI_SOURCE, "uri", self->uri, NULL));
  if (type != VOK_TRACK_TYPE_AUDIO || self->is_image)
    return NULL;
  VOKTrackElement *audio = VOK_TRACK_ELEMENT (g_object_new (VOK_TYPE_AUDIO_URI_SOURCE, "uri", self->uri, NULL));
  vok_track_element_set_active (audio, !self->mute);
  return audio;
}

static void
vok_uri_clip_set_property (GObject *object, guint property_id, const GValue *value, GParamSpec *pspec)
{
  VOKUriClip *self = VOK_URI_CLIP (object);

  switch (property_id) {
    case PROP_MUTE:
      vok_uri_clip_set_mute (self, g_value_get_boolean (value));
      break;
    case PROP_TEXT:
      g_free (self->text);
      self->text = g_value_dup_string (value);
      break;
    default:
      G_OBJECT_WARN_INVALID_PROPERTY_ID (object, property_id, pspec);
  }
}

static void
vok_uri_clip_get_property (GObject *object, guint property_id, GValue *value, GParamSpec *pspec)
{
  VOKUriClip *self = VOK_URI_CLIP (object);

  switch (property_id) {
    case PROP_URI:
      g_value_set_string (value, self->uri);
      break;
    case PROP_MUTE:
      g_value_set_boolean (value, self->mute);
      break;
    case PROP_IS_IMAGE:
      g_value_set_boolean (value, self->is_image);
      break;
    case PROP_TEXT:
      g_value_set_string (value, self->text);
      break;
    default:
      G_OBJECT_WARN_INVALID_PROPERTY_ID (object, property_id, pspec);
  }
}

static void
vok_uri_clip_finalize (GObject *object)
{
  VOKUriClip *self = VOK_URI_CLIP (object);
  g_free (self->uri);
  g_free (self->text);
  G_OBJECT_CLASS (vok_uri_clip_parent_class)->finalize (object);
}

static void
vok_uri_clip_class_init (VOKUriClipClass *klass)
{
  GObjectClass *object_class = G_OBJECT_CLASS (klass);

  object_class->set_property = vok_uri_clip_set_property;
  object_class->get_property = vok_uri_clip_get_property;
  object_class->finalize = vok_uri_clip_finalize;
  VOK_CLIP_CLASS (klass)->create_track_element = create_track_element;

  /**
   * VOKUriClip:uri:
   * The URI of the media file, the id of the clip's asset.
   */
  properties[PROP_URI] = g_param_spec_string ("uri", "URI", "The media file", NULL,
      (GParamFlags) (G_PARAM_READABLE | G_PARAM_STATIC_STRINGS | G_PARAM_EXPLICIT_NOTIFY));
  /**
   * VOKUriClip:mute:
   * Whether the clip's audio is silenced: its audio children are inactive.
   */
  properties[PROP_MUTE] = g_param_spec_boolean ("mute", "Mute", "Whether the audio is silenced", FALSE,
      (GParamFlags) (G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS | G_PARAM_EXPLICIT_NOTIFY));
  /**
   * VOKUriClip:is-image:
   * Whether the media is a still image.
   */
  properties[PROP_IS_IMAGE] = g_param_spec_boolean ("is-image", "Is image", "Whether the media is a still image", FALSE,
      (GParamFlags) (G_PARAM_READABLE | G_PARAM_STATIC_STRINGS | G_PARAM_EXPLICIT_NOTIFY));
  /**
   * VOKUriClip:text:
   * A text the application keeps with the clip; the clip does not show it.
   */
  properties[PROP_TEXT] = g_param_spec_string ("text", "Text", "Text kept with the clip", NULL,
      (GParamFlags) (G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS));
  g_object_class_install_properties (object_class, N_PROPERTIES, properties);
}

static void
vok_uri_clip_init (VOKUriClip *self)
{
}

/**
 * vok_uri_clip_new:
 * @uri: the URI of a media file
 *
 * A new clip of the media file, discovered synchronously; see
 * vok_uri_clip_new_full() for why it may fail.
 *
 * Returns: (transfer floating) (nullable): the clip, or NULL when the file
 *   cannot be used
 */
VOKUriClip *
vok_uri_clip_new (const gchar *uri)
{
  g_return_val_if_fail (uri != NULL, NULL);

  GError *error = NULL;
  VOKUriClip *clip = vok_uri_clip_new_full (uri, &error);
  if (!clip) {
    GST_WARNING ("no clip of %s: %s", uri, error->message);
    g_error_free (error);
  }
  return clip;
}

/**
 * vok_uri_clip_new_full:
 * @uri: the URI of a media file
 * @error: (out) (optional): where to report why the file cannot be used
 *
 * A new clip of the media file, discovered synchronously.  A missing file
 * gives a GST_RESOURCE_ERROR; every error names the file.
 *
 * Returns: (transfer floating) (nullable): the clip, or NULL with @error set
 */
VOKUriClip *
vok_uri_clip_new_full (const gchar *uri, GError **error)
{
  g_return_val_if_fail (uri != NULL, NULL);
  g_return_val_if_fail (error == NULL || *error == NULL, NULL);

  VOKUriClipAsset *asset = vok_uri_clip_asset_request_sync (uri, error);
  if (!asset)
    return NULL;
  GObject *clip = vok_asset_extract (VOK_ASSET (asset), error);
  g_object_unref (asset);
  return clip ? VOK_URI_CLIP (clip) : NULL;
}

/**
 * vok_uri_clip_get_uri:
 * @self: a URI clip
 *
 * Returns: (transfer none): the URI of the clip's media file
 */
const gchar *
vok_uri_clip_get_uri (VOKUriClip *self)
{
  g_return_val_if_fail (VOK_IS_URI_CLIP (self), NULL);
  return self->uri;
}

/**
 * vok_uri_clip_is_image:
 * @self: a URI clip
 *
 * Returns: whether the clip's media is a still image
 */
gboolean
vok_uri_clip_is_image (VOKUriClip *self)
{
  g_return_val_if_fail (VOK_IS_URI_CLIP (self), FALSE);
  return self->is_image;
}

/**
 * vok_uri_clip_is_muted:
 * @self: a URI clip
 *
 * Returns: whether the clip's audio is silenced
 */
gboolean
vok_uri_clip_is_muted (VOKUriClip *self)
{
  g_return_val_if_fail (VOK_IS_URI_CLIP (self), FALSE);
  return self->mute;
}

/**
 * vok_uri_clip_set_mute:
 * @self: a URI clip
 * @mute: whether to silence the clip's audio
 */
void
vok_uri_clip_set_mute (VOKUriClip *self, gboolean mute)
{
  g_return_if_fail (VOK_IS_URI_CLIP (self));

  if (self->mute == mute)
    return;
  self->mute = mute;
  for (GList *l = VOK_CONTAINER_CHILDREN (self); l; l = l->next)
    if (vok_track_element_get_track_type (VOK_TRACK_ELEMENT (l->data)) == VOK_TRACK_TYPE_AUDIO &&
        vok_track_element_is_core (VOK_TRACK_ELEMENT (l->data)))
      vok_track_element_set_active (VOK_TRACK_ELEMENT (l->data), !mute);
  g_object_notify_by_pspec (G_OBJECT (self), properties[PROP_MUTE]);
}
