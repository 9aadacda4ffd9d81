/* RuzComposition: stack switching.  The stack at the position becomes
 * the bin's children, wired and seeked to its span; restarts, stack ends
 * and the application's seeks replace it. */
#include "ruz-composition-private.h"
#include "ruz-object-private.h"
#include "ruz-operation.h"
#include "ruz-operation-private.h"
#include "ruz-source.h"

#include <gst/base/gstaggregator.h>

gboolean
forward (RuzCompositionPrivate *priv)
{
  return priv->rate > 0;
}

/* The span the application's seek leaves to play, within the extent. */
static GstClockTime
play_begin (RuzCompositionPrivate *priv)
{
  if (GST_CLOCK_TIME_IS_VALID (priv->play_start))
    return CLAMP (priv->play_start, priv->extent.start, priv->extent.end ());
  return priv->extent.start;
}

GstClockTime
play_end (RuzCompositionPrivate *priv)
{
  if (GST_CLOCK_TIME_IS_VALID (priv->play_stop))
    return CLAMP (priv->play_stop, play_begin (priv), priv->extent.end ());
  return priv->extent.end ();
}

/* ---- stack members: bin children only while their stack plays ---- */

static GQuark
own_name_quark (void)
{
  return g_quark_from_static_string ("ruz-own-name");
}

static gboolean
name_taken (GstBin *bin, const gchar *name)
{
  gboolean taken = FALSE;

  GST_OBJECT_LOCK (bin);
  for (GList *l = bin->children; l && !taken; l = l->next)
    taken = !g_strcmp0 (GST_OBJECT_NAME (l->data), name);
  GST_OBJECT_UNLOCK (bin);
  return taken;
}

/* Children may share a name, bin children may not (and a refused child
 * loses a reference): an object meeting its namesake in a stack plays
 * under a unique name until it leaves. */
static gboolean
add_to_bin (RuzComposition *comp, RuzObject *object)
{
  gchar *name = gst_object_get_name (GST_OBJECT (object));

  if (name_taken (GST_BIN (comp), name)) {
    gchar *unique = g_strdup_printf ("%s-%p", name, (gpointer) object);

    gst_object_set_name (GST_OBJECT (object), unique);
    g_free (unique);
    g_object_set_qdata_full (G_OBJECT (object), own_name_quark (), name, g_free);
  } else {
    g_free (name);
  }
  return ruz_composition_bin_class ()->add_element (GST_BIN (comp), GST_ELEMENT (object));
}

void
enter_stack (RuzComposition *comp, RuzObject *object, GList **members)
{
  gst_element_set_locked_state (GST_ELEMENT (object), FALSE);
  if (!add_to_bin (comp, object))
    return;
  /* The bin took a reference; the composition's own goes to it. */
  gst_object_unref (object);
  *members = g_list_append (*members, object);
}

static void
restore_own_name (RuzObject *object)
{
  gchar *name = (gchar *) g_object_steal_qdata (G_OBJECT (object), own_name_quark ());

  if (name) {
    gst_object_set_name (GST_OBJECT (object), name);
    g_free (name);
  }
}

static void
unlink_output (GstElement *object)
{
  GstPad *src = gst_element_get_static_pad (object, "src");
  GstPad *peer = gst_pad_get_peer (src);

  if (peer) {
    gst_pad_unlink (src, peer);
    gst_object_unref (peer);
  }
  gst_object_unref (src);
}

/* The children of @bin, sources first; a reference each. */
static GList *
children_upstream_first (GstBin *bin)
{
  GstIterator *it = gst_bin_iterate_sorted (bin);
  GValue item = G_VALUE_INIT;
  GList *children = NULL;
  gboolean done = FALSE;

  while (!done) {
    switch (gst_iterator_next (it, &item)) {
      case GST_ITERATOR_OK:
        children = g_list_prepend (children, g_value_dup_object (&item));
        g_value_reset (&item);
        break;
      case GST_ITERATOR_RESYNC:
        g_list_free_full (children, gst_object_unref);
        children = NULL;
        gst_iterator_resync (it);
        break;
      default:
        done = TRUE;
        break;
    }
  }
  g_value_unset (&item);
  gst_iterator_free (it);
  return children;
}

/* An element stops its source pads before its sink pads, a bin its ghost
 * pads before their inner pads: a streaming thread still pushing an event
 * through it meets a stopped pad behind a running one, and the refusal
 * comes back as an error, which a source reports as fatal.  Stopping each
 * element only once everything upstream of it stopped leaves no thread
 * running into it.  Bins that manage their children themselves (a
 * decoder, a nested composition) stop them their own way. */
static void
stop_upstream_first (GstElement *element)
{
  gboolean running;

  GList *stopped = NULL;

  if (RUZ_IS_SOURCE (element) || RUZ_IS_OPERATION (element) || G_OBJECT_TYPE (element) == GST_TYPE_BIN) {
    GList *children = children_upstream_first (GST_BIN (element));

    for (GList *l = children; l; l = l->next) {
      GstElement *child = GST_ELEMENT (l->data);

      if (gst_element_is_locked_state (child))
        continue;
      stop_upstream_first (child);
      /* The bin's own way down passes through PAUSED, which would start
       * its stopped children again. */
      gst_element_set_locked_state (child, TRUE);
      stopped = g_list_prepend (stopped, gst_object_ref (child));
    }
    g_list_free_full (children, gst_object_unref);
  }
  GST_OBJECT_LOCK (element);
  running = GST_STATE (element) > GST_STATE_READY || GST_STATE_PENDING (element) > GST_STATE_READY;
  GST_OBJECT_UNLOCK (element);
  if (running)
    gst_element_set_state (element, GST_STATE_READY);
  for (GList *l = stopped; l; l = l->next)
    gst_element_set_locked_state (GST_ELEMENT (l->data), FALSE);
  g_list_free_full (stopped, gst_object_unref);
}

/* Stops an object while its links still stand, so it never pushes into
 * nothing; a state change of the bin running meanwhile must not revive it. */
void
stop_member (RuzObject *object)
{
  gst_element_set_locked_state (GST_ELEMENT (object), TRUE);
  stop_upstream_first (GST_ELEMENT (object));
  gst_element_set_state (GST_ELEMENT (object), GST_STATE_NULL);
}

