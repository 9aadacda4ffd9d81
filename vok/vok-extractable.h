/* vok: the interface of objects that can be made from an asset. */
#ifndef VOK_EXTRACTABLE_H
#define VOK_EXTRACTABLE_H

#include <glib-object.h>

G_BEGIN_DECLS

typedef struct _VOKAsset VOKAsset;

#define VOK_TYPE_EXTRACTABLE (vok_extractable_get_type ())
G_DECLARE_INTERFACE (VOKExtractable, vok_extractable, VOK, EXTRACTABLE, GObject)

/**
 * VOKExtractableInterface:
 * @asset_type: the type of the assets this type is extracted from.
 * @check_id: validate @id and return its canonical form (new string), or
 *   NULL with @error set.
 * @get_id: the id of the asset the object would come from (new string).
 * @set_asset: called once the object has been extracted from @asset.
 * @new_for_id: a new object for the asset with the canonical @id; unset, a
 *   plain new object of @type.
 */
struct _VOKExtractableInterface {
  GTypeInterface parent;

  GType asset_type;
  gchar *(*check_id) (GType type, const gchar *id, GError **error);
  gchar *(*get_id) (VOKExtractable *self);
  void (*set_asset) (VOKExtractable *self, VOKAsset *asset);
  GObject *(*new_for_id) (GType type, const gchar *id);

  gpointer _vok_reserved[7];
};

VOKAsset *vok_extractable_get_asset (VOKExtractable *self);
gboolean vok_extractable_set_asset (VOKExtractable *self, VOKAsset *asset);
gchar *vok_extractable_get_id (VOKExtractable *self);

G_END_DECLS

#endif /* VOK_EXTRACTABLE_H */
