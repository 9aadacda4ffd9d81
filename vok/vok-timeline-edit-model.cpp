/* The requests that reach a timeline's vok::core::EditModel besides plans,
 * and the checks of the overlap rule through it.
 *
 * The model lives in the timeline (_vok_timeline_get_edit_model) and is the
 * truth for times, layers, group membership and the tracks of clips'
 * children: those change only by plans (vok-timeline-applier-private.h).
 * Here the layers and clips announce what enters and leaves: layers, clips
 * joining a layer of the timeline, each as it describes itself.  Calls run
 * one way: the objects call in, and nothing here calls back into them.
 */
#include "vok-timeline-edit-model-private.h"
#include "vok-private.h"
#include "vok-auto-transitions-private.h"
#include "vok-types.h"

GST_DEBUG_CATEGORY_STATIC (vok_edit_model_debug);
#define GST_CAT_DEFAULT vok_edit_model_debug

void
_vok_edit_model_init_debug (void)
{
  static gsize initialised = 0;

  if (g_once_init_enter (&initialised)) {
    GST_DEBUG_CATEGORY_INIT (vok_edit_model_debug, "vokeditmodel", 0, "vok timeline edit models");
    g_once_init_leave (&initialised, 1);
  }
}

vok::core::ElementId
_vok_edit_model_id (gconstpointer object)
{
  return (vok::core::ElementId) (guintptr) object;
}

gpointer
_vok_edit_model_object (vok::core::ElementId id)
{
  return (gpointer) (guintptr) id;
}

void
_vok_edit_model_add_layer (VOKTimeline *timeline, VOKLayer *layer)
{
  _vok_timeline_get_edit_model (timeline).add_layer (_vok_edit_model_id (layer), vok_layer_get_priority (layer));
}

void
_vok_edit_model_remove_layer (VOKTimeline *timeline, VOKLayer *layer)
{
  _vok_timeline_get_edit_model (timeline).remove_layer (_vok_edit_model_id (layer));
}

void
_vok_edit_model_enter_clip (VOKClip *clip, const vok::core::Element &element)
{
  _vok_timeline_get_edit_model (VOK_TIMELINE_ELEMENT_TIMELINE (clip)).add (element);
  _vok_auto_transitions_update_clip (clip);
}

void
_vok_edit_model_remove_clip (VOKTimeline *timeline, VOKClip *clip)
{
  _vok_timeline_get_edit_model (timeline).remove (_vok_edit_model_id (clip));
  _vok_auto_transitions_forget_clip (timeline, clip);
}

static const gchar *
violation_text (vok::core::Violation violation)
{
  switch (violation) {
    case vok::core::Violation::StartTogether:
      return "would start together with";
    case vok::core::Violation::Inside:
      return "would lie wholly inside or around";
    case vok::core::Violation::ThreeDeep:
      return "would make three sources play at once with";
  }
  return "would overlap";
}

static const gchar *
name_of (vok::core::ElementId id)
{
  return VOK_TIMELINE_ELEMENT_NAME (_vok_edit_model_object (id));
}

gboolean
_vok_edit_model_check (VOKTimeline *timeline, const vok::core::Element &candidate, GError **error)
{
  _vok_edit_model_init_debug ();
  std::optional<vok::core::Conflict> conflict = _vok_timeline_get_edit_model (timeline).check_placement (candidate);
  if (!conflict)
    return TRUE;
  GST_INFO_OBJECT (timeline, "%s %s %s", name_of (conflict->element), violation_text (conflict->violation),
      name_of (conflict->other));
  g_set_error (error, VOK_ERROR, VOK_ERROR_INVALID_OVERLAP_IN_TRACK, "%s %s %s", name_of (conflict->element),
      violation_text (conflict->violation), name_of (conflict->other));
  return FALSE;
}
