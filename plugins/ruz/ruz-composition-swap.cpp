/* RuzComposition: stacks that share their mixer.
 *
 * A timeline's tracks root every stack at one mixer spanning them all,
 * with a gap filler below: restacking at each cut would stop and start
 * both.  Instead the mixer, an aggregator taking request pads, is seeked
 * once over the span it roots (a "run"), each input to where it ends
 * itself, and the next stack swaps its inputs: the entering ones are
 * linked to new request pads and seeked alone, with segments placed on the
 * mixer's running time; the leaving ones end at their own stop and give
 * their pads back once the mixer took their end.  Downstream still sees
 * one segment per stack, without a flush between them.
 *
 * An aggregator that is not live mixes only once each input that has not
 * ended holds data, so the cut is kept by holding every input's data that
 * reaches past the current stack's end (the boundary) until the next
 * stack's inputs are linked: whatever enters after the mixer stopped there
 * is mixed from its first frame.  The first data held queues the swap.
 * Where the next stack does not share the mixer and its other inputs in
 * that way, the run ends at the boundary and the gate ends the stack as
 * any other; so does it where the next stack passes the mixer by.  A
 * stack prepared ahead for where the run goes on is dropped.  Runs play at the normal rate and not live only, and
 * start only where an object starts or stops.
 *
 * The inputs' data waits on output_cond, under the object lock, and so
 * ends with the gate going idle (a teardown, a flush, a stop) as every
 * wait of the gate does, or with its own input flushing.
 */
#include "ruz-composition-private.h"
#include "ruz-object-private.h"
#include "ruz-operation.h"
#include "ruz-operation-private.h"

#include <gst/audio/gstaudioaggregator.h>
#include <gst/base/gstaggregator.h>

#include <algorithm>
#include <deque>

/* An input subtree as a value: its objects in tree order with their
 * input counts. */
typedef std::vector<std::pair<RuzObject *, size_t>> Shape;

enum class InputState {
  Joining,  /* in the run from its start: its data passes, the mixer's seek reaches it */
  Entering, /* swapped in: its data waits for its own seek, which its first sign queues */
  Seeked,   /* its data plays on the mixer's running time, held at the boundary */
};

/* One input of the run's mixer: the subtree feeding it and what the
 * probes on its output know.  Under the object lock once probed. */
struct RunInput {
  RuzComposition *comp;
  guint serial;         /* names it in the worker's actions */
  Shape shape;          /* the subtree; its objects are stack members */
  GstPad *top = NULL;   /* the subtree's output; owned */
  GstPad *input = NULL; /* the mixer's sink it is linked to; owned */
  gulong data_probe = 0, seek_probe = 0;
  GstClockTime start = 0; /* where an entering subtree starts */
  GstClockTime end;       /* where the subtree ends, within the run */
  GstClockTime stop;      /* where its seeks stop: its end, less any slack */
  InputState state;
  guint32 seqnum;                    /* the seek whose segment places it */
  gboolean awaiting_segment = FALSE; /* the seek flushed: its segment is next */
  gboolean flushing = FALSE;         /* between a flush-start and flush-stop passing it */
  gboolean seek_queued = FALSE;      /* an entering input's first sign came */
  gboolean left = FALSE;             /* swapped out: it plays to its own end, then ends */
  gboolean ended = FALSE;            /* a left input was ended at its stop */
  GstClockTime offset = 0;           /* running time its segments start at */
  GstSegment segment;                /* the last one that passed, in composition stream time */
};

/* A stack the run swapped in, as it was then. */
struct RunStack {
  GstClockTime start, stop;
  StackIdentity identity;
};

struct MixerRun {
  RuzObject *root;              /* the mixer; a stack member */
  GstClockTime stop;            /* the mixer's seek reaches here */
  GstSegment segment;           /* the mixer's seek as a segment: the inputs' running time */
  GstClockTime boundary;        /* the current stack's end, NONE where nothing waits */
  guint swap = 0;               /* counts the swaps; the one due */
  gboolean swap_queued = FALSE; /* the swap due was queued */
  guint next_serial = 0;
  std::vector<RunInput *> inputs; /* the current stack's, in input order */
  std::vector<RunInput *> left;   /* swapped out, until the mixer took their end */
  /* The output: the mixer's first segment as it went, unclipped, the
   * stack its data is in once known, and the stacks whose segments are
   * still to go, each once the data reaches it. */
  GstSegment output;
  gboolean output_known = FALSE;
  RunStack playing;
  std::deque<RunStack> cuts;
};

/* A video mixer counts its frames from where its run starts, rounding
 * each down: the frame at a cut may start a nanosecond before it, and
 * would still mix an input that ends there.  Its inputs end that much
 * early.  An audio mixer places samples by their count, not their times,
 * and a sample whose middle lay within the slack below a cut would play
 * on neither side of it: its inputs end where they end. */
static const GstClockTime SAMPLING_SLACK = 1;

