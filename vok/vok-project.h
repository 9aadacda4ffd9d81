/* vok: the asset a timeline is extracted from, and the assets it uses. */
#ifndef VOK_PROJECT_H
#define VOK_PROJECT_H

#include <vok/vok-asset.h>

G_BEGIN_DECLS

#define VOK_TYPE_PROJECT (vok_project_get_type ())
G_DECLARE_DERIVABLE_TYPE (VOKProject, vok_project, VOK, PROJECT, VOKAsset)

struct _VOKProjectClass {
  VOKAssetClass parent_class;

  gpointer _vok_reserved[8];
};

VOKProject *vok_project_new (const gchar *uri);
gchar *vok_project_get_uri (VOKProject *project);

gboolean vok_project_create_asset (VOKProject *project, const gchar *id, GType extractable_type);
gboolean vok_project_add_asset (VOKProject *project, VOKAsset *asset);
gboolean vok_project_remove_asset (VOKProject *project, VOKAsset *asset);
GList *vok_project_list_assets (VOKProject *project, GType filter);

G_END_DECLS

#endif /* VOK_PROJECT_H */
