/* vok-launch-1.0: the launcher application. */
#ifndef VOK_LAUNCHER_H
#define VOK_LAUNCHER_H

#include <gio/gio.h>
#include <vok/vok.h>

/* Declares a GApplication subclass that owns the command-line run, plus the option record it
   shares with the scenario glue. The glue sets set_state_on_load to have the launcher start the
   pipeline after loading, and fetches the pipeline back to apply states that elements request. */
G_BEGIN_DECLS

/* The parsed command line; strings are owned. */
struct _VOKLauncherOptions {
  gboolean mute;
  gboolean disable_mixing;
  gchar *save_path;
  gchar *save_only_path;
  gchar *load_path;
  VOKTrackType track_types;
  gboolean set_state_on_load; /* written by the scenario glue only */
  gboolean smart_rendering;
  gchar *scenario;
  gchar *test_file;
  gchar *format;
  gchar *outputuri;
  gchar *encoding_profile;
  gchar *profile_from;
  gchar *container_profile;
  gchar *videosink;
  gchar *audiosink;
  gboolean list_transitions;
  gboolean inspect_action_type;
  gchar *timeline_description;
  gchar *video_caps;
  gchar *audio_caps;
  gboolean embed_nesteds;
  /* When TRUE, a build without GstValidate fails activation and leaves set_state_on_load
     untouched. */
  gboolean enable_validate;
  gboolean ignore_eos;
  gboolean interactive;
  gboolean forward_tags;
};
typedef struct _VOKLauncherOptions VOKLauncherOptions;

#define VOK_TYPE_LAUNCHER (vok_launcher_get_type ())
#define VOK_LAUNCHER(o) (G_TYPE_CHECK_INSTANCE_CAST ((o), VOK_TYPE_LAUNCHER, VOKLauncher))

typedef struct _VOKLauncher VOKLauncher;
typedef struct _VOKLauncherClass VOKLauncherClass;

struct _VOKLauncher {
  /* Must stay first, because GObject casts treat a VOKLauncher pointer as a GApplication pointer. */
  GApplication parent;
};

struct _VOKLauncherClass {
  GApplicationClass parent_class;
};

GType vok_launcher_get_type (void);
VOKLauncher *vok_launcher_new (void);
gint vok_launcher_get_exit_status (VOKLauncher *launcher);
gboolean vok_launcher_parse_options (VOKLauncher *launcher, gchar ***arguments, gint *argc, GOptionContext *ctx,
    GError **error);
/* The glue sets a state directly on the result, so a pipeline must exist before state requests are
   handled. */
VOKPipeline *vok_launcher_get_pipeline (VOKLauncher *launcher);

G_END_DECLS

#endif /* VOK_LAUNCHER_H */
