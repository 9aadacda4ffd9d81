/* Internal: what every source puts behind its content. */
#ifndef VOK_SOURCE_PRIVATE_H
#define VOK_SOURCE_PRIVATE_H

#include <gst/gst.h>

G_BEGIN_DECLS

/* A new bin of @content (sunk) followed by @tail (sunk), an element with a
 * "sink" and a "src", with a ghost "src"; @content's source pad may be a
 * sometimes pad, and then the bin adds its "src" once that pad is linked
 * and removes it with the pad. */
GstElement *_vok_source_wrap (GstElement *content, GstElement *tail);

G_END_DECLS

#endif /* VOK_SOURCE_PRIVATE_H */
