/* RuzComposition: the next stack, prepared while the current one plays.
 *
 * The current stack's end is known, so the stack after it is built,
 * prerolled and seeked ahead of time, its output reaching a pad of its
 * own that keeps its caps and segment and holds its first data.  At the
 * current stack's end the switch is a swap: what the prepared stack held
 * goes downstream through the gate from its own streaming thread, and the
 * rest of its output follows through its own pad, where the src pad's
 * upstream traffic then goes too.  The thread that ended a stack of
 * sources swaps itself where it can take the locks at once; the worker
 * does otherwise, and stops the stack that ended afterwards.  Only a stack
 * under a source that prerolls (not a live one) is prepared, and only one
 * sharing no object with the stack that plays.
 *
 * A preparation that is merely late is never dropped: the switch waits for
 * it, without holding the worker, until it holds its segment or failed.
 * One that failed is dropped at the switch, where the stack is built as
 * ever, which reports the fault.  Commits, seeks and stops drop it too.
 * A dropped preparation may be streaming: it stops the way a stack's
 * teardown stops its members.
 */
#include "ruz-composition-private.h"
#include "ruz-operation.h"

/* A preparation on its way: its seek has not yet taken. */
static gboolean
pending (GateState output)
{
  return positioning (output);
}

/* With the object lock held.  A switch waiting for the preparation goes on
 * once it is ready or failed. */
static void
set_ahead_output (RuzComposition *comp, AheadStack *ahead, GateState output)
{
  RuzCompositionPrivate *priv = PRIV (comp);

  ahead->output = output;
  g_cond_broadcast (&priv->output_cond);
  if (priv->switch_deferred && priv->ahead == ahead && !pending (output)) {
    queue_action (comp, ACTION_NEXT_STACK, priv->switch_deferred, FALSE, FALSE);
    priv->switch_deferred = 0;
  }
}

/* ---- the prepared stack's pad ---- */

typedef enum {
  FROM_AHEAD, /* the stack being prepared */
  FROM_TAKEN, /* the prepared stack that became current */
  FROM_STALE  /* a dropped one, or one that played and stops */
} Origin;

/* With the object lock held. */
static Origin
origin (RuzCompositionPrivate *priv, GstPad *pad)
{
  if (priv->ahead && priv->ahead->pad == pad)
    return FROM_AHEAD;
  if (priv->taken && priv->taken->pad == pad)
    return FROM_TAKEN;
  return FROM_STALE;
}

static RuzComposition *
owner (GstPad *pad)
{
  return RUZ_COMPOSITION (gst_pad_get_element_private (pad));
}

/* Once the prepared stack is current, what it held goes before anything
 * else it sends, on whichever pad that comes: its streaming thread does
 * not always send its sticky events anew after the move (an end right
 * after its segment comes without them).  A repeat of the segment changes
 * nothing at the gate. */
void
release_held (RuzComposition *comp)
{
  RuzCompositionPrivate *priv = PRIV (comp);
  GstEvent *caps = NULL, *segment = NULL;

  /* Every buffer passes here: the lock only once something is held. */
  if (!g_atomic_int_get (&priv->taken_holds))
    return;
  GST_OBJECT_LOCK (comp);
  if (priv->taken) {
    caps = priv->taken->caps;
    segment = priv->taken->segment;
    priv->taken->caps = priv->taken->segment = NULL;
  }
  g_atomic_int_set (&priv->taken_holds, 0);
  GST_OBJECT_UNLOCK (comp);
  if (caps)
    stack_event (comp, caps);
  if (segment)
    stack_event (comp, segment);
}

/* With the object lock held: a ready stack holds everything serialized
 * until it is current or dropped. */
static gboolean
held_back (AheadStack *ahead, GstEvent *event)
{
  return ahead->output == GateState::Streaming && (!event || GST_EVENT_IS_SERIALIZED (event));
}

/* With the object lock held: the prepared stack's gate, keeping what
 * would pass. */
