/* The gstruz plug-in: registers the ruz engine's elements. */
#include <gst/gst.h>

#include "ruz-composition.h"
#include "ruz-ghostpad.h"
#include "ruz-operation.h"
#include "ruz-source.h"
#include "ruz-urisource.h"

typedef struct {
  const gchar *name;
  GType (*get_type) (void);
} RuzElement;

static const RuzElement _elements[] = {
    {"ruzsource", ruz_source_get_type},
    {"ruzcomposition", ruz_composition_get_type},
    {"ruzoperation", ruz_operation_get_type},
    {"ruzurisource", ruz_urisource_get_type},
    {NULL, NULL},
};

static gboolean
plugin_init (GstPlugin *plugin)
{
  for (const RuzElement *e = _elements; e->name; e++) {
    if (!gst_element_register (plugin, e->name, GST_RANK_NONE, e->get_type ()))
      return FALSE;
  }
  ruz_init_ghostpad_category ();
  return TRUE;
}

/* The major and minor version are those of the GStreamer we build against:
 * the loader refuses a module that claims a newer one. */
static const GstPluginDesc ruz_plugin_desc = {
    GST_VERSION_MAJOR,
    GST_VERSION_MINOR,
    "ruz",
    "Ruz",
    plugin_init,
    "1.26.8",
    "LGPL",
    "vok",
    "Vok",
    "Unknown package origin",
    "2025-11-10",
    {NULL},
};

extern "C" GST_PLUGIN_EXPORT const GstPluginDesc *gst_plugin_ruz_get_desc (void);
extern "C" GST_PLUGIN_EXPORT gboolean gst_plugin_ruz_register (void);

const GstPluginDesc *
gst_plugin_ruz_get_desc (void)
{
  return &ruz_plugin_desc;
}

gboolean
gst_plugin_ruz_register (void)
{
  return gst_plugin_register_static (GST_VERSION_MAJOR, GST_VERSION_MINOR, "ruz", "Ruz", plugin_init, "1.26.8", "LGPL",
      "vok", "Vok", "Unknown package origin");
}
