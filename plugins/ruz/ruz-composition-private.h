/* The ruz composition's parts and what they share: the private state, the
 * worker's actions, and the functions each part offers the others.  The
 * lock order and the waiting policy are written at the top of
 * ruz-composition.cpp. */
#ifndef RUZ_COMPOSITION_PRIVATE_H
#define RUZ_COMPOSITION_PRIVATE_H

#include "ruz-composition.h"
#include "ruz-gate.h"
#include "ruz-stack.h"

#include <utility>
#include <vector>

GST_DEBUG_CATEGORY_EXTERN (ruz_composition_debug);
#define GST_CAT_DEFAULT ruz_composition_debug

using ruz::GateAction;
using ruz::GateEvent;
using ruz::GateState;

struct MixerRun;

typedef enum {
  ACTION_QUIT,
  ACTION_NEXT_STACK,
  ACTION_SEEK_STACK,
  ACTION_COMMITED,
  ACTION_WAKE,
  ACTION_PREPARE,    /* build the stack after stack_id ahead of its time */
  ACTION_SEEK_AHEAD, /* seek the prepared stack numbered stack_id */
  ACTION_SWAP_STACK, /* swap the mixer's inputs over to the next stack */
  ACTION_SEEK_INPUT, /* seek an input that entered the mixer */
  ACTION_SETTLE_SWAP /* after a swap on the streaming thread, what it left: stack_id is the one it swapped in */
} ActionType;

typedef struct {
  ActionType type;
  guint stack_id;     /* the stack concerned; for ACTION_COMMITED the one it restarted */
  guint serial;       /* the swap due, for ACTION_SWAP_STACK; the input, for ACTION_SEEK_INPUT */
  gboolean changed;   /* the commit's result, for ACTION_COMMITED */
  gboolean restacked; /* the commit restarted the stacks, for ACTION_COMMITED */
} Action;

/* A stack as a value: its objects in tree order with their input counts,
 * and the end it plays to, so that two stacks compare equal when they
 * would play the same. */
struct StackIdentity {
  std::vector<std::pair<RuzObject *, size_t>> tree;
  ruz::Time start = 0;
  ruz::Time stop = 0;

  bool operator== (const StackIdentity &o) const { return tree == o.tree && start == o.start && stop == o.stop; }
};

/* The committed children as the stack builder sees them, index for index,
 * kept from one stack to the next until a child or the membership changes:
 * a switch then costs nothing per child. */
struct PlacedChildren {
  std::vector<RuzObject *> objects;
  std::vector<ruz::Placement> placed;
  guint generation = 0; /* the objects' placement count they were read at */
  bool stale = true;    /* the membership changed since */
};

/* Where a stack plays: from @position, over [start, stop). */
struct StackSpan {
  GstClockTime position;
  GstClockTime start;
  GstClockTime stop;
  gboolean is_last; /* it ends the composition */
};

/* What a prepared stack's content learnt of downstream's allocation. */
typedef enum {
  AHEAD_UNASKED,
  AHEAD_ANSWERED,  /* as downstream answered the same question before: once current, it need not ask again */
  AHEAD_UNANSWERED /* it asks again once current */
} AheadAllocation;

/* The next stack, prepared while the current one plays: its objects are
 * bin children, linked and prerolled, its output reaching a pad of its own
 * where it is seeked and its first data waits, and which it plays into
 * once current. */
struct AheadStack {
  GstPad *pad;    /* receives the stack's output; owned */
  GList *members; /* bin children; not owned */
  StackIdentity identity;
  gboolean asked;  /* its operations were asked to pass an input on */
  RuzObject *root; /* the source on top; one of members */
  StackSpan span;
  guint serial; /* tells a stale seek from this preparation's */
  guint32 seek_seqnum;

  /* Under the object lock. */
  GateState output; /* its gate; Streaming: ready, its segment held */
  AheadAllocation allocation;
  GstEvent *caps; /* held for downstream; owned */
  GstEvent *segment;
};

