/* The vok plug-in: the timeline source, the project demuxer and the
 * type finder that leads a decoder to the demuxer. */
#include <gst/gst.h>

#include <string.h>

#include "vok-demux.h"
#include "vok-src.h"

/* How far into a file its root element may lie, past the XML
 * declaration, comments and blanks. */
#define XVOK_PROBE_BYTES 512

/* A project file: XML whose root element is "xvok". */
static void
xvok_type_find (GstTypeFind *find, gpointer user_data)
{
  guint64 length = gst_type_find_get_length (find);
  guint size = length && length < XVOK_PROBE_BYTES ? (guint) length : XVOK_PROBE_BYTES;
  const guint8 *data = gst_type_find_peek (find, 0, size);

  if (!data || size < 6 || memcmp (data, "<?xml", 5) != 0)
    return;
  gchar *head = g_strndup ((const gchar *) data, size);
  const gchar *root = strstr (head, "<xvok");
  if (root && (root[5] == ' ' || root[5] == '>' || root[5] == '\n' || root[5] == '\t'))
    gst_type_find_suggest_empty_simple (find, GST_TYPE_FIND_MAXIMUM, "application/xvok");
  g_free (head);
}

static gboolean
plugin_init (GstPlugin *plugin)
{
  /* Either element is useful without the other: a failed registration
   * leaves only that one missing. */
  gst_element_register (plugin, "voksrc", GST_RANK_NONE, vok_src_get_type ());
  gst_element_register (plugin, "vokdemux", GST_RANK_PRIMARY, vok_demux_get_type ());
  gst_type_find_register (plugin, "application/xvok", GST_RANK_PRIMARY, xvok_type_find, "xvok", NULL, NULL, NULL);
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

extern "C" GST_PLUGIN_EXPORT const GstPluginDesc *gst_plugin_vok_get_desc (void);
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
  return gst_plugin_register_static (GST_VERSION_MAJOR, GST_VERSION_MINOR, "vok", "Vok Plugin", plugin_init, "1.26.8",
      "LGPL", "vok", "Vok", "Unknown package origin");
}
