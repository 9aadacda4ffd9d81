/* VOKUriClipAsset: the asset of a media file, from which URI clips are
 * extracted.
 *
 * Its id is the file's URI.  Loading the asset discovers the media with
 * GStreamer's discoverer, synchronously on the thread that loads it (a
 * worker thread for asynchronous requests), so it never iterates a main
 * context.  A file that cannot be played gives no asset but an error that
 * names it: GST_RESOURCE_ERROR when it is missing or not a file, the
 * discoverer's own error or VOK_ERROR_ASSET_LOADING otherwise.  The asset
 * keeps the discovery information, the media's duration, whether it is a
 * still image, and supports the track types of the streams found; its
 * natural frame rate is that of its first video stream.
 */
#include "vok-uri-clip-asset.h"
#include "vok-uri-clip.h"
#include "vok-uri-source-private.h"

GST_DEBUG_CATEGORY_STATIC (vok_uri_clip_asset_debug);
#define GST_CAT_DEFAULT vok_uri_clip_asset_debug

/* Long enough for slow storage; a file that takes longer is unusable. */
#define DISCOVERY_TIMEOUT (30 * GST_SECOND)

typedef struct {
  GstDiscovererInfo *info;     /* what discovery found; owned */
  GstClockTime duration;       /* length of the media */
  gboolean is_image;           /* a still image: video only, no length */
  gboolean is_nested_timeline; /* a project file, whose timeline plays */
} VOKUriClipAssetPrivate;

enum {
  PROP_0,
  PROP_DURATION,
  PROP_IS_IMAGE,
  PROP_IS_NESTED_TIMELINE,
  N_PROPERTIES
};

static GParamSpec *properties[N_PROPERTIES];

G_DEFINE_TYPE_WITH_CODE (VOKUriClipAsset, vok_uri_clip_asset, VOK_TYPE_CLIP_ASSET,
    G_ADD_PRIVATE (VOKUriClipAsset)
    GST_DEBUG_CATEGORY_INIT (vok_uri_clip_asset_debug, "vokuriclipasset", 0, "vok URI clip assets"));

static VOKUriClipAssetPrivate *
get_priv (const VOKUriClipAsset *self)
{
  return (VOKUriClipAssetPrivate *) vok_uri_clip_asset_get_instance_private ((VOKUriClipAsset *) self);
}

/* The file name of a file URI, else the URI itself: what messages show. */
static gchar *
display_name (const gchar *uri)
{
  gchar *filename = g_filename_from_uri (uri, NULL, NULL);
  return filename ? filename : g_strdup (uri);
}

static const gchar *
describe_result (GstDiscovererResult result)
{
  switch (result) {
    case GST_DISCOVERER_URI_INVALID:
      return "the URI is not valid";
    case GST_DISCOVERER_TIMEOUT:
      return "discovery timed out";
    case GST_DISCOVERER_MISSING_PLUGINS:
      return "plug-ins needed to decode it are missing";
    default:
      return "it could not be discovered";
  }
}

/* Every loading error names the file and says why. */
static void
set_load_error (GError **error, GQuark domain, gint code, const gchar *uri, const gchar *reason)
{
  gchar *name = display_name (uri);
  g_set_error (error, domain, code, "Could not load \"%s\": %s", name, reason);
  g_free (name);
}

/* Local files that are missing or are no files never reach the
 * discoverer, whose messages would not name them. */
static gboolean
check_local_file (const gchar *uri, GError **error)
{
  gchar *filename = g_filename_from_uri (uri, NULL, NULL);
  gboolean ok = TRUE;

  if (!filename)
    return TRUE;
  if (!g_file_test (filename, G_FILE_TEST_EXISTS)) {
    set_load_error (error, GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_NOT_FOUND, uri, "no such file");
    ok = FALSE;
  } else if (!g_file_test (filename, G_FILE_TEST_IS_REGULAR)) {
    set_load_error (error, GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_OPEN_READ, uri, "it is not a file");
    ok = FALSE;
  }
  g_free (filename);
  return ok;
}

/* The discoverer's own error, or one made from its result. */
static void
set_discovery_error (GError **error, const gchar *uri, GstDiscovererResult result, GError *discovered)
{
  if (discovered)
    set_load_error (error, discovered->domain, discovered->code, uri, discovered->message);
  else
    set_load_error (error, VOK_ERROR, VOK_ERROR_ASSET_LOADING, uri, describe_result (result));
}