void
leave_stack (RuzComposition *comp, RuzObject *object)
{
  unlink_output (GST_ELEMENT (object));
  if (RUZ_IS_OPERATION (object))
    ruz_operation_release_inputs (RUZ_OPERATION (object));
  gst_object_ref (object);
  ruz_composition_bin_class ()->remove_element (GST_BIN (comp), GST_ELEMENT (object));
  restore_own_name (object);
}

/* ---- the mixers of a stack ---- */

/* Calls @func (operation, aggregator) for every aggregator inside the
 * operations of a stack's @members. */
template <typename Func>
static void
foreach_mixer (GList *members, Func func)
{
  for (GList *l = members; l; l = l->next) {
    if (!RUZ_IS_OPERATION (l->data))
      continue;
    GstIterator *it = gst_bin_iterate_recurse (GST_BIN (l->data));
    GValue item = G_VALUE_INIT;

    while (gst_iterator_next (it, &item) == GST_ITERATOR_OK) {
      GstElement *element = GST_ELEMENT (g_value_get_object (&item));

      if (GST_IS_AGGREGATOR (element))
        func (RUZ_OBJECT (l->data), GST_AGGREGATOR (element));
      g_value_reset (&item);
    }
    g_value_unset (&item);
    gst_iterator_free (it);
  }
}

/* An aggregator compares each input's segment with the rate of its own
 * output, which the stack's seek sets at once, while the sources' first
 * segments may still wait in its inputs: audiomixer refuses them, then
 * clips their buffers against no segment.  So before the members start,
 * each mixer takes the stack's rate (an aggregator keeps a seek sent below
 * PAUSED), and the sources' segments before the seek take it too
 * (source_spoke).  Backwards, a segment without a stop cannot take the
 * rate, and audiomixer plays nothing backwards anyway.  Returns the rate
 * given, 0 if none. */
static gdouble
preset_mixer_rates (RuzComposition *comp)
{
  RuzCompositionPrivate *priv = PRIV (comp);
  GstClockTime start, stop;
  gdouble rate, given = 0;

  GST_OBJECT_LOCK (comp);
  rate = priv->rate;
  start = priv->stack_start;
  stop = priv->stack_stop;
  GST_OBJECT_UNLOCK (comp);
  if (rate <= 0 || rate == 1.0)
    return 0;
  foreach_mixer (priv->stack_members, [&] (RuzObject *operation, GstAggregator *mixer) {
    GstEvent *seek = gst_event_new_seek (rate, GST_FORMAT_TIME,
        (GstSeekFlags) (GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE), GST_SEEK_TYPE_SET,
        ruz_object_to_internal (operation, start), GST_SEEK_TYPE_SET, ruz_object_to_internal (operation, stop));

    /* Kept, not taken: the pads are not active yet. */
    gst_element_send_event (GST_ELEMENT (mixer), seek);
    given = rate;
  });
  return given;
}

/* A mixer's thread handles an input's serialized query (allocation)
 * without a reference: a flush reaching that input wakes the querying
 * thread, which frees the query under the mixer's hands.  Stopping the
 * mixer's thread first lets it finish what it handles. */
static void
stop_mixers (GList *members)
{
  foreach_mixer (members, [] (RuzObject *, GstAggregator *mixer) { gst_pad_set_active (mixer->srcpad, FALSE); });
}

/* ---- the sources of a stack under an operation ---- */

/* A probe on one source's output into a mixer, waiting for the source's
 * first data or end.  Until the stack's seek the source sends at its own
 * rate, which a mixer set to the stack's rate (preset_mixer_rates) would
 * refuse: its segments take the stack's rate.  An end before any segment
 * is kept from the mixer, which would end with no segment to take its
 * sequence number from; the seek's flush forgets that end anyway, and the
 * source ends again after it. */
typedef struct {
  RuzComposition *comp;
  GstPad *pad;  /* where the source's data shows; owned */
  gulong probe; /* 0 once it fired */
  guint stack_id;
  gdouble rate;       /* the rate the mixers take, 0 if segments pass as they come */
  gboolean segmented; /* a segment passed */
} SourceWatch;

static GstPadProbeReturn
segment_at_rate (GstPadProbeInfo *info, gdouble rate)
{
  GstEvent *event = GST_PAD_PROBE_INFO_EVENT (info);
  GstSegment segment;

  gst_event_copy_segment (event, &segment);
  if (segment.rate != rate) {
    GstEvent *at_rate;

    segment.rate = rate;
    at_rate = gst_event_new_segment (&segment);
    gst_event_set_seqnum (at_rate, gst_event_get_seqnum (event));
    gst_event_unref (event);
    GST_PAD_PROBE_INFO_DATA (info) = at_rate;
  }
  return GST_PAD_PROBE_OK;
}

static GstPadProbeReturn
source_spoke (GstPad *pad, GstPadProbeInfo *info, SourceWatch *watch)
{
  RuzCompositionPrivate *priv = PRIV (watch->comp);
  GstEventType type = GST_EVENT_UNKNOWN;
  gboolean all;

  if (info->type & GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM)
    type = GST_EVENT_TYPE (GST_PAD_PROBE_INFO_EVENT (info));
  if (type == GST_EVENT_SEGMENT) {
    watch->segmented = TRUE;
    return watch->rate ? segment_at_rate (info, watch->rate) : GST_PAD_PROBE_OK;
  }
  if (type != GST_EVENT_UNKNOWN && type != GST_EVENT_EOS)
    return GST_PAD_PROBE_OK;
  GST_OBJECT_LOCK (watch->comp);
  watch->probe = 0;
  all = watch->stack_id == priv->stack_id && priv->sources_silent > 0 && --priv->sources_silent == 0;
  if (all)
    queue_action (watch->comp, ACTION_SEEK_STACK, priv->stack_id, FALSE, FALSE);
  GST_OBJECT_UNLOCK (watch->comp);
  if (type == GST_EVENT_EOS && !watch->segmented) {
    gst_pad_remove_probe (pad, info->id);
    return GST_PAD_PROBE_DROP;
  }
  return GST_PAD_PROBE_REMOVE;
}

/* Where each source's data shows under @node: above the one-input
 * operations (effects) over the source, whose elements may take their
 * settings only with their first buffer (a videorate passes a seek on
 * unscaled until then), below any mixer, which need not deliver anything
 * before its seek. */
