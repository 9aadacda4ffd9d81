/* Helpers of vok-launch-1.0: URIs, flags, printing timelines and profiles,
 * and the coloured message printers. */
#include "utils.h"

#include <string.h>
#include <unistd.h>

GST_DEBUG_CATEGORY (vok_launch_debug);

// Fills in the category defined above, so call it before anything logs to that category.
void
vok_launch_init_debug (void)
{
  GST_DEBUG_CATEGORY_INIT (vok_launch_debug, "vok-launch", 0, "vok-launch-1.0");
}

gchar *
ensure_uri (const gchar *location)
{
  // NULL stands for no location as well as for a failed conversion, whose error is dropped;
  // otherwise the caller frees the result.
  if (!location || !*location)
    return NULL;
  // Checked first, since a URI taken for a file name would become a path below the current
  // directory.
  if (gst_uri_is_valid (location))
    return g_strdup (location);
  return gst_filename_to_uri (location, NULL);
}

/* The extension of the URI's last path segment, without the dot. */
gchar *
get_file_extension (const gchar *uri)
{
  const gchar *slash = strrchr (uri, '/');
  const gchar *dot = strrchr (slash ? slash : uri, '.');

  return dot && dot[1] ? g_strdup (dot + 1) : NULL;
}

/* Flags by nick or name, joined with '+' or '|', as in "audio+video". */
gboolean
get_flags_from_string (GType type, const gchar *str_flags, guint *flags)
{
  if (!str_flags || !*str_flags)
    return FALSE;
  GFlagsClass *klass = G_FLAGS_CLASS (g_type_class_ref (type));
  // An empty word, as in "audio+", is kept by the split and matches no flag, so the whole string
  // is refused.
  gchar **words = g_strsplit_set (str_flags, "+|", -1);
  gboolean ok = TRUE;
  guint value = 0;

  for (gchar **w = words; *w && ok; w++) {
    // Trims the word in place, so the lookup by name below sees it without spaces too.
    GFlagsValue *found = g_flags_get_value_by_nick (klass, g_strstrip (*w));
    if (!found)
      found = g_flags_get_value_by_name (klass, *w);
    ok = found != NULL;
    if (found)
      value |= found->value;
  }
  g_strfreev (words);
  g_type_class_unref (klass);
  // On failure the caller's value stays as it was, even if earlier words were found.
  if (ok)
    *flags = value;
  return ok;
}

void
print_enum (GType enum_type)
{
  // The values belong to the class, so the reference is held until the last nick is printed.
  GEnumClass *klass = G_ENUM_CLASS (g_type_class_ref (enum_type));

  for (guint i = 0; i < klass->n_values; i++)
    gst_print ("%s\n", klass->values[i].value_nick);
  g_type_class_unref (klass);
}

void
print_timeline (VOKTimeline *timeline)
{
  gst_print ("\nTimeline:\n");
  for (GList *l = timeline->layers; l; l = l->next) {
    VOKLayer *layer = VOK_LAYER (l->data);
    // This list and its references are ours and are released below, unlike the timeline's own list
    // of layers, which is only walked.
    GList *clips = vok_layer_get_clips (layer);

    gst_print ("  layer %u:\n", vok_layer_get_priority (layer));
    for (GList *c = clips; c; c = c->next) {
      VOKTimelineElement *element = VOK_TIMELINE_ELEMENT (c->data);
      gchar *name = vok_timeline_element_get_name (element);
      // Kept in variables because GST_TIME_ARGS evaluates its argument several times.
      GstClockTime start = vok_timeline_element_get_start (element);
      GstClockTime duration = vok_timeline_element_get_duration (element);

      gst_print ("    %s (%s) start=%" GST_TIME_FORMAT " duration=%" GST_TIME_FORMAT "\n", name,
          G_OBJECT_TYPE_NAME (element), GST_TIME_ARGS (start), GST_TIME_ARGS (duration));
      g_free (name);
    }
    g_list_free_full (clips, gst_object_unref);
  }
  gst_print ("\n");
}

