/* RuzComposition: the output gate.  The src pad's own functions, and the
 * internal pad that receives the playing stack's output, which the gate
 * (ruz-gate.h) lets through, holds, rebases or ends. */
#include "ruz-composition-private.h"

gboolean
positioning (GateState output)
{
  return output == GateState::Prerolling || output == GateState::AwaitingFlush || output == GateState::Flushing ||
      output == GateState::AwaitingSegment;
}

/* With the object lock held.  A worker waiting for the stack to stream
 * hears when it never will; streaming is told once the segment went. */
void
set_output (RuzComposition *comp, GateState output)
{
  RuzCompositionPrivate *priv = PRIV (comp);

  priv->output = output;
  g_cond_broadcast (&priv->output_cond);
  if (priv->commits_parked && (output == GateState::Idle || output == GateState::Done))
    queue_action (comp, ACTION_WAKE, 0, FALSE, FALSE);
}

/* Downstream running time counts the stacks played before, the stack's own
 * does not: quality reports must not make the content think it is late. */
static GstEvent *
qos_in_stack_time (RuzComposition *comp, GstEvent *event)
{
  GstQOSType type;
  gdouble proportion;
  GstClockTimeDiff diff;
  GstClockTime timestamp, base;
  GstEvent *translated;

  gst_event_parse_qos (event, &type, &proportion, &diff, &timestamp);
  GST_OBJECT_LOCK (comp);
  base = PRIV (comp)->base;
  GST_OBJECT_UNLOCK (comp);
  /* A report from before this stack, or one its own time cannot carry. */
  if (!GST_CLOCK_TIME_IS_VALID (timestamp) || timestamp < base ||
      (diff < 0 && (GstClockTime) -diff > timestamp - base)) {
    gst_event_unref (event);
    return NULL;
  }
  translated = gst_event_new_qos (type, proportion, diff, timestamp - base);
  gst_event_set_seqnum (translated, gst_event_get_seqnum (event));
  gst_event_unref (event);
  return translated;
}

/* The pad a prepared stack that became current plays into, if one did:
 * what goes upstream goes there.  A reference. */
static GstPad *
taken_pad (RuzCompositionPrivate *priv, GstObject *parent)
{
  GstPad *pad = NULL;

  GST_OBJECT_LOCK (parent);
  if (priv->taken)
    pad = GST_PAD (gst_object_ref (priv->taken->pad));
  GST_OBJECT_UNLOCK (parent);
  return pad;
}

/* Upstream events reach the content that plays. */
static gboolean
send_upstream (GstPad *pad, GstObject *parent, GstEvent *event)
{
  GstPad *taken = taken_pad (PRIV (parent), parent);
  gboolean sent;

  if (!taken)
    return gst_pad_event_default (pad, parent, event);
  sent = gst_pad_push_event (taken, event);
  gst_object_unref (taken);
  return sent;
}

static gboolean
query_upstream (GstPad *pad, GstObject *parent, GstQuery *query)
{
  GstPad *taken = taken_pad (PRIV (parent), parent);
  gboolean answered;

  if (!taken)
    return gst_pad_query_default (pad, parent, query);
  answered = gst_pad_peer_query (taken, query);
  gst_object_unref (taken);
  return answered;
}

gboolean
src_event (GstPad *pad, GstObject *parent, GstEvent *event)
{
  RuzComposition *comp = RUZ_COMPOSITION (parent);
  RuzCompositionPrivate *priv = PRIV (comp);
  gboolean own;

  if (GST_EVENT_TYPE (event) == GST_EVENT_QOS) {
    event = qos_in_stack_time (comp, event);
    return event ? send_upstream (pad, parent, event) : TRUE;
  }
  if (GST_EVENT_TYPE (event) == GST_EVENT_RECONFIGURE) {
    GST_OBJECT_LOCK (comp);
    forget_allocation (priv);
    GST_OBJECT_UNLOCK (comp);
  }
  if (GST_EVENT_TYPE (event) != GST_EVENT_SEEK)
    return send_upstream (pad, parent, event);

  GST_OBJECT_LOCK (comp);
  own = gst_event_get_seqnum (event) == priv->seek_seqnum;
  GST_OBJECT_UNLOCK (comp);
  if (own)
    return send_upstream (pad, parent, event);
  return handle_application_seek (comp, event);
}

