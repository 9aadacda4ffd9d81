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

/* Removes the bin's @pad and releases the mixer pad behind it. */
void _vok_mixer_bin_release_pad (GstElement *bin, GstElement *mixer, GstPad *pad);

G_END_DECLS

#endif /* VOK_MIXER_BIN_PRIVATE_H */
