/* VOKProject: the asset a timeline is extracted from.
 *
 * A project is identified by the URI of its project file (NULL for a new
 * project); extracting it gives a new, empty timeline.  Loading and saving
 * project files build on this.
 *
 * A project may also be made from a timeline description (any text that is
 * not a URI): extracting it gives the timeline the description says, or
 * fails with the description's error.  A project without a file has nothing
 * more to load, so "loaded" follows the extraction from the main loop.
 */
#include "vok-project.h"
#include "vok-timeline.h"
#include "vok-timeline-description-private.h"

GST_DEBUG_CATEGORY_STATIC (vok_project_debug);
#define GST_CAT_DEFAULT vok_project_debug

typedef struct {
  gchar *description;           /* the timeline description, NULL for a project file */
} VOKProjectPrivate;

enum {
  SIGNAL_LOADED,
  SIGNAL_ERROR_LOADING,
  N_SIGNALS
};

static guint signals[N_SIGNALS];

G_DEFINE_TYPE_WITH_CODE (VOKProject, vok_project, VOK_TYPE_ASSET,
    G_ADD_PRIVATE (VOKProject)
    GST_DEBUG_CATEGORY_INIT (vok_project_debug, "vokproject", 0, "vok projects"))

static VOKProjectPrivate *
get_priv (VOKProject *project)
{
  return (VOKProjectPrivate *) vok_project_get_instance_private (project);
}

/* The timeline is watched weakly: one dropped before the main loop runs
 * was never loaded for anyone. */
static gboolean
emit_loaded (gpointer data)
{
  GWeakRef *ref = (GWeakRef *) data;
  VOKTimeline *timeline = VOK_TIMELINE (g_weak_ref_get (ref));

  if (timeline) {
    VOKAsset *project = vok_extractable_get_asset (VOK_EXTRACTABLE (timeline));
    if (VOK_IS_PROJECT (project))
      g_signal_emit (project, signals[SIGNAL_LOADED], 0, timeline);
    gst_object_unref (timeline);
  }
  return G_SOURCE_REMOVE;
}

static void
free_weak_ref (gpointer data)
{
  g_weak_ref_clear ((GWeakRef *) data);
  g_free (data);
}

static GObject *
vok_project_extract (VOKAsset *asset, GError **error)
{
  VOKProjectPrivate *priv = get_priv (VOK_PROJECT (asset));
  GObject *timeline = VOK_ASSET_CLASS (vok_project_parent_class)->extract (asset, error);

  if (!timeline || vok_asset_get_id (asset))
    return timeline;
  if (priv->description && !_vok_timeline_description_build (VOK_TIMELINE (timeline), priv->description, error)) {
    gst_object_unref (gst_object_ref_sink (timeline));
    return NULL;
  }

  GWeakRef *ref = g_new0 (GWeakRef, 1);
  g_weak_ref_init (ref, timeline);
  g_idle_add_full (G_PRIORITY_DEFAULT_IDLE, emit_loaded, ref, free_weak_ref);
  return timeline;
}

static void
vok_project_finalize (GObject *object)
{
  g_free (get_priv (VOK_PROJECT (object))->description);
  G_OBJECT_CLASS (vok_project_parent_class)->finalize (object);
}

static void
vok_project_class_init (VOKProjectClass *klass)
{
  G_OBJECT_CLASS (klass)->finalize = vok_project_finalize;
  VOK_ASSET_CLASS (klass)->extract = vok_project_extract;

  /**
   * VOKProject::loaded:
   * @project: the project
   * @timeline: the timeline extracted from it, now complete
   */
  signals[SIGNAL_LOADED] = g_signal_new ("loaded", G_TYPE_FROM_CLASS (klass), G_SIGNAL_RUN_FIRST, 0,
      NULL, NULL, NULL, G_TYPE_NONE, 1, VOK_TYPE_TIMELINE);
  /**
   * VOKProject::error-loading:
   * @project: the project
   * @timeline: the timeline being loaded
   * @error: why loading stopped
   */
  signals[SIGNAL_ERROR_LOADING] = g_signal_new ("error-loading", G_TYPE_FROM_CLASS (klass), G_SIGNAL_RUN_FIRST, 0,
      NULL, NULL, NULL, G_TYPE_NONE, 2, VOK_TYPE_TIMELINE, G_TYPE_ERROR);
}

static void
vok_project_init (VOKProject *self)
{
}

/**
 * vok_project_new:
 * @uri: (nullable): the URI of a project file, a timeline description, or
 *   NULL for a new project whose timeline has no tracks
 *
 * Returns: (transfer full): a new project
 */
VOKProject *
vok_project_new (const gchar *uri)
{
  gboolean description = uri && !gst_uri_is_valid (uri);
  VOKProject *project = VOK_PROJECT (g_object_new (VOK_TYPE_PROJECT, "id", description ? NULL : uri,
      "extractable-type", VOK_TYPE_TIMELINE, NULL));

  if (description)
    get_priv (project)->description = g_strdup (uri);
  return project;
}

gchar *
vok_project_get_uri (VOKProject *project)
{
  g_return_val_if_fail (VOK_IS_PROJECT (project), NULL);
  return g_strdup (vok_asset_get_id (VOK_ASSET (project)));
}
