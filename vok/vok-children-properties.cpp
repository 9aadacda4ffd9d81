/* Children properties of timeline elements: the registry behind
 * vok_timeline_element_list_children_properties and its companions.
 *
 * A property is named "prop" or "Type::prop", Type being the owner's type
 * or the type that defines the property; the first matching entry wins.
 * Every change of a registered property, however made, reaches the element
 * as one "deep-notify" per entry naming it, so a clip and its child each
 * emit once.
 */
#include "vok-children-properties-private.h"
#include "vok-clip.h"
#include "vok-clip-private.h"
#include "vok-base-effect-private.h"
#include "vok-container.h"
#include "vok-track-element-private.h"
#include "vok-types.h"

#include <gobject/gvaluecollector.h>
#include <string.h>
#include <algorithm>

GST_DEBUG_CATEGORY_STATIC (vok_children_properties_debug);
#define GST_CAT_DEFAULT vok_children_properties_debug

enum {
  SIGNAL_CHILD_PROPERTY_ADDED,
  SIGNAL_CHILD_PROPERTY_REMOVED,
  SIGNAL_DEEP_NOTIFY,
  N_SIGNALS
};

static guint signals[N_SIGNALS];

void
_vok_children_properties_install_signals (GObjectClass *klass)
{
  GST_DEBUG_CATEGORY_INIT (vok_children_properties_debug, "vokchildrenproperties", 0, "vok children properties");

  /**
   * VOKTimelineElement::child-property-added:
   * @element: the element
   * @prop_object: the object owning the property
   * @prop: the GParamSpec now exposed as a children property
   */
  signals[SIGNAL_CHILD_PROPERTY_ADDED] = g_signal_new ("child-property-added", G_TYPE_FROM_CLASS (klass),
      G_SIGNAL_RUN_FIRST, 0, NULL, NULL, NULL, G_TYPE_NONE, 2, G_TYPE_OBJECT, G_TYPE_PARAM);
  /**
   * VOKTimelineElement::child-property-removed:
   * @element: the element
   * @prop_object: the object owning the property
   * @prop: the GParamSpec no longer exposed
   */
  signals[SIGNAL_CHILD_PROPERTY_REMOVED] = g_signal_new ("child-property-removed", G_TYPE_FROM_CLASS (klass),
      G_SIGNAL_RUN_FIRST, 0, NULL, NULL, NULL, G_TYPE_NONE, 2, G_TYPE_OBJECT, G_TYPE_PARAM);
  /**
   * VOKTimelineElement::deep-notify:
   * @element: the element
   * @prop_object: the object whose property changed
   * @prop: the GParamSpec of the changed property
   *
   * Emitted once per change of one of the element's children properties,
   * with the property's name as detail.
   */
  signals[SIGNAL_DEEP_NOTIFY] = g_signal_new ("deep-notify", G_TYPE_FROM_CLASS (klass),
      (GSignalFlags) (G_SIGNAL_RUN_FIRST | G_SIGNAL_DETAILED | G_SIGNAL_NO_RECURSE | G_SIGNAL_NO_HOOKS), 0, NULL, NULL,
      NULL, G_TYPE_NONE, 2, G_TYPE_OBJECT, G_TYPE_PARAM);
}

/* One "notify" handler per owner and element, however many of the owner's
 * properties the element exposes: an engine element exposes dozens, and a
 * handler for each would weigh more than the element.  Each entry naming the
 * property still gives one "deep-notify". */
static void
relay_notify (GObject *owner, GParamSpec *pspec, gpointer element)
{
  guint n_entries = 0;
  /* The entries as they are: those still to be taken in have owners that
   * do not exist yet, and a curve's notification comes from a streaming
   * thread, which must fill nothing. */
  for (const VOKChildProperty &entry : _vok_timeline_element_child_registry (VOK_TIMELINE_ELEMENT (element)).entries)
    n_entries += entry.owner == owner && g_str_equal (entry.pspec->name, pspec->name);
  for (guint i = 0; i < n_entries; i++)
    g_signal_emit (element, signals[SIGNAL_DEEP_NOTIFY], g_quark_from_string (pspec->name), owner, pspec);
}

