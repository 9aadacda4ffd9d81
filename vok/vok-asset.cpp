/* VOKAsset: a named, shared description from which objects are extracted.
 *
 * An asset is identified by the type of the objects it makes (an
 * extractable type) and an id that the type checks and canonicalises.
 * Requested assets are cached, so that requesting the same id again gives
 * the same asset; the cache holds one reference to each until vok_deinit.
 * Extracting makes a new object of the extractable type that keeps a
 * reference to its asset.
 *
 * Some assets must be loaded before use (a media file is discovered): the
 * class's load runs once, before the asset enters the cache, on the
 * requesting thread for vok_asset_request and on a worker thread for
 * vok_asset_request_async, whose callback then runs from the requesting
 * thread's thread-default main context.  A failed load caches nothing.
 *
 * An asset may have proxies, an ordered list whose first entry is its
 * default proxy; each proxy stands for at most one asset, its target.  A
 * request of an id that has proxies yields the end of the chain of default
 * proxies.  The asset holds a reference to each of its proxies; a proxy
 * does not hold its target.
 */
#include "vok-asset.h"
#include "vok-asset-private.h"
#include "vok-meta-container.h"

#include <gst/gst.h>

#include <mutex>

GST_DEBUG_CATEGORY_STATIC (vok_asset_debug);
#define GST_CAT_DEFAULT vok_asset_debug

typedef struct {
  gchar *id;              /* canonical id */
  GType extractable_type; /* type of the objects the asset makes */
  GList *proxies;         /* VOKAsset, default first; each owned */
  VOKAsset *proxy_target; /* the asset this one is a proxy of; not owned */
} VOKAssetPrivate;

enum {
  PROP_0,
  PROP_ID,
  PROP_EXTRACTABLE_TYPE,
  PROP_PROXY,
  PROP_PROXY_TARGET,
  N_PROPERTIES
};

static GParamSpec *properties[N_PROPERTIES];

G_DEFINE_TYPE_WITH_CODE (VOKAsset, vok_asset, G_TYPE_OBJECT,
    G_ADD_PRIVATE (VOKAsset)
    G_IMPLEMENT_INTERFACE (VOK_TYPE_META_CONTAINER, NULL)
    GST_DEBUG_CATEGORY_INIT (vok_asset_debug, "vokasset", 0, "vok assets"));

static std::mutex cache_lock;
static GHashTable *cache;      /* "type::id" -> VOKAsset; owned */
static guint cache_generation; /* how many times the cache was cleared */

void
_vok_asset_cache_clear (void)
{
  std::lock_guard<std::mutex> lock (cache_lock);
  g_clear_pointer (&cache, g_hash_table_unref);
  cache_generation++;
}

static guint
current_generation (void)
{
  std::lock_guard<std::mutex> lock (cache_lock);
  return cache_generation;
}

static VOKAssetPrivate *
get_priv (VOKAsset *self)
{
  return (VOKAssetPrivate *) vok_asset_get_instance_private (self);
}

/* The extractable interface of @type's class; the classes of the library's
 * static types stay once made. */
static VOKExtractableInterface *
extractable_iface_of (GType type)
{
  gpointer klass = g_type_class_ref (type);
  VOKExtractableInterface *iface = (VOKExtractableInterface *) g_type_interface_peek (klass, VOK_TYPE_EXTRACTABLE);
  g_type_class_unref (klass);
  return iface;
}

gboolean
_vok_asset_type_makes_objects (GType type)
{
  return !G_TYPE_IS_ABSTRACT (type) || extractable_iface_of (type)->new_for_id;
}

static GObject *
default_extract (VOKAsset *self, GError **error)
{
  VOKAssetPrivate *priv = get_priv (self);
  VOKExtractableInterface *iface = extractable_iface_of (priv->extractable_type);
  GObject *object = iface->new_for_id ? iface->new_for_id (priv->extractable_type, priv->id)
                                      : G_OBJECT (g_object_new (priv->extractable_type, NULL));
  vok_extractable_set_asset (VOK_EXTRACTABLE (object), self);
  return object;
}

