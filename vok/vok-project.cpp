/* VOKProject: the asset a timeline is extracted from.
 *
 * A project is identified by the URI of its project file, or, made without
 * one, by a generated id ("project-0", "project-1", ...).  It holds the
 * assets its timeline uses, its encoding profiles and metas, and no
 * reference to the timelines extracted from it (each of which holds the
 * project).
 *
 * Extracting gives a new timeline at once and loads the project file into
 * it: what the file describes is built before vok_asset_extract returns,
 * except what waits for assets still being made, and "loaded" follows from
 * the default main context once everything is there, never during the
 * extraction.  A file that cannot be read or built ends in "error-loading"
 * instead, with a message naming the file and the line; an asset that
 * cannot be made in "error-loading-asset".  Saving writes the file beside
 * its target and renames it over, so a failed save leaves the old file whole.
 *
 * A project may also be made from a timeline description: its URI is the
 * description after "vok:".  Extracting such a project builds the whole
 * timeline before returning, or fails with the description's error.
 */
#include "vok-project.h"
#include "vok-project-private.h"
#include "vok-formatter.h"
#include "vok-meta-container.h"
#include "vok-timeline.h"
#include "vok-timeline-description-private.h"
#include "vok-types.h"
#include "vok-uri-clip.h"
#include "vok-xvok-private.h"

#include <gio/gio.h>

#include <atomic>
#include <map>
#include <string>

GST_DEBUG_CATEGORY_STATIC (vok_project_debug);
#define GST_CAT_DEFAULT vok_project_debug

typedef struct {
  gchar *uri;               /* the project file's URI, NULL for none */
  GList *assets;            /* VOKAsset held, in the order added; owned */
  GList *loading_assets;    /* VOKAsset being made; owned */
  GHashTable *creating;     /* "type::id" of the assets create_asset is making; owned */
  GHashTable *failed;       /* "type::id" of the assets create_asset could not make; owned */
  GList *encoding_profiles; /* GstEncodingProfile; owned */
} VOKProjectPrivate;

enum {
  SIGNAL_ASSET_ADDED,
  SIGNAL_ASSET_REMOVED,
  SIGNAL_LOADED,
  SIGNAL_ERROR_LOADING,
  SIGNAL_ERROR_LOADING_ASSET,
  SIGNAL_MISSING_URI,
  N_SIGNALS
};

static guint signals[N_SIGNALS];

G_DEFINE_TYPE_WITH_CODE (VOKProject, vok_project, VOK_TYPE_ASSET,
    G_ADD_PRIVATE (VOKProject)
    GST_DEBUG_CATEGORY_INIT (vok_project_debug, "vokproject", 0, "vok projects"));

static VOKProjectPrivate *
get_priv (VOKProject *self)
{
  return (VOKProjectPrivate *) vok_project_get_instance_private (self);
}

/* Generated ids. */

static std::atomic<guint> next_project_number;

void
_vok_project_reset_ids (void)
{
  next_project_number = 0;
}

gchar *
_vok_project_check_id (GType type, const gchar *id, GError **error)
{
  return id ? g_strdup (id) : g_strdup_printf ("project-%u", next_project_number++);
}

/* Loaders: the project file's, and others chosen by URI scheme. */

static std::map<std::string, VOKProjectLoader> &
loaders (void)
{
  static std::map<std::string, VOKProjectLoader> table;
  return table;
}

void
_vok_project_set_loader (const gchar *scheme, VOKProjectLoader loader)
{
  loaders ()[scheme] = loader;
}

/* Emissions from the default main context. */

typedef struct {
  VOKProject *project;   /* owned */
  VOKTimeline *timeline; /* owned */
  GError *error;         /* owned; NULL for "loaded" */
} LoadEnd;

static gboolean
emit_load_end (gpointer data)
{
  LoadEnd *end = (LoadEnd *) data;
  if (end->error)
    g_signal_emit (end->project, signals[SIGNAL_ERROR_LOADING], 0, end->timeline, end->error);
  else
    g_signal_emit (end->project, signals[SIGNAL_LOADED], 0, end->timeline);
  return G_SOURCE_REMOVE;
}

