/* Internal interface of VOKTrackElement. */
#ifndef VOK_TRACK_ELEMENT_PRIVATE_H
#define VOK_TRACK_ELEMENT_PRIVATE_H

#include "vok-track-element.h"

G_BEGIN_DECLS

/* Copies the element's times, priority and active flag onto its engine
 * object, once it is made. */
void _vok_track_element_mirror (VOKTrackElement *self);
/* Starts fetching what mirroring reads, in three steps some elements
 * apart, each reaching through the one before: 0 the element, 1 its own
 * data, 2 its engine object. */
void _vok_track_element_fetch (VOKTrackElement *self, guint step);

/* The engine object is made once, when first needed, and given the
 * content and the element's times; it stays NULL without the engine.
 * _vok_track_element_make_engine makes it without placing it in a track's
 * composition (vok-track.cpp does that); _vok_track_element_engine gives
 * what was made, without making it. */
gboolean _vok_track_element_has_engine (VOKTrackElement *self);
GstElement *_vok_track_element_make_engine (VOKTrackElement *self);
GstElement *_vok_track_element_engine (VOKTrackElement *self);

/* The element's track, stored by the track taking or releasing it without
 * notification; an element of no kind yet takes its new track's.  TRUE
 * when it took that kind, which the notification then tells too. */
gboolean _vok_track_element_store_track (VOKTrackElement *self, VOKTrack *track);
void _vok_track_element_notify_track (VOKTrackElement *self, gboolean typed);

/* Makes the content and registers its children properties.  An element
 * of a kind set by _vok_track_element_class_make_content_when_read (its
 * content must follow from construct-time settings alone) has it made
 * when its children properties are first read, or its engine object made;
 * any other with the element. */
void _vok_track_element_make_content (VOKTrackElement *self);
void _vok_track_element_class_make_content_when_read (VOKTrackElementClass *klass);
/* Whether the content was made, or is made with the element. */
gboolean _vok_track_element_has_content (VOKTrackElement *self);

/* Core children are the content a clip made from its asset. */
void _vok_track_element_set_core (VOKTrackElement *self, gboolean core);

/* A new element of the same kind and settings, in no track and no clip
 * (floating); its bound properties have control sources of their own with
 * the same points. */
VOKTrackElement *_vok_track_element_copy (VOKTrackElement *self);

/* Cuts each bound curve of the element at @cut, its content time: the
 * element keeps the points before and the value there, @copy (made by
 * _vok_track_element_copy) gets a source of its own with the value there
 * and the points after. */
void _vok_track_element_cut_bindings (VOKTrackElement *self, VOKTrackElement *copy, GstClockTime cut);

/* Binds the property to @source with the values it holds, as a saved
 * project gives them: they count as kept to the content the element plays
 * now.  FALSE for an unknown property or one that cannot be controlled. */
gboolean _vok_track_element_restore_binding (VOKTrackElement *self, GstControlSource *source,
    const gchar *property_name, gboolean absolute);

/* Cuts the bound curves to [@start, @end], the content the element plays,
 * when that stretch is another than the one they were last cut to. */
void _vok_track_element_keep_curves_to (VOKTrackElement *self, GstClockTime start, GstClockTime end);

/* The active flag and the internal-source flag set without notification,
 * for the applier; TRUE when the value changed.  The engine object follows
 * with _vok_track_element_mirror. */
gboolean _vok_track_element_store_active (VOKTrackElement *self, gboolean active);
void _vok_track_element_notify_active (VOKTrackElement *self);
void _vok_track_element_store_internal_source (VOKTrackElement *self, gboolean internal);

/* Keeps @element's own properties out of the children properties of the
 * track element whose content holds it (a decoder's settings belong to the
 * element, not to its users). */
void _vok_track_element_hide_properties (GstElement *element);

G_END_DECLS

#endif /* VOK_TRACK_ELEMENT_PRIVATE_H */
