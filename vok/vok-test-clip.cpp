/* VOKTestClip: a clip of generated test video and audio.
 *
 * Its core children are a VOKVideoTestSource and a VOKAudioTestSource.
 * The clip keeps the picture ("vpattern"), the tone ("freq", "volume") and
 * whether it is muted, gives them to each core child it makes and passes
 * every change on to the children it has; a muted clip's audio children
 * are inactive.  A picture or tone set on one child's test source, as a
 * children property, becomes the clip's and reaches its other children.
 * Its assets are identified by a list of fields, "max-duration=30" or
 * "framerate=30/1, max-duration=93.0"; a max-duration given as an integer
 * is in nanoseconds, as a double in seconds.  The NULL id is the plain test
 * clip.
 */
#include "vok-test-clip.h"
#include "vok-clip-private.h"
#include "vok-test-clip-private.h"
#include "vok-asset.h"
#include "vok-clip-asset.h"
#include "vok-audio-test-source-private.h"
#include "vok-video-test-source-private.h"

GST_DEBUG_CATEGORY_STATIC (vok_test_clip_debug);
#define GST_CAT_DEFAULT vok_test_clip_debug

#define DEFAULT_FREQUENCY 440.0
#define DEFAULT_VOLUME 1.0

G_DEFINE_ENUM_TYPE (VOKVideoTestPattern, vok_video_test_pattern,
    G_DEFINE_ENUM_VALUE (VOK_VIDEO_TEST_PATTERN_SMPTE, "smpte"),
    G_DEFINE_ENUM_VALUE (VOK_VIDEO_TEST_PATTERN_SNOW, "snow"),
    G_DEFINE_ENUM_VALUE (VOK_VIDEO_TEST_PATTERN_BLACK, "black"),
    G_DEFINE_ENUM_VALUE (VOK_VIDEO_TEST_PATTERN_WHITE, "white"),
    G_DEFINE_ENUM_VALUE (VOK_VIDEO_TEST_PATTERN_RED, "red"),
    G_DEFINE_ENUM_VALUE (VOK_VIDEO_TEST_PATTERN_GREEN, "green"),
    G_DEFINE_ENUM_VALUE (VOK_VIDEO_TEST_PATTERN_BLUE, "blue"),
    G_DEFINE_ENUM_VALUE (VOK_VIDEO_TEST_PATTERN_CHECKERS1, "checkers-1"),
    G_DEFINE_ENUM_VALUE (VOK_VIDEO_TEST_PATTERN_CHECKERS2, "checkers-2"),
    G_DEFINE_ENUM_VALUE (VOK_VIDEO_TEST_PATTERN_CHECKERS4, "checkers-4"),
    G_DEFINE_ENUM_VALUE (VOK_VIDEO_TEST_PATTERN_CHECKERS8, "checkers-8"),
    G_DEFINE_ENUM_VALUE (VOK_VIDEO_TEST_PATTERN_CIRCULAR, "circular"),
    G_DEFINE_ENUM_VALUE (VOK_VIDEO_TEST_PATTERN_BLINK, "blink"),
    G_DEFINE_ENUM_VALUE (VOK_VIDEO_TEST_PATTERN_SMPTE75, "smpte75"),
    G_DEFINE_ENUM_VALUE (VOK_VIDEO_TEST_PATTERN_ZONE_PLATE, "zone-plate"),
    G_DEFINE_ENUM_VALUE (VOK_VIDEO_TEST_PATTERN_GAMUT, "gamut"),
    G_DEFINE_ENUM_VALUE (VOK_VIDEO_TEST_PATTERN_CHROMA_ZONE_PLATE, "chroma-zone-plate"),
    G_DEFINE_ENUM_VALUE (VOK_VIDEO_TEST_PATTERN_SOLID, "solid-color"),
    G_DEFINE_ENUM_VALUE (VOK_VIDEO_TEST_PATTERN_BALL, "ball"),
    G_DEFINE_ENUM_VALUE (VOK_VIDEO_TEST_PATTERN_SMPTE100, "smpte100"),
    G_DEFINE_ENUM_VALUE (VOK_VIDEO_TEST_PATTERN_BAR, "bar"),
    G_DEFINE_ENUM_VALUE (VOK_VIDEO_TEST_PATTERN_PINWHEEL, "pinwheel"),
    G_DEFINE_ENUM_VALUE (VOK_VIDEO_TEST_PATTERN_SPOKES, "spokes"),
    G_DEFINE_ENUM_VALUE (VOK_VIDEO_TEST_PATTERN_GRADIENT, "gradient"),
    G_DEFINE_ENUM_VALUE (VOK_VIDEO_TEST_PATTERN_COLORS, "colors"),
    G_DEFINE_ENUM_VALUE (VOK_VIDEO_TEST_PATTERN_SMPTE_RP_219, "smpte-rp-219"));