static void
hold_event (RuzComposition *comp, AheadStack *ahead, GstEvent *event)
{
  GstEventType type = GST_EVENT_TYPE (event);
  ruz::GateStep step;

  if (type == GST_EVENT_STREAM_START || type == GST_EVENT_TAG ||
      (!GST_EVENT_IS_SERIALIZED (event) && type != GST_EVENT_FLUSH_START)) {
    gst_event_unref (event);
    return;
  }
  /* Its seek waits for its first data rather than its caps: the content
   * asks for its allocation after them, which the seek's flush would
   * refuse, and it would then ask again once current. */
  if (type == GST_EVENT_CAPS && ahead->output == GateState::Prerolling) {
    gst_event_replace (&ahead->caps, event);
    gst_event_unref (event);
    return;
  }
  step = ruz::gate_step (ahead->output, gate_event (event, ahead->seek_seqnum));
  set_ahead_output (comp, ahead, step.state);
  switch (step.action) {
    case GateAction::SeekStack:
      queue_action (comp, ACTION_SEEK_AHEAD, ahead->serial, FALSE, FALSE);
      /* fall through */
    case GateAction::Pass:
      if (type == GST_EVENT_CAPS)
        gst_event_replace (&ahead->caps, event);
      break;
    case GateAction::PassStackSegment:
    case GateAction::PassContentSegment:
      gst_event_replace (&ahead->segment, event);
      break;
    default:
      break;
  }
  gst_event_unref (event);
}

static gboolean
ahead_event (GstPad *pad, GstObject *parent, GstEvent *event)
{
  RuzComposition *comp = owner (pad);
  RuzCompositionPrivate *priv = PRIV (comp);
  Origin from;

  GST_OBJECT_LOCK (comp);
  while ((from = origin (priv, pad)) == FROM_AHEAD && held_back (priv->ahead, event))
    g_cond_wait (&priv->output_cond, GST_OBJECT_GET_LOCK (comp));
  if (from == FROM_AHEAD)
    hold_event (comp, priv->ahead, event);
  GST_OBJECT_UNLOCK (comp);

  if (from == FROM_TAKEN) {
    release_held (comp);
    return stack_event (comp, event);
  }
  if (from == FROM_STALE)
    gst_event_unref (event);
  return from != FROM_STALE;
}

/* Data of the stack being prepared waits for its seek's flush, then for
 * the stack to be current.  Returns whether it is current; otherwise
 * @ret tells what became of the data. */
static gboolean
ahead_data (GstPad *pad, GstFlowReturn *ret)
{
  RuzComposition *comp = owner (pad);
  RuzCompositionPrivate *priv = PRIV (comp);
  ruz::GateStep step = {GateState::Idle, GateAction::Refuse};
  Origin from;

  GST_OBJECT_LOCK (comp);
  while ((from = origin (priv, pad)) == FROM_AHEAD) {
    AheadStack *ahead = priv->ahead;

    step = ruz::gate_step (ahead->output, GateEvent::Buffer);
    if (held_back (ahead, NULL) || step.action == GateAction::Wait) {
      g_cond_wait (&priv->output_cond, GST_OBJECT_GET_LOCK (comp));
      continue;
    }
    set_ahead_output (comp, ahead, step.state);
    if (step.action != GateAction::SeekStack)
      break;
    queue_action (comp, ACTION_SEEK_AHEAD, ahead->serial, FALSE, FALSE);
  }
  GST_OBJECT_UNLOCK (comp);

  if (from == FROM_TAKEN) {
    release_held (comp);
    return TRUE;
  }
  *ret = from == FROM_STALE ? GST_FLOW_FLUSHING : dropped_flow (step.action);
  return FALSE;
}

static GstFlowReturn
ahead_chain (GstPad *pad, GstObject *parent, GstBuffer *buffer)
{
  GstFlowReturn ret;

  if (ahead_data (pad, &ret))
    return stack_buffer (owner (pad), buffer);
  gst_buffer_unref (buffer);
  return ret;
}

static GstFlowReturn
ahead_chain_list (GstPad *pad, GstObject *parent, GstBufferList *list)
{
  GstFlowReturn ret;

  if (ahead_data (pad, &ret))
    return stack_buffer_list (owner (pad), list);
  gst_buffer_list_unref (list);
  return ret;
}

