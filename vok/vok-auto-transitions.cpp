/* Automatic transitions of layers, made from the edit model's spans.
 *
 * For a changed clip only its own pairs are looked at: in a valid track
 * index just neighbours overlap, and a clip moving away never makes its
 * former neighbours overlap, so no other pair can appear or vanish.  A
 * hand-made transition clip that already spans an overlap in the track is
 * adopted rather than doubled.
 */
#include "vok-auto-transitions-private.h"
#include "vok-private.h"
#include "vok-clip-private.h"
#include "vok-layer-private.h"
#include "vok-timeline-edit-model-private.h"
#include "vok-transition-clip-private.h"
#include "vok-track.h"

#include <algorithm>

// Keeps a registry of transition clips in step with the overlaps the edit model reports. An update
// compares the keys a clip's spans call for with those registered, drops the surplus, then
// retimes, adopts or creates one transition per span. Refreshing a layer does this for its whole
// content, and following a plan repeats the update for the clips it names. Keys hold model ids and
// the registry borrows its clips, so an entry must go no later than the clip or id behind it.
GST_DEBUG_CATEGORY_STATIC (vok_auto_transitions_debug);
#define GST_CAT_DEFAULT vok_auto_transitions_debug

using vok::core::ElementId;
using vok::core::TrackId;
using vok::core::TransitionSpan;
using Key = VOKAutoTransitions::Key;

// No class init here could register the category, so the first caller does it; g_once makes
// concurrent callers wait until it is ready.
void
_vok_auto_transitions_init_debug (void)
{
  static gsize initialised = 0;

  if (g_once_init_enter (&initialised)) {
    GST_DEBUG_CATEGORY_INIT (vok_auto_transitions_debug, "vokautotransitions", 0, "vok automatic transitions");
    g_once_init_leave (&initialised, 1);
  }
}

VOKClip *
VOKAutoTransitions::find (const Key &key) const
{
  auto found = transitions_.find (key);
  return found == transitions_.end () ? nullptr : found->second;
}

void
VOKAutoTransitions::add (const Key &key, VOKClip *transition)
{
  // An existing key gets the new transition in place of the old one. The key is filed under both
  // clips, so that a change to either finds the pair.
  transitions_[key] = transition;
  by_clip_[std::get<2> (key)].insert (key);
  by_clip_[std::get<3> (key)].insert (key);
}

void
VOKAutoTransitions::remove (const Key &key)
{
  transitions_.erase (key);
  for (ElementId clip : {std::get<2> (key), std::get<3> (key)}) {
    auto found = by_clip_.find (clip);
    if (found == by_clip_.end ())
      continue;
    found->second.erase (key);
    // A clip's last key takes its set along, so clips that have left leave no empty entries
    // behind. Removing an unknown key does nothing.
    if (found->second.empty ())
      by_clip_.erase (found);
  }
}

// Returns a copy on purpose: callers drop keys while they walk the result, which changes the set
// stored here.
std::set<Key>
VOKAutoTransitions::keys_of_clip (ElementId clip) const
{
  auto found = by_clip_.find (clip);
  return found == by_clip_.end () ? std::set<Key> () : found->second;
}

std::set<Key>
VOKAutoTransitions::keys_of_layer (ElementId layer) const
{
  // There is no index by layer, so this walks the whole registry.
  std::set<Key> keys;
  for (const auto &[key, transition] : transitions_)
    if (std::get<0> (key) == layer)
      keys.insert (key);
  return keys;
}

/* A pair keeps its transition when its clips swap order. */
static Key
key_of (VOKLayer *layer, TrackId track, const TransitionSpan &span)
{
  // The smaller id goes first, whichever clip starts earlier: clips 9 and 4 give (4, 9) in both
  // orders. The times stay out of the key, so moving a clip within the overlap keeps it too.
  auto [first, second] = std::minmax (span.earlier, span.later);
  return {_vok_edit_model_id (layer), track, first, second};
}

static VOKLayer *
layer_of (const Key &key)
{
  return VOK_LAYER (_vok_edit_model_object (std::get<0> (key)));
}

static void
drop (VOKTimeline *timeline, const Key &key)
{
  VOKAutoTransitions &registry = _vok_timeline_get_auto_transitions (timeline);
  VOKClip *transition = registry.find (key);
  // The entry goes before the clip: the registry holds no reference, and the layer's removal may
  // free the transition. Whatever that removal sets off then no longer finds it here.
  registry.remove (key);
  if (transition)
    vok_layer_remove_clip (layer_of (key), transition);
}