/* Whether one of the element's entries has @owner, and so its handler. */
static gboolean
has_owner (VOKTimelineElement *self, GObject *owner)
{
  for (const VOKChildProperty &entry : _vok_timeline_element_child_registry (self).entries)
    if (entry.owner == owner)
      return TRUE;
  return FALSE;
}

/* A reference to itself would keep the element alive for ever. */
static VOKChildProperty
new_entry (VOKTimelineElement *self, GParamSpec *pspec, GObject *owner)
{
  if (!has_owner (self, owner))
    g_signal_connect (owner, "notify", G_CALLBACK (relay_notify), self);
  if (owner != G_OBJECT (self))
    g_object_ref (owner);
  return {g_param_spec_ref (pspec), owner};
}

/* @entry is out of the element's entries already. */
static void
free_entry (VOKTimelineElement *self, const VOKChildProperty &entry)
{
  if (!has_owner (self, entry.owner))
    g_signal_handlers_disconnect_by_func (entry.owner, (gpointer) relay_notify, self);
  if (entry.owner != G_OBJECT (self))
    g_object_unref (entry.owner);
  g_param_spec_unref (entry.pspec);
}

void
_vok_children_properties_clear (VOKTimelineElement *self)
{
  VOKChildRegistry &registry = _vok_timeline_element_child_registry (self);
  VOKChildProperties &entries = registry.entries;

  /* An element at its end makes no content. */
  registry.unfilled = FALSE;
  registry.unmirrored.clear ();
  while (!entries.empty ()) {
    VOKChildProperty entry = entries.back ();
    entries.pop_back ();
    free_entry (self, entry);
  }
}

void
_vok_children_properties_trim (VOKTimelineElement *self)
{
  _vok_timeline_element_child_registry (self).entries.shrink_to_fit ();
}

static VOKChildProperties::iterator
find_entry (VOKChildProperties &entries, GParamSpec *pspec, GObject *owner)
{
  for (auto it = entries.begin (); it != entries.end (); ++it)
    if (it->pspec == pspec && (!owner || it->owner == owner))
      return it;
  return entries.end ();
}

static gboolean
name_matches (const VOKChildProperty *entry, const gchar *prop_name)
{
  const gchar *sep = strstr (prop_name, "::");
  if (!sep)
    return g_str_equal (entry->pspec->name, prop_name);
  if (!g_str_equal (entry->pspec->name, sep + 2))
    return FALSE;
  gsize type_length = sep - prop_name;
  auto type_is = [&] (const gchar *type) {
    return strlen (type) == type_length && strncmp (type, prop_name, type_length) == 0;
  };
  return type_is (G_OBJECT_TYPE_NAME (entry->owner)) || type_is (g_type_name (entry->pspec->owner_type));
}

gboolean
_vok_children_properties_lookup (VOKTimelineElement *self, const gchar *prop_name, GObject **child, GParamSpec **pspec)
{
  for (const VOKChildProperty &entry : _vok_timeline_element_children_properties (self)) {
    if (!name_matches (&entry, prop_name))
      continue;
    if (child)
      *child = G_OBJECT (g_object_ref (entry.owner));
    if (pspec)
      *pspec = g_param_spec_ref (entry.pspec);
    return TRUE;
  }
  return FALSE;
}

GParamSpec **
_vok_children_properties_list (VOKTimelineElement *self, guint *n_properties)
{
  VOKChildProperties &entries = _vok_timeline_element_children_properties (self);
  GParamSpec **pspecs = g_new0 (GParamSpec *, entries.size () + 1);
  guint n = 0;

  for (const VOKChildProperty &entry : entries)
    pspecs[n++] = g_param_spec_ref (entry.pspec);
  *n_properties = n;
  return pspecs;
}

