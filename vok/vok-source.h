/* vok: a track element that produces media. */
#ifndef VOK_SOURCE_H
#define VOK_SOURCE_H

#include <vok/vok-track-element.h>

G_BEGIN_DECLS

#define VOK_TYPE_SOURCE (vok_source_get_type ())
G_DECLARE_DERIVABLE_TYPE (VOKSource, vok_source, VOK, SOURCE, VOKTrackElement)

struct _VOKSourceClass {
  VOKTrackElementClass parent_class;

  gpointer _vok_reserved[8];
};

G_END_DECLS

#endif /* VOK_SOURCE_H */
