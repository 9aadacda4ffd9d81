/* VOKTitleSource: a text drawn over a plain background.
 *
 * Its content is a videotestsrc painting the background colour, in a
 * format with alpha so that a transparent background shows the layers
 * below, and a textoverlay drawing the text on it; their properties are the
 * element's children properties, which its clip sets.  A title has no
 * content of its own to start into, so its in-point stays 0.  The getters
 * read the elements, so they give what is drawn however it was set.
 */
#include "vok-title-source.h"
#include "vok-text-settings-private.h"

GST_DEBUG_CATEGORY_STATIC (vok_title_source_debug);
#define GST_CAT_DEFAULT vok_title_source_debug

/* videotestsrc's plain picture of its "foreground-color". */
#define SOLID_COLOR_PATTERN 17
#define BACKGROUND_CAPS "video/x-raw,format=AYUV"

struct _VOKTitleSource {
  VOKVideoSource parent_instance;

  GstElement *background; /* the videotestsrc; owned by the content */
  GstElement *overlay;    /* the textoverlay; owned by the content */
  gchar *text;            /* the last text handed out; owned */
  gchar *font_desc;       /* the last font handed out; owned */
};

G_DEFINE_TYPE_WITH_CODE (VOKTitleSource, vok_title_source, VOK_TYPE_VIDEO_SOURCE,
    GST_DEBUG_CATEGORY_INIT (vok_title_source_debug, "voktitlesource", 0, "vok title sources"));

static GstElement *
create_element (VOKTrackElement *element)
{
  VOKTitleSource *self = VOK_TITLE_SOURCE (element);
  GError *error = NULL;
  /* The last caps make the textoverlay draw into the frames itself rather
   * than attach its drawing for someone downstream to blend. */
  GstElement *bin = gst_parse_bin_from_description ("videotestsrc name=background ! " BACKGROUND_CAPS
                                                    " ! textoverlay name=overlay ! capsfilter caps=video/x-raw",
      FALSE, &error);

  if (!bin) {
    GST_WARNING_OBJECT (self, "cannot make a title: %s", error->message);
    g_clear_error (&error);
    return NULL;
  }
  /* Only the output: a linked text input would make textoverlay wait for
   * text buffers instead of drawing its "text". */
  GstPad *src = gst_bin_find_unlinked_pad (GST_BIN (bin), GST_PAD_SRC);
  gst_element_add_pad (bin, gst_ghost_pad_new ("src", src));
  gst_object_unref (src);
  self->background = gst_bin_get_by_name (GST_BIN (bin), "background");
  self->overlay = gst_bin_get_by_name (GST_BIN (bin), "overlay");
  /* The bin holds both for as long as the element exists. */
  gst_object_unref (self->background);
  gst_object_unref (self->overlay);
  g_object_set (self->background, "pattern", SOLID_COLOR_PATTERN, "foreground-color", VOK_TITLE_DEFAULT_BACKGROUND,
      NULL);
  return bin;
}

static void
vok_title_source_dispose (GObject *object)
{
  VOKTitleSource *self = VOK_TITLE_SOURCE (object);

  self->background = NULL;
  self->overlay = NULL;
  G_OBJECT_CLASS (vok_title_source_parent_class)->dispose (object);
}

static void
vok_title_source_finalize (GObject *object)
{
  VOKTitleSource *self = VOK_TITLE_SOURCE (object);

  g_free (self->text);
  g_free (self->font_desc);
  G_OBJECT_CLASS (vok_title_source_parent_class)->finalize (object);
}

static void
vok_title_source_class_init (VOKTitleSourceClass *klass)
{
  GObjectClass *object_class = G_OBJECT_CLASS (klass);

  object_class->dispose = vok_title_source_dispose;
  object_class->finalize = vok_title_source_finalize;
  VOK_TRACK_ELEMENT_CLASS (klass)->create_element = create_element;
}

