/* The vok plug-in: the timeline source and the project demuxer. */
#include <gst/gst.h>

#include "vok-demux.h"
#include "vok-src.h"

static gboolean
plugin_init (GstPlugin * plugin)
{
  /* Either element is useful without the other: a failed registration
   * leaves only that one missing. */
  gst_element_register (plugin, "voksrc", GST_RANK_NONE, vok_src_get_type ());
  gst_element_register (plugin, "vokdemux", GST_RANK_PRIMARY,
      vok_demux_get_type ());
  return TRUE;
}

/* The major and minor version are those of the GStreamer we build against:
 * the loader refuses a module that claims a newer one. */
static const GstPluginDesc vok_plugin_desc = {
  GST_VERSION_MAJOR,
  GST_VERSION_MINOR,
  "vok",
  "Vok Plugin",
  plugin_init,
  "1.26.8",
  "LGPL",
  "vok",
  "Vok",
  "Unknown package origin",
  "2025-11-10",
  {NULL},
};

extern "C" GST_PLUGIN_EXPORT const GstPluginDesc * gst_plugin_vok_get_desc (void);
extern "C" GST_PLUGIN_EXPORT gboolean gst_plugin_vok_register (void);

/**
 * gst_plugin_vok_get_desc:
 *
 * Returns: (transfer none): the plug-in's descriptor, for GStreamer's loader.
 */
const GstPluginDesc *
gst_plugin_vok_get_desc (void)
{
  return &vok_plugin_desc;
}

/**
 * gst_plugin_vok_register:
 *
 * Registers the plug-in statically, for programs that link it in.
 *
 * Returns: whether GStreamer took the plug-in.
 */
gboolean
gst_plugin_vok_register (void)
{
  return gst_plugin_register_static (GST_VERSION_MAJOR, GST_VERSION_MINOR,
      "vok", "Vok Plugin", plugin_init, "1.26.8", "LGPL", "vok", "Vok",
      "Unknown package origin");
}
