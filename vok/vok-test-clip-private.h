/* Internal interface of VOKTestClip. */
#ifndef VOK_TEST_CLIP_PRIVATE_H
#define VOK_TEST_CLIP_PRIVATE_H

#include "vok-test-clip.h"

G_BEGIN_DECLS

/* The clip's video children, made from now on, draw the running time: the
 * content of the "time-overlay" source clip asset. */
void _vok_test_clip_set_time_overlay (VOKTestClip *self);

G_END_DECLS

#endif /* VOK_TEST_CLIP_PRIVATE_H */