typedef struct {
  VOKVideoTestPattern vpattern; /* picture of the video children */
  gdouble freq;                 /* tone of the audio children, in hertz */
  gdouble volume;               /* their volume, 0 to 1 */
  gboolean mute;                /* whether the audio children are inactive */
  gboolean time_overlay;        /* whether the video children draw the running time */
} VOKTestClipPrivate;

enum {
  PROP_0,
  PROP_VPATTERN,
  PROP_FREQ,
  PROP_VOLUME,
  PROP_MUTE,
  N_PROPERTIES
};

static GParamSpec *properties[N_PROPERTIES];

static void vok_test_clip_extractable_init (VOKExtractableInterface *iface);

G_DEFINE_TYPE_WITH_CODE (VOKTestClip, vok_test_clip, VOK_TYPE_SOURCE_CLIP,
    G_ADD_PRIVATE (VOKTestClip)
    G_IMPLEMENT_INTERFACE (VOK_TYPE_EXTRACTABLE, vok_test_clip_extractable_init)
    GST_DEBUG_CATEGORY_INIT (vok_test_clip_debug, "voktestclip", 0, "vok test clips"));

static VOKTestClipPrivate *
get_priv (VOKTestClip *self)
{
  return (VOKTestClipPrivate *) vok_test_clip_get_instance_private (self);
}

static GstStructure *
parse_id (const gchar *id)
{
  gchar *description = g_strdup_printf ("VOKTestClip%s%s", id && *id ? ", " : "", id ? id : "");
  GstStructure *fields = gst_structure_from_string (description, NULL);
  g_free (description);
  return fields;
}

static gboolean
max_duration_of (const GstStructure *fields, GstClockTime *max_duration)
{
  const GValue *value = gst_structure_get_value (fields, "max-duration");
  if (!value)
    return FALSE;
  if (G_VALUE_HOLDS_DOUBLE (value)) {
    *max_duration = (GstClockTime) (g_value_get_double (value) * GST_SECOND);
    return TRUE;
  }
  GValue as_time = G_VALUE_INIT;
  g_value_init (&as_time, G_TYPE_UINT64);
  gboolean ok = g_value_transform (value, &as_time);
  if (ok)
    *max_duration = g_value_get_uint64 (&as_time);
  g_value_unset (&as_time);
  return ok;
}

static gchar *
check_id (GType type, const gchar *id, GError **error)
{
  GstStructure *fields = parse_id (id);
  if (!fields) {
    g_set_error (error, VOK_ERROR, VOK_ERROR_ASSET_WRONG_ID, "invalid test clip id \"%s\"", id);
    return NULL;
  }
  gst_structure_free (fields);
  return g_strdup (id ? id : "");
}

static void
set_asset (VOKExtractable *self, VOKAsset *asset)
{
  const gchar *id = vok_asset_get_id (asset);
  GstClockTime max_duration;
  gint fps_n, fps_d;

  /* The plain test clip's id lists no field. */
  if (!id || !*id)
    return;
  GstStructure *fields = parse_id (id);
  if (fields && max_duration_of (fields, &max_duration))
    _vok_clip_set_asset_max_duration (VOK_CLIP (self), max_duration);
  if (fields && gst_structure_get_fraction (fields, "framerate", &fps_n, &fps_d))
    _vok_clip_set_source_framerate (VOK_CLIP (self), fps_n, fps_d);
  if (fields)
    gst_structure_free (fields);
}

/* A clip made without an asset is the plain test clip, whose id is the
 * empty list of fields: the type's name would be no list a load accepts. */