/* The composition's thread and what it shares with it.  Both hold a
 * reference: a "commited" emission holds the composition, so the last
 * reference may go with it and finalize the composition on this thread,
 * which then must find its queue still there. */
typedef struct _RuzWorker {
  gint refcount;        /* the composition's and the thread's */
  RuzComposition *comp; /* not owned; gone once QUIT is queued */
  GThread *thread;
  GAsyncQueue *actions; /* Action queue */
  GMutex lock;
  GCond idle;        /* signalled when an emission ends */
  gboolean emitting; /* under lock: a "commited" emission runs, holding the composition */
  GQueue parked;     /* the thread's own: "commited" actions waiting for their stack to stream */
} RuzWorker;

typedef enum {
  MEMBER_PENDING_ADD = 1,
  MEMBER_COMMITTED,
  MEMBER_PENDING_REMOVAL
} Membership;

typedef struct {
  /* Under the stack lock. */
  GList *objects;            /* committed children; one reference each, lent to the bin while in the stack */
  GQueue pending_adds;       /* added, not committed, in the order added; one reference each */
  GList *pending_removals;   /* committed children to drop at the next commit; references in objects */
  GHashTable *membership;    /* each child above to its Membership, so that adds cost O(1) */
  GHashTable *pending_links; /* each pending add to its link in pending_adds, so that taking it back costs O(1) */
  GRecMutex stack_lock;
  gboolean running;              /* between READY->PAUSED and PAUSED->READY */
  GList *stack_members;          /* objects of the current stack, bin children; not owned */
  StackIdentity *stack_identity; /* the current stack, to tell whether a commit changes it; owned */
  PlacedChildren *placed;        /* what placements () last read; owned */
  GList *source_watches;         /* SourceWatch each, on the sources of a stack under an operation; owned */
  gboolean touched;              /* children were added or removed since the last commit */
  gboolean stack_asked;          /* the current stack's operations were asked to pass an input on */
  AheadStack *ahead;             /* the next stack, prepared; owned; also read under the object lock */
  AheadStack *taken;             /* the prepared stack that became current, until it stops; owned; also read under
                                  * the object lock */
  GList *detached;               /* the members a swap on the streaming thread left to stop; not owned */
  AheadStack *detached_taken;    /* ... and the prepared stack they had been; owned */
  guint ahead_serial;            /* counts preparations; under the object lock */
  gint taken_holds;              /* atomic: the taken stack still holds its caps or segment */
  guint switch_deferred;         /* the ended stack whose switch waits for its preparation, 0 if none; under the
                                  * object lock */
  struct MixerRun *run;          /* the stacks sharing the current one's mixer, NULL if none; owned; also under the
                                  * object lock */

  /* Set at init and left alone until dispose: no lock. */
  GstPad *srcpad;    /* the always "src" ghost pad; owned by the element */
  RuzWorker *worker; /* switches stacks and emits "commited"; stopped on dispose */

  /* Under the object lock; the streaming threads use them. */
  ruz::TimeRange extent;   /* the extent of the last commit; written under both locks */
  gboolean drop_tags;      /* keep tag events inside */
  gdouble rate;            /* the application's seek: rate, span and segment flag; written under both locks */
  GstClockTime play_start; /* NONE: from the extent's start */
  GstClockTime play_stop;  /* NONE: to the extent's stop */
  gboolean segment_seek;
  GateState output;
  guint stack_id;           /* counts stacks, so stale ends are ignored */
  guint32 seek_seqnum;      /* the current stack's seek */
  GstClockTime stack_start; /* the current stack's span in composition time */
  GstClockTime stack_stop;
  gboolean stack_is_last;     /* the current stack ends the composition */
  gboolean stack_live;        /* the current stack plays live: nothing before PLAYING; also under the stack lock */
  gboolean live_preroll;      /* the src pad's task prerolls downstream for the live stack: its output waits */
  GstEvent *stack_caps;       /* the last caps of the stack let through; owned */
  GstQuery *allocation;       /* downstream's last answer to an allocation query, if it named no pool; owned */
  gboolean allocation_result; /* ... and whether downstream answered it at all */
  gboolean stream_started;    /* a stream-start went out since READY */
  gboolean content_ended;     /* the stack's content ended before its seek took */
  guint sources_silent;       /* sources of a stack under an operation yet to send data or end */
  GstClockTime switch_to;     /* a non-flushing seek's position, NONE if none */
  GCond output_cond;          /* signalled with the object lock on output changes */
  GstClockTime base;          /* running time of the stacks played since the last flush */
  GstClockTime running_end;   /* running time the data sent reached */
  GstClockTime position;      /* stream time of the last buffer sent */
  GstSegment segment;         /* the last segment sent */
  GstSegment content_segment; /* the last segment the stack sent, as it came */
  gboolean commits_parked;    /* the worker waits for a stack to stream */
  gboolean
      downstream_flushing; /* between the composition's own flush-start and flush-stop: nothing of the stacks goes out */
} RuzCompositionPrivate;