/* ---- what the inputs' probes decide, under the object lock ---- */

static gboolean
released (RuzCompositionPrivate *priv, RunInput *input)
{
  return priv->output == GateState::Idle || priv->downstream_flushing || input->flushing;
}

/* @position of @segment in stream time, also outside the segment; NONE
 * before stream time 0. */
static GstClockTime
stream_time_of (const GstSegment *segment, GstClockTime position)
{
  guint64 stream;

  if (!GST_CLOCK_TIME_IS_VALID (position) ||
      gst_segment_to_stream_time_full (segment, GST_FORMAT_TIME, position, &stream) != 1)
    return GST_CLOCK_TIME_NONE;
  return stream;
}

/* Where @buffer's data ends, in @segment's stream time. */
static GstClockTime
data_end (const GstSegment *segment, GstBuffer *buffer)
{
  GstClockTime pts = GST_BUFFER_PTS (buffer);

  if (!GST_CLOCK_TIME_IS_VALID (pts))
    return GST_CLOCK_TIME_NONE;
  return stream_time_of (segment, pts + (GST_BUFFER_DURATION_IS_VALID (buffer) ? GST_BUFFER_DURATION (buffer) : 1));
}

/* Whether @buffer reaches past @at, in the input's stream time. */
static gboolean
reaches_past (RunInput *input, GstBuffer *buffer, GstClockTime at)
{
  GstClockTime end = data_end (&input->segment, buffer);

  return GST_CLOCK_TIME_IS_VALID (at) && GST_CLOCK_TIME_IS_VALID (end) && end > at;
}

static gboolean
starts_at_or_after (RunInput *input, GstBuffer *buffer, GstClockTime at)
{
  GstClockTime from = stream_time_of (&input->segment, GST_BUFFER_PTS (buffer));

  return GST_CLOCK_TIME_IS_VALID (from) && from >= at;
}

static void
queue_swap (RuzComposition *comp, MixerRun *run)
{
  if (run->swap_queued)
    return;
  run->swap_queued = TRUE;
  queue_serial_action (comp, ACTION_SWAP_STACK, PRIV (comp)->stack_id, run->swap);
}

/* A seeked input's data past the boundary waits for the next stack's
 * inputs; returns whether it goes on. */
static gboolean
hold_at_boundary (RuzComposition *comp, RunInput *input, GstBuffer *buffer)
{
  RuzCompositionPrivate *priv = PRIV (comp);

  while (!input->left && priv->run && reaches_past (input, buffer, priv->run->boundary) && !released (priv, input)) {
    queue_swap (comp, priv->run);
    g_cond_wait (&priv->output_cond, GST_OBJECT_GET_LOCK (comp));
  }
  return !released (priv, input);
}

/* What becomes of a buffer of @input. */
static GstPadProbeReturn
input_buffer (RuzComposition *comp, RunInput *input, GstBuffer *buffer)
{
  RuzCompositionPrivate *priv = PRIV (comp);

  if (!buffer)
    return GST_PAD_PROBE_OK;
  switch (input->state) {
    case InputState::Joining:
      return GST_PAD_PROBE_OK;
    case InputState::Entering:
      if (!input->seek_queued) {
        input->seek_queued = TRUE;
        queue_serial_action (comp, ACTION_SEEK_INPUT, priv->stack_id, input->serial);
      }
      /* The seek's flush lets it go. */
      while (input->state == InputState::Entering && !released (priv, input))
        g_cond_wait (&priv->output_cond, GST_OBJECT_GET_LOCK (comp));
      return GST_PAD_PROBE_DROP;
    case InputState::Seeked:
      if (!hold_at_boundary (comp, input, buffer))
        return GST_PAD_PROBE_DROP;
      if (input->left && (input->ended || starts_at_or_after (input, buffer, input->end)))
        return GST_PAD_PROBE_DROP;
      return GST_PAD_PROBE_OK;
  }
  return GST_PAD_PROBE_OK;
}

/* A segment placed on the mixer's running time. */
static GstEvent *
placed_segment (RunInput *input, GstEvent *event)
{
  GstSegment segment;
  GstEvent *placed;

  gst_event_copy_segment (event, &segment);
  if (segment.format == GST_FORMAT_TIME)
    segment.base += input->offset;
  input->segment = segment;
  placed = gst_event_new_segment (&segment);
  gst_event_set_seqnum (placed, gst_event_get_seqnum (event));
  gst_event_unref (event);
  return placed;
}

/* What becomes of an event of @input: entering, only its caps and the
 * like go before its own seek placed it. */
