/* Splitting a clip in two: vok_clip_split().
 *
 * The split rule (core/clip-split.h) says whether the cut is allowed and
 * what each side keeps; the cut of the clip goes through the timeline's
 * applier like any other change of placement, so the clip announces its
 * new duration once.  The new clip then joins the layer with a copy of
 * every child, each copy entering the track of the child it copies without
 * the timeline's track selection, and the clip's group.  Bound curves are
 * cut at the split, and the automatic transitions at the clip's end pass to
 * the new clip as they are.  In a layer outside a timeline only the clip's
 * own span bounds the cut. */
#include "vok-clip.h"
#include "vok-private.h"
#include "vok-auto-transitions-private.h"
#include "vok-clip-copy-private.h"
#include "vok-clip-private.h"
#include "vok-container.h"
#include "vok-group.h"
#include "vok-layer.h"
#include "vok-timeline-applier-private.h"
#include "vok-timeline-edit-model-private.h"
#include "vok-track-element-private.h"
#include "core/clip-split.h"

#include <optional>
#include <utility>
#include <vector>

GST_DEBUG_CATEGORY_STATIC (vok_clip_split_debug);
#define GST_CAT_DEFAULT vok_clip_split_debug

void
_vok_clip_split_init_debug (void)
{
  static gsize initialised = 0;

  if (g_once_init_enter (&initialised)) {
    GST_DEBUG_CATEGORY_INIT (vok_clip_split_debug, "vokclipsplit", 0, "vok clip splitting");
    g_once_init_leave (&initialised, 1);
  }
}

/* The content time of @child at @position of the timeline, at the pace of
 * the time effects above it. */
static GstClockTime
content_time (VOKClip *clip, VOKTrackElement *child, GstClockTime position)
{
  return vok_clip_get_internal_time_from_timeline_time (clip, child, position, NULL);
}

/* The cut of a clip of a layer in a timeline: the split rule checks it
 * against the neighbours, the applier cuts the clip, and the piece takes
 * over the transitions at the clip's end. */
static gboolean
split_in_timeline (VOKClip *clip, VOKClip *piece, GstClockTime position)
{
  VOKTimeline *timeline = VOK_TIMELINE_ELEMENT_TIMELINE (clip);
  VOKLayer *layer = _vok_clip_peek_layer (clip);
  vok::core::SplitPlan split = vok::core::plan_split (_vok_timeline_get_edit_model (timeline),
      _vok_edit_model_id (clip), _vok_edit_model_id (piece), position);
  if (!split.accepted ())
    return FALSE;

  _vok_clip_set_initial_times (piece, split.piece.start, split.piece.inpoint, split.piece.duration, NULL);
  GHashTable *tracks = g_hash_table_new (NULL, NULL);
  /* The curves are cut before the clip is, which would clamp them. */
  for (const auto &[child, copy] : _vok_clip_copy_children (clip, piece, tracks))
    _vok_track_element_cut_bindings (child, copy, content_time (clip, child, position));

  /* The piece settles its transitions once it is in all its tracks. */
  VOKAutoTransitions &transitions = _vok_timeline_get_auto_transitions (timeline);
  transitions.hold (_vok_edit_model_id (piece));
  _vok_auto_transitions_hand_over (layer, clip, piece, split.handed_over);

  _vok_timeline_apply (timeline, split.cut.plan);

  _vok_clip_join_in_tracks (piece, tracks);
  _vok_clip_mark_piece (piece);
  gboolean added = vok_layer_add_clip (layer, piece);
  if (!added)
    _vok_clip_join_in_tracks (piece, NULL);
  transitions.release (_vok_edit_model_id (piece));
  if (added)
    _vok_auto_transitions_update_clip (piece);
  return added;
}

/* The cut of a clip of a layer that is in no timeline: no neighbours or
 * tracks to heed, the clip's own setter cuts it. */
static gboolean
split_outside_timeline (VOKClip *clip, VOKClip *piece, GstClockTime position)
{
  std::optional<vok::core::Element> cut = vok::core::split_piece (_vok_clip_describe (clip), _vok_edit_model_id (piece),
      position);
  if (!cut)
    return FALSE;

  _vok_clip_set_initial_times (piece, cut->start, cut->inpoint, cut->duration, NULL);
  for (const auto &[child, copy] : _vok_clip_copy_children (clip, piece, NULL))
    _vok_track_element_cut_bindings (child, copy, content_time (clip, child, position));
  VOKTimelineElement *element = VOK_TIMELINE_ELEMENT (clip);
  if (!vok_timeline_element_set_duration (element, position - element->start))
    return FALSE;
  _vok_clip_mark_piece (piece);
  return vok_layer_add_clip (_vok_clip_peek_layer (clip), piece);
}

/**
 * vok_clip_split:
 * @clip: a #VOKClip in a layer
 * @position: the timeline position of the cut, strictly inside the clip
 *
 * Cuts the clip in two: @clip keeps its start and in-point and ends at
 * @position, and a new clip of the same kind covers the rest in the same
 * layer and the same group, its in-point advanced by the time cut off.  The
 * new clip holds a copy of every child of @clip (effects first, in their
 * order, then the core children), with their metas, children properties
 * and bindings, each in the track of the child it copies.  Bound curves are
 * cut at @position: each side keeps its part and the value there.
 * Automatic transitions at the end of @clip now join the new clip.
 *
 * The clip announces its new duration before the layer's "clip-added" of
 * the new clip, whose children then enter their tracks.
 *
 * Returns: (transfer none) (nullable): the new clip, held by its layer (and
 * the timeline, if any); NULL when @clip is in no layer or is an automatic
 * transition, @position is not inside it, or either side would break the
 * overlap rule (a cut inside an overlap with a neighbour, or where the next
 * clip starts).
 */
VOKClip *
vok_clip_split (VOKClip *clip, guint64 position)
{
  g_return_val_if_fail (VOK_IS_CLIP (clip), NULL);
  g_return_val_if_fail (GST_CLOCK_TIME_IS_VALID (position), NULL);
  _vok_clip_split_init_debug ();

  VOKLayer *layer = _vok_clip_peek_layer (clip);
  /* Nothing would hold a new clip outside a layer; automatic transitions
   * follow the clips they join. */
  if (!layer || (layer->timeline && !_vok_clip_is_held (clip))) {
    GST_INFO_OBJECT (clip, "in no layer, or an automatic transition: not split");
    return NULL;
  }
  VOKClip *piece = _vok_clip_new_like (clip);
  if (!piece)
    return NULL;
  gst_object_ref_sink (piece);

  gboolean added = layer->timeline ? split_in_timeline (clip, piece, position)
                                   : split_outside_timeline (clip, piece, position);
  if (!added)
    GST_INFO_OBJECT (clip, "no split at %" GST_TIME_FORMAT, GST_TIME_ARGS (position));
  else if (VOK_IS_GROUP (VOK_TIMELINE_ELEMENT_PARENT (clip)))
    vok_container_add (VOK_CONTAINER (VOK_TIMELINE_ELEMENT_PARENT (clip)), VOK_TIMELINE_ELEMENT (piece));
  gst_object_unref (piece);
  return added ? piece : NULL;
}
