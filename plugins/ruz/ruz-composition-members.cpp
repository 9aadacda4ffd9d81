/* RuzComposition: membership.  Children are added and removed pending,
 * applied by a commit in one walk, and seen by the stack builder as
 * placements; the extent follows them. */
#include "ruz-composition-private.h"
#include "ruz-object-private.h"
#include "ruz-operation.h"
#include "ruz-operation-private.h"

/* ---- the objects as the stack builder sees them ---- */

static ruz::Placement
placement_of (RuzObject *object)
{
  RuzTimes times;
  ruz::Placement placement;

  ruz_object_get_committed (object, &times);
  placement.span = {times.start, times.duration};
  placement.priority = times.priority;
  placement.active = times.active;
  placement.expandable = ruz_object_is_expandable (object);
  placement.inputs = RUZ_IS_OPERATION (object) ? ruz_operation_n_inputs (RUZ_OPERATION (object)) : 0;
  return placement;
}

/* With the stack lock held.  The reference stays valid until the next
 * call: a caller that may be re-entered copies what it keeps. */
const PlacedChildren &
placements (RuzCompositionPrivate *priv)
{
  PlacedChildren &cache = *priv->placed;
  guint generation = ruz_object_placement_generation ();

  if (!cache.stale && cache.generation == generation)
    return cache;
  cache.objects.clear ();
  cache.placed.clear ();
  for (GList *l = priv->objects; l; l = l->next) {
    cache.objects.push_back (RUZ_OBJECT (l->data));
    cache.placed.push_back (placement_of (RUZ_OBJECT (l->data)));
  }
  cache.generation = generation;
  cache.stale = false;
  return cache;
}

void
update_extent (RuzComposition *comp)
{
  RuzCompositionPrivate *priv = PRIV (comp);
  const PlacedChildren &children = placements (priv);
  ruz::TimeRange extent = ruz::composition_extent (children.placed);
  std::vector<RuzObject *> objects = children.objects;

  for (RuzObject *object : objects)
    if (ruz_object_is_expandable (object))
      ruz_object_set_extent (object, extent.start, extent.duration);

  GST_OBJECT_LOCK (comp);
  priv->extent = extent;
  GST_OBJECT_UNLOCK (comp);
  ruz_object_set_extent (RUZ_OBJECT (comp), extent.start, extent.duration);
  GST_DEBUG_OBJECT (comp, "extent %" GST_TIME_FORMAT " - %" GST_TIME_FORMAT, GST_TIME_ARGS (extent.start),
      GST_TIME_ARGS (extent.end ()));
}

/* ---- children ---- */

gboolean
ruz_composition_add_element (GstBin *bin, GstElement *element)
{
  RuzCompositionPrivate *priv = PRIV (bin);
  gboolean added = FALSE;

  if (!RUZ_IS_OBJECT (element) || RUZ_IS_COMPOSITION (element)) {
    GST_WARNING_OBJECT (bin, "only ruz sources and operations, not %" GST_PTR_FORMAT, element);
    return FALSE;
  }

  g_rec_mutex_lock (&priv->stack_lock);
  if (!g_hash_table_contains (priv->membership, element)) {
    g_queue_push_tail (&priv->pending_adds, gst_object_ref_sink (element));
    g_hash_table_insert (priv->pending_links, element, priv->pending_adds.tail);
    g_hash_table_insert (priv->membership, element, GINT_TO_POINTER (MEMBER_PENDING_ADD));
    priv->touched = added = TRUE;
  }
  g_rec_mutex_unlock (&priv->stack_lock);
  return added;
}

/* Removing what is no child is refused without a word. */
gboolean
ruz_composition_remove_element (GstBin *bin, GstElement *element)
{
  RuzCompositionPrivate *priv = PRIV (bin);
  gboolean removed = TRUE;

  g_rec_mutex_lock (&priv->stack_lock);
  Membership membership = (Membership) GPOINTER_TO_INT (g_hash_table_lookup (priv->membership, element));
  if (membership == MEMBER_PENDING_ADD) {
    g_queue_delete_link (&priv->pending_adds, (GList *) g_hash_table_lookup (priv->pending_links, element));
    g_hash_table_remove (priv->pending_links, element);
    g_hash_table_remove (priv->membership, element);
    gst_object_unref (element);
  } else if (membership == MEMBER_COMMITTED) {
    priv->pending_removals = g_list_prepend (priv->pending_removals, element);
    g_hash_table_insert (priv->membership, element, GINT_TO_POINTER (MEMBER_PENDING_REMOVAL));
  } else {
    removed = FALSE;
  }
  priv->touched |= removed;
  g_rec_mutex_unlock (&priv->stack_lock);
  return removed;
}

/* Commits every child; returns whether anything changed and, in @moved,
 * the committed children whose own times changed. */
gboolean
commit_children (RuzCompositionPrivate *priv, gboolean recurse, GList **moved)
{
  gboolean changed = priv->pending_adds.head || priv->pending_removals;
  GList *all = g_list_concat (g_list_copy (priv->objects), g_list_copy (priv->pending_adds.head));

  for (GList *l = all; l; l = l->next) {
    gboolean child_changed = FALSE;

    g_signal_emit_by_name (l->data, "commit", recurse, &child_changed);
    changed |= child_changed;
    if (child_changed)
      *moved = g_list_prepend (*moved, l->data);
  }
  g_list_free (all);
  return changed;
}

gboolean
touches_stack (RuzCompositionPrivate *priv, GList *objects)
{
  for (GList *l = objects; l; l = l->next)
    if (g_list_find (priv->stack_members, l->data))
      return TRUE;
  return FALSE;
}

/* After a commit that left the playing stack's own objects alone: whether
 * the stack at the playhead is still the one that plays, and where a run
 * swapped ahead of it, each stack up to the one swapped in last. */
gboolean
stack_still_plays (RuzComposition *comp, GstClockTime position)
{
  RuzCompositionPrivate *priv = PRIV (comp);
  const PlacedChildren &children = placements (priv);

  if (!priv->extent.contains (position))
    return FALSE;
  if (priv->run)
    return run_still_plays (comp, position);
  return identify (stack_from (priv, children, position), children.objects, forward (priv)) == *priv->stack_identity;
}

/* One walk of the committed children drops every pending removal. */
void
apply_membership (RuzCompositionPrivate *priv)
{
  for (GList *l = priv->objects, *next; l; l = next) {
    next = l->next;
    if (GPOINTER_TO_INT (g_hash_table_lookup (priv->membership, l->data)) != MEMBER_PENDING_REMOVAL)
      continue;
    g_hash_table_remove (priv->membership, l->data);
    gst_object_unref (l->data);
    priv->objects = g_list_delete_link (priv->objects, l);
  }
  g_list_free (priv->pending_removals);
  priv->pending_removals = NULL;
  for (GList *l = priv->pending_adds.head; l; l = l->next)
    g_hash_table_insert (priv->membership, l->data, GINT_TO_POINTER (MEMBER_COMMITTED));
  priv->objects = g_list_concat (priv->objects, priv->pending_adds.head);
  priv->placed->stale = true;
  g_queue_init (&priv->pending_adds);
  g_hash_table_remove_all (priv->pending_links);
}