/* With the object lock held.  Content asks for its allocation once it
 * knows its caps, just before it renders its first data, which the seek
 * would throw away: the seek goes now, and the answer waits for its flush,
 * after which the content renders from where the seek put it. */
static void
seek_before_rendering (RuzComposition *comp, GstPad *pad)
{
  RuzCompositionPrivate *priv = PRIV (comp);

  if (priv->ahead->output != GateState::Prerolling)
    return;
  set_ahead_output (comp, priv->ahead, GateState::AwaitingFlush);
  queue_action (comp, ACTION_SEEK_AHEAD, priv->ahead->serial, FALSE, FALSE);
  while (origin (priv, pad) == FROM_AHEAD && priv->ahead->output == GateState::AwaitingFlush)
    g_cond_wait (&priv->output_cond, GST_OBJECT_GET_LOCK (comp));
}

/* The content negotiates with downstream as if it played, but a
 * serialized query (allocation) would wait for the stack that plays, which
 * a paused sink may hold, while the prepared content holds its own stream
 * lock against its seek.  An allocation query downstream answered the same
 * before gets that answer; any other goes unanswered, and the content asks
 * again once linked to the src pad. */
static gboolean
ahead_query (GstPad *pad, GstObject *parent, GstQuery *query)
{
  RuzComposition *comp = owner (pad);
  RuzCompositionPrivate *priv = PRIV (comp);
  Origin from;
  gboolean known = FALSE, answered = FALSE;

  GST_OBJECT_LOCK (comp);
  from = origin (priv, pad);
  if (from == FROM_AHEAD && GST_QUERY_TYPE (query) == GST_QUERY_ALLOCATION) {
    known = answer_as_downstream (priv, query, &answered);
    if (priv->ahead->allocation != AHEAD_UNANSWERED)
      priv->ahead->allocation = known ? AHEAD_ANSWERED : AHEAD_UNANSWERED;
    seek_before_rendering (comp, pad);
  }
  GST_OBJECT_UNLOCK (comp);
  if (known)
    return answered;
  if (from == FROM_TAKEN)
    return query_downstream (comp, query);
  if (GST_QUERY_IS_SERIALIZED (query))
    return FALSE;
  return gst_pad_peer_query (priv->srcpad, query);
}

static GstPad *
ahead_pad_new (RuzComposition *comp)
{
  GstPad *pad = GST_PAD (gst_object_ref_sink (gst_pad_new ("ahead", GST_PAD_SINK)));

  gst_pad_set_element_private (pad, comp);
  gst_pad_set_event_function (pad, ahead_event);
  gst_pad_set_chain_function (pad, ahead_chain);
  gst_pad_set_chain_list_function (pad, ahead_chain_list);
  gst_pad_set_query_function (pad, ahead_query);
  gst_pad_set_active (pad, TRUE);
  return pad;
}

/* Once its members stopped, nothing reaches its pad any more. */
static void
free_ahead (AheadStack *ahead)
{
  gst_clear_event (&ahead->caps);
  gst_clear_event (&ahead->segment);
  gst_pad_set_active (ahead->pad, FALSE);
  gst_object_unref (ahead->pad);
  g_list_free (ahead->members);
  delete ahead;
}

/* ---- preparing ---- */

/* An object still a bin child plays, or stops after a swap. */
static gboolean
shares_members (RuzComposition *comp, const ruz::Stack &stack, const std::vector<RuzObject *> &objects)
{
  for (size_t member : stack.members)
    if (gst_object_has_as_parent (GST_OBJECT (objects[member]), GST_OBJECT (comp)))
      return TRUE;
  return FALSE;
}

/* Prerolls the members without playing them: a live one, which sends
 * nothing before PLAYING, tells so here, before any data, and is not
 * prepared. */
static gboolean
preroll_members (AheadStack *ahead)
{
  gboolean usable = TRUE;

  for (GList *l = ahead->members; l; l = l->next) {
    GstStateChangeReturn ret = gst_element_set_state (GST_ELEMENT (l->data), GST_STATE_PAUSED);

    usable &= ret != GST_STATE_CHANGE_FAILURE && ret != GST_STATE_CHANGE_NO_PREROLL;
  }
  return usable;
}

