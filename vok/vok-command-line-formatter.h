/* vok: help for the timeline descriptions typed on command lines. */
#ifndef VOK_COMMAND_LINE_FORMATTER_H
#define VOK_COMMAND_LINE_FORMATTER_H

#include <glib.h>

G_BEGIN_DECLS

gchar *vok_command_line_formatter_get_help (gint nargs, gchar **commands);

G_END_DECLS

#endif /* VOK_COMMAND_LINE_FORMATTER_H */