static void
find_source_outputs (const ruz::StackNode &node, const std::vector<RuzObject *> &objects, std::vector<GstPad *> &pads)
{
  for (const ruz::StackNode &input : node.inputs) {
    const ruz::StackNode *below = &input;

    while (below->inputs.size () == 1)
      below = &below->inputs.front ();
    if (!below->inputs.empty ())
      find_source_outputs (*below, objects, pads);
    else if (!RUZ_IS_OPERATION (objects[below->object]))
      pads.push_back (gst_element_get_static_pad (GST_ELEMENT (objects[input.object]), "src"));
  }
}

/* Before the members start, so that no first data goes unseen; takes
 * @pads. */
static void
watch_sources (RuzComposition *comp, const std::vector<GstPad *> &pads, gdouble rate)
{
  RuzCompositionPrivate *priv = PRIV (comp);

  for (GstPad *pad : pads) {
    SourceWatch *watch = g_new0 (SourceWatch, 1);

    watch->comp = comp;
    watch->pad = pad;
    watch->stack_id = priv->stack_id;
    watch->rate = rate;
    watch->probe = gst_pad_add_probe (watch->pad, GST_PAD_PROBE_TYPE_DATA_DOWNSTREAM,
        (GstPadProbeCallback) source_spoke, watch, NULL);
    priv->source_watches = g_list_prepend (priv->source_watches, watch);
  }
}

/* Once the stack's members stopped, no probe fires any more. */
static void
unwatch_sources (RuzComposition *comp)
{
  RuzCompositionPrivate *priv = PRIV (comp);

  for (GList *l = priv->source_watches; l; l = l->next) {
    SourceWatch *watch = (SourceWatch *) l->data;

    if (watch->probe)
      gst_pad_remove_probe (watch->pad, watch->probe);
    gst_object_unref (watch->pad);
    g_free (watch);
  }
  g_list_free (priv->source_watches);
  priv->source_watches = NULL;
}

static void
send_flush (GstPad *pad, gboolean start, guint32 seqnum)
{
  GstEvent *flush = start ? gst_event_new_flush_start () : gst_event_new_flush_stop (FALSE);

  gst_event_set_seqnum (flush, seqnum);
  gst_pad_send_event (pad, flush);
}

/* Flushes the stack from where its sources' output enters it: every
 * thread of a source gets a flush from there on, one held in a full mixer
 * input is let go, and the mixers, flushed on all their inputs at once,
 * stop their own threads.  A nested composition flushes its own stacks. */
static void
flush_sources (GList *members, guint32 seqnum)
{
  for (GList *l = members; l; l = l->next) {
    if (RUZ_IS_OPERATION (l->data) || RUZ_IS_COMPOSITION (l->data))
      continue;
    GstPad *src = gst_element_get_static_pad (GST_ELEMENT (l->data), "src");
    if (GST_IS_GHOST_PAD (src)) {
      GstPad *entry = GST_PAD (gst_proxy_pad_get_internal (GST_PROXY_PAD (src)));
      send_flush (entry, TRUE, seqnum);
      gst_object_unref (entry);
    }
    gst_clear_object (&src);
  }
}

/* The flush reached the src pad's inner side, which the next stack needs
 * open; the gate keeps it from going further. */
static void
reopen_output (RuzComposition *comp, guint32 seqnum)
{
  GstPad *internal = GST_PAD (gst_proxy_pad_get_internal (GST_PROXY_PAD (PRIV (comp)->srcpad)));

  send_flush (internal, FALSE, seqnum);
  gst_object_unref (internal);
}

/* Stops @members, the sources before what they feed, their output
 * flushed from where it enters the stack first. */
static void
stop_members (GList *members, guint32 seqnum)
{
  stop_mixers (members);
  flush_sources (members, seqnum);
  /* The members come root first. */
  for (GList *l = g_list_last (members); l; l = l->prev)
    stop_member (RUZ_OBJECT (l->data));
}

static void
leave_members (RuzComposition *comp, GList *members)
{
  for (GList *l = members; l; l = l->next)
    leave_stack (comp, RUZ_OBJECT (l->data));
  g_list_free (members);
}

void
teardown_members (RuzComposition *comp, GList *members, guint32 seqnum)
{
  stop_members (members, seqnum);
  leave_members (comp, members);
}

/* The stack that plays; a stack prepared after it stays. */
static void
teardown_current (RuzComposition *comp)
{
  RuzCompositionPrivate *priv = PRIV (comp);
  guint32 seqnum = gst_util_seqnum_next ();

  GST_OBJECT_LOCK (comp);
  set_output (comp, GateState::Idle);
  GST_OBJECT_UNLOCK (comp);

  gst_pad_stop_task (priv->srcpad);
  stop_members (priv->stack_members, seqnum);
  if (priv->stack_members)
    reopen_output (comp, seqnum);
  unwatch_sources (comp);
  end_run (comp);
  gst_ghost_pad_set_target (GST_GHOST_PAD (priv->srcpad), NULL);
  leave_members (comp, priv->stack_members);
  priv->stack_members = NULL;
  forget_taken (comp);
  GST_LOG_OBJECT (comp, "stack torn down");
}

/* Whether a flush from where the sources' output enters the stack stops
 * all of its output; a mixer's or a nested composition's own thread may
 * push on. */
static gboolean
flushed_at_entry (GList *members)
{
  for (GList *l = members; l; l = l->next)
    if (RUZ_IS_OPERATION (l->data) || RUZ_IS_COMPOSITION (l->data))
      return FALSE;
  return TRUE;
}

/* The first half of a swap: the stack that plays sends nothing more and
 * lets go of the src pad.  Stopping sources takes a while, so where their
 * output is stopped already they stop in drop_detached (), once the next
 * stack streams.  Returns the members. */
GList *
detach_current (RuzComposition *comp, guint32 seqnum)
{
  RuzCompositionPrivate *priv = PRIV (comp);
  GList *members = priv->stack_members;

  GST_OBJECT_LOCK (comp);
  set_output (comp, GateState::Idle);
  GST_OBJECT_UNLOCK (comp);

  gst_pad_stop_task (priv->srcpad);
  if (flushed_at_entry (members)) {
    flush_sources (members, seqnum);
  } else {
    stop_members (members, seqnum);
    /* Only a mixer's stack runs. */
    end_run (comp);
  }
  if (members)
    reopen_output (comp, seqnum);
  gst_ghost_pad_set_target (GST_GHOST_PAD (priv->srcpad), NULL);
  priv->stack_members = NULL;
  return members;
}