static GstPadProbeReturn
input_event (RuzComposition *comp, RunInput *input, GstPadProbeInfo *info)
{
  RuzCompositionPrivate *priv = PRIV (comp);
  GstEvent *event = GST_PAD_PROBE_INFO_EVENT (info);
  gboolean entering = input->state == InputState::Entering;

  switch (GST_EVENT_TYPE (event)) {
    case GST_EVENT_FLUSH_START:
      input->flushing = TRUE;
      g_cond_broadcast (&priv->output_cond);
      return entering ? GST_PAD_PROBE_DROP : GST_PAD_PROBE_OK;
    case GST_EVENT_FLUSH_STOP:
      input->flushing = FALSE;
      if (gst_event_get_seqnum (event) == input->seqnum)
        input->awaiting_segment = TRUE;
      return entering ? GST_PAD_PROBE_DROP : GST_PAD_PROBE_OK;
    case GST_EVENT_SEGMENT:
      if (input->awaiting_segment || gst_event_get_seqnum (event) == input->seqnum) {
        input->awaiting_segment = FALSE;
        input->state = InputState::Seeked;
      } else if (entering) {
        return GST_PAD_PROBE_DROP;
      }
      GST_PAD_PROBE_INFO_DATA (info) = placed_segment (input, event);
      return GST_PAD_PROBE_OK;
    case GST_EVENT_EOS:
      /* Content may end at once within its seek, without a segment: the
       * mixer must not wait for it. */
      if (entering && input->awaiting_segment) {
        input->awaiting_segment = FALSE;
        input->state = InputState::Seeked;
        entering = FALSE;
      }
      if (!entering)
        return GST_PAD_PROBE_OK;
      /* A stale end: the seek starts the content again. */
      if (!input->seek_queued) {
        input->seek_queued = TRUE;
        queue_serial_action (comp, ACTION_SEEK_INPUT, priv->stack_id, input->serial);
      }
      return GST_PAD_PROBE_DROP;
    case GST_EVENT_CAPS:
      if (entering && !input->seek_queued) {
        input->seek_queued = TRUE;
        queue_serial_action (comp, ACTION_SEEK_INPUT, priv->stack_id, input->serial);
      }
      return GST_PAD_PROBE_OK;
    default:
      return GST_PAD_PROBE_OK;
  }
}

static GstPadProbeReturn
input_data (GstPad *pad, GstPadProbeInfo *info, gpointer data)
{
  RunInput *input = (RunInput *) data;
  RuzComposition *comp = input->comp;
  GstPadProbeReturn ret;
  gboolean end_now = FALSE;

  GST_OBJECT_LOCK (comp);
  if (info->type & GST_PAD_PROBE_TYPE_EVENT_BOTH) {
    ret = input_event (comp, input, info);
  } else {
    GstBuffer *buffer = (info->type & GST_PAD_PROBE_TYPE_BUFFER_LIST)
        ? gst_buffer_list_get (GST_PAD_PROBE_INFO_BUFFER_LIST (info), 0)
        : GST_PAD_PROBE_INFO_BUFFER (info);
    ret = input_buffer (comp, input, buffer);
    /* Content ignoring its stop: its mixer input ends there all the same. */
    end_now = ret == GST_PAD_PROBE_DROP && input->left && input->state == InputState::Seeked && !input->ended &&
        !released (PRIV (comp), input);
    input->ended |= end_now;
  }
  GST_OBJECT_UNLOCK (comp);
  if (end_now)
    gst_pad_push_event (pad, gst_event_new_eos ());
  return ret;
}

/* The mixer's seek reaches each input to where the input ends. */
static GstPadProbeReturn
input_seek (GstPad *pad, GstPadProbeInfo *info, gpointer data)
{
  RunInput *input = (RunInput *) data;
  GstEvent *event = GST_PAD_PROBE_INFO_EVENT (info);
  gdouble rate;
  GstFormat format;
  GstSeekFlags flags;
  GstSeekType start_type, stop_type;
  gint64 start, stop;
  guint32 seqnum;

  if (GST_EVENT_TYPE (event) != GST_EVENT_SEEK)
    return GST_PAD_PROBE_OK;
  GST_OBJECT_LOCK (input->comp);
  seqnum = PRIV (input->comp)->seek_seqnum;
  GST_OBJECT_UNLOCK (input->comp);
  if (gst_event_get_seqnum (event) != seqnum)
    return GST_PAD_PROBE_OK;
  gst_event_parse_seek (event, &rate, &format, &flags, &start_type, &start, &stop_type, &stop);
  if (format != GST_FORMAT_TIME || stop_type != GST_SEEK_TYPE_SET || (stop >= 0 && (GstClockTime) stop <= input->stop))
    return GST_PAD_PROBE_OK;
  GstEvent *clamped = gst_event_new_seek (rate, format, flags, start_type, start, stop_type, input->stop);
  gst_event_set_seqnum (clamped, seqnum);
  gst_event_unref (event);
  GST_PAD_PROBE_INFO_DATA (info) = clamped;
  return GST_PAD_PROBE_OK;
}

/* ---- inputs ---- */

static void
shape_tree (Shape &shape, const ruz::StackNode &node, const std::vector<RuzObject *> &objects)
{
  shape.emplace_back (objects[node.object], node.inputs.size ());
  for (const ruz::StackNode &input : node.inputs)
    shape_tree (shape, input, objects);
}

