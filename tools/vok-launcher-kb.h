/* vok-launch-1.0: keys from the controlling terminal. */
#ifndef VOK_LAUNCHER_KB_H
#define VOK_LAUNCHER_KB_H

#include <glib.h>

G_BEGIN_DECLS

typedef void (*GstPlayKbFunc) (const gchar *kb_input, gpointer user_data);

gboolean gst_play_kb_set_key_handler (GstPlayKbFunc kb_func, gpointer user_data);

G_END_DECLS

#endif /* VOK_LAUNCHER_KB_H */