static gboolean
add_entry (VOKTimelineElement *self, GParamSpec *pspec, GObject *owner, gboolean announce)
{
  VOKChildProperties &entries = _vok_timeline_element_children_properties (self);
  if (find_entry (entries, pspec, owner) != entries.end ())
    return FALSE;
  entries.push_back (new_entry (self, pspec, owner));
  if (announce)
    g_signal_emit (self, signals[SIGNAL_CHILD_PROPERTY_ADDED], 0, owner, pspec);
  return TRUE;
}

/* Whether "child-property-added" has anyone to tell.  Registries fill by
 * the dozen, and even an emission nobody hears looks the element's
 * handlers up; none can be connected in between unless one runs. */
static gboolean
announces_additions (VOKTimelineElement *self)
{
  return g_signal_has_handler_pending (self, signals[SIGNAL_CHILD_PROPERTY_ADDED], 0, FALSE);
}

gboolean
_vok_children_properties_add (VOKTimelineElement *self, GParamSpec *pspec, GObject *owner)
{
  return add_entry (self, pspec, owner, TRUE);
}

void
_vok_children_properties_add_all (VOKTimelineElement *self, const std::vector<GParamSpec *> &pspecs, GObject *owner)
{
  for (GParamSpec *pspec : pspecs)
    add_entry (self, pspec, owner, FALSE);
}

gboolean
_vok_children_properties_remove (VOKTimelineElement *self, GParamSpec *pspec, GObject *owner)
{
  VOKChildProperties &entries = _vok_timeline_element_children_properties (self);
  auto found = find_entry (entries, pspec, owner);
  if (found == entries.end ())
    return FALSE;
  VOKChildProperty entry = *found;
  entries.erase (found);
  g_signal_emit (self, signals[SIGNAL_CHILD_PROPERTY_REMOVED], 0, entry.owner, entry.pspec);
  free_entry (self, entry);
  return TRUE;
}

/* Adds every entry of @child to @clip's. */
static void
take_in (VOKTimelineElement *clip, VOKTimelineElement *child, gboolean announce)
{
  /* Walk a copy: handlers may change the child's registry. */
  VOKChildProperties entries = _vok_timeline_element_children_properties (child);
  for (const VOKChildProperty &entry : entries)
    add_entry (clip, entry.pspec, entry.owner, announce);
  _vok_children_properties_trim (clip);
}

/* Nobody could see the entries before, so they come without signals, as
 * they did when made with the content or the child. */
static void
fill (VOKTimelineElement *self, VOKChildRegistry &registry)
{
  if (registry.unfilled) {
    registry.unfilled = FALSE;
    _vok_track_element_make_content (VOK_TRACK_ELEMENT (self));
    /* The content's changes reach the clip from now on. */
    if (VOK_IS_CLIP (self->parent))
      _vok_timeline_element_children_properties (self->parent);
  }
  std::vector<VOKTimelineElement *> children;
  children.swap (registry.unmirrored);
  for (VOKTimelineElement *child : children)
    take_in (self, child, FALSE);
}

VOKChildProperties &
_vok_timeline_element_children_properties (VOKTimelineElement *self)
{
  VOKChildRegistry &registry = _vok_timeline_element_child_registry (self);
  if (G_UNLIKELY (registry.unfilled || !registry.unmirrored.empty ()))
    fill (self, registry);
  return registry.entries;
}

void
_vok_children_properties_fill_when_read (VOKTimelineElement *self)
{
  _vok_timeline_element_child_registry (self).unfilled = TRUE;
}

/* A child with no content yet waits to be taken in until the clip's
 * entries are read, unless someone is to hear of them now. */
void
_vok_children_properties_mirror (VOKTimelineElement *clip, VOKTimelineElement *child)
{
  gboolean announce = announces_additions (clip);
  if (_vok_timeline_element_child_registry (child).unfilled && !announce)
    _vok_timeline_element_child_registry (clip).unmirrored.push_back (child);
  else
    take_in (clip, child, announce);
}

/* A child still waiting leaves unseen, unless someone is to hear of its
 * entries going. */
