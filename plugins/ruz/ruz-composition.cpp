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
 * the playing stack past the end plays the last instant, end - 1 ns).  The
 * composition's thread switches stacks at their ends and emits "commited";
 * it is stopped and joined on dispose.
 */
#include "ruz-composition.h"
#include "ruz-object-private.h"
#include "ruz-operation.h"
#include "ruz-operation-private.h"
#include "ruz-source.h"
#include "ruz-stack.h"

#include <vector>

GST_DEBUG_CATEGORY_STATIC (ruz_composition_debug);
#define GST_CAT_DEFAULT ruz_composition_debug

/* What the src pad lets through of the current stack's output. */
typedef enum
{
  OUTPUT_IDLE,                  /* no stack: nothing passes */
  OUTPUT_AWAITING_FLUSH,        /* the stack's seek is on its way: pre-roll data waits */
  OUTPUT_FLUSHING,              /* the seek's flush is under way */
  OUTPUT_AWAITING_SEGMENT,      /* the seek flushed: its segment comes next */
  OUTPUT_STREAMING,             /* the stack's data passes */
  OUTPUT_DONE                   /* the stack ended */
} OutputState;

typedef enum
{
  ACTION_QUIT,
  ACTION_NEXT_STACK,
  ACTION_COMMITED
} ActionType;

typedef struct
{
  ActionType type;
  guint stack_id;               /* the stack that ended, for ACTION_NEXT_STACK */
  gboolean changed;             /* the commit's result, for ACTION_COMMITED */
  gboolean restacked;           /* the commit restarted the stacks, for ACTION_COMMITED */
} Action;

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
  gboolean emitting;            /* a "commited" emission runs, holding the composition */
} RuzWorker;

typedef enum
{
  MEMBER_PENDING_ADD = 1,
  MEMBER_COMMITTED,
  MEMBER_PENDING_REMOVAL
} Membership;

