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
 * time; a segment seek ends with SEGMENT_DONE instead of end-of-stream;
 * at a negative rate the stacks play backwards from the seek's stop.  The
 * engine ends a stack when its content ends it, sends data past it or ends
 * before any segment, and reports content refusing the stack's seek as an
 * error.  The composition's thread switches stacks at their ends, sends the
 * seeks that wait for a first sign of the content and emits "commited"; it
 * is stopped and joined on dispose.
 *
 * Locks, always taken in this order: the element's state lock (commits,
 * stack switches, state changes), then the stack lock (stack_lock: the
 * members and the stack that plays), then the object lock (what the
 * streaming threads share).  Each field says which one guards it.
 */
#include "ruz-composition.h"
#include "ruz-object-private.h"
#include "ruz-operation.h"
#include "ruz-operation-private.h"
#include "ruz-source.h"
#include "ruz-stack.h"
#include "ruz-gate.h"

#include <utility>
#include <vector>

GST_DEBUG_CATEGORY_STATIC (ruz_composition_debug);
#define GST_CAT_DEFAULT ruz_composition_debug

using ruz::GateAction;
using ruz::GateEvent;
using ruz::GateState;

typedef enum
{
  ACTION_QUIT,
  ACTION_NEXT_STACK,
  ACTION_SEEK_STACK,
  ACTION_COMMITED,
  ACTION_WAKE
} ActionType;

typedef struct
{
  ActionType type;
  guint stack_id;               /* the stack concerned; for ACTION_COMMITED the one it restarted */
  gboolean changed;             /* the commit's result, for ACTION_COMMITED */
  gboolean restacked;           /* the commit restarted the stacks, for ACTION_COMMITED */
} Action;

/* A stack as a value: its objects in tree order with their input counts,
 * and the end it plays to, so that two stacks compare equal when they
 * would play the same. */
struct StackIdentity
{
  std::vector<std::pair<RuzObject *, size_t>> tree;
  ruz::Time start = 0;
  ruz::Time stop = 0;

  bool operator== (const StackIdentity & o) const
  {
    return tree == o.tree && start == o.start && stop == o.stop;
  }
};

/* The composition's thread and what it shares with it.  Both hold a
 * reference: a "commited" emission holds the composition, so the last
 * reference may go with it and finalize the composition on this thread,
 * which then must find its queue still there. */
typedef struct _RuzWorker
{
  gint refcount;                /* the composition's and the thread's */
  RuzComposition *comp;         /* not owned; gone once QUIT is queued */
  GThread *thread;
  GAsyncQueue *actions;         /* Action queue */
  GMutex lock;
  GCond idle;                   /* signalled when an emission ends */
  gboolean emitting;            /* under lock: a "commited" emission runs, holding the composition */
  GQueue parked;                /* the thread's own: "commited" actions waiting for their stack to stream */
} RuzWorker;

typedef enum
{
  MEMBER_PENDING_ADD = 1,
  MEMBER_COMMITTED,
  MEMBER_PENDING_REMOVAL
} Membership;

typedef struct
{
  /* Under the stack lock. */
  GList *objects;               /* committed children; one reference each, lent to the bin while in the stack */
  GQueue pending_adds;          /* added, not committed, in the order added; one reference each */
  GList *pending_removals;      /* committed children to drop at the next commit; references in objects */
  GHashTable *membership;       /* each child above to its Membership, so that adds cost O(1) */
  GRecMutex stack_lock;
  gboolean running;             /* between READY->PAUSED and PAUSED->READY */
  GList *stack_members;         /* objects of the current stack, bin children; not owned */
  StackIdentity *stack_identity;        /* the current stack, to tell whether a commit changes it; owned */
  gboolean touched;             /* children were added or removed since the last commit */

  GstPad *srcpad;               /* the always "src" ghost pad; owned by the element */
  RuzWorker *worker;            /* switches stacks and emits "commited"; stopped on dispose */

  /* Under the object lock; the streaming threads use them. */
  GstClockTime extent_start;    /* the extent of the last commit; written under both locks */
  GstClockTime extent_stop;
  gboolean drop_tags;           /* keep tag events inside */
  gdouble rate;                 /* the application's seek: rate, span and segment flag; written under both locks */
  GstClockTime play_start;      /* NONE: from the extent's start */
  GstClockTime play_stop;       /* NONE: to the extent's stop */
  gboolean segment_seek;
  GateState output;
  guint stack_id;               /* counts stacks, so stale ends are ignored */
  guint32 seek_seqnum;          /* the current stack's seek */
  GstClockTime stack_start;     /* the current stack's span in composition time */
  GstClockTime stack_stop;
  gboolean stack_is_last;       /* the current stack ends the composition */
  gboolean stream_started;      /* a stream-start went out since READY */
  gboolean content_ended;       /* the stack's content ended before its seek took */
  GstClockTime switch_to;       /* a non-flushing seek's position, NONE if none */
  GCond output_cond;            /* signalled with the object lock on output changes */
  GstClockTime base;            /* running time of the stacks played since the last flush */
  GstClockTime running_end;     /* running time the data sent reached */
  GstClockTime position;        /* stream time of the last buffer sent */
  GstSegment segment;           /* the last segment sent */
  GstSegment content_segment;   /* the last segment the stack sent, as it came */
  gboolean commits_parked;      /* the worker waits for a stack to stream */
} RuzCompositionPrivate;

G_DEFINE_TYPE_WITH_CODE (RuzComposition, ruz_composition, RUZ_TYPE_OBJECT,
    G_ADD_PRIVATE (RuzComposition)
    GST_DEBUG_CATEGORY_INIT (ruz_composition_debug, "ruzcomposition", 0,
        "ruz composition"));

enum
{
  PROP_0,
  PROP_DROP_TAGS,
  N_PROPS
};

static GParamSpec *properties[N_PROPS];

enum
{
  SIGNAL_COMMITED,
  N_SIGNALS
};

static guint signals[N_SIGNALS];

static GstStaticPadTemplate src_template = GST_STATIC_PAD_TEMPLATE ("src",
    GST_PAD_SRC, GST_PAD_ALWAYS, GST_STATIC_CAPS_ANY);

#define PRIV(o) ((RuzCompositionPrivate *) ruz_composition_get_instance_private (RUZ_COMPOSITION (o)))

static void
queue_action (RuzComposition * comp, ActionType type, guint stack_id,
    gboolean changed, gboolean restacked)
{
  Action *action = g_new0 (Action, 1);

  action->type = type;
  action->stack_id = stack_id;
  action->changed = changed;
  action->restacked = restacked;
  g_async_queue_push (PRIV (comp)->worker->actions, action);
}

static gboolean
positioning (GateState output)
{
  return output == GateState::Prerolling || output == GateState::AwaitingFlush
      || output == GateState::Flushing || output == GateState::AwaitingSegment;
}

/* With the object lock held.  A worker waiting for the stack to stream
 * hears when it never will; streaming is told once the segment went. */
static void
set_output (RuzComposition * comp, GateState output)
{
  RuzCompositionPrivate *priv = PRIV (comp);

  priv->output = output;
  g_cond_broadcast (&priv->output_cond);
  if (priv->commits_parked && (output == GateState::Idle
          || output == GateState::Done))
    queue_action (comp, ACTION_WAKE, 0, FALSE, FALSE);
}