gboolean
src_query (GstPad *pad, GstObject *parent, GstQuery *query)
{
  RuzComposition *comp = RUZ_COMPOSITION (parent);
  RuzCompositionPrivate *priv = PRIV (comp);
  GstFormat format;

  switch (GST_QUERY_TYPE (query)) {
    case GST_QUERY_POSITION:
      gst_query_parse_position (query, &format, NULL);
      if (format != GST_FORMAT_TIME)
        return FALSE;
      gst_query_set_position (query, format, current_position (comp));
      return TRUE;
    case GST_QUERY_DURATION:
      gst_query_parse_duration (query, &format, NULL);
      if (format != GST_FORMAT_TIME)
        return FALSE;
      GST_OBJECT_LOCK (comp);
      gst_query_set_duration (query, format, priv->extent.duration);
      GST_OBJECT_UNLOCK (comp);
      return TRUE;
    case GST_QUERY_SEEKING:
      gst_query_parse_seeking (query, &format, NULL, NULL, NULL);
      if (format != GST_FORMAT_TIME)
        return FALSE;
      GST_OBJECT_LOCK (comp);
      gst_query_set_seeking (query, format, TRUE, priv->extent.start, priv->extent.end ());
      GST_OBJECT_UNLOCK (comp);
      return TRUE;
    default:
      break;
  }
  if (query_upstream (pad, parent, query))
    return TRUE;
  if (GST_QUERY_TYPE (query) == GST_QUERY_CAPS) {
    /* Before the first stack anything may come. */
    GstCaps *filter, *any = gst_caps_new_any ();

    gst_query_parse_caps (query, &filter);
    gst_query_set_caps_result (query, filter ? filter : any);
    gst_caps_unref (any);
    return TRUE;
  }
  return FALSE;
}

/* ---- downstream's answer to an allocation query ---- */

/* With the object lock held.  Downstream asks for it anew (it was relinked,
 * or its needs changed): a prepared stack answered from what it knew asks
 * again once current. */
void
forget_allocation (RuzCompositionPrivate *priv)
{
  if (priv->allocation)
    gst_query_unref (priv->allocation);
  priv->allocation = NULL;
  if (priv->ahead && priv->ahead->allocation == AHEAD_ANSWERED)
    priv->ahead->allocation = AHEAD_UNANSWERED;
}

static gboolean
offers_pool (GstQuery *query)
{
  for (guint i = 0; i < gst_query_get_n_allocation_pools (query); ++i) {
    GstBufferPool *pool = NULL;

    gst_query_parse_nth_allocation_pool (query, i, &pool, NULL, NULL, NULL);
    if (pool) {
      gst_object_unref (pool);
      return TRUE;
    }
  }
  return FALSE;
}

static gboolean
pad_flushing (GstPad *pad)
{
  gboolean flushing;

  GST_OBJECT_LOCK (pad);
  flushing = GST_PAD_IS_FLUSHING (pad);
  GST_OBJECT_UNLOCK (pad);
  return flushing;
}

/* Kept so that the next stack, prepared where asking downstream could
 * block, gets the same answer.  A pool cannot serve two contents at once,
 * and a refusal in a flush says nothing of the next one. */
static void
remember_allocation (RuzComposition *comp, GstQuery *query, gboolean answered)
{
  RuzCompositionPrivate *priv = PRIV (comp);
  GstPad *peer = gst_pad_get_peer (priv->srcpad);
  gboolean flushing = !peer || pad_flushing (peer) || pad_flushing (priv->srcpad);

  gst_clear_object (&peer);
  GST_OBJECT_LOCK (comp);
  if (!answered && (flushing || priv->downstream_flushing)) {
    GST_OBJECT_UNLOCK (comp);
    return;
  }
  if (priv->allocation)
    gst_query_unref (priv->allocation);
  priv->allocation = offers_pool (query) ? NULL : gst_query_copy (query);
  priv->allocation_result = answered;
  GST_OBJECT_UNLOCK (comp);
}

/* A query of the content that plays, for downstream. */
gboolean
query_downstream (RuzComposition *comp, GstQuery *query)
{
  gboolean answered = gst_pad_peer_query (PRIV (comp)->srcpad, query);

  if (GST_QUERY_TYPE (query) == GST_QUERY_ALLOCATION)
    remember_allocation (comp, query, answered);
  return answered;
}