/* Where the subtree at @node stops playing: the earliest stop among its
 * objects, within the run. */
static GstClockTime
subtree_end (const ruz::StackNode &node, const std::vector<ruz::Placement> &placed, GstClockTime run_stop)
{
  GstClockTime end = MIN (run_stop, placed[node.object].span.end ());

  for (const ruz::StackNode &input : node.inputs)
    end = MIN (end, subtree_end (input, placed, run_stop));
  return end;
}

/* A mixer inside an input would have to be seeked as a stack root is,
 * once all its sources spoke. */
static gboolean
holds_mixer (const ruz::StackNode &node)
{
  if (node.inputs.size () > 1)
    return TRUE;
  return !node.inputs.empty () && holds_mixer (node.inputs.front ());
}

/* The aggregator pad behind one of the operation's inputs, NULL if the
 * content is no aggregator; a reference. */
static GstPad *
aggregator_pad (RuzObject *root, GstPad *input)
{
  GstPad *pad = ruz_operation_get_mixer_pad (RUZ_OPERATION (root), input);

  pad = pad ? GST_PAD (gst_object_ref (pad)) : NULL;
  while (pad && GST_IS_GHOST_PAD (pad)) {
    GstPad *target = gst_ghost_pad_get_target (GST_GHOST_PAD (pad));
    gst_object_unref (pad);
    pad = target;
  }
  if (pad && !GST_IS_AGGREGATOR_PAD (pad))
    gst_clear_object (&pad);
  return pad;
}

static RunInput *
new_input (RuzComposition *comp, MixerRun *run, const ruz::StackNode &node, const std::vector<RuzObject *> &objects,
    const std::vector<ruz::Placement> &placed)
{
  RunInput *input = new RunInput ();

  input->comp = comp;
  input->serial = run->next_serial++;
  shape_tree (input->shape, node, objects);
  input->top = gst_element_get_static_pad (GST_ELEMENT (objects[node.object]), "src");
  input->input = gst_pad_get_peer (input->top);
  input->end = subtree_end (node, placed, run->stop);
  GstPad *pad = input->input ? aggregator_pad (run->root, input->input) : NULL;
  input->stop = input->end - (pad && GST_IS_AUDIO_AGGREGATOR_PAD (pad) ? 0 : SAMPLING_SLACK);
  gst_clear_object (&pad);
  gst_segment_init (&input->segment, GST_FORMAT_TIME);
  return input;
}

static void
probe_input (RunInput *input)
{
  input->data_probe = gst_pad_add_probe (input->top,
      (GstPadProbeType) (GST_PAD_PROBE_TYPE_DATA_DOWNSTREAM | GST_PAD_PROBE_TYPE_EVENT_FLUSH), input_data, input, NULL);
  input->seek_probe = gst_pad_add_probe (input->top, GST_PAD_PROBE_TYPE_EVENT_UPSTREAM, input_seek, input, NULL);
}

/* Once no thread runs through its pads any more. */
static void
free_input (RunInput *input)
{
  if (input->data_probe)
    gst_pad_remove_probe (input->top, input->data_probe);
  if (input->seek_probe)
    gst_pad_remove_probe (input->top, input->seek_probe);
  gst_clear_object (&input->top);
  gst_clear_object (&input->input);
  delete input;
}

/* ---- runs ---- */

static gboolean
plays_at_normal_rate (RuzCompositionPrivate *priv)
{
  return priv->rate == 1.0;
}

/* Whether an object starts or stops at @position.  A run starts only
 * there: its mixer's frames then fall where a restacked mixer's would. */
static gboolean
is_cut (const std::vector<ruz::Placement> &placed, GstClockTime position)
{
  return std::any_of (placed.begin (), placed.end (),
      [&] (const ruz::Placement &p) { return p.active && (p.span.start == position || p.span.end () == position); });
}

/* With the stack lock held, once the stack's members are linked and before
 * they start. */