static void
free_load_end (gpointer data)
{
  LoadEnd *end = (LoadEnd *) data;
  g_object_unref (end->project);
  gst_object_unref (end->timeline);
  g_clear_error (&end->error);
  g_free (end);
}

/* Takes @error. */
static void
end_loading_later (VOKProject *self, VOKTimeline *timeline, GError *error)
{
  LoadEnd *end = g_new0 (LoadEnd, 1);
  end->project = VOK_PROJECT (g_object_ref (self));
  end->timeline = VOK_TIMELINE (gst_object_ref (timeline));
  end->error = error;
  if (error)
    GST_WARNING_OBJECT (self, "loading failed: %s", error->message);
  g_idle_add_full (G_PRIORITY_DEFAULT_IDLE, emit_load_end, end, free_load_end);
}

/* Loading a project file.
 *
 * A load reads and checks the whole file, builds what needs no asset, then
 * asks for the assets its clips name.  Media assets are discovered
 * asynchronously; a stand-in of each (an asset not yet loaded) is among the
 * project's loading assets meanwhile, and is what "missing-uri" names when
 * the media cannot be found.  When the last asset is there the clips,
 * effects and groups are built, and the load ends. */

struct FileLoad {
  VOKProject *project;   /* owned */
  VOKTimeline *timeline; /* owned */
  std::string filename;
  vok::xvok::Document document;
  std::map<std::pair<GType, std::string>, VOKAsset *> assets; /* by the id the file names; owned */
  unsigned pending = 0;                                       /* media still being discovered */
  GError *error = NULL;                                       /* the first failure; owned */

  FileLoad (VOKProject *p, VOKTimeline *t, const gchar *name)
      : project (VOK_PROJECT (g_object_ref (p))), timeline (VOK_TIMELINE (gst_object_ref (t))), filename (name)
  {
  }

  ~FileLoad ()
  {
    for (auto &entry : assets)
      g_object_unref (entry.second);
    g_clear_error (&error);
    gst_object_unref (timeline);
    g_object_unref (project);
  }

  void take (const vok::xvok::AssetNeed &need, VOKAsset *asset)
  {
    vok_project_add_asset (project, asset);
    assets[{need.type, need.id}] = asset;
  }

  /* Records the asset's failure, the load's first unless one came before. */
  void fail_asset (const vok::xvok::AssetNeed &need, GError *cause)
  {
    g_signal_emit (project, signals[SIGNAL_ERROR_LOADING_ASSET], 0, cause, need.id.c_str (), need.type);
    if (!error)
      g_set_error (&error, VOK_ERROR, VOK_ERROR_FORMATTER_MALFORMED_INPUT_FILE, "%s:%d: the asset \"%s\": %s",
          filename.c_str (), need.line, need.id.c_str (), cause ? cause->message : "not made");
  }

  gboolean build_content (GError **out)
  {
    auto lookup = [this] (GType type, const std::string &id) -> VOKAsset * {
      auto found = assets.find ({type, id});
      return found == assets.end () ? NULL : found->second;
    };
    return vok::xvok::apply_content (document, timeline, lookup, filename.c_str (), out);
  }
};

static gboolean
read_document (FileLoad &load, const guint8 *data, gsize size, std::vector<vok::xvok::AssetNeed> &needs, GError **error)
{
  vok::xvok::ReadError read_error;
  if (!vok::xvok::read ((const char *) data, size, load.document, read_error)) {
    g_set_error (error, VOK_ERROR, VOK_ERROR_FORMATTER_MALFORMED_INPUT_FILE, "%s:%d: %s", load.filename.c_str (),
        read_error.line, read_error.message.c_str ());
    return FALSE;
  }
  return vok::xvok::apply_structure (load.document, load.project, load.timeline, load.filename.c_str (), error) &&
      vok::xvok::list_assets (load.document, load.filename.c_str (), needs, error);
}