/* The description's grammar reads double quotes and, inside them,
 * backslashes: a word the shell handed over whole stays one word. */
static void
append_word (GString *description, const gchar *word)
{
  // An empty word counts as not plain: written as "" it remains a word, where bare it would
  // vanish.
  gboolean plain = *word && !strpbrk (word, " \t\n\r\f\v\"\\");

  if (description->len)
    g_string_append_c (description, ' ');
  if (plain) {
    g_string_append (description, word);
    return;
  }
  g_string_append_c (description, '"');
  for (const gchar *c = word; *c; c++) {
    // The word a "b" comes out as "a \"b\"".
    if (*c == '"' || *c == '\\')
      g_string_append_c (description, '\\');
    g_string_append_c (description, *c);
  }
  g_string_append_c (description, '"');
}

gchar *
sanitize_timeline_description (gchar **args, VOKLauncherOptions *opts)
{
  GString *description = g_string_new (NULL);

  // Starts at 1 to skip the program's name; testing args[0] first keeps an empty array from being
  // read past its end. Without words the result is an empty string, not NULL, and the caller frees
  // it.
  for (guint i = 1; args && args[0] && args[i]; i++)
    append_word (description, args[i]);
  return g_string_free (description, FALSE);
}

static void
describe_caps (const gchar *what, GstCaps *caps)
{
  gchar *text = caps ? gst_caps_to_string (caps) : g_strdup ("any");

  gst_print ("%s%s", what, text);
  g_free (text);
}

void
describe_encoding_profile (GstEncodingProfile *profile)
{
  // Both getters hand over a reference or NULL, which gst_clear_caps accepts.
  GstCaps *format = gst_encoding_profile_get_format (profile);
  GstCaps *restriction = gst_encoding_profile_get_restriction (profile);

  describe_caps ("    ", format);
  if (restriction && !gst_caps_is_any (restriction))
    describe_caps (" restricted to ", restriction);
  gst_print ("\n");
  gst_clear_caps (&format);
  gst_clear_caps (&restriction);

  if (GST_IS_ENCODING_CONTAINER_PROFILE (profile))
    for (const GList *l = gst_encoding_container_profile_get_profiles (GST_ENCODING_CONTAINER_PROFILE (profile)); l;
         l = l->next) {
      // Comes before the four spaces the nested call prints, so a child's line is indented by six.
      gst_print ("  ");
      describe_encoding_profile (GST_ENCODING_PROFILE (l->data));
    }
}

/* Colour only where a terminal shows it. */
static void
print_coloured (gboolean to_stderr, const gchar *colour, const gchar *format, va_list args)
{
  gchar *text = g_strdup_vprintf (format, args);
  // Asks about the stream being written to, so redirecting one leaves the other coloured.
  gboolean tty = isatty (to_stderr ? 2 : 1);

  if (to_stderr)
    gst_printerr ("%s%s%s", tty ? colour : "", text, tty ? "\033[0m" : "");
  else
    gst_print ("%s%s%s", tty ? colour : "", text, tty ? "\033[0m" : "");
  g_free (text);
}

// Green, on standard output. Like the two below, it adds no newline, so the format has to bring
// its own.
void
vok_ok (const gchar *format, ...)
{
  va_list args;
  va_start (args, format);
  print_coloured (FALSE, "\033[32m", format, args);
  va_end (args);
}

// Red, on standard error, so it stays out of piped output.
void
vok_printerr (const gchar *format, ...)
{
  va_list args;
  va_start (args, format);
  print_coloured (TRUE, "\033[31m", format, args);
  va_end (args);
}

// Yellow, also on standard error.
void
vok_warn (const gchar *format, ...)
{
  va_list args;
  va_start (args, format);
  print_coloured (TRUE, "\033[33m", format, args);
  va_end (args);
}