static void
retime (VOKClip *transition, const TransitionSpan &span)
{
  // For sources at [0, 10) and [8, 15) the span is [8, 10): start 8, duration 2.
  vok_timeline_element_set_start (VOK_TIMELINE_ELEMENT (transition), span.range.start);
  vok_timeline_element_set_duration (VOK_TIMELINE_ELEMENT (transition), span.range.duration);
}

static gboolean
has_child_in (VOKClip *clip, VOKTrack *track)
{
  for (GList *l = VOK_CONTAINER_CHILDREN (clip); l; l = l->next)
    if (vok_track_element_get_track (VOK_TRACK_ELEMENT (l->data)) == track)
      return TRUE;
  return FALSE;
}

/* A transition clip placed by hand over exactly this span in the track. */
static VOKClip *
hand_made_over (VOKLayer *layer, VOKTrack *track, const TransitionSpan &span)
{
  VOKClip *found = NULL;
  GList *clips = _vok_layer_peek_clips_at (layer, span.range.start);
  for (GList *l = clips; l && !found; l = l->next) {
    VOKClip *clip = VOK_CLIP (l->data);
    // Automatic clips are passed over, so that one pair's transition is never taken for another's.
    if (VOK_IS_TRANSITION_CLIP (clip) && !_vok_transition_clip_is_automatic (clip) &&
        VOK_TIMELINE_ELEMENT_END (clip) == span.range.end () && has_child_in (clip, track))
      found = clip;
  }
  // Only the list is ours to free; its clips are borrowed.
  g_list_free (clips);
  return found;
}

static VOKClip *
adopt (VOKTimeline *timeline, VOKClip *transition)
{
  // From here on the clip is treated like a created one: it follows the overlap and leaves the
  // layer when the overlap ends.
  _vok_edit_model_remove_clip (timeline, transition);
  _vok_transition_clip_set_automatic (VOK_TRANSITION_CLIP (transition));
  return transition;
}

/* A new transition clip in @layer with its one transition in @track,
 * placed without asking "select-tracks-for-object". */
static VOKClip *
create (VOKLayer *layer, VOKTrack *track, const TransitionSpan &span)
{
  VOKTransitionClip *transition = vok_transition_clip_new (VOK_VIDEO_STANDARD_TRANSITION_TYPE_CROSSFADE);
  VOKClip *clip = VOK_CLIP (transition);

  // Marked, limited to the track's type and timed before it enters the layer, so that whatever the
  // adding sets off sees it in its final state.
  _vok_transition_clip_set_automatic (transition);
  vok_clip_set_supported_formats (clip, vok_track_get_track_type (track));
  retime (clip, span);
  // On NULL the caller registers nothing, so a later update of the pair tries again.
  if (!vok_layer_add_clip (layer, clip))
    return NULL;
  VOKTrackElement *element = _vok_clip_new_core_child (clip, vok_track_get_track_type (track));
  if (element)
    vok_track_add_element (track, element);
  return clip;
}

static void
ensure (VOKTimeline *timeline, VOKLayer *layer, TrackId track_id, const TransitionSpan &span)
{
  VOKAutoTransitions &registry = _vok_timeline_get_auto_transitions (timeline);
  Key key = key_of (layer, track_id, span);
  VOKTrack *track = VOK_TRACK (_vok_edit_model_object (track_id));

  if (VOKClip *existing = registry.find (key)) {
    // The same clip is moved rather than made anew, so what was set on it survives.
    retime (existing, span);
    return;
  }
  VOKClip *hand_made = hand_made_over (layer, track, span);
  VOKClip *transition = hand_made ? adopt (timeline, hand_made) : create (layer, track, span);
  if (transition)
    registry.add (key, transition);
}

void
_vok_auto_transitions_hand_over (VOKLayer *layer, VOKClip *clip, VOKClip *piece,
    const std::vector<std::pair<TrackId, TransitionSpan>> &spans)
{
  VOKAutoTransitions &registry = _vok_timeline_get_auto_transitions (layer->timeline);
  ElementId from = _vok_edit_model_id (clip), to = _vok_edit_model_id (piece);

  for (const auto &[track, span] : spans) {
    // Looked up under the old pair, so the spans must still name the clip being replaced.
    Key key = key_of (layer, track, span);
    VOKClip *transition = registry.find (key);
    if (!transition)
      continue;
    // Only the replaced side changes: when P takes over from B, the pair (A, B) becomes (A, P).
    // The key is built again since the new id may sort differently.
    TransitionSpan moved = span;
    moved.earlier = span.earlier == from ? to : span.earlier;
    moved.later = span.later == from ? to : span.later;
    registry.remove (key);
    registry.add (key_of (layer, track, moved), transition);
  }
}