static void
vok_asset_set_property (GObject *object, guint property_id, const GValue *value, GParamSpec *pspec)
{
  VOKAssetPrivate *priv = get_priv (VOK_ASSET (object));

  switch (property_id) {
    case PROP_ID:
      g_free (priv->id);
      priv->id = g_value_dup_string (value);
      break;
    case PROP_EXTRACTABLE_TYPE:
      priv->extractable_type = g_value_get_gtype (value);
      break;
    case PROP_PROXY:
      vok_asset_set_proxy (VOK_ASSET (object), VOK_ASSET (g_value_get_object (value)));
      break;
    default:
      G_OBJECT_WARN_INVALID_PROPERTY_ID (object, property_id, pspec);
  }
}

static void
vok_asset_get_property (GObject *object, guint property_id, GValue *value, GParamSpec *pspec)
{
  VOKAssetPrivate *priv = get_priv (VOK_ASSET (object));

  switch (property_id) {
    case PROP_ID:
      g_value_set_string (value, priv->id);
      break;
    case PROP_EXTRACTABLE_TYPE:
      g_value_set_gtype (value, priv->extractable_type);
      break;
    case PROP_PROXY:
      g_value_set_object (value, vok_asset_get_proxy (VOK_ASSET (object)));
      break;
    case PROP_PROXY_TARGET:
      g_value_set_object (value, priv->proxy_target);
      break;
    default:
      G_OBJECT_WARN_INVALID_PROPERTY_ID (object, property_id, pspec);
  }
}

/* Former proxies outlive the asset without a dangling target. */
static void
vok_asset_dispose (GObject *object)
{
  VOKAssetPrivate *priv = get_priv (VOK_ASSET (object));

  for (GList *l = priv->proxies; l; l = l->next)
    get_priv (VOK_ASSET (l->data))->proxy_target = NULL;
  g_list_free_full (priv->proxies, g_object_unref);
  priv->proxies = NULL;
  G_OBJECT_CLASS (vok_asset_parent_class)->dispose (object);
}

static void
vok_asset_finalize (GObject *object)
{
  g_free (get_priv (VOK_ASSET (object))->id);
  G_OBJECT_CLASS (vok_asset_parent_class)->finalize (object);
}

static void
vok_asset_class_init (VOKAssetClass *klass)
{
  GObjectClass *object_class = G_OBJECT_CLASS (klass);

  object_class->set_property = vok_asset_set_property;
  object_class->get_property = vok_asset_get_property;
  object_class->dispose = vok_asset_dispose;
  object_class->finalize = vok_asset_finalize;
  klass->extract = default_extract;

  /**
   * VOKAsset:id:
   * The asset's canonical id.
   */
  properties[PROP_ID] = g_param_spec_string ("id", "Id", "The asset's id", NULL,
      (GParamFlags) (G_PARAM_READWRITE | G_PARAM_CONSTRUCT_ONLY | G_PARAM_STATIC_STRINGS));
  /**
   * VOKAsset:extractable-type:
   * The type of the objects the asset makes.
   */
  properties[PROP_EXTRACTABLE_TYPE] = g_param_spec_gtype ("extractable-type", "Extractable type",
      "Type of the objects the asset makes", G_TYPE_OBJECT,
      (GParamFlags) (G_PARAM_READWRITE | G_PARAM_CONSTRUCT_ONLY | G_PARAM_STATIC_STRINGS));
  /**
   * VOKAsset:proxy:
   * The default proxy: the asset a request of this one's id yields instead.
   * Setting it is vok_asset_set_proxy; it notifies on every set.
   */
  properties[PROP_PROXY] = g_param_spec_object ("proxy", "Proxy", "The default proxy", VOK_TYPE_ASSET,
      (GParamFlags) (G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS | G_PARAM_EXPLICIT_NOTIFY));
  /**
   * VOKAsset:proxy-target:
   * The asset this one is a proxy of, or NULL.
   */
  properties[PROP_PROXY_TARGET] = g_param_spec_object ("proxy-target", "Proxy target",
      "The asset this one is a proxy of", VOK_TYPE_ASSET,
      (GParamFlags) (G_PARAM_READABLE | G_PARAM_STATIC_STRINGS | G_PARAM_EXPLICIT_NOTIFY));
  g_object_class_install_properties (object_class, N_PROPERTIES, properties);
}

