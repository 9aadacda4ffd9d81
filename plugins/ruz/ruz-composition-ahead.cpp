/* RuzComposition: the next stack, prepared while the current one plays.
 *
 * The current stack's end is known, so the stack after it is built,
 * started and seeked ahead of time, its output reaching a pad of its own
 * that keeps its caps and segment and holds its first data.  At the
 * current stack's end the switch is a swap: the prepared stack's output is
 * linked to the src pad and what it held goes downstream through the gate,
 * from its own streaming thread.  Only a stack under a source is prepared
 * (one under an operation is seeked once its sources spoke, see
 * play_stack), and only one sharing no object with the stack that plays.
 * Any change (a commit, a seek, a stop) drops it.  One not ready at the
 * switch becomes current as far as it got, its gate going on from there;
 * one whose content failed is dropped, and the next stack built there as
 * ever, which reports the fault.
 */
#include "ruz-composition-private.h"
#include "ruz-operation.h"


/* With the object lock held. */
static void
set_ahead_output (RuzComposition * comp, AheadStack * ahead,
    GateState output)
{
  ahead->output = output;
  g_cond_broadcast (&PRIV (comp)->output_cond);
}

void
refuse_ahead (RuzComposition * comp)
{
  if (PRIV (comp)->ahead)
    set_ahead_output (comp, PRIV (comp)->ahead, GateState::Idle);
}

/* ---- the prepared stack's pad ---- */

typedef enum
{
  FROM_AHEAD,                   /* the stack being prepared */
  FROM_TAKEN,                   /* the prepared stack that became current */
  FROM_STALE                    /* a dropped one, stopping */
} Origin;

/* With the object lock held. */
static Origin
origin (RuzCompositionPrivate * priv, GstPad * pad)
{
  if (priv->ahead && priv->ahead->pad == pad)
    return FROM_AHEAD;
  if (priv->taken && priv->taken->pad == pad)
    return FROM_TAKEN;
  return FROM_STALE;
}

static RuzComposition *
owner (GstPad * pad)
{
  return RUZ_COMPOSITION (gst_pad_get_element_private (pad));
}

/* Once the stack is current, what it held goes first, as if it came now.
 * Only its own streaming thread gets here, and only until its output is
 * linked to the src pad, which then sends its sticky events anew. */
static void
release_held (RuzComposition * comp)
{
  RuzCompositionPrivate *priv = PRIV (comp);
  GstEvent *caps, *segment;

  GST_OBJECT_LOCK (comp);
  caps = priv->taken->caps;
  segment = priv->taken->segment;
  priv->taken->caps = priv->taken->segment = NULL;
  GST_OBJECT_UNLOCK (comp);
  if (caps)
    stack_event (comp, caps);
  if (segment)
    stack_event (comp, segment);
}

/* With the object lock held: a ready stack holds everything serialized
 * until it is current or dropped. */
static gboolean
held_back (AheadStack * ahead, GstEvent * event)
{
  return ahead->output == GateState::Streaming
      && (!event || GST_EVENT_IS_SERIALIZED (event));
}

/* With the object lock held: the prepared stack's gate, keeping what
 * would pass. */
