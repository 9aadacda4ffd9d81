/* Copying clips: vok_timeline_element_copy() and
 * vok_timeline_element_paste() for clips, and the copies a split makes.
 *
 * A copy is a clip of the same kind and asset with the same times,
 * settings and metas; a deep copy also holds a copy of every child.  It
 * sits in no layer but remembers the layer of the clip it copies, where
 * pasting puts a fresh copy of it, so that one copy pastes any number of
 * times. */
#include "vok-clip-copy-private.h"
#include "vok-private.h"
#include "vok-clip-private.h"
#include "vok-container.h"
#include "vok-extractable.h"
#include "vok-asset.h"
#include "vok-layer.h"
#include "vok-meta-container-private.h"
#include "vok-track-element-private.h"
#include "vok-children-properties-private.h"

#include <algorithm>

GST_DEBUG_CATEGORY_STATIC (vok_clip_copy_debug);
#define GST_CAT_DEFAULT vok_clip_copy_debug

void
_vok_clip_copy_init_debug (void)
{
  static gsize initialised = 0;

  if (g_once_init_enter (&initialised)) {
    GST_DEBUG_CATEGORY_INIT (vok_clip_copy_debug, "vokclipcopy", 0, "vok clip copies");
    g_once_init_leave (&initialised, 1);
  }
}

static void
copy_metas (gpointer from, gpointer to)
{
  const GstStructure *metas = _vok_meta_container_peek_metas (VOK_META_CONTAINER (from));
  if (metas)
    _vok_meta_container_add_metas (VOK_META_CONTAINER (to), metas, NULL);
}

/* The settings of the clip's own kind (a test clip's pattern, say); those
 * of every clip are times and places that the caller gives. */
static void
copy_kind_settings (VOKClip *from, VOKClip *to)
{
  guint n;
  GParamSpec **pspecs = g_object_class_list_properties (G_OBJECT_GET_CLASS (from), &n);
  const GParamFlags wanted = (GParamFlags) (G_PARAM_READABLE | G_PARAM_WRITABLE);

  for (guint i = 0; i < n; i++) {
    GParamSpec *pspec = pspecs[i];
    if ((pspec->flags & wanted) != wanted || (pspec->flags & G_PARAM_CONSTRUCT_ONLY) ||
        !g_type_is_a (pspec->owner_type, VOK_TYPE_CLIP) || pspec->owner_type == VOK_TYPE_CLIP)
      continue;
    GValue value = G_VALUE_INIT;
    g_value_init (&value, pspec->value_type);
    g_object_get_property (G_OBJECT (from), pspec->name, &value);
    g_object_set_property (G_OBJECT (to), pspec->name, &value);
    g_value_unset (&value);
  }
  g_free (pspecs);
}

VOKClip *
_vok_clip_new_like (VOKClip *clip)
{
  VOKAsset *asset = vok_extractable_get_asset (VOK_EXTRACTABLE (clip));
  GObject *made = asset ? vok_asset_extract (asset, NULL) : (GObject *) g_object_new (G_OBJECT_TYPE (clip), NULL);
  if (!made)
    return NULL;
  VOKClip *copy = VOK_CLIP (made);
  copy_kind_settings (clip, copy);
  vok_clip_set_supported_formats (copy, vok_clip_get_supported_formats (clip));
  copy_metas (clip, copy);
  return copy;
}

VOKTrackElement *
_vok_clip_copy_child (VOKTrackElement *child)
{
  VOKTrackElement *copy = _vok_track_element_copy (child);
  copy_metas (child, copy);
  return copy;
}

/* Where the child's properties first appear among the clip's: the order
 * in which it joined the clip. */
static gsize
joining_rank (VOKClip *clip, VOKTrackElement *child)
{
  const VOKChildProperties &own = _vok_timeline_element_children_properties (VOK_TIMELINE_ELEMENT (child));
  const VOKChildProperties &all = _vok_timeline_element_children_properties (VOK_TIMELINE_ELEMENT (clip));
  if (own.empty ())
    return all.size ();
  for (gsize i = 0; i < all.size (); i++)
    if (all[i].owner == own.front ().owner)
      return i;
  return all.size ();
}

