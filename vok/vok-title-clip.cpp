/* VOKTitleClip: a clip showing a text over a plain background.
 *
 * Its core child in each video track is a VOKTitleSource.  The clip keeps
 * the text settings ("text", "font-desc", "color", "xpos", "ypos",
 * "halignment", "valignment") and the "background" colour, gives them to
 * each child it makes and passes every change on to the children it has.
 * A transparent background lets the layers below show around the text.
 * A setting changed on a child, through its children properties, becomes
 * the clip's and reaches its other children: a loaded project gives its
 * settings to the children only.
 * Its assets are source-clip assets: a title is drawn at any frame rate.
 */
#include "vok-title-clip.h"
#include "vok-clip-private.h"
#include "vok-title-source.h"
#include "vok-source-clip-asset.h"
#include "vok-text-settings-private.h"

GST_DEBUG_CATEGORY_STATIC (vok_title_clip_debug);
#define GST_CAT_DEFAULT vok_title_clip_debug

struct _VOKTitleClip {
  VOKSourceClip parent_instance;

  VOKTextSettings settings; /* what the children draw */
  guint32 background;       /* the background's colour, big-endian ARGB */
};

enum {
  PROP_0,
  PROP_BACKGROUND,
  PROP_FIRST_TEXT_SETTING,
  N_PROPERTIES = PROP_FIRST_TEXT_SETTING + VOK_TEXT_N_PROPS
};

static GParamSpec *background_property;
static GParamSpec *text_properties[VOK_TEXT_N_PROPS];

static void vok_title_clip_extractable_init (VOKExtractableInterface *iface);

G_DEFINE_TYPE_WITH_CODE (VOKTitleClip, vok_title_clip, VOK_TYPE_SOURCE_CLIP,
    G_IMPLEMENT_INTERFACE (VOK_TYPE_EXTRACTABLE, vok_title_clip_extractable_init)
    GST_DEBUG_CATEGORY_INIT (vok_title_clip_debug, "voktitleclip", 0, "vok title clips"));

static void
vok_title_clip_extractable_init (VOKExtractableInterface *iface)
{
  iface->asset_type = VOK_TYPE_SOURCE_CLIP_ASSET;
}

static void
apply (VOKTitleClip *self, VOKTimelineElement *child)
{
  _vok_text_settings_apply (&self->settings, child);
  vok_timeline_element_set_child_properties (child, "GstVideoTestSrc::foreground-color", self->background, NULL);
}

static void
apply_to_children (VOKTitleClip *self)
{
  for (GList *l = VOK_CONTAINER_CHILDREN (self); l; l = l->next)
    if (VOK_IS_TITLE_SOURCE (l->data))
      apply (self, VOK_TIMELINE_ELEMENT (l->data));
}

static VOKTrackElement *
create_track_element (VOKClip *clip, VOKTrackType type)
{
  if (type != VOK_TRACK_TYPE_VIDEO)
    return NULL;
  VOKTitleSource *source = vok_title_source_new ();
  apply (VOK_TITLE_CLIP (clip), VOK_TIMELINE_ELEMENT (source));
  return VOK_TRACK_ELEMENT (source);
}

static gboolean
set_background (VOKTitleClip *self, guint32 background)
{
  if (self->background == background)
    return FALSE;
  self->background = background;
  return TRUE;
}

static void
setting_changed (VOKTitleClip *self, GParamSpec *pspec)
{
  apply_to_children (self);
  g_object_notify_by_pspec (G_OBJECT (self), pspec);
}

static void
child_setting_changed (VOKTitleClip *self, GObject *owner, GParamSpec *pspec)
{
  VOKTextProperty prop;

  if (_vok_clip_is_child_setting (owner, pspec, "GstTextOverlay") &&
      _vok_text_settings_take (&self->settings, GST_ELEMENT (owner), pspec->name, &prop))
    setting_changed (self, text_properties[prop]);
  else if (_vok_clip_is_child_setting (owner, pspec, "GstVideoTestSrc") &&
      g_str_equal (pspec->name, "foreground-color") &&
      set_background (self, _vok_text_settings_read<guint32> (GST_ELEMENT (owner), pspec->name)))
    setting_changed (self, background_property);
}