static VOKTrackType
stream_types (GstDiscovererInfo *info, gboolean *is_image)
{
  GList *video = gst_discoverer_info_get_video_streams (info);
  GList *audio = gst_discoverer_info_get_audio_streams (info);
  guint types = (video ? VOK_TRACK_TYPE_VIDEO : 0) | (audio ? VOK_TRACK_TYPE_AUDIO : 0);

  *is_image = video && !audio && gst_discoverer_video_info_is_image (GST_DISCOVERER_VIDEO_INFO (video->data));
  gst_discoverer_stream_info_list_free (video);
  gst_discoverer_stream_info_list_free (audio);
  return (VOKTrackType) types;
}

/* The project demuxer's caps: the file is a project, played as a clip. */
static gboolean
is_project (GstDiscovererInfo *info)
{
  GstDiscovererStreamInfo *top = gst_discoverer_info_get_stream_info (info);
  GstCaps *caps = top ? gst_discoverer_stream_info_get_caps (top) : NULL;
  gboolean project = caps && !gst_caps_is_empty (caps) &&
      gst_structure_has_name (gst_caps_get_structure (caps, 0), "application/xvok");

  if (caps)
    gst_caps_unref (caps);
  if (top)
    gst_discoverer_stream_info_unref (top);
  return project;
}

/* Keeps what discovery found, or refuses media with nothing to play. */
static gboolean
take_info (VOKUriClipAsset *self, GstDiscovererInfo *info, GError **error)
{
  VOKUriClipAssetPrivate *priv = get_priv (self);
  const gchar *uri = vok_asset_get_id (VOK_ASSET (self));
  gboolean is_image;
  VOKTrackType types = stream_types (info, &is_image);
  GstClockTime duration = gst_discoverer_info_get_duration (info);

  if (types == VOK_TRACK_TYPE_UNKNOWN || (!is_image && (!GST_CLOCK_TIME_IS_VALID (duration) || duration == 0))) {
    set_load_error (error, VOK_ERROR, VOK_ERROR_ASSET_LOADING, uri,
        types == VOK_TRACK_TYPE_UNKNOWN ? "it has no audio or video" : "its length is unknown");
    return FALSE;
  }
  priv->info = GST_DISCOVERER_INFO (g_object_ref (info));
  priv->is_image = is_image;
  priv->is_nested_timeline = is_project (info);
  priv->duration = is_image ? GST_CLOCK_TIME_NONE : duration;
  vok_clip_asset_set_supported_formats (VOK_CLIP_ASSET (self), types);
  GST_DEBUG_OBJECT (self, "%s: duration %" GST_TIME_FORMAT ", image %d", uri, GST_TIME_ARGS (priv->duration), is_image);
  return TRUE;
}

/* The frame rate of the first video stream; images have none. */
static gboolean
get_natural_framerate (VOKClipAsset *self, gint *framerate_n, gint *framerate_d)
{
  VOKUriClipAssetPrivate *priv = get_priv (VOK_URI_CLIP_ASSET (self));
  GList *video = priv->info ? gst_discoverer_info_get_video_streams (priv->info) : NULL;
  gboolean found = FALSE;

  if (video && !priv->is_image) {
    GstDiscovererVideoInfo *stream = GST_DISCOVERER_VIDEO_INFO (video->data);
    guint num = gst_discoverer_video_info_get_framerate_num (stream);
    guint denom = gst_discoverer_video_info_get_framerate_denom (stream);
    found = num > 0 && denom > 0 && num <= G_MAXINT && denom <= G_MAXINT;
    if (found) {
      *framerate_n = (gint) num;
      *framerate_d = (gint) denom;
    }
  }
  gst_discoverer_stream_info_list_free (video);
  return found;
}

static gboolean
load (VOKAsset *asset, GError **error)
{
  const gchar *uri = vok_asset_get_id (asset);
  if (!check_local_file (uri, error))
    return FALSE;

  GError *discovered = NULL;
  GstDiscoverer *discoverer = gst_discoverer_new (DISCOVERY_TIMEOUT, &discovered);
  if (!discoverer) {
    set_discovery_error (error, uri, GST_DISCOVERER_ERROR, discovered);
    g_error_free (discovered);
    return FALSE;
  }
  gchar *playable = _vok_media_uri_playable (uri);
  GstDiscovererInfo *info = gst_discoverer_discover_uri (discoverer, playable, &discovered);
  g_free (playable);
  g_object_unref (discoverer);

  gboolean ok = FALSE;
  GstDiscovererResult result = info ? gst_discoverer_info_get_result (info) : GST_DISCOVERER_ERROR;
  if (result != GST_DISCOVERER_OK)
    set_discovery_error (error, uri, result, discovered);
  else
    ok = take_info (VOK_URI_CLIP_ASSET (asset), info, error);
  g_clear_error (&discovered);
  g_clear_object (&info);
  return ok;
}

