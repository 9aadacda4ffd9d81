/* VOKTransition: the base of transitions between two clips.
 *
 * Abstract; the engine object is the inherited "ruzoperation".
 */
#include "vok-transition.h"

GST_DEBUG_CATEGORY_STATIC (vok_transition_debug);
#define GST_CAT_DEFAULT vok_transition_debug

G_DEFINE_ABSTRACT_TYPE_WITH_CODE (VOKTransition, vok_transition, VOK_TYPE_OPERATION,
    GST_DEBUG_CATEGORY_INIT (vok_transition_debug, "voktransition", 0, "vok transitions"));

static void
vok_transition_class_init (VOKTransitionClass *klass)
{
}

static void
vok_transition_init (VOKTransition *self)
{
}
