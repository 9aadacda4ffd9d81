/* VOKTextOverlayClip: a clip drawing a text over the layers below it.
 *
 * Its core child in each video track is a VOKTextOverlay.  The clip keeps
 * the text settings ("text", "font-desc", "color", "xpos", "ypos",
 * "halignment", "valignment"), gives them to each child it makes and
 * passes every change on to the children it has; a setting changed on a
 * child, through its children properties, becomes the clip's and reaches
 * its other children.  It takes no effects: it has no media of its own to
 * put them on.
 */
#include "vok-text-overlay-clip.h"
#include "vok-clip-private.h"
#include "vok-text-overlay.h"
#include "vok-text-settings-private.h"

GST_DEBUG_CATEGORY_STATIC (vok_text_overlay_clip_debug);
#define GST_CAT_DEFAULT vok_text_overlay_clip_debug

struct _VOKTextOverlayClip {
  VOKOverlayClip parent_instance;

  VOKTextSettings settings; /* what the children draw */
};

enum {
  PROP_0,
  PROP_FIRST_TEXT_SETTING,
  N_PROPERTIES = PROP_FIRST_TEXT_SETTING + VOK_TEXT_N_PROPS
};

static GParamSpec *properties[VOK_TEXT_N_PROPS];

G_DEFINE_TYPE_WITH_CODE (VOKTextOverlayClip, vok_text_overlay_clip, VOK_TYPE_OVERLAY_CLIP,
    GST_DEBUG_CATEGORY_INIT (vok_text_overlay_clip_debug, "voktextoverlayclip", 0, "vok text-overlay clips"));

static VOKTrackElement *
create_track_element (VOKClip *clip, VOKTrackType type)
{
  if (type != VOK_TRACK_TYPE_VIDEO)
    return NULL;
  VOKTextOverlay *overlay = vok_text_overlay_new ();
  _vok_text_settings_apply (&VOK_TEXT_OVERLAY_CLIP (clip)->settings, VOK_TIMELINE_ELEMENT (overlay));
  return VOK_TRACK_ELEMENT (overlay);
}

static void
setting_changed (VOKTextOverlayClip *self, GParamSpec *pspec)
{
  for (GList *l = VOK_CONTAINER_CHILDREN (self); l; l = l->next)
    if (VOK_IS_TEXT_OVERLAY (l->data))
      _vok_text_settings_apply (&self->settings, VOK_TIMELINE_ELEMENT (l->data));
  g_object_notify_by_pspec (G_OBJECT (self), pspec);
}

static void
child_setting_changed (VOKTextOverlayClip *self, GObject *owner, GParamSpec *pspec)
{
  VOKTextProperty prop;

  if (_vok_clip_is_child_setting (owner, pspec, "GstTextOverlay") &&
      _vok_text_settings_take (&self->settings, GST_ELEMENT (owner), pspec->name, &prop))
    setting_changed (self, properties[prop]);
}

static void
vok_text_overlay_clip_set_property (GObject *object, guint property_id, const GValue *value, GParamSpec *pspec)
{
  VOKTextOverlayClip *self = VOK_TEXT_OVERLAY_CLIP (object);
  VOKTextProperty prop = (VOKTextProperty) (property_id - PROP_FIRST_TEXT_SETTING);

  if (property_id < PROP_FIRST_TEXT_SETTING || property_id >= N_PROPERTIES) {
    G_OBJECT_WARN_INVALID_PROPERTY_ID (object, property_id, pspec);
    return;
  }
  if (_vok_text_settings_set (&self->settings, prop, value))
    setting_changed (self, pspec);
}

static void
vok_text_overlay_clip_get_property (GObject *object, guint property_id, GValue *value, GParamSpec *pspec)
{
  if (property_id < PROP_FIRST_TEXT_SETTING || property_id >= N_PROPERTIES) {
    G_OBJECT_WARN_INVALID_PROPERTY_ID (object, property_id, pspec);
    return;
  }
  _vok_text_settings_get (&VOK_TEXT_OVERLAY_CLIP (object)->settings,
      (VOKTextProperty) (property_id - PROP_FIRST_TEXT_SETTING), value);
}

static void
vok_text_overlay_clip_finalize (GObject *object)
{
  _vok_text_settings_clear (&VOK_TEXT_OVERLAY_CLIP (object)->settings);
  G_OBJECT_CLASS (vok_text_overlay_clip_parent_class)->finalize (object);
}

static void
vok_text_overlay_clip_class_init (VOKTextOverlayClipClass *klass)
{
  GObjectClass *object_class = G_OBJECT_CLASS (klass);

  object_class->set_property = vok_text_overlay_clip_set_property;
  object_class->get_property = vok_text_overlay_clip_get_property;
  object_class->finalize = vok_text_overlay_clip_finalize;
  VOK_CLIP_CLASS (klass)->create_track_element = create_track_element;

  /**
   * VOKTextOverlayClip:text:
   * The text drawn: Pango markup, or, where it is not valid markup,
   * the text as written.
   *
   * VOKTextOverlayClip:font-desc:
   * The Pango font description of the text's font; NULL for the default.
   *
   * VOKTextOverlayClip:color:
   * The text's colour, big-endian ARGB.
   *
   * VOKTextOverlayClip:xpos:
   * Where the text sits across the picture, 0 to 1, with the "position"
   * horizontal alignment.
   *
   * VOKTextOverlayClip:ypos:
   * Where the text sits down the picture, 0 to 1, with the "position"
   * vertical alignment.
   *
   * VOKTextOverlayClip:halignment:
   * Where the text sits across the picture.
   *
   * VOKTextOverlayClip:valignment:
   * Where the text sits down the picture.
   */
  _vok_text_settings_install_properties (object_class, PROP_FIRST_TEXT_SETTING, properties);
  /* Every instance follows its children, ahead of any handler connected. */
  g_signal_override_class_handler ("deep-notify", G_TYPE_FROM_CLASS (klass), G_CALLBACK (child_setting_changed));
}

static void
vok_text_overlay_clip_init (VOKTextOverlayClip *self)
{
  _vok_text_settings_init (&self->settings);
  vok_clip_set_supported_formats (VOK_CLIP (self), VOK_TRACK_TYPE_VIDEO);
}

/**
 * vok_text_overlay_clip_new:
 *
 * Returns: (transfer floating): a new text-overlay clip drawing no text.
 */
VOKTextOverlayClip *
vok_text_overlay_clip_new (void)
{
  return VOK_TEXT_OVERLAY_CLIP (g_object_new (VOK_TYPE_TEXT_OVERLAY_CLIP, NULL));
}
