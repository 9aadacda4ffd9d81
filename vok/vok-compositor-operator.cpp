/* The compositor's blend-operator enumeration.
 *
 * The enumeration belongs to the compositor plug-in, so it only exists once
 * that plug-in is loaded; it is read once per process from the "operator"
 * property of the compositor's request sink pads.
 */
#include "vok-compositor-operator-private.h"
#include "vok-private.h"

GST_DEBUG_CATEGORY_STATIC (vok_compositor_operator_debug);
#define GST_CAT_DEFAULT vok_compositor_operator_debug

struct CompositorOperator {
  GType type;        /* the enumeration, G_TYPE_NONE without a compositor */
  int default_value; /* default of the pads' "operator" property */
};

static GParamSpec *
find_operator_pspec (GType element_type, GObjectClass **pad_class)
{
  GstElementClass *element_class = GST_ELEMENT_CLASS (g_type_class_ref (element_type));
  GstPadTemplate *templ = gst_element_class_get_pad_template (element_class, "sink_%u");
  GParamSpec *pspec = NULL;

  if (templ) {
    *pad_class = G_OBJECT_CLASS (g_type_class_ref (GST_PAD_TEMPLATE_GTYPE (templ)));
    pspec = g_object_class_find_property (*pad_class, "operator");
  }
  g_type_class_unref (element_class);
  return pspec;
}

static CompositorOperator
read_compositor_operator (void)
{
  CompositorOperator op = {G_TYPE_NONE, 0};
  GstElementFactory *found = gst_element_factory_find ("compositor");
  GstPluginFeature *factory = found ? gst_plugin_feature_load (GST_PLUGIN_FEATURE (found)) : NULL;

  if (found)
    gst_object_unref (found);
  if (!factory) {
    GST_WARNING ("no compositor installed");
    return op;
  }

  GObjectClass *pad_class = NULL;
  GParamSpec *pspec = find_operator_pspec (gst_element_factory_get_element_type (GST_ELEMENT_FACTORY (factory)),
      &pad_class);
  if (pspec && G_IS_PARAM_SPEC_ENUM (pspec)) {
    op.type = pspec->value_type;
    op.default_value = G_PARAM_SPEC_ENUM (pspec)->default_value;
  }
  if (pad_class)
    g_type_class_unref (pad_class);
  gst_object_unref (factory);
  return op;
}

void
_vok_compositor_operator_init_debug (void)
{
  static gsize initialised = 0;

  if (g_once_init_enter (&initialised)) {
    GST_DEBUG_CATEGORY_INIT (vok_compositor_operator_debug, "vokcompositoroperator", 0,
        "vok compositor blend operator");
    g_once_init_leave (&initialised, 1);
  }
}

GType
gst_compositor_operator_get_type_and_default_value (int *default_operator_value)
{
  static gsize initialised = 0;
  static CompositorOperator op;

  if (g_once_init_enter (&initialised)) {
    _vok_compositor_operator_init_debug ();
    op = read_compositor_operator ();
    g_once_init_leave (&initialised, 1);
  }
  *default_operator_value = op.default_value;
  return op.type;
}
