/* vok: the asset a timeline is extracted from, and its project file. */
#ifndef VOK_PROJECT_H
#define VOK_PROJECT_H

#include <gst/pbutils/encoding-profile.h>
#include <vok/vok-asset.h>

/* Declares a project as a derivable GObject class built on VOKAsset, so a project can be passed
   wherever an asset is taken. Assets and encoding profiles are registered on it, while loading and
   saving work on a timeline the caller passes in. */
G_BEGIN_DECLS

typedef struct _VOKTimeline VOKTimeline;

#define VOK_TYPE_PROJECT (vok_project_get_type ())
/* The macro defines the instance struct with nothing but the parent in it, so per-project state
   has to live in instance private data. */
G_DECLARE_DERIVABLE_TYPE (VOKProject, vok_project, VOK, PROJECT, VOKAsset)

/**
 * VOKProjectClass:
 * @asset_added, @asset_removed, @loaded: default handlers of the signals of
 *   the same names.
 */
struct _VOKProjectClass {
  VOKAssetClass parent_class;

  void (*asset_added) (VOKProject *project, VOKAsset *asset);
  void (*asset_removed) (VOKProject *project, VOKAsset *asset);
  void (*loaded) (VOKProject *project, VOKTimeline *timeline);

  /* A new class handler should use up one of these slots, leaving 7, so that the class struct
     keeps its size for subclasses already built. */
  gpointer _vok_reserved[8];
};

VOKProject *vok_project_new (const gchar *uri);
gchar *vok_project_get_uri (VOKProject *project);
gboolean vok_project_add_asset (VOKProject *project, VOKAsset *asset);
gboolean vok_project_remove_asset (VOKProject *project, VOKAsset *asset);
GList *vok_project_list_assets (VOKProject *project, GType filter);
GList *vok_project_get_loading_assets (VOKProject *project);
gboolean vok_project_create_asset (VOKProject *project, const gchar *id, GType extractable_type);
gboolean vok_project_add_encoding_profile (VOKProject *project, GstEncodingProfile *profile);
const GList *vok_project_list_encoding_profiles (VOKProject *project);
gboolean vok_project_load (VOKProject *project, VOKTimeline *timeline, GError **error);
gboolean vok_project_save (VOKProject *project, VOKTimeline *timeline, const gchar *uri, VOKAsset *formatter_asset,
    gboolean overwrite, GError **error);

G_END_DECLS

#endif /* VOK_PROJECT_H */