static void
hold_event (RuzComposition * comp, AheadStack * ahead, GstEvent * event)
{
  GstEventType type = GST_EVENT_TYPE (event);
  ruz::GateStep step;

  if (type == GST_EVENT_STREAM_START || type == GST_EVENT_TAG
      || (!GST_EVENT_IS_SERIALIZED (event) && type != GST_EVENT_FLUSH_START)) {
    gst_event_unref (event);
    return;
  }
  step = ruz::gate_step (ahead->output, gate_event (event,
          ahead->seek_seqnum));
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
ahead_event (GstPad * pad, GstObject * parent, GstEvent * event)
{
  RuzComposition *comp = owner (pad);
  RuzCompositionPrivate *priv = PRIV (comp);
  Origin from;

  GST_OBJECT_LOCK (comp);
  while ((from = origin (priv, pad)) == FROM_AHEAD
      && held_back (priv->ahead, event))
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
ahead_data (GstPad * pad, GstFlowReturn * ret)
{
  RuzComposition *comp = owner (pad);
  RuzCompositionPrivate *priv = PRIV (comp);
  ruz::GateStep step = { GateState::Idle, GateAction::Refuse };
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
  *ret = from == FROM_STALE || step.action == GateAction::Refuse ?
      GST_FLOW_FLUSHING : GST_FLOW_OK;
  return FALSE;
}

static GstFlowReturn
ahead_chain (GstPad * pad, GstObject * parent, GstBuffer * buffer)
{
  GstFlowReturn ret;

  if (ahead_data (pad, &ret))
    return stack_buffer (owner (pad), buffer);
  gst_buffer_unref (buffer);
  return ret;
}

static GstFlowReturn
ahead_chain_list (GstPad * pad, GstObject * parent, GstBufferList * list)
{
  GstFlowReturn ret;

  if (ahead_data (pad, &ret))
    return stack_buffer_list (owner (pad), list);
  gst_buffer_list_unref (list);
  return ret;
}

/* The content negotiates with downstream as if it played. */
static gboolean
ahead_query (GstPad * pad, GstObject * parent, GstQuery * query)
{
  return gst_pad_peer_query (PRIV (owner (pad))->srcpad, query);
}

static GstPad *
ahead_pad_new (RuzComposition * comp)
{
  GstPad *pad = GST_PAD (gst_object_ref_sink (gst_pad_new ("ahead",
              GST_PAD_SINK)));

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
free_ahead (AheadStack * ahead)
{
  gst_clear_event (&ahead->caps);
  gst_clear_event (&ahead->segment);
  gst_pad_set_active (ahead->pad, FALSE);
  gst_object_unref (ahead->pad);
  g_list_free (ahead->members);
  delete ahead;
}

/* ---- preparing, swapping, dropping ---- */

static gboolean
shares_members (RuzCompositionPrivate * priv, const ruz::Stack & stack,
    const std::vector<RuzObject *> &objects)
{
  for (size_t member : stack.members)
    if (g_list_find (priv->stack_members, objects[member]))
      return TRUE;
  return FALSE;
}

static void
build_ahead (RuzComposition * comp, GstClockTime position)
{
  RuzCompositionPrivate *priv = PRIV (comp);
  std::vector<RuzObject *> objects;
  std::vector<ruz::Placement> placed = placements (priv, objects);
  ruz::Stack stack = stack_from (priv, placed, position);
  AheadStack *ahead;
  GstPad *top;

  if (stack.empty () || RUZ_IS_OPERATION (objects[stack.tree.front ().object])
      || shares_members (priv, stack, objects))
    return;
  ahead = new AheadStack ();
  ahead->pad = ahead_pad_new (comp);
  ahead->root = objects[stack.tree.front ().object];
  ahead->identity = identify (stack, objects, forward (priv));
  ahead->span = span_of (priv, stack, position);
  ahead->serial = ++priv->ahead_serial;
  ahead->seek_seqnum = gst_util_seqnum_next ();
  ahead->output = GateState::Prerolling;
  for (size_t member : stack.members)
    enter_stack (comp, objects[member], &ahead->members);
  link_tree (stack.tree.front (), objects);
  top = gst_element_get_static_pad (GST_ELEMENT (ahead->root), "src");
  gst_pad_link_full (top, ahead->pad, GST_PAD_LINK_CHECK_NOTHING);
  gst_object_unref (top);

  GST_OBJECT_LOCK (comp);
  priv->ahead = ahead;
  GST_OBJECT_UNLOCK (comp);
  for (GList * l = ahead->members; l; l = l->next)
    gst_element_sync_state_with_parent (GST_ELEMENT (l->data));
  GST_LOG_OBJECT (comp, "preparing the stack from %" GST_TIME_FORMAT,
      GST_TIME_ARGS (position));
}

/* The worker, once a stack plays: the one after it is prepared unless the
 * stack ends the composition or a seek waits to switch elsewhere.  It
 * holds the state lock, as a stack switch does. */
void
prepare_ahead (RuzComposition * comp, guint stack_id)
{
  RuzCompositionPrivate *priv = PRIV (comp);
  GstClockTime position;
  gboolean due;

  GST_STATE_LOCK (comp);
  g_rec_mutex_lock (&priv->stack_lock);
  GST_OBJECT_LOCK (comp);
  due = priv->running && stack_id == priv->stack_id && !priv->ahead
      && !priv->stack_is_last && !GST_CLOCK_TIME_IS_VALID (priv->switch_to)
      && priv->output != GateState::Idle && priv->output != GateState::Done;
  position = forward (priv) ? priv->stack_stop : priv->stack_start;
  GST_OBJECT_UNLOCK (comp);
  if (due)
    build_ahead (comp, position);
  g_rec_mutex_unlock (&priv->stack_lock);
  GST_STATE_UNLOCK (comp);
}

/* The worker, once the prepared content first showed itself. */
void
seek_ahead (RuzComposition * comp, guint serial)
{
  RuzCompositionPrivate *priv = PRIV (comp);
  AheadStack *ahead;
  GstEvent *seek = NULL;

  g_rec_mutex_lock (&priv->stack_lock);
  GST_OBJECT_LOCK (comp);
  ahead = priv->ahead;
  if (ahead && ahead->serial == serial
      && ahead->output == GateState::AwaitingFlush) {
    seek = gst_event_new_seek (priv->rate, GST_FORMAT_TIME,
        (GstSeekFlags) (GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE),
        GST_SEEK_TYPE_SET, ahead->span.start, GST_SEEK_TYPE_SET,
        ahead->span.stop);
    gst_event_set_seqnum (seek, ahead->seek_seqnum);
  }
  GST_OBJECT_UNLOCK (comp);
  /* Content refusing its seek is left to the switch, which reports it. */
  if (seek)
    ahead->seek_sent = TRUE;
  if (seek && !gst_pad_push_event (ahead->pad, seek)) {
    GST_OBJECT_LOCK (comp);
    set_ahead_output (comp, ahead, ruz::gate_step (ahead->output,
            GateEvent::SeekRefused).state);
    GST_OBJECT_UNLOCK (comp);
  }
  g_rec_mutex_unlock (&priv->stack_lock);
}

/* Whether the stack prepared is the one due at @position, and its content
 * did not fail. */
gboolean
ahead_due (RuzComposition * comp, GstClockTime position)
{
  RuzCompositionPrivate *priv = PRIV (comp);
  gboolean due;

  GST_OBJECT_LOCK (comp);
  due = priv->ahead && priv->ahead->span.position == position
      && priv->ahead->output != GateState::Idle
      && priv->ahead->output != GateState::Done;
  GST_OBJECT_UNLOCK (comp);
  return due;
}

/* Keeps the prepared output from pushing into nothing while it moves. */
static GstPadProbeReturn
hold_while_moving (GstPad * pad, GstPadProbeInfo * info, gpointer data)
{
  return GST_PAD_PROBE_OK;
}

/* After the current stack was torn down: the prepared one plays, on the
 * base the one before reached, its gate where its preparation got; a ready
 * one awaits the segment it held, and a seek still to send is the
 * stack's own. */
void
take_ahead (RuzComposition * comp)
{
  RuzCompositionPrivate *priv = PRIV (comp);
  AheadStack *ahead = priv->ahead;
  GstPad *top = gst_element_get_static_pad (GST_ELEMENT (ahead->root), "src");
  gulong hold = gst_pad_add_probe (top, GST_PAD_PROBE_TYPE_BLOCK_DOWNSTREAM,
      hold_while_moving, NULL, NULL);
  GateState output;
  guint stack_id;

  *priv->stack_identity = ahead->identity;
  priv->stack_members = ahead->members;
  ahead->members = NULL;
  GST_OBJECT_LOCK (comp);
  begin_stack (priv, ahead->span, ahead->seek_seqnum);
  priv->taken = ahead;
  priv->ahead = NULL;
  output = ahead->output == GateState::Streaming ?
      GateState::AwaitingSegment : ahead->output;
  set_output (comp, output);
  stack_id = priv->stack_id;
  if (output == GateState::AwaitingFlush && !ahead->seek_sent)
    queue_action (comp, ACTION_SEEK_STACK, stack_id, FALSE, FALSE);
  GST_OBJECT_UNLOCK (comp);

  gst_pad_unlink (top, ahead->pad);
  gst_ghost_pad_set_target (GST_GHOST_PAD (priv->srcpad), top);
  gst_pad_remove_probe (top, hold);
  gst_object_unref (top);
  GST_LOG_OBJECT (comp, "stack %u playing, prepared", stack_id);
  queue_action (comp, ACTION_PREPARE, stack_id, FALSE, FALSE);
}

/* With the stack lock held. */
void
discard_ahead (RuzComposition * comp)
{
  RuzCompositionPrivate *priv = PRIV (comp);
  AheadStack *ahead = priv->ahead;

  if (!ahead)
    return;
  GST_OBJECT_LOCK (comp);
  set_ahead_output (comp, ahead, GateState::Idle);
  GST_OBJECT_UNLOCK (comp);
  for (GList * l = ahead->members; l; l = l->next)
    stop_member (RUZ_OBJECT (l->data));
  for (GList * l = ahead->members; l; l = l->next)
    leave_stack (comp, RUZ_OBJECT (l->data));
  GST_OBJECT_LOCK (comp);
  priv->ahead = NULL;
  GST_OBJECT_UNLOCK (comp);
  free_ahead (ahead);
  GST_LOG_OBJECT (comp, "prepared stack dropped");
}

/* With the stack lock held, once the members of the stack that plays
 * stopped. */
void
forget_taken (RuzComposition * comp)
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