void
drop_detached (RuzComposition *comp, GList *members)
{
  for (GList *l = g_list_last (members); l; l = l->prev)
    stop_member (RUZ_OBJECT (l->data));
  unwatch_sources (comp);
  leave_members (comp, members);
  GST_LOG_OBJECT (comp, "stack torn down after the swap");
}

void
teardown_stack (RuzComposition *comp)
{
  settle_detached (comp);
  discard_ahead (comp);
  teardown_current (comp);
}

void
link_tree (const ruz::StackNode &node, const std::vector<RuzObject *> &objects)
{
  RuzObject *object = objects[node.object];

  for (size_t i = 0; i < node.inputs.size (); ++i) {
    GstPad *sink = ruz_operation_get_input (RUZ_OPERATION (object), i);
    GstElement *input = GST_ELEMENT (objects[node.inputs[i].object]);
    GstPad *src = gst_element_get_static_pad (input, "src");

    if (sink)
      gst_pad_link_full (src, sink, GST_PAD_LINK_CHECK_NOTHING);
    gst_object_unref (src);
    link_tree (node.inputs[i], objects);
  }
}

/* ---- what goes downstream outside the stacks ---- */

void
ensure_stream_start (RuzComposition *comp)
{
  RuzCompositionPrivate *priv = PRIV (comp);
  gboolean needed;

  GST_OBJECT_LOCK (comp);
  needed = !priv->stream_started;
  priv->stream_started = TRUE;
  GST_OBJECT_UNLOCK (comp);

  if (needed) {
    gchar *id = gst_pad_create_stream_id (priv->srcpad, GST_ELEMENT (comp), NULL);
    gst_pad_push_event (priv->srcpad, gst_event_new_stream_start (id));
    g_free (id);
  }
}

/* With the object lock held: the stack's span in composition time, after
 * the running time of the stacks before it. */
static void
span_segment (RuzCompositionPrivate *priv, GstSegment *segment)
{
  gst_segment_init (segment, GST_FORMAT_TIME);
  segment->rate = priv->rate;
  segment->start = segment->time = segment->position = priv->stack_start;
  segment->stop = priv->stack_stop;
  segment->base = priv->base;
}

/* The composition's end: end-of-stream, or SEGMENT_DONE after a segment
 * seek, at the end of the span in the playing direction; downstream that
 * saw no segment of the stack gets one first. */
void
push_end (RuzComposition *comp, gboolean with_segment)
{
  RuzCompositionPrivate *priv = PRIV (comp);
  GstSegment segment;
  GstClockTime at;
  gboolean segment_done;

  ensure_stream_start (comp);
  GST_OBJECT_LOCK (comp);
  span_segment (priv, &segment);
  at = forward (priv) ? priv->stack_stop : priv->stack_start;
  segment_done = priv->segment_seek;
  GST_OBJECT_UNLOCK (comp);
  if (with_segment)
    gst_pad_push_event (priv->srcpad, gst_event_new_segment (&segment));
  if (!segment_done) {
    gst_pad_push_event (priv->srcpad, gst_event_new_eos ());
    return;
  }
  gst_pad_push_event (priv->srcpad, gst_event_new_segment_done (GST_FORMAT_TIME, at));
  gst_element_post_message (GST_ELEMENT (comp), gst_message_new_segment_done (GST_OBJECT (comp), GST_FORMAT_TIME, at));
}

/* Nothing left to play: the src pad's own task ends the stream where the
 * position lies, since a paused sink holds whoever pushes the end. */
static void
push_end_of_stream (gpointer data)
{
  RuzComposition *comp = RUZ_COMPOSITION (data);

  push_end (comp, TRUE);
  gst_pad_pause_task (PRIV (comp)->srcpad);
}

/* A task of the src pad, for pushes a paused sink may hold.  A task left
 * paused by the stack would otherwise run its own function again. */
static void
start_src_task (RuzComposition *comp, GstTaskFunction func)
{
  gst_pad_stop_task (PRIV (comp)->srcpad);
  gst_pad_start_task (PRIV (comp)->srcpad, func, comp, NULL);
}

static void
end_stream (RuzComposition *comp)
{
  GST_OBJECT_LOCK (comp);
  set_output (comp, GateState::Done);
  GST_OBJECT_UNLOCK (comp);
  start_src_task (comp, push_end_of_stream);
}

/* The running time the pipeline plays on from, if known. */
static GstClockTime
resume_running_time (RuzComposition *comp)
{
  GstElement *top = outermost_element (comp);
  GstClockTime at = gst_element_get_start_time (top);

  gst_object_unref (top);
  return at;
}

/* A live stack sends nothing before PLAYING, not even its segment, and a
 * paused pipeline that lost its preroll (to a flush, or to a non-live
 * stack before) would wait for it for ever: the src pad's task prerolls
 * downstream with a gap where the stack starts.  The content's output
 * waits until the gap went, which is once downstream plays or flushes.
 * The gap goes no later than the running time the pipeline plays on from:
 * waiting on the clock, it would hold downstream, and the live content's
 * first data behind it would be stamped that much late. */
static void
push_live_preroll (gpointer data)
{
  RuzComposition *comp = RUZ_COMPOSITION (data);
  RuzCompositionPrivate *priv = PRIV (comp);
  GstSegment segment;
  GstClockTime resume;
  GstEvent *caps;

  ensure_stream_start (comp);
  resume = resume_running_time (comp);
  GST_OBJECT_LOCK (comp);
  span_segment (priv, &segment);
  if (GST_CLOCK_TIME_IS_VALID (resume) && resume < segment.base)
    segment.base = resume;
  caps = priv->stack_caps ? gst_event_ref (priv->stack_caps) : NULL;
  GST_OBJECT_UNLOCK (comp);
  /* The stack's caps may still be on their way from its own thread, and
   * the segment must not pass them.  Sent here first, their own push of
   * the same event then finds it sent and does nothing. */
  if (caps)
    gst_pad_push_event (priv->srcpad, caps);
  gst_pad_push_event (priv->srcpad, gst_event_new_segment (&segment));
  gst_pad_push_event (priv->srcpad, gst_event_new_gap (segment.rate > 0 ? segment.start : segment.stop, 0));
  GST_OBJECT_LOCK (comp);
  priv->live_preroll = FALSE;
  g_cond_broadcast (&priv->output_cond);
  GST_OBJECT_UNLOCK (comp);
  gst_pad_pause_task (priv->srcpad);
}