static gchar *
get_id (VOKExtractable *self)
{
  VOKAsset *asset = vok_extractable_get_asset (self);
  return g_strdup (asset ? vok_asset_get_id (asset) : "");
}

static void
vok_test_clip_extractable_init (VOKExtractableInterface *iface)
{
  iface->asset_type = VOK_TYPE_CLIP_ASSET;
  iface->check_id = check_id;
  iface->get_id = get_id;
  iface->set_asset = set_asset;
}

/* The clip's settings on one of its children. */
static void
apply_to_video (VOKTestClip *self, VOKVideoTestSource *source)
{
  vok_video_test_source_set_pattern (source, get_priv (self)->vpattern);
}

static void
apply_to_audio (VOKTestClip *self, VOKAudioTestSource *source)
{
  VOKTestClipPrivate *priv = get_priv (self);
  vok_audio_test_source_set_freq (source, priv->freq);
  vok_audio_test_source_set_volume (source, priv->volume);
  vok_track_element_set_active (VOK_TRACK_ELEMENT (source), !priv->mute);
}

static void
apply_to_children (VOKTestClip *self)
{
  for (GList *l = VOK_CONTAINER_CHILDREN (self); l; l = l->next) {
    if (VOK_IS_VIDEO_TEST_SOURCE (l->data))
      apply_to_video (self, VOK_VIDEO_TEST_SOURCE (l->data));
    else if (VOK_IS_AUDIO_TEST_SOURCE (l->data))
      apply_to_audio (self, VOK_AUDIO_TEST_SOURCE (l->data));
  }
}

/* A setting changed on a child's test source, through the children
 * properties and not by a curve, becomes the clip's and its other
 * children's. */
static void
child_setting_changed (VOKTestClip *self, GObject *owner, GParamSpec *pspec)
{
  if (_vok_clip_is_child_setting (owner, pspec, "GstVideoTestSrc") && g_str_equal (pspec->name, "pattern")) {
    gint pattern;
    g_object_get (owner, "pattern", &pattern, NULL);
    vok_test_clip_set_vpattern (self, (VOKVideoTestPattern) pattern);
  } else if (_vok_clip_is_child_setting (owner, pspec, "GstAudioTestSrc") &&
      (g_str_equal (pspec->name, "freq") || g_str_equal (pspec->name, "volume"))) {
    gdouble value;
    g_object_get (owner, pspec->name, &value, NULL);
    if (g_str_equal (pspec->name, "freq"))
      vok_test_clip_set_frequency (self, value);
    else
      vok_test_clip_set_volume (self, value);
  }
}

static VOKTrackElement *
create_track_element (VOKClip *clip, VOKTrackType type)
{
  VOKTestClip *self = VOK_TEST_CLIP (clip);

  if (type == VOK_TRACK_TYPE_VIDEO) {
    VOKVideoTestSource *source = VOK_VIDEO_TEST_SOURCE (
        g_object_new (VOK_TYPE_VIDEO_TEST_SOURCE, "time-overlay", get_priv (self)->time_overlay, NULL));
    /* Given to the content it makes when first needed. */
    _vok_video_test_source_start_with (source, get_priv (self)->vpattern);
    return VOK_TRACK_ELEMENT (source);
  }
  if (type == VOK_TRACK_TYPE_AUDIO) {
    VOKTestClipPrivate *priv = get_priv (self);
    VOKAudioTestSource *source = VOK_AUDIO_TEST_SOURCE (g_object_new (VOK_TYPE_AUDIO_TEST_SOURCE, NULL));
    _vok_audio_test_source_start_with (source, priv->freq, priv->volume);
    vok_track_element_set_active (VOK_TRACK_ELEMENT (source), !priv->mute);
    return VOK_TRACK_ELEMENT (source);
  }
  return NULL;
}