static gboolean
forward (RuzCompositionPrivate * priv)
{
  return priv->rate > 0;
}

/* The span the application's seek leaves to play, within the extent. */
static GstClockTime
play_begin (RuzCompositionPrivate * priv)
{
  if (GST_CLOCK_TIME_IS_VALID (priv->play_start))
    return CLAMP (priv->play_start, priv->extent_start, priv->extent_stop);
  return priv->extent_start;
}

static GstClockTime
play_end (RuzCompositionPrivate * priv)
{
  if (GST_CLOCK_TIME_IS_VALID (priv->play_stop))
    return CLAMP (priv->play_stop, play_begin (priv), priv->extent_stop);
  return priv->extent_stop;
}

/* ---- the objects as the stack builder sees them ---- */

static ruz::Placement
placement_of (RuzObject * object)
{
  RuzTimes times;
  ruz::Placement placement;

  ruz_object_get_committed (object, &times);
  placement.start = times.start;
  placement.stop = times.start + times.duration;
  placement.priority = times.priority;
  placement.active = times.active;
  placement.expandable = ruz_object_is_expandable (object);
  placement.inputs = RUZ_IS_OPERATION (object) ?
      ruz_operation_n_inputs (RUZ_OPERATION (object)) : 0;
  return placement;
}

static std::vector<ruz::Placement>
placements (RuzCompositionPrivate * priv, std::vector<RuzObject *> &objects)
{
  std::vector<ruz::Placement> result;

  for (GList * l = priv->objects; l; l = l->next) {
    objects.push_back (RUZ_OBJECT (l->data));
    result.push_back (placement_of (RUZ_OBJECT (l->data)));
  }
  return result;
}

static void
update_extent (RuzComposition * comp)
{
  RuzCompositionPrivate *priv = PRIV (comp);
  std::vector<RuzObject *> objects;
  ruz::Extent extent = ruz::composition_extent (placements (priv, objects));

  for (size_t i = 0; i < objects.size (); ++i)
    if (ruz_object_is_expandable (objects[i]))
      ruz_object_set_extent (objects[i], extent.start,
          extent.stop - extent.start);

  GST_OBJECT_LOCK (comp);
  priv->extent_start = extent.start;
  priv->extent_stop = extent.stop;
  GST_OBJECT_UNLOCK (comp);
  ruz_object_set_extent (RUZ_OBJECT (comp), extent.start,
      extent.stop - extent.start);
  GST_DEBUG_OBJECT (comp, "extent %" GST_TIME_FORMAT " - %" GST_TIME_FORMAT,
      GST_TIME_ARGS (extent.start), GST_TIME_ARGS (extent.stop));
}

/* ---- stack members: bin children only while their stack plays ---- */

static GQuark
own_name_quark (void)
{
  return g_quark_from_static_string ("ruz-own-name");
}

static gboolean
name_taken (GstBin * bin, const gchar * name)
{
  gboolean taken = FALSE;

  GST_OBJECT_LOCK (bin);
  for (GList * l = bin->children; l && !taken; l = l->next)
    taken = !g_strcmp0 (GST_OBJECT_NAME (l->data), name);
  GST_OBJECT_UNLOCK (bin);
  return taken;
}

/* Children may share a name, bin children may not (and a refused child
 * loses a reference): an object meeting its namesake in a stack plays
 * under a unique name until it leaves. */
static gboolean
add_to_bin (RuzComposition * comp, RuzObject * object)
{
  gchar *name = gst_object_get_name (GST_OBJECT (object));

  if (name_taken (GST_BIN (comp), name)) {
    gchar *unique = g_strdup_printf ("%s-%p", name, (gpointer) object);

    gst_object_set_name (GST_OBJECT (object), unique);
    g_free (unique);
    g_object_set_qdata_full (G_OBJECT (object), own_name_quark (), name,
        g_free);
  } else {
    g_free (name);
  }
  return GST_BIN_CLASS (ruz_composition_parent_class)->add_element (GST_BIN
      (comp), GST_ELEMENT (object));
}

static void
enter_stack (RuzComposition * comp, RuzObject * object)
{
  RuzCompositionPrivate *priv = PRIV (comp);

  gst_element_set_locked_state (GST_ELEMENT (object), FALSE);
  if (!add_to_bin (comp, object))
    return;
  /* The bin took a reference; the composition's own goes to it. */
  gst_object_unref (object);
  priv->stack_members = g_list_append (priv->stack_members, object);
}

static void
restore_own_name (RuzObject * object)
{
  gchar *name = (gchar *) g_object_steal_qdata (G_OBJECT (object),
      own_name_quark ());

  if (name) {
    gst_object_set_name (GST_OBJECT (object), name);
    g_free (name);
  }
}

static void
unlink_output (GstElement * object)
{
  GstPad *src = gst_element_get_static_pad (object, "src");
  GstPad *peer = gst_pad_get_peer (src);

  if (peer) {
    gst_pad_unlink (src, peer);
    gst_object_unref (peer);
  }
  gst_object_unref (src);
}

/* Stops an object while its links still stand, so it never pushes into
 * nothing; a state change of the bin running meanwhile must not revive it. */
static void
stop_member (RuzObject * object)
{
  gst_element_set_locked_state (GST_ELEMENT (object), TRUE);
  gst_element_set_state (GST_ELEMENT (object), GST_STATE_NULL);
}

static void
leave_stack (RuzComposition * comp, RuzObject * object)
{
  unlink_output (GST_ELEMENT (object));
  if (RUZ_IS_OPERATION (object))
    ruz_operation_release_inputs (RUZ_OPERATION (object));
  gst_object_ref (object);
  GST_BIN_CLASS (ruz_composition_parent_class)->remove_element (GST_BIN
      (comp), GST_ELEMENT (object));
  restore_own_name (object);
}

static void
teardown_stack (RuzComposition * comp)
{
  RuzCompositionPrivate *priv = PRIV (comp);

  GST_OBJECT_LOCK (comp);
  set_output (comp, GateState::Idle);
  GST_OBJECT_UNLOCK (comp);

  gst_pad_stop_task (priv->srcpad);
  for (GList * l = priv->stack_members; l; l = l->next)
    stop_member (RUZ_OBJECT (l->data));
  gst_ghost_pad_set_target (GST_GHOST_PAD (priv->srcpad), NULL);
  for (GList * l = priv->stack_members; l; l = l->next)
    leave_stack (comp, RUZ_OBJECT (l->data));
  g_list_free (priv->stack_members);
  priv->stack_members = NULL;
  GST_LOG_OBJECT (comp, "stack torn down");
}

static void
link_tree (const ruz::StackNode & node, const std::vector<RuzObject *> &objects)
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

static void
ensure_stream_start (RuzComposition * comp)
{
  RuzCompositionPrivate *priv = PRIV (comp);
  gboolean needed;

  GST_OBJECT_LOCK (comp);
  needed = !priv->stream_started;
  priv->stream_started = TRUE;
  GST_OBJECT_UNLOCK (comp);

  if (needed) {
    gchar *id = gst_pad_create_stream_id (priv->srcpad, GST_ELEMENT (comp),
        NULL);
    gst_pad_push_event (priv->srcpad, gst_event_new_stream_start (id));
    g_free (id);
  }
}