static void
vok_asset_init (VOKAsset *self)
{
}

/* The canonical id, or NULL with @error set. */
static gchar *
canonical_id (GType extractable_type, const gchar *id, GError **error)
{
  return extractable_iface_of (extractable_type)->check_id (extractable_type, id, error);
}

static gchar *
cache_key (GType extractable_type, const gchar *canonical)
{
  return g_strdup_printf ("%s::%s", g_type_name (extractable_type), canonical);
}

/* The cached asset of @key, a new reference, or NULL. */
static VOKAsset *
cache_lookup (const gchar *key)
{
  std::lock_guard<std::mutex> lock (cache_lock);
  VOKAsset *asset = cache ? VOK_ASSET (g_hash_table_lookup (cache, key)) : NULL;
  return asset ? VOK_ASSET (g_object_ref (asset)) : NULL;
}

/* Caches @asset (taking the reference) unless a concurrent request cached
 * one first; returns a new reference to the cached asset.  A load that
 * outlived the cache of its request (vok_deinit ran meanwhile) is handed
 * out uncached, so it does not slip into the next session. */
static VOKAsset *
cache_adopt (gchar *key, VOKAsset *asset, guint generation)
{
  std::lock_guard<std::mutex> lock (cache_lock);
  if (generation != cache_generation) {
    g_free (key);
    return asset;
  }
  if (!cache)
    cache = g_hash_table_new_full (g_str_hash, g_str_equal, g_free, g_object_unref);
  VOKAsset *cached = VOK_ASSET (g_hash_table_lookup (cache, key));
  if (cached) {
    g_free (key);
    g_object_unref (asset);
  } else {
    g_hash_table_insert (cache, key, asset);
    cached = asset;
  }
  return VOK_ASSET (g_object_ref (cached));
}

/* The end of @asset's chain of default proxies; takes and returns a
 * reference. */
static VOKAsset *
follow_proxies (VOKAsset *asset)
{
  VOKAsset *proxy;
  while ((proxy = vok_asset_get_proxy (asset))) {
    g_object_ref (proxy);
    g_object_unref (asset);
    asset = proxy;
  }
  return asset;
}

/* A new asset, loaded; NULL with @error set when it cannot be used. */
static VOKAsset *
load_new (GType extractable_type, const gchar *canonical, GError **error)
{
  VOKAsset *asset = VOK_ASSET (g_object_new (extractable_iface_of (extractable_type)->asset_type, "id", canonical,
      "extractable-type", extractable_type, NULL));
  VOKAssetClass *klass = VOK_ASSET_GET_CLASS (asset);

  if (klass->load && !klass->load (asset, error)) {
    GST_DEBUG ("could not load %s %s", g_type_name (extractable_type), canonical);
    g_object_unref (asset);
    return NULL;
  }
  return asset;
}

/* The cached asset of an id or a new loaded one, through its proxies;
 * @generation is the cache's when the request was made. */
static VOKAsset *
request (GType extractable_type, const gchar *canonical, guint generation, GError **error)
{
  gchar *key = cache_key (extractable_type, canonical);
  VOKAsset *asset = cache_lookup (key);

  if (asset) {
    g_free (key);
    return follow_proxies (asset);
  }
  asset = load_new (extractable_type, canonical, error);
  if (!asset) {
    g_free (key);
    return NULL;
  }
  return follow_proxies (cache_adopt (key, asset, generation));
}

/**
 * vok_asset_request:
 * @extractable_type: the type of the objects the asset makes
 * @id: (nullable): the asset's id
 * @error: (out) (optional): where to report an invalid id or a failed load
 *
 * Gives the cached asset of @id, or makes, loads and caches it.  Loading
 * runs on the calling thread and iterates no main context.  While the asset
 * has proxies, the end of its chain of default proxies is returned instead.
 *
 * Returns: (transfer full) (nullable): the asset, or NULL with @error set
 */