#define PRIV(o) (ruz_composition_priv (o))

/* Membership (ruz-composition-members.cpp): the children and the extent. */
const PlacedChildren &placements (RuzCompositionPrivate *priv);
void update_extent (RuzComposition *comp);
gboolean ruz_composition_add_element (GstBin *bin, GstElement *element);
gboolean ruz_composition_remove_element (GstBin *bin, GstElement *element);
gboolean commit_children (RuzCompositionPrivate *priv, gboolean recurse, GList **moved);
gboolean touches_stack (RuzCompositionPrivate *priv, GList *objects);
gboolean stack_still_plays (RuzComposition *comp, GstClockTime position);
void apply_membership (RuzCompositionPrivate *priv);

/* Stack switching (ruz-composition-stacks.cpp): the stack that plays, its
 * seek, restarts and the application's seeks. */
gboolean forward (RuzCompositionPrivate *priv);
void teardown_stack (RuzComposition *comp);
void teardown_members (RuzComposition *comp, GList *members, guint32 seqnum);
GList *detach_current (RuzComposition *comp, guint32 seqnum);
void drop_detached (RuzComposition *comp, GList *members);
void enter_stack (RuzComposition *comp, RuzObject *object, GList **members);
void stop_member (RuzObject *object);
void leave_stack (RuzComposition *comp, RuzObject *object);
GstClockTime play_end (RuzCompositionPrivate *priv);
void link_tree (const ruz::StackNode &node, const std::vector<RuzObject *> &objects);
StackSpan span_of (RuzCompositionPrivate *priv, const ruz::Stack &stack, GstClockTime position);
void begin_stack (RuzCompositionPrivate *priv, const StackSpan &span, guint32 seqnum);
void push_end (RuzComposition *comp, gboolean with_segment);
/* The composition's own stream-start, once since READY. */
void ensure_stream_start (RuzComposition *comp);
void seek_stack_when_current (RuzComposition *comp, guint stack_id);
StackIdentity identify (const ruz::Stack &stack, const std::vector<RuzObject *> &objects, gboolean forwards);
ruz::Stack stack_from (RuzCompositionPrivate *priv, const PlacedChildren &children, GstClockTime position,
    gboolean *asked = NULL);
void setup_stack (RuzComposition *comp, GstClockTime position);
void stop_for_restart (RuzComposition *comp, guint32 seqnum);
void restart_at (RuzComposition *comp, GstClockTime position, guint32 seqnum);
GstClockTime current_position (RuzComposition *comp);
void next_stack (RuzComposition *comp, guint ended);
gboolean swap_on_stream (RuzComposition *comp, guint ended);
gboolean handle_application_seek (RuzComposition *comp, GstEvent *event);

