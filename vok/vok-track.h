/* vok: one output stream of a timeline, a bin around an engine composition. */
#ifndef VOK_TRACK_H
#define VOK_TRACK_H

#include <gst/gst.h>
#include <vok/vok-types.h>
#include <vok/vok-track-element.h>

/* Declares a derivable GstBin subclass, so a track can sit in a pipeline like other elements, with
   C functions to edit its elements, caps and mixing. */
G_BEGIN_DECLS

#define VOK_TYPE_TRACK (vok_track_get_type ())
G_DECLARE_DERIVABLE_TYPE (VOKTrack, vok_track, VOK, TRACK, GstBin)

struct _VOKTrackClass {
  GstBinClass parent_class;

  /* Spare slots: a new virtual method can take one without changing the struct's size, so
     subclasses already compiled keep their layout. */
  gpointer _vok_reserved[8];
};

/* Takes over @caps. */
VOKTrack *vok_track_new (VOKTrackType type, GstCaps *caps);

gboolean vok_track_add_element (VOKTrack *track, VOKTrackElement *object);
/* Unlike the plain form, this one gives the caller a GError to learn the reason from. */
gboolean vok_track_add_element_full (VOKTrack *track, VOKTrackElement *object, GError **error);
gboolean vok_track_remove_element (VOKTrack *track, VOKTrackElement *object);
gboolean vok_track_remove_element_full (VOKTrack *track, VOKTrackElement *object, GError **error);
GList *vok_track_get_elements (VOKTrack *track);

VOKTimeline *vok_track_get_timeline (VOKTrack *track);
VOKTrackType vok_track_get_track_type (VOKTrack *track);
/* The result is const: callers must not modify these caps. */
const GstCaps *vok_track_get_caps (VOKTrack *track);
void vok_track_set_restriction_caps (VOKTrack *track, const GstCaps *caps);
void vok_track_update_restriction_caps (VOKTrack *track, const GstCaps *caps);
gboolean vok_track_commit (VOKTrack *track);
void vok_track_set_mixing (VOKTrack *track, gboolean mixing);
gboolean vok_track_get_mixing (VOKTrack *track);

G_END_DECLS

#endif /* VOK_TRACK_H */
