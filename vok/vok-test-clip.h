/* vok: a clip of generated test video and audio. */
#ifndef VOK_TEST_CLIP_H
#define VOK_TEST_CLIP_H

#include <vok/vok-source-clip.h>

/* Keeps picture, tone and mute on the clip and copies them to its video and audio children, so
   those made later start alike. A picture or tone changed on a child's test source goes through
   the same setters as a caller's change: store, update the children, notify. */
G_BEGIN_DECLS

/**
 * VOKVideoTestPattern:
 * The picture of a test clip; the values and names are those of
 * videotestsrc's "pattern".
 */
typedef enum {
  /* A pattern read from a child is cast to this type unmapped, so the numbers must stay equal to
     the element's. */
  VOK_VIDEO_TEST_PATTERN_SMPTE = 0,
  VOK_VIDEO_TEST_PATTERN_SNOW = 1,
  VOK_VIDEO_TEST_PATTERN_BLACK = 2,
  VOK_VIDEO_TEST_PATTERN_WHITE = 3,
  VOK_VIDEO_TEST_PATTERN_RED = 4,
  VOK_VIDEO_TEST_PATTERN_GREEN = 5,
  VOK_VIDEO_TEST_PATTERN_BLUE = 6,
  VOK_VIDEO_TEST_PATTERN_CHECKERS1 = 7,
  VOK_VIDEO_TEST_PATTERN_CHECKERS2 = 8,
  VOK_VIDEO_TEST_PATTERN_CHECKERS4 = 9,
  VOK_VIDEO_TEST_PATTERN_CHECKERS8 = 10,
  VOK_VIDEO_TEST_PATTERN_CIRCULAR = 11,
  VOK_VIDEO_TEST_PATTERN_BLINK = 12,
  VOK_VIDEO_TEST_PATTERN_SMPTE75 = 13,
  VOK_VIDEO_TEST_PATTERN_ZONE_PLATE = 14,
  VOK_VIDEO_TEST_PATTERN_GAMUT = 15,
  VOK_VIDEO_TEST_PATTERN_CHROMA_ZONE_PLATE = 16,
  VOK_VIDEO_TEST_PATTERN_SOLID = 17,
  VOK_VIDEO_TEST_PATTERN_BALL = 18,
  VOK_VIDEO_TEST_PATTERN_SMPTE100 = 19,
  VOK_VIDEO_TEST_PATTERN_BAR = 20,
  VOK_VIDEO_TEST_PATTERN_PINWHEEL = 21,
  VOK_VIDEO_TEST_PATTERN_SPOKES = 22,
  VOK_VIDEO_TEST_PATTERN_GRADIENT = 23,
  VOK_VIDEO_TEST_PATTERN_COLORS = 24,
  VOK_VIDEO_TEST_PATTERN_SMPTE_RP_219 = 25,
} VOKVideoTestPattern;

#define VOK_TYPE_VIDEO_TEST_PATTERN (vok_video_test_pattern_get_type ())
GType vok_video_test_pattern_get_type (void);

#define VOK_TYPE_TEST_CLIP (vok_test_clip_get_type ())
G_DECLARE_DERIVABLE_TYPE (VOKTestClip, vok_test_clip, VOK, TEST_CLIP, VOKSourceClip)

struct _VOKTestClipClass {
  VOKSourceClipClass parent_class;

  gpointer _vok_reserved[8];
};

VOKTestClip *vok_test_clip_new (void);
/* "red" gives a clip whose vpattern is 4; an unknown name gives NULL. */
VOKTestClip *vok_test_clip_new_for_nick (const gchar *nick);

/* An equal value returns at once, which ends the echo when children report the value just given to
   them. */
void vok_test_clip_set_vpattern (VOKTestClip *self, VOKVideoTestPattern vpattern);
VOKVideoTestPattern vok_test_clip_get_vpattern (VOKTestClip *self);
void vok_test_clip_set_frequency (VOKTestClip *self, gdouble freq);
gdouble vok_test_clip_get_frequency (VOKTestClip *self);
void vok_test_clip_set_volume (VOKTestClip *self, gdouble volume);
gdouble vok_test_clip_get_volume (VOKTestClip *self);
/* Any nonzero value is stored as TRUE, so 2 after 1 changes nothing. */
void vok_test_clip_set_mute (VOKTestClip *self, gboolean mute);
gboolean vok_test_clip_is_muted (VOKTestClip *self);

G_END_DECLS

#endif /* VOK_TEST_CLIP_H */
