/* RuzOperation: an effect or mixer placed above other objects.
 *
 * The operation holds exactly one element of the user's, its only bin
 * child.  The element's static sink pads become the operation's ghost sinks
 * ("sink" for the usual single one); a mixer with request sink pads
 * (compositor, audiomixer) takes as many inputs as the composition gives it,
 * each through a ghost "sink_%u" that lives while the stack does.  The
 * element's "src" becomes the ghost "src".  All ghosts translate times.
 *
 * Where the operation would only pass one of its inputs on (a mixer whose
 * top input hides the others and needs no scaling, blending or gain), the
 * application says so through "pass-through": the composition then plays
 * that input in the operation's place, and the operation stays out of the
 * stack.
 */
#include "ruz-operation.h"
#include "ruz-operation-private.h"
#include "ruz-object-private.h"
#include "ruz-ghostpad.h"

GST_DEBUG_CATEGORY_STATIC (ruz_operation_debug);
#define GST_CAT_DEFAULT ruz_operation_debug

typedef struct {
  GstPad *srcpad;                   /* the ghost "src"; owned by the element */
  GstElement *content;              /* the one child; owned by the bin */
  GList *static_sinks;              /* ghosts of the content's static sinks; owned by the element */
  GList *requested;                 /* ghosts of requested mixer inputs; owned by the element */
  guint next_input;                 /* the number in the next requested ghost's name */
  GstPadTemplate *request_template; /* the content's request sink template, not owned */
} RuzOperationPrivate;

G_DEFINE_TYPE_WITH_CODE (RuzOperation, ruz_operation, RUZ_TYPE_OBJECT,
    G_ADD_PRIVATE (RuzOperation)
    GST_DEBUG_CATEGORY_INIT (ruz_operation_debug, "ruzoperation", 0,
        "ruz operation"));

static GstStaticPadTemplate src_template = GST_STATIC_PAD_TEMPLATE ("src", GST_PAD_SRC, GST_PAD_ALWAYS,
    GST_STATIC_CAPS_ANY);
static GstStaticPadTemplate sink_template = GST_STATIC_PAD_TEMPLATE ("sink", GST_PAD_SINK, GST_PAD_ALWAYS,
    GST_STATIC_CAPS_ANY);
static GstStaticPadTemplate request_template = GST_STATIC_PAD_TEMPLATE ("sink_%u", GST_PAD_SINK, GST_PAD_REQUEST,
    GST_STATIC_CAPS_ANY);

#define PRIV(o) ((RuzOperationPrivate *) ruz_operation_get_instance_private (RUZ_OPERATION (o)))

enum {
  SIGNAL_PASS_THROUGH,
  N_SIGNALS
};

static guint signals[N_SIGNALS];

static GstPad *
add_ghost (RuzOperation *operation, const gchar *name, GstPad *target)
{
  GstPad *ghost = ruz_ghost_pad_new (name, GST_PAD_DIRECTION (target));

  gst_ghost_pad_set_target (GST_GHOST_PAD (ghost), target);
  gst_pad_set_active (ghost, TRUE);
  gst_element_add_pad (GST_ELEMENT (operation), ghost);
  return ghost;
}

static void
ghost_static_sinks (RuzOperation *operation, GstElement *content)
{
  RuzOperationPrivate *priv = PRIV (operation);
  GList *l;

  GST_OBJECT_LOCK (content);
  GList *sinks = g_list_copy_deep (content->sinkpads, (GCopyFunc) gst_object_ref, NULL);
  GST_OBJECT_UNLOCK (content);

  for (l = sinks; l; l = l->next) {
    GstPad *pad = GST_PAD (l->data);
    GstPadTemplate *templ = GST_PAD_PAD_TEMPLATE (pad);

    if (templ && GST_PAD_TEMPLATE_PRESENCE (templ) == GST_PAD_REQUEST)
      continue;
    priv->static_sinks = g_list_append (priv->static_sinks, add_ghost (operation, GST_PAD_NAME (pad), pad));
  }
  g_list_free_full (sinks, gst_object_unref);
}