static void
vok_title_source_init (VOKTitleSource *self)
{
  vok_track_element_set_track_type (VOK_TRACK_ELEMENT (self), VOK_TRACK_TYPE_VIDEO);
  vok_track_element_set_has_internal_source (VOK_TRACK_ELEMENT (self), FALSE);
}

/**
 * vok_title_source_new:
 *
 * Returns: (transfer floating): a new title source, no text on black.
 */
VOKTitleSource *
vok_title_source_new (void)
{
  return VOK_TITLE_SOURCE (g_object_new (VOK_TYPE_TITLE_SOURCE, NULL));
}

/**
 * vok_title_source_get_text:
 * @source: a title source
 *
 * Returns: (transfer none) (nullable): the Pango markup drawn, valid until
 * it changes.
 */
const gchar *
vok_title_source_get_text (VOKTitleSource *source)
{
  g_return_val_if_fail (VOK_IS_TITLE_SOURCE (source), NULL);
  return _vok_text_settings_read_string (source->overlay, "text", &source->text);
}

/**
 * vok_title_source_get_font_desc:
 * @source: a title source
 *
 * Returns: (transfer none) (nullable): the Pango font description of the
 * text's font, valid until it changes.
 */
const gchar *
vok_title_source_get_font_desc (VOKTitleSource *source)
{
  g_return_val_if_fail (VOK_IS_TITLE_SOURCE (source), NULL);
  return _vok_text_settings_read_string (source->overlay, "font-desc", &source->font_desc);
}

/**
 * vok_title_source_get_halignment:
 * @source: a title source
 *
 * Returns: where the text sits across the picture.
 */
VOKTextHAlign
vok_title_source_get_halignment (VOKTitleSource *source)
{
  g_return_val_if_fail (VOK_IS_TITLE_SOURCE (source), VOK_TEXT_HALIGN_CENTER);
  return (VOKTextHAlign) _vok_text_settings_read<gint> (source->overlay, "halignment");
}

/**
 * vok_title_source_get_valignment:
 * @source: a title source
 *
 * Returns: where the text sits down the picture.
 */
VOKTextVAlign
vok_title_source_get_valignment (VOKTitleSource *source)
{
  g_return_val_if_fail (VOK_IS_TITLE_SOURCE (source), VOK_TEXT_VALIGN_BASELINE);
  return (VOKTextVAlign) _vok_text_settings_read<gint> (source->overlay, "valignment");
}

/**
 * vok_title_source_get_text_color:
 * @source: a title source
 *
 * Returns: the text's colour, big-endian ARGB.
 */
guint32
vok_title_source_get_text_color (VOKTitleSource *source)
{
  g_return_val_if_fail (VOK_IS_TITLE_SOURCE (source), 0);
  return _vok_text_settings_read<guint> (source->overlay, "color");
}

/**
 * vok_title_source_get_background_color:
 * @source: a title source
 *
 * Returns: the background's colour, big-endian ARGB.
 */
guint32
vok_title_source_get_background_color (VOKTitleSource *source)
{
  g_return_val_if_fail (VOK_IS_TITLE_SOURCE (source), 0);
  return _vok_text_settings_read<guint> (source->background, "foreground-color");
}

/**
 * vok_title_source_get_xpos:
 * @source: a title source
 *
 * Returns: the text's horizontal position, 0 to 1.
 */
gdouble
vok_title_source_get_xpos (VOKTitleSource *source)
{
  g_return_val_if_fail (VOK_IS_TITLE_SOURCE (source), 0);
  return _vok_text_settings_read<gdouble> (source->overlay, "xpos");
}

/**
 * vok_title_source_get_ypos:
 * @source: a title source
 *
 * Returns: the text's vertical position, 0 to 1.
 */
gdouble
vok_title_source_get_ypos (VOKTitleSource *source)
{
  g_return_val_if_fail (VOK_IS_TITLE_SOURCE (source), 0);
  return _vok_text_settings_read<gdouble> (source->overlay, "ypos");
}