void
_vok_children_properties_unmirror (VOKTimelineElement *clip, VOKTimelineElement *child)
{
  std::vector<VOKTimelineElement *> &waiting = _vok_timeline_element_child_registry (clip).unmirrored;
  auto found = std::find (waiting.begin (), waiting.end (), child);
  if (found != waiting.end () &&
      !g_signal_has_handler_pending (clip, signals[SIGNAL_CHILD_PROPERTY_REMOVED], 0, FALSE)) {
    waiting.erase (found);
    return;
  }
  VOKChildProperties entries = _vok_timeline_element_children_properties (child);
  for (const VOKChildProperty &entry : entries)
    _vok_children_properties_remove (clip, entry.pspec, entry.owner);
}

void
_vok_children_properties_copy_values (VOKTimelineElement *original, VOKTimelineElement *copy)
{
  /* Content never made holds nothing the copy's would not. */
  if (_vok_timeline_element_child_registry (original).unfilled)
    return;
  VOKChildProperties &from = _vok_timeline_element_children_properties (original);
  VOKChildProperties &to = _vok_timeline_element_children_properties (copy);

  /* Some setters change other properties (an audio source's samples per
   * buffer resets its block size): a second pass mends what the first
   * left different. */
  for (int pass = 0; pass < 2; pass++)
    for (gsize i = 0; i < from.size () && i < to.size (); i++) {
      GParamSpec *pspec = from[i].pspec;
      if (to[i].pspec != pspec)
        continue;
      GValue value = G_VALUE_INIT, current = G_VALUE_INIT;
      g_value_init (&value, pspec->value_type);
      g_value_init (&current, pspec->value_type);
      g_object_get_property (from[i].owner, pspec->name, &value);
      g_object_get_property (to[i].owner, pspec->name, &current);
      if (gst_value_compare (&value, &current) != GST_VALUE_EQUAL)
        g_object_set_property (to[i].owner, pspec->name, &value);
      g_value_unset (&current);
      g_value_unset (&value);
    }
}

/* The public API. */

static VOKClip *
parent_clip (VOKTimelineElement *self)
{
  return VOK_IS_CLIP (self->parent) ? VOK_CLIP (self->parent) : NULL;
}

/**
 * vok_timeline_element_add_child_property:
 * @self: a #VOKTimelineElement
 * @pspec: (transfer none): a property of @child; the element takes a
 *   reference
 * @child: (transfer none): the object holding it; the element takes a
 *   reference
 *
 * Exposes the property on the element, and on its clip when it has one.
 *
 * Returns: TRUE when added; FALSE when the element exposes it already.
 */
gboolean
vok_timeline_element_add_child_property (VOKTimelineElement *self, GParamSpec *pspec, GObject *child)
{
  g_return_val_if_fail (VOK_IS_TIMELINE_ELEMENT (self), FALSE);
  g_return_val_if_fail (G_IS_PARAM_SPEC (pspec), FALSE);
  g_return_val_if_fail (G_IS_OBJECT (child), FALSE);

  if (!_vok_children_properties_add (self, pspec, child))
    return FALSE;
  if (VOKClip *clip = parent_clip (self))
    _vok_children_properties_add (VOK_TIMELINE_ELEMENT (clip), pspec, child);
  return TRUE;
}

/**
 * vok_timeline_element_remove_child_property:
 * @self: a #VOKTimelineElement
 * @pspec: (transfer none): an exposed property
 *
 * Returns: TRUE when it was exposed.
 */
gboolean
vok_timeline_element_remove_child_property (VOKTimelineElement *self, GParamSpec *pspec)
{
  g_return_val_if_fail (VOK_IS_TIMELINE_ELEMENT (self), FALSE);
  g_return_val_if_fail (G_IS_PARAM_SPEC (pspec), FALSE);

  VOKChildProperties &entries = _vok_timeline_element_children_properties (self);
  auto found = find_entry (entries, pspec, NULL);
  if (found == entries.end ())
    return FALSE;
  GObject *owner = G_OBJECT (g_object_ref (found->owner));
  _vok_children_properties_remove (self, pspec, owner);
  if (VOKClip *clip = parent_clip (self))
    _vok_children_properties_remove (VOK_TIMELINE_ELEMENT (clip), pspec, owner);
  g_object_unref (owner);
  return TRUE;
}

