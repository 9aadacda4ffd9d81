/* VOKProject: the asset a timeline is extracted from, and the assets it
 * uses.
 *
 * A project is identified by the URI of its project file (NULL for a new
 * project); extracting it gives a new, empty timeline that holds the
 * project.  The project keeps the assets its timeline uses, in the order
 * they were added, and announces each addition with "asset-added" and each
 * removal with "asset-removed".  vok_project_create_asset requests an asset
 * asynchronously: the announcement, or "error-loading-asset", comes later
 * from the requesting thread's thread-default main context.  Loading and
 * saving project files build on this.
 */
#include "vok-project.h"
#include "vok-timeline.h"

GST_DEBUG_CATEGORY_STATIC (vok_project_debug);
#define GST_CAT_DEFAULT vok_project_debug

typedef struct {
  GList *assets;                /* VOKAsset, in the order added; each owned */
  GHashTable *loading;          /* keys of assets being requested; owned */
  GHashTable *failed;           /* keys of assets whose request failed; owned */
} VOKProjectPrivate;

enum {
  SIGNAL_ASSET_ADDED,
  SIGNAL_ASSET_REMOVED,
  SIGNAL_ERROR_LOADING_ASSET,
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

/* The same id names different assets for different extractable types. */
static gchar *
asset_key (GType extractable_type, const gchar *id)
{
  return g_strdup_printf ("%s::%s", g_type_name (extractable_type), id ? id : "");
}

static VOKAsset *
find_asset (VOKProject *project, GType extractable_type, const gchar *id)
{
  for (GList *l = get_priv (project)->assets; l; l = l->next) {
    VOKAsset *asset = VOK_ASSET (l->data);
    if (vok_asset_get_extractable_type (asset) == extractable_type && !g_strcmp0 (vok_asset_get_id (asset), id))
      return asset;
  }
  return NULL;
}

static void
vok_project_dispose (GObject *object)
{
  VOKProjectPrivate *priv = get_priv (VOK_PROJECT (object));

  g_list_free_full (priv->assets, g_object_unref);
  priv->assets = NULL;
  G_OBJECT_CLASS (vok_project_parent_class)->dispose (object);
}

static void
vok_project_finalize (GObject *object)
{
  VOKProjectPrivate *priv = get_priv (VOK_PROJECT (object));

  g_hash_table_unref (priv->loading);
  g_hash_table_unref (priv->failed);
  G_OBJECT_CLASS (vok_project_parent_class)->finalize (object);
}

static void
vok_project_class_init (VOKProjectClass *klass)
{
  GObjectClass *object_class = G_OBJECT_CLASS (klass);

  object_class->dispose = vok_project_dispose;
  object_class->finalize = vok_project_finalize;

  /**
   * VOKProject::asset-added:
   * @project: the project
   * @asset: the asset now in the project
   */
  signals[SIGNAL_ASSET_ADDED] = g_signal_new ("asset-added", G_TYPE_FROM_CLASS (klass), G_SIGNAL_RUN_FIRST, 0,
      NULL, NULL, NULL, G_TYPE_NONE, 1, VOK_TYPE_ASSET);
  /**
   * VOKProject::asset-removed:
   * @project: the project
   * @asset: the asset no longer in the project, alive during the emission
   */
  signals[SIGNAL_ASSET_REMOVED] = g_signal_new ("asset-removed", G_TYPE_FROM_CLASS (klass), G_SIGNAL_RUN_FIRST, 0,
      NULL, NULL, NULL, G_TYPE_NONE, 1, VOK_TYPE_ASSET);
  /**
   * VOKProject::error-loading-asset:
   * @project: the project
   * @error: why the asset could not be made
   * @id: the id that was requested
   * @extractable_type: the extractable type that was requested
   */
  signals[SIGNAL_ERROR_LOADING_ASSET] = g_signal_new ("error-loading-asset", G_TYPE_FROM_CLASS (klass),
      G_SIGNAL_RUN_FIRST, 0, NULL, NULL, NULL, G_TYPE_NONE, 3, G_TYPE_ERROR, G_TYPE_STRING, G_TYPE_GTYPE);
}

static void
vok_project_init (VOKProject *self)
{
  VOKProjectPrivate *priv = get_priv (self);

  priv->loading = g_hash_table_new_full (g_str_hash, g_str_equal, g_free, NULL);
  priv->failed = g_hash_table_new_full (g_str_hash, g_str_equal, g_free, NULL);
}

/**
 * vok_project_new:
 * @uri: (nullable): the URI of the project file, NULL for a new project
 *
 * Returns: (transfer full): a new project
 */
VOKProject *
vok_project_new (const gchar *uri)
{
  return VOK_PROJECT (g_object_new (VOK_TYPE_PROJECT, "id", uri, "extractable-type", VOK_TYPE_TIMELINE, NULL));
}

/**
 * vok_project_get_uri:
 * @project: a project
 *
 * Returns: (transfer full) (nullable): the URI of the project file
 */
gchar *
vok_project_get_uri (VOKProject *project)
{
  g_return_val_if_fail (VOK_IS_PROJECT (project), NULL);
  return g_strdup (vok_asset_get_id (VOK_ASSET (project)));
}

/* One request of vok_project_create_asset. */
typedef struct {
  VOKProject *project;          /* owned */
  gchar *key;                   /* owned */
  gchar *id;                    /* the id requested; owned */
  GType extractable_type;
} CreateRequest;

static void
asset_created (GObject *source, GAsyncResult *result, gpointer user_data)
{
  CreateRequest *request = (CreateRequest *) user_data;
  VOKProjectPrivate *priv = get_priv (request->project);
  GError *error = NULL;
  VOKAsset *asset = vok_asset_request_finish (result, &error);

  g_hash_table_remove (priv->loading, request->key);
  if (asset) {
    vok_project_add_asset (request->project, asset);
    g_object_unref (asset);
  } else {
    GST_INFO_OBJECT (request->project, "could not make %s: %s", request->key, error->message);
    g_hash_table_add (priv->failed, g_strdup (request->key));
    g_signal_emit (request->project, signals[SIGNAL_ERROR_LOADING_ASSET], 0, error, request->id,
        request->extractable_type);
    g_error_free (error);
  }
  g_object_unref (request->project);
  g_free (request->key);
  g_free (request->id);
  g_free (request);
}

/**
 * vok_project_create_asset:
 * @project: a project
 * @id: (nullable): the id of the asset
 * @extractable_type: the type of the objects the asset makes
 *
 * Requests the asset asynchronously and adds it to @project once it is
 * ready: "asset-added" (or "error-loading-asset") is emitted later, from
 * the thread-default main context of the calling thread, never inside this
 * call.
 *
 * Returns: FALSE when @project has the asset already, is making it, or
 *   failed to make it before
 */
gboolean
vok_project_create_asset (VOKProject *project, const gchar *id, GType extractable_type)
{
  g_return_val_if_fail (VOK_IS_PROJECT (project), FALSE);
  g_return_val_if_fail (g_type_is_a (extractable_type, VOK_TYPE_EXTRACTABLE), FALSE);

  VOKProjectPrivate *priv = get_priv (project);
  gchar *key = asset_key (extractable_type, id);
  if (find_asset (project, extractable_type, id) || g_hash_table_contains (priv->loading, key) ||
      g_hash_table_contains (priv->failed, key)) {
    g_free (key);
    return FALSE;
  }
  g_hash_table_add (priv->loading, g_strdup (key));

  CreateRequest *request = g_new0 (CreateRequest, 1);
  request->project = VOK_PROJECT (g_object_ref (project));
  request->key = key;
  request->id = g_strdup (id);
  request->extractable_type = extractable_type;
  vok_asset_request_async (extractable_type, id, NULL, asset_created, request);
  return TRUE;
}

/**
 * vok_project_add_asset:
 * @project: a project
 * @asset: an asset to keep in the project
 *
 * Adds @asset and emits "asset-added".
 *
 * Returns: FALSE when @project has the asset already
 */
gboolean
vok_project_add_asset (VOKProject *project, VOKAsset *asset)
{
  g_return_val_if_fail (VOK_IS_PROJECT (project), FALSE);
  g_return_val_if_fail (VOK_IS_ASSET (asset), FALSE);

  VOKProjectPrivate *priv = get_priv (project);
  if (g_list_find (priv->assets, asset))
    return FALSE;
  priv->assets = g_list_append (priv->assets, g_object_ref (asset));
  GST_DEBUG_OBJECT (project, "added %s", vok_asset_get_id (asset));
  g_signal_emit (project, signals[SIGNAL_ASSET_ADDED], 0, asset);
  return TRUE;
}

/**
 * vok_project_remove_asset:
 * @project: a project
 * @asset: an asset of the project
 *
 * Removes @asset and emits "asset-removed".
 *
 * Returns: FALSE when @asset is not in @project
 */
gboolean
vok_project_remove_asset (VOKProject *project, VOKAsset *asset)
{
  g_return_val_if_fail (VOK_IS_PROJECT (project), FALSE);
  g_return_val_if_fail (VOK_IS_ASSET (asset), FALSE);

  VOKProjectPrivate *priv = get_priv (project);
  GList *link = g_list_find (priv->assets, asset);
  if (!link)
    return FALSE;
  priv->assets = g_list_delete_link (priv->assets, link);
  g_signal_emit (project, signals[SIGNAL_ASSET_REMOVED], 0, asset);
  g_object_unref (asset);
  return TRUE;
}

/**
 * vok_project_list_assets:
 * @project: a project
 * @filter: an extractable type
 *
 * Returns: (transfer full) (element-type VOKAsset): the assets of @project
 *   whose extractable type is @filter or a subtype, in the order added
 */
GList *
vok_project_list_assets (VOKProject *project, GType filter)
{
  g_return_val_if_fail (VOK_IS_PROJECT (project), NULL);

  GList *assets = NULL;
  for (GList *l = get_priv (project)->assets; l; l = l->next)
    if (g_type_is_a (vok_asset_get_extractable_type (VOK_ASSET (l->data)), filter))
      assets = g_list_prepend (assets, g_object_ref (l->data));
  return g_list_reverse (assets);
}