static gboolean
preparable (RuzComposition *comp, const ruz::Stack &stack, const std::vector<RuzObject *> &objects)
{
  return !stack.empty () && !RUZ_IS_OPERATION (objects[stack.tree.front ().object]) &&
      !shares_members (comp, stack, objects);
}

/* With the stack lock held. */
static gboolean
preparable_at (RuzComposition *comp, GstClockTime position)
{
  RuzCompositionPrivate *priv = PRIV (comp);
  const PlacedChildren &children = placements (priv);

  return preparable (comp, stack_from (priv, children, position), children.objects);
}

static void
build_ahead (RuzComposition *comp, GstClockTime position)
{
  RuzCompositionPrivate *priv = PRIV (comp);
  const PlacedChildren &children = placements (priv);
  gboolean asked;
  ruz::Stack stack = stack_from (priv, children, position, &asked);
  /* Starting the members may re-enter a commit, which reads the children
   * anew. */
  const std::vector<RuzObject *> objects = children.objects;
  AheadStack *ahead;
  GstPad *top;

  if (!preparable (comp, stack, objects))
    return;
  ahead = new AheadStack ();
  ahead->pad = ahead_pad_new (comp);
  ahead->root = objects[stack.tree.front ().object];
  ahead->identity = identify (stack, objects, forward (priv));
  ahead->asked = asked;
  ahead->span = span_of (priv, stack, position);
  ahead->seek_seqnum = gst_util_seqnum_next ();
  ahead->output = GateState::Prerolling;
  for (size_t member : stack.members)
    enter_stack (comp, objects[member], &ahead->members);
  link_tree (stack.tree.front (), objects);
  top = gst_element_get_static_pad (GST_ELEMENT (ahead->root), "src");
  gst_pad_link_full (top, ahead->pad, GST_PAD_LINK_CHECK_NOTHING);
  gst_object_unref (top);

  GST_OBJECT_LOCK (comp);
  ahead->serial = ++priv->ahead_serial;
  priv->ahead = ahead;
  GST_OBJECT_UNLOCK (comp);
  GST_LOG_OBJECT (comp, "preparing the stack from %" GST_TIME_FORMAT, GST_TIME_ARGS (position));
  if (!preroll_members (ahead))
    discard_ahead (comp);
}

/* With the stack lock held: whether the stack after @stack_id is to be
 * prepared now, from @position.  Not after the stack that ends the
 * composition or has ended already, nor where a seek waits to switch
 * elsewhere. */
static gboolean
prepare_due (RuzComposition *comp, guint stack_id, GstClockTime *position)
{
  RuzCompositionPrivate *priv = PRIV (comp);
  gboolean due;

  GST_OBJECT_LOCK (comp);
  due = priv->running && stack_id == priv->stack_id && !priv->ahead && !priv->stack_is_last &&
      !GST_CLOCK_TIME_IS_VALID (priv->switch_to) && priv->output != GateState::Idle &&
      priv->output != GateState::Done && !priv->downstream_flushing;
  *position = forward (priv) ? priv->stack_stop : priv->stack_start;
  GST_OBJECT_UNLOCK (comp);
  return due;
}

/* The worker, once a stack plays.  Building holds the state lock, as a
 * stack switch does; most next stacks cannot be prepared (a track's stacks
 * share its mixer), which is told without it. */
void
prepare_ahead (RuzComposition *comp, guint stack_id)
{
  RuzCompositionPrivate *priv = PRIV (comp);
  GstClockTime position;
  gboolean due;

  g_rec_mutex_lock (&priv->stack_lock);
  due = prepare_due (comp, stack_id, &position) && preparable_at (comp, position);
  g_rec_mutex_unlock (&priv->stack_lock);
  if (!due)
    return;

  GST_STATE_LOCK (comp);
  g_rec_mutex_lock (&priv->stack_lock);
  if (prepare_due (comp, stack_id, &position))
    build_ahead (comp, position);
  g_rec_mutex_unlock (&priv->stack_lock);
  GST_STATE_UNLOCK (comp);
}