gboolean
internal_query (GstPad *pad, GstObject *parent, GstQuery *query)
{
  return query_downstream (RUZ_COMPOSITION (GST_OBJECT_PARENT (parent)), query);
}

static gboolean
same_question (GstQuery *a, GstQuery *b)
{
  GstCaps *caps_a, *caps_b;
  gboolean pool_a, pool_b;

  gst_query_parse_allocation (a, &caps_a, &pool_a);
  gst_query_parse_allocation (b, &caps_b, &pool_b);
  return pool_a == pool_b && caps_a && caps_b && gst_caps_is_equal (caps_a, caps_b);
}

/* With the object lock held: answers an allocation @query as downstream
 * answered the same one last, if it did; @answered tells how. */
gboolean
answer_as_downstream (RuzCompositionPrivate *priv, GstQuery *query, gboolean *answered)
{
  GstQuery *known = priv->allocation;

  if (!known || !same_question (known, query))
    return FALSE;
  for (guint i = 0; i < gst_query_get_n_allocation_params (known); ++i) {
    GstAllocator *allocator = NULL;
    GstAllocationParams params;

    gst_query_parse_nth_allocation_param (known, i, &allocator, &params);
    gst_query_add_allocation_param (query, allocator, &params);
    gst_clear_object (&allocator);
  }
  for (guint i = 0; i < gst_query_get_n_allocation_pools (known); ++i) {
    guint size, min, max;

    gst_query_parse_nth_allocation_pool (known, i, NULL, &size, &min, &max);
    gst_query_add_allocation_pool (query, NULL, size, min, max);
  }
  for (guint i = 0; i < gst_query_get_n_allocation_metas (known); ++i) {
    const GstStructure *params;
    GType api = gst_query_parse_nth_allocation_meta (known, i, &params);

    gst_query_add_allocation_meta (query, api, params);
  }
  *answered = priv->allocation_result;
  return TRUE;
}

/* ---- the stacks' output, reaching the src pad's internal pad ---- */

/* What the gate did with one event or buffer of the stack. */
typedef struct {
  GateState before;
  GateAction action;
  guint stack_id;
  gboolean start_stream; /* the composition's own stream-start goes out instead of the content's */
} Passage;

/* With the object lock held. */
static Passage
step_gate (RuzComposition *comp, GateEvent event)
{
  RuzCompositionPrivate *priv = PRIV (comp);
  Passage passage = {priv->output, GateAction::Drop, priv->stack_id, FALSE};
  ruz::GateStep step = ruz::gate_step (priv->output, event);

  if (step.state != priv->output)
    set_output (comp, step.state);
  passage.action = step.action;
  if (step.action == GateAction::SeekStack)
    queue_action (comp, ACTION_SEEK_STACK, priv->stack_id, FALSE, FALSE);
  return passage;
}

/* The stack is over: the composition ends with the last one, unless a
 * non-flushing seek waits to switch. */
static void
finish_stack (RuzComposition *comp, GateState before, guint stack_id)
{
  RuzCompositionPrivate *priv = PRIV (comp);
  gboolean last;

  GST_OBJECT_LOCK (comp);
  last = stack_id == priv->stack_id && priv->stack_is_last && !GST_CLOCK_TIME_IS_VALID (priv->switch_to);
  GST_OBJECT_UNLOCK (comp);
  GST_LOG_OBJECT (comp, "stack %u ended", stack_id);
  if (last)
    push_end (comp, before == GateState::AwaitingSegment || before == GateState::Unseeked);
  else if (!swap_on_stream (comp, stack_id))
    queue_action (comp, ACTION_NEXT_STACK, stack_id, FALSE, FALSE);
}

/* The stack's first segment: in composition time from the stack's start,
 * after the running time of the stacks before it. */
static GstEvent *
stack_segment (RuzCompositionPrivate *priv, GstEvent *event)
{
  GstSegment segment;
  GstEvent *outgoing;

  gst_event_copy_segment (event, &priv->content_segment);
  segment = priv->content_segment;
  gst_event_unref (event);
  /* Content counting bytes (fakesrc) still plays in time. */
  if (segment.format != GST_FORMAT_TIME)
    gst_segment_init (&segment, GST_FORMAT_TIME);
  segment.base = priv->base;
  segment.time = priv->stack_start;
  run_first_segment (priv, &segment);
  priv->segment = segment;
  priv->running_end = priv->base;
  outgoing = gst_event_new_segment (&segment);
  gst_event_set_seqnum (outgoing, priv->seek_seqnum);
  return outgoing;
}

