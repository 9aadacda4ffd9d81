/* RuzComposition: plays ruz objects arranged in time.
 *
 * The composition takes its children (sources and operations) with their
 * floating references and holds exactly one reference on each.  Adding and
 * removing children, and their own time changes, take effect only on
 * "commit", which then sets the composition's extent (from the earliest
 * start to the latest stop of the non-expandable children; expandable
 * children then span the whole extent) and answers with "commited" from the
 * composition's own thread.
 *
 * Playing, the composition runs one stack at a time: the objects covering
 * the position, wired into a tree by priority (see ruz-stack.h).  Only the
 * stack's objects are bin children, and only while their stack plays.  Each
 * stack is started with one seek pushed upstream from the peer of the
 * always "src" pad; downstream sees exactly one segment per stack, in
 * composition time, with the running time of the stacks before it as base.
 * Internal flushes, pre-roll data, end-of-stream of all but the last stack
 * and further stream-starts stay inside.  A gap without any object is a
 * stream error; an empty composition just ends its stream.  Application
 * seeks flush downstream once and restart the stacks at the seek position;
 * so does a commit that changes the stack at the playhead (one that moves
 * the playing stack past the end plays the last instant, end - 1 ns).  A
 * non-flushing seek switches at the stack's next data, keeping the running
 * time (one that finds the stack not streaming yet flushes); a rate never
 * changes as an instant, without the stacks' seeks; a segment seek ends with SEGMENT_DONE instead of end-of-stream;
 * at a negative rate the stacks play backwards from the seek's stop.  The
 * engine ends a stack when its content ends it, sends data past it or ends
 * before any segment, and reports content refusing the stack's seek as an
 * error.  The composition's thread switches stacks at their ends, sends the
 * seeks that wait for a first sign of the content and emits "commited"; it
 * is stopped and joined on dispose.  While a stack of one source plays,
 * the one after it is prepared (see ruz-composition-ahead.cpp), so that
 * the switch is a swap.  Consecutive stacks rooted at one aggregating
 * mixer keep it and the inputs they share, and swap the rest of its inputs
 * instead (see ruz-composition-swap.cpp).
 *
 * The parts: membership (ruz-composition-members.cpp), stack switching
 * (-stacks), the output gate (-output, over the pure state machine of
 * ruz-gate.h), the stack prepared ahead (-ahead), stacks sharing their
 * mixer (-swap) and the worker thread (-worker); this file holds the
 * element itself, its states and commits.
 *
 * Locks, always taken in this order: the pipeline's state lock (commits),
 * the element's state lock (commits, stack switches, state changes), then
 * the stack lock (stack_lock: the members and the stack that plays), then
 * the object lock (what the streaming threads share).  Each field says
 * which one guards it.
 *
 * Waiting: the engine never waits for a fixed time, only on a condition
 * that an event ends, and every such wait also ends when the composition
 * stops.  Data of a stack before its seek flushed waits on output_cond
 * until the gate moves (the seek's flush, a refusal, a teardown).  A stack
 * of one source is seeked when its content first shows itself (caps, data
 * or its end); so is a stack prepared ahead, at its allocation query at
 * the latest, whose answer waits on output_cond for the seek's flush and
 * whose data then waits until its stack is current or dropped.  A switch due to a
 * prepared stack not yet seeked waits, without holding the worker, until
 * its seek took or failed.  "commited" after a restart waits on the worker, without
 * holding it, until the stack's segment went downstream or the stack
 * stopped.  Going to READY waits for an emission in progress.
 */
#include "ruz-composition-private.h"

GST_DEBUG_CATEGORY (ruz_composition_debug);

G_DEFINE_TYPE_WITH_CODE (RuzComposition, ruz_composition, RUZ_TYPE_OBJECT,
    G_ADD_PRIVATE (RuzComposition)
    GST_DEBUG_CATEGORY_INIT (ruz_composition_debug, "ruzcomposition", 0,
        "ruz composition"));

enum {
  PROP_0,
  PROP_DROP_TAGS,
  N_PROPS
};

static GParamSpec *properties[N_PROPS];

enum {
  SIGNAL_COMMITED,
  N_SIGNALS
};

static guint signals[N_SIGNALS];

static GstStaticPadTemplate src_template = GST_STATIC_PAD_TEMPLATE ("src", GST_PAD_SRC, GST_PAD_ALWAYS,
    GST_STATIC_CAPS_ANY);

RuzCompositionPrivate *
ruz_composition_priv (gpointer comp)
{
  return (RuzCompositionPrivate *) ruz_composition_get_instance_private (RUZ_COMPOSITION (comp));
}

