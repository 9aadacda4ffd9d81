/* Grouping clips into one clip and ungrouping a clip by track type.
 *
 * Clips of one asset lying together in one layer, each with content in
 * other tracks, are one clip cut apart: grouping them joins them again,
 * and ungrouping a clip cuts it into one clip per track type.  Children
 * move with their tracks, so neither way asks for tracks again.
 */
#include "vok-clip-grouping-private.h"
#include "vok-private.h"
#include "vok-clip-private.h"
#include "vok-asset.h"
#include "vok-extractable.h"
#include "vok-layer.h"
#include "vok-track-element.h"
#include "vok-track.h"

#include <algorithm>
#include <set>
#include <vector>

GST_DEBUG_CATEGORY_STATIC (vok_clip_grouping_debug);
#define GST_CAT_DEFAULT vok_clip_grouping_debug

void
_vok_clip_grouping_init_debug (void)
{
  static gsize initialised = 0;

  if (g_once_init_enter (&initialised)) {
    GST_DEBUG_CATEGORY_INIT (vok_clip_grouping_debug, "vokclipgrouping", 0, "vok clip grouping");
    g_once_init_leave (&initialised, 1);
  }
}

static gboolean
same_placement (VOKClip *a, VOKClip *b)
{
  VOKTimelineElement *x = VOK_TIMELINE_ELEMENT (a), *y = VOK_TIMELINE_ELEMENT (b);
  return _vok_clip_peek_layer (a) == _vok_clip_peek_layer (b) &&
      vok_extractable_get_asset (VOK_EXTRACTABLE (a)) == vok_extractable_get_asset (VOK_EXTRACTABLE (b)) &&
      x->start == y->start && x->inpoint == y->inpoint && x->duration == y->duration;
}

/* Adds the tracks of @clip's children to @tracks; FALSE when one is there. */
static gboolean
claim_tracks (VOKClip *clip, std::set<VOKTrack *> &tracks)
{
  std::set<VOKTrack *> own;
  for (GList *l = VOK_CONTAINER_CHILDREN (clip); l; l = l->next)
    if (VOKTrack *track = vok_track_element_get_track (VOK_TRACK_ELEMENT (l->data)))
      own.insert (track);
  for (VOKTrack *track : own)
    if (!tracks.insert (track).second)
      return FALSE;
  return TRUE;
}

gboolean
_vok_clip_grouping_can_merge (GList *elements)
{
  if (!elements || !elements->next)
    return FALSE;
  std::set<VOKTrack *> tracks;
  for (GList *l = elements; l; l = l->next) {
    if (!VOK_IS_CLIP (l->data))
      return FALSE;
    VOKClip *clip = VOK_CLIP (l->data);
    if (!_vok_clip_peek_layer (clip) || !vok_extractable_get_asset (VOK_EXTRACTABLE (clip)) ||
        !same_placement (clip, VOK_CLIP (elements->data)) || !claim_tracks (clip, tracks))
      return FALSE;
  }
  return TRUE;
}

/* Each clip writes its own child list; the child stays alive between. */
static void
hand_over (VOKClip *from, VOKClip *to, VOKTrackElement *child)
{
  g_object_ref (child);
  _vok_clip_release_child (from, child);
  _vok_clip_take_child (to, child);
  g_object_unref (child);
}

static std::vector<VOKTrackElement *>
children_of (VOKClip *clip)
{
  std::vector<VOKTrackElement *> children;
  for (GList *l = VOK_CONTAINER_CHILDREN (clip); l; l = l->next)
    children.push_back (VOK_TRACK_ELEMENT (l->data));
  return children;
}

VOKClip *
_vok_clip_grouping_merge (GList *clips)
{
  _vok_clip_grouping_init_debug ();
  VOKClip *target = VOK_CLIP (clips->data);
  guint formats = vok_clip_get_supported_formats (target);

  for (GList *l = clips->next; l; l = l->next) {
    VOKClip *other = VOK_CLIP (l->data);
    GST_DEBUG ("merging %s into %s", VOK_TIMELINE_ELEMENT_NAME (other), VOK_TIMELINE_ELEMENT_NAME (target));
    formats |= vok_clip_get_supported_formats (other);
    for (VOKTrackElement *child : children_of (other))
      hand_over (other, target, child);
    vok_layer_remove_clip (_vok_clip_peek_layer (other), other);
  }
  vok_clip_set_supported_formats (target, (VOKTrackType) formats);
  return target;
}

static VOKTrackType
track_type_of (VOKTrackElement *child)
{
  VOKTrack *track = vok_track_element_get_track (child);
  return track ? vok_track_get_track_type (track) : vok_track_element_get_track_type (child);
}

/* A clip like @clip, of the same asset and times, without children. */
static VOKClip *
new_sibling (VOKClip *clip, VOKTrackType type)
{
  VOKAsset *asset = vok_extractable_get_asset (VOK_EXTRACTABLE (clip));
  GObject *made = asset ? vok_asset_extract (asset, NULL) : (GObject *) g_object_new (G_OBJECT_TYPE (clip), NULL);
  if (!made)
    return NULL;
  VOKClip *sibling = VOK_CLIP (g_object_ref_sink (made));
  VOKTimelineElement *self = VOK_TIMELINE_ELEMENT (clip);
  _vok_clip_set_initial_times (sibling, self->start, self->inpoint, self->duration, NULL);
  vok_clip_set_supported_formats (sibling, type);
  return sibling;
}

GList *
_vok_clip_grouping_split (VOKClip *clip)
{
  _vok_clip_grouping_init_debug ();
  std::vector<VOKTrackType> types;
  for (VOKTrackElement *child : children_of (clip)) {
    VOKTrackType type = track_type_of (child);
    if (std::find (types.begin (), types.end (), type) == types.end ())
      types.push_back (type);
  }

  GList *result = g_list_append (NULL, gst_object_ref (clip));
  for (size_t i = 1; i < types.size (); i++) {
    VOKClip *sibling = new_sibling (clip, types[i]);
    if (!sibling)
      continue;
    for (VOKTrackElement *child : children_of (clip))
      if (track_type_of (child) == types[i])
        hand_over (clip, sibling, child);
    VOKLayer *layer = _vok_clip_peek_layer (clip);
    if (layer)
      vok_layer_add_clip (layer, sibling);
    result = g_list_append (result, sibling);
  }
  if (!types.empty ())
    vok_clip_set_supported_formats (clip, types[0]);
  return result;
}