/* Once the stack's seek went or proved needless, so that its caps went
 * before. */
static void
preroll_if_live (RuzComposition *comp)
{
  RuzCompositionPrivate *priv = PRIV (comp);
  gboolean needed;

  GST_OBJECT_LOCK (comp);
  needed = priv->stack_live && GST_STATE_TARGET (comp) < GST_STATE_PLAYING && priv->output != GateState::Idle &&
      !priv->downstream_flushing;
  priv->live_preroll = needed;
  GST_OBJECT_UNLOCK (comp);
  if (needed)
    start_src_task (comp, push_live_preroll);
}

/* Sends the stack's seek into its content; returns whether it was taken. */
static gboolean
push_own_seek (RuzComposition *comp)
{
  RuzCompositionPrivate *priv = PRIV (comp);
  GstPad *peer = gst_pad_get_peer (priv->srcpad);
  GstEvent *seek;
  gboolean taken;

  GST_OBJECT_LOCK (comp);
  seek = gst_event_new_seek (priv->rate, GST_FORMAT_TIME, (GstSeekFlags) (GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE),
      GST_SEEK_TYPE_SET, priv->stack_start, GST_SEEK_TYPE_SET, output_stop (priv));
  gst_event_set_seqnum (seek, priv->seek_seqnum);
  GST_OBJECT_UNLOCK (comp);
  GST_DEBUG_OBJECT (comp, "seeking stack: %" GST_PTR_FORMAT, seek);
  if (peer) {
    taken = gst_pad_push_event (peer, seek);
    gst_object_unref (peer);
  } else {
    taken = gst_pad_send_event (priv->srcpad, seek);
  }
  return taken;
}

/* A source refusing a seek to where its content starts anyway (fakesrc
 * refuses every seek) plays as it is. */
static gboolean
seek_needless (RuzComposition *comp, RuzObject *root)
{
  RuzCompositionPrivate *priv = PRIV (comp);

  return !RUZ_IS_OPERATION (root) && priv->rate == 1.0 && ruz_object_to_internal (root, priv->stack_start) == 0;
}

/* Content that cannot seek to its stack's span would play the wrong
 * times or nothing at all. */
static void
report_refused_seek (RuzComposition *comp)
{
  RuzCompositionPrivate *priv = PRIV (comp);
  RuzObject *root = RUZ_OBJECT (priv->stack_members->data);
  gboolean needless = seek_needless (comp, root), ended, last;
  GstClockTime start, stop;
  guint stack_id;

  GST_OBJECT_LOCK (comp);
  set_output (comp, ruz::gate_step (priv->output, needless ? GateEvent::SeekSkipped : GateEvent::SeekRefused).state);
  ended = needless && priv->content_ended;
  last = priv->stack_is_last && !GST_CLOCK_TIME_IS_VALID (priv->switch_to);
  start = priv->stack_start;
  stop = priv->stack_stop;
  stack_id = priv->stack_id;
  GST_OBJECT_UNLOCK (comp);
  /* Content that ended already sends nothing more: its stack ends here,
   * the composition's end from the src pad's task as ever. */
  if (ended && last)
    end_stream (comp);
  else if (ended)
    queue_action (comp, ACTION_NEXT_STACK, stack_id, FALSE, FALSE);
  else if (needless)
    preroll_if_live (comp);
  if (needless)
    return;
  GST_ELEMENT_ERROR (comp, STREAM, FAILED,
      ("\"%s\" refused to seek to %" GST_TIME_FORMAT " - %" GST_TIME_FORMAT, GST_OBJECT_NAME (root),
          GST_TIME_ARGS (start), GST_TIME_ARGS (stop)),
      (NULL));
}

/* An application's flush on its way stops the stack's seek at the src
 * pad: that is no refusal of the content. */
static gboolean
flushed_meanwhile (RuzComposition *comp)
{
  gboolean flushed;

  GST_OBJECT_LOCK (comp);
  flushed = PRIV (comp)->output == GateState::Idle || PRIV (comp)->downstream_flushing;
  GST_OBJECT_UNLOCK (comp);
  return flushed;
}

static void
seek_stack (RuzComposition *comp)
{
  if (push_own_seek (comp))
    preroll_if_live (comp);
  else if (!flushed_meanwhile (comp))
    report_refused_seek (comp);
}

/* The worker, once the content of a stack of one source showed itself. */
void
seek_stack_when_current (RuzComposition *comp, guint stack_id)
{
  RuzCompositionPrivate *priv = PRIV (comp);
  gboolean current;

  g_rec_mutex_lock (&priv->stack_lock);
  GST_OBJECT_LOCK (comp);
  current = priv->running && priv->stack_id == stack_id && priv->output == GateState::AwaitingFlush &&
      !priv->downstream_flushing;
  GST_OBJECT_UNLOCK (comp);
  if (current)
    seek_stack (comp);
  g_rec_mutex_unlock (&priv->stack_lock);
}

/* ---- stacks ---- */

static void
identify_tree (StackIdentity &identity, const ruz::StackNode &node, const std::vector<RuzObject *> &objects)
{
  identity.tree.emplace_back (objects[node.object], node.inputs.size ());
  for (const ruz::StackNode &input : node.inputs)
    identify_tree (identity, input, objects);
}

/* A stack is known by its tree and by where it ends in the playing
 * direction. */
StackIdentity
identify (const ruz::Stack &stack, const std::vector<RuzObject *> &objects, gboolean forwards)
{
  StackIdentity identity;

  if (!stack.empty ())
    identify_tree (identity, stack.tree.front (), objects);
  (forwards ? identity.stop : identity.start) = forwards ? stack.stop : stack.start;
  return identity;
}

/* Asks the operation of @node whether it would pass one of its inputs on
 * unchanged from @start until @stop; where @until is given, the answer may
 * hold for less, until what it then holds. */
static int
passed_input (const ruz::StackNode &node, const std::vector<RuzObject *> &objects, GstClockTime start,
    GstClockTime stop, GstClockTime *until)
{
  if (!RUZ_IS_OPERATION (objects[node.object]))
    return -1;
  GPtrArray *inputs = g_ptr_array_sized_new (node.inputs.size ());
  for (const ruz::StackNode &input : node.inputs)
    g_ptr_array_add (inputs, objects[input.object]);
  gint passed = ruz_operation_passed_input (RUZ_OPERATION (objects[node.object]), inputs, start, stop, until);
  g_ptr_array_unref (inputs);
  return passed;
}

