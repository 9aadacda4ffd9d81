/* Edits of timeline elements: the GObject side of vok::core::plan_edit.
 *
 * An edit is turned into an EditRequest on the timeline's edit model,
 * planned and checked there, and only an accepted plan touches the model
 * and then the objects, through the timeline's applier.  A refusal names
 * the clip it hit.  A clip's snappable markers reach the model when it
 * enters and, after its marker lists change, just before the next
 * snapping edit, so a list's flags count from the next edit.
 */
#include "vok-auto-transitions-private.h"
#include "vok-private.h"
#include "vok-edit-private.h"
#include "vok-clip-private.h"
#include "vok-group-private.h"
#include "vok-layer-private.h"
#include "vok-marker-list-private.h"
#include "vok-timeline-edit-model-private.h"
#include "vok-timeline-private.h"
#include "vok-timeline-applier-private.h"
#include "vok-track-element.h"
#include "vok-meta-container.h"
#include "core/edit-planner.h"

GST_DEBUG_CATEGORY_STATIC (vok_edit_debug);
#define GST_CAT_DEFAULT vok_edit_debug

void
_vok_edit_init_debug (void)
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

/* The clip's snap points come from its track elements' metas, so only the
 * clips whose lists changed are read again, before the next snapping edit. */
void
_vok_edit_markers_changed (VOKMetaContainer *container)
{
  if (!VOK_IS_TIMELINE_ELEMENT (container))
    return;
  VOKTimelineElement *element = edited_element (VOK_TIMELINE_ELEMENT (container));
  if (VOK_IS_CLIP (element) && element->timeline)
    _vok_timeline_get_edit_model (element->timeline).stale_snap_points (_vok_edit_model_id (element));
}

void
_vok_edit_child_markers_changed (VOKClip *clip, VOKTimelineElement *child)
{
  VOKTimeline *timeline = VOK_TIMELINE_ELEMENT_TIMELINE (clip);
  if (!timeline)
    return;
  GArray *positions = _vok_marker_list_snappable_positions (VOK_META_CONTAINER (child));
  if (positions->len)
    _vok_timeline_get_edit_model (timeline).stale_snap_points (_vok_edit_model_id (clip));
  g_array_unref (positions);
}

void
_vok_edit_read_snap_points (VOKClip *clip)
{
  VOKTimeline *timeline = VOK_TIMELINE_ELEMENT_TIMELINE (clip);
  vok::core::EditModel &model = _vok_timeline_get_edit_model (timeline);
  if (model.find (_vok_edit_model_id (clip)))
    model.set_snap_points (_vok_edit_model_id (clip), snap_points_of (clip));
}

static void
read_stale_snap_points (VOKTimeline *timeline)
{
  for (vok::core::ElementId id : _vok_timeline_get_edit_model (timeline).take_stale_snap_points ())
    _vok_edit_read_snap_points (VOK_CLIP (_vok_edit_model_object (id)));
}

/* The planner's codes are VOKError's own, so a refusal is reported by a cast. */
static_assert ((gint) vok::core::ErrorCode::NegativeLayer == VOK_ERROR_NEGATIVE_LAYER, "VOKError mapping");
static_assert ((gint) vok::core::ErrorCode::NegativeTime == VOK_ERROR_NEGATIVE_TIME, "VOKError mapping");
static_assert ((gint) vok::core::ErrorCode::NotEnoughInternalContent == VOK_ERROR_NOT_ENOUGH_INTERNAL_CONTENT,
    "VOKError mapping");
static_assert ((gint) vok::core::ErrorCode::LayerLimit == VOK_ERROR_LAYER_LIMIT, "VOKError mapping");
static_assert ((gint) vok::core::ErrorCode::InvalidTime == VOK_ERROR_INVALID_TIME, "VOKError mapping");
static_assert ((gint) vok::core::ErrorCode::InvalidOverlapInTrack == VOK_ERROR_INVALID_OVERLAP_IN_TRACK,
    "VOKError mapping");

static const gchar *
name_of (vok::core::ElementId id)
{
  return VOK_TIMELINE_ELEMENT_NAME (_vok_edit_model_object (id));
}

static void
report_refusal (VOKTimelineElement *element, const vok::core::PlanResult &result, GError **error)
{
  std::optional<vok::core::ErrorCode> code = vok::core::error_code (result.refusal);
  const gchar *culprit = result.culprit != vok::core::kNoElement ? name_of (result.culprit) : element->name;

  GST_INFO_OBJECT (element, "refused on %s (refusal %d)", culprit, (int) result.refusal);
  if (!code)
    return;
  if (result.conflict)
    g_set_error (error, VOK_ERROR, (gint) *code, "the change would give %s an invalid overlap with %s", culprit,
        name_of (result.conflict->other));
  else
    g_set_error (error, VOK_ERROR, (gint) *code, "the change would give %s an invalid placement", culprit);
}

gboolean
_vok_edit_apply (VOKTimelineElement *element, const vok::core::PlanResult &result, GError **error)
{
  _vok_edit_init_debug ();
  if (!result.accepted ()) {
    report_refusal (element, result, error);
    return FALSE;
  }
  _vok_timeline_apply (element->timeline, result.plan);
  return TRUE;
}

gboolean
_vok_edit (VOKTimelineElement *element, gint64 new_layer_priority, VOKEditMode mode, VOKEdge edge, guint64 position,
    gboolean snap, GError **error)
{
  _vok_edit_init_debug ();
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
    read_stale_snap_points (timeline);

  return _vok_edit_apply (element, vok::core::plan_edit (_vok_timeline_get_edit_model (timeline), request), error);
}