GstBinClass *
ruz_composition_bin_class (void)
{
  return GST_BIN_CLASS (ruz_composition_parent_class);
}

void
ruz_composition_emit_commited (RuzComposition *comp, gboolean changed)
{
  g_signal_emit (comp, signals[SIGNAL_COMMITED], 0, changed);
}

static GstClockTime
replay_position (RuzComposition *comp)
{
  RuzCompositionPrivate *priv = PRIV (comp);
  GstClockTime position;

  GST_OBJECT_LOCK (comp);
  position = positioning (priv->output) || priv->output == GateState::Idle
      ? (forward (priv) ? output_start (priv) : priv->stack_stop)
      : priv->position;
  GST_OBJECT_UNLOCK (comp);
  return position;
}

GstElement *
outermost_element (RuzComposition *comp)
{
  GstElement *outermost = GST_ELEMENT (gst_object_ref (comp)), *parent;

  while ((parent = GST_ELEMENT (gst_object_get_parent (GST_OBJECT (outermost))))) {
    gst_object_unref (outermost);
    outermost = parent;
  }
  return outermost;
}

/* A commit while playing restarts the stacks only when the stack at the
 * playhead changes; then downstream sees one flush around the change.  A
 * stack whose operations were asked to pass an input on is checked even
 * when no child changed: the application's answer may have.  It holds the
 * state lock, as a stack switch does, so that no state change catches the
 * members mid-restack.  Like an application's seek, it also holds the
 * pipeline's (the same lock again when nothing holds the composition; it
 * is recursive): a sink flushed while the pipeline still goes to PLAYING
 * would stay paused, as the bin drops its ASYNC_DONE once its own change
 * is over. */
static gboolean
ruz_composition_commit (RuzObject *object, gboolean recurse)
{
  RuzComposition *comp = RUZ_COMPOSITION (object);
  RuzCompositionPrivate *priv = PRIV (comp);
  gboolean changed, committed, restacked = FALSE;
  GList *moved = NULL;
  guint stack_id;
  GstElement *pipeline = outermost_element (comp);

  GST_STATE_LOCK (pipeline);
  GST_STATE_LOCK (comp);
  g_rec_mutex_lock (&priv->stack_lock);
  /* Children that left the bin only half way after a swap must be out of
   * it before their membership changes. */
  settle_detached (comp);
  changed = commit_children (priv, recurse, &moved);
  /* Cancelled additions change nothing, but the commit took them. */
  committed = changed || priv->touched;
  priv->touched = FALSE;

  if (priv->running && (changed || priv->stack_asked)) {
    GstClockTime position = replay_position (comp);
    guint32 seqnum = gst_util_seqnum_next ();

    /* The next stack may have changed too. */
    discard_ahead (comp);
    restacked = touches_stack (priv, moved) || touches_stack (priv, priv->pending_removals);
    if (restacked)
      stop_for_restart (comp, seqnum);
    apply_membership (priv);
    update_extent (comp);
    if (!restacked && !stack_still_plays (comp, position)) {
      stop_for_restart (comp, seqnum);
      restacked = TRUE;
    }
    if (restacked)
      restart_at (comp, position, seqnum);
    else
      queue_action (comp, ACTION_PREPARE, priv->stack_id, FALSE, FALSE);
  } else {
    apply_membership (priv);
    update_extent (comp);
  }
  g_list_free (moved);
  GST_OBJECT_LOCK (comp);
  stack_id = priv->stack_id;
  GST_OBJECT_UNLOCK (comp);
  g_rec_mutex_unlock (&priv->stack_lock);
  GST_STATE_UNLOCK (comp);
  GST_STATE_UNLOCK (pipeline);
  gst_object_unref (pipeline);

  queue_action (comp, ACTION_COMMITED, stack_id, committed, restacked);
  return committed;
}

/* ---- states ---- */

/* Returns whether the first stack plays live. */
static gboolean
start_running (RuzComposition *comp)
{
  RuzCompositionPrivate *priv = PRIV (comp);
  gboolean live;

  g_rec_mutex_lock (&priv->stack_lock);
  GST_OBJECT_LOCK (comp);
  priv->stream_started = FALSE;
  priv->base = 0;
  priv->rate = 1.0;
  priv->play_start = priv->play_stop = GST_CLOCK_TIME_NONE;
  priv->segment_seek = FALSE;
  gst_segment_init (&priv->segment, GST_FORMAT_TIME);
  GST_OBJECT_UNLOCK (comp);
  priv->running = TRUE;
  setup_stack (comp, priv->extent.start);
  live = priv->stack_live;
  g_rec_mutex_unlock (&priv->stack_lock);
  return live;
}