/* The stack that plays at @position, operations that would only pass one
 * input on left out: an input played straight costs no mixer's thread and
 * copy.  Forwards, a stack ends where an answer stops holding, and lasts
 * on while the stacks after it play the same: a clip starting under one
 * that hides it costs no switch.  @asked, if given, tells whether some
 * operation was asked: its answer may change without any child changing. */
ruz::Stack
stack_from (RuzCompositionPrivate *priv, const PlacedChildren &children, GstClockTime position, gboolean *asked)
{
  gboolean any = FALSE;

  if (forward (priv)) {
    ruz::Stack stack = ruz::played_stack_at (children.placed, position,
        [&] (const ruz::StackNode &node, ruz::Time start, ruz::Time &stop) {
          any |= RUZ_IS_OPERATION (children.objects[node.object]);
          GstClockTime until = stop;
          int passed = passed_input (node, children.objects, start, stop, &until);
          stop = until;
          return passed;
        });
    if (asked)
      *asked = any;
    return stack;
  }
  ruz::Stack stack = ruz::stack_before (children.placed, position);
  ruz::pass_through (stack, [&] (const ruz::StackNode &node) {
    any |= RUZ_IS_OPERATION (children.objects[node.object]);
    return passed_input (node, children.objects, stack.start, stack.stop, NULL);
  });
  if (asked)
    *asked = any;
  return stack;
}

/* Makes the stack's objects bin children, wires them and starts them.
 * Some sources (videotestsrc) forget a seek that comes before their caps,
 * and a decoder has no output to seek before it found its stream: the seek
 * of a stack of one source waits for the first sign of its content, which
 * the gate reports.  A mixer need not deliver anything before its seek (a
 * live one waits for the clock), and it waits for the flush of every input
 * its seek went to, which a source still starting up takes without
 * flushing: a stack under an operation is seeked once each of its sources
 * sent data through the effects over it or ended, its output held
 * meanwhile. */
static void
play_stack (RuzComposition *comp, const ruz::Stack &stack, const std::vector<RuzObject *> &objects,
    const std::vector<ruz::Placement> &placed)
{
  RuzCompositionPrivate *priv = PRIV (comp);
  GstElement *root = GST_ELEMENT (objects[stack.tree.front ().object]);
  GstPad *top = gst_element_get_static_pad (root, "src");
  gboolean mixed = RUZ_IS_OPERATION (root), seek_now;

  GST_OBJECT_LOCK (comp);
  set_output (comp, mixed ? GateState::AwaitingFlush : GateState::Prerolling);
  GST_OBJECT_UNLOCK (comp);

  for (size_t member : stack.members)
    enter_stack (comp, objects[member], &priv->stack_members);
  link_tree (stack.tree.front (), objects);
  gst_ghost_pad_set_target (GST_GHOST_PAD (priv->srcpad), top);
  gst_object_unref (top);
  if (mixed)
    begin_run (comp, stack, objects, placed);

  std::vector<GstPad *> outputs;
  if (mixed)
    find_source_outputs (stack.tree.front (), objects, outputs);
  GST_OBJECT_LOCK (comp);
  priv->sources_silent = outputs.size ();
  seek_now = mixed && outputs.empty ();
  GST_OBJECT_UNLOCK (comp);
  watch_sources (comp, outputs, preset_mixer_rates (comp));

  gboolean live = FALSE;
  for (GList *l = priv->stack_members; l; l = l->next) {
    gst_element_sync_state_with_parent (GST_ELEMENT (l->data));
    GST_OBJECT_LOCK (l->data);
    live |= GST_STATE_RETURN (l->data) == GST_STATE_CHANGE_NO_PREROLL;
    GST_OBJECT_UNLOCK (l->data);
  }
  GST_OBJECT_LOCK (comp);
  priv->stack_live = live;
  GST_OBJECT_UNLOCK (comp);
  if (live)
    run_goes_live (comp);
  GST_LOG_OBJECT (comp, "stack %u playing%s", priv->stack_id, live ? " live" : "");
  if (seek_now)
    seek_stack (comp);
}

/* Whether @position lies at or beyond the end of the span to play. */
static gboolean
at_end (RuzCompositionPrivate *priv, GstClockTime position)
{
  return forward (priv) ? position >= play_end (priv) : position <= play_begin (priv);
}

/* What the stack from @position plays, within the span to play.  With the
 * stack lock held, under which the extent and the seek's span may be read
 * without the object lock. */
StackSpan
span_of (RuzCompositionPrivate *priv, const ruz::Stack &stack, GstClockTime position)
{
  StackSpan span;

  span.position = position;
  if (forward (priv)) {
    span.start = position;
    span.stop = MIN (stack.stop, play_end (priv));
    span.is_last = span.stop >= play_end (priv);
  } else {
    span.start = MAX (stack.start, play_begin (priv));
    span.stop = position;
    span.is_last = span.start <= play_begin (priv);
  }
  return span;
}

/* With the object lock held: the stack playing @span becomes current. */
void
begin_stack (RuzCompositionPrivate *priv, const StackSpan &span, guint32 seqnum)
{
  priv->stack_id++;
  priv->seek_seqnum = seqnum;
  priv->switch_to = GST_CLOCK_TIME_NONE;
  priv->switch_deferred = 0;
  priv->stack_start = span.start;
  priv->stack_stop = span.stop;
  priv->stack_is_last = span.is_last;
  priv->position = span.position;
  priv->running_end = priv->base;
  priv->content_ended = FALSE;
  priv->live_preroll = FALSE;
  priv->stack_live = FALSE;
  priv->sources_silent = 0;
  gst_event_replace (&priv->stack_caps, NULL);
  gst_segment_init (&priv->content_segment, GST_FORMAT_TIME);
}