/**
 * vok_timeline_element_list_children_properties:
 * @self: a #VOKTimelineElement
 * @n_properties: (out): the number of properties
 *
 * Returns: (transfer full) (array length=n_properties): the properties of the
 * element's inner objects that it exposes, each with a new reference; free
 * each with g_param_spec_unref() and the array with g_free().
 */
GParamSpec **
vok_timeline_element_list_children_properties (VOKTimelineElement *self, guint *n_properties)
{
  g_return_val_if_fail (VOK_IS_TIMELINE_ELEMENT (self), NULL);
  g_return_val_if_fail (n_properties != NULL, NULL);
  return VOK_TIMELINE_ELEMENT_GET_CLASS (self)->list_children_properties (self, n_properties);
}

/**
 * vok_timeline_element_lookup_child:
 * @self: a #VOKTimelineElement
 * @prop_name: a children property, "name" or "Type::name"
 * @child: (out) (optional) (transfer full): the object holding it, a new
 *   reference
 * @pspec: (out) (optional) (transfer full): its GParamSpec, a new
 *   reference
 *
 * Returns: TRUE when found.
 */
gboolean
vok_timeline_element_lookup_child (VOKTimelineElement *self, const gchar *prop_name, GObject **child,
    GParamSpec **pspec)
{
  g_return_val_if_fail (VOK_IS_TIMELINE_ELEMENT (self), FALSE);
  g_return_val_if_fail (prop_name != NULL, FALSE);
  return VOK_TIMELINE_ELEMENT_GET_CLASS (self)->lookup_child (self, prop_name, child, pspec);
}

static VOKChildProperty *
entry_of_pspec (VOKTimelineElement *self, GParamSpec *pspec)
{
  VOKChildProperties &entries = _vok_timeline_element_children_properties (self);
  auto found = find_entry (entries, pspec, NULL);
  return found == entries.end () ? NULL : &*found;
}

/* The effect of @self (itself, or a child of a clip) whose registry holds
 * (@pspec, @owner). */
static VOKBaseEffect *
effect_owning (VOKTimelineElement *self, GParamSpec *pspec, GObject *owner)
{
  if (VOK_IS_BASE_EFFECT (self))
    return VOK_BASE_EFFECT (self);
  if (!VOK_IS_CLIP (self))
    return NULL;
  for (GList *l = VOK_CONTAINER_CHILDREN (self); l; l = l->next) {
    if (!VOK_IS_BASE_EFFECT (l->data))
      continue;
    VOKChildProperties &entries = _vok_timeline_element_children_properties (VOK_TIMELINE_ELEMENT (l->data));
    if (find_entry (entries, pspec, owner) != entries.end ())
      return VOK_BASE_EFFECT (l->data);
  }
  return NULL;
}

/* Sets (@pspec, @owner) of @self to @value (of the property's type).  A
 * time effect's rate is first a change of its clip's content, which the
 * clip's duration limit may refuse. */
static gboolean
set_owned_property (VOKTimelineElement *self, GObject *owner, GParamSpec *pspec, const GValue *value, GError **error)
{
  VOKBaseEffect *effect = effect_owning (self, pspec, owner);
  VOKTimelineElement *clip = effect ? VOK_TIMELINE_ELEMENT_PARENT (effect) : NULL;
  gdouble rate;

  if (VOK_IS_CLIP (clip) && _vok_base_effect_rate_with (effect, owner, pspec, value, &rate) &&
      !_vok_clip_set_child_rate (VOK_CLIP (clip), VOK_TRACK_ELEMENT (effect), rate, error)) {
    GST_INFO_OBJECT (self, "the rate %f is refused", rate);
    return FALSE;
  }
  g_object_set_property (owner, pspec->name, value);
  return TRUE;
}