static void
vok_test_clip_set_property (GObject *object, guint property_id, const GValue *value, GParamSpec *pspec)
{
  VOKTestClip *self = VOK_TEST_CLIP (object);

  switch (property_id) {
    case PROP_VPATTERN:
      vok_test_clip_set_vpattern (self, (VOKVideoTestPattern) g_value_get_enum (value));
      break;
    case PROP_FREQ:
      vok_test_clip_set_frequency (self, g_value_get_double (value));
      break;
    case PROP_VOLUME:
      vok_test_clip_set_volume (self, g_value_get_double (value));
      break;
    case PROP_MUTE:
      vok_test_clip_set_mute (self, g_value_get_boolean (value));
      break;
    default:
      G_OBJECT_WARN_INVALID_PROPERTY_ID (object, property_id, pspec);
  }
}

static void
vok_test_clip_get_property (GObject *object, guint property_id, GValue *value, GParamSpec *pspec)
{
  VOKTestClipPrivate *priv = get_priv (VOK_TEST_CLIP (object));

  switch (property_id) {
    case PROP_VPATTERN:
      g_value_set_enum (value, priv->vpattern);
      break;
    case PROP_FREQ:
      g_value_set_double (value, priv->freq);
      break;
    case PROP_VOLUME:
      g_value_set_double (value, priv->volume);
      break;
    case PROP_MUTE:
      g_value_set_boolean (value, priv->mute);
      break;
    default:
      G_OBJECT_WARN_INVALID_PROPERTY_ID (object, property_id, pspec);
  }
}

static void
vok_test_clip_class_init (VOKTestClipClass *klass)
{
  GObjectClass *object_class = G_OBJECT_CLASS (klass);
  const GParamFlags flags = (GParamFlags) (G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS | G_PARAM_EXPLICIT_NOTIFY);

  object_class->set_property = vok_test_clip_set_property;
  object_class->get_property = vok_test_clip_get_property;
  VOK_CLIP_CLASS (klass)->create_track_element = create_track_element;

  /**
   * VOKTestClip:vpattern:
   * The picture of the clip's video.
   */
  properties[PROP_VPATTERN] = g_param_spec_enum ("vpattern", "Video pattern", "The picture of the video",
      VOK_TYPE_VIDEO_TEST_PATTERN, VOK_VIDEO_TEST_PATTERN_SMPTE, flags);
  /**
   * VOKTestClip:freq:
   * The frequency of the clip's tone, in hertz.
   */
  properties[PROP_FREQ] = g_param_spec_double ("freq", "Frequency", "The frequency of the tone, in hertz", 0, 20000,
      DEFAULT_FREQUENCY, flags);
  /**
   * VOKTestClip:volume:
   * The volume of the clip's tone, from 0 to 1.
   */
  properties[PROP_VOLUME] = g_param_spec_double ("volume", "Volume", "The volume of the tone", 0, 1, DEFAULT_VOLUME,
      flags);
  /**
   * VOKTestClip:mute:
   * Whether the clip's audio is left out.
   */
  properties[PROP_MUTE] = g_param_spec_boolean ("mute", "Mute", "Whether the audio is left out", FALSE, flags);
  g_object_class_install_properties (object_class, N_PROPERTIES, properties);
  /* Every instance follows its children, ahead of any handler connected. */
  g_signal_override_class_handler ("deep-notify", G_TYPE_FROM_CLASS (klass), G_CALLBACK (child_setting_changed));
}

static void
vok_test_clip_init (VOKTestClip *self)
{
  VOKTestClipPrivate *priv = get_priv (self);
  priv->vpattern = VOK_VIDEO_TEST_PATTERN_SMPTE;
  priv->freq = DEFAULT_FREQUENCY;
  priv->volume = DEFAULT_VOLUME;
}

/**
 * vok_test_clip_new:
 *
 * Returns: (transfer floating): a new test clip with colour bars and a
 * 440 Hz tone.
 */
VOKTestClip *
vok_test_clip_new (void)
{
  return VOK_TEST_CLIP (g_object_new (VOK_TYPE_TEST_CLIP, NULL));
}

/**
 * vok_test_clip_new_for_nick:
 * @nick: the name of a #VOKVideoTestPattern, such as "red"
 *
 * Returns: (transfer floating) (nullable): a new test clip showing that
 * pattern, or NULL when @nick names none.
 */
