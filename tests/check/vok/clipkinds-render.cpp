/* What titles, text overlays, wipes and placed media look like: each timeline is paused
 * at one position in a vok pipeline and the pixels of its thumbnail are
 * checked. */
#include "pictures.h"

#include <initializer_list>

#define WIDTH 320
#define HEIGHT 240

typedef struct {
  guint8 r, g, b;
} Rgb;

static const Rgb black = {0, 0, 0};
static const Rgb white = {255, 255, 255};
static const Rgb red = {255, 0, 0};
static const Rgb blue = {0, 0, 255};

static gboolean
near (const Rgb &a, const Rgb &b)
{
  return ABS (a.r - b.r) <= 16 && ABS (a.g - b.g) <= 16 && ABS (a.b - b.b) <= 16;
}

static Rgb
pixel (const Picture *picture, gint x, gint y)
{
  const guint8 *p = picture->map.data + y * picture->stride + 3 * x;
  return {p[0], p[1], p[2]};
}

/* How many pixels of the box [x0, x1) x [y0, y1) are near @colour. */
static gint
count_near (const Picture *picture, gint x0, gint y0, gint x1, gint y1, const Rgb &colour)
{
  gint n = 0;
  for (gint y = y0; y < y1; y++)
    for (gint x = x0; x < x1; x++)
      n += near (pixel (picture, x, y), colour);
  return n;
}

/* The frame @timeline shows at @position, scaled to a WIDTH x HEIGHT RGB picture;
 * with @restart the pipeline is stopped and paused again first.  The
 * pipeline is gone afterwards, the timeline with it. */