/* Stopping also releases a streaming thread held before its stack's seek,
 * which the children's deactivation would otherwise wait for.  A prepared
 * stack goes first, in the order a teardown stops a stack, rather than
 * with the bin's children. */
static void
stop_accepting (RuzComposition *comp)
{
  g_rec_mutex_lock (&PRIV (comp)->stack_lock);
  PRIV (comp)->running = FALSE;
  discard_ahead (comp);
  GST_OBJECT_LOCK (comp);
  set_output (comp, GateState::Idle);
  GST_OBJECT_UNLOCK (comp);
  g_rec_mutex_unlock (&PRIV (comp)->stack_lock);
}

static void
stop_running (RuzComposition *comp)
{
  g_rec_mutex_lock (&PRIV (comp)->stack_lock);
  teardown_stack (comp);
  g_rec_mutex_unlock (&PRIV (comp)->stack_lock);
}

static GstStateChangeReturn
ruz_composition_change_state (GstElement *element, GstStateChange transition)
{
  RuzComposition *comp = RUZ_COMPOSITION (element);
  GstStateChangeReturn ret;

  if (transition == GST_STATE_CHANGE_PAUSED_TO_READY)
    stop_accepting (comp);

  ret = GST_ELEMENT_CLASS (ruz_composition_parent_class)->change_state (element, transition);
  if (ret == GST_STATE_CHANGE_FAILURE)
    return ret;

  /* The stack's members start after the bin's own change: a live one,
   * which sends nothing before PLAYING, would leave the pipeline waiting
   * for a preroll. */
  if (transition == GST_STATE_CHANGE_READY_TO_PAUSED) {
    if (start_running (comp) && ret == GST_STATE_CHANGE_SUCCESS)
      ret = GST_STATE_CHANGE_NO_PREROLL;
  } else if (transition == GST_STATE_CHANGE_PAUSED_TO_READY)
    stop_running (comp);
  if (transition == GST_STATE_CHANGE_PAUSED_TO_READY || transition == GST_STATE_CHANGE_READY_TO_NULL)
    wait_emission_done (comp);
  return ret;
}

/* ---- GObject ---- */

static void
ruz_composition_dispose (GObject *object)
{
  RuzComposition *comp = RUZ_COMPOSITION (object);
  RuzCompositionPrivate *priv = PRIV (comp);

  if (priv->worker)
    stop_worker (comp);
  g_rec_mutex_lock (&priv->stack_lock);
  teardown_stack (comp);
  g_list_free (priv->pending_removals);
  priv->pending_removals = NULL;
  g_list_free_full (priv->objects, gst_object_unref);
  priv->objects = NULL;
  priv->placed->stale = true;
  g_queue_clear_full (&priv->pending_adds, gst_object_unref);
  g_hash_table_remove_all (priv->pending_links);
  g_hash_table_remove_all (priv->membership);
  g_rec_mutex_unlock (&priv->stack_lock);

  G_OBJECT_CLASS (ruz_composition_parent_class)->dispose (object);
}

static void
ruz_composition_finalize (GObject *object)
{
  RuzCompositionPrivate *priv = PRIV (object);

  gst_event_replace (&priv->stack_caps, NULL);
  forget_allocation (priv);
  delete priv->stack_identity;
  delete priv->placed;
  g_hash_table_unref (priv->membership);
  g_hash_table_unref (priv->pending_links);
  g_rec_mutex_clear (&priv->stack_lock);
  g_cond_clear (&priv->output_cond);
  G_OBJECT_CLASS (ruz_composition_parent_class)->finalize (object);
}

static void
ruz_composition_set_property (GObject *object, guint prop_id, const GValue *value, GParamSpec *pspec)
{
  switch (prop_id) {
    case PROP_DROP_TAGS:
      GST_OBJECT_LOCK (object);
      PRIV (object)->drop_tags = g_value_get_boolean (value);
      GST_OBJECT_UNLOCK (object);
      break;
    default:
      G_OBJECT_WARN_INVALID_PROPERTY_ID (object, prop_id, pspec);
      break;
  }
}

static void
ruz_composition_get_property (GObject *object, guint prop_id, GValue *value, GParamSpec *pspec)
{
  switch (prop_id) {
    case PROP_DROP_TAGS:
      GST_OBJECT_LOCK (object);
      g_value_set_boolean (value, PRIV (object)->drop_tags);
      GST_OBJECT_UNLOCK (object);
      break;
    default:
      G_OBJECT_WARN_INVALID_PROPERTY_ID (object, prop_id, pspec);
      break;
  }
}

