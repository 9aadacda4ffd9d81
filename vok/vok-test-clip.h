/* vok: a clip of generated test video and audio. */
#ifndef VOK_TEST_CLIP_H
#define VOK_TEST_CLIP_H

#include <vok/vok-source-clip.h>

G_BEGIN_DECLS

#define VOK_TYPE_TEST_CLIP (vok_test_clip_get_type ())
G_DECLARE_DERIVABLE_TYPE (VOKTestClip, vok_test_clip, VOK, TEST_CLIP, VOKSourceClip)

struct _VOKTestClipClass {
  VOKSourceClipClass parent_class;

  gpointer _vok_reserved[8];
};

VOKTestClip *vok_test_clip_new (void);

G_END_DECLS

#endif /* VOK_TEST_CLIP_H */