/* @value transformed to @pspec's type in @converted; FALSE when it cannot be. */
static gboolean
convert_value (const GValue *value, GParamSpec *pspec, GValue *converted)
{
  g_value_init (converted, pspec->value_type);
  if (g_value_transform (value, converted))
    return TRUE;
  g_value_unset (converted);
  return FALSE;
}

/**
 * vok_timeline_element_set_child_property_by_pspec:
 * @self: a #VOKTimelineElement
 * @pspec: the GParamSpec of an exposed property
 * @value: the new value
 */
void
vok_timeline_element_set_child_property_by_pspec (VOKTimelineElement *self, GParamSpec *pspec, const GValue *value)
{
  g_return_if_fail (VOK_IS_TIMELINE_ELEMENT (self));
  g_return_if_fail (G_IS_PARAM_SPEC (pspec));

  VOKChildProperty *entry = entry_of_pspec (self, pspec);
  if (!entry) {
    GST_INFO_OBJECT (self, "no children property %s", pspec->name);
    return;
  }
  GValue converted = G_VALUE_INIT;
  if (!convert_value (value, pspec, &converted)) {
    GST_INFO_OBJECT (self, "a %s cannot set %s", G_VALUE_TYPE_NAME (value), pspec->name);
    return;
  }
  set_owned_property (self, entry->owner, pspec, &converted, NULL);
  g_value_unset (&converted);
}

/**
 * vok_timeline_element_get_child_property_by_pspec:
 * @self: a #VOKTimelineElement
 * @pspec: the GParamSpec of an exposed property
 * @value: (out caller-allocates): the value; initialised to the property's
 *   type when it is not yet
 */
void
vok_timeline_element_get_child_property_by_pspec (VOKTimelineElement *self, GParamSpec *pspec, GValue *value)
{
  g_return_if_fail (VOK_IS_TIMELINE_ELEMENT (self));
  g_return_if_fail (G_IS_PARAM_SPEC (pspec));

  VOKChildProperty *entry = entry_of_pspec (self, pspec);
  if (!entry) {
    GST_INFO_OBJECT (self, "no children property %s", pspec->name);
    return;
  }
  if (!G_IS_VALUE (value))
    g_value_init (value, pspec->value_type);
  g_object_get_property (entry->owner, pspec->name, value);
}

/**
 * vok_timeline_element_set_child_property_full:
 * @self: a #VOKTimelineElement
 * @property_name: a children property, "name" or "Type::name"
 * @value: the new value, of a type that transforms to the property's
 * @error: (optional): where to tell why a time effect's rate is refused
 *
 * A time effect's rate in a clip of a timeline changes the clip's duration
 * limit: a limit below the duration cuts the clip, and a cut that would
 * break the overlap rule is refused with %VOK_ERROR_INVALID_OVERLAP_IN_TRACK.
 *
 * Returns: TRUE when set; FALSE for an unknown property, a value that does
 * not fit it, or a refused rate.
 */
gboolean
vok_timeline_element_set_child_property_full (VOKTimelineElement *self, const gchar *property_name, const GValue *value,
    GError **error)
{
  GObject *child;
  GParamSpec *pspec;

  g_return_val_if_fail (VOK_IS_TIMELINE_ELEMENT (self), FALSE);
  g_return_val_if_fail (property_name != NULL && G_IS_VALUE (value), FALSE);

  if (!vok_timeline_element_lookup_child (self, property_name, &child, &pspec)) {
    GST_INFO_OBJECT (self, "no children property %s", property_name);
    return FALSE;
  }
  GValue converted = G_VALUE_INIT;
  gboolean settable = convert_value (value, pspec, &converted);
  if (settable) {
    settable = set_owned_property (self, child, pspec, &converted, error);
    g_value_unset (&converted);
  } else
    GST_INFO_OBJECT (self, "a %s cannot set %s", G_VALUE_TYPE_NAME (value), property_name);
  g_object_unref (child);
  g_param_spec_unref (pspec);
  return settable;
}