typedef struct
{
  GList *objects;               /* committed children; one reference each, lent to the bin while in the stack */
  GQueue pending_adds;          /* added, not committed, in the order added; one reference each */
  GList *pending_removals;      /* committed children to drop at the next commit; references in objects */
  GHashTable *membership;       /* each child above to its Membership, so that adds cost O(1) */
  GstPad *srcpad;               /* the always "src" ghost pad; owned by the element */
  GRecMutex stack_lock;         /* serialises commits, seeks, stack switches and state changes */
  gboolean running;             /* between READY->PAUSED and PAUSED->READY */
  GList *stack_members;         /* objects of the current stack, bin children; not owned */
  gchar *stack_signature;       /* the current stack's tree and end, to tell whether a commit changes it */
  GstClockTime extent_start;    /* the extent of the last commit */
  GstClockTime extent_stop;
  gboolean drop_tags;           /* keep tag events inside */
  gboolean touched;             /* children were added or removed since the last commit */

  /* Output state, under the object lock; the streaming threads use it. */
  OutputState output;
  guint stack_id;               /* counts stacks, so stale ends are ignored */
  guint32 seek_seqnum;          /* the current stack's seek */
  GstClockTime stack_start;     /* where the current stack's seek starts */
  GstClockTime stack_stop;
  gboolean stack_is_last;       /* the current stack ends the composition */
  gboolean stream_started;      /* a stream-start went out since READY */
  gboolean negotiated;          /* the current stack's caps reached the src pad */
  GCond output_cond;            /* signalled with the object lock on output changes */
  GstClockTime base;            /* running time of the stacks played since the last flush */
  GstClockTime position;        /* stream time of the last buffer sent */
  GstSegment segment;           /* the last segment sent */

  RuzWorker *worker;            /* switches stacks and emits "commited"; stopped on dispose */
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

/* With the object lock held. */
static void
set_output (RuzCompositionPrivate * priv, OutputState output)
{
  priv->output = output;
  g_cond_broadcast (&priv->output_cond);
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

  priv->extent_start = extent.start;
  priv->extent_stop = extent.stop;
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
  set_output (priv, OUTPUT_IDLE);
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

/* Nothing left to play: the src pad's own task ends the stream where the
 * position lies, since a paused sink holds whoever pushes the end. */
static void
push_end_of_stream (gpointer data)
{
  RuzComposition *comp = RUZ_COMPOSITION (data);
  RuzCompositionPrivate *priv = PRIV (comp);
  GstSegment segment;

  ensure_stream_start (comp);
  gst_segment_init (&segment, GST_FORMAT_TIME);
  GST_OBJECT_LOCK (comp);
  segment.start = segment.time = segment.position = priv->stack_start;
  segment.base = priv->base;
  GST_OBJECT_UNLOCK (comp);
  gst_pad_push_event (priv->srcpad, gst_event_new_segment (&segment));
  gst_pad_push_event (priv->srcpad, gst_event_new_eos ());
  gst_pad_pause_task (priv->srcpad);
}

static void
end_stream (RuzComposition * comp)
{
  GST_OBJECT_LOCK (comp);
  set_output (PRIV (comp), OUTPUT_DONE);
  GST_OBJECT_UNLOCK (comp);
  gst_pad_start_task (PRIV (comp)->srcpad, push_end_of_stream, comp, NULL);
}

static void
push_own_seek (RuzComposition * comp, GstClockTime start, GstClockTime stop,
    guint32 seqnum)
{
  RuzCompositionPrivate *priv = PRIV (comp);
  GstEvent *seek = gst_event_new_seek (1.0, GST_FORMAT_TIME,
      (GstSeekFlags) (GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE),
      GST_SEEK_TYPE_SET, start, GST_SEEK_TYPE_SET, stop);
  GstPad *peer = gst_pad_get_peer (priv->srcpad);

  gst_event_set_seqnum (seek, seqnum);
  GST_DEBUG_OBJECT (comp, "seeking stack %" GST_TIME_FORMAT " - %"
      GST_TIME_FORMAT, GST_TIME_ARGS (start), GST_TIME_ARGS (stop));
  if (peer) {
    gst_pad_push_event (peer, seek);
    gst_object_unref (peer);
  } else {
    gst_pad_send_event (priv->srcpad, seek);
  }
}

/* ---- stacks ---- */

static void
describe_tree (GString * text, const ruz::StackNode & node,
    const std::vector<RuzObject *> &objects)
{
  g_string_append_printf (text, "%p(", (gpointer) objects[node.object]);
  for (const ruz::StackNode & input : node.inputs)
    describe_tree (text, input, objects);
  g_string_append_c (text, ')');
}

static gchar *
stack_signature (const ruz::Stack & stack,
    const std::vector<RuzObject *> &objects)
{
  GString *text = g_string_new (NULL);

  if (!stack.empty ())
    describe_tree (text, stack.tree.front (), objects);
  g_string_append_printf (text, "-%" G_GUINT64_FORMAT, stack.stop);
  return g_string_free (text, FALSE);
}

/* Some sources (videotestsrc) forget a seek that comes before their caps,
 * and a decoder has no output to seek before it found its stream, so the
 * seek of a stack of one source waits for its caps; bounded, for content
 * that never negotiates.  A mixer need not deliver anything before its
 * seek (a live one waits for the clock), so stacks under an operation are
 * seeked at once; a source beneath holds a seek that comes before its pad. */
static void
wait_negotiated (RuzComposition * comp)
{
  RuzCompositionPrivate *priv = PRIV (comp);
  gint64 deadline = g_get_monotonic_time () + 2 * G_USEC_PER_SEC;

  GST_OBJECT_LOCK (comp);
  while (!priv->negotiated
      && g_cond_wait_until (&priv->output_cond, GST_OBJECT_GET_LOCK (comp),
          deadline));
  GST_OBJECT_UNLOCK (comp);
}

/* Makes the stack's objects bin children, wires them, starts them and,
 * once they negotiated, seeks them to the stack's span. */
static void
play_stack (RuzComposition * comp, const ruz::Stack & stack,
    const std::vector<RuzObject *> &objects, guint32 seqnum)
{
  RuzCompositionPrivate *priv = PRIV (comp);
  GstElement *root = GST_ELEMENT (objects[stack.tree.front ().object]);
  GstPad *top = gst_element_get_static_pad (root, "src");

  for (size_t member : stack.members)
    enter_stack (comp, objects[member]);
  link_tree (stack.tree.front (), objects);
  gst_ghost_pad_set_target (GST_GHOST_PAD (priv->srcpad), top);
  gst_object_unref (top);

  for (GList * l = priv->stack_members; l; l = l->next)
    gst_element_sync_state_with_parent (GST_ELEMENT (l->data));
  GST_LOG_OBJECT (comp, "stack %u playing", priv->stack_id);
  if (!RUZ_IS_OPERATION (root))
    wait_negotiated (comp);
  push_own_seek (comp, stack.start, stack.stop, seqnum);
}

static void
setup_stack (RuzComposition * comp, GstClockTime position)
{
  RuzCompositionPrivate *priv = PRIV (comp);
  std::vector<RuzObject *> objects;
  std::vector<ruz::Placement> placed = placements (priv, objects);
  ruz::Stack stack = ruz::stack_at (placed, position);
  guint32 seqnum = gst_util_seqnum_next ();

  g_free (priv->stack_signature);
  priv->stack_signature = stack_signature (stack, objects);

  GST_OBJECT_LOCK (comp);
  set_output (priv, OUTPUT_AWAITING_FLUSH);
  priv->negotiated = FALSE;
  priv->stack_id++;
  priv->seek_seqnum = seqnum;
  priv->stack_start = priv->position = position;
  priv->stack_stop = stack.stop;
  priv->stack_is_last = stack.stop >= priv->extent_stop;
  GST_OBJECT_UNLOCK (comp);

  if (!stack.empty ())
    play_stack (comp, stack, objects, seqnum);
  else if (position >= priv->extent_stop)
    end_stream (comp);
  else
    GST_ELEMENT_ERROR (comp, STREAM, FAILED, (NULL),
        ("Nothing to play at %" GST_TIME_FORMAT " and no default source",
            GST_TIME_ARGS (position)));
}

static GstClockTime
clamp_position (RuzCompositionPrivate * priv, GstClockTime position)
{
  if (!GST_CLOCK_TIME_IS_VALID (position) || position < priv->extent_start)
    return priv->extent_start;
  /* Past the end of content, play its very last instant. */
  if (position >= priv->extent_stop && priv->extent_stop > priv->extent_start)
    return priv->extent_stop - 1;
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
    set_output (PRIV (comp), OUTPUT_IDLE);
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
  flush_downstream (comp, FALSE, seqnum);
  GST_OBJECT_LOCK (comp);
  PRIV (comp)->base = 0;
  GST_OBJECT_UNLOCK (comp);
  setup_stack (comp, clamp_position (PRIV (comp), position));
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

/* The worker, after a stack's end of stream.  It holds the state lock so
 * that no state change of the bin, running through its children, catches a
 * member between leaving and entering and revives it. */
static void
next_stack (RuzComposition * comp, guint ended)
{
  RuzCompositionPrivate *priv = PRIV (comp);
  GstClockTime position = GST_CLOCK_TIME_NONE;

  GST_STATE_LOCK (comp);
  g_rec_mutex_lock (&priv->stack_lock);
  GST_OBJECT_LOCK (comp);
  if (priv->running && ended == priv->stack_id) {
    priv->base = GST_CLOCK_TIME_IS_VALID (priv->segment.stop) ?
        gst_segment_to_running_time (&priv->segment, GST_FORMAT_TIME,
        priv->segment.stop) : priv->base + priv->stack_stop - priv->stack_start;
    position = priv->stack_stop;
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

  gst_event_parse_seek (event, &rate, &format, &flags, &start_type, &start,
      &stop_type, &stop);
  gst_event_unref (event);
  if (format != GST_FORMAT_TIME || rate != 1.0)
    return FALSE;

  g_rec_mutex_lock (&priv->stack_lock);
  if (!priv->running) {
    g_rec_mutex_unlock (&priv->stack_lock);
    return FALSE;
  }
  GST_DEBUG_OBJECT (comp, "seek to %" GST_TIME_FORMAT, GST_TIME_ARGS (start));
  if (start_type != GST_SEEK_TYPE_SET)
    start = current_position (comp);

  /* Every seek restarts the stacks, so downstream always sees the flush. */
  stop_for_restart (comp, seqnum);
  restart_at (comp, start, seqnum);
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
      gst_query_set_duration (query, format,
          priv->extent_stop - priv->extent_start);
      return TRUE;
    case GST_QUERY_SEEKING:
      gst_query_parse_seeking (query, &format, NULL, NULL, NULL);
      if (format != GST_FORMAT_TIME)
        return FALSE;
      gst_query_set_seeking (query, format, TRUE, priv->extent_start,
          priv->extent_stop);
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

static GstEvent *
outgoing_segment (RuzComposition * comp, GstEvent * event)
{
  RuzCompositionPrivate *priv = PRIV (comp);
  GstSegment segment;
  GstEvent *outgoing;

  gst_event_copy_segment (event, &segment);
  gst_event_unref (event);
  segment.base = priv->base;
  segment.time = priv->stack_start;
  priv->segment = segment;
  outgoing = gst_event_new_segment (&segment);
  gst_event_set_seqnum (outgoing, priv->seek_seqnum);
  return outgoing;
}

/* Decides, under the object lock, what becomes of an event of the stack. */
static GstEvent *
filter_stack_event (RuzComposition * comp, GstEvent * event, gboolean * ended)
{
  RuzCompositionPrivate *priv = PRIV (comp);

  if (priv->output == OUTPUT_IDLE) {
    gst_event_unref (event);
    return NULL;
  }

  switch (GST_EVENT_TYPE (event)) {
    case GST_EVENT_FLUSH_START:
      if (priv->output == OUTPUT_AWAITING_FLUSH)
        set_output (priv, OUTPUT_FLUSHING);
      break;
    case GST_EVENT_FLUSH_STOP:
      if (priv->output == OUTPUT_AWAITING_FLUSH
          || priv->output == OUTPUT_FLUSHING)
        set_output (priv, OUTPUT_AWAITING_SEGMENT);
      break;
    case GST_EVENT_STREAM_START:
      if (priv->stream_started)
        break;
      priv->stream_started = TRUE;
      return event;
    case GST_EVENT_CAPS:
      priv->negotiated = TRUE;
      g_cond_broadcast (&priv->output_cond);
      return event;
    case GST_EVENT_SEGMENT:
      if (priv->output == OUTPUT_AWAITING_SEGMENT
          || (priv->output == OUTPUT_AWAITING_FLUSH
              && gst_event_get_seqnum (event) == priv->seek_seqnum)) {
        set_output (priv, OUTPUT_STREAMING);
        GST_LOG_OBJECT (comp, "stack %u streams", priv->stack_id);
        return outgoing_segment (comp, event);
      }
      break;
    case GST_EVENT_EOS:
      if (priv->output != OUTPUT_STREAMING)
        break;
      set_output (priv, OUTPUT_DONE);
      GST_LOG_OBJECT (comp, "stack %u ended", priv->stack_id);
      if (priv->stack_is_last)
        return event;
      *ended = TRUE;
      break;
    case GST_EVENT_TAG:
      if (priv->drop_tags || priv->output != OUTPUT_STREAMING)
        break;
      return event;
    default:
      if (GST_EVENT_IS_SERIALIZED (event) && priv->output != OUTPUT_STREAMING)
        break;
      return event;
  }
  gst_event_unref (event);
  return NULL;
}

static gboolean
internal_event (GstPad * pad, GstObject * parent, GstEvent * event)
{
  RuzComposition *comp = RUZ_COMPOSITION (GST_OBJECT_PARENT (parent));
  RuzCompositionPrivate *priv = PRIV (comp);
  gboolean ended = FALSE;
  guint stack_id;

  GST_OBJECT_LOCK (comp);
  event = filter_stack_event (comp, event, &ended);
  stack_id = priv->stack_id;
  GST_OBJECT_UNLOCK (comp);

  if (ended)
    queue_action (comp, ACTION_NEXT_STACK, stack_id, FALSE, FALSE);
  if (!event)
    return TRUE;
  return gst_pad_push_event (priv->srcpad, event);
}

/* Whether data of the stack goes downstream.  Before the stack's seek
 * flushed, its streaming thread waits here: content running ahead on its
 * own (a demuxer to its end) would not seek back as well. */
static GstFlowReturn
admit (RuzComposition * comp, GstBuffer * buffer)
{
  RuzCompositionPrivate *priv = PRIV (comp);
  GstFlowReturn ret = GST_FLOW_OK;

  GST_OBJECT_LOCK (comp);
  while (priv->output == OUTPUT_AWAITING_FLUSH)
    g_cond_wait (&priv->output_cond, GST_OBJECT_GET_LOCK (comp));
  switch (priv->output) {
    case OUTPUT_STREAMING:
      if (buffer && GST_BUFFER_PTS_IS_VALID (buffer)) {
        GstClockTime position = gst_segment_to_stream_time (&priv->segment,
            GST_FORMAT_TIME, GST_BUFFER_PTS (buffer));

        if (GST_CLOCK_TIME_IS_VALID (position))
          priv->position = position;
      }
      break;
    case OUTPUT_IDLE:
    case OUTPUT_FLUSHING:
      ret = GST_FLOW_FLUSHING;
      break;
    default:
      ret = GST_FLOW_CUSTOM_SUCCESS;
      break;
  }
  GST_OBJECT_UNLOCK (comp);
  return ret;
}

static GstFlowReturn
internal_chain (GstPad * pad, GstObject * parent, GstBuffer * buffer)
{
  RuzComposition *comp = RUZ_COMPOSITION (GST_OBJECT_PARENT (parent));
  GstFlowReturn ret = admit (comp, buffer);

  if (ret != GST_FLOW_OK) {
    gst_buffer_unref (buffer);
    return ret == GST_FLOW_CUSTOM_SUCCESS ? GST_FLOW_OK : ret;
  }
  return gst_pad_push (PRIV (comp)->srcpad, buffer);
}

static GstFlowReturn
internal_chain_list (GstPad * pad, GstObject * parent, GstBufferList * list)
{
  RuzComposition *comp = RUZ_COMPOSITION (GST_OBJECT_PARENT (parent));
  GstFlowReturn ret = admit (comp, gst_buffer_list_get (list, 0));

  if (ret != GST_FLOW_OK) {
    gst_buffer_list_unref (list);
    return ret == GST_FLOW_CUSTOM_SUCCESS ? GST_FLOW_OK : ret;
  }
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
  gchar *signature;
  gboolean same;

  if (position >= priv->extent_stop || position < priv->extent_start)
    return FALSE;
  signature = stack_signature (ruz::stack_at (placed, position), objects);
  same = !g_strcmp0 (signature, priv->stack_signature);
  g_free (signature);
  return same;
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
  position = priv->output == OUTPUT_STREAMING || priv->output == OUTPUT_DONE ?
      priv->position : priv->stack_start;
  GST_OBJECT_UNLOCK (comp);
  return position;
}

/* A commit while playing restarts the stacks only when the stack at the
 * playhead changes; then downstream sees one flush around the change. */
static gboolean
ruz_composition_commit (RuzObject * object, gboolean recurse)
{
  RuzComposition *comp = RUZ_COMPOSITION (object);
  RuzCompositionPrivate *priv = PRIV (comp);
  gboolean changed, committed, restacked = FALSE;
  GList *moved = NULL;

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
  g_rec_mutex_unlock (&priv->stack_lock);

  queue_action (comp, ACTION_COMMITED, 0, committed, restacked);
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
  set_output (PRIV (comp), OUTPUT_IDLE);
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

/* After a restart, "commited" waits until downstream knows where it is
 * again, so that a position query then reflects the commit.  Bounded: a
 * stack that never delivers must not hold the commits back. */
static void
wait_downstream_positioned (RuzComposition * comp)
{
  GstPad *peer = gst_pad_get_peer (PRIV (comp)->srcpad);
  gint64 deadline = g_get_monotonic_time () + 2 * G_USEC_PER_SEC;
  gint64 position;

  if (!peer)
    return;
  while (!gst_pad_query_position (peer, GST_FORMAT_TIME, &position)
      && g_get_monotonic_time () < deadline)
    g_usleep (1000);
  gst_object_unref (peer);
}


static void
worker_unref (RuzWorker * worker)
{
  if (!g_atomic_int_dec_and_test (&worker->refcount))
    return;
  while (Action * action = (Action *) g_async_queue_try_pop (worker->actions))
    g_free (action);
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

static void
emit_commited (RuzWorker * worker, Action * action)
{
  if (action->restacked)
    wait_downstream_positioned (worker->comp);
  set_emitting (worker, TRUE);
  /* May finalize the composition: nothing of it is touched afterwards. */
  g_signal_emit (worker->comp, signals[SIGNAL_COMMITED], 0, action->changed);
  set_emitting (worker, FALSE);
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
      case ACTION_COMMITED:
        emit_commited (worker, action);
        break;
    }
    g_free (action);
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

  g_free (priv->stack_signature);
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
 * downstream prerolls on the stack's data anyway. */
static void
ruz_composition_handle_message (GstBin * bin, GstMessage * message)
{
  switch (GST_MESSAGE_TYPE (message)) {
    case GST_MESSAGE_ASYNC_START:
    case GST_MESSAGE_ASYNC_DONE:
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
  gst_segment_init (&priv->segment, GST_FORMAT_TIME);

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