/* The composition's end: end-of-stream, or SEGMENT_DONE after a segment
 * seek, at the end of the span in the playing direction; downstream that
 * saw no segment of the stack gets one first. */
static void
push_end (RuzComposition * comp, gboolean with_segment)
{
  RuzCompositionPrivate *priv = PRIV (comp);
  GstSegment segment;
  GstClockTime at;
  gboolean segment_done;

  ensure_stream_start (comp);
  gst_segment_init (&segment, GST_FORMAT_TIME);
  GST_OBJECT_LOCK (comp);
  segment.rate = priv->rate;
  segment.start = segment.time = segment.position = priv->stack_start;
  segment.stop = priv->stack_stop;
  segment.base = priv->base;
  at = forward (priv) ? priv->stack_stop : priv->stack_start;
  segment_done = priv->segment_seek;
  GST_OBJECT_UNLOCK (comp);
  if (with_segment)
    gst_pad_push_event (priv->srcpad, gst_event_new_segment (&segment));
  if (!segment_done) {
    gst_pad_push_event (priv->srcpad, gst_event_new_eos ());
    return;
  }
  gst_pad_push_event (priv->srcpad,
      gst_event_new_segment_done (GST_FORMAT_TIME, at));
  gst_element_post_message (GST_ELEMENT (comp),
      gst_message_new_segment_done (GST_OBJECT (comp), GST_FORMAT_TIME, at));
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

static void
end_stream (RuzComposition * comp)
{
  GST_OBJECT_LOCK (comp);
  set_output (comp, GateState::Done);
  GST_OBJECT_UNLOCK (comp);
  gst_pad_start_task (PRIV (comp)->srcpad, push_end_of_stream, comp, NULL);
}

/* Sends the stack's seek into its content; returns whether it was taken. */
static gboolean
push_own_seek (RuzComposition * comp)
{
  RuzCompositionPrivate *priv = PRIV (comp);
  GstPad *peer = gst_pad_get_peer (priv->srcpad);
  GstEvent *seek;
  gboolean taken;

  GST_OBJECT_LOCK (comp);
  seek = gst_event_new_seek (priv->rate, GST_FORMAT_TIME,
      (GstSeekFlags) (GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE),
      GST_SEEK_TYPE_SET, priv->stack_start, GST_SEEK_TYPE_SET,
      priv->stack_stop);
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

static void finish_stack (RuzComposition * comp, GateState before,
    guint stack_id);

/* A source refusing a seek to where its content starts anyway (fakesrc
 * refuses every seek) plays as it is. */
static gboolean
seek_needless (RuzComposition * comp, RuzObject * root)
{
  RuzCompositionPrivate *priv = PRIV (comp);

  return !RUZ_IS_OPERATION (root) && priv->rate == 1.0
      && ruz_object_to_internal (root, priv->stack_start) == 0;
}

/* Content that cannot seek to its stack's span would play the wrong
 * times or nothing at all. */
static void
report_refused_seek (RuzComposition * comp)
{
  RuzCompositionPrivate *priv = PRIV (comp);
  RuzObject *root = RUZ_OBJECT (priv->stack_members->data);
  gboolean needless = seek_needless (comp, root), ended;
  GstClockTime start, stop;
  guint stack_id;

  GST_OBJECT_LOCK (comp);
  set_output (comp, ruz::gate_step (priv->output, needless ?
          GateEvent::SeekSkipped : GateEvent::SeekRefused).state);
  ended = needless && priv->content_ended;
  if (ended)
    set_output (comp, GateState::Done);
  start = priv->stack_start;
  stop = priv->stack_stop;
  stack_id = priv->stack_id;
  GST_OBJECT_UNLOCK (comp);
  if (ended)
    finish_stack (comp, GateState::Unseeked, stack_id);
  if (needless)
    return;
  GST_ELEMENT_ERROR (comp, STREAM, FAILED,
      ("\"%s\" refused to seek to %" GST_TIME_FORMAT " - %" GST_TIME_FORMAT,
          GST_OBJECT_NAME (root), GST_TIME_ARGS (start), GST_TIME_ARGS (stop)),
      (NULL));
}

static void
seek_stack (RuzComposition * comp)
{
  if (!push_own_seek (comp))
    report_refused_seek (comp);
}

/* The worker, once the content of a stack of one source showed itself. */
static void
seek_stack_when_current (RuzComposition * comp, guint stack_id)
{
  RuzCompositionPrivate *priv = PRIV (comp);
  gboolean current;

  g_rec_mutex_lock (&priv->stack_lock);
  GST_OBJECT_LOCK (comp);
  current = priv->running && priv->stack_id == stack_id
      && priv->output == GateState::AwaitingFlush;
  GST_OBJECT_UNLOCK (comp);
  if (current)
    seek_stack (comp);
  g_rec_mutex_unlock (&priv->stack_lock);
}

/* ---- stacks ---- */

static void
identify_tree (StackIdentity & identity, const ruz::StackNode & node,
    const std::vector<RuzObject *> &objects)
{
  identity.tree.emplace_back (objects[node.object], node.inputs.size ());
  for (const ruz::StackNode & input : node.inputs)
    identify_tree (identity, input, objects);
}

/* A stack is known by its tree and by where it ends in the playing
 * direction. */
static StackIdentity
identify (const ruz::Stack & stack, const std::vector<RuzObject *> &objects,
    gboolean forwards)
{
  StackIdentity identity;

  if (!stack.empty ())
    identify_tree (identity, stack.tree.front (), objects);
  (forwards ? identity.stop : identity.start) =
      forwards ? stack.stop : stack.start;
  return identity;
}

static ruz::Stack
stack_from (RuzCompositionPrivate * priv,
    const std::vector<ruz::Placement> &placed, GstClockTime position)
{
  return forward (priv) ? ruz::stack_at (placed, position) :
      ruz::stack_before (placed, position);
}

/* Makes the stack's objects bin children, wires them and starts them.  A
 * mixer need not deliver anything before its seek (a live one waits for
 * the clock), so a stack under an operation is seeked at once, a source
 * beneath holding a seek that comes before its pad.  Some sources
 * (videotestsrc) forget a seek that comes before their caps, and a decoder
 * has no output to seek before it found its stream: the seek of a stack of
 * one source waits for the first sign of its content, which the gate
 * reports. */
static void
play_stack (RuzComposition * comp, const ruz::Stack & stack,
    const std::vector<RuzObject *> &objects)
{
  RuzCompositionPrivate *priv = PRIV (comp);
  GstElement *root = GST_ELEMENT (objects[stack.tree.front ().object]);
  GstPad *top = gst_element_get_static_pad (root, "src");
  gboolean seek_now = RUZ_IS_OPERATION (root);

  GST_OBJECT_LOCK (comp);
  set_output (comp, seek_now ? GateState::AwaitingFlush :
      GateState::Prerolling);
  GST_OBJECT_UNLOCK (comp);

  for (size_t member : stack.members)
    enter_stack (comp, objects[member]);
  link_tree (stack.tree.front (), objects);
  gst_ghost_pad_set_target (GST_GHOST_PAD (priv->srcpad), top);
  gst_object_unref (top);

  for (GList * l = priv->stack_members; l; l = l->next)
    gst_element_sync_state_with_parent (GST_ELEMENT (l->data));
  GST_LOG_OBJECT (comp, "stack %u playing", priv->stack_id);
  if (seek_now)
    seek_stack (comp);
}

/* Whether @position lies at or beyond the end of the span to play. */
static gboolean
at_end (RuzCompositionPrivate * priv, GstClockTime position)
{
  return forward (priv) ? position >= play_end (priv) :
      position <= play_begin (priv);
}

/* With the stack lock held, under which the extent and the seek's span
 * may be read without the object lock. */
static void
setup_stack (RuzComposition * comp, GstClockTime position)
{
  RuzCompositionPrivate *priv = PRIV (comp);
  std::vector<RuzObject *> objects;
  std::vector<ruz::Placement> placed = placements (priv, objects);
  ruz::Stack stack = stack_from (priv, placed, position);
  gboolean ended;

  *priv->stack_identity = identify (stack, objects, forward (priv));
  GST_OBJECT_LOCK (comp);
  set_output (comp, GateState::Idle);
  priv->stack_id++;
  priv->seek_seqnum = gst_util_seqnum_next ();
  priv->switch_to = GST_CLOCK_TIME_NONE;
  if (forward (priv)) {
    priv->stack_start = position;
    priv->stack_stop = MIN (stack.stop, play_end (priv));
    priv->stack_is_last = priv->stack_stop >= play_end (priv);
  } else {
    priv->stack_start = MAX (stack.start, play_begin (priv));
    priv->stack_stop = position;
    priv->stack_is_last = priv->stack_start <= play_begin (priv);
  }
  priv->position = position;
  priv->running_end = priv->base;
  priv->content_ended = FALSE;
  gst_segment_init (&priv->content_segment, GST_FORMAT_TIME);
  ended = at_end (priv, position);
  GST_OBJECT_UNLOCK (comp);

  if (ended)
    end_stream (comp);
  else if (!stack.empty ())
    play_stack (comp, stack, objects);
  else
    GST_ELEMENT_ERROR (comp, STREAM, FAILED, (NULL),
        ("Nothing to play at %" GST_TIME_FORMAT " and no default source",
            GST_TIME_ARGS (position)));
}

/* Where a restart plays from, within the span to play.  Past its end, the
 * very last instant in the playing direction plays. */
static GstClockTime
clamp_position (RuzCompositionPrivate * priv, GstClockTime position)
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
flush_downstream (RuzComposition * comp, gboolean start, guint32 seqnum)
{
  if (start) {
    GST_OBJECT_LOCK (comp);
    set_output (comp, GateState::Idle);
    GST_OBJECT_UNLOCK (comp);
  }

  GstEvent *event = start ? gst_event_new_flush_start () :
      gst_event_new_flush_stop (TRUE);

  gst_event_set_seqnum (event, seqnum);
  gst_pad_push_event (PRIV (comp)->srcpad, event);
}

/* A restart, in two halves so that a commit can apply its changes while
 * no stack stands: downstream sees one flush around it. */
static void
stop_for_restart (RuzComposition * comp, guint32 seqnum)
{
  flush_downstream (comp, TRUE, seqnum);
  teardown_stack (comp);
}

static void
restart_at (RuzComposition * comp, GstClockTime position, guint32 seqnum)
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
switch_at (RuzComposition * comp, GstClockTime position)
{
  RuzCompositionPrivate *priv = PRIV (comp);

  teardown_stack (comp);
  GST_OBJECT_LOCK (comp);
  priv->base = priv->running_end;
  position = clamp_position (priv, position);
  GST_OBJECT_UNLOCK (comp);
  setup_stack (comp, position);
}

static GstClockTime
current_position (RuzComposition * comp)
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
running_time_at (RuzCompositionPrivate * priv, GstClockTime position)
{
  guint64 in_segment = gst_segment_position_from_stream_time (&priv->segment,
      GST_FORMAT_TIME, position);
  guint64 running;

  if (GST_CLOCK_TIME_IS_VALID (in_segment)
      && gst_segment_to_running_time_full (&priv->segment, GST_FORMAT_TIME,
          in_segment, &running) == 1)
    return running;
  return priv->base + (GstClockTime) ((priv->stack_stop -
          priv->stack_start) / ABS (priv->rate));
}

/* The worker, after a stack's end.  It holds the state lock so that no
 * state change of the bin, running through its children, catches a member
 * between leaving and entering and revives it. */
static void
next_stack (RuzComposition * comp, guint ended)
{
  RuzCompositionPrivate *priv = PRIV (comp);
  GstClockTime position = GST_CLOCK_TIME_NONE;

  GST_STATE_LOCK (comp);
  g_rec_mutex_lock (&priv->stack_lock);
  GST_OBJECT_LOCK (comp);
  if (priv->running && ended == priv->stack_id) {
    if (GST_CLOCK_TIME_IS_VALID (priv->switch_to)) {
      position = clamp_position (priv, priv->switch_to);
      priv->base = priv->running_end;
    } else {
      position = forward (priv) ? priv->stack_stop : priv->stack_start;
      priv->base = running_time_at (priv, position);
    }
  }
  GST_OBJECT_UNLOCK (comp);

  if (GST_CLOCK_TIME_IS_VALID (position)) {
    teardown_stack (comp);
    setup_stack (comp, position);
  }
  g_rec_mutex_unlock (&priv->stack_lock);
  GST_STATE_UNLOCK (comp);
}

/* ---- the src pad ---- */

static GstClockTime
seek_target (RuzCompositionPrivate * priv, GstSeekType type, gint64 value,
    GstClockTime kept)
{
  if (type == GST_SEEK_TYPE_SET)
    return value >= 0 ? (GstClockTime) value : GST_CLOCK_TIME_NONE;
  if (type == GST_SEEK_TYPE_END) {
    if (value >= 0)
      return priv->extent_stop;
    return (GstClockTime) - value > priv->extent_stop ? 0 :
        priv->extent_stop - (GstClockTime) - value;
  }
  return kept;
}

/* A non-flushing seek lets data already sent play out: a streaming stack
 * switches at its next data, from a streaming thread that is not held
 * downstream; one that streams nothing yet is replaced at once. */
static void
switch_without_flush (RuzComposition * comp, GstClockTime position)
{
  RuzCompositionPrivate *priv = PRIV (comp);
  gboolean later = TRUE;

  GST_OBJECT_LOCK (comp);
  if (priv->output == GateState::Streaming)
    set_output (comp, ruz::gate_step (priv->output,
            GateEvent::SwitchRequested).state);
  else if (priv->output != GateState::Done || priv->stack_is_last)
    later = FALSE;
  if (later)
    priv->switch_to = position;
  GST_OBJECT_UNLOCK (comp);
  if (!later)
    switch_at (comp, position);
}

static gboolean
handle_application_seek (RuzComposition * comp, GstEvent * event)
{
  RuzCompositionPrivate *priv = PRIV (comp);
  gdouble rate;
  GstFormat format;
  GstSeekFlags flags;
  GstSeekType start_type, stop_type;
  gint64 start, stop;
  guint32 seqnum = gst_event_get_seqnum (event);
  GstClockTime position;

  gst_event_parse_seek (event, &rate, &format, &flags, &start_type, &start,
      &stop_type, &stop);
  gst_event_unref (event);
  if (format != GST_FORMAT_TIME || rate == 0.0)
    return FALSE;

  g_rec_mutex_lock (&priv->stack_lock);
  if (!priv->running) {
    g_rec_mutex_unlock (&priv->stack_lock);
    return FALSE;
  }
  GST_OBJECT_LOCK (comp);
  /* Without a start, playing forwards goes on from where it is. */
  priv->play_start = seek_target (priv, start_type, start,
      rate > 0 ? priv->position : priv->play_start);
  priv->play_stop = seek_target (priv, stop_type, stop, priv->play_stop);
  priv->rate = rate;
  priv->segment_seek = (flags & GST_SEEK_FLAG_SEGMENT) != 0;
  position = rate > 0 ? play_begin (priv) : play_end (priv);
  /* Where playing begins is no bound: a commit may move the content under
   * it, and a restart then plays what is left. */
  (rate > 0 ? priv->play_start : priv->play_stop) = GST_CLOCK_TIME_NONE;
  GST_OBJECT_UNLOCK (comp);
  GST_DEBUG_OBJECT (comp, "seek at rate %f from %" GST_TIME_FORMAT, rate,
      GST_TIME_ARGS (position));

  if (flags & GST_SEEK_FLAG_SEGMENT)
    gst_element_post_message (GST_ELEMENT (comp),
        gst_message_new_segment_start (GST_OBJECT (comp), GST_FORMAT_TIME,
            position));
  if (flags & GST_SEEK_FLAG_FLUSH) {
    stop_for_restart (comp, seqnum);
    restart_at (comp, position, seqnum);
  } else {
    switch_without_flush (comp, position);
  }
  g_rec_mutex_unlock (&priv->stack_lock);
  return TRUE;
}

/* Downstream running time counts the stacks played before, the stack's own
 * does not: quality reports must not make the content think it is late. */
static GstEvent *
qos_in_stack_time (RuzComposition * comp, GstEvent * event)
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
  if (!GST_CLOCK_TIME_IS_VALID (timestamp) || timestamp < base
      || (diff < 0 && (GstClockTime) - diff > timestamp - base)) {
    gst_event_unref (event);
    return NULL;
  }
  translated = gst_event_new_qos (type, proportion, diff, timestamp - base);
  gst_event_set_seqnum (translated, gst_event_get_seqnum (event));
  gst_event_unref (event);
  return translated;
}

static gboolean
src_event (GstPad * pad, GstObject * parent, GstEvent * event)
{
  RuzComposition *comp = RUZ_COMPOSITION (parent);
  RuzCompositionPrivate *priv = PRIV (comp);
  gboolean own;

  if (GST_EVENT_TYPE (event) == GST_EVENT_QOS) {
    event = qos_in_stack_time (comp, event);
    return event ? gst_pad_event_default (pad, parent, event) : TRUE;
  }
  if (GST_EVENT_TYPE (event) != GST_EVENT_SEEK)
    return gst_pad_event_default (pad, parent, event);

  GST_OBJECT_LOCK (comp);
  own = gst_event_get_seqnum (event) == priv->seek_seqnum;
  GST_OBJECT_UNLOCK (comp);
  if (own)
    return gst_pad_event_default (pad, parent, event);
  return handle_application_seek (comp, event);
}

static gboolean
src_query (GstPad * pad, GstObject * parent, GstQuery * query)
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
      gst_query_set_duration (query, format,
          priv->extent_stop - priv->extent_start);
      GST_OBJECT_UNLOCK (comp);
      return TRUE;
    case GST_QUERY_SEEKING:
      gst_query_parse_seeking (query, &format, NULL, NULL, NULL);
      if (format != GST_FORMAT_TIME)
        return FALSE;
      GST_OBJECT_LOCK (comp);
      gst_query_set_seeking (query, format, TRUE, priv->extent_start,
          priv->extent_stop);
      GST_OBJECT_UNLOCK (comp);
      return TRUE;
    default:
      break;
  }
  if (gst_pad_query_default (pad, parent, query))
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

