/* RuzComposition: the worker thread, which switches stacks at their ends
 * (or stops the ended one after a swap on the streaming thread), prepares
 * the next one, sends the seeks that wait for the content, and emits
 * "commited". */
#include "ruz-composition-private.h"

void
queue_action (RuzComposition *comp, ActionType type, guint stack_id, gboolean changed, gboolean restacked)
{
  Action *action = g_new0 (Action, 1);

  action->type = type;
  action->stack_id = stack_id;
  action->changed = changed;
  action->restacked = restacked;
  g_async_queue_push (PRIV (comp)->worker->actions, action);
}

void
queue_serial_action (RuzComposition *comp, ActionType type, guint stack_id, guint serial)
{
  Action *action = g_new0 (Action, 1);

  action->type = type;
  action->stack_id = stack_id;
  action->serial = serial;
  g_async_queue_push (PRIV (comp)->worker->actions, action);
}

/* ---- the worker ---- */

static void
worker_unref (RuzWorker *worker)
{
  if (!g_atomic_int_dec_and_test (&worker->refcount))
    return;
  while (Action *action = (Action *) g_async_queue_try_pop (worker->actions))
    g_free (action);
  g_queue_clear_full (&worker->parked, g_free);
  g_async_queue_unref (worker->actions);
  g_mutex_clear (&worker->lock);
  g_cond_clear (&worker->idle);
  g_free (worker);
}

static void
set_emitting (RuzWorker *worker, gboolean emitting)
{
  g_mutex_lock (&worker->lock);
  worker->emitting = emitting;
  g_cond_broadcast (&worker->idle);
  g_mutex_unlock (&worker->lock);
}

/* Whether downstream knows where the stack a commit restarted plays, or
 * never will. */
static gboolean
positioned (RuzComposition *comp, const Action *action)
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
emit_commits (RuzWorker *worker)
{
  RuzComposition *comp = worker->comp;
  gboolean emitted = FALSE;

  while (!g_queue_is_empty (&worker->parked) && positioned (comp, (Action *) g_queue_peek_head (&worker->parked))) {
    Action *action = (Action *) g_queue_pop_head (&worker->parked);

    GST_OBJECT_LOCK (comp);
    PRIV (comp)->commits_parked = !g_queue_is_empty (&worker->parked);
    GST_OBJECT_UNLOCK (comp);
    set_emitting (worker, TRUE);
    /* May finalize the composition: nothing of it is touched afterwards. */
    ruz_composition_emit_commited (comp, action->changed);
    set_emitting (worker, FALSE);
    g_free (action);
    emitted = TRUE;
    break;
  }
  return emitted;
}

static void
park_commit (RuzWorker *worker, Action *action)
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
      case ACTION_PREPARE:
        prepare_ahead (worker->comp, action->stack_id);
        break;
      case ACTION_SEEK_AHEAD:
        seek_ahead (worker->comp, action->stack_id);
        break;
      case ACTION_COMMITED:
        park_commit (worker, action);
        action = NULL;
        break;
      case ACTION_SWAP_STACK:
        swap_stack (worker->comp, action->stack_id, action->serial);
        break;
      case ACTION_SEEK_INPUT:
        seek_input (worker->comp, action->stack_id, action->serial);
        break;
      case ACTION_SETTLE_SWAP:
        settle_swap (worker->comp, action->stack_id);
        break;
      case ACTION_WAKE:
        break;
    }
    g_free (action);
    /* Each emission may be the composition's last reference; the next
     * action, a QUIT then, tells. */
    if (!quit)
      while (emit_commits (worker) && g_async_queue_length (worker->actions) == 0)
        ;
  }
  worker_unref (worker);
  return NULL;
}

RuzWorker *
start_worker (RuzComposition *comp)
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
is_worker_thread (RuzWorker *worker)
{
  return worker->thread == g_thread_self ();
}

gboolean
on_worker (RuzComposition *comp)
{
  RuzWorker *worker = PRIV (comp)->worker;

  return worker && is_worker_thread (worker);
}

/* A caller that goes on to check references waits for an emission still
 * holding the composition. */
void
wait_emission_done (RuzComposition *comp)
{
  RuzWorker *worker = PRIV (comp)->worker;

  if (!worker || is_worker_thread (worker))
    return;
  g_mutex_lock (&worker->lock);
  while (worker->emitting)
    g_cond_wait (&worker->idle, &worker->lock);
  g_mutex_unlock (&worker->lock);
}

void
stop_worker (RuzComposition *comp)
{
  RuzWorker *worker = PRIV (comp)->worker;
  Action *quit = g_new0 (Action, 1);

  quit->type = ACTION_QUIT;
  /* Pending work dies with the composition. */
  g_async_queue_push_front (worker->actions, quit);
  if (is_worker_thread (worker))
    g_thread_unref (worker->thread);
  else
    g_thread_join (worker->thread);
  PRIV (comp)->worker = NULL;
  worker_unref (worker);
}