static void
vok_title_clip_set_property (GObject *object, guint property_id, const GValue *value, GParamSpec *pspec)
{
  VOKTitleClip *self = VOK_TITLE_CLIP (object);
  gboolean changed;

  if (property_id == PROP_BACKGROUND) {
    changed = set_background (self, g_value_get_uint (value));
  } else if (property_id >= PROP_FIRST_TEXT_SETTING && property_id < N_PROPERTIES) {
    changed = _vok_text_settings_set (&self->settings, (VOKTextProperty) (property_id - PROP_FIRST_TEXT_SETTING),
        value);
  } else {
    G_OBJECT_WARN_INVALID_PROPERTY_ID (object, property_id, pspec);
    return;
  }
  if (changed)
    setting_changed (self, pspec);
}

static void
vok_title_clip_get_property (GObject *object, guint property_id, GValue *value, GParamSpec *pspec)
{
  VOKTitleClip *self = VOK_TITLE_CLIP (object);

  if (property_id == PROP_BACKGROUND)
    g_value_set_uint (value, self->background);
  else if (property_id >= PROP_FIRST_TEXT_SETTING && property_id < N_PROPERTIES)
    _vok_text_settings_get (&self->settings, (VOKTextProperty) (property_id - PROP_FIRST_TEXT_SETTING), value);
  else
    G_OBJECT_WARN_INVALID_PROPERTY_ID (object, property_id, pspec);
}

static void
vok_title_clip_finalize (GObject *object)
{
  _vok_text_settings_clear (&VOK_TITLE_CLIP (object)->settings);
  G_OBJECT_CLASS (vok_title_clip_parent_class)->finalize (object);
}

static void
vok_title_clip_class_init (VOKTitleClipClass *klass)
{
  GObjectClass *object_class = G_OBJECT_CLASS (klass);

  object_class->set_property = vok_title_clip_set_property;
  object_class->get_property = vok_title_clip_get_property;
  object_class->finalize = vok_title_clip_finalize;
  VOK_CLIP_CLASS (klass)->create_track_element = create_track_element;

  /**
   * VOKTitleClip:background:
   * The background's colour, big-endian ARGB; an alpha below 0xff lets the
   * layers below show through.
   */
  background_property = g_param_spec_uint ("background", "Background", "The background's colour, big-endian ARGB", 0,
      G_MAXUINT32, VOK_TITLE_DEFAULT_BACKGROUND,
      (GParamFlags) (G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS | G_PARAM_EXPLICIT_NOTIFY));
  g_object_class_install_property (object_class, PROP_BACKGROUND, background_property);

  /**
   * VOKTitleClip:text:
   * The text drawn: Pango markup, or, where it is not valid markup,
   * the text as written.
   *
   * VOKTitleClip:font-desc:
   * The Pango font description of the text's font; NULL for the default.
   *
   * VOKTitleClip:color:
   * The text's colour, big-endian ARGB.
   *
   * VOKTitleClip:xpos:
   * Where the text sits across the picture, 0 to 1, with the "position"
   * horizontal alignment.
   *
   * VOKTitleClip:ypos:
   * Where the text sits down the picture, 0 to 1, with the "position"
   * vertical alignment.
   *
   * VOKTitleClip:halignment:
   * Where the text sits across the picture.
   *
   * VOKTitleClip:valignment:
   * Where the text sits down the picture.
   */
  _vok_text_settings_install_properties (object_class, PROP_FIRST_TEXT_SETTING, text_properties);
  /* Every instance follows its children, ahead of any handler connected. */
  g_signal_override_class_handler ("deep-notify", G_TYPE_FROM_CLASS (klass), G_CALLBACK (child_setting_changed));
}

static void
vok_title_clip_init (VOKTitleClip *self)
{
  _vok_text_settings_init (&self->settings);
  self->background = VOK_TITLE_DEFAULT_BACKGROUND;
  vok_clip_set_supported_formats (VOK_CLIP (self), VOK_TRACK_TYPE_VIDEO);
}

/**
 * vok_title_clip_new:
 *
 * Returns: (transfer floating): a new title clip, no text on black.
 */
VOKTitleClip *
vok_title_clip_new (void)
{
  return VOK_TITLE_CLIP (g_object_new (VOK_TYPE_TITLE_CLIP, NULL));
}