static void
vok_uri_clip_asset_get_property (GObject *object, guint property_id, GValue *value, GParamSpec *pspec)
{
  VOKUriClipAssetPrivate *priv = get_priv (VOK_URI_CLIP_ASSET (object));

  switch (property_id) {
    case PROP_DURATION:
      g_value_set_uint64 (value, priv->duration);
      break;
    case PROP_IS_IMAGE:
      g_value_set_boolean (value, priv->is_image);
      break;
    case PROP_IS_NESTED_TIMELINE:
      g_value_set_boolean (value, priv->is_nested_timeline);
      break;
    default:
      G_OBJECT_WARN_INVALID_PROPERTY_ID (object, property_id, pspec);
  }
}

static void
vok_uri_clip_asset_finalize (GObject *object)
{
  g_clear_object (&get_priv (VOK_URI_CLIP_ASSET (object))->info);
  G_OBJECT_CLASS (vok_uri_clip_asset_parent_class)->finalize (object);
}

static void
vok_uri_clip_asset_class_init (VOKUriClipAssetClass *klass)
{
  GObjectClass *object_class = G_OBJECT_CLASS (klass);

  object_class->get_property = vok_uri_clip_asset_get_property;
  object_class->finalize = vok_uri_clip_asset_finalize;
  VOK_ASSET_CLASS (klass)->load = load;
  VOK_CLIP_ASSET_CLASS (klass)->get_natural_framerate = get_natural_framerate;

  /**
   * VOKUriClipAsset:duration:
   * The length of the media; NONE for a still image.
   */
  properties[PROP_DURATION] = g_param_spec_uint64 ("duration", "Duration", "Length of the media", 0, G_MAXUINT64,
      GST_CLOCK_TIME_NONE, (GParamFlags) (G_PARAM_READABLE | G_PARAM_STATIC_STRINGS));
  /**
   * VOKUriClipAsset:is-image:
   * Whether the media is a still image.
   */
  properties[PROP_IS_IMAGE] = g_param_spec_boolean ("is-image", "Is image", "Whether the media is a still image", FALSE,
      (GParamFlags) (G_PARAM_READABLE | G_PARAM_STATIC_STRINGS));
  /**
   * VOKUriClipAsset:is-nested-timeline:
   * Whether the file is a project, whose timeline the clip plays (through
   * the vok plug-in's project demuxer).
   */
  properties[PROP_IS_NESTED_TIMELINE] = g_param_spec_boolean ("is-nested-timeline", "Is nested timeline",
      "Whether the file is a project", FALSE, (GParamFlags) (G_PARAM_READABLE | G_PARAM_STATIC_STRINGS));
  g_object_class_install_properties (object_class, N_PROPERTIES, properties);
}

static void
vok_uri_clip_asset_init (VOKUriClipAsset *self)
{
  get_priv (self)->duration = GST_CLOCK_TIME_NONE;
}

/**
 * vok_uri_clip_asset_request_sync:
 * @uri: the URI of a media file
 * @error: (out) (optional): where to report why the file cannot be used
 *
 * The asset of @uri, discovered on the calling thread if it is not cached
 * yet; no main context is iterated.
 *
 * Returns: (transfer full) (nullable): the asset, or NULL with @error set
 */
VOKUriClipAsset *
vok_uri_clip_asset_request_sync (const gchar *uri, GError **error)
{
  g_return_val_if_fail (uri != NULL, NULL);
  VOKAsset *asset = vok_asset_request (VOK_TYPE_URI_CLIP, uri, error);
  return asset ? VOK_URI_CLIP_ASSET (asset) : NULL;
}

/**
 * vok_uri_clip_asset_get_info:
 * @self: a URI clip asset
 *
 * Returns: (transfer none): what the discovery of the media found
 */
GstDiscovererInfo *
vok_uri_clip_asset_get_info (const VOKUriClipAsset *self)
{
  g_return_val_if_fail (VOK_IS_URI_CLIP_ASSET ((VOKUriClipAsset *) self), NULL);
  return get_priv (self)->info;
}

/**
 * vok_uri_clip_asset_get_duration:
 * @self: a URI clip asset
 *
 * Returns: the length of the media, GST_CLOCK_TIME_NONE for an image
 */
GstClockTime
vok_uri_clip_asset_get_duration (VOKUriClipAsset *self)
{
  g_return_val_if_fail (VOK_IS_URI_CLIP_ASSET (self), GST_CLOCK_TIME_NONE);
  return get_priv (self)->duration;
}

/**
 * vok_uri_clip_asset_is_image:
 * @self: a URI clip asset
 *
 * Returns: whether the media is a still image
 */
gboolean
vok_uri_clip_asset_is_image (VOKUriClipAsset *self)
{
  g_return_val_if_fail (VOK_IS_URI_CLIP_ASSET (self), FALSE);
  return get_priv (self)->is_image;
}