/* ---- the stacks' output, reaching the src pad's internal pad ---- */

/* What the gate did with one event or buffer of the stack. */
typedef struct
{
  GateState before;
  GateAction action;
  guint stack_id;
} Passage;

/* With the object lock held. */
static Passage
step_gate (RuzComposition * comp, GateEvent event)
{
  RuzCompositionPrivate *priv = PRIV (comp);
  Passage passage = { priv->output, GateAction::Drop, priv->stack_id };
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
finish_stack (RuzComposition * comp, GateState before, guint stack_id)
{
  RuzCompositionPrivate *priv = PRIV (comp);
  gboolean last;

  GST_OBJECT_LOCK (comp);
  last = stack_id == priv->stack_id && priv->stack_is_last
      && !GST_CLOCK_TIME_IS_VALID (priv->switch_to);
  GST_OBJECT_UNLOCK (comp);
  GST_LOG_OBJECT (comp, "stack %u ended", stack_id);
  if (last)
    push_end (comp, before == GateState::AwaitingSegment
        || before == GateState::Unseeked);
  else
    queue_action (comp, ACTION_NEXT_STACK, stack_id, FALSE, FALSE);
}

/* The stack's first segment: in composition time from the stack's start,
 * after the running time of the stacks before it. */
static GstEvent *
stack_segment (RuzCompositionPrivate * priv, GstEvent * event)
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
content_segment (RuzCompositionPrivate * priv, GstEvent * event,
    gboolean after_flush)
{
  GstSegment segment;
  GstEvent *outgoing;

  gst_event_copy_segment (event, &segment);
  if (segment.format != GST_FORMAT_TIME || (!after_flush
          && gst_segment_is_equal (&segment, &priv->content_segment))) {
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

static GateEvent
gate_event (RuzCompositionPrivate * priv, GstEvent * event)
{
  switch (GST_EVENT_TYPE (event)) {
    case GST_EVENT_FLUSH_START:
      return GateEvent::FlushStart;
    case GST_EVENT_FLUSH_STOP:
      return GateEvent::FlushStop;
    case GST_EVENT_SEGMENT:
      return gst_event_get_seqnum (event) == priv->seek_seqnum ?
          GateEvent::OwnSegment : GateEvent::Segment;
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
filter_stack_event (RuzComposition * comp, GstEvent * event,
    Passage * passage)
{
  RuzCompositionPrivate *priv = PRIV (comp);
  GstEventType type = GST_EVENT_TYPE (event);
  gboolean pass;

  passage->action = GateAction::Drop;
  if (priv->output == GateState::Idle) {
    pass = FALSE;
  } else if (type == GST_EVENT_STREAM_START) {
    pass = !priv->stream_started;
    priv->stream_started = TRUE;
  } else if (type == GST_EVENT_TAG) {
    pass = !priv->drop_tags && priv->output == GateState::Streaming;
  } else if (!GST_EVENT_IS_SERIALIZED (event) && type != GST_EVENT_FLUSH_START
      && type != GST_EVENT_FLUSH_STOP) {
    pass = TRUE;
  } else {
    GateState before = priv->output;
    GateEvent what = gate_event (priv, event);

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
        return content_segment (priv, event,
            before == GateState::AwaitingContentSegment);
      case GateAction::Pass:
      case GateAction::SeekStack:
        pass = type == GST_EVENT_CAPS || passage->action == GateAction::Pass;
        break;
      default:
        pass = FALSE;
        break;
    }
  }
  if (pass)
    return event;
  gst_event_unref (event);
  return NULL;
}

static gboolean
internal_event (GstPad * pad, GstObject * parent, GstEvent * event)
{
  RuzComposition *comp = RUZ_COMPOSITION (GST_OBJECT_PARENT (parent));
  RuzCompositionPrivate *priv = PRIV (comp);
  Passage passage;
  gboolean ret = TRUE, wake;

  GST_OBJECT_LOCK (comp);
  event = filter_stack_event (comp, event, &passage);
  GST_OBJECT_UNLOCK (comp);

  if (event)
    ret = gst_pad_push_event (priv->srcpad, event);
  if (passage.action == GateAction::EndStack)
    finish_stack (comp, passage.before, passage.stack_id);
  if (passage.action == GateAction::PassStackSegment) {
    /* Downstream knows where the stack plays: "commited" may go. */
    GST_OBJECT_LOCK (comp);
    wake = priv->commits_parked;
    GST_OBJECT_UNLOCK (comp);
    if (wake)
      queue_action (comp, ACTION_WAKE, 0, FALSE, FALSE);
  }
  return ret;
}

/* Data past the stack's end in the playing direction, which content
 * ignoring its seek's stop may send. */
static gboolean
outside_stack (RuzCompositionPrivate * priv, GstBuffer * buffer)
{
  GstClockTime at, duration;

  if (!buffer || !GST_BUFFER_PTS_IS_VALID (buffer)
      || (priv->output != GateState::Streaming
          && priv->output != GateState::SwitchPending))
    return FALSE;
  at = gst_segment_to_stream_time (&priv->segment, GST_FORMAT_TIME,
      GST_BUFFER_PTS (buffer));
  if (!GST_CLOCK_TIME_IS_VALID (at))
    return FALSE;
  if (forward (priv))
    return at >= priv->stack_stop;
  duration = GST_BUFFER_DURATION (buffer);
  return at + (GST_CLOCK_TIME_IS_VALID (duration) ? duration : 1) <=
      priv->stack_start;
}

/* With the object lock held: where the data sent reached. */
static void
note_sent (RuzCompositionPrivate * priv, GstBuffer * buffer)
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
  to = GST_CLOCK_TIME_IS_VALID (duration) ?
      gst_segment_to_running_time (&priv->segment, GST_FORMAT_TIME,
      pts + duration) : GST_CLOCK_TIME_NONE;
  for (GstClockTime reached : {from, to})
    if (GST_CLOCK_TIME_IS_VALID (reached) && reached > priv->running_end)
      priv->running_end = reached;
}

/* Whether data of the stack goes downstream.  Before the stack's seek
 * flushed, its streaming thread waits here: content running ahead on its
 * own (a demuxer to its end) would not seek back as well. */
static GstFlowReturn
admit (RuzComposition * comp, GstBuffer * buffer, GstEvent ** segment)
{
  RuzCompositionPrivate *priv = PRIV (comp);
  GstFlowReturn ret;
  Passage passage;

  GST_OBJECT_LOCK (comp);
  for (;;) {
    GateEvent event = outside_stack (priv, buffer) ?
        GateEvent::BufferOutside : GateEvent::Buffer;

    if (ruz::gate_step (priv->output, event).action == GateAction::Wait) {
      g_cond_wait (&priv->output_cond, GST_OBJECT_GET_LOCK (comp));
      continue;
    }
    passage = step_gate (comp, event);
    if (passage.action != GateAction::SeekStack)
      break;
  }
  switch (passage.action) {
    case GateAction::PassStackSegment:
      *segment = stack_segment (priv,
          gst_event_new_segment (&priv->content_segment));
      /* fall through */
    case GateAction::Pass:
      note_sent (priv, buffer);
      ret = GST_FLOW_OK;
      break;
    case GateAction::Refuse:
      ret = GST_FLOW_FLUSHING;
      break;
    default:
      ret = GST_FLOW_CUSTOM_SUCCESS;
      break;
  }
  GST_OBJECT_UNLOCK (comp);
  if (passage.action == GateAction::EndStack)
    finish_stack (comp, passage.before, passage.stack_id);
  return ret;
}

static GstFlowReturn
internal_chain (GstPad * pad, GstObject * parent, GstBuffer * buffer)
{
  RuzComposition *comp = RUZ_COMPOSITION (GST_OBJECT_PARENT (parent));
  GstEvent *segment = NULL;
  GstFlowReturn ret = admit (comp, buffer, &segment);

  if (ret != GST_FLOW_OK) {
    gst_buffer_unref (buffer);
    return ret == GST_FLOW_CUSTOM_SUCCESS ? GST_FLOW_OK : ret;
  }
  if (segment)
    gst_pad_push_event (PRIV (comp)->srcpad, segment);
  return gst_pad_push (PRIV (comp)->srcpad, buffer);
}

static GstFlowReturn
internal_chain_list (GstPad * pad, GstObject * parent, GstBufferList * list)
{
  RuzComposition *comp = RUZ_COMPOSITION (GST_OBJECT_PARENT (parent));
  GstEvent *segment = NULL;
  GstFlowReturn ret = admit (comp, gst_buffer_list_get (list, 0), &segment);

  if (ret != GST_FLOW_OK) {
    gst_buffer_list_unref (list);
    return ret == GST_FLOW_CUSTOM_SUCCESS ? GST_FLOW_OK : ret;
  }
  if (segment)
    gst_pad_push_event (PRIV (comp)->srcpad, segment);
  return gst_pad_push_list (PRIV (comp)->srcpad, list);
}

/* ---- children ---- */

static gboolean
ruz_composition_add_element (GstBin * bin, GstElement * element)
{
  RuzCompositionPrivate *priv = PRIV (bin);
  gboolean added = FALSE;

  if (!RUZ_IS_OBJECT (element) || RUZ_IS_COMPOSITION (element)) {
    GST_WARNING_OBJECT (bin, "only ruz sources and operations, not %"
        GST_PTR_FORMAT, element);
    return FALSE;
  }

  g_rec_mutex_lock (&priv->stack_lock);
  if (!g_hash_table_contains (priv->membership, element)) {
    g_queue_push_tail (&priv->pending_adds, gst_object_ref_sink (element));
    g_hash_table_insert (priv->membership, element,
        GINT_TO_POINTER (MEMBER_PENDING_ADD));
    priv->touched = added = TRUE;
  }
  g_rec_mutex_unlock (&priv->stack_lock);
  return added;
}

/* Removing what is no child is refused without a word. */
static gboolean
ruz_composition_remove_element (GstBin * bin, GstElement * element)
{
  RuzCompositionPrivate *priv = PRIV (bin);
  gboolean removed = TRUE;

  g_rec_mutex_lock (&priv->stack_lock);
  Membership membership = (Membership)
      GPOINTER_TO_INT (g_hash_table_lookup (priv->membership, element));
  if (membership == MEMBER_PENDING_ADD) {
    g_queue_remove (&priv->pending_adds, element);
    g_hash_table_remove (priv->membership, element);
    gst_object_unref (element);
  } else if (membership == MEMBER_COMMITTED) {
    priv->pending_removals = g_list_prepend (priv->pending_removals, element);
    g_hash_table_insert (priv->membership, element,
        GINT_TO_POINTER (MEMBER_PENDING_REMOVAL));
  } else {
    removed = FALSE;
  }
  priv->touched |= removed;
  g_rec_mutex_unlock (&priv->stack_lock);
  return removed;
}

/* Commits every child; returns whether anything changed and, in @moved,
 * the committed children whose own times changed. */
static gboolean
commit_children (RuzCompositionPrivate * priv, gboolean recurse,
    GList ** moved)
{
  gboolean changed = priv->pending_adds.head || priv->pending_removals;
  GList *all = g_list_concat (g_list_copy (priv->objects),
      g_list_copy (priv->pending_adds.head));

  for (GList * l = all; l; l = l->next) {
    gboolean child_changed = FALSE;

    g_signal_emit_by_name (l->data, "commit", recurse, &child_changed);
    changed |= child_changed;
    if (child_changed)
      *moved = g_list_prepend (*moved, l->data);
  }
  g_list_free (all);
  return changed;
}

static gboolean
touches_stack (RuzCompositionPrivate * priv, GList * objects)
{
  for (GList * l = objects; l; l = l->next)
    if (g_list_find (priv->stack_members, l->data))
      return TRUE;
  return FALSE;
}

/* After a commit that left the playing stack's own objects alone: whether
 * the stack at the playhead is still the one that plays. */
static gboolean
stack_still_plays (RuzComposition * comp, GstClockTime position)
{
  RuzCompositionPrivate *priv = PRIV (comp);
  std::vector<RuzObject *> objects;
  std::vector<ruz::Placement> placed = placements (priv, objects);

  if (position >= priv->extent_stop || position < priv->extent_start)
    return FALSE;
  return identify (stack_from (priv, placed, position), objects,
      forward (priv)) == *priv->stack_identity;
}

/* One walk of the committed children drops every pending removal. */
static void
apply_membership (RuzCompositionPrivate * priv)
{
  for (GList * l = priv->objects, *next; l; l = next) {
    next = l->next;
    if (GPOINTER_TO_INT (g_hash_table_lookup (priv->membership,
                l->data)) != MEMBER_PENDING_REMOVAL)
      continue;
    g_hash_table_remove (priv->membership, l->data);
    gst_object_unref (l->data);
    priv->objects = g_list_delete_link (priv->objects, l);
  }
  g_list_free (priv->pending_removals);
  priv->pending_removals = NULL;
  for (GList * l = priv->pending_adds.head; l; l = l->next)
    g_hash_table_insert (priv->membership, l->data,
        GINT_TO_POINTER (MEMBER_COMMITTED));
  priv->objects = g_list_concat (priv->objects, priv->pending_adds.head);
  g_queue_init (&priv->pending_adds);
}

static GstClockTime
replay_position (RuzComposition * comp)
{
  RuzCompositionPrivate *priv = PRIV (comp);
  GstClockTime position;

  GST_OBJECT_LOCK (comp);
  position = positioning (priv->output) || priv->output == GateState::Idle ?
      (forward (priv) ? priv->stack_start : priv->stack_stop) : priv->position;
  GST_OBJECT_UNLOCK (comp);
  return position;
}

/* A commit while playing restarts the stacks only when the stack at the
 * playhead changes; then downstream sees one flush around the change.  It
 * holds the state lock, as a stack switch does, so that no state change
 * catches the members mid-restack. */
static gboolean
ruz_composition_commit (RuzObject * object, gboolean recurse)
{
  RuzComposition *comp = RUZ_COMPOSITION (object);
  RuzCompositionPrivate *priv = PRIV (comp);
  gboolean changed, committed, restacked = FALSE;
  GList *moved = NULL;
  guint stack_id;

  GST_STATE_LOCK (comp);
  g_rec_mutex_lock (&priv->stack_lock);
  changed = commit_children (priv, recurse, &moved);
  /* Cancelled additions change nothing, but the commit took them. */
  committed = changed || priv->touched;
  priv->touched = FALSE;

  if (changed && priv->running) {
    GstClockTime position = replay_position (comp);
    guint32 seqnum = gst_util_seqnum_next ();

    restacked = touches_stack (priv, moved)
        || touches_stack (priv, priv->pending_removals);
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

  queue_action (comp, ACTION_COMMITED, stack_id, committed, restacked);
  return committed;
}

/* ---- states ---- */

static void wait_emission_done (RuzComposition * comp);

static void
start_running (RuzComposition * comp)
{
  RuzCompositionPrivate *priv = PRIV (comp);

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
  setup_stack (comp, priv->extent_start);
  g_rec_mutex_unlock (&priv->stack_lock);
}

/* Stopping also releases a streaming thread held before its stack's seek,
 * which the children's deactivation would otherwise wait for. */
static void
stop_accepting (RuzComposition * comp)
{
  g_rec_mutex_lock (&PRIV (comp)->stack_lock);
  PRIV (comp)->running = FALSE;
  GST_OBJECT_LOCK (comp);
  set_output (comp, GateState::Idle);
  GST_OBJECT_UNLOCK (comp);
  g_rec_mutex_unlock (&PRIV (comp)->stack_lock);
}

static void
stop_running (RuzComposition * comp)
{
  g_rec_mutex_lock (&PRIV (comp)->stack_lock);
  teardown_stack (comp);
  g_rec_mutex_unlock (&PRIV (comp)->stack_lock);
}

static GstStateChangeReturn
ruz_composition_change_state (GstElement * element, GstStateChange transition)
{
  RuzComposition *comp = RUZ_COMPOSITION (element);
  GstStateChangeReturn ret;

  if (transition == GST_STATE_CHANGE_PAUSED_TO_READY)
    stop_accepting (comp);

  ret = GST_ELEMENT_CLASS (ruz_composition_parent_class)->change_state
      (element, transition);
  if (ret == GST_STATE_CHANGE_FAILURE)
    return ret;

  if (transition == GST_STATE_CHANGE_READY_TO_PAUSED)
    start_running (comp);
  else if (transition == GST_STATE_CHANGE_PAUSED_TO_READY)
    stop_running (comp);
  if (transition == GST_STATE_CHANGE_PAUSED_TO_READY
      || transition == GST_STATE_CHANGE_READY_TO_NULL)
    wait_emission_done (comp);
  return ret;
}

/* ---- the worker ---- */

static void
worker_unref (RuzWorker * worker)
{
  if (!g_atomic_int_dec_and_test (&worker->refcount))
    return;
  while (Action * action = (Action *) g_async_queue_try_pop (worker->actions))
    g_free (action);
  g_queue_clear_full (&worker->parked, g_free);
  g_async_queue_unref (worker->actions);
  g_mutex_clear (&worker->lock);
  g_cond_clear (&worker->idle);
  g_free (worker);
}

static void
set_emitting (RuzWorker * worker, gboolean emitting)
{
  g_mutex_lock (&worker->lock);
  worker->emitting = emitting;
  g_cond_broadcast (&worker->idle);
  g_mutex_unlock (&worker->lock);
}

/* Whether downstream knows where the stack a commit restarted plays, or
 * never will. */
static gboolean
positioned (RuzComposition * comp, const Action * action)
{
  RuzCompositionPrivate *priv = PRIV (comp);
  gboolean done;

  if (!action->restacked)
    return TRUE;
  GST_OBJECT_LOCK (comp);
  done = priv->stack_id != action->stack_id || !positioning (priv->output);
  GST_OBJECT_UNLOCK (comp);
  return done;
}

/* "commited" after a restart goes once downstream knows where the stack
 * plays, so that a position query then reflects the commit; emissions
 * keep the commits' order.  Returns whether one may have finalized the
 * composition. */
static gboolean
emit_commits (RuzWorker * worker)
{
  RuzComposition *comp = worker->comp;
  gboolean emitted = FALSE;

  while (!g_queue_is_empty (&worker->parked)
      && positioned (comp, (Action *) g_queue_peek_head (&worker->parked))) {
    Action *action = (Action *) g_queue_pop_head (&worker->parked);

    GST_OBJECT_LOCK (comp);
    PRIV (comp)->commits_parked = !g_queue_is_empty (&worker->parked);
    GST_OBJECT_UNLOCK (comp);
    set_emitting (worker, TRUE);
    /* May finalize the composition: nothing of it is touched afterwards. */
    g_signal_emit (comp, signals[SIGNAL_COMMITED], 0, action->changed);
    set_emitting (worker, FALSE);
    g_free (action);
    emitted = TRUE;
    break;
  }
  return emitted;
}

static void
park_commit (RuzWorker * worker, Action * action)
{
  g_queue_push_tail (&worker->parked, action);
  GST_OBJECT_LOCK (worker->comp);
  PRIV (worker->comp)->commits_parked = TRUE;
  GST_OBJECT_UNLOCK (worker->comp);
}

static gpointer
worker_loop (gpointer data)
{
  RuzWorker *worker = (RuzWorker *) data;
  gboolean quit = FALSE;

  while (!quit) {
    Action *action = (Action *) g_async_queue_pop (worker->actions);

    switch (action->type) {
      case ACTION_QUIT:
        quit = TRUE;
        break;
      case ACTION_NEXT_STACK:
        next_stack (worker->comp, action->stack_id);
        break;
      case ACTION_SEEK_STACK:
        seek_stack_when_current (worker->comp, action->stack_id);
        break;
      case ACTION_COMMITED:
        park_commit (worker, action);
        action = NULL;
        break;
      case ACTION_WAKE:
        break;
    }
    g_free (action);
    /* Each emission may be the composition's last reference; the next
     * action, a QUIT then, tells. */
    if (!quit)
      while (emit_commits (worker) && g_async_queue_length (worker->actions) == 0);
  }
  worker_unref (worker);
  return NULL;
}

static RuzWorker *
start_worker (RuzComposition * comp)
{
  RuzWorker *worker = g_new0 (RuzWorker, 1);

  worker->refcount = 2;
  worker->comp = comp;
  worker->actions = g_async_queue_new ();
  g_mutex_init (&worker->lock);
  g_cond_init (&worker->idle);
  worker->thread = g_thread_new ("ruzcomposition", worker_loop, worker);
  return worker;
}

static gboolean
on_worker (RuzWorker * worker)
{
  return worker->thread == g_thread_self ();
}

/* A caller that goes on to check references waits for an emission still
 * holding the composition. */
static void
wait_emission_done (RuzComposition * comp)
{
  RuzWorker *worker = PRIV (comp)->worker;

  if (!worker || on_worker (worker))
    return;
  g_mutex_lock (&worker->lock);
  while (worker->emitting)
    g_cond_wait (&worker->idle, &worker->lock);
  g_mutex_unlock (&worker->lock);
}

static void
stop_worker (RuzComposition * comp)
{
  RuzWorker *worker = PRIV (comp)->worker;
  Action *quit = g_new0 (Action, 1);

  quit->type = ACTION_QUIT;
  /* Pending work dies with the composition. */
  g_async_queue_push_front (worker->actions, quit);
  if (on_worker (worker))
    g_thread_unref (worker->thread);
  else
    g_thread_join (worker->thread);
  PRIV (comp)->worker = NULL;
  worker_unref (worker);
}

/* ---- GObject ---- */

static void
ruz_composition_dispose (GObject * object)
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
  g_queue_clear_full (&priv->pending_adds, gst_object_unref);
  g_hash_table_remove_all (priv->membership);
  g_rec_mutex_unlock (&priv->stack_lock);

  G_OBJECT_CLASS (ruz_composition_parent_class)->dispose (object);
}

static void
ruz_composition_finalize (GObject * object)
{
  RuzCompositionPrivate *priv = PRIV (object);

  delete priv->stack_identity;
  g_hash_table_unref (priv->membership);
  g_rec_mutex_clear (&priv->stack_lock);
  g_cond_clear (&priv->output_cond);
  G_OBJECT_CLASS (ruz_composition_parent_class)->finalize (object);
}

static void
ruz_composition_set_property (GObject * object, guint prop_id,
    const GValue * value, GParamSpec * pspec)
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
ruz_composition_get_property (GObject * object, guint prop_id, GValue * value,
    GParamSpec * pspec)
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
 * composition's own, and so are their messages. */
static void
ruz_composition_handle_message (GstBin * bin, GstMessage * message)
{
  switch (GST_MESSAGE_TYPE (message)) {
    case GST_MESSAGE_ASYNC_START:
    case GST_MESSAGE_ASYNC_DONE:
    case GST_MESSAGE_SEGMENT_START:
    case GST_MESSAGE_SEGMENT_DONE:
      gst_message_unref (message);
      break;
    default:
      GST_BIN_CLASS (ruz_composition_parent_class)->handle_message (bin,
          message);
      break;
  }
}

static void
ruz_composition_class_init (RuzCompositionClass * klass)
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
  properties[PROP_DROP_TAGS] = g_param_spec_boolean ("drop-tags", "Drop tags",
      "Keep the content's tag events inside", TRUE,
      (GParamFlags) (G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS));
  g_object_class_install_properties (gobject_class, N_PROPS, properties);

  /**
   * RuzComposition::commited:
   * @composition: the composition
   * @changed: whether the commit changed anything
   *
   * Emitted from the composition's own thread once a commit is applied.
   */
  signals[SIGNAL_COMMITED] = g_signal_new ("commited",
      G_TYPE_FROM_CLASS (klass), G_SIGNAL_RUN_FIRST,
      G_STRUCT_OFFSET (RuzCompositionClass, commited), NULL, NULL, NULL,
      G_TYPE_NONE, 1, G_TYPE_BOOLEAN);

  gst_element_class_add_static_pad_template (element_class, &src_template);
  gst_element_class_set_static_metadata (element_class, "Ruz Composition",
      "Filter/Editor", "Plays ruz sources and operations arranged in time",
      "vok developers");
}

static void
ruz_composition_init (RuzComposition * comp)
{
  RuzCompositionPrivate *priv = PRIV (comp);
  GstPad *internal;

  g_rec_mutex_init (&priv->stack_lock);
  g_cond_init (&priv->output_cond);
  g_queue_init (&priv->pending_adds);
  priv->membership = g_hash_table_new (NULL, NULL);
  priv->drop_tags = TRUE;
  priv->stack_identity = new StackIdentity ();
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
  gst_object_unref (internal);
  gst_element_add_pad (GST_ELEMENT (comp), priv->srcpad);

  priv->worker = start_worker (comp);
}