static GstPadTemplate *
find_request_sink_template (GstElement *content)
{
  GList *l;

  for (l = gst_element_class_get_pad_template_list (GST_ELEMENT_GET_CLASS (content)); l; l = l->next) {
    GstPadTemplate *templ = GST_PAD_TEMPLATE (l->data);

    if (GST_PAD_TEMPLATE_DIRECTION (templ) == GST_PAD_SINK && GST_PAD_TEMPLATE_PRESENCE (templ) == GST_PAD_REQUEST)
      return templ;
  }
  return NULL;
}

static gboolean
ruz_operation_add_element (GstBin *bin, GstElement *element)
{
  RuzOperation *operation = RUZ_OPERATION (bin);
  RuzOperationPrivate *priv = PRIV (bin);
  GstPad *src;

  if (priv->content) {
    GST_WARNING_OBJECT (bin, "already holds %" GST_PTR_FORMAT, priv->content);
    return FALSE;
  }
  if (!GST_BIN_CLASS (ruz_operation_parent_class)->add_element (bin, element))
    return FALSE;

  priv->content = element;
  src = gst_element_get_static_pad (element, "src");
  if (src) {
    gst_ghost_pad_set_target (GST_GHOST_PAD (priv->srcpad), src);
    gst_object_unref (src);
  }
  ghost_static_sinks (operation, element);
  priv->request_template = find_request_sink_template (element);
  ruz_object_placement_changed ();
  return TRUE;
}

static void
remove_ghosts (RuzOperation *operation, GList **ghosts)
{
  GList *l;

  for (l = *ghosts; l; l = l->next) {
    gst_ghost_pad_set_target (GST_GHOST_PAD (l->data), NULL);
    gst_element_remove_pad (GST_ELEMENT (operation), GST_PAD (l->data));
  }
  g_list_free (*ghosts);
  *ghosts = NULL;
}

static gboolean
ruz_operation_remove_element (GstBin *bin, GstElement *element)
{
  RuzOperation *operation = RUZ_OPERATION (bin);
  RuzOperationPrivate *priv = PRIV (bin);

  if (element != priv->content)
    return FALSE;
  ruz_operation_release_inputs (operation);
  remove_ghosts (operation, &priv->static_sinks);
  gst_ghost_pad_set_target (GST_GHOST_PAD (priv->srcpad), NULL);
  priv->content = NULL;
  priv->request_template = NULL;
  ruz_object_placement_changed ();
  return GST_BIN_CLASS (ruz_operation_parent_class)->remove_element (bin, element);
}

gint
ruz_operation_n_inputs (RuzOperation *operation)
{
  RuzOperationPrivate *priv = PRIV (operation);

  if (priv->request_template)
    return -1;
  return g_list_length (priv->static_sinks);
}

GstPad *
ruz_operation_get_input (RuzOperation *operation, guint index)
{
  RuzOperationPrivate *priv = PRIV (operation);
  GstPad *target, *ghost;
  gchar *name;

  if (!priv->request_template)
    return GST_PAD (g_list_nth_data (priv->static_sinks, index));

  target = gst_element_request_pad (priv->content, priv->request_template, NULL, NULL);
  if (!target)
    return NULL;
  /* Inputs may go one by one while others stay: names never repeat. */
  name = g_strdup_printf ("sink_%u", priv->next_input++);
  ghost = add_ghost (operation, name, target);
  g_free (name);
  g_object_set_data (G_OBJECT (ghost), "ruz-requested", target);
  priv->requested = g_list_append (priv->requested, ghost);
  return ghost;
}

static void
release_target (RuzOperation *operation, GstPad *ghost)
{
  GstPad *target = GST_PAD (g_object_get_data (G_OBJECT (ghost), "ruz-requested"));

  gst_ghost_pad_set_target (GST_GHOST_PAD (ghost), NULL);
  gst_element_release_request_pad (PRIV (operation)->content, target);
  gst_object_unref (target);
}