void
begin_run (RuzComposition *comp, const ruz::Stack &stack, const std::vector<RuzObject *> &objects,
    const std::vector<ruz::Placement> &placed)
{
  RuzCompositionPrivate *priv = PRIV (comp);
  const ruz::StackNode &root = stack.tree.front ();
  RuzObject *mixer = objects[root.object];

  if (!plays_at_normal_rate (priv) || !RUZ_IS_OPERATION (mixer) ||
      ruz_operation_n_inputs (RUZ_OPERATION (mixer)) >= 0 || !is_cut (placed, priv->stack_start))
    return;
  MixerRun *run = new MixerRun ();
  run->root = mixer;
  run->stop = MIN (placed[root.object].span.end (), play_end (priv));
  gboolean usable = TRUE;
  for (const ruz::StackNode &node : root.inputs) {
    RunInput *input = new_input (comp, run, node, objects, placed);
    GstPad *pad = input->input ? aggregator_pad (mixer, input->input) : NULL;

    input->state = InputState::Joining;
    usable &= pad != NULL;
    gst_clear_object (&pad);
    run->inputs.push_back (input);
  }
  if (!usable) {
    for (RunInput *input : run->inputs)
      free_input (input);
    delete run;
    return;
  }
  GST_OBJECT_LOCK (comp);
  gst_segment_init (&run->segment, GST_FORMAT_TIME);
  run->segment.rate = priv->rate;
  run->segment.start = run->segment.time = priv->stack_start;
  run->segment.stop = run->stop;
  run->boundary = priv->stack_stop < run->stop ? priv->stack_stop : GST_CLOCK_TIME_NONE;
  for (RunInput *input : run->inputs)
    input->seqnum = priv->seek_seqnum;
  run->cuts.push_back ({priv->stack_start, priv->stack_stop, *priv->stack_identity});
  priv->run = run;
  GST_OBJECT_UNLOCK (comp);
  for (RunInput *input : run->inputs)
    probe_input (input);
  GST_DEBUG_OBJECT (comp, "mixer run to %" GST_TIME_FORMAT, GST_TIME_ARGS (run->stop));
}

/* With the object lock held: the run ends with the current stack, which
 * then ends as any other. */
static void
close_run (RuzCompositionPrivate *priv)
{
  priv->run->stop = priv->stack_stop;
  priv->run->boundary = GST_CLOCK_TIME_NONE;
  g_cond_broadcast (&priv->output_cond);
}

/* A live mixer mixes on its clock, whatever its inputs hold. */
void
run_goes_live (RuzComposition *comp)
{
  RuzCompositionPrivate *priv = PRIV (comp);

  GST_OBJECT_LOCK (comp);
  if (priv->run)
    close_run (priv);
  GST_OBJECT_UNLOCK (comp);
}

/* With the stack lock held, once the stack's members stopped. */
void
end_run (RuzComposition *comp)
{
  RuzCompositionPrivate *priv = PRIV (comp);
  MixerRun *run = priv->run;

  if (!run)
    return;
  GST_OBJECT_LOCK (comp);
  priv->run = NULL;
  GST_OBJECT_UNLOCK (comp);
  for (RunInput *input : run->inputs)
    free_input (input);
  for (RunInput *input : run->left)
    free_input (input);
  delete run;
}

/* With the object lock held: where the stack's output ends. */
GstClockTime
output_stop (RuzCompositionPrivate *priv)
{
  return priv->run ? priv->run->stop : priv->stack_stop;
}

/* With the object lock held: the segment the output's times are read in. */
const GstSegment *
output_segment (RuzCompositionPrivate *priv)
{
  return priv->run && priv->run->output_known ? &priv->run->output : &priv->segment;
}

/* With the object lock held: where the output starts while nothing of
 * it went: the run may have swapped ahead of its first stack. */
GstClockTime
output_start (RuzCompositionPrivate *priv)
{
  return priv->run ? priv->run->segment.start : priv->stack_start;
}

/* With the stack lock held: whether every stack of the run from the one
 * at @position on is still the one swapped in.  The run swaps ahead of its
 * output where an input holds a long buffer; a commit that changes none of
 * those stacks changes nothing that plays before the run goes on. */
gboolean
run_still_plays (RuzComposition *comp, GstClockTime position)
{
  RuzCompositionPrivate *priv = PRIV (comp);
  std::vector<RunStack> stacks;

  GST_OBJECT_LOCK (comp);
  if (priv->run->output_known)
    stacks.push_back (priv->run->playing);
  stacks.insert (stacks.end (), priv->run->cuts.begin (), priv->run->cuts.end ());
  GST_OBJECT_UNLOCK (comp);
  const PlacedChildren &children = placements (priv);
  return std::all_of (stacks.begin (), stacks.end (), [&] (const RunStack &stack) {
    return identify (stack_from (priv, children, MAX (position, stack.start)), children.objects, TRUE) ==
        stack.identity;
  });
}

/* @segment of the run's output from @cut's start (or @from, where data
 * starts before it) to its stop. */
static void
clip_to_cut (const GstSegment &output, const RunStack &cut, GstClockTime from, GstSegment *segment)
{
  guint64 start = gst_segment_position_from_stream_time (&output, GST_FORMAT_TIME, cut.start);
  guint64 stop = gst_segment_position_from_stream_time (&output, GST_FORMAT_TIME, cut.stop);

  *segment = output;
  segment->start = GST_CLOCK_TIME_IS_VALID (from) ? MIN (start, from) : start;
  segment->position = segment->start;
  if (GST_CLOCK_TIME_IS_VALID (stop))
    segment->stop = stop;
  segment->time = gst_segment_to_stream_time (&output, GST_FORMAT_TIME, segment->start);
  segment->base = gst_segment_to_running_time (&output, GST_FORMAT_TIME, segment->start);
}