/* With the stack lock held. */
void
setup_stack (RuzComposition *comp, GstClockTime position)
{
  RuzCompositionPrivate *priv = PRIV (comp);
  const PlacedChildren &children = placements (priv);
  ruz::Stack stack = stack_from (priv, children, position, &priv->stack_asked);
  /* Starting the members may re-enter a commit, which reads the children
   * anew. */
  const std::vector<RuzObject *> objects = children.objects;
  gboolean ended;

  *priv->stack_identity = identify (stack, objects, forward (priv));
  GST_OBJECT_LOCK (comp);
  set_output (comp, GateState::Idle);
  begin_stack (priv, span_of (priv, stack, position), gst_util_seqnum_next ());
  ended = at_end (priv, position);
  GST_OBJECT_UNLOCK (comp);

  if (ended)
    end_stream (comp);
  else if (!stack.empty ())
    play_stack (comp, stack, objects, children.placed);
  else
    GST_ELEMENT_ERROR (comp, STREAM, FAILED, (NULL),
        ("Nothing to play at %" GST_TIME_FORMAT " and no default source", GST_TIME_ARGS (position)));
}

/* Where a restart plays from, within the span to play.  Past its end, the
 * very last instant in the playing direction plays. */
static GstClockTime
clamp_position (RuzCompositionPrivate *priv, GstClockTime position)
{
  GstClockTime begin = play_begin (priv), end = play_end (priv);

  if (forward (priv)) {
    if (!GST_CLOCK_TIME_IS_VALID (position) || position < begin)
      return begin;
    if (position >= end && end > begin)
      return end - 1;
    return position;
  }
  if (!GST_CLOCK_TIME_IS_VALID (position) || position > end)
    return end;
  if (position <= begin && end > begin)
    return begin + 1;
  return position;
}

/* Downstream flushes only come before a stack is torn down, so from then
 * on the stack's output is dropped: a flushing src pad would refuse its
 * caps and make the content fail negotiation. */
static void
flush_downstream (RuzComposition *comp, gboolean start, guint32 seqnum)
{
  GST_OBJECT_LOCK (comp);
  if (start)
    set_output (comp, GateState::Idle);
  /* A stack set up meanwhile (by the worker, while a seek flushed before
   * taking the stack lock) sends nothing into the flush either. */
  PRIV (comp)->downstream_flushing = start;
  GST_OBJECT_UNLOCK (comp);

  GstEvent *event = start ? gst_event_new_flush_start () : gst_event_new_flush_stop (TRUE);

  gst_event_set_seqnum (event, seqnum);
  gst_pad_push_event (PRIV (comp)->srcpad, event);
}

/* A restart, in two halves so that a commit can apply its changes while
 * no stack stands: downstream sees one flush around it. */
void
stop_for_restart (RuzComposition *comp, guint32 seqnum)
{
  flush_downstream (comp, TRUE, seqnum);
  teardown_stack (comp);
}

void
restart_at (RuzComposition *comp, GstClockTime position, guint32 seqnum)
{
  RuzCompositionPrivate *priv = PRIV (comp);

  flush_downstream (comp, FALSE, seqnum);
  GST_OBJECT_LOCK (comp);
  priv->base = 0;
  position = clamp_position (priv, position);
  GST_OBJECT_UNLOCK (comp);
  setup_stack (comp, position);
}

/* Without a flush, the next stack goes on from the running time reached. */
static void
switch_at (RuzComposition *comp, GstClockTime position)
{
  RuzCompositionPrivate *priv = PRIV (comp);

  teardown_stack (comp);
  GST_OBJECT_LOCK (comp);
  priv->base = priv->running_end;
  position = clamp_position (priv, position);
  GST_OBJECT_UNLOCK (comp);
  setup_stack (comp, position);
}

GstClockTime
current_position (RuzComposition *comp)
{
  GstClockTime position;

  GST_OBJECT_LOCK (comp);
  position = PRIV (comp)->position;
  GST_OBJECT_UNLOCK (comp);
  return position;
}

/* The running time at @position of the composition in the last segment;
 * a segment that does not reach it (content ending early) counts the
 * span's length at the rate instead. */
static GstClockTime
running_time_at (RuzCompositionPrivate *priv, GstClockTime position)
{
  guint64 in_segment = gst_segment_position_from_stream_time (&priv->segment, GST_FORMAT_TIME, position);
  guint64 running;

  if (GST_CLOCK_TIME_IS_VALID (in_segment) &&
      gst_segment_to_running_time_full (&priv->segment, GST_FORMAT_TIME, in_segment, &running) == 1)
    return running;
  return priv->base + (GstClockTime) ((priv->stack_stop - priv->stack_start) / ABS (priv->rate));
}

/* With the object lock held: where the stack after @ended plays from,
 * NONE if @ended is no longer the current one; it plays on from the
 * running time @ended reached. */
static GstClockTime
switch_position (RuzCompositionPrivate *priv, guint ended)
{
  GstClockTime position;

  if (!priv->running || ended != priv->stack_id)
    return GST_CLOCK_TIME_NONE;
  if (GST_CLOCK_TIME_IS_VALID (priv->switch_to)) {
    position = clamp_position (priv, priv->switch_to);
    priv->base = priv->running_end;
  } else {
    position = forward (priv) ? priv->stack_stop : priv->stack_start;
    priv->base = running_time_at (priv, position);
  }
  return position;
}

/* The thread that ended a stack of sources swaps in the stack prepared
 * after it, where nobody holds the locks: waking the worker would cost
 * the switch more than the swap does.  The worker stops the ended members
 * afterwards: their own thread cannot.  Returns whether it swapped. */
gboolean
swap_on_stream (RuzComposition *comp, guint ended)
{
  RuzCompositionPrivate *priv = PRIV (comp);
  GstClockTime position = GST_CLOCK_TIME_NONE;
  gboolean swapped = FALSE;

  if (on_worker (comp) || !GST_STATE_TRYLOCK (comp))
    return FALSE;
  if (g_rec_mutex_trylock (&priv->stack_lock)) {
    GST_OBJECT_LOCK (comp);
    if (!priv->stack_live && flushed_at_entry (priv->stack_members))
      position = switch_position (priv, ended);
    GST_OBJECT_UNLOCK (comp);
    swapped = GST_CLOCK_TIME_IS_VALID (position) && swap_ahead_now (comp, position);
    g_rec_mutex_unlock (&priv->stack_lock);
  }
  GST_STATE_UNLOCK (comp);
  return swapped;
}

/* The worker, after a stack's end.  It holds the state lock so that no
 * state change of the bin, running through its children, catches a member
 * between leaving and entering and revives it. */
