/* VOKSource: a track element that produces media.
 *
 * Sources live in the engine as "ruzsource" objects and have content of
 * their own, so the clip's in-point applies to them.
 */
#include "vok-source.h"

GST_DEBUG_CATEGORY_STATIC (vok_source_debug);
#define GST_CAT_DEFAULT vok_source_debug

G_DEFINE_ABSTRACT_TYPE_WITH_CODE (VOKSource, vok_source, VOK_TYPE_TRACK_ELEMENT,
    GST_DEBUG_CATEGORY_INIT (vok_source_debug, "voksource", 0, "vok sources"))

static void
vok_source_class_init (VOKSourceClass *klass)
{
  VOK_TRACK_ELEMENT_CLASS (klass)->ruz_factory_name = "ruzsource";
}

static void
vok_source_init (VOKSource *self)
{
  vok_track_element_set_has_internal_source (VOK_TRACK_ELEMENT (self), TRUE);
}