gboolean
_vok_xvok_load_bytes (VOKProject *project, VOKTimeline *timeline, const guint8 *data, gsize size, const gchar *filename,
    GError **error)
{
  FileLoad load (project, timeline, filename);
  std::vector<vok::xvok::AssetNeed> needs;
  if (!read_document (load, data, size, needs, error))
    return FALSE;
  for (const vok::xvok::AssetNeed &need : needs) {
    GError *cause = NULL;
    VOKAsset *asset = vok_asset_request (need.type, need.id.c_str (), &cause);
    if (!asset) {
      load.fail_asset (need, cause);
      g_clear_error (&cause);
      g_propagate_error (error, load.error);
      load.error = NULL;
      return FALSE;
    }
    load.take (need, asset);
  }
  return load.build_content (error);
}

/* One medium being discovered for a load. */
struct MediaRequest {
  FileLoad *load;            /* shared by the load's requests */
  vok::xvok::AssetNeed need; /* as the file names it */
  VOKAsset *stand_in;        /* owned by the project's loading assets */
};

static void finish_load (FileLoad *load);

static void request_media (MediaRequest *request, const gchar *uri);

static void
media_ready (GObject *source, GAsyncResult *result, gpointer data)
{
  MediaRequest *request = (MediaRequest *) data;
  FileLoad *load = request->load;
  VOKProjectPrivate *priv = get_priv (load->project);
  GError *cause = NULL;
  VOKAsset *asset = vok_asset_request_finish (result, &cause);

  if (!asset) {
    gchar *replacement = NULL;
    g_signal_emit (load->project, signals[SIGNAL_MISSING_URI], 0, cause, request->stand_in, &replacement);
    if (replacement) {
      GST_INFO_OBJECT (load->project, "%s replaces %s", replacement, request->need.id.c_str ());
      request_media (request, replacement);
      g_free (replacement);
      g_error_free (cause);
      return;
    }
    load->fail_asset (request->need, cause);
    g_error_free (cause);
  }
  priv->loading_assets = g_list_remove (priv->loading_assets, request->stand_in);
  g_object_unref (request->stand_in);
  if (asset)
    load->take (request->need, asset);
  delete request;
  if (--load->pending == 0)
    finish_load (load);
}

static void
request_media (MediaRequest *request, const gchar *uri)
{
  vok_asset_request_async (request->need.type, uri, NULL, media_ready, request);
}

/* A stand-in for the asset being made: not loaded, not cached. */
static VOKAsset *
stand_in_for (const vok::xvok::AssetNeed &need)
{
  gpointer klass = g_type_class_ref (need.type);
  VOKExtractableInterface *iface = (VOKExtractableInterface *) g_type_interface_peek (klass, VOK_TYPE_EXTRACTABLE);
  GType asset_type = iface->asset_type;
  g_type_class_unref (klass);
  return VOK_ASSET (g_object_new (asset_type, "id", need.id.c_str (), "extractable-type", need.type, NULL));
}

static void
finish_load (FileLoad *load)
{
  GError *error = load->error;
  load->error = NULL;
  if (!error)
    load->build_content (&error);
  end_loading_later (load->project, load->timeline, error);
  delete load;
}