void
next_stack (RuzComposition *comp, guint ended)
{
  RuzCompositionPrivate *priv = PRIV (comp);
  GstClockTime position;

  GST_STATE_LOCK (comp);
  g_rec_mutex_lock (&priv->stack_lock);
  GST_OBJECT_LOCK (comp);
  position = switch_position (priv, ended);
  GST_OBJECT_UNLOCK (comp);

  if (GST_CLOCK_TIME_IS_VALID (position) && !swap_to_ahead (comp, position, ended)) {
    teardown_stack (comp);
    setup_stack (comp, position);
  }
  g_rec_mutex_unlock (&priv->stack_lock);
  GST_STATE_UNLOCK (comp);
}

/* ---- the src pad ---- */

static GstClockTime
seek_target (RuzCompositionPrivate *priv, GstSeekType type, gint64 value, GstClockTime kept)
{
  if (type == GST_SEEK_TYPE_SET)
    return value >= 0 ? (GstClockTime) value : GST_CLOCK_TIME_NONE;
  if (type == GST_SEEK_TYPE_END) {
    if (value >= 0)
      return priv->extent.end ();
    return (GstClockTime) -value > priv->extent.end () ? 0 : priv->extent.end () - (GstClockTime) -value;
  }
  return kept;
}

/* Whether a seek must flush downstream, whatever its flags.  Downstream
 * leaves an end-of-stream only through a flush, and the sink may still
 * hold the thread that pushed it.  A stack that streams nothing yet may
 * have a thread held downstream all the same (a paused sink behind a full
 * queue holds its caps or allocation query), which only a flush frees: it
 * cannot be replaced without one. */
static gboolean
must_flush (RuzCompositionPrivate *priv, GstSeekFlags flags)
{
  if (flags & GST_SEEK_FLAG_FLUSH)
    return TRUE;
  switch (priv->output) {
    case GateState::Streaming:
    case GateState::SwitchPending:
      return FALSE;
    case GateState::Done:
      return priv->stack_is_last && !priv->segment_seek;
    default:
      return TRUE;
  }
}

/* A non-flushing seek lets data already sent play out: a streaming stack
 * switches at its next data, from a streaming thread that is not held
 * downstream, and so does one that ended before the last; after the end
 * of a segment seek, nothing streams and the span plays again at once. */
static void
switch_without_flush (RuzComposition *comp, GstClockTime position)
{
  RuzCompositionPrivate *priv = PRIV (comp);
  gboolean later;

  GST_OBJECT_LOCK (comp);
  if (priv->output == GateState::Streaming)
    set_output (comp, ruz::gate_step (priv->output, GateEvent::SwitchRequested).state);
  later = priv->output != GateState::Done || !priv->stack_is_last;
  if (later)
    priv->switch_to = position;
  GST_OBJECT_UNLOCK (comp);
  if (!later)
    switch_at (comp, position);
}

/* Where playing forwards goes on without a new start: for a flushing seek
 * from the last data sent, without a flush from the end of the data sent,
 * so that nothing plays twice. */
static GstClockTime
position_reached (RuzCompositionPrivate *priv, gboolean flush)
{
  guint64 in_segment;

  if (flush || priv->segment.rate <= 0)
    return priv->position;
  in_segment = gst_segment_position_from_running_time (&priv->segment, GST_FORMAT_TIME, priv->running_end);
  if (!GST_CLOCK_TIME_IS_VALID (in_segment))
    return priv->position;
  return gst_segment_to_stream_time (&priv->segment, GST_FORMAT_TIME, in_segment);
}

gboolean
handle_application_seek (RuzComposition *comp, GstEvent *event)
{
  RuzCompositionPrivate *priv = PRIV (comp);
  gdouble rate;
  GstFormat format;
  GstSeekFlags flags;
  GstSeekType start_type, stop_type;
  gint64 start, stop;
  guint32 seqnum = gst_event_get_seqnum (event);
  GstClockTime position;
  gboolean flushed, flush;

  gst_event_parse_seek (event, &rate, &format, &flags, &start_type, &start, &stop_type, &stop);
  gst_event_unref (event);
  /* A new rate takes the stacks' seeks again, never an instant: the caller
   * seeks once more, flushing. */
  if (format != GST_FORMAT_TIME || rate == 0.0 || (flags & GST_SEEK_FLAG_INSTANT_RATE_CHANGE))
    return FALSE;

  /* A stack switch may hold the stack lock while a thread of its new stack
   * is held downstream (a query behind a full queue and a paused sink):
   * the flush frees it before the lock is taken. */
  GST_OBJECT_LOCK (comp);
  flushed = must_flush (priv, flags);
  GST_OBJECT_UNLOCK (comp);
  if (flushed)
    flush_downstream (comp, TRUE, seqnum);

  g_rec_mutex_lock (&priv->stack_lock);
  if (!priv->running) {
    if (flushed)
      flush_downstream (comp, FALSE, seqnum);
    g_rec_mutex_unlock (&priv->stack_lock);
    return FALSE;
  }
  GST_OBJECT_LOCK (comp);
  flush = flushed || must_flush (priv, flags);
  /* Without a start, playing forwards goes on from where it is. */
  priv->play_start = seek_target (priv, start_type, start,
      rate > 0 ? position_reached (priv, flush) : priv->play_start);
  priv->play_stop = seek_target (priv, stop_type, stop, priv->play_stop);
  priv->rate = rate;
  priv->segment_seek = (flags & GST_SEEK_FLAG_SEGMENT) != 0;
  position = rate > 0 ? play_begin (priv) : play_end (priv);
  /* Where playing begins is no bound: a commit may move the content under
   * it, and a restart then plays what is left. */
  (rate > 0 ? priv->play_start : priv->play_stop) = GST_CLOCK_TIME_NONE;
  GST_OBJECT_UNLOCK (comp);
  GST_DEBUG_OBJECT (comp, "seek at rate %f from %" GST_TIME_FORMAT, rate, GST_TIME_ARGS (position));

  /* The stack after this one is no longer known. */
  discard_ahead (comp);

  if (flags & GST_SEEK_FLAG_SEGMENT)
    gst_element_post_message (GST_ELEMENT (comp),
        gst_message_new_segment_start (GST_OBJECT (comp), GST_FORMAT_TIME, position));
  if (flush) {
    if (flushed)
      teardown_stack (comp);
    else
      stop_for_restart (comp, seqnum);
    restart_at (comp, position, seqnum);
  } else {
    switch_without_flush (comp, position);
  }
  g_rec_mutex_unlock (&priv->stack_lock);
  return TRUE;
}
