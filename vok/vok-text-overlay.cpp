/* VOKTextOverlay: draws a text over the layers below its clip.
 *
 * An operation whose content is a textoverlay with one video input; the
 * textoverlay's properties are the element's children properties, and its
 * clip sets them.  The getters read the textoverlay, so they give what is
 * drawn however it was set.
 */
#include "vok-text-overlay.h"
#include "vok-text-settings-private.h"

GST_DEBUG_CATEGORY_STATIC (vok_text_overlay_debug);
#define GST_CAT_DEFAULT vok_text_overlay_debug

struct _VOKTextOverlay {
  VOKOperation parent_instance;

  GstElement *overlay; /* the textoverlay; owned by the content */
  gchar *text;         /* the last text handed out; owned */
  gchar *font_desc;    /* the last font handed out; owned */
};

G_DEFINE_TYPE_WITH_CODE (VOKTextOverlay, vok_text_overlay, VOK_TYPE_OPERATION,
    GST_DEBUG_CATEGORY_INIT (vok_text_overlay_debug, "voktextoverlay", 0, "vok text overlays"));

/* The textoverlay's text input stays unlinked: the text is a property.
 * The plain caps after it make it draw into the frames itself rather than
 * attach its drawing for someone downstream to blend. */
static GstElement *
create_element (VOKTrackElement *element)
{
  VOKTextOverlay *self = VOK_TEXT_OVERLAY (element);
  GError *error = NULL;
  GstElement *bin = gst_parse_bin_from_description ("textoverlay name=overlay ! capsfilter caps=video/x-raw", FALSE,
      &error);

  if (!bin) {
    GST_WARNING_OBJECT (self, "cannot make a text overlay: %s", error->message);
    g_clear_error (&error);
    return NULL;
  }
  GstElement *overlay = gst_bin_get_by_name (GST_BIN (bin), "overlay");
  GstPad *sink = gst_element_get_static_pad (overlay, "video_sink");
  gst_element_add_pad (bin, gst_ghost_pad_new ("sink", sink));
  gst_object_unref (sink);
  GstPad *src = gst_bin_find_unlinked_pad (GST_BIN (bin), GST_PAD_SRC);
  gst_element_add_pad (bin, gst_ghost_pad_new ("src", src));
  gst_object_unref (src);
  /* The bin holds it for as long as the element exists. */
  gst_object_unref (overlay);
  self->overlay = overlay;
  return bin;
}

static void
vok_text_overlay_finalize (GObject *object)
{
  VOKTextOverlay *self = VOK_TEXT_OVERLAY (object);

  g_free (self->text);
  g_free (self->font_desc);
  G_OBJECT_CLASS (vok_text_overlay_parent_class)->finalize (object);
}

static void
vok_text_overlay_dispose (GObject *object)
{
  VOK_TEXT_OVERLAY (object)->overlay = NULL;
  G_OBJECT_CLASS (vok_text_overlay_parent_class)->dispose (object);
}

static void
vok_text_overlay_class_init (VOKTextOverlayClass *klass)
{
  GObjectClass *object_class = G_OBJECT_CLASS (klass);

  object_class->dispose = vok_text_overlay_dispose;
  object_class->finalize = vok_text_overlay_finalize;
  VOK_TRACK_ELEMENT_CLASS (klass)->create_element = create_element;
}

static void
vok_text_overlay_init (VOKTextOverlay *self)
{
  vok_track_element_set_track_type (VOK_TRACK_ELEMENT (self), VOK_TRACK_TYPE_VIDEO);
}

/**
 * vok_text_overlay_new:
 *
 * Returns: (transfer floating): a new text overlay drawing no text.
 */
VOKTextOverlay *
vok_text_overlay_new (void)
{
  return VOK_TEXT_OVERLAY (g_object_new (VOK_TYPE_TEXT_OVERLAY, NULL));
}

/**
 * vok_text_overlay_get_text:
 * @self: a text overlay
 *
 * Returns: (transfer none) (nullable): the Pango markup drawn, valid until
 * it changes.
 */
const gchar *
vok_text_overlay_get_text (VOKTextOverlay *self)
{
  g_return_val_if_fail (VOK_IS_TEXT_OVERLAY (self), NULL);
  return _vok_text_settings_read_string (self->overlay, "text", &self->text);
}

/**
 * vok_text_overlay_get_font_desc:
 * @self: a text overlay
 *
 * Returns: (transfer none) (nullable): the Pango font description of the
 * text's font, valid until it changes.
 */
const gchar *
vok_text_overlay_get_font_desc (VOKTextOverlay *self)
{
  g_return_val_if_fail (VOK_IS_TEXT_OVERLAY (self), NULL);
  return _vok_text_settings_read_string (self->overlay, "font-desc", &self->font_desc);
}

/**
 * vok_text_overlay_get_halignment:
 * @self: a text overlay
 *
 * Returns: where the text sits across the picture.
 */
VOKTextHAlign
vok_text_overlay_get_halignment (VOKTextOverlay *self)
{
  g_return_val_if_fail (VOK_IS_TEXT_OVERLAY (self), VOK_TEXT_HALIGN_CENTER);
  return (VOKTextHAlign) _vok_text_settings_read<gint> (self->overlay, "halignment");
}

/**
 * vok_text_overlay_get_valignment:
 * @self: a text overlay
 *
 * Returns: where the text sits down the picture.
 */
VOKTextVAlign
vok_text_overlay_get_valignment (VOKTextOverlay *self)
{
  g_return_val_if_fail (VOK_IS_TEXT_OVERLAY (self), VOK_TEXT_VALIGN_BASELINE);
  return (VOKTextVAlign) _vok_text_settings_read<gint> (self->overlay, "valignment");
}

/**
 * vok_text_overlay_get_color:
 * @self: a text overlay
 *
 * Returns: the text's colour, big-endian ARGB.
 */
guint32
vok_text_overlay_get_color (VOKTextOverlay *self)
{
  g_return_val_if_fail (VOK_IS_TEXT_OVERLAY (self), 0);
  return _vok_text_settings_read<guint> (self->overlay, "color");
}

/**
 * vok_text_overlay_get_xpos:
 * @self: a text overlay
 *
 * Returns: the text's horizontal position, 0 to 1.
 */
gdouble
vok_text_overlay_get_xpos (VOKTextOverlay *self)
{
  g_return_val_if_fail (VOK_IS_TEXT_OVERLAY (self), 0);
  return _vok_text_settings_read<gdouble> (self->overlay, "xpos");
}

/**
 * vok_text_overlay_get_ypos:
 * @self: a text overlay
 *
 * Returns: the text's vertical position, 0 to 1.
 */
gdouble
vok_text_overlay_get_ypos (VOKTextOverlay *self)
{
  g_return_val_if_fail (VOK_IS_TEXT_OVERLAY (self), 0);
  return _vok_text_settings_read<gdouble> (self->overlay, "ypos");
}