/* A later segment of the content (a nested composition switching or
 * restacking) goes on from the running time reached; a repeated one
 * changes nothing. */
static GstEvent *
content_segment (RuzCompositionPrivate *priv, GstEvent *event, gboolean after_flush)
{
  GstSegment segment;
  GstEvent *outgoing;

  gst_event_copy_segment (event, &segment);
  if (segment.format != GST_FORMAT_TIME || (!after_flush && gst_segment_is_equal (&segment, &priv->content_segment))) {
    gst_event_unref (event);
    return NULL;
  }
  priv->content_segment = segment;
  segment.base = priv->running_end;
  priv->segment = segment;
  outgoing = gst_event_new_segment (&segment);
  gst_event_set_seqnum (outgoing, gst_event_get_seqnum (event));
  gst_event_unref (event);
  return outgoing;
}

/* @seqnum: that of the stack's own seek. */
GateEvent
gate_event (GstEvent *event, guint32 seqnum)
{
  switch (GST_EVENT_TYPE (event)) {
    case GST_EVENT_FLUSH_START:
      return GateEvent::FlushStart;
    case GST_EVENT_FLUSH_STOP:
      return GateEvent::FlushStop;
    case GST_EVENT_SEGMENT:
      return gst_event_get_seqnum (event) == seqnum ? GateEvent::OwnSegment : GateEvent::Segment;
    case GST_EVENT_CAPS:
      return GateEvent::Caps;
    case GST_EVENT_EOS:
      return GateEvent::Eos;
    default:
      return GateEvent::Serialized;
  }
}

/* Decides, under the object lock, what becomes of an event of the stack. */
static GstEvent *
filter_stack_event (RuzComposition *comp, GstEvent *event, Passage *passage)
{
  RuzCompositionPrivate *priv = PRIV (comp);
  GstEventType type = GST_EVENT_TYPE (event);
  gboolean pass;

  passage->action = GateAction::Drop;
  passage->start_stream = FALSE;
  if (priv->output == GateState::Idle || priv->downstream_flushing) {
    pass = FALSE;
  } else if (type == GST_EVENT_STREAM_START) {
    /* The output is one stream, whatever plays in it: a source's start
     * would bring the source's group, which a stream synchronizer
     * downstream takes for a new group that the other tracks must join. */
    pass = FALSE;
    passage->start_stream = !priv->stream_started;
  } else if (type == GST_EVENT_TAG) {
    pass = !priv->drop_tags && priv->output == GateState::Streaming;
  } else if (!GST_EVENT_IS_SERIALIZED (event) && type != GST_EVENT_FLUSH_START && type != GST_EVENT_FLUSH_STOP) {
    pass = TRUE;
  } else {
    GateState before = priv->output;
    GateEvent what = gate_event (event, priv->seek_seqnum);

    /* What content sends before its seek took, it may play unseeked by. */
    if (positioning (before) && what == GateEvent::Segment)
      gst_event_copy_segment (event, &priv->content_segment);
    if (positioning (before) && what == GateEvent::Eos)
      priv->content_ended = TRUE;
    *passage = step_gate (comp, what);
    switch (passage->action) {
      case GateAction::PassStackSegment:
        return stack_segment (priv, event);
      case GateAction::PassContentSegment:
        return content_segment (priv, event, before == GateState::AwaitingContentSegment);
      case GateAction::Pass:
      case GateAction::SeekStack:
        pass = type == GST_EVENT_CAPS || passage->action == GateAction::Pass;
        break;
      default:
        pass = FALSE;
        break;
    }
  }
  if (pass && type == GST_EVENT_CAPS)
    gst_event_replace (&priv->stack_caps, event);
  if (pass)
    return event;
  gst_event_unref (event);
  return NULL;
}

/* With the object lock held: whether the stack's output must wait for
 * the gap that prerolls downstream for it to go first. */
static gboolean
held_for_live_preroll (RuzCompositionPrivate *priv)
{
  return priv->live_preroll && priv->output != GateState::Idle && !priv->downstream_flushing;
}

/* Downstream knows where the stack plays: "commited" may go, and the
 * stack after it is prepared. */
