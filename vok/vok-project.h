/* vok: the asset a timeline is extracted from. */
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

G_END_DECLS

#endif /* VOK_PROJECT_H */
