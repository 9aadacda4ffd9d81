/* Internal interface of VOKVideoTestSource. */
#ifndef VOK_VIDEO_TEST_SOURCE_PRIVATE_H
#define VOK_VIDEO_TEST_SOURCE_PRIVATE_H

#include "vok-video-test-source.h"

G_BEGIN_DECLS

/* The picture of a new source, before anything has read it: its content,
 * made when first needed, starts with it.  A source whose content exists
 * has it set as a children property. */
void _vok_video_test_source_start_with (VOKVideoTestSource *self, VOKVideoTestPattern pattern);

G_END_DECLS

#endif /* VOK_VIDEO_TEST_SOURCE_PRIVATE_H */