VOKAsset *
vok_asset_request (GType extractable_type, const gchar *id, GError **error)
{
  g_return_val_if_fail (g_type_is_a (extractable_type, VOK_TYPE_EXTRACTABLE), NULL);
  g_return_val_if_fail (_vok_asset_type_makes_objects (extractable_type), NULL);
  g_return_val_if_fail (error == NULL || *error == NULL, NULL);

  gchar *canonical = canonical_id (extractable_type, id, error);
  if (!canonical)
    return NULL;
  VOKAsset *asset = request (extractable_type, canonical, current_generation (), error);
  g_free (canonical);
  return asset;
}

/* One asynchronous request; the task holds the asset it yields until the
 * task goes, after the callback. */
typedef struct {
  GType extractable_type;
  gchar *canonical; /* the id; owned */
  guint generation; /* the cache's when the request was made */
  VOKAsset *asset;  /* the result; owned */
  GError *error;    /* why there is none; owned until returned */
} AsyncRequest;

static void
async_request_free (AsyncRequest *data)
{
  g_free (data->canonical);
  g_clear_object (&data->asset);
  g_clear_error (&data->error);
  g_free (data);
}

/* Returns the result from the task's own context and drops the loader's
 * reference there, so that the task and its asset are gone once the
 * callback has run. */
static gboolean
return_result (gpointer user_data)
{
  GTask *task = G_TASK (user_data);
  AsyncRequest *data = (AsyncRequest *) g_task_get_task_data (task);

  if (data->asset)
    g_task_return_boolean (task, TRUE);
  else
    g_task_return_error (task, g_steal_pointer (&data->error));
  g_object_unref (task);
  return G_SOURCE_REMOVE;
}

/* Loads on a pool of our own: GTask's worker would keep its reference to
 * the task for a while after the callback, and the asset with it. */
static void
request_in_thread (gpointer task_data, gpointer user_data)
{
  GTask *task = G_TASK (task_data);
  AsyncRequest *data = (AsyncRequest *) g_task_get_task_data (task);

  data->asset = request (data->extractable_type, data->canonical, data->generation, &data->error);
  GSource *idle = g_idle_source_new ();
  g_source_set_callback (idle, return_result, task, NULL);
  g_source_attach (idle, g_task_get_context (task));
  g_source_unref (idle);
}

static void
load_in_thread (GTask *task)
{
  static GThreadPool *pool;

  if (g_once_init_enter (&pool))
    g_once_init_leave (&pool, g_thread_pool_new (request_in_thread, NULL, 10, FALSE, NULL));
  g_thread_pool_push (pool, task, NULL);
}

/**
 * vok_asset_request_async:
 * @extractable_type: the type of the objects the asset makes
 * @id: (nullable): the asset's id
 * @cancellable: (nullable): cancelling it makes the request finish with
 *   G_IO_ERROR_CANCELLED; a load already running still runs to its end
 * @callback: (scope async): called once with the result
 * @user_data: (closure): data for @callback
 *
 * Requests an asset without blocking: a cached one is handed back at once,
 * others are loaded on a worker thread.  @callback runs exactly once, never
 * inside this call, from the thread-default main context that was current
 * when the request was made; it calls vok_asset_request_finish().
 */
void
vok_asset_request_async (GType extractable_type, const gchar *id, GCancellable *cancellable,
    GAsyncReadyCallback callback, gpointer user_data)
{
  g_return_if_fail (g_type_is_a (extractable_type, VOK_TYPE_EXTRACTABLE));
  g_return_if_fail (_vok_asset_type_makes_objects (extractable_type));
  g_return_if_fail (callback != NULL);

  GTask *task = g_task_new (NULL, cancellable, callback, user_data);
  g_task_set_source_tag (task, (gpointer) vok_asset_request_async);
  GError *error = NULL;
  gchar *canonical = canonical_id (extractable_type, id, &error);
  if (!canonical) {
    g_task_return_error (task, error);
    g_object_unref (task);
    return;
  }

  AsyncRequest *data = g_new0 (AsyncRequest, 1);
  data->extractable_type = extractable_type;
  data->canonical = canonical;
  data->generation = current_generation ();
  g_task_set_task_data (task, data, (GDestroyNotify) async_request_free);

  gchar *key = cache_key (extractable_type, canonical);
  VOKAsset *cached = cache_lookup (key);
  g_free (key);
  if (cached) {
    data->asset = follow_proxies (cached);
    g_task_return_boolean (task, TRUE);
    g_object_unref (task);
  } else {
    load_in_thread (task);
  }
}

