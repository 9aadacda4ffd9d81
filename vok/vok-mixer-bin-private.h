/* Internal: the pad plumbing shared by the library's mixing bins.
 *
 * A mixing bin wraps one aggregator: its src pad is a ghost of the
 * aggregator's, and each request pad of the bin is a ghost of a request pad
 * of the aggregator.  The bin keeps a reference to the aggregator of its own,
 * so that pads released while the bin is disposed (after its children left)
 * still find it.
 */
#ifndef VOK_MIXER_BIN_PRIVATE_H
#define VOK_MIXER_BIN_PRIVATE_H

#include <gst/gst.h>

G_BEGIN_DECLS

/* Adds @mixer (sinking it) to @bin and returns the bin's new "src" ghost pad. */
GstPad *_vok_mixer_bin_add_mixer (GstBin *bin, GstElement *mixer);

/* Requests a sink pad of @mixer and exposes it on @bin through @templ;
 * returns the bin's pad (owned by the bin) or NULL. */
GstPad *_vok_mixer_bin_request_pad (GstElement *bin, GstElement *mixer, GstPadTemplate *templ);

/* What a mixing bin offers upstream of its @input, before any query's
 * filter; a new reference. */
typedef GstCaps *(*VOKMixerInputCaps) (GstElement *bin, GstPad *input);

/* Answers every caps query reaching the bin's @input with what
 * @input_caps gives, intersected with the query's filter. */
void _vok_mixer_bin_answer_caps_queries (GstElement *bin, GstPad *input, VOKMixerInputCaps input_caps);

/* Removes the bin's @pad and releases the mixer pad behind it. */
void _vok_mixer_bin_release_pad (GstElement *bin, GstElement *mixer, GstPad *pad);

/* Places the compositor input @pad at @x, @y with the size @width x
 * @height, each rounded to pixels; a size of 0 fills the compositor's
 * output (before that is known, the frame keeps its own). */
void _vok_compositor_pad_place (GstElement *compositor, GstPad *pad, gdouble x, gdouble y, gdouble width,
    gdouble height);

/* The engine object that holds @object: @object itself or its nearest
 * ancestor with an unsigned "priority".  Takes the reference passed in;
 * returns a reference or NULL. */
GstObject *_vok_engine_object_around (GstObject *object);

/* The engine object whose output reaches the mixing bin's @input, found
 * upstream through ghost pads; a new reference or NULL. */
GstObject *_vok_mixer_bin_feeding_object (GstPad *input);

/* The engine's priority of @object (smaller lies above). */
guint _vok_engine_priority (GstObject *object);

/* The time inside the engine object @object at the composition's @time:
 * from its in-point at its start (and before). */
GstClockTime _vok_engine_internal_time (GstElement *object, GstClockTime time);
/* Its inverse: the composition's time at @time inside @object, from its
 * start at its in-point (and before). */
GstClockTime _vok_engine_composition_time (GstElement *object, GstClockTime time);

/* The compositor stacking order of what plays at @priority: higher on top. */
gint _vok_stacking_order (guint priority);

G_END_DECLS

#endif /* VOK_MIXER_BIN_PRIVATE_H */