static gboolean
load_file (VOKProject *self, VOKTimeline *timeline, const gchar *uri, GError **error)
{
  gchar *path = g_filename_from_uri (uri, NULL, error);
  gchar *contents = NULL;
  gsize size = 0;
  if (!path || !g_file_get_contents (path, &contents, &size, error)) {
    g_free (path);
    return FALSE;
  }

  FileLoad *load = new FileLoad (self, timeline, path);
  g_free (path);
  std::vector<vok::xvok::AssetNeed> needs;
  GError *failure = NULL;
  gboolean ok = read_document (*load, (const guint8 *) contents, size, needs, &failure);
  g_free (contents);
  load->pending = 1; /* until every request is out */
  for (const vok::xvok::AssetNeed &need : ok ? needs : std::vector<vok::xvok::AssetNeed> ()) {
    if (g_type_is_a (need.type, VOK_TYPE_URI_CLIP)) {
      MediaRequest *request = new MediaRequest{load, need, stand_in_for (need)};
      get_priv (self)->loading_assets = g_list_append (get_priv (self)->loading_assets, request->stand_in);
      load->pending++;
      request_media (request, need.id.c_str ());
      continue;
    }
    GError *cause = NULL;
    VOKAsset *asset = vok_asset_request (need.type, need.id.c_str (), &cause);
    if (asset)
      load->take (need, asset);
    else
      load->fail_asset (need, cause);
    g_clear_error (&cause);
  }
  if (failure)
    load->error = failure;
  if (--load->pending == 0)
    finish_load (load);
  return TRUE;
}

static VOKProjectLoader
loader_for (const gchar *uri)
{
  gchar *scheme = g_uri_parse_scheme (uri);
  auto found = scheme ? loaders ().find (scheme) : loaders ().end ();
  g_free (scheme);
  return found == loaders ().end () ? load_file : found->second;
}

/* Loads into @timeline; the load ends, later and from the main loop, in
 * "loaded" or "error-loading". */
static void
start_loading (VOKProject *self, VOKTimeline *timeline)
{
  VOKProjectPrivate *priv = get_priv (self);
  GError *error = NULL;
  if (!priv->uri) {
    end_loading_later (self, timeline, NULL);
  } else if (loader_for (priv->uri) == load_file) {
    if (!load_file (self, timeline, priv->uri, &error))
      end_loading_later (self, timeline, error);
  } else if (!loader_for (priv->uri) (self, timeline, priv->uri, &error)) {
    if (!error)
      g_set_error (&error, VOK_ERROR, VOK_ERROR_FORMATTER_MALFORMED_INPUT_FILE, "%s could not be loaded", priv->uri);
    end_loading_later (self, timeline, error);
  } else {
    end_loading_later (self, timeline, NULL);
  }
}

/* Loaders other than the project file's build everything at once, so
 * their refusal is the extraction's. */
static GObject *
extract (VOKAsset *asset, GError **error)
{
  VOKProject *self = VOK_PROJECT (asset);
  const gchar *uri = get_priv (self)->uri;
  VOKTimeline *timeline = VOK_TIMELINE (g_object_new (VOK_TYPE_TIMELINE, NULL));
  vok_extractable_set_asset (VOK_EXTRACTABLE (timeline), asset);
  if (!uri || loader_for (uri) == load_file) {
    start_loading (self, timeline);
  } else if (loader_for (uri) (self, timeline, uri, error)) {
    end_loading_later (self, timeline, NULL);
  } else {
    gst_object_unref (gst_object_ref_sink (timeline));
    return NULL;
  }
  return G_OBJECT (timeline);
}

/* The class. */

static gboolean
first_uri_wins (GSignalInvocationHint *hint, GValue *accumulated, const GValue *returned, gpointer data)
{
  const gchar *uri = g_value_get_string (returned);
  if (uri)
    g_value_set_string (accumulated, uri);
  return uri == NULL;
}

static void
vok_project_constructed (GObject *object)
{
  G_OBJECT_CLASS (vok_project_parent_class)->constructed (object);

  const gchar *id = vok_asset_get_id (VOK_ASSET (object));
  if (id && gst_uri_is_valid (id))
    get_priv (VOK_PROJECT (object))->uri = g_strdup (id);
}

static void
vok_project_dispose (GObject *object)
{
  VOKProjectPrivate *priv = get_priv (VOK_PROJECT (object));

  g_list_free_full (priv->assets, g_object_unref);
  priv->assets = NULL;
  g_list_free_full (priv->loading_assets, g_object_unref);
  priv->loading_assets = NULL;
  G_OBJECT_CLASS (vok_project_parent_class)->dispose (object);
}

