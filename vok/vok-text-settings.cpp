/* Text settings shared by text-overlay and title clips.
 *
 * A clip keeps one VOKTextSettings as the truth and exposes it as seven
 * properties named as textoverlay names them; its children draw with a
 * textoverlay whose properties are the children's children properties, so
 * applying the settings is setting those.
 */
#include "vok-text-settings-private.h"

#include <gst/gst.h>

// Opaque white: alpha ff in the top byte, then red, green and blue. The initial settings and the
// installed GParamSpecs both use these macros, so a property's declared default matches what a new
// clip holds.
#define DEFAULT_COLOR 0xffffffff
#define DEFAULT_POSITION 0.5

// Overwrites the string pointers without freeing them, so it is for fresh memory or settings
// already cleared; on settings in use it would leak both strings.
void
_vok_text_settings_init (VOKTextSettings *settings)
{
  settings->text = NULL;
  settings->font_desc = NULL;
  settings->color = DEFAULT_COLOR;
  settings->xpos = DEFAULT_POSITION;
  settings->ypos = DEFAULT_POSITION;
  settings->halignment = VOK_TEXT_HALIGN_CENTER;
  settings->valignment = VOK_TEXT_VALIGN_BASELINE;
}

// Frees only the two strings and leaves the numbers as they are. The pointers become NULL, so
// clearing twice is harmless.
void
_vok_text_settings_clear (VOKTextSettings *settings)
{
  g_clear_pointer (&settings->text, g_free);
  g_clear_pointer (&settings->font_desc, g_free);
}

/* The settings' names, in the order of VOKTextProperty: textoverlay's. */
static const gchar *const property_names[VOK_TEXT_N_PROPS] = {"text", "font-desc", "color", "xpos", "ypos",
    "halignment", "valignment"};

// The caller's ids have to be consecutive and in enum order, since an id minus @first_id is the
// VOKTextProperty: with @first_id 1, "color" (index 2) gets id 3. @pspecs needs room for
// VOK_TEXT_N_PROPS entries.
void
_vok_text_settings_install_properties (GObjectClass *klass, guint first_id, GParamSpec **pspecs)
{
  // With explicit notify, g_object_set () emits no notification by itself; the class's setter has
  // to notify, and the result of _vok_text_settings_set () tells it when.
  const GParamFlags flags = (GParamFlags) (G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS | G_PARAM_EXPLICIT_NOTIFY);
  const gchar *const *names = property_names;

  pspecs[VOK_TEXT_PROP_TEXT] = g_param_spec_string (names[VOK_TEXT_PROP_TEXT], "Text",
      "The text drawn: Pango markup, or plain text where it is not markup", NULL, flags);
  pspecs[VOK_TEXT_PROP_FONT_DESC] = g_param_spec_string (names[VOK_TEXT_PROP_FONT_DESC], "Font description",
      "The Pango font description of the text's font, NULL for the default", NULL, flags);
  pspecs[VOK_TEXT_PROP_COLOR] = g_param_spec_uint (names[VOK_TEXT_PROP_COLOR], "Color",
      "The text's colour, big-endian ARGB", 0, G_MAXUINT32, DEFAULT_COLOR, flags);
  pspecs[VOK_TEXT_PROP_XPOS] = g_param_spec_double (names[VOK_TEXT_PROP_XPOS], "Horizontal position",
      "Where the text sits across the picture with the \"position\" alignment, 0 to 1", 0, 1, DEFAULT_POSITION, flags);
  pspecs[VOK_TEXT_PROP_YPOS] = g_param_spec_double (names[VOK_TEXT_PROP_YPOS], "Vertical position",
      "Where the text sits down the picture with the \"position\" alignment, 0 to 1", 0, 1, DEFAULT_POSITION, flags);
  pspecs[VOK_TEXT_PROP_HALIGNMENT] = g_param_spec_enum (names[VOK_TEXT_PROP_HALIGNMENT], "Horizontal alignment",
      "Where the text sits across the picture", VOK_TYPE_TEXT_HALIGN, VOK_TEXT_HALIGN_CENTER, flags);
  pspecs[VOK_TEXT_PROP_VALIGNMENT] = g_param_spec_enum (names[VOK_TEXT_PROP_VALIGNMENT], "Vertical alignment",
      "Where the text sits down the picture", VOK_TYPE_TEXT_VALIGN, VOK_TEXT_VALIGN_BASELINE, flags);
  for (guint i = 0; i < VOK_TEXT_N_PROPS; i++)
    g_object_class_install_property (klass, first_id + i, pspecs[i]);
}

