/* VOKEffect: an effect made from a GStreamer bin description.
 *
 * The description is parsed into a bin with ghost pads, the effect's
 * content.  The kind of media it works on comes from an "audio " or
 * "video " prefix of the description when there is one, otherwise from the
 * klass or the pad templates of the elements it names.  An effect that works
 * on anything (identity) takes the type of the track it is put in.  A
 * video or audio effect's content starts with a converter, so that it takes
 * what plays below it in any format.
 *
 * Effect assets are identified by the description; GStreamer must be able
 * to build it.
 */
#include "vok-effect.h"
#include "vok-effect-private.h"
#include "vok-extractable.h"
#include "vok-track-element-private.h"

#include <string.h>

GST_DEBUG_CATEGORY_STATIC (vok_effect_debug);
#define GST_CAT_DEFAULT vok_effect_debug

typedef struct {
  gchar *bin_description; /* the description as given, prefix included */
} VOKEffectPrivate;

enum {
  PROP_0,
  PROP_BIN_DESCRIPTION,
  N_PROPERTIES
};

static GParamSpec *properties[N_PROPERTIES];

static void vok_effect_extractable_init (VOKExtractableInterface *iface);

G_DEFINE_TYPE_WITH_CODE (VOKEffect, vok_effect, VOK_TYPE_BASE_EFFECT,
    G_ADD_PRIVATE (VOKEffect)
    G_IMPLEMENT_INTERFACE (VOK_TYPE_EXTRACTABLE, vok_effect_extractable_init)
    GST_DEBUG_CATEGORY_INIT (vok_effect_debug, "vokeffect", 0, "vok effects"));

static const struct {
  const gchar *prefix;
  VOKTrackType type;
} type_prefixes[] = {
    {"audio ", VOK_TRACK_TYPE_AUDIO},
    {"video ", VOK_TRACK_TYPE_VIDEO},
};

/* The description without its media prefix. */
static const gchar *
bare_description (const gchar *description)
{
  for (const auto &p : type_prefixes)
    if (g_str_has_prefix (description, p.prefix))
      return description + strlen (p.prefix);
  return description;
}

static VOKTrackType
type_of_caps_or_klass (GstElementFactory *factory)
{
  const gchar *klass = gst_element_factory_get_metadata (factory, GST_ELEMENT_METADATA_KLASS);
  if (klass && strstr (klass, "Audio"))
    return VOK_TRACK_TYPE_AUDIO;
  if (klass && strstr (klass, "Video"))
    return VOK_TRACK_TYPE_VIDEO;

  for (const GList *l = gst_element_factory_get_static_pad_templates (factory); l; l = l->next) {
    GstCaps *caps = gst_static_caps_get (&((GstStaticPadTemplate *) l->data)->static_caps);
    VOKTrackType type = VOK_TRACK_TYPE_UNKNOWN;
    if (!gst_caps_is_any (caps) && gst_caps_get_size (caps) > 0) {
      const gchar *media = gst_structure_get_name (gst_caps_get_structure (caps, 0));
      if (g_str_has_prefix (media, "audio/"))
        type = VOK_TRACK_TYPE_AUDIO;
      else if (g_str_has_prefix (media, "video/"))
        type = VOK_TRACK_TYPE_VIDEO;
    }
    gst_caps_unref (caps);
    if (type != VOK_TRACK_TYPE_UNKNOWN)
      return type;
  }
  return VOK_TRACK_TYPE_UNKNOWN;
}

static VOKTrackType
type_of_bin (GstElement *bin)
{
  VOKTrackType type = VOK_TRACK_TYPE_UNKNOWN;
  GstIterator *it = gst_bin_iterate_recurse (GST_BIN (bin));
  GValue item = G_VALUE_INIT;

  while (type == VOK_TRACK_TYPE_UNKNOWN && gst_iterator_next (it, &item) == GST_ITERATOR_OK) {
    GstElementFactory *factory = gst_element_get_factory (GST_ELEMENT (g_value_get_object (&item)));
    if (factory)
      type = type_of_caps_or_klass (factory);
    g_value_reset (&item);
  }
  g_value_unset (&item);
  gst_iterator_free (it);
  return type;
}

