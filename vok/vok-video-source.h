/* vok: a source of video. */
#ifndef VOK_VIDEO_SOURCE_H
#define VOK_VIDEO_SOURCE_H

#include <vok/vok-source.h>

/* Declares the abstract base of video sources, whose class sends their content through a frame
   positioner. */
G_BEGIN_DECLS

#define VOK_TYPE_VIDEO_SOURCE (vok_video_source_get_type ())
G_DECLARE_DERIVABLE_TYPE (VOKVideoSource, vok_video_source, VOK, VIDEO_SOURCE, VOKSource)

struct _VOKVideoSourceClass {
  VOKSourceClass parent_class;

  /* Spare slots allow new virtual methods without changing the class size. */
  gpointer _vok_reserved[8];
};

G_END_DECLS

#endif /* VOK_VIDEO_SOURCE_H */