static void
stack_opened (RuzComposition *comp, guint stack_id)
{
  gboolean wake;

  GST_OBJECT_LOCK (comp);
  wake = PRIV (comp)->commits_parked;
  GST_OBJECT_UNLOCK (comp);
  if (wake)
    queue_action (comp, ACTION_WAKE, 0, FALSE, FALSE);
  queue_action (comp, ACTION_PREPARE, stack_id, FALSE, FALSE);
}

/* Each stack's content sends its caps, mostly those downstream has
 * already: telling again would only make it check them anew. */
static gboolean
known_downstream (GstPad *srcpad, GstEvent *event)
{
  GstCaps *caps, *current;
  gboolean known;

  if (GST_EVENT_TYPE (event) != GST_EVENT_CAPS || !(current = gst_pad_get_current_caps (srcpad)))
    return FALSE;
  gst_event_parse_caps (event, &caps);
  known = gst_caps_is_equal (caps, current);
  gst_caps_unref (current);
  return known;
}

gboolean
stack_event (RuzComposition *comp, GstEvent *event)
{
  RuzCompositionPrivate *priv = PRIV (comp);
  Passage passage;
  gboolean ret = TRUE;

  GST_OBJECT_LOCK (comp);
  if (GST_EVENT_IS_SERIALIZED (event) && GST_EVENT_TYPE (event) != GST_EVENT_FLUSH_STOP)
    while (held_for_live_preroll (priv))
      g_cond_wait (&priv->output_cond, GST_OBJECT_GET_LOCK (comp));
  event = filter_stack_event (comp, event, &passage);
  GST_OBJECT_UNLOCK (comp);

  if (passage.start_stream)
    ensure_stream_start (comp);
  if (event && known_downstream (priv->srcpad, event))
    gst_clear_event (&event);
  if (event)
    ret = gst_pad_push_event (priv->srcpad, event);
  if (passage.action == GateAction::EndStack)
    finish_stack (comp, passage.before, passage.stack_id);
  if (passage.action == GateAction::PassStackSegment)
    stack_opened (comp, passage.stack_id);
  return ret;
}

gboolean
internal_event (GstPad *pad, GstObject *parent, GstEvent *event)
{
  RuzComposition *comp = RUZ_COMPOSITION (GST_OBJECT_PARENT (parent));

  release_held (comp);
  return stack_event (comp, event);
}

/* Data past the stack's end in the playing direction, which content
 * ignoring its seek's stop may send. */
static gboolean
outside_stack (RuzCompositionPrivate *priv, GstBuffer *buffer)
{
  GstClockTime at, duration;

  if (!buffer || !GST_BUFFER_PTS_IS_VALID (buffer) ||
      (priv->output != GateState::Streaming && priv->output != GateState::SwitchPending))
    return FALSE;
  at = gst_segment_to_stream_time (output_segment (priv), GST_FORMAT_TIME, GST_BUFFER_PTS (buffer));
  if (!GST_CLOCK_TIME_IS_VALID (at))
    return FALSE;
  if (forward (priv))
    return at >= output_stop (priv);
  duration = GST_BUFFER_DURATION (buffer);
  return at + (GST_CLOCK_TIME_IS_VALID (duration) ? duration : 1) <= priv->stack_start;
}

/* With the object lock held: where the data sent reached. */
static void
note_sent (RuzCompositionPrivate *priv, GstBuffer *buffer)
{
  GstClockTime pts, duration, at, from, to;

  if (!buffer || !GST_BUFFER_PTS_IS_VALID (buffer))
    return;
  pts = GST_BUFFER_PTS (buffer);
  duration = GST_BUFFER_DURATION (buffer);
  at = gst_segment_to_stream_time (&priv->segment, GST_FORMAT_TIME, pts);
  if (GST_CLOCK_TIME_IS_VALID (at))
    priv->position = at;
  from = gst_segment_to_running_time (&priv->segment, GST_FORMAT_TIME, pts);
  to = GST_CLOCK_TIME_IS_VALID (duration)
      ? gst_segment_to_running_time (&priv->segment, GST_FORMAT_TIME, pts + duration)
      : GST_CLOCK_TIME_NONE;
  for (GstClockTime reached : {from, to})
    if (GST_CLOCK_TIME_IS_VALID (reached) && reached > priv->running_end)
      priv->running_end = reached;
}

