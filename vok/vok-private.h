/* Internal declarations shared by the library's sources; never installed. */
#ifndef VOK_PRIVATE_H
#define VOK_PRIVATE_H

#include <gst/gst.h>

G_BEGIN_DECLS

/* The library-wide category; each source file also has one of its own. */
GST_DEBUG_CATEGORY_EXTERN (_vok_debug);

G_END_DECLS

#endif /* VOK_PRIVATE_H */