static VOKTrackType
type_of_description (const gchar *description, GstElement *bin)
{
  for (const auto &p : type_prefixes)
    if (g_str_has_prefix (description, p.prefix))
      return p.type;
  return bin ? type_of_bin (bin) : VOK_TRACK_TYPE_UNKNOWN;
}

VOKTrackType
_vok_effect_description_track_type (const gchar *bin_description)
{
  GstElement *bin = gst_parse_bin_from_description (bare_description (bin_description), TRUE, NULL);
  if (bin)
    gst_object_ref_sink (bin);
  VOKTrackType type = type_of_description (bin_description, bin);
  if (bin)
    gst_object_unref (bin);
  return type;
}

static gchar *
check_id (GType type, const gchar *id, GError **error)
{
  if (!id || !*id) {
    g_set_error (error, VOK_ERROR, VOK_ERROR_ASSET_WRONG_ID, "an effect needs a bin description");
    return NULL;
  }
  GstElement *bin = gst_parse_bin_from_description_full (bare_description (id), TRUE, NULL, GST_PARSE_FLAG_FATAL_ERRORS,
      error);
  if (!bin)
    return NULL;
  gst_object_unref (gst_object_ref_sink (bin));
  return g_strdup (id);
}

static gchar *
get_id (VOKExtractable *self)
{
  VOKEffectPrivate *priv = (VOKEffectPrivate *) vok_effect_get_instance_private (VOK_EFFECT (self));
  return g_strdup (priv->bin_description);
}

static GObject *
new_for_id (GType type, const gchar *id)
{
  return G_OBJECT (g_object_new (type, "bin-description", id, NULL));
}

static void
vok_effect_extractable_init (VOKExtractableInterface *iface)
{
  iface->check_id = check_id;
  iface->get_id = get_id;
  iface->new_for_id = new_for_id;
}

/* What plays below an effect comes in whatever format its source or the
 * effects below it give, so a converter in front of the description hands
 * it the formats it takes.  Where they already agree, the converter passes
 * buffers through untouched.  An effect of no kind of media takes anything
 * and gets none. */
static GstElement *
with_converter (VOKTrackElement *self, GstElement *content)
{
  VOKTrackType type = vok_track_element_get_track_type (self);
  const gchar *factory = type == VOK_TRACK_TYPE_VIDEO ? "videoconvert"
      : type == VOK_TRACK_TYPE_AUDIO                  ? "audioconvert"
                                                      : NULL;
  GstPad *sink = factory ? gst_element_get_static_pad (content, "sink") : NULL;
  if (!sink)
    return content;
  gst_object_unref (sink);
  GstElement *converter = gst_element_factory_make (factory, NULL);
  if (!converter) {
    GST_WARNING_OBJECT (self, "no %s available", factory);
    return content;
  }
  /* The effect's properties are its description's elements' own. */
  _vok_track_element_hide_properties (converter);
  _vok_track_element_hide_properties (content);

  GstElement *bin = gst_bin_new (NULL);
  gst_bin_add_many (GST_BIN (bin), converter, content, NULL);
  if (!gst_element_link (converter, content))
    GST_WARNING_OBJECT (self, "cannot link %s to the effect", factory);
  GstPad *input = gst_element_get_static_pad (converter, "sink");
  gst_element_add_pad (bin, gst_ghost_pad_new ("sink", input));
  gst_object_unref (input);
  GstPad *output = gst_element_get_static_pad (content, "src");
  if (output) {
    gst_element_add_pad (bin, gst_ghost_pad_new ("src", output));
    gst_object_unref (output);
  }
  return bin;
}