// NULL equals only NULL here, so going from NULL to an empty string counts as a change although
// both draw the same.
static gboolean
take_string (gchar **field, const GValue *value)
{
  if (g_strcmp0 (*field, g_value_get_string (value)) == 0)
    return FALSE;
  g_free (*field);
  *field = g_value_dup_string (value);
  return TRUE;
}

// Compares exactly, with no tolerance for doubles, so the smallest move of a position is a change.
template <typename T>
static gboolean
take (T *field, T value)
{
  if (*field == value)
    return FALSE;
  *field = value;
  return TRUE;
}

// @value has to hold the type the property was installed with, as each case reads it with that
// type's getter.
gboolean
_vok_text_settings_set (VOKTextSettings *settings, VOKTextProperty prop, const GValue *value)
{
  switch (prop) {
    case VOK_TEXT_PROP_TEXT:
      return take_string (&settings->text, value);
    case VOK_TEXT_PROP_FONT_DESC:
      return take_string (&settings->font_desc, value);
    case VOK_TEXT_PROP_COLOR:
      return take (&settings->color, (guint32) g_value_get_uint (value));
    case VOK_TEXT_PROP_XPOS:
      return take (&settings->xpos, g_value_get_double (value));
    case VOK_TEXT_PROP_YPOS:
      return take (&settings->ypos, g_value_get_double (value));
    case VOK_TEXT_PROP_HALIGNMENT:
      return take (&settings->halignment, (VOKTextHAlign) g_value_get_enum (value));
    case VOK_TEXT_PROP_VALIGNMENT:
      return take (&settings->valignment, (VOKTextVAlign) g_value_get_enum (value));
    default:
      g_return_val_if_reached (FALSE);
  }
}

// Strings are copied into @value, so it stays valid after the settings change or are cleared.
void
_vok_text_settings_get (const VOKTextSettings *settings, VOKTextProperty prop, GValue *value)
{
  switch (prop) {
    case VOK_TEXT_PROP_TEXT:
      g_value_set_string (value, settings->text);
      break;
    case VOK_TEXT_PROP_FONT_DESC:
      g_value_set_string (value, settings->font_desc);
      break;
    case VOK_TEXT_PROP_COLOR:
      g_value_set_uint (value, settings->color);
      break;
    case VOK_TEXT_PROP_XPOS:
      g_value_set_double (value, settings->xpos);
      break;
    case VOK_TEXT_PROP_YPOS:
      g_value_set_double (value, settings->ypos);
      break;
    case VOK_TEXT_PROP_HALIGNMENT:
      g_value_set_enum (value, settings->halignment);
      break;
    case VOK_TEXT_PROP_VALIGNMENT:
      g_value_set_enum (value, settings->valignment);
      break;
    default:
      g_return_if_reached ();
  }
}

/* The elements of Pango's markup. */
static const gchar *const pango_elements[] = {"markup", "span", "b", "big", "i", "s", "sub", "sup", "small", "tt", "u",
    NULL};

// Called at each opening tag. Setting @error stops the parse and makes it return FALSE, which is
// how an unknown element such as <a> rejects the whole text. The "markup" wrapper passes through
// here too, so it has to be in the list.
static void
check_element (GMarkupParseContext *context, const gchar *name, const gchar **attribute_names,
    const gchar **attribute_values, gpointer user_data, GError **error)
{
  if (!g_strv_contains (pango_elements, name))
    g_set_error (error, G_MARKUP_ERROR, G_MARKUP_ERROR_UNKNOWN_ELEMENT, "no Pango element %s", name);
}

/* Whether Pango can read @text as markup: well formed, of its own
 * elements (the attributes of a span are left to Pango). */
static gboolean
is_pango_markup (const gchar *text)
{
  const GMarkupParser parser = {check_element, NULL, NULL, NULL, NULL};
  GMarkupParseContext *context = g_markup_parse_context_new (&parser, (GMarkupParseFlags) 0, NULL, NULL);
  // GMarkup wants a single root element, so the wrapper lets bare text such as "Hi <b>you</b>"
  // parse. The && chain stops at the first failure, as a context must not be fed again after an
  // error; the last call catches tags left open.
  gboolean ok = g_markup_parse_context_parse (context, "<markup>", -1, NULL) &&
      g_markup_parse_context_parse (context, text, -1, NULL) &&
      g_markup_parse_context_parse (context, "</markup>", -1, NULL) && g_markup_parse_context_end_parse (context, NULL);
  g_markup_parse_context_free (context);
  return ok;
}

/* textoverlay reads its text as Pango markup and warns of any it cannot
 * read, so a text that is not markup ("1 < 2") is drawn as written. */
static gchar *
drawable_text (const gchar *text)
{
  if (!text)
    return g_strdup ("");
  // Either branch gives a new string for the caller to free. "<b>hi</b>" is copied as it is, while
  // "1 < 2" becomes "1 &lt; 2".
  return is_pango_markup (text) ? g_strdup (text) : g_markup_escape_text (text, -1);
}

