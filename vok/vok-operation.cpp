/* VOKOperation: a track element that works on the media below it.
 *
 * Operations live in the engine as "ruzoperation" objects.
 */
#include "vok-operation.h"

GST_DEBUG_CATEGORY_STATIC (vok_operation_debug);
#define GST_CAT_DEFAULT vok_operation_debug

G_DEFINE_ABSTRACT_TYPE_WITH_CODE (VOKOperation, vok_operation, VOK_TYPE_TRACK_ELEMENT,
    GST_DEBUG_CATEGORY_INIT (vok_operation_debug, "vokoperation", 0, "vok operations"));

static void
vok_operation_class_init (VOKOperationClass *klass)
{
  VOK_TRACK_ELEMENT_CLASS (klass)->ruz_factory_name = "ruzoperation";
}

static void
vok_operation_init (VOKOperation *self)
{
}