/* With the object lock held: the mixer's first segment, placed as the
 * gate placed it, goes for the run's first stack only.  Each stack gets a
 * segment of its own, as a restack would send. */
void
run_first_segment (RuzCompositionPrivate *priv, GstSegment *segment)
{
  MixerRun *run = priv->run;

  if (!run || run->cuts.empty ())
    return;
  run->output = *segment;
  run->output.time = run->cuts.front ().start;
  run->output_known = TRUE;
  clip_to_cut (run->output, run->cuts.front (), GST_CLOCK_TIME_NONE, segment);
  run->playing = std::move (run->cuts.front ());
  run->cuts.pop_front ();
}

/* With the object lock held: the segment of the stack @buffer is the
 * first data of, NULL if it is none's.  Data reaching past a cut goes with
 * the stack after it whole: a mixer's buffer rarely ends on a cut, and
 * what a segment's stop cuts off would be lost. */
GstEvent *
run_cut_segment (RuzCompositionPrivate *priv, GstBuffer *buffer)
{
  MixerRun *run = priv->run;
  GstClockTime pts, end;
  gboolean cut = FALSE;
  GstSegment segment;

  if (!run || !run->output_known || !buffer || !GST_BUFFER_PTS_IS_VALID (buffer))
    return NULL;
  pts = GST_BUFFER_PTS (buffer);
  end = data_end (&run->output, buffer);
  while (GST_CLOCK_TIME_IS_VALID (end) && !run->cuts.empty () && run->cuts.front ().start < end) {
    clip_to_cut (run->output, run->cuts.front (), pts, &segment);
    run->playing = std::move (run->cuts.front ());
    run->cuts.pop_front ();
    cut = TRUE;
  }
  if (!cut)
    return NULL;
  priv->segment = segment;
  GstEvent *event = gst_event_new_segment (&segment);
  gst_event_set_seqnum (event, gst_util_seqnum_next ());
  return event;
}

/* ---- swaps ---- */

static gboolean
is_member (RuzCompositionPrivate *priv, RuzObject *object)
{
  return g_list_find (priv->stack_members, object) != NULL;
}

/* The next stack's inputs: each one kept (the same subtree as now) or
 * entering (nothing of it plays now).  Every input not kept must end by
 * @position.  Returns whether the next stack can be swapped in so. */
static gboolean
plan_swap (RuzCompositionPrivate *priv, const ruz::Stack &next, const std::vector<RuzObject *> &objects,
    GstClockTime position, std::vector<RunInput *> &kept)
{
  MixerRun *run = priv->run;

  if (next.empty () || objects[next.tree.front ().object] != run->root)
    return FALSE;
  for (const ruz::StackNode &node : next.tree.front ().inputs) {
    Shape shape;
    shape_tree (shape, node, objects);
    auto same = std::find_if (run->inputs.begin (), run->inputs.end (),
        [&] (RunInput *input) { return input->shape == shape; });
    if (same != run->inputs.end ()) {
      kept.push_back (*same);
      continue;
    }
    if (holds_mixer (node))
      return FALSE;
    for (const auto &object : shape)
      if (is_member (priv, object.first))
        return FALSE;
    kept.push_back (NULL);
  }
  for (RunInput *input : run->inputs)
    if (std::find (kept.begin (), kept.end (), input) == kept.end () && input->end > position)
      return FALSE;
  return TRUE;
}

static void
remove_member (RuzCompositionPrivate *priv, RuzObject *object)
{
  priv->stack_members = g_list_remove (priv->stack_members, object);
}

/* Makes @node's objects members, linked to a new input of the mixer, and
 * probes it before it starts; returns the input. */
static RunInput *
enter_input (RuzComposition *comp, const ruz::StackNode &node, const std::vector<RuzObject *> &objects,
    const std::vector<ruz::Placement> &placed, GstClockTime position)
{
  RuzCompositionPrivate *priv = PRIV (comp);
  MixerRun *run = priv->run;
  Shape shape;

  shape_tree (shape, node, objects);
  for (const auto &object : shape)
    enter_stack (comp, object.first, &priv->stack_members);
  link_tree (node, objects);
  GstPad *top = gst_element_get_static_pad (GST_ELEMENT (objects[node.object]), "src");
  GstPad *sink = ruz_operation_get_input (RUZ_OPERATION (run->root), 0);
  if (sink)
    gst_pad_link_full (top, sink, GST_PAD_LINK_CHECK_NOTHING);
  gst_object_unref (top);

  RunInput *input = new_input (comp, run, node, objects, placed);
  GST_OBJECT_LOCK (comp);
  input->state = InputState::Entering;
  input->start = position;
  input->seqnum = gst_util_seqnum_next ();
  input->offset = gst_segment_to_running_time (&run->segment, GST_FORMAT_TIME, position);
  GST_OBJECT_UNLOCK (comp);
  probe_input (input);
  return input;
}

