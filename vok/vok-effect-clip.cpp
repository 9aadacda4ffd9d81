/* VOKEffectClip: a clip applying effects given as bin descriptions.
 *
 * It has a video and/or an audio bin description and makes one VOKEffect
 * core child per track type it has a description for.  Its assets are
 * named by the descriptions separated by " || ", in any order, such as
 * "audioecho || agingtv"; each part's kind of media comes from the
 * elements it names.  The clip owns its two description strings.
 */
#include "vok-effect-clip.h"
#include "vok-effect.h"
#include "vok-effect-private.h"
#include "vok-asset.h"
#include "vok-types.h"

GST_DEBUG_CATEGORY_STATIC (vok_effect_clip_debug);
#define GST_CAT_DEFAULT vok_effect_clip_debug

#define ID_SEPARATOR "||"

typedef struct {
  gchar *video_bin_description; /* the video effect, NULL for none */
  gchar *audio_bin_description; /* the audio effect, NULL for none */
} VOKEffectClipPrivate;

enum {
  PROP_0,
  PROP_VIDEO_BIN_DESCRIPTION,
  PROP_AUDIO_BIN_DESCRIPTION,
  N_PROPERTIES
};

static GParamSpec *properties[N_PROPERTIES];

static void vok_effect_clip_extractable_init (VOKExtractableInterface *iface);

G_DEFINE_TYPE_WITH_CODE (VOKEffectClip, vok_effect_clip, VOK_TYPE_BASE_EFFECT_CLIP,
    G_ADD_PRIVATE (VOKEffectClip)
    G_IMPLEMENT_INTERFACE (VOK_TYPE_EXTRACTABLE, vok_effect_clip_extractable_init)
    GST_DEBUG_CATEGORY_INIT (vok_effect_clip_debug, "vokeffectclip", 0, "vok effect clips"));

static VOKEffectClipPrivate *
get_priv (VOKEffectClip *self)
{
  return (VOKEffectClipPrivate *) vok_effect_clip_get_instance_private (self);
}

/* Asset ids. */

static gchar *
join_id (const gchar *first, const gchar *second)
{
  if (first && second)
    return g_strconcat (first, " " ID_SEPARATOR " ", second, NULL);
  return g_strdup (first ? first : second);
}

/* Sorts the parts of @id into a video and an audio description; the
 * canonical id keeps their order, only the blanks change.  FALSE when a
 * part's media is unknown, a kind comes twice, or there is no part. */
static gboolean
parse_id (const gchar *id, gchar **video, gchar **audio, gchar **canonical)
{
  gchar **parts = g_strsplit (id ? id : "", ID_SEPARATOR, -1);
  gboolean ok = TRUE;

  *video = *audio = *canonical = NULL;
  for (gchar **part = parts; ok && *part; part++) {
    const gchar *description = g_strstrip (*part);
    if (!*description)
      continue;
    VOKTrackType type = _vok_effect_description_track_type (description);
    gchar **slot = type == VOK_TRACK_TYPE_VIDEO ? video : type == VOK_TRACK_TYPE_AUDIO ? audio : NULL;
    ok = slot && !*slot;
    if (!ok)
      break;
    *slot = g_strdup (description);
    gchar *longer = join_id (*canonical, description);
    g_free (*canonical);
    *canonical = longer;
  }
  g_strfreev (parts);
  ok = ok && *canonical;
  if (!ok) {
    g_clear_pointer (video, g_free);
    g_clear_pointer (audio, g_free);
    g_clear_pointer (canonical, g_free);
  }
  return ok;
}

static gchar *
check_id (GType type, const gchar *id, GError **error)
{
  gchar *video, *audio, *canonical;

  if (!parse_id (id, &video, &audio, &canonical)) {
    g_set_error (error, VOK_ERROR, VOK_ERROR_ASSET_WRONG_ID,
        "invalid effect clip id \"%s\": wants a video and/or an audio bin description separated by \"" ID_SEPARATOR
        "\"",
        id ? id : "");
    return NULL;
  }
  g_free (video);
  g_free (audio);
  return canonical;
}

static VOKTrackType
described_types (VOKEffectClipPrivate *priv)
{
  return (VOKTrackType) ((priv->video_bin_description ? VOK_TRACK_TYPE_VIDEO : 0) |
      (priv->audio_bin_description ? VOK_TRACK_TYPE_AUDIO : 0));
}

static void
set_asset (VOKExtractable *extractable, VOKAsset *asset)
{
  VOKEffectClipPrivate *priv = get_priv (VOK_EFFECT_CLIP (extractable));

  gchar *canonical;

  g_free (priv->video_bin_description);
  g_free (priv->audio_bin_description);
  parse_id (vok_asset_get_id (asset), &priv->video_bin_description, &priv->audio_bin_description, &canonical);
  g_free (canonical);
  vok_clip_set_supported_formats (VOK_CLIP (extractable), described_types (priv));
}

static gchar *
get_id (VOKExtractable *extractable)
{
  VOKAsset *asset = vok_extractable_get_asset (extractable);
  VOKEffectClipPrivate *priv = get_priv (VOK_EFFECT_CLIP (extractable));

  if (asset)
    return g_strdup (vok_asset_get_id (asset));
  return join_id (priv->video_bin_description, priv->audio_bin_description);
}