/* The stacks' objects start prerolling whenever their stack does, after
 * the composition's own state change; their async messages would leave the
 * pipeline waiting for a state the composition already reached.  The sink
 * downstream prerolls on the stack's data anyway.  Segment seeks are the
 * composition's own, and so are their messages.  So are the members' state
 * changes: every stack starts and stops its objects, and each change would
 * otherwise travel to the application's bus. */
static void
ruz_composition_handle_message (GstBin *bin, GstMessage *message)
{
  switch (GST_MESSAGE_TYPE (message)) {
    case GST_MESSAGE_ASYNC_START:
    case GST_MESSAGE_ASYNC_DONE:
    case GST_MESSAGE_SEGMENT_START:
    case GST_MESSAGE_SEGMENT_DONE:
    case GST_MESSAGE_STATE_CHANGED:
      gst_message_unref (message);
      break;
    default:
      GST_BIN_CLASS (ruz_composition_parent_class)->handle_message (bin, message);
      break;
  }
}

static void
ruz_composition_class_init (RuzCompositionClass *klass)
{
  GObjectClass *gobject_class = G_OBJECT_CLASS (klass);
  GstElementClass *element_class = GST_ELEMENT_CLASS (klass);
  GstBinClass *bin_class = GST_BIN_CLASS (klass);
  RuzObjectClass *object_class = RUZ_OBJECT_CLASS (klass);

  gobject_class->dispose = ruz_composition_dispose;
  gobject_class->finalize = ruz_composition_finalize;
  gobject_class->set_property = ruz_composition_set_property;
  gobject_class->get_property = ruz_composition_get_property;
  element_class->change_state = ruz_composition_change_state;
  bin_class->add_element = ruz_composition_add_element;
  bin_class->remove_element = ruz_composition_remove_element;
  bin_class->handle_message = ruz_composition_handle_message;
  object_class->commit = ruz_composition_commit;

  /**
   * RuzComposition:drop-tags:
   *
   * Whether tag events of the content stay inside the composition.
   */
  properties[PROP_DROP_TAGS] = g_param_spec_boolean ("drop-tags", "Drop tags", "Keep the content's tag events inside",
      TRUE, (GParamFlags) (G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS));
  g_object_class_install_properties (gobject_class, N_PROPS, properties);

  /**
   * RuzComposition::commited:
   * @composition: the composition
   * @changed: whether the commit changed anything
   *
   * Emitted from the composition's own thread once a commit is applied.
   */
  signals[SIGNAL_COMMITED] = g_signal_new ("commited", G_TYPE_FROM_CLASS (klass), G_SIGNAL_RUN_FIRST,
      G_STRUCT_OFFSET (RuzCompositionClass, commited), NULL, NULL, NULL, G_TYPE_NONE, 1, G_TYPE_BOOLEAN);

  gst_element_class_add_static_pad_template (element_class, &src_template);
  gst_element_class_set_static_metadata (element_class, "Ruz Composition", "Filter/Editor",
      "Plays ruz sources and operations arranged in time", "vok developers");
}

static void
ruz_composition_init (RuzComposition *comp)
{
  RuzCompositionPrivate *priv = PRIV (comp);
  GstPad *internal;

  g_rec_mutex_init (&priv->stack_lock);
  g_cond_init (&priv->output_cond);
  g_queue_init (&priv->pending_adds);
  priv->membership = g_hash_table_new (NULL, NULL);
  priv->pending_links = g_hash_table_new (NULL, NULL);
  priv->drop_tags = TRUE;
  priv->stack_identity = new StackIdentity ();
  priv->placed = new PlacedChildren ();
  priv->rate = 1.0;
  priv->play_start = priv->play_stop = priv->switch_to = GST_CLOCK_TIME_NONE;
  gst_segment_init (&priv->segment, GST_FORMAT_TIME);
  gst_segment_init (&priv->content_segment, GST_FORMAT_TIME);

  priv->srcpad = gst_ghost_pad_new_no_target ("src", GST_PAD_SRC);
  gst_pad_set_event_function (priv->srcpad, src_event);
  gst_pad_set_query_function (priv->srcpad, src_query);
  internal = GST_PAD (gst_proxy_pad_get_internal (GST_PROXY_PAD (priv->srcpad)));
  gst_pad_set_event_function (internal, internal_event);
  gst_pad_set_chain_function (internal, internal_chain);
  gst_pad_set_chain_list_function (internal, internal_chain_list);
  gst_pad_set_query_function (internal, internal_query);
  gst_object_unref (internal);
  gst_element_add_pad (GST_ELEMENT (comp), priv->srcpad);

  priv->worker = start_worker (comp);
}