/**
 * vok_asset_request_finish:
 * @res: the result handed to the callback of vok_asset_request_async()
 * @error: (out) (optional): where to report why there is no asset
 *
 * Returns: (transfer full) (nullable): the requested asset, or NULL with
 *   @error set
 */
VOKAsset *
vok_asset_request_finish (GAsyncResult *res, GError **error)
{
  g_return_val_if_fail (g_task_is_valid (res, NULL), NULL);
  g_return_val_if_fail (error == NULL || *error == NULL, NULL);

  GTask *task = G_TASK (res);
  if (!g_task_propagate_boolean (task, error))
    return NULL;
  return VOK_ASSET (g_object_ref (((AsyncRequest *) g_task_get_task_data (task))->asset));
}

/**
 * vok_list_assets:
 * @filter: an extractable type
 *
 * The cached assets whose extractable type is exactly @filter.
 *
 * Returns: (transfer container) (element-type VOKAsset) (nullable): the
 *   assets, owned by the cache
 */
GList *
vok_list_assets (GType filter)
{
  g_return_val_if_fail (g_type_is_a (filter, VOK_TYPE_EXTRACTABLE), NULL);

  std::lock_guard<std::mutex> lock (cache_lock);
  GList *assets = NULL;
  if (!cache)
    return NULL;
  GHashTableIter iter;
  gpointer asset;
  g_hash_table_iter_init (&iter, cache);
  while (g_hash_table_iter_next (&iter, NULL, &asset))
    if (get_priv (VOK_ASSET (asset))->extractable_type == filter)
      assets = g_list_prepend (assets, asset);
  return assets;
}

/**
 * vok_asset_extract:
 * @self: a #VOKAsset
 * @error: (optional): why nothing could be extracted
 *
 * Returns: (transfer floating) (nullable): a new object of the asset's
 * extractable type, made from it, or NULL.
 */
GObject *
vok_asset_extract (VOKAsset *self, GError **error)
{
  g_return_val_if_fail (VOK_IS_ASSET (self), NULL);
  return VOK_ASSET_GET_CLASS (self)->extract (self, error);
}

/**
 * vok_asset_get_id:
 * @self: a #VOKAsset
 *
 * Returns: (transfer none): the asset's id, owned by the asset.
 */
const gchar *
vok_asset_get_id (VOKAsset *self)
{
  g_return_val_if_fail (VOK_IS_ASSET (self), NULL);
  return get_priv (self)->id;
}

/**
 * vok_asset_get_extractable_type:
 * @self: a #VOKAsset
 *
 * Returns: the type of the objects the asset makes.
 */
GType
vok_asset_get_extractable_type (VOKAsset *self)
{
  g_return_val_if_fail (VOK_IS_ASSET (self), G_TYPE_NONE);
  return get_priv (self)->extractable_type;
}

/* Proxies. */

static void
set_proxy_target (VOKAsset *proxy, VOKAsset *target)
{
  VOKAssetPrivate *priv = get_priv (proxy);
  if (priv->proxy_target == target)
    return;
  priv->proxy_target = target;
  g_object_notify_by_pspec (G_OBJECT (proxy), properties[PROP_PROXY_TARGET]);
}

/* Whether @candidate is @asset's target, its target's target, ... */
static gboolean
is_above (VOKAsset *candidate, VOKAsset *asset)
{
  for (VOKAsset *t = get_priv (asset)->proxy_target; t; t = get_priv (t)->proxy_target)
    if (t == candidate)
      return TRUE;
  return FALSE;
}

static void
clear_proxies (VOKAsset *asset)
{
  VOKAssetPrivate *priv = get_priv (asset);
  GList *former = priv->proxies;

  priv->proxies = NULL;
  g_object_notify_by_pspec (G_OBJECT (asset), properties[PROP_PROXY]);
  for (GList *l = former; l; l = l->next)
    set_proxy_target (VOK_ASSET (l->data), NULL);
  g_list_free_full (former, g_object_unref);
}