static void
start_input (RunInput *input)
{
  for (const auto &object : input->shape)
    gst_element_sync_state_with_parent (GST_ELEMENT (object.first));
}

/* Gives back the inputs that left once the mixer took their end. */
static void
release_drained (RuzComposition *comp)
{
  RuzCompositionPrivate *priv = PRIV (comp);
  MixerRun *run = priv->run;

  for (auto it = run->left.begin (); it != run->left.end ();) {
    RunInput *input = *it;
    GstPad *pad = input->input ? aggregator_pad (run->root, input->input) : NULL;
    gboolean drained = !pad || gst_aggregator_pad_is_eos (GST_AGGREGATOR_PAD (pad));

    gst_clear_object (&pad);
    if (!drained) {
      ++it;
      continue;
    }
    for (auto object = input->shape.rbegin (); object != input->shape.rend (); ++object)
      stop_member (object->first);
    if (input->input)
      ruz_operation_release_input (RUZ_OPERATION (run->root), input->input);
    for (const auto &object : input->shape) {
      leave_stack (comp, object.first);
      remove_member (priv, object.first);
    }
    free_input (input);
    it = run->left.erase (it);
  }
}

/* ---- layering ---- */

/* The mixer's own pad behind @input where it is layered by a "zorder"
 * (a compositor's), else NULL. */
static GstPad *
layered_pad (MixerRun *run, RunInput *input)
{
  GstPad *pad = input->input ? ruz_operation_get_mixer_pad (RUZ_OPERATION (run->root), input->input) : NULL;
  GParamSpec *pspec = pad ? g_object_class_find_property (G_OBJECT_GET_CLASS (pad), "zorder") : NULL;

  return pspec && pspec->value_type == G_TYPE_UINT ? pad : NULL;
}

/* The current stack's inputs and the next one's in one bottom-to-top
 * order: the next one's as it lists them, each of the current ones that
 * leaves just below where it lay under the next input kept. */
static std::vector<RunInput *>
merged_order (const std::vector<RunInput *> &current, const std::vector<RunInput *> &next)
{
  std::vector<RunInput *> order;
  auto placed = [&] (RunInput *input) { return std::find (order.begin (), order.end (), input) != order.end (); };
  auto below = current.begin ();

  for (RunInput *input : next) {
    auto kept = std::find (current.begin (), current.end (), input);
    for (; kept != current.end () && below <= kept; ++below)
      if (!placed (*below))
        order.push_back (*below);
    if (!placed (input))
      order.push_back (input);
  }
  for (; below != current.end (); ++below)
    if (!placed (*below))
      order.push_back (*below);
  return order;
}

/* A compositor draws each input over those requested before it, and a
 * stack requests its inputs in input order, where an entering input's pad
 * comes last: the swapped stack's inputs are given zorders in the order a
 * restack gives them.  The frames before the cut may still be mixing, so
 * the current inputs keep their order among themselves at every write:
 * those moving up are written from the top down, then those moving down
 * from the bottom up.  Writes re-sort the mixer's pads as a pad request
 * does; seeks reach the mixer only under the stack lock, which a swap
 * holds. */
static void
layer_as_restacked (MixerRun *run, const std::vector<RunInput *> &next)
{
  const std::vector<RunInput *> order = merged_order (run->inputs, next);
  std::vector<std::pair<GstPad *, guint>> up, down, entering;

  for (size_t i = 0; i < order.size (); ++i) {
    GstPad *pad = layered_pad (run, order[i]);
    guint zorder = i + 1, now;

    if (!pad)
      continue;
    g_object_get (pad, "zorder", &now, NULL);
    if (order[i]->state == InputState::Entering)
      entering.emplace_back (pad, zorder);
    else if (zorder > now)
      up.emplace_back (pad, zorder);
    else if (zorder < now)
      down.emplace_back (pad, zorder);
  }
  std::reverse (up.begin (), up.end ());
  for (auto *writes : {&up, &down, &entering})
    for (const auto &write : *writes)
      g_object_set (write.first, "zorder", write.second, NULL);
}

/* With both locks held: the next stack at @position takes the mixer's
 * inputs over. */
