/* The scenario glue without GstValidate: no scenario can run, so asking for
 * one (--enable-validate, --set-scenario, --set-test-file or
 * GST_VALIDATE_SCENARIO) fails with a message saying so, and plain runs ask
 * the launcher to start the pipeline once the project has loaded. */
#include "vok-validate.h"
#include "vok-launcher.h"
#include "utils.h"

static const gchar
    *NOT_AVAILABLE = "Scenario support is not available: vok-launch-1.0 was built without GstValidate.\n";

gboolean
vok_validate_activate (GstPipeline *pipeline, VOKLauncher *launcher, VOKLauncherOptions *opts)
{
  if (opts->enable_validate) {
    vok_printerr ("%s", NOT_AVAILABLE);
    return FALSE;
  }
  opts->set_state_on_load = TRUE;
  return TRUE;
}

gint
vok_validate_clean (GstPipeline *pipeline)
{
  return 0;
}

/* Elements ask for a state themselves (a live source going to PAUSED). */
void
vok_validate_handle_request_state_change (GstMessage *message, VOKLauncher *launcher)
{
  GstState state;

  gst_message_parse_request_state (message, &state);
  GST_INFO ("state %s requested by %s", gst_element_state_get_name (state), GST_MESSAGE_SRC_NAME (message));
  gst_element_set_state (GST_ELEMENT (vok_launcher_get_pipeline (launcher)), state);
}

gint
vok_validate_print_action_types (const gchar **types, gint num_types)
{
  gst_print ("%s", NOT_AVAILABLE);
  gst_print ("No scenario action types are available.\n");
  return TRUE;
}