static void
vok_project_finalize (GObject *object)
{
  VOKProjectPrivate *priv = get_priv (VOK_PROJECT (object));

  g_free (priv->uri);
  g_hash_table_unref (priv->creating);
  g_hash_table_unref (priv->failed);
  g_list_free_full (priv->encoding_profiles, g_object_unref);
  G_OBJECT_CLASS (vok_project_parent_class)->finalize (object);
}

static void
vok_project_class_init (VOKProjectClass *klass)
{
  GObjectClass *object_class = G_OBJECT_CLASS (klass);

  object_class->constructed = vok_project_constructed;
  object_class->dispose = vok_project_dispose;
  object_class->finalize = vok_project_finalize;
  VOK_ASSET_CLASS (klass)->extract = extract;
  _vok_project_set_loader (VOK_TIMELINE_DESCRIPTION_SCHEME, _vok_timeline_description_load);

  /**
   * VOKProject::asset-added:
   * @project: the project
   * @asset: the asset now held
   *
   * Emitted when the project takes in an asset, before vok_project_add_asset()
   * returns.
   */
  signals[SIGNAL_ASSET_ADDED] = g_signal_new ("asset-added", G_TYPE_FROM_CLASS (klass), G_SIGNAL_RUN_FIRST,
      G_STRUCT_OFFSET (VOKProjectClass, asset_added), NULL, NULL, NULL, G_TYPE_NONE, 1, VOK_TYPE_ASSET);
  /**
   * VOKProject::asset-removed:
   * @project: the project
   * @asset: the asset let go
   *
   * Emitted when the project lets an asset go, before
   * vok_project_remove_asset() returns.
   */
  signals[SIGNAL_ASSET_REMOVED] = g_signal_new ("asset-removed", G_TYPE_FROM_CLASS (klass), G_SIGNAL_RUN_FIRST,
      G_STRUCT_OFFSET (VOKProjectClass, asset_removed), NULL, NULL, NULL, G_TYPE_NONE, 1, VOK_TYPE_ASSET);
  /**
   * VOKProject::loaded:
   * @project: the project
   * @timeline: the timeline it was loaded into
   *
   * Emitted once per extraction or load, from the default main context,
   * when everything the project describes is in the timeline.
   */
  signals[SIGNAL_LOADED] = g_signal_new ("loaded", G_TYPE_FROM_CLASS (klass), G_SIGNAL_RUN_FIRST,
      G_STRUCT_OFFSET (VOKProjectClass, loaded), NULL, NULL, NULL, G_TYPE_NONE, 1, VOK_TYPE_TIMELINE);
  /**
   * VOKProject::error-loading:
   * @project: the project
   * @timeline: the timeline it was being loaded into
   * @error: why loading stopped; the message names the file and the line
   *
   * Emitted, from the default main context and instead of "loaded", when
   * the project file cannot be read or built.
   */
  signals[SIGNAL_ERROR_LOADING] = g_signal_new ("error-loading", G_TYPE_FROM_CLASS (klass), G_SIGNAL_RUN_LAST, 0, NULL,
      NULL, NULL, G_TYPE_NONE, 2, VOK_TYPE_TIMELINE, G_TYPE_ERROR);
  /**
   * VOKProject::error-loading-asset:
   * @project: the project
   * @error: why the asset could not be made
   * @id: the asset's id
   * @extractable_type: the asset's extractable type
   *
   * Emitted when an asset the project asked for cannot be made.
   */
  signals[SIGNAL_ERROR_LOADING_ASSET] = g_signal_new ("error-loading-asset", G_TYPE_FROM_CLASS (klass),
      G_SIGNAL_RUN_LAST, 0, NULL, NULL, NULL, G_TYPE_NONE, 3, G_TYPE_ERROR, G_TYPE_STRING, G_TYPE_GTYPE);
  /**
   * VOKProject::missing-uri:
   * @project: the project
   * @error: why the media could not be found
   * @wrong_asset: the asset whose URI is missing
   *
   * Emitted while loading for media that cannot be found.  The first
   * handler to return a URI (newly allocated) wins: the asset is made from
   * that URI instead, which the project then holds and saves.
   *
   * Returns: (transfer full) (nullable): the URI to use instead, or NULL.
   */
  signals[SIGNAL_MISSING_URI] = g_signal_new ("missing-uri", G_TYPE_FROM_CLASS (klass), G_SIGNAL_RUN_LAST, 0,
      first_uri_wins, NULL, NULL, G_TYPE_STRING, 2, G_TYPE_ERROR, VOK_TYPE_ASSET);
}

