/* VOKFormatter: the kinds of project files.
 *
 * A formatter is named by the id of its asset, requested with the formatter
 * type: "vok" (or no id) is the library's own XML format, ".xvok", and the
 * only one there is.  Projects take the asset to choose the format they
 * save in; the formatter objects themselves hold nothing.
 */
#include "vok-formatter.h"
#include "vok-types.h"

#include <gst/gst.h>

GST_DEBUG_CATEGORY_STATIC (vok_formatter_debug);
#define GST_CAT_DEFAULT vok_formatter_debug

static void vok_formatter_extractable_init (VOKExtractableInterface *iface);

G_DEFINE_TYPE_WITH_CODE (VOKFormatter, vok_formatter, G_TYPE_INITIALLY_UNOWNED,
    G_IMPLEMENT_INTERFACE (VOK_TYPE_EXTRACTABLE, vok_formatter_extractable_init)
    GST_DEBUG_CATEGORY_INIT (vok_formatter_debug, "vokformatter", 0, "vok project formatters"));

static gchar *
check_id (GType type, const gchar *id, GError **error)
{
  if (!id || g_strcmp0 (id, VOK_FORMATTER_DEFAULT_ID) == 0)
    return g_strdup (VOK_FORMATTER_DEFAULT_ID);
  g_set_error (error, VOK_ERROR, VOK_ERROR_ASSET_WRONG_ID, "no project formatter \"%s\"", id);
  return NULL;
}

static void
vok_formatter_extractable_init (VOKExtractableInterface *iface)
{
  iface->check_id = check_id;
}

static void
vok_formatter_class_init (VOKFormatterClass *klass)
{
}

static void
vok_formatter_init (VOKFormatter *self)
{
}