/* With the object lock held: a mixer's data before its stack's seek went.
 * A live mixer sends on its clock meanwhile; held here, it would never
 * take the serialized events and queries its inputs wait on before their
 * first data, which the seek waits for.  That data is dropped instead: the
 * seek flushes it all anyway. */
static gboolean
before_mixer_seek (RuzCompositionPrivate *priv)
{
  return priv->output == GateState::AwaitingFlush && priv->sources_silent > 0;
}

GstFlowReturn
dropped_flow (GateAction action)
{
  switch (action) {
    case GateAction::Refuse:
      return GST_FLOW_FLUSHING;
    case GateAction::EndStack:
    case GateAction::Over:
      return GST_FLOW_EOS;
    default:
      return GST_FLOW_OK;
  }
}

/* Whether data of the stack goes downstream; if not, @dropped tells the
 * content what became of it.  Before the stack's seek flushed, its
 * streaming thread waits here: content running ahead on its own (a
 * demuxer to its end) would not seek back as well. */
static gboolean
admit (RuzComposition *comp, GstBuffer *buffer, GstEvent **segment, GstFlowReturn *dropped)
{
  RuzCompositionPrivate *priv = PRIV (comp);
  gboolean passes = FALSE;
  Passage passage;

  GST_OBJECT_LOCK (comp);
  for (;;) {
    GateEvent event = outside_stack (priv, buffer) ? GateEvent::BufferOutside : GateEvent::Buffer;

    if (priv->downstream_flushing) {
      passage = {priv->output, GateAction::Refuse, priv->stack_id};
      break;
    }
    if (before_mixer_seek (priv)) {
      passage = {priv->output, GateAction::Drop, priv->stack_id};
      break;
    }

    if (held_for_live_preroll (priv) || ruz::gate_step (priv->output, event).action == GateAction::Wait) {
      g_cond_wait (&priv->output_cond, GST_OBJECT_GET_LOCK (comp));
      continue;
    }
    passage = step_gate (comp, event);
    if (passage.action != GateAction::SeekStack)
      break;
  }
  switch (passage.action) {
    case GateAction::PassStackSegment:
      *segment = stack_segment (priv, gst_event_new_segment (&priv->content_segment));
      /* fall through */
    case GateAction::Pass:
      if (!*segment)
        *segment = run_cut_segment (priv, buffer);
      note_sent (priv, buffer);
      passes = TRUE;
      break;
    default:
      *dropped = dropped_flow (passage.action);
      break;
  }
  GST_OBJECT_UNLOCK (comp);
  if (passage.action == GateAction::EndStack)
    finish_stack (comp, passage.before, passage.stack_id);
  if (passage.action == GateAction::PassStackSegment)
    stack_opened (comp, passage.stack_id);
  return passes;
}

GstFlowReturn
stack_buffer (RuzComposition *comp, GstBuffer *buffer)
{
  GstEvent *segment = NULL;
  GstFlowReturn dropped;

  if (!admit (comp, buffer, &segment, &dropped)) {
    gst_buffer_unref (buffer);
    return dropped;
  }
  if (segment)
    gst_pad_push_event (PRIV (comp)->srcpad, segment);
  return gst_pad_push (PRIV (comp)->srcpad, buffer);
}

GstFlowReturn
stack_buffer_list (RuzComposition *comp, GstBufferList *list)
{
  GstEvent *segment = NULL;
  GstFlowReturn dropped;

  if (!admit (comp, gst_buffer_list_get (list, 0), &segment, &dropped)) {
    gst_buffer_list_unref (list);
    return dropped;
  }
  if (segment)
    gst_pad_push_event (PRIV (comp)->srcpad, segment);
  return gst_pad_push_list (PRIV (comp)->srcpad, list);
}

GstFlowReturn
internal_chain (GstPad *pad, GstObject *parent, GstBuffer *buffer)
{
  RuzComposition *comp = RUZ_COMPOSITION (GST_OBJECT_PARENT (parent));

  release_held (comp);
  return stack_buffer (comp, buffer);
}

GstFlowReturn
internal_chain_list (GstPad *pad, GstObject *parent, GstBufferList *list)
{
  RuzComposition *comp = RUZ_COMPOSITION (GST_OBJECT_PARENT (parent));

  release_held (comp);
  return stack_buffer_list (comp, list);
}