/* The worker, once the prepared content first showed itself.  Content
 * refusing its seek is left to the switch, which reports it. */
void
seek_ahead (RuzComposition *comp, guint serial)
{
  RuzCompositionPrivate *priv = PRIV (comp);
  AheadStack *ahead;
  GstEvent *seek = NULL;

  g_rec_mutex_lock (&priv->stack_lock);
  GST_OBJECT_LOCK (comp);
  ahead = priv->ahead;
  if (ahead && ahead->serial == serial && ahead->output == GateState::AwaitingFlush) {
    seek = gst_event_new_seek (priv->rate, GST_FORMAT_TIME,
        (GstSeekFlags) (GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE), GST_SEEK_TYPE_SET, ahead->span.start,
        GST_SEEK_TYPE_SET, ahead->span.stop);
    gst_event_set_seqnum (seek, ahead->seek_seqnum);
  }
  GST_OBJECT_UNLOCK (comp);
  if (seek && !gst_pad_push_event (ahead->pad, seek)) {
    GST_OBJECT_LOCK (comp);
    set_ahead_output (comp, ahead, GateState::Idle);
    GST_OBJECT_UNLOCK (comp);
  }
  g_rec_mutex_unlock (&priv->stack_lock);
}

/* ---- swapping, dropping ---- */

/* The prepared stack plays, on the base the one before reached, its gate
 * awaiting the segment it held.  Its output stays linked to its own pad,
 * which the src pad's upstream traffic then goes to: nothing moves, and
 * its thread goes on at once.  Content that asked for its allocation
 * without getting downstream's answer asks again now.  The stack that
 * ended is left detached, to stop once the new one streams.  Returns the
 * new stack's id. */
static guint
swap_in (RuzComposition *comp)
{
  RuzCompositionPrivate *priv = PRIV (comp);
  AheadStack *ahead = priv->ahead;
  guint32 seqnum = gst_util_seqnum_next ();
  GList *ended = detach_current (comp, seqnum);
  guint stack_id;
  gboolean answered;

  *priv->stack_identity = ahead->identity;
  priv->stack_asked = ahead->asked;
  priv->stack_members = ahead->members;
  ahead->members = NULL;
  priv->detached = ended;
  GST_OBJECT_LOCK (comp);
  priv->detached_taken = priv->taken;
  begin_stack (priv, ahead->span, ahead->seek_seqnum);
  priv->taken = ahead;
  priv->ahead = NULL;
  answered = ahead->allocation == AHEAD_ANSWERED;
  g_atomic_int_set (&priv->taken_holds, ahead->caps || ahead->segment);
  set_output (comp, GateState::AwaitingSegment);
  stack_id = priv->stack_id;
  GST_OBJECT_UNLOCK (comp);
  if (!answered)
    gst_pad_push_event (ahead->pad, gst_event_new_reconfigure ());
  return stack_id;
}

/* With the stack lock held: the stack a swap left detached stops. */
void
settle_detached (RuzComposition *comp)
{
  RuzCompositionPrivate *priv = PRIV (comp);
  AheadStack *taken = priv->detached_taken;

  if (priv->detached)
    drop_detached (comp, priv->detached);
  priv->detached = NULL;
  GST_OBJECT_LOCK (comp);
  priv->detached_taken = NULL;
  GST_OBJECT_UNLOCK (comp);
  if (taken)
    free_ahead (taken);
}

/* With the state and stack locks held, after a swap to @stack_id: its
 * members take the bin's state; the stack after it is prepared now, not
 * once its segment went, which short content reaches only at its end,
 * and before the one that ended stops, which may take a while. */
static void
settle (RuzComposition *comp, guint stack_id)
{
  RuzCompositionPrivate *priv = PRIV (comp);
  GstClockTime next;

  for (GList *l = priv->stack_members; l; l = l->next)
    gst_element_sync_state_with_parent (GST_ELEMENT (l->data));
  GST_LOG_OBJECT (comp, "stack %u playing, prepared", stack_id);
  if (prepare_due (comp, stack_id, &next))
    build_ahead (comp, next);
  settle_detached (comp);
}