/* The next stack (ruz-composition-ahead.cpp), prepared while one plays. */
void prepare_ahead (RuzComposition *comp, guint stack_id);
void seek_ahead (RuzComposition *comp, guint serial);
gboolean swap_to_ahead (RuzComposition *comp, GstClockTime position, guint ended);
gboolean swap_ahead_now (RuzComposition *comp, GstClockTime position);
void settle_swap (RuzComposition *comp, guint stack_id);
void settle_detached (RuzComposition *comp);
void discard_ahead (RuzComposition *comp);
void forget_taken (RuzComposition *comp);
void release_held (RuzComposition *comp);

/* Stacks that share their mixer (ruz-composition-swap.cpp): the next one
 * swaps the mixer's inputs instead of restacking. */
void begin_run (RuzComposition *comp, const ruz::Stack &stack, const std::vector<RuzObject *> &objects,
    const std::vector<ruz::Placement> &placed);
void run_goes_live (RuzComposition *comp);
void end_run (RuzComposition *comp);
GstClockTime output_stop (RuzCompositionPrivate *priv);
GstClockTime output_start (RuzCompositionPrivate *priv);
gboolean run_still_plays (RuzComposition *comp, GstClockTime position);
const GstSegment *output_segment (RuzCompositionPrivate *priv);
void run_first_segment (RuzCompositionPrivate *priv, GstSegment *segment);
GstEvent *run_cut_segment (RuzCompositionPrivate *priv, GstBuffer *buffer);
void swap_stack (RuzComposition *comp, guint stack_id, guint swap);
void seek_input (RuzComposition *comp, guint stack_id, guint input);

/* The output gate (ruz-composition-output.cpp): what the src pad lets through. */
gboolean positioning (GateState output);
void set_output (RuzComposition *comp, GateState output);
gboolean src_event (GstPad *pad, GstObject *parent, GstEvent *event);
gboolean src_query (GstPad *pad, GstObject *parent, GstQuery *query);
GateEvent gate_event (GstEvent *event, guint32 seqnum);
gboolean stack_event (RuzComposition *comp, GstEvent *event);
/* What content hears of its data the gate did not let through: a stack
 * being replaced flushes; past a stack's end, content playing on past its
 * stop is told the end, so that its thread stops rather than spins until
 * the switch. */
GstFlowReturn dropped_flow (GateAction action);
GstFlowReturn stack_buffer (RuzComposition *comp, GstBuffer *buffer);
GstFlowReturn stack_buffer_list (RuzComposition *comp, GstBufferList *list);
gboolean internal_event (GstPad *pad, GstObject *parent, GstEvent *event);
GstFlowReturn internal_chain (GstPad *pad, GstObject *parent, GstBuffer *buffer);
GstFlowReturn internal_chain_list (GstPad *pad, GstObject *parent, GstBufferList *list);
gboolean internal_query (GstPad *pad, GstObject *parent, GstQuery *query);
gboolean query_downstream (RuzComposition *comp, GstQuery *query);
gboolean answer_as_downstream (RuzCompositionPrivate *priv, GstQuery *query, gboolean *answered);
void forget_allocation (RuzCompositionPrivate *priv);

/* The worker thread (ruz-composition-worker.cpp). */
void queue_action (RuzComposition *comp, ActionType type, guint stack_id, gboolean changed, gboolean restacked);
void queue_serial_action (RuzComposition *comp, ActionType type, guint stack_id, guint serial);
RuzWorker *start_worker (RuzComposition *comp);
void wait_emission_done (RuzComposition *comp);
gboolean on_worker (RuzComposition *comp);
void stop_worker (RuzComposition *comp);

/* The element (ruz-composition.cpp). */
RuzCompositionPrivate *ruz_composition_priv (gpointer comp);
GstBinClass *ruz_composition_bin_class (void);
void ruz_composition_emit_commited (RuzComposition *comp, gboolean changed);
/* The outermost element holding @comp, @comp itself when nothing holds
 * it; with a reference. */
GstElement *outermost_element (RuzComposition *comp);

#endif /* RUZ_COMPOSITION_PRIVATE_H */
