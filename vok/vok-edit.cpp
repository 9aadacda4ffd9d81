/* Edits of timeline elements: the GObject side of vok::core::plan_edit.
 *
 * An edit is turned into an EditRequest on the timeline's edit model, planned
 * and checked there, and only an accepted plan touches the objects: the
 * layers it needs are created, each clip goes to its new layer and takes its
 * new times (its children with it) and its new place in the layer's stack,
 * each layer touched is restacked once, and the model is brought back in
 * step.  Snappable markers reach the model just before a snapping edit, so
 * a list's flags count from the next edit.
 */
#include "vok-auto-transitions-private.h"
#include "vok-edit-private.h"
#include "vok-clip-private.h"
#include "vok-group-private.h"
#include "vok-layer-private.h"
#include "vok-marker-list-private.h"
#include "vok-timeline-edit-model-private.h"
#include "vok-timeline-private.h"
#include "vok-track-element.h"
#include "vok-meta-container.h"
#include "core/edit-planner.h"

#include <set>

GST_DEBUG_CATEGORY_STATIC (vok_edit_debug);
#define GST_CAT_DEFAULT vok_edit_debug

static void
ensure_debug_category (void)
{
  static gsize initialised = 0;

  if (g_once_init_enter (&initialised)) {
    GST_DEBUG_CATEGORY_INIT (vok_edit_debug, "vokedit", 0, "vok edits");
    g_once_init_leave (&initialised, 1);
  }
}

/* The clip an edit of @element acts on: itself, or a track element's clip. */
static VOKTimelineElement *
edited_element (VOKTimelineElement *element)
{
  if (VOK_IS_TRACK_ELEMENT (element) && element->parent)
    return element->parent;
  return element;
}

/* The snappable markers of @clip's children, in the clip's content time. */
static std::vector<vok::core::Time>
snap_points_of (VOKClip *clip)
{
  std::vector<vok::core::Time> points;
  for (GList *l = VOK_CONTAINER_CHILDREN (clip); l; l = l->next) {
    GArray *positions = _vok_marker_list_snappable_positions (VOK_META_CONTAINER (l->data));
    for (guint i = 0; i < positions->len; i++)
      points.push_back (g_array_index (positions, GstClockTime, i));
    g_array_unref (positions);
  }
  return points;
}

static void
sync_snap_points (VOKTimeline *timeline)
{
  vok::core::EditModel &model = _vok_timeline_get_edit_model (timeline);
  for (GList *layers = timeline->layers; layers; layers = layers->next) {
    GList *clips = vok_layer_get_clips (VOK_LAYER (layers->data));
    for (GList *l = clips; l; l = l->next)
      if (model.find (_vok_edit_model_id (l->data)))
        model.set_snap_points (_vok_edit_model_id (l->data), snap_points_of (VOK_CLIP (l->data)));
    g_list_free_full (clips, gst_object_unref);
  }
}

static void
report_refusal (const vok::core::PlanResult &result, GError **error)
{
  std::optional<vok::core::ErrorCode> code = vok::core::error_code (result.refusal);
  const gchar *culprit = result.culprit != vok::core::kNoElement
      ? VOK_TIMELINE_ELEMENT_NAME (_vok_edit_model_object (result.culprit)) : "the edit";

  GST_INFO ("edit refused on %s (refusal %d)", culprit, (int) result.refusal);
  if (code)
    g_set_error (error, VOK_ERROR, (gint) *code, "the edit would give %s an invalid placement", culprit);
}

static VOKLayer *
layer_at (VOKTimeline *timeline, guint32 priority)
{
  for (GList *l = timeline->layers; l; l = l->next)
    if (vok_layer_get_priority (VOK_LAYER (l->data)) == priority)
      return VOK_LAYER (l->data);
  return NULL;
}

static void
create_layers (VOKTimeline *timeline, const std::vector<std::uint32_t> &priorities)
{
  for (std::uint32_t priority : priorities) {
    VOKLayer *layer = vok_layer_new ();
    vok_layer_set_priority (layer, priority);
    vok_timeline_add_layer (timeline, layer);
  }
}

/* Groups take their extent from their members once all have moved. */
static void
refresh_groups (const vok::core::Plan &plan)
{
  for (const vok::core::ElementChange &change : plan.changes) {
    gpointer object = _vok_edit_model_object (change.id);
    if (VOK_IS_GROUP (object))
      _vok_group_refresh (VOK_GROUP (object));
  }
}

static void
apply_plan (VOKTimeline *timeline, const vok::core::Plan &plan)
{
  std::set<VOKLayer *> touched;

  create_layers (timeline, plan.missing_layers);
  for (const vok::core::ElementChange &change : plan.changes) {
    gpointer object = _vok_edit_model_object (change.id);
    if (!VOK_IS_CLIP (object))
      continue;
    VOKClip *clip = VOK_CLIP (object);
    VOKLayer *from = _vok_clip_peek_layer (clip);
    VOKLayer *to = layer_at (timeline, change.layer_priority);
    if (to && to != from)
      _vok_layer_transfer_clip (from, to, clip);
    _vok_clip_write_times (clip, change.start, change.inpoint, change.duration);
    _vok_layer_place_clip (_vok_clip_peek_layer (clip), clip);
    _vok_edit_model_sync_clip (clip);
    touched.insert (_vok_clip_peek_layer (clip));
  }
  for (VOKLayer *layer : touched)
    _vok_layer_restack (layer);
  refresh_groups (plan);
  /* Per-clip syncs above saw the plan half applied; settle the pairs once. */
  _vok_auto_transitions_follow_plan (timeline, plan);
}

gboolean
_vok_edit (VOKTimelineElement *element, gint64 new_layer_priority, VOKEditMode mode, VOKEdge edge,
           guint64 position, gboolean snap, GError **error)
{
  ensure_debug_category ();
  element = edited_element (element);
  VOKTimeline *timeline = element->timeline;
  if (!timeline) {
    GST_INFO_OBJECT (element, "not in a timeline: nothing to edit against");
    return FALSE;
  }

  vok::core::EditRequest request;
  request.element = _vok_edit_model_id (element);
  request.mode = (vok::core::EditMode) mode;
  request.edge = (vok::core::Edge) edge;
  request.position = position;
  request.new_layer_priority = new_layer_priority < 0 ? -1 : new_layer_priority;
  request.snapping_distance = snap ? _vok_timeline_get_snapping_distance (timeline) : 0;
  if (request.snapping_distance)
    sync_snap_points (timeline);

  vok::core::PlanResult result = vok::core::plan_edit (_vok_timeline_get_edit_model (timeline), request);
  if (!result.accepted ()) {
    report_refusal (result, error);
    return FALSE;
  }
  apply_plan (timeline, result.plan);
  return TRUE;
}
