/* VOKAsset: a named, shared description from which objects are extracted.
 *
 * An asset is identified by the type of the objects it makes (an
 * extractable type) and an id that the type checks and canonicalises.
 * Requested assets are cached, so that requesting the same id again gives
 * the same asset; the cache holds one reference to each until vok_deinit.
 * Extracting makes a new object of the extractable type that keeps a
 * reference to its asset.
 */
#include "vok-asset.h"
#include "vok-asset-private.h"
#include "vok-meta-container.h"

#include <gst/gst.h>

#include <mutex>

GST_DEBUG_CATEGORY_STATIC (vok_asset_debug);
#define GST_CAT_DEFAULT vok_asset_debug

typedef struct {
  gchar *id;                    /* canonical id */
  GType extractable_type;       /* type of the objects the asset makes */
} VOKAssetPrivate;

enum {
  PROP_0,
  PROP_ID,
  PROP_EXTRACTABLE_TYPE,
  N_PROPERTIES
};

static GParamSpec *properties[N_PROPERTIES];

G_DEFINE_TYPE_WITH_CODE (VOKAsset, vok_asset, G_TYPE_OBJECT,
    G_ADD_PRIVATE (VOKAsset)
    G_IMPLEMENT_INTERFACE (VOK_TYPE_META_CONTAINER, NULL)
    GST_DEBUG_CATEGORY_INIT (vok_asset_debug, "vokasset", 0, "vok assets"))

static std::mutex cache_lock;
static GHashTable *cache;       /* "type::id" -> VOKAsset; owned */

void
_vok_asset_cache_clear (void)
{
  std::lock_guard<std::mutex> lock (cache_lock);
  g_clear_pointer (&cache, g_hash_table_unref);
}

static VOKAssetPrivate *
get_priv (VOKAsset *self)
{
  return (VOKAssetPrivate *) vok_asset_get_instance_private (self);
}

static GObject *
default_extract (VOKAsset *self, GError **error)
{
  GObject *object = G_OBJECT (g_object_new (get_priv (self)->extractable_type, NULL));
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
    default:
      G_OBJECT_WARN_INVALID_PROPERTY_ID (object, property_id, pspec);
  }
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
  gpointer klass = g_type_class_ref (extractable_type);
  VOKExtractableInterface *iface = (VOKExtractableInterface *) g_type_interface_peek (klass, VOK_TYPE_EXTRACTABLE);
  gchar *canonical = iface->check_id (extractable_type, id, error);
  g_type_class_unref (klass);
  return canonical;
}

static GType
asset_type_of (GType extractable_type)
{
  gpointer klass = g_type_class_ref (extractable_type);
  VOKExtractableInterface *iface = (VOKExtractableInterface *) g_type_interface_peek (klass, VOK_TYPE_EXTRACTABLE);
  GType asset_type = iface->asset_type;
  g_type_class_unref (klass);
  return asset_type;
}

VOKAsset *
vok_asset_request (GType extractable_type, const gchar *id, GError **error)
{
  g_return_val_if_fail (g_type_is_a (extractable_type, VOK_TYPE_EXTRACTABLE), NULL);
  g_return_val_if_fail (!G_TYPE_IS_ABSTRACT (extractable_type), NULL);

  gchar *canonical = canonical_id (extractable_type, id, error);
  if (!canonical)
    return NULL;

  gchar *key = g_strdup_printf ("%s::%s", g_type_name (extractable_type), canonical);
  std::lock_guard<std::mutex> lock (cache_lock);
  if (!cache)
    cache = g_hash_table_new_full (g_str_hash, g_str_equal, g_free, g_object_unref);

  VOKAsset *asset = VOK_ASSET (g_hash_table_lookup (cache, key));
  if (asset) {
    g_free (key);
  } else {
    asset = VOK_ASSET (g_object_new (asset_type_of (extractable_type), "id", canonical, "extractable-type",
        extractable_type, NULL));
    g_hash_table_insert (cache, key, asset);
  }
  g_free (canonical);
  return VOK_ASSET (g_object_ref (asset));
}

GObject *
vok_asset_extract (VOKAsset *self, GError **error)
{
  g_return_val_if_fail (VOK_IS_ASSET (self), NULL);
  return VOK_ASSET_GET_CLASS (self)->extract (self, error);
}

const gchar *
vok_asset_get_id (VOKAsset *self)
{
  g_return_val_if_fail (VOK_IS_ASSET (self), NULL);
  return get_priv (self)->id;
}

GType
vok_asset_get_extractable_type (VOKAsset *self)
{
  g_return_val_if_fail (VOK_IS_ASSET (self), G_TYPE_NONE);
  return get_priv (self)->extractable_type;
}