static void
vok_effect_clip_extractable_init (VOKExtractableInterface *iface)
{
  iface->check_id = check_id;
  iface->set_asset = set_asset;
  iface->get_id = get_id;
}

/* Core children. */

static VOKTrackElement *
create_track_element (VOKClip *clip, VOKTrackType type)
{
  VOKEffectClipPrivate *priv = get_priv (VOK_EFFECT_CLIP (clip));
  const gchar *description = type == VOK_TRACK_TYPE_VIDEO ? priv->video_bin_description
      : type == VOK_TRACK_TYPE_AUDIO                      ? priv->audio_bin_description
                                                          : NULL;

  if (!description)
    return NULL;
  VOKTrackElement *effect = VOK_TRACK_ELEMENT (vok_effect_new (description));
  if (!effect)
    return NULL;
  /* An effect working on anything works on the media it was asked for. */
  vok_track_element_set_track_type (effect, type);
  return effect;
}

/* Object. */

static void
vok_effect_clip_set_property (GObject *object, guint property_id, const GValue *value, GParamSpec *pspec)
{
  VOKEffectClipPrivate *priv = get_priv (VOK_EFFECT_CLIP (object));

  switch (property_id) {
    case PROP_VIDEO_BIN_DESCRIPTION:
      g_free (priv->video_bin_description);
      priv->video_bin_description = g_value_dup_string (value);
      break;
    case PROP_AUDIO_BIN_DESCRIPTION:
      g_free (priv->audio_bin_description);
      priv->audio_bin_description = g_value_dup_string (value);
      break;
    default:
      G_OBJECT_WARN_INVALID_PROPERTY_ID (object, property_id, pspec);
  }
}

static void
vok_effect_clip_get_property (GObject *object, guint property_id, GValue *value, GParamSpec *pspec)
{
  VOKEffectClipPrivate *priv = get_priv (VOK_EFFECT_CLIP (object));

  switch (property_id) {
    case PROP_VIDEO_BIN_DESCRIPTION:
      g_value_set_string (value, priv->video_bin_description);
      break;
    case PROP_AUDIO_BIN_DESCRIPTION:
      g_value_set_string (value, priv->audio_bin_description);
      break;
    default:
      G_OBJECT_WARN_INVALID_PROPERTY_ID (object, property_id, pspec);
  }
}

static void
vok_effect_clip_constructed (GObject *object)
{
  VOKEffectClipPrivate *priv = get_priv (VOK_EFFECT_CLIP (object));

  G_OBJECT_CLASS (vok_effect_clip_parent_class)->constructed (object);
  /* A clip extracted from an asset gets its descriptions with the asset. */
  if (described_types (priv) != VOK_TRACK_TYPE_UNKNOWN)
    vok_clip_set_supported_formats (VOK_CLIP (object), described_types (priv));
}

static void
vok_effect_clip_finalize (GObject *object)
{
  VOKEffectClipPrivate *priv = get_priv (VOK_EFFECT_CLIP (object));

  g_free (priv->video_bin_description);
  g_free (priv->audio_bin_description);
  G_OBJECT_CLASS (vok_effect_clip_parent_class)->finalize (object);
}

static void
vok_effect_clip_class_init (VOKEffectClipClass *klass)
{
  GObjectClass *object_class = G_OBJECT_CLASS (klass);

  object_class->set_property = vok_effect_clip_set_property;
  object_class->get_property = vok_effect_clip_get_property;
  object_class->constructed = vok_effect_clip_constructed;
  object_class->finalize = vok_effect_clip_finalize;
  VOK_CLIP_CLASS (klass)->create_track_element = create_track_element;

  /**
   * VOKEffectClip:video-bin-description:
   * The bin description of the clip's video effect, NULL when the clip has
   * none.
   */
  properties[PROP_VIDEO_BIN_DESCRIPTION] = g_param_spec_string ("video-bin-description", "Video bin description",
      "The bin description of the video effect", NULL,
      (GParamFlags) (G_PARAM_READWRITE | G_PARAM_CONSTRUCT_ONLY | G_PARAM_STATIC_STRINGS));

  /**
   * VOKEffectClip:audio-bin-description:
   * The bin description of the clip's audio effect, NULL when the clip has
   * none.
   */
  properties[PROP_AUDIO_BIN_DESCRIPTION] = g_param_spec_string ("audio-bin-description", "Audio bin description",
      "The bin description of the audio effect", NULL,
      (GParamFlags) (G_PARAM_READWRITE | G_PARAM_CONSTRUCT_ONLY | G_PARAM_STATIC_STRINGS));
  g_object_class_install_properties (object_class, N_PROPERTIES, properties);
}

static void
vok_effect_clip_init (VOKEffectClip *self)
{
}

/**
 * vok_effect_clip_new:
 * @video_bin_description: (nullable): the video effect, as a bin description
 * @audio_bin_description: (nullable): the audio effect, as a bin description
 *
 * Returns: (transfer floating): a new effect clip.
 */
VOKEffectClip *
vok_effect_clip_new (const gchar *video_bin_description, const gchar *audio_bin_description)
{
  g_return_val_if_fail (video_bin_description || audio_bin_description, NULL);
  return VOK_EFFECT_CLIP (g_object_new (VOK_TYPE_EFFECT_CLIP, "video-bin-description", video_bin_description,
      "audio-bin-description", audio_bin_description, NULL));
}
