/* Text settings: what text-overlay and title clips draw and where, kept by
 * the clip and handed to the textoverlay element each of its children
 * draws with. */
#ifndef VOK_TEXT_SETTINGS_PRIVATE_H
#define VOK_TEXT_SETTINGS_PRIVATE_H

#include "vok-timeline-element.h"
#include "vok-types.h"

G_BEGIN_DECLS

/* A title's background unless set otherwise: opaque black, big-endian ARGB. */
#define VOK_TITLE_DEFAULT_BACKGROUND 0xff000000

typedef struct {
  gchar *text;      /* the text, Pango markup or plain; owned, NULL for none */
  gchar *font_desc; /* a Pango font description; owned, NULL for the default font */
  guint32 color;    /* the text's colour, big-endian ARGB */
  gdouble xpos;     /* 0 (left) to 1, used by the "position" alignment */
  gdouble ypos;     /* 0 (top) to 1, used by the "position" alignment */
  VOKTextHAlign halignment;
  VOKTextVAlign valignment;
} VOKTextSettings;

/* The settings' properties, in the order they are installed. */
typedef enum {
  VOK_TEXT_PROP_TEXT,
  VOK_TEXT_PROP_FONT_DESC,
  VOK_TEXT_PROP_COLOR,
  VOK_TEXT_PROP_XPOS,
  VOK_TEXT_PROP_YPOS,
  VOK_TEXT_PROP_HALIGNMENT,
  VOK_TEXT_PROP_VALIGNMENT,
  VOK_TEXT_N_PROPS
} VOKTextProperty;

/* textoverlay's own defaults. */
void _vok_text_settings_init (VOKTextSettings *settings);
void _vok_text_settings_clear (VOKTextSettings *settings);

/* Installs "text", "font-desc", "color", "xpos", "ypos", "halignment" and
 * "valignment" on @klass with the ids @first_id onwards, in the order of
 * VOKTextProperty, and stores their GParamSpecs in @pspecs. */
void _vok_text_settings_install_properties (GObjectClass *klass, guint first_id, GParamSpec **pspecs);

/* Takes @value for @prop; FALSE when it was the value already. */
gboolean _vok_text_settings_set (VOKTextSettings *settings, VOKTextProperty prop, const GValue *value);
void _vok_text_settings_get (const VOKTextSettings *settings, VOKTextProperty prop, GValue *value);

/* Gives @child's textoverlay every setting, through its children
 * properties. */
void _vok_text_settings_apply (const VOKTextSettings *settings, VOKTimelineElement *child);

/* Takes the value of @overlay's property @name, changed on a child's
 * textoverlay, into the settings and gives the setting in *@taken; FALSE
 * when @name is no setting or the settings draw that value already. */
gboolean _vok_text_settings_take (VOKTextSettings *settings, GstElement *overlay, const gchar *name,
    VOKTextProperty *taken);

/* The string property @name of @overlay, kept in *@cache, which changes
 * (and frees the string handed out before) only when the value does. */
const gchar *_vok_text_settings_read_string (GstElement *overlay, const gchar *name, gchar **cache);

G_END_DECLS

/* A number-like property @name of @overlay; the type's zero without one. */
template <typename T>
static inline T
_vok_text_settings_read (GstElement *overlay, const gchar *name)
{
  T value = T ();
  if (overlay)
    g_object_get (overlay, name, &value, NULL);
  return value;
}

#endif /* VOK_TEXT_SETTINGS_PRIVATE_H */