VOKTestClip *
vok_test_clip_new_for_nick (const gchar *nick)
{
  g_return_val_if_fail (nick != NULL, NULL);

  GEnumClass *patterns = G_ENUM_CLASS (g_type_class_ref (VOK_TYPE_VIDEO_TEST_PATTERN));
  GEnumValue *value = g_enum_get_value_by_nick (patterns, nick);
  VOKTestClip *clip = value ? VOK_TEST_CLIP (g_object_new (VOK_TYPE_TEST_CLIP, "vpattern", value->value, NULL)) : NULL;
  g_type_class_unref (patterns);
  return clip;
}

/* Stores a changed setting, passes it to the children and notifies. */
template <typename T>
static void
update_setting (VOKTestClip *self, T *field, T value, guint prop)
{
  if (*field == value)
    return;
  *field = value;
  apply_to_children (self);
  g_object_notify_by_pspec (G_OBJECT (self), properties[prop]);
}

/**
 * vok_test_clip_set_vpattern:
 * @self: a test clip
 * @vpattern: the picture to show
 *
 * Sets the picture of the clip's video children, those it has and those it
 * makes later.
 */
void
vok_test_clip_set_vpattern (VOKTestClip *self, VOKVideoTestPattern vpattern)
{
  g_return_if_fail (VOK_IS_TEST_CLIP (self));
  update_setting (self, &get_priv (self)->vpattern, vpattern, PROP_VPATTERN);
}

/**
 * vok_test_clip_get_vpattern:
 * @self: a test clip
 *
 * Returns: the picture of the clip's video.
 */
VOKVideoTestPattern
vok_test_clip_get_vpattern (VOKTestClip *self)
{
  g_return_val_if_fail (VOK_IS_TEST_CLIP (self), VOK_VIDEO_TEST_PATTERN_SMPTE);
  return get_priv (self)->vpattern;
}

/**
 * vok_test_clip_set_frequency:
 * @self: a test clip
 * @freq: the tone's frequency, in hertz
 */
void
vok_test_clip_set_frequency (VOKTestClip *self, gdouble freq)
{
  g_return_if_fail (VOK_IS_TEST_CLIP (self));
  update_setting (self, &get_priv (self)->freq, freq, PROP_FREQ);
}

/**
 * vok_test_clip_get_frequency:
 * @self: a test clip
 *
 * Returns: the tone's frequency, in hertz.
 */
gdouble
vok_test_clip_get_frequency (VOKTestClip *self)
{
  g_return_val_if_fail (VOK_IS_TEST_CLIP (self), 0);
  return get_priv (self)->freq;
}

/**
 * vok_test_clip_set_volume:
 * @self: a test clip
 * @volume: the tone's volume, from 0 to 1
 */
void
vok_test_clip_set_volume (VOKTestClip *self, gdouble volume)
{
  g_return_if_fail (VOK_IS_TEST_CLIP (self));
  g_return_if_fail (volume >= 0 && volume <= 1);
  update_setting (self, &get_priv (self)->volume, volume, PROP_VOLUME);
}

/**
 * vok_test_clip_get_volume:
 * @self: a test clip
 *
 * Returns: the tone's volume, from 0 to 1.
 */
gdouble
vok_test_clip_get_volume (VOKTestClip *self)
{
  g_return_val_if_fail (VOK_IS_TEST_CLIP (self), 0);
  return get_priv (self)->volume;
}

/**
 * vok_test_clip_set_mute:
 * @self: a test clip
 * @mute: whether to leave the clip's audio out
 *
 * A muted clip's audio children are inactive.
 */
void
vok_test_clip_set_mute (VOKTestClip *self, gboolean mute)
{
  g_return_if_fail (VOK_IS_TEST_CLIP (self));
  update_setting (self, &get_priv (self)->mute, (gboolean) !!mute, PROP_MUTE);
}

/**
 * vok_test_clip_is_muted:
 * @self: a test clip
 *
 * Returns: whether the clip's audio is left out.
 */
gboolean
vok_test_clip_is_muted (VOKTestClip *self)
{
  g_return_val_if_fail (VOK_IS_TEST_CLIP (self), FALSE);
  return get_priv (self)->mute;
}

void
_vok_test_clip_set_time_overlay (VOKTestClip *self)
{
  get_priv (self)->time_overlay = TRUE;
}