void
ruz_operation_release_inputs (RuzOperation *operation)
{
  RuzOperationPrivate *priv = PRIV (operation);

  for (GList *l = priv->requested; l; l = l->next)
    release_target (operation, GST_PAD (l->data));
  remove_ghosts (operation, &priv->requested);
  priv->next_input = 0;
}

void
ruz_operation_release_input (RuzOperation *operation, GstPad *input)
{
  RuzOperationPrivate *priv = PRIV (operation);
  GList *link = g_list_find (priv->requested, input);

  if (!link)
    return;
  priv->requested = g_list_delete_link (priv->requested, link);
  release_target (operation, input);
  gst_element_remove_pad (GST_ELEMENT (operation), input);
}

GstPad *
ruz_operation_get_mixer_pad (RuzOperation *operation, GstPad *input)
{
  return g_list_find (PRIV (operation)->requested, input)
      ? GST_PAD (g_object_get_data (G_OBJECT (input), "ruz-requested"))
      : NULL;
}

gint
ruz_operation_passed_input (RuzOperation *operation, GPtrArray *inputs, GstClockTime start, GstClockTime stop,
    GstClockTime *until)
{
  gint passed = -1;

  g_signal_emit (operation, signals[SIGNAL_PASS_THROUGH], 0, inputs, start, stop, until, &passed);
  return passed >= 0 && passed < (gint) inputs->len ? passed : -1;
}

/* Without a handler the operation processes whatever it is given. */
static gint
passes_nothing (RuzOperation *operation, GPtrArray *inputs, guint64 start, guint64 stop, gpointer until)
{
  return -1;
}

static void
ruz_operation_class_init (RuzOperationClass *klass)
{
  GstElementClass *element_class = GST_ELEMENT_CLASS (klass);
  GstBinClass *bin_class = GST_BIN_CLASS (klass);

  bin_class->add_element = ruz_operation_add_element;
  bin_class->remove_element = ruz_operation_remove_element;

  /**
   * RuzOperation::pass-through:
   * @operation: the operation
   * @inputs: (element-type RuzObject) (transfer none): the objects that
   *     would feed it in a stack about to play, the topmost first
   * @start: where the stack starts, in the composition's time
   * @stop: where it ends
   * @until: (type guint64) (out) (optional): a #GstClockTime for where the
   *     answer stops holding, or %NULL where it must hold over the whole
   *     span
   *
   * Emitted from the thread building the stack, with the composition's
   * stack lock held, for the application to tell whether the operation's
   * output would be one of its inputs unchanged over the stack's span.
   * The first handler's answer counts.  Where @until is given, starting
   * as @stop, the answer may hold only from @start until some time before
   * @stop, written there: the stack then ends at that time, and the next
   * one is asked anew.
   *
   * Returns: the index in @inputs of the input that would pass unchanged,
   * which then plays in the operation's place, or -1 to process them all.
   */
  signals[SIGNAL_PASS_THROUGH] = g_signal_new_class_handler ("pass-through", G_TYPE_FROM_CLASS (klass),
      G_SIGNAL_RUN_LAST, G_CALLBACK (passes_nothing), g_signal_accumulator_first_wins, NULL, NULL, G_TYPE_INT, 4,
      G_TYPE_PTR_ARRAY, G_TYPE_UINT64, G_TYPE_UINT64, G_TYPE_POINTER);

  gst_element_class_add_static_pad_template (element_class, &src_template);
  gst_element_class_add_static_pad_template (element_class, &sink_template);
  gst_element_class_add_static_pad_template (element_class, &request_template);
  gst_element_class_set_static_metadata (element_class, "Ruz Operation", "Filter/Editor",
      "Processes the objects below it in a ruz composition", "vok developers");
}

static void
ruz_operation_init (RuzOperation *operation)
{
  RuzOperationPrivate *priv = PRIV (operation);

  priv->srcpad = ruz_ghost_pad_new ("src", GST_PAD_SRC);
  gst_element_add_pad (GST_ELEMENT (operation), priv->srcpad);
}
