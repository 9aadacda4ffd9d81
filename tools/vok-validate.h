/* vok-launch-1.0: the scenario glue.  GStreamer's validate library is not
 * available to this build, so a run that asks for a scenario is refused with
 * a message, and every other run starts its pipeline itself. */
#ifndef VOK_VALIDATE_H
#define VOK_VALIDATE_H

#include <vok/vok.h>

G_BEGIN_DECLS

typedef struct _VOKLauncher VOKLauncher;
typedef struct _VOKLauncherOptions VOKLauncherOptions;

gboolean vok_validate_activate (GstPipeline *pipeline, VOKLauncher *launcher, VOKLauncherOptions *opts);
gint vok_validate_clean (GstPipeline *pipeline);
void vok_validate_handle_request_state_change (GstMessage *message, VOKLauncher *launcher);
gint vok_validate_print_action_types (const gchar **types, gint num_types);

G_END_DECLS

#endif /* VOK_VALIDATE_H */
