/* Children properties: properties of objects inside a timeline element
 * that the element exposes as its own.
 *
 * Each element keeps a registry of (GParamSpec, owning object) pairs
 * in the order added; the same GParamSpec may come several times, with
 * different owners.  The element holds a reference to each owner but
 * itself (an element may expose a property of its own) and re-emits the
 * owner's notifications as its "deep-notify".  A clip mirrors
 * the registries of its children.
 *
 * A registry may be filled when it is first read: a track element may make
 * its content only then (vok-track-element.cpp), and a clip takes in such a
 * child's entries only once its own are read, in the order its children
 * came.  Until then nothing can see the entries: every reader goes through
 * _vok_timeline_element_children_properties, which fills them first. */
#ifndef VOK_CHILDREN_PROPERTIES_PRIVATE_H
#define VOK_CHILDREN_PROPERTIES_PRIVATE_H

#include "vok-timeline-element.h"

#include <vector>

/* The owner's "notify" is relayed as "deep-notify" by one handler per
 * owner and element, found by its function and data. */
struct VOKChildProperty {
  GParamSpec *pspec; /* owned */
  GObject *owner;    /* the object having the property; owned unless it is the element itself */
};

/* One element's registry, owned by the element.  Entries are held by
 * value: an engine element exposes dozens, and each clip holds them twice
 * (its children's and its own mirror). */
using VOKChildProperties = std::vector<VOKChildProperty>;

/* What an element holds for its registry. */
struct VOKChildRegistry {
  VOKChildProperties entries;
  std::vector<VOKTimelineElement *> unmirrored; /* a clip's children to take in once read, oldest first; not owned */
  gboolean unfilled = FALSE;                    /* a track element whose content is made once read */
};

/* Installed by VOKTimelineElement's class. */
void _vok_children_properties_install_signals (GObjectClass *klass);

/* Drops every entry without signals, at the element's end. */
void _vok_children_properties_clear (VOKTimelineElement *self);

/* The element's storage (defined with the element's private data). */
VOKChildRegistry &_vok_timeline_element_child_registry (VOKTimelineElement *self);
/* The element's entries, filled first when they are not yet. */
VOKChildProperties &_vok_timeline_element_children_properties (VOKTimelineElement *self);
/* The track element's entries are its content's, made when first read. */
void _vok_children_properties_fill_when_read (VOKTimelineElement *self);

/* The registry-backed implementations of the class's lookup_child and
 * list_children_properties. */
gboolean _vok_children_properties_lookup (VOKTimelineElement *self, const gchar *prop_name, GObject **child,
    GParamSpec **pspec);
GParamSpec **_vok_children_properties_list (VOKTimelineElement *self, guint *n_properties);

/* Adds or removes the entry (@pspec, @owner); FALSE when it is already
 * there or missing.  Emits "child-property-added" / "-removed". */
gboolean _vok_children_properties_add (VOKTimelineElement *self, GParamSpec *pspec, GObject *owner);
gboolean _vok_children_properties_remove (VOKTimelineElement *self, GParamSpec *pspec, GObject *owner);
/* Adds (@pspec, @owner) for each of @pspecs not there yet, in order,
 * without signals: content is registered as it is made, unseen. */
void _vok_children_properties_add_all (VOKTimelineElement *self, const std::vector<GParamSpec *> &pspecs,
    GObject *owner);

/* Gives back the room a registry grew into, once it is filled. */
void _vok_children_properties_trim (VOKTimelineElement *self);

/* A clip taking in or letting go of every children property of @child. */
void _vok_children_properties_mirror (VOKTimelineElement *clip, VOKTimelineElement *child);
void _vok_children_properties_unmirror (VOKTimelineElement *clip, VOKTimelineElement *child);

/* Gives @copy's entries the values of the matching entries of @original
 * (same GParamSpec at the same place). */
void _vok_children_properties_copy_values (VOKTimelineElement *original, VOKTimelineElement *copy);

#endif /* VOK_CHILDREN_PROPERTIES_PRIVATE_H */