static void
vok_project_init (VOKProject *self)
{
  VOKProjectPrivate *priv = get_priv (self);

  priv->creating = g_hash_table_new_full (g_str_hash, g_str_equal, g_free, NULL);
  priv->failed = g_hash_table_new_full (g_str_hash, g_str_equal, g_free, NULL);
}

/**
 * vok_project_new:
 * @uri: (nullable): the URI of a project file, a timeline description, or
 *   NULL for a new project whose timeline has no tracks
 *
 * Any text that is not a URI is a timeline description; its project's URI
 * is the description after "vok:".
 *
 * Returns: (transfer full): the project of @uri, from the asset cache, which
 * keeps a reference until vok_deinit(); or, for NULL, a new project with a
 * generated id that nothing else holds.
 */
VOKProject *
vok_project_new (const gchar *uri)
{
  if (uri && !gst_uri_is_valid (uri)) {
    gchar *description_uri = g_strconcat (VOK_TIMELINE_DESCRIPTION_SCHEME ":", uri, NULL);
    VOKProject *project = VOK_PROJECT (vok_asset_request (VOK_TYPE_TIMELINE, description_uri, NULL));
    g_free (description_uri);
    return project;
  }
  if (uri)
    return VOK_PROJECT (vok_asset_request (VOK_TYPE_TIMELINE, uri, NULL));
  gchar *id = _vok_project_check_id (VOK_TYPE_TIMELINE, NULL, NULL);
  VOKProject *project = VOK_PROJECT (
      g_object_new (VOK_TYPE_PROJECT, "id", id, "extractable-type", VOK_TYPE_TIMELINE, NULL));
  g_free (id);
  return project;
}

/**
 * vok_project_get_uri:
 * @project: a project
 *
 * Returns: (transfer full) (nullable): the URI of the project's file, or NULL.
 */
gchar *
vok_project_get_uri (VOKProject *project)
{
  g_return_val_if_fail (VOK_IS_PROJECT (project), NULL);
  return g_strdup (get_priv (project)->uri);
}

/**
 * vok_project_add_asset:
 * @project: a project
 * @asset: the asset to hold
 *
 * Emits "asset-added" before returning.
 *
 * Returns: TRUE, or FALSE when the project holds @asset already.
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
  g_signal_emit (project, signals[SIGNAL_ASSET_ADDED], 0, asset);
  return TRUE;
}

/**
 * vok_project_remove_asset:
 * @project: a project
 * @asset: an asset the project holds
 *
 * Emits "asset-removed" before returning.
 *
 * Returns: TRUE, or FALSE when the project does not hold @asset.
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
 * @filter: the extractable type of the assets wanted, subtypes included
 *
 * Returns: (transfer full) (element-type VOKAsset): the assets held, in the
 * order added, each with a reference.
 */
GList *
vok_project_list_assets (VOKProject *project, GType filter)
{
  g_return_val_if_fail (VOK_IS_PROJECT (project), NULL);

  GList *result = NULL;
  for (GList *l = get_priv (project)->assets; l; l = l->next)
    if (g_type_is_a (vok_asset_get_extractable_type (VOK_ASSET (l->data)), filter))
      result = g_list_prepend (result, g_object_ref (l->data));
  return g_list_reverse (result);
}