/**
 * vok_asset_set_proxy:
 * @asset: an asset
 * @proxy: (nullable): the asset to use in place of @asset, or NULL
 *
 * Makes @proxy the default proxy of @asset, moving it to the front of the
 * proxy list when it is there already; NULL removes every proxy.  Refused
 * (nothing changes) when @proxy already stands for another asset or when
 * @asset is itself a proxy, directly or through others, of @proxy.
 *
 * Returns: whether @proxy is now the default proxy (or the list empty)
 */
gboolean
vok_asset_set_proxy (VOKAsset *asset, VOKAsset *proxy)
{
  g_return_val_if_fail (VOK_IS_ASSET (asset), FALSE);
  g_return_val_if_fail (proxy == NULL || VOK_IS_ASSET (proxy), FALSE);

  if (!proxy) {
    clear_proxies (asset);
    return TRUE;
  }
  VOKAssetPrivate *priv = get_priv (asset);
  VOKAsset *target = get_priv (proxy)->proxy_target;
  if (proxy == asset || (target && target != asset) || is_above (proxy, asset)) {
    GST_INFO ("%s cannot be a proxy of %s", get_priv (proxy)->id, priv->id);
    return FALSE;
  }

  GList *link = g_list_find (priv->proxies, proxy);
  if (link)
    priv->proxies = g_list_delete_link (priv->proxies, link);
  else
    g_object_ref (proxy);
  priv->proxies = g_list_prepend (priv->proxies, proxy);
  set_proxy_target (proxy, asset);
  g_object_notify_by_pspec (G_OBJECT (asset), properties[PROP_PROXY]);
  return TRUE;
}

/**
 * vok_asset_unproxy:
 * @asset: an asset
 * @proxy: one of its proxies
 *
 * Removes @proxy from the proxies of @asset; when it was the default, the
 * next proxy becomes the default.  @proxy keeps its own proxies.
 *
 * Returns: whether @proxy was a proxy of @asset
 */
gboolean
vok_asset_unproxy (VOKAsset *asset, VOKAsset *proxy)
{
  g_return_val_if_fail (VOK_IS_ASSET (asset), FALSE);
  g_return_val_if_fail (VOK_IS_ASSET (proxy), FALSE);

  VOKAssetPrivate *priv = get_priv (asset);
  GList *link = g_list_find (priv->proxies, proxy);
  if (!link)
    return FALSE;
  gboolean was_default = link == priv->proxies;
  priv->proxies = g_list_delete_link (priv->proxies, link);
  set_proxy_target (proxy, NULL);
  if (was_default)
    g_object_notify_by_pspec (G_OBJECT (asset), properties[PROP_PROXY]);
  g_object_unref (proxy);
  return TRUE;
}

/**
 * vok_asset_list_proxies:
 * @asset: an asset
 *
 * Returns: (transfer none) (element-type VOKAsset) (nullable): the proxies
 *   of @asset, default first; the list belongs to @asset
 */
GList *
vok_asset_list_proxies (VOKAsset *asset)
{
  g_return_val_if_fail (VOK_IS_ASSET (asset), NULL);
  return get_priv (asset)->proxies;
}

/**
 * vok_asset_get_proxy:
 * @asset: an asset
 *
 * Returns: (transfer none) (nullable): the default proxy of @asset
 */
VOKAsset *
vok_asset_get_proxy (VOKAsset *asset)
{
  g_return_val_if_fail (VOK_IS_ASSET (asset), NULL);
  GList *proxies = get_priv (asset)->proxies;
  return proxies ? VOK_ASSET (proxies->data) : NULL;
}

/**
 * vok_asset_get_proxy_target:
 * @proxy: an asset
 *
 * Returns: (transfer none) (nullable): the asset @proxy is a proxy of
 */
VOKAsset *
vok_asset_get_proxy_target (VOKAsset *proxy)
{
  g_return_val_if_fail (VOK_IS_ASSET (proxy), NULL);
  return get_priv (proxy)->proxy_target;
}
