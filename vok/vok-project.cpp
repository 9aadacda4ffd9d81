/* VOKProject: the asset a timeline is extracted from.
 *
 * A project is identified by the URI of its project file (NULL for a new
 * project); extracting it gives a new, empty timeline.  Loading and saving
 * project files build on this.
 */
#include "vok-project.h"
#include "vok-timeline.h"

GST_DEBUG_CATEGORY_STATIC (vok_project_debug);
#define GST_CAT_DEFAULT vok_project_debug

G_DEFINE_TYPE_WITH_CODE (VOKProject, vok_project, VOK_TYPE_ASSET,
    GST_DEBUG_CATEGORY_INIT (vok_project_debug, "vokproject", 0, "vok projects"))

static void
vok_project_class_init (VOKProjectClass *klass)
{
}

static void
vok_project_init (VOKProject *self)
{
}

VOKProject *
vok_project_new (const gchar *uri)
{
  return VOK_PROJECT (g_object_new (VOK_TYPE_PROJECT, "id", uri, "extractable-type", VOK_TYPE_TIMELINE, NULL));
}

gchar *
vok_project_get_uri (VOKProject *project)
{
  g_return_val_if_fail (VOK_IS_PROJECT (project), NULL);
  return g_strdup (vok_asset_get_id (VOK_ASSET (project)));
}