void
_vok_auto_transitions_forget_clip (VOKTimeline *timeline, VOKClip *clip)
{
  // Keys are found by the clip's model id, so this has to run while the clip still has it.
  for (const Key &key : _vok_timeline_get_auto_transitions (timeline).keys_of_clip (_vok_edit_model_id (clip)))
    drop (timeline, key);
}

void
_vok_auto_transitions_update_clip (VOKClip *clip)
{
  _vok_auto_transitions_init_debug ();
  if (!_vok_clip_is_held (clip))
    return;
  VOKTimeline *timeline = VOK_TIMELINE_ELEMENT_TIMELINE (clip);
  // A separate hold from the one above: this one is set in the registry.
  if (_vok_timeline_get_auto_transitions (timeline).held (_vok_edit_model_id (clip)))
    return;
  VOKLayer *layer = _vok_clip_peek_layer (clip);

  std::vector<std::pair<TrackId, TransitionSpan>> spans;
  // With the flag off the spans stay empty, so no key is wanted and the clip's transitions are all
  // dropped below.
  if (vok_layer_get_auto_transition (layer))
    spans = _vok_timeline_get_edit_model (timeline).spans_of (_vok_edit_model_id (clip));

  std::set<Key> wanted;
  for (const auto &[track, span] : spans)
    wanted.insert (key_of (layer, track, span));
  // Stale pairs go before new ones are made: a clip moved from A over to B first loses its
  // transition with A, then gets one with B.
  for (const Key &key : _vok_timeline_get_auto_transitions (timeline).keys_of_clip (_vok_edit_model_id (clip)))
    if (!wanted.count (key))
      drop (timeline, key);
  for (const auto &[track, span] : spans)
    ensure (timeline, layer, track, span);
  GST_LOG_OBJECT (clip, "%zu transitions wanted", spans.size ());
}

void
_vok_auto_transitions_refresh_layer (VOKLayer *layer)
{
  VOKTimeline *timeline = layer->timeline;
  // A layer outside a timeline has no registry to bring up to date.
  if (!timeline)
    return;
  if (!vok_layer_get_auto_transition (layer)) {
    for (const Key &key : _vok_timeline_get_auto_transitions (timeline).keys_of_layer (_vok_edit_model_id (layer)))
      drop (timeline, key);
    return;
  }
  vok::core::EditModel &model = _vok_timeline_get_edit_model (timeline);
  for (GList *t = timeline->tracks; t; t = t->next) {
    const vok::core::TrackIndex *index = model.track_index (_vok_edit_model_id (layer), _vok_edit_model_id (t->data));
    if (!index)
      continue;
    // Pairs already registered are only retimed, so refreshing twice doubles nothing.
    for (const TransitionSpan &span : index->transition_spans ())
      ensure (timeline, layer, _vok_edit_model_id (t->data), span);
  }
}

/* Nothing to make or drop: no layer makes transitions and none is left. */
static gboolean
nothing_to_follow (VOKTimeline *timeline)
{
  // Transitions still registered need following even when no layer has the flag on, as they may
  // have to be dropped.
  if (!_vok_timeline_get_auto_transitions (timeline).empty ())
    return FALSE;
  for (GList *l = timeline->layers; l; l = l->next)
    if (vok_layer_get_auto_transition (VOK_LAYER (l->data)))
      return FALSE;
  return TRUE;
}

void
_vok_auto_transitions_follow_plan (VOKTimeline *timeline, const vok::core::Plan &plan)
{
  vok::core::EditModel &model = _vok_timeline_get_edit_model (timeline);
  // Spares the lookup of each change. Where both clips of a pair are in the plan, the pair is
  // updated twice; the second time finds its entry and just sets the times again.
  if (nothing_to_follow (timeline))
    return;
  /* A plan names every clip that moves; a group follows from its members. */
  for (const vok::core::ElementChange &change : plan.changes)
    if (const vok::core::Element *element = model.find (change.id))
      if (element->kind == vok::core::ElementKind::Clip)
        _vok_auto_transitions_update_clip (VOK_CLIP (_vok_edit_model_object (change.id)));
}