static GstElement *
create_element (VOKTrackElement *self)
{
  VOKEffectPrivate *priv = (VOKEffectPrivate *) vok_effect_get_instance_private (VOK_EFFECT (self));
  GError *error = NULL;

  GstElement *bin = gst_parse_bin_from_description (bare_description (priv->bin_description), TRUE, &error);
  if (!bin) {
    GST_ERROR_OBJECT (self, "cannot parse %s: %s", priv->bin_description, error->message);
    g_clear_error (&error);
  }
  vok_track_element_set_track_type (self, type_of_description (priv->bin_description, bin));
  return bin ? with_converter (self, bin) : NULL;
}

static void
vok_effect_set_property (GObject *object, guint property_id, const GValue *value, GParamSpec *pspec)
{
  VOKEffectPrivate *priv = (VOKEffectPrivate *) vok_effect_get_instance_private (VOK_EFFECT (object));

  switch (property_id) {
    case PROP_BIN_DESCRIPTION:
      g_free (priv->bin_description);
      priv->bin_description = g_value_dup_string (value);
      break;
    default:
      G_OBJECT_WARN_INVALID_PROPERTY_ID (object, property_id, pspec);
  }
}

static void
vok_effect_get_property (GObject *object, guint property_id, GValue *value, GParamSpec *pspec)
{
  VOKEffectPrivate *priv = (VOKEffectPrivate *) vok_effect_get_instance_private (VOK_EFFECT (object));

  switch (property_id) {
    case PROP_BIN_DESCRIPTION:
      g_value_set_string (value, priv->bin_description);
      break;
    default:
      G_OBJECT_WARN_INVALID_PROPERTY_ID (object, property_id, pspec);
  }
}

static void
vok_effect_finalize (GObject *object)
{
  VOKEffectPrivate *priv = (VOKEffectPrivate *) vok_effect_get_instance_private (VOK_EFFECT (object));

  g_free (priv->bin_description);
  G_OBJECT_CLASS (vok_effect_parent_class)->finalize (object);
}

static void
vok_effect_class_init (VOKEffectClass *klass)
{
  GObjectClass *object_class = G_OBJECT_CLASS (klass);

  object_class->set_property = vok_effect_set_property;
  object_class->get_property = vok_effect_get_property;
  object_class->finalize = vok_effect_finalize;
  VOK_TRACK_ELEMENT_CLASS (klass)->create_element = create_element;

  /**
   * VOKEffect:bin-description:
   * The GStreamer bin description the effect is made from, optionally
   * prefixed with "audio " or "video " to name its kind of media.
   */
  properties[PROP_BIN_DESCRIPTION] = g_param_spec_string ("bin-description", "Bin description",
      "The bin description of the effect", NULL,
      (GParamFlags) (G_PARAM_READWRITE | G_PARAM_CONSTRUCT_ONLY | G_PARAM_STATIC_STRINGS));
  g_object_class_install_properties (object_class, N_PROPERTIES, properties);
}

static void
vok_effect_init (VOKEffect *self)
{
}

/**
 * vok_effect_new:
 * @bin_description: a GStreamer bin description, such as "agingtv",
 *   optionally prefixed with "audio " or "video "
 *
 * Returns: (transfer floating) (nullable): a new effect, or NULL when the
 * description makes no bin.
 */
VOKEffect *
vok_effect_new (const gchar *bin_description)
{
  g_return_val_if_fail (bin_description != NULL, NULL);

  VOKEffect *effect = VOK_EFFECT (g_object_new (VOK_TYPE_EFFECT, "bin-description", bin_description, NULL));
  if (!vok_track_element_get_element (VOK_TRACK_ELEMENT (effect))) {
    GST_WARNING ("no effect can be made of \"%s\"", bin_description);
    gst_object_unref (g_object_ref_sink (effect));
    return NULL;
  }
  return effect;
}