/**
 * vok_project_get_loading_assets:
 * @project: a project
 *
 * Returns: (transfer full) (element-type VOKAsset): the assets still being
 * made for the project, each with a reference.
 */
GList *
vok_project_get_loading_assets (VOKProject *project)
{
  g_return_val_if_fail (VOK_IS_PROJECT (project), NULL);
  return g_list_copy_deep (get_priv (project)->loading_assets, (GCopyFunc) g_object_ref, NULL);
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

/* One request of vok_project_create_asset. */
typedef struct {
  VOKProject *project; /* owned */
  gchar *key;          /* owned */
  gchar *id;           /* the id requested; owned */
  GType extractable_type;
} CreateRequest;

static void
asset_created (GObject *source, GAsyncResult *result, gpointer user_data)
{
  CreateRequest *request = (CreateRequest *) user_data;
  VOKProjectPrivate *priv = get_priv (request->project);
  GError *error = NULL;
  VOKAsset *asset = vok_asset_request_finish (result, &error);

  g_hash_table_remove (priv->creating, request->key);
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
  if (find_asset (project, extractable_type, id) || g_hash_table_contains (priv->creating, key) ||
      g_hash_table_contains (priv->failed, key)) {
    g_free (key);
    return FALSE;
  }
  g_hash_table_add (priv->creating, g_strdup (key));

  CreateRequest *request = g_new0 (CreateRequest, 1);
  request->project = VOK_PROJECT (g_object_ref (project));
  request->key = key;
  request->id = g_strdup (id);
  request->extractable_type = extractable_type;
  vok_asset_request_async (extractable_type, id, NULL, asset_created, request);
  return TRUE;
}

/**
 * vok_project_add_encoding_profile:
 * @project: a project
 * @profile: (transfer none): an encoding profile
 *
 * Adds @profile last in the list, or in place of a profile of the same name.
 *
 * Returns: TRUE
 */
gboolean
vok_project_add_encoding_profile (VOKProject *project, GstEncodingProfile *profile)
{
  g_return_val_if_fail (VOK_IS_PROJECT (project), FALSE);
  g_return_val_if_fail (GST_IS_ENCODING_PROFILE (profile), FALSE);

  VOKProjectPrivate *priv = get_priv (project);
  for (GList *l = priv->encoding_profiles; l; l = l->next) {
    if (g_strcmp0 (gst_encoding_profile_get_name (GST_ENCODING_PROFILE (l->data)),
            gst_encoding_profile_get_name (profile)) == 0) {
      g_object_unref (l->data);
      l->data = g_object_ref (profile);
      return TRUE;
    }
  }
  priv->encoding_profiles = g_list_append (priv->encoding_profiles, g_object_ref (profile));
  return TRUE;
}

/**
 * vok_project_list_encoding_profiles:
 * @project: a project
 *
 * Returns: (transfer none) (element-type GstEncodingProfile): the project's
 * encoding profiles.
 */
const GList *
vok_project_list_encoding_profiles (VOKProject *project)
{
  g_return_val_if_fail (VOK_IS_PROJECT (project), NULL);
  return get_priv (project)->encoding_profiles;
}

/**
 * vok_project_load:
 * @project: a project with a file
 * @timeline: an empty timeline
 * @error: (out) (optional): where to say why loading cannot start
 *
 * Loads the project file into @timeline, which becomes the project's, as
 * extracting does.
 *
 * Returns: TRUE when loading started; "loaded" or "error-loading" follows.
 */
gboolean
vok_project_load (VOKProject *project, VOKTimeline *timeline, GError **error)
{
  g_return_val_if_fail (VOK_IS_PROJECT (project), FALSE);
  g_return_val_if_fail (VOK_IS_TIMELINE (timeline), FALSE);

  if (!vok_timeline_is_empty (timeline) || timeline->tracks) {
    g_set_error (error, VOK_ERROR, VOK_ERROR_ASSET_LOADING, "a project loads into an empty timeline only");
    return FALSE;
  }
  vok_extractable_set_asset (VOK_EXTRACTABLE (timeline), VOK_ASSET (project));
  start_loading (project, timeline);
  return TRUE;
}

static gboolean
is_default_formatter (VOKAsset *formatter_asset, GError **error)
{
  if (!formatter_asset ||
      (vok_asset_get_extractable_type (formatter_asset) == VOK_TYPE_FORMATTER &&
          g_strcmp0 (vok_asset_get_id (formatter_asset), VOK_FORMATTER_DEFAULT_ID) == 0))
    return TRUE;
  g_set_error (error, VOK_ERROR, VOK_ERROR_ASSET_WRONG_ID, "\"%s\" is no project formatter",
      vok_asset_get_id (formatter_asset));
  return FALSE;
}

/**
 * vok_project_save:
 * @project: a project
 * @timeline: the timeline to save, extracted from @project
 * @uri: the file URI to write
 * @formatter_asset: (nullable): a formatter asset, or NULL for the default ("vok")
 * @overwrite: whether an existing file may be replaced
 * @error: (out) (optional): where to say why saving failed
 *
 * Writes the project file: beside @uri first, then renamed over it, so that
 * a failed save leaves what was there whole.  Sets the project's
 * "format-version" meta to the version written.
 *
 * Returns: TRUE when the file is written.
 */
gboolean
vok_project_save (VOKProject *project, VOKTimeline *timeline, const gchar *uri, VOKAsset *formatter_asset,
    gboolean overwrite, GError **error)
{
  g_return_val_if_fail (VOK_IS_PROJECT (project), FALSE);
  g_return_val_if_fail (VOK_IS_TIMELINE (timeline), FALSE);
  g_return_val_if_fail (uri != NULL, FALSE);

  if (!is_default_formatter (formatter_asset, error))
    return FALSE;
  gchar *path = g_filename_from_uri (uri, NULL, error);
  if (!path)
    return FALSE;
  gboolean saved = FALSE;
  if (!overwrite && g_file_test (path, G_FILE_TEST_EXISTS)) {
    g_set_error (error, G_IO_ERROR, G_IO_ERROR_EXISTS, "%s exists already", path);
  } else {
    vok_meta_container_set_string (VOK_META_CONTAINER (project), VOK_META_FORMAT_VERSION, vok::xvok::FORMAT_VERSION);
    std::string text = vok::xvok::write (vok::xvok::capture (project, timeline));
    saved = g_file_set_contents_full (path, text.data (), (gssize) text.size (), G_FILE_SET_CONTENTS_CONSISTENT, 0666,
        error);
  }
  g_free (path);
  return saved;
}

/**
 * vok_timeline_save_to_uri:
 * @timeline: a timeline
 * @uri: the file URI to write
 * @formatter_asset: (nullable): a formatter asset, or NULL for the default
 * @overwrite: whether an existing file may be replaced
 * @error: (out) (optional): where to say why saving failed
 *
 * Saves @timeline with its project, as vok_project_save() does; a timeline
 * made without one gets a new project.
 *
 * Returns: TRUE when the file is written.
 */
gboolean
vok_timeline_save_to_uri (VOKTimeline *timeline, const gchar *uri, VOKAsset *formatter_asset, gboolean overwrite,
    GError **error)
{
  g_return_val_if_fail (VOK_IS_TIMELINE (timeline), FALSE);

  VOKAsset *project = vok_extractable_get_asset (VOK_EXTRACTABLE (timeline));
  if (project) {
    g_object_ref (project);
  } else {
    project = VOK_ASSET (vok_project_new (NULL));
    vok_extractable_set_asset (VOK_EXTRACTABLE (timeline), project);
  }
  gboolean saved = vok_project_save (VOK_PROJECT (project), timeline, uri, formatter_asset, overwrite, error);
  g_object_unref (project);
  return saved;
}
