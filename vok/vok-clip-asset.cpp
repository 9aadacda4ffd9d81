/* VOKClipAsset: the asset clips are extracted from.
 *
 * It says which track types the clips it makes have content for, their
 * supported formats (audio and video unless the asset knows better, as a
 * media file's asset does), and the natural frame rate of that content
 * when there is one.
 */
#include "vok-clip-asset.h"

#include <gst/gst.h>

GST_DEBUG_CATEGORY_STATIC (vok_clip_asset_debug);
#define GST_CAT_DEFAULT vok_clip_asset_debug

typedef struct {
  VOKTrackType supported_formats; /* track types its clips have content for */
} VOKClipAssetPrivate;

enum {
  PROP_0,
  PROP_SUPPORTED_FORMATS,
  N_PROPERTIES
};

static GParamSpec *properties[N_PROPERTIES];

G_DEFINE_TYPE_WITH_CODE (VOKClipAsset, vok_clip_asset, VOK_TYPE_ASSET,
    G_ADD_PRIVATE (VOKClipAsset)
    GST_DEBUG_CATEGORY_INIT (vok_clip_asset_debug, "vokclipasset", 0, "vok clip assets"));

static VOKClipAssetPrivate *
get_priv (VOKClipAsset *self)
{
  return (VOKClipAssetPrivate *) vok_clip_asset_get_instance_private (self);
}

static void
vok_clip_asset_set_property (GObject *object, guint property_id, const GValue *value, GParamSpec *pspec)
{
  switch (property_id) {
    case PROP_SUPPORTED_FORMATS:
      vok_clip_asset_set_supported_formats (VOK_CLIP_ASSET (object), (VOKTrackType) g_value_get_flags (value));
      break;
    default:
      G_OBJECT_WARN_INVALID_PROPERTY_ID (object, property_id, pspec);
  }
}

static void
vok_clip_asset_get_property (GObject *object, guint property_id, GValue *value, GParamSpec *pspec)
{
  switch (property_id) {
    case PROP_SUPPORTED_FORMATS:
      g_value_set_flags (value, get_priv (VOK_CLIP_ASSET (object))->supported_formats);
      break;
    default:
      G_OBJECT_WARN_INVALID_PROPERTY_ID (object, property_id, pspec);
  }
}

static void
vok_clip_asset_class_init (VOKClipAssetClass *klass)
{
  GObjectClass *object_class = G_OBJECT_CLASS (klass);

  object_class->set_property = vok_clip_asset_set_property;
  object_class->get_property = vok_clip_asset_get_property;

  /**
   * VOKClipAsset:supported-formats:
   * The track types the asset's clips have content for.
   */
  properties[PROP_SUPPORTED_FORMATS] = g_param_spec_flags ("supported-formats", "Supported formats",
      "Track types the clips have content for", VOK_TYPE_TRACK_TYPE, VOK_TRACK_TYPE_AUDIO | VOK_TRACK_TYPE_VIDEO,
      (GParamFlags) (G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS | G_PARAM_EXPLICIT_NOTIFY));
  g_object_class_install_properties (object_class, N_PROPERTIES, properties);
}

static void
vok_clip_asset_init (VOKClipAsset *self)
{
  get_priv (self)->supported_formats = (VOKTrackType) (VOK_TRACK_TYPE_AUDIO | VOK_TRACK_TYPE_VIDEO);
}

/**
 * vok_clip_asset_get_supported_formats:
 * @self: a clip asset
 *
 * Returns: the track types the asset's clips have content for
 */
VOKTrackType
vok_clip_asset_get_supported_formats (VOKClipAsset *self)
{
  g_return_val_if_fail (VOK_IS_CLIP_ASSET (self), VOK_TRACK_TYPE_UNKNOWN);
  return get_priv (self)->supported_formats;
}

/**
 * vok_clip_asset_set_supported_formats:
 * @self: a clip asset
 * @supportedformats: the track types its clips have content for
 */
void
vok_clip_asset_set_supported_formats (VOKClipAsset *self, VOKTrackType supportedformats)
{
  g_return_if_fail (VOK_IS_CLIP_ASSET (self));
  VOKClipAssetPrivate *priv = get_priv (self);
  if (priv->supported_formats == supportedformats)
    return;
  priv->supported_formats = supportedformats;
  g_object_notify_by_pspec (G_OBJECT (self), properties[PROP_SUPPORTED_FORMATS]);
}

/**
 * vok_clip_asset_get_natural_framerate:
 * @self: a clip asset
 * @framerate_n: (out): the frame rate's numerator
 * @framerate_d: (out): the frame rate's denominator
 *
 * Returns: whether the asset's content has a frame rate of its own
 */
gboolean
vok_clip_asset_get_natural_framerate (VOKClipAsset *self, gint *framerate_n, gint *framerate_d)
{
  g_return_val_if_fail (VOK_IS_CLIP_ASSET (self), FALSE);
  g_return_val_if_fail (framerate_n && framerate_d, FALSE);

  VOKClipAssetClass *klass = VOK_CLIP_ASSET_GET_CLASS (self);
  *framerate_n = 0;
  *framerate_d = 1;
  return klass->get_natural_framerate && klass->get_natural_framerate (self, framerate_n, framerate_d);
}