std::vector<std::pair<VOKTrackElement *, VOKTrackElement *>>
_vok_clip_copy_children (VOKClip *clip, VOKClip *copy, GHashTable *tracks)
{
  std::vector<VOKTrackElement *> children;
  for (GList *l = VOK_CONTAINER_CHILDREN (clip); l; l = l->next)
    children.push_back (VOK_TRACK_ELEMENT (l->data));
  std::stable_sort (children.begin (), children.end (),
      [clip] (VOKTrackElement *a, VOKTrackElement *b) { return joining_rank (clip, a) < joining_rank (clip, b); });

  std::vector<std::pair<VOKTrackElement *, VOKTrackElement *>> pairs;
  for (VOKTrackElement *child : children) {
    VOKTrackElement *child_copy = _vok_clip_copy_child (child);
    if (!vok_container_add (VOK_CONTAINER (copy), VOK_TIMELINE_ELEMENT (child_copy)))
      continue;
    VOKTrack *track = vok_track_element_get_track (child);
    if (tracks && track)
      g_hash_table_insert (tracks, child_copy, track);
    pairs.emplace_back (child, child_copy);
  }
  return pairs;
}

/* A copy of @clip at @start; a deep one holds copies of its children. */
static VOKClip *
copy_clip (VOKClip *clip, GstClockTime start, gboolean deep)
{
  VOKTimelineElement *self = VOK_TIMELINE_ELEMENT (clip);
  VOKClip *copy = _vok_clip_new_like (clip);
  if (!copy)
    return NULL;
  _vok_clip_set_initial_times (copy, start, self->inpoint, self->duration, NULL);
  if (deep)
    _vok_clip_copy_children (clip, copy, NULL);
  return copy;
}

/**
 * vok_timeline_element_copy:
 * @self: a #VOKTimelineElement; only clips are copied
 * @deep: whether the copy holds copies of the clip's children, with their
 *   children properties and control bindings
 *
 * Copies a clip: the copy has the clip's kind, asset, times, settings and
 * metas, sits in no layer and pastes into the clip's layer with
 * vok_timeline_element_paste().
 *
 * Returns: (transfer full) (nullable): the copy; NULL for an element that
 * is no clip.
 */
VOKTimelineElement *
vok_timeline_element_copy (VOKTimelineElement *self, gboolean deep)
{
  g_return_val_if_fail (VOK_IS_TIMELINE_ELEMENT (self), NULL);
  _vok_clip_copy_init_debug ();
  if (!VOK_IS_CLIP (self)) {
    GST_INFO_OBJECT (self, "only clips are copied");
    return NULL;
  }
  VOKClip *clip = VOK_CLIP (self);
  VOKClip *copy = copy_clip (clip, self->start, deep);
  if (!copy)
    return NULL;
  gst_object_ref_sink (copy);
  if (VOKLayer *layer = _vok_clip_peek_layer (clip))
    _vok_clip_set_paste_layer (copy, layer);
  return VOK_TIMELINE_ELEMENT (copy);
}

/**
 * vok_timeline_element_paste:
 * @self: a copy made by vok_timeline_element_copy()
 * @paste_position: the start of the pasted clip
 *
 * Puts a new clip made from the copy into the layer of the clip it was
 * copied from; the copy stays as it is and can be pasted again.
 *
 * Returns: (transfer full) (nullable): the pasted clip, also held by its
 * layer; NULL when @self is no copy, its layer is gone or the layer refuses
 * the clip there.
 */
VOKTimelineElement *
vok_timeline_element_paste (VOKTimelineElement *self, GstClockTime paste_position)
{
  g_return_val_if_fail (VOK_IS_TIMELINE_ELEMENT (self), NULL);
  g_return_val_if_fail (GST_CLOCK_TIME_IS_VALID (paste_position), NULL);
  _vok_clip_copy_init_debug ();
  if (!VOK_IS_CLIP (self))
    return NULL;
  VOKLayer *layer = _vok_clip_get_paste_layer (VOK_CLIP (self));
  if (!layer) {
    GST_INFO_OBJECT (self, "no layer to paste into");
    return NULL;
  }
  VOKClip *pasted = copy_clip (VOK_CLIP (self), paste_position, TRUE);
  VOKTimelineElement *result = NULL;
  if (pasted) {
    gst_object_ref (pasted);
    if (vok_layer_add_clip (layer, pasted))
      result = VOK_TIMELINE_ELEMENT (pasted);
    else
      gst_object_unref (pasted);
  }
  gst_object_unref (layer);
  return result;
}