static Picture
grab (VOKTimeline *timeline, GstClockTime position, gboolean restart = FALSE)
{
  fail_unless (vok_timeline_commit (timeline));

  VOKPipeline *pipeline = vok_test_create_pipeline (timeline);
  GstElement *element = GST_ELEMENT (pipeline);
  fail_if (gst_element_set_state (element, GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE);
  run_until_async_done (element);
  if (restart) {
    ASSERT_SET_STATE (element, GST_STATE_READY, GST_STATE_CHANGE_SUCCESS);
    fail_if (gst_element_set_state (element, GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE);
    run_until_async_done (element);
  }
  if (position) {
    fail_unless (gst_element_seek_simple (element, GST_FORMAT_TIME,
        (GstSeekFlags) (GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE), position));
    run_until_async_done (element);
  }

  Picture picture = take_picture (pipeline, WIDTH, HEIGHT);

  ASSERT_SET_STATE (element, GST_STATE_NULL, GST_STATE_CHANGE_SUCCESS);
  gst_object_unref (pipeline);
  return picture;
}

static VOKClip *
add_pattern (VOKLayer *layer, GstClockTime start, GstClockTime duration, VOKVideoTestPattern pattern)
{
  VOKTestClip *clip = vok_test_clip_new ();
  vok_test_clip_set_vpattern (clip, pattern);
  g_object_set (clip, "start", start, "duration", duration, NULL);
  fail_unless (vok_layer_add_clip (layer, VOK_CLIP (clip)));
  return VOK_CLIP (clip);
}

/* A big white block of text in the picture's top-left quarter; it is not
 * markup, so it is drawn as written. */
/* A timeline of one video track at 160x120, 30 frames a second. */
static VOKTimeline *
small_video_timeline (void)
{
  VOKTimeline *timeline = vok_timeline_new ();
  VOKTrack *track = VOK_TRACK (vok_video_track_new ());
  GstCaps *caps = gst_caps_from_string ("video/x-raw, width=160, height=120, framerate=30/1");

  vok_track_set_restriction_caps (track, caps);
  gst_caps_unref (caps);
  fail_unless (vok_timeline_add_track (timeline, track));
  return timeline;
}

static void
set_text (GObject *clip)
{
  g_object_set (clip, "text", "M<M&", "font-desc", "sans bold 40", "color", 0xffffffff, "halignment",
      VOK_TEXT_HALIGN_LEFT, "valignment", VOK_TEXT_VALIGN_TOP, NULL);
}

/* The text covers part of the top-left quarter (a twenty-fifth of it
 * white at least: the track's I420 output blurs the glyphs' edges); the
 * bottom half shows @background only. */
static void
require_text_over (const Picture *picture, const Rgb &background)
{
  gint text = count_near (picture, 0, 0, WIDTH / 2, HEIGHT / 2, white);
  gint area = WIDTH / 2 * HEIGHT / 2;
  fail_unless (text > area / 40, "only %d of %d pixels of the text's corner are white", text, area);
  gint plain = count_near (picture, 0, HEIGHT / 2, WIDTH, HEIGHT, background);
  fail_unless_equals_int (plain, WIDTH * HEIGHT / 2);
}

/* A title: white text on its black background, and with a transparent
 * background over a red clip in the layer below. */
GST_START_TEST (test_title_pixels)
{
  const struct {
    guint32 background;
    gboolean over_red;
    Rgb seen;
  } cases[] = {
      {0xff000000, FALSE, black},
      {0x00000000, TRUE, red},
  };

  vok_init ();
  for (const auto &c : cases) {
    VOKTimeline *timeline = vok_timeline_new ();
    fail_unless (vok_timeline_add_track (timeline, VOK_TRACK (vok_video_track_new ())));
    VOKLayer *top = vok_timeline_append_layer (timeline);
    VOKLayer *below = vok_timeline_append_layer (timeline);
    if (c.over_red)
      add_pattern (below, 0, GST_SECOND, VOK_VIDEO_TEST_PATTERN_RED);

    VOKTitleClip *title = vok_title_clip_new ();
    set_text (G_OBJECT (title));
    g_object_set (title, "duration", (guint64) GST_SECOND, "background", c.background, NULL);
    fail_unless (vok_layer_add_clip (top, VOK_CLIP (title)));

    Picture picture = grab (timeline, 0);
    require_text_over (&picture, c.seen);
    release_picture (&picture);
  }
  vok_deinit ();
}
GST_END_TEST;

/* A text overlay draws its text over the layers below; without its text
 * the same frame is the plain pattern. */
GST_START_TEST (test_text_overlay_pixels)
{
  vok_init ();
  for (bool with_text : {false, true}) {
    VOKTimeline *timeline = vok_timeline_new ();
    fail_unless (vok_timeline_add_track (timeline, VOK_TRACK (vok_video_track_new ())));
    VOKLayer *top = vok_timeline_append_layer (timeline);
    VOKLayer *below = vok_timeline_append_layer (timeline);
    add_pattern (below, 0, GST_SECOND, VOK_VIDEO_TEST_PATTERN_BLUE);

    VOKTextOverlayClip *overlay = vok_text_overlay_clip_new ();
    if (with_text)
      set_text (G_OBJECT (overlay));
    g_object_set (overlay, "duration", (guint64) GST_SECOND, NULL);
    fail_unless (vok_layer_add_clip (top, VOK_CLIP (overlay)));

    Picture picture = grab (timeline, GST_SECOND / 2);
    if (with_text)
      require_text_over (&picture, blue);
    else
      fail_unless_equals_int (count_near (&picture, 0, 0, WIDTH, HEIGHT, blue), WIDTH * HEIGHT);
    release_picture (&picture);
  }
  vok_deinit ();
}
GST_END_TEST;

/* Over nothing, a text overlay draws on the track's black. */
GST_START_TEST (test_text_overlay_alone)
{
  vok_init ();
  VOKTimeline *timeline = vok_timeline_new ();
  fail_unless (vok_timeline_add_track (timeline, VOK_TRACK (vok_video_track_new ())));
  VOKTextOverlayClip *overlay = vok_text_overlay_clip_new ();
  set_text (G_OBJECT (overlay));
  g_object_set (overlay, "duration", (guint64) GST_SECOND, NULL);
  fail_unless (vok_layer_add_clip (vok_timeline_append_layer (timeline), VOK_CLIP (overlay)));

  Picture picture = grab (timeline, 0);
  require_text_over (&picture, black);
  release_picture (&picture);
  vok_deinit ();
}
GST_END_TEST;

/* A left-to-right bar wipe from red to blue: a quarter, half and three
 * quarters through, the incoming blue fills the picture up to that share of
 * its width and the outgoing red the rest. */
GST_START_TEST (test_wipe_pixels)
{
  vok_init ();
  for (gint quarters = 1; quarters <= 3; quarters++) {
    VOKTimeline *timeline = vok_timeline_new ();
    vok_timeline_set_auto_transition (timeline, TRUE);
    fail_unless (vok_timeline_add_track (timeline, VOK_TRACK (vok_video_track_new ())));
    VOKLayer *layer = vok_timeline_append_layer (timeline);
    add_pattern (layer, 0, 2 * GST_SECOND, VOK_VIDEO_TEST_PATTERN_RED);
    add_pattern (layer, GST_SECOND, 2 * GST_SECOND, VOK_VIDEO_TEST_PATTERN_BLUE);

    GList *clips = vok_layer_get_clips (layer);
    VOKTransitionClip *transition = NULL;
    for (GList *l = clips; l; l = l->next)
      if (VOK_IS_TRANSITION_CLIP (l->data))
        transition = VOK_TRANSITION_CLIP (l->data);
    fail_unless (transition != NULL);
    g_object_set (transition, "vtype", VOK_VIDEO_STANDARD_TRANSITION_TYPE_BAR_WIPE_LR, NULL);
    g_list_free_full (clips, gst_object_unref);

    Picture picture = grab (timeline, GST_SECOND + quarters * GST_SECOND / 4);
    const gint edge = quarters * WIDTH / 4;
    const gint margin = WIDTH / 16; /* the edge moves during a frame */
    gint incoming = count_near (&picture, 0, 0, edge - margin, HEIGHT, blue);
    gint outgoing = count_near (&picture, edge + margin, 0, WIDTH, HEIGHT, red);
    fail_unless_equals_int (incoming, (edge - margin) * HEIGHT);
    fail_unless_equals_int (outgoing, (WIDTH - edge - margin) * HEIGHT);
    release_picture (&picture);
  }
  vok_deinit ();
}
GST_END_TEST;

/* A clip fading in over a blue clip below, its opacity bound from 0 to 1
 * over its first second: seeking between two frames shows the opacity of
 * the seek position, not that of the frame shown before. */
GST_START_TEST (test_fade_after_seek)
{
  vok_init ();
  VOKTimeline *timeline = vok_timeline_new ();
  fail_unless (vok_timeline_add_track (timeline, VOK_TRACK (vok_video_track_new ())));
  VOKLayer *top = vok_timeline_append_layer (timeline);
  VOKClip *red_clip = add_pattern (top, 0, 2 * GST_SECOND, VOK_VIDEO_TEST_PATTERN_RED);
  add_pattern (vok_timeline_append_layer (timeline), 0, 2 * GST_SECOND, VOK_VIDEO_TEST_PATTERN_BLUE);

  VOKTrackElement *source = vok_clip_find_track_element (red_clip, NULL, VOK_TYPE_VIDEO_TEST_SOURCE);
  GstControlSource *curve = gst_interpolation_control_source_new ();
  g_object_set (curve, "mode", GST_INTERPOLATION_MODE_LINEAR, NULL);
  gst_timed_value_control_source_set (GST_TIMED_VALUE_CONTROL_SOURCE (curve), 0, 0.0);
  gst_timed_value_control_source_set (GST_TIMED_VALUE_CONTROL_SOURCE (curve), GST_SECOND, 1.0);
  fail_unless (vok_track_element_set_control_source (source, curve, "alpha", "direct"));
  gst_object_unref (curve);
  gst_object_unref (source);

  /* Halfway between the frames at 0.5 s and 0.533 s. */
  Picture picture = grab (timeline, GST_SECOND / 2 + GST_SECOND / 60);
  Rgb mixed = pixel (&picture, WIDTH / 2, HEIGHT / 2);
  fail_unless (mixed.r > 100 && mixed.r < 160 && mixed.b > 100 && mixed.b < 160, "half-faded red over blue is %u/%u/%u",
      mixed.r, mixed.g, mixed.b);
  release_picture (&picture);
  vok_deinit ();
}
GST_END_TEST;

/* The test media's picture is the SMPTE pattern, whose leftmost bar is
 * white: a URI clip's "posx" moves that bar right and leaves the track's
 * black background on its left, also once the decoder has been stopped and
 * has brought its stream out again. */
GST_START_TEST (test_uri_clip_posx)
{
  static const struct {
    gint posx;
    gboolean restart;
    GstClockTime position;
  } cases[] = {{0, FALSE, 0}, {WIDTH / 2, FALSE, 0}, {WIDTH / 4, TRUE, GST_SECOND / 4}};
  const gint bar_width = WIDTH / 7;

  vok_init ();
  gchar *uri = vok_test_get_audio_video_uri ();
  for (const auto &c : cases) {
    VOKTimeline *timeline = vok_timeline_new ();
    fail_unless (vok_timeline_add_track (timeline, VOK_TRACK (vok_video_track_new ())));
    VOKLayer *layer = vok_timeline_append_layer (timeline);
    VOKUriClipAsset *asset = vok_uri_clip_asset_request_sync (uri, NULL);
    fail_unless (asset != NULL);
    VOKClip *clip = vok_layer_add_asset (layer, VOK_ASSET (asset), 0, 0, GST_SECOND / 2, VOK_TRACK_TYPE_UNKNOWN);
    fail_unless (clip != NULL);
    gst_object_unref (asset);
    VOKTrackElement *source = vok_clip_find_track_element (clip, NULL, VOK_TYPE_VIDEO_URI_SOURCE);
    fail_unless (source != NULL);
    vok_timeline_element_set_child_properties (VOK_TIMELINE_ELEMENT (source), "posx", c.posx, NULL);
    gst_object_unref (source);

    Picture picture = grab (timeline, c.position, c.restart);
    const gint rows = HEIGHT / 2; /* inside the bars */
    gint background = count_near (&picture, 0, 0, c.posx, rows, black);
    fail_unless_equals_int (background, c.posx * rows);
    const gint margin = 4; /* scaling blurs the bar's edges */
    gint shown = count_near (&picture, c.posx + margin, 0, c.posx + bar_width - margin, rows, white);
    fail_unless_equals_int (shown, (bar_width - 2 * margin) * rows);
    release_picture (&picture);
  }
  g_free (uri);
  vok_deinit ();
}
GST_END_TEST;

/* A half-transparent red clip over a blue one: a track that mixes blends
 * them, one that does not shows the red clip alone, also when its mixing
 * was turned off and on again. */
GST_START_TEST (test_mixing_pixels)
{
  static const struct {
    std::initializer_list<gboolean> mixing; /* the settings, in order */
    gboolean blended;
  } cases[] = {{{}, TRUE}, {{FALSE}, FALSE}, {{FALSE, TRUE}, TRUE}, {{TRUE, FALSE, FALSE}, FALSE}};

  vok_init ();
  for (const auto &c : cases) {
    VOKTimeline *timeline = vok_timeline_new ();
    VOKTrack *track = VOK_TRACK (vok_video_track_new ());
    fail_unless (vok_timeline_add_track (timeline, track));
    VOKClip *red_clip = add_pattern (vok_timeline_append_layer (timeline), 0, GST_SECOND, VOK_VIDEO_TEST_PATTERN_RED);
    add_pattern (vok_timeline_append_layer (timeline), 0, GST_SECOND, VOK_VIDEO_TEST_PATTERN_BLUE);
    VOKTrackElement *source = vok_clip_find_track_element (red_clip, NULL, VOK_TYPE_VIDEO_TEST_SOURCE);
    vok_timeline_element_set_child_properties (VOK_TIMELINE_ELEMENT (source), "alpha", 0.5, NULL);
    gst_object_unref (source);
    for (gboolean mixing : c.mixing)
      vok_track_set_mixing (track, mixing);
    gboolean mixing = TRUE;
    g_object_get (track, "mixing", &mixing, NULL);
    fail_unless_equals_int (mixing, c.blended);

    Picture picture = grab (timeline, GST_SECOND / 2);
    Rgb seen = pixel (&picture, WIDTH / 2, HEIGHT / 2);
    if (c.blended)
      fail_unless (seen.r > 100 && seen.r < 160 && seen.b > 100 && seen.b < 160,
          "half-transparent red over blue is %u/%u/%u", seen.r, seen.g, seen.b);
    else
      fail_unless_equals_int (count_near (&picture, 0, 0, WIDTH, HEIGHT, red), WIDTH * HEIGHT);
    release_picture (&picture);
  }
  vok_deinit ();
}
GST_END_TEST;

/* The test media's SMPTE bars under a crossfade and a wipe of the media into
 * itself, on a track half the media's size: the bars are scaled to the
 * track as they are outside the transition, not cut to their top-left
 * quarter. */
GST_START_TEST (test_media_scaled_under_transition)
{
  static const VOKVideoStandardTransitionType blends[] = {VOK_VIDEO_STANDARD_TRANSITION_TYPE_CROSSFADE,
      VOK_VIDEO_STANDARD_TRANSITION_TYPE_BAR_WIPE_LR};
  const gint bar_width = WIDTH / 7;

  vok_init ();
  gchar *uri = vok_test_get_audio_video_uri ();
  for (VOKVideoStandardTransitionType blend : blends) {
    Rgb bars[2][7];
    for (gint in_transition = 0; in_transition < 2; in_transition++) {
      VOKTimeline *timeline = small_video_timeline ();
      VOKLayer *layer = vok_timeline_append_layer (timeline);
      vok_layer_set_auto_transition (layer, TRUE);
      VOKUriClipAsset *asset = vok_uri_clip_asset_request_sync (uri, NULL);
      fail_unless (asset != NULL);
      for (GstClockTime start : {(GstClockTime) 0, (GstClockTime) (GST_SECOND / 4)})
        fail_unless (
            vok_layer_add_asset (layer, VOK_ASSET (asset), start, 0, GST_SECOND / 2, VOK_TRACK_TYPE_UNKNOWN) != NULL);
      gst_object_unref (asset);
      GList *clips = vok_layer_get_clips (layer);
      for (GList *l = clips; l; l = l->next)
        if (VOK_IS_TRANSITION_CLIP (l->data))
          g_object_set (l->data, "vtype", blend, NULL);
      g_list_free_full (clips, gst_object_unref);

      Picture picture = grab (timeline, in_transition ? 3 * GST_SECOND / 8 : GST_SECOND / 10);
      for (gint bar = 0; bar < 7; bar++)
        bars[in_transition][bar] = pixel (&picture, bar * bar_width + bar_width / 2, HEIGHT / 4);
      release_picture (&picture);
    }
    for (gint bar = 0; bar < 7; bar++) {
      const Rgb &alone = bars[0][bar], &blended = bars[1][bar];
      fail_unless (near (alone, blended), "bar %d is %d,%d,%d under the %s, %d,%d,%d outside it", bar, blended.r,
          blended.g, blended.b, blend == VOK_VIDEO_STANDARD_TRANSITION_TYPE_CROSSFADE ? "crossfade" : "wipe", alone.r,
          alone.g, alone.b);
    }
  }
  g_free (uri);
  vok_deinit ();
}
GST_END_TEST;

/* Pictures a quarter of a 160x120 track, in its top-left corner: two test
 * clips or two media clips blending, and media outside the blend.  Around
 * them lies what is below, a green clip in the layer underneath or the
 * track's black, never the transition's own background; a fade-in comes out
 * of black over whatever is below. */
GST_START_TEST (test_uncovered_area_shows_below)
{
  static const Rgb green = {0, 255, 0};
  static const struct {
    const gchar *what;
    gboolean media, green_below;
    VOKVideoStandardTransitionType blend;
    GstClockTime position;
    const Rgb &around;
  } cases[] = {
      {"a crossfade", FALSE, FALSE, VOK_VIDEO_STANDARD_TRANSITION_TYPE_CROSSFADE, 3 * GST_SECOND / 4, black},
      {"a crossfade over green", FALSE, TRUE, VOK_VIDEO_STANDARD_TRANSITION_TYPE_CROSSFADE, 3 * GST_SECOND / 4, green},
      {"a wipe over green", FALSE, TRUE, VOK_VIDEO_STANDARD_TRANSITION_TYPE_BAR_WIPE_LR, 3 * GST_SECOND / 4, green},
      {"a fade-in over green", FALSE, TRUE, VOK_VIDEO_STANDARD_TRANSITION_TYPE_FADE_IN, 3 * GST_SECOND / 4, black},
      {"media crossfading", TRUE, FALSE, VOK_VIDEO_STANDARD_TRANSITION_TYPE_CROSSFADE, 3 * GST_SECOND / 8, black},
      {"media before its crossfade", TRUE, FALSE, VOK_VIDEO_STANDARD_TRANSITION_TYPE_CROSSFADE, GST_SECOND / 10, black},
  };

  vok_init ();
  gchar *uri = vok_test_get_audio_video_uri ();
  for (const auto &c : cases) {
    VOKTimeline *timeline = small_video_timeline ();
    VOKLayer *top = vok_timeline_append_layer (timeline);
    vok_layer_set_auto_transition (top, TRUE);
    VOKLayer *below = vok_timeline_append_layer (timeline);
    if (c.green_below)
      add_pattern (below, 0, 3 * GST_SECOND / 2, VOK_VIDEO_TEST_PATTERN_GREEN);
    if (c.media) {
      VOKUriClipAsset *asset = vok_uri_clip_asset_request_sync (uri, NULL);
      fail_unless (asset != NULL);
      for (GstClockTime start : {(GstClockTime) 0, (GstClockTime) (GST_SECOND / 4)})
        fail_unless (
            vok_layer_add_asset (top, VOK_ASSET (asset), start, 0, GST_SECOND / 2, VOK_TRACK_TYPE_UNKNOWN) != NULL);
      gst_object_unref (asset);
    } else {
      add_pattern (top, 0, GST_SECOND, VOK_VIDEO_TEST_PATTERN_RED);
      add_pattern (top, GST_SECOND / 2, GST_SECOND, VOK_VIDEO_TEST_PATTERN_BLUE);
    }
    GList *clips = vok_layer_get_clips (top);
    for (GList *l = clips; l; l = l->next) {
      if (VOK_IS_TRANSITION_CLIP (l->data)) {
        g_object_set (l->data, "vtype", c.blend, NULL);
        continue;
      }
      VOKTrackElement *source = vok_clip_find_track_element (VOK_CLIP (l->data), NULL, VOK_TYPE_VIDEO_SOURCE);
      vok_timeline_element_set_child_properties (VOK_TIMELINE_ELEMENT (source), "width", 80, "height", 60, NULL);
      gst_object_unref (source);
    }
    g_list_free_full (clips, gst_object_unref);

    Picture picture = grab (timeline, c.position);
    /* Two pixels off the picture's edges, which scaling blurs. */
    gint right = count_near (&picture, WIDTH / 2 + 2, 0, WIDTH, HEIGHT, c.around);
    gint under = count_near (&picture, 0, HEIGHT / 2 + 2, WIDTH / 2, HEIGHT, c.around);
    Rgb seen = pixel (&picture, 3 * WIDTH / 4, 3 * HEIGHT / 4);
    fail_unless (right == (WIDTH / 2 - 2) * HEIGHT && under == WIDTH / 2 * (HEIGHT / 2 - 2),
        "%s: %d and %d pixels right of and under the picture are as below it; one is %d,%d,%d", c.what, right, under,
        seen.r, seen.g, seen.b);
    Rgb inside = pixel (&picture, WIDTH / 4, HEIGHT / 4);
    fail_if (near (inside, c.around), "%s: no picture drawn", c.what);
    release_picture (&picture);
  }
  g_free (uri);
  vok_deinit ();
}
GST_END_TEST;

int
main (int argc, char **argv)
{
  gst_check_init (&argc, &argv);

  Suite *s = suite_create ("vok-clip-kinds-render");
  TCase *tc_chain = tcase_create ("render");
  suite_add_tcase (s, tc_chain);

  tcase_add_test (tc_chain, test_title_pixels);
  tcase_add_test (tc_chain, test_text_overlay_pixels);
  tcase_add_test (tc_chain, test_text_overlay_alone);
  tcase_add_test (tc_chain, test_wipe_pixels);
  tcase_add_test (tc_chain, test_fade_after_seek);
  tcase_add_test (tc_chain, test_uri_clip_posx);
  tcase_add_test (tc_chain, test_mixing_pixels);
  tcase_add_test (tc_chain, test_media_scaled_under_transition);
  tcase_add_test (tc_chain, test_uncovered_area_shows_below);

  return gst_check_run_suite (s, "vok", "tests/check/vok/clipkinds-render");
}