/* The worker, after a swap on the streaming thread. */
void
settle_swap (RuzComposition *comp, guint stack_id)
{
  RuzCompositionPrivate *priv = PRIV (comp);
  gboolean current;

  GST_STATE_LOCK (comp);
  g_rec_mutex_lock (&priv->stack_lock);
  GST_OBJECT_LOCK (comp);
  current = priv->running && priv->stack_id == stack_id;
  GST_OBJECT_UNLOCK (comp);
  if (current)
    settle (comp, stack_id);
  else
    settle_detached (comp);
  g_rec_mutex_unlock (&priv->stack_lock);
  GST_STATE_UNLOCK (comp);
}

/* With the stack lock held: whether the prepared stack is the one due at
 * @position and ready. */
static gboolean
ready_at (RuzComposition *comp, GstClockTime position)
{
  RuzCompositionPrivate *priv = PRIV (comp);
  gboolean ready;

  GST_OBJECT_LOCK (comp);
  ready = priv->ahead && priv->ahead->span.position == position && priv->ahead->output == GateState::Streaming;
  GST_OBJECT_UNLOCK (comp);
  return ready;
}

/* With the stack lock held, off the worker: swaps to the prepared stack if
 * it is due at @position and ready, leaving the rest to the worker.  Not
 * while the worker has yet to settle the swap before. */
gboolean
swap_ahead_now (RuzComposition *comp, GstClockTime position)
{
  RuzCompositionPrivate *priv = PRIV (comp);

  if (priv->detached || priv->detached_taken || !ready_at (comp, position))
    return FALSE;
  queue_action (comp, ACTION_SETTLE_SWAP, swap_in (comp), FALSE, FALSE);
  return TRUE;
}

/* The worker, at the end of a stack, with the stack lock held: swaps to
 * the prepared stack if it is the one due at @position and ready, or
 * defers the switch until it is ready or failed.  Returns FALSE where the
 * next stack is to be built as ever. */
gboolean
swap_to_ahead (RuzComposition *comp, GstClockTime position, guint ended)
{
  RuzCompositionPrivate *priv = PRIV (comp);
  GateState output = GateState::Idle;
  gboolean due;

  GST_OBJECT_LOCK (comp);
  due = priv->ahead && priv->ahead->span.position == position;
  if (due)
    output = priv->ahead->output;
  if (due && pending (output))
    priv->switch_deferred = ended;
  GST_OBJECT_UNLOCK (comp);
  if (!due || (output != GateState::Streaming && !pending (output)))
    return FALSE;
  if (output == GateState::Streaming) {
    settle_detached (comp);
    settle (comp, swap_in (comp));
  } else
    GST_LOG_OBJECT (comp, "stack %u ended, the next one still prepares", ended);
  return TRUE;
}

/* With the stack lock held. */
void
discard_ahead (RuzComposition *comp)
{
  RuzCompositionPrivate *priv = PRIV (comp);
  AheadStack *ahead = priv->ahead;

  if (!ahead)
    return;
  GST_OBJECT_LOCK (comp);
  set_ahead_output (comp, ahead, GateState::Idle);
  GST_OBJECT_UNLOCK (comp);
  teardown_members (comp, ahead->members, gst_util_seqnum_next ());
  ahead->members = NULL;
  GST_OBJECT_LOCK (comp);
  priv->ahead = NULL;
  GST_OBJECT_UNLOCK (comp);
  free_ahead (ahead);
  GST_LOG_OBJECT (comp, "prepared stack dropped");
}

/* With the stack lock held, once the members of the stack that plays
 * stopped. */
void
forget_taken (RuzComposition *comp)
{
  RuzCompositionPrivate *priv = PRIV (comp);
  AheadStack *taken = priv->taken;

  if (!taken)
    return;
  GST_OBJECT_LOCK (comp);
  priv->taken = NULL;
  GST_OBJECT_UNLOCK (comp);
  free_ahead (taken);
}
