/* The help of timeline descriptions, the text that command-line tools show
 * for "help", "help transition" and "help profile".  The grammar's own help
 * comes from the grammar, so that the two cannot disagree.
 */
#include "vok-command-line-formatter.h"
#include "vok-types.h"

#include "core/timeline-description.h"

#include <string>

namespace {

std::string
transition_help ()
{
  std::string help = "  Transition types, for +transition:\n";
  GEnumClass *klass = G_ENUM_CLASS (g_type_class_ref (VOK_TYPE_VIDEO_STANDARD_TRANSITION_TYPE));
  for (guint i = 0; i < klass->n_values; i++)
    if (klass->values[i].value != VOK_VIDEO_STANDARD_TRANSITION_TYPE_NONE)
      help += std::string ("    ") + klass->values[i].value_nick + "\n";
  g_type_class_unref (klass);
  return help;
}

std::string
profile_help ()
{
  return "  Encoding profiles, for --format:\n"
         "    <container caps>:<video caps>:<audio caps>, each part optional after the first, as in\n"
         "      application/ogg:video/x-theora:audio/x-vorbis\n"
         "      video/x-matroska:video/x-h264:audio/x-vorbis\n"
         "    A caps part may start with <restriction caps>-> and end with |<presence>, as in\n"
         "      video/x-raw,width=320,height=240->video/x-theora|1\n"
         "    Without --format the output file's extension chooses the profile (ogg, mkv, webm...).\n";
}

} // namespace

/**
 * vok_command_line_formatter_get_help:
 * @nargs: the number of words in @commands
 * @commands: (array length=nargs) (nullable): the words that follow "help"
 *
 * The help of timeline descriptions: the grammar, or, when one of @commands
 * is "transition" or "profile", the help of those topics.  Words that name no
 * topic are ignored.
 *
 * Returns: (transfer full): the help text, to free with g_free().
 */
gchar *
vok_command_line_formatter_get_help (gint nargs, gchar **commands)
{
  std::string help;
  for (gint i = 0; commands && i < nargs; i++) {
    if (!commands[i])
      break;
    if (g_strcmp0 (commands[i], "transition") == 0)
      help += transition_help ();
    else if (g_strcmp0 (commands[i], "profile") == 0)
      help += profile_help ();
  }
  if (help.empty ())
    help = vok::core::description_grammar_help ();
  return g_strdup (help.c_str ());
}
