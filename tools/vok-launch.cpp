/* vok-launch-1.0: plays or renders a timeline from the command line. */
#include "vok-launcher.h"

#include <locale.h>

int
main (int argc, gchar **argv)
{
  setlocale (LC_ALL, "");

  VOKLauncher *launcher = vok_launcher_new ();
  gint status = g_application_run (G_APPLICATION (launcher), argc, argv);
  if (status == 0)
    status = vok_launcher_get_exit_status (launcher);
  g_object_unref (launcher);
  vok_deinit ();
  gst_deinit ();
  return status;
}