/**
 * vok_timeline_element_set_child_property:
 * @self: a #VOKTimelineElement
 * @property_name: a children property, "name" or "Type::name"
 * @value: the new value
 *
 * vok_timeline_element_set_child_property_full() without an error.
 *
 * Returns: TRUE when set.
 */
gboolean
vok_timeline_element_set_child_property (VOKTimelineElement *self, const gchar *property_name, const GValue *value)
{
  return vok_timeline_element_set_child_property_full (self, property_name, value, NULL);
}

/**
 * vok_timeline_element_get_child_property:
 * @self: a #VOKTimelineElement
 * @property_name: a children property, "name" or "Type::name"
 * @value: (out caller-allocates): the value; initialised to the property's
 *   type when it is not yet
 *
 * Returns: TRUE when found.
 */
gboolean
vok_timeline_element_get_child_property (VOKTimelineElement *self, const gchar *property_name, GValue *value)
{
  GObject *child;
  GParamSpec *pspec;

  g_return_val_if_fail (VOK_IS_TIMELINE_ELEMENT (self), FALSE);
  g_return_val_if_fail (property_name != NULL, FALSE);

  if (!vok_timeline_element_lookup_child (self, property_name, &child, &pspec))
    return FALSE;
  if (!G_IS_VALUE (value))
    g_value_init (value, pspec->value_type);
  g_object_get_property (child, pspec->name, value);
  g_object_unref (child);
  g_param_spec_unref (pspec);
  return TRUE;
}

/**
 * vok_timeline_element_set_child_properties:
 * @self: a #VOKTimelineElement
 * @first_property_name: the first children property
 * @...: its value, then further name and value pairs, ending with NULL
 *
 * Stops at the first unknown property.
 *
 * A varargs list can't be walked past a value of unknown type: at the first
 * unknown name the rest is left alone.
 */
void
vok_timeline_element_set_child_properties (VOKTimelineElement *self, const gchar *first_property_name, ...)
{
  va_list args;

  g_return_if_fail (VOK_IS_TIMELINE_ELEMENT (self));
  va_start (args, first_property_name);
  for (const gchar *name = first_property_name; name; name = va_arg (args, const gchar *)) {
    GObject *child;
    GParamSpec *pspec;
    gchar *error = NULL;
    GValue value = G_VALUE_INIT;

    if (!vok_timeline_element_lookup_child (self, name, &child, &pspec)) {
      GST_DEBUG_OBJECT (self, "no children property %s, leaving the rest of the list", name);
      break;
    }
    G_VALUE_COLLECT_INIT (&value, pspec->value_type, args, G_VALUE_NOCOPY_CONTENTS, &error);
    if (!error)
      g_object_set_property (child, pspec->name, &value);
    g_value_unset (&value);
    g_object_unref (child);
    g_param_spec_unref (pspec);
    if (error) {
      GST_DEBUG_OBJECT (self, "cannot collect %s: %s", name, error);
      g_free (error);
      break;
    }
  }
  va_end (args);
}

/**
 * vok_timeline_element_get_child_properties:
 * @self: a #VOKTimelineElement
 * @first_property_name: the first children property
 * @...: where to put its value, then further name and location pairs, ending
 *   with NULL
 *
 * Stops at the first unknown property.
 */
void
vok_timeline_element_get_child_properties (VOKTimelineElement *self, const gchar *first_property_name, ...)
{
  va_list args;

  g_return_if_fail (VOK_IS_TIMELINE_ELEMENT (self));
  va_start (args, first_property_name);
  for (const gchar *name = first_property_name; name; name = va_arg (args, const gchar *)) {
    GValue value = G_VALUE_INIT;
    gchar *error = NULL;

    if (!vok_timeline_element_get_child_property (self, name, &value)) {
      GST_DEBUG_OBJECT (self, "no children property %s, leaving the rest of the list", name);
      break;
    }
    G_VALUE_LCOPY (&value, args, 0, &error);
    g_value_unset (&value);
    if (error) {
      GST_DEBUG_OBJECT (self, "cannot copy %s: %s", name, error);
      g_free (error);
      break;
    }
  }
  va_end (args);
}