/* textoverlay reads an empty string as no text and the default font. */
void
_vok_text_settings_apply (const VOKTextSettings *settings, VOKTimelineElement *child)
{
  gchar *text = drawable_text (settings->text);

  // The arguments are variadic, so nothing converts them to the property's type: positions have to
  // be doubles and alignments are cast to gint. The class prefix picks the textoverlay's property
  // where another element of the child has one of the same name.
  vok_timeline_element_set_child_properties (child, "GstTextOverlay::text", text, "GstTextOverlay::font-desc",
      settings->font_desc ? settings->font_desc : "", "GstTextOverlay::color", settings->color, "GstTextOverlay::xpos",
      settings->xpos, "GstTextOverlay::ypos", settings->ypos, "GstTextOverlay::halignment", (gint) settings->halignment,
      "GstTextOverlay::valignment", (gint) settings->valignment, NULL);
  g_free (text);
}

/* A string read from the overlay replaces @field unless @drawn, what the
 * field gives the overlay, is that string already. */
static gboolean
take_read_string (gchar **field, gchar *read, const gchar *drawn)
{
  // Compares before freeing, since @drawn may be the field's own string, as it is for the font.
  gboolean changed = g_strcmp0 (read, drawn) != 0;
  if (changed) {
    // Takes ownership of @read: it is either kept in the field or freed below.
    g_free (*field);
    *field = read;
  } else {
    g_free (read);
  }
  return changed;
}

// The reverse of _vok_text_settings_apply (). A change that came from applying the settings reads
// back as already drawn and gives FALSE, so it is not taken for a new one.
gboolean
_vok_text_settings_take (VOKTextSettings *settings, GstElement *overlay, const gchar *name, VOKTextProperty *taken)
{
  guint prop = 0;
  // The index found is the VOKTextProperty itself. An unknown name ends at VOK_TEXT_N_PROPS, which
  // *@taken then holds, and falls to the default case.
  while (prop < VOK_TEXT_N_PROPS && !g_str_equal (property_names[prop], name))
    prop++;
  *taken = (VOKTextProperty) prop;
  switch (prop) {
    case VOK_TEXT_PROP_TEXT: {
      // The overlay holds the escaped form, so the comparison is with that. With "1 < 2" stored
      // and "1 &lt; 2" read back nothing changes, and the setting keeps the text as the user wrote
      // it.
      gchar *drawn = drawable_text (settings->text);
      gboolean changed = take_read_string (&settings->text, _vok_text_settings_read<gchar *> (overlay, name), drawn);
      g_free (drawn);
      return changed;
    }
    case VOK_TEXT_PROP_FONT_DESC: {
      gchar *font = _vok_text_settings_read<gchar *> (overlay, name);
      // Undoes the empty string that applying gives for a NULL font, so that the default font does
      // not come back as a change.
      if (font && !*font)
        g_clear_pointer (&font, g_free);
      return take_read_string (&settings->font_desc, font, settings->font_desc);
    }
    case VOK_TEXT_PROP_COLOR:
      return take (&settings->color, _vok_text_settings_read<guint32> (overlay, name));
    case VOK_TEXT_PROP_XPOS:
      return take (&settings->xpos, _vok_text_settings_read<gdouble> (overlay, name));
    case VOK_TEXT_PROP_YPOS:
      return take (&settings->ypos, _vok_text_settings_read<gdouble> (overlay, name));
    case VOK_TEXT_PROP_HALIGNMENT:
      // g_object_get () writes an enum property as a gint, so it is read as one and cast
      // afterwards.
      return take (&settings->halignment, (VOKTextHAlign) _vok_text_settings_read<gint> (overlay, name));
    case VOK_TEXT_PROP_VALIGNMENT:
      return take (&settings->valignment, (VOKTextVAlign) _vok_text_settings_read<gint> (overlay, name));
    default:
      return FALSE;
  }
}

// The result belongs to @cache and the caller must not free it; the pointer stays the same across
// calls while the value does.
const gchar *
_vok_text_settings_read_string (GstElement *overlay, const gchar *name, gchar **cache)
{
  gchar *value = NULL;

  // Without an element the cache is left alone, so a string handed out earlier stays valid.
  if (!overlay)
    return NULL;
  g_object_get (overlay, name, &value, NULL);
  // g_object_get () gave a copy of its own: an equal one is dropped to keep the old pointer alive,
  // a different one replaces it.
  if (g_strcmp0 (value, *cache) == 0) {
    g_free (value);
  } else {
    g_free (*cache);
    *cache = value;
  }
  return *cache;
}