static gboolean
try_swap (RuzComposition *comp, GstClockTime position)
{
  RuzCompositionPrivate *priv = PRIV (comp);
  MixerRun *run = priv->run;
  const PlacedChildren &children = placements (priv);
  /* Starting the members may re-enter a commit, which reads the children
   * anew. */
  const std::vector<RuzObject *> objects = children.objects;
  gboolean asked;
  ruz::Stack next = stack_from (priv, children, position, &asked);
  std::vector<RunInput *> inputs;

  if (position >= run->stop || !plan_swap (priv, next, objects, position, inputs))
    return FALSE;
  /* A stack prepared for here (whose operations answered otherwise then)
   * or for earlier is not the one that follows, and its members may enter
   * now. */
  discard_ahead (comp);
  const std::vector<ruz::StackNode> &nodes = next.tree.front ().inputs;
  for (size_t i = 0; i < inputs.size (); ++i)
    if (!inputs[i])
      inputs[i] = enter_input (comp, nodes[i], objects, children.placed, position);
  layer_as_restacked (run, inputs);

  GST_OBJECT_LOCK (comp);
  for (RunInput *input : run->inputs) {
    if (std::find (inputs.begin (), inputs.end (), input) == inputs.end ()) {
      input->left = TRUE;
      run->left.push_back (input);
    }
  }
  run->inputs = inputs;
  run->swap++;
  run->swap_queued = FALSE;
  priv->stack_start = position;
  priv->stack_stop = MIN (next.stop, play_end (priv));
  priv->stack_is_last = priv->stack_stop >= play_end (priv);
  run->boundary = priv->stack_stop < run->stop ? priv->stack_stop : GST_CLOCK_TIME_NONE;
  run->cuts.push_back ({priv->stack_start, priv->stack_stop, identify (next, objects, TRUE)});
  *priv->stack_identity = run->cuts.back ().identity;
  g_cond_broadcast (&priv->output_cond);
  GST_OBJECT_UNLOCK (comp);
  priv->stack_asked = asked;

  for (RunInput *input : inputs)
    if (input->state == InputState::Entering)
      start_input (input);
  GST_LOG_OBJECT (comp, "swapped to the stack at %" GST_TIME_FORMAT, GST_TIME_ARGS (position));
  /* Where the run ends, the stack after it may be prepared. */
  queue_action (comp, ACTION_PREPARE, priv->stack_id, FALSE, FALSE);
  return TRUE;
}

/* The worker, once an input's data reached the current stack's end. */
void
swap_stack (RuzComposition *comp, guint stack_id, guint swap)
{
  RuzCompositionPrivate *priv = PRIV (comp);
  GstClockTime position = GST_CLOCK_TIME_NONE;

  GST_STATE_LOCK (comp);
  g_rec_mutex_lock (&priv->stack_lock);
  GST_OBJECT_LOCK (comp);
  if (priv->running && priv->stack_id == stack_id && priv->run && priv->run->swap == swap &&
      GST_CLOCK_TIME_IS_VALID (priv->run->boundary) && priv->output != GateState::Idle &&
      priv->output != GateState::Done && !priv->downstream_flushing)
    position = priv->stack_stop;
  GST_OBJECT_UNLOCK (comp);
  if (GST_CLOCK_TIME_IS_VALID (position)) {
    release_drained (comp);
    if (!try_swap (comp, position)) {
      GST_DEBUG_OBJECT (comp, "the stack at %" GST_TIME_FORMAT " restacks", GST_TIME_ARGS (position));
      GST_OBJECT_LOCK (comp);
      close_run (priv);
      GST_OBJECT_UNLOCK (comp);
    }
  }
  g_rec_mutex_unlock (&priv->stack_lock);
  GST_STATE_UNLOCK (comp);
}

/* The worker, once an entering input's content showed itself. */
void
seek_input (RuzComposition *comp, guint stack_id, guint serial)
{
  RuzCompositionPrivate *priv = PRIV (comp);
  RunInput *input = NULL;
  GstEvent *seek = NULL;

  g_rec_mutex_lock (&priv->stack_lock);
  GST_OBJECT_LOCK (comp);
  if (priv->running && priv->stack_id == stack_id && priv->run && !priv->downstream_flushing &&
      priv->output != GateState::Idle)
    for (auto *inputs : {&priv->run->inputs, &priv->run->left})
      for (RunInput *candidate : *inputs)
        if (candidate->serial == serial && candidate->state == InputState::Entering)
          input = candidate;
  if (input) {
    seek = gst_event_new_seek (priv->rate, GST_FORMAT_TIME,
        (GstSeekFlags) (GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE), GST_SEEK_TYPE_SET, input->start,
        GST_SEEK_TYPE_SET, input->stop);
    gst_event_set_seqnum (seek, input->seqnum);
  }
  GST_OBJECT_UNLOCK (comp);
  if (seek) {
    GST_DEBUG_OBJECT (comp, "seeking input: %" GST_PTR_FORMAT, seek);
    gboolean taken = gst_pad_send_event (input->top, seek);
    GST_OBJECT_LOCK (comp);
    gboolean failed = !taken && input->state == InputState::Entering && !released (priv, input);
    GST_OBJECT_UNLOCK (comp);
    if (failed)
      GST_ELEMENT_ERROR (comp, STREAM, FAILED,
          ("\"%s\" refused to seek to %" GST_TIME_FORMAT " - %" GST_TIME_FORMAT,
              GST_OBJECT_NAME (input->shape.front ().first), GST_TIME_ARGS (input->start), GST_TIME_ARGS (input->end)),
          (NULL));
  }
  g_rec_mutex_unlock (&priv->stack_lock);
}
