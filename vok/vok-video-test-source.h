/* vok: the video core child of a test clip. */
#ifndef VOK_VIDEO_TEST_SOURCE_H
#define VOK_VIDEO_TEST_SOURCE_H

#include <vok/vok-video-source.h>
#include <vok/vok-test-clip.h>

/* Declares the test picture source, derivable like its base, with its pattern kept as a children
   property of the content. */
G_BEGIN_DECLS

#define VOK_TYPE_VIDEO_TEST_SOURCE (vok_video_test_source_get_type ())
G_DECLARE_DERIVABLE_TYPE (VOKVideoTestSource, vok_video_test_source, VOK, VIDEO_TEST_SOURCE, VOKVideoSource)

struct _VOKVideoTestSourceClass {
  VOKVideoSourceClass parent_class;

  gpointer _vok_reserved[8];
};

/* Writes the content's "pattern" property, unlike the private start_with, which only stores the
   value while no content exists. */
void vok_video_test_source_set_pattern (VOKVideoTestSource *self, VOKVideoTestPattern pattern);
VOKVideoTestPattern vok_video_test_source_get_pattern (VOKVideoTestSource *self);

G_END_DECLS

#endif /* VOK_VIDEO_TEST_SOURCE_H */
