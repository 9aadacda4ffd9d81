/* Cut benchmark: a video timeline of N back-to-back test clips, a cut
 * every few frames, against one clip of the same length, played to a
 * fakesink without sync.  The two run in turn, so that a load that comes
 * and goes weighs on both alike; prints the best wall time of each, their
 * ratio and the cost per cut; asserts nothing.  Done twice: the clips
 * alone on their layer, then over a clip as long as the timeline on a
 * layer below, the upper clips half transparent or half the frame's size,
 * so that the mixer stays across every cut. */
#include <gst/gst.h>
#include <vok/vok.h>

#include <algorithm>
#include <cstdio>
#include <initializer_list>

static const gint FPS = 30;
static const guint FRAMES_PER_CLIP = 4;
static const guint N_RUNS = 3;

static const GstClockTime CLIP_LENGTH = FRAMES_PER_CLIP * GST_SECOND / FPS;

static VOKClip *
add_clip (VOKLayer *layer, GstClockTime start, GstClockTime duration)
{
  VOKAsset *asset = vok_asset_request (VOK_TYPE_TEST_CLIP, NULL, NULL);
  VOKClip *clip = vok_layer_add_asset (layer, asset, start, 0, duration, VOK_TRACK_TYPE_VIDEO);

  vok_test_clip_set_vpattern (VOK_TEST_CLIP (clip), VOK_VIDEO_TEST_PATTERN_BLACK);
  gst_object_unref (asset);
  return clip;
}

/* Every other clip half transparent, the others half the frame's size:
 * the clip below shows through either way. */
static void
show_below (VOKClip *clip, guint index)
{
  if (index % 2 == 0)
    vok_timeline_element_set_child_properties (VOK_TIMELINE_ELEMENT (clip), "alpha", 0.5, NULL);
  else
    vok_timeline_element_set_child_properties (VOK_TIMELINE_ELEMENT (clip), "width", 160, "height", 120, NULL);
}

/* @clips clips of @each back to back on one layer of one video track;
 * @layered: over a clip as long as all of them, each showing it. */
static VOKTimeline *
make_timeline (guint clips, GstClockTime each, gboolean layered)
{
  VOKTimeline *timeline = vok_timeline_new ();
  GstCaps *caps = gst_caps_new_simple ("video/x-raw", "width", G_TYPE_INT, 320, "height", G_TYPE_INT, 240, "framerate",
      GST_TYPE_FRACTION, FPS, 1, NULL);

  vok_timeline_add_track (timeline, VOK_TRACK (vok_video_track_new ()));
  for (GList *l = vok_timeline_get_tracks (timeline); l; l = l->next)
    vok_track_set_restriction_caps (VOK_TRACK (l->data), caps);
  gst_caps_unref (caps);
  VOKLayer *layer = vok_timeline_append_layer (timeline);
  for (guint i = 0; i < clips; ++i) {
    VOKClip *clip = add_clip (layer, i * each, each);
    if (layered)
      show_below (clip, i);
  }
  if (layered)
    add_clip (vok_timeline_append_layer (timeline), 0, clips * each);
  vok_timeline_commit (timeline);
  return timeline;
}

static void
link_sink (GstElement *timeline, GstPad *pad, gpointer pipeline)
{
  GstElement *sink = gst_element_factory_make ("fakesink", NULL);

  g_object_set (sink, "sync", FALSE, NULL);
  gst_bin_add (GST_BIN (pipeline), sink);
  GstPad *sinkpad = gst_element_get_static_pad (sink, "sink");
  gst_pad_link (pad, sinkpad);
  gst_object_unref (sinkpad);
  gst_element_sync_state_with_parent (sink);
}

/* Plays @timeline to its end; returns the wall time in seconds, or a
 * negative figure if it failed. */
static double
play (VOKTimeline *timeline)
{
  GstElement *pipeline = gst_pipeline_new (NULL);
  GstBus *bus = gst_element_get_bus (pipeline);

  gst_bin_add (GST_BIN (pipeline), GST_ELEMENT (timeline));
  GstIterator *pads = gst_element_iterate_src_pads (GST_ELEMENT (timeline));
  GValue item = G_VALUE_INIT;
  while (gst_iterator_next (pads, &item) == GST_ITERATOR_OK) {
    link_sink (GST_ELEMENT (timeline), GST_PAD (g_value_get_object (&item)), pipeline);
    g_value_reset (&item);
  }
  g_value_unset (&item);
  gst_iterator_free (pads);

  const gint64 begin = g_get_monotonic_time ();
  gst_element_set_state (pipeline, GST_STATE_PLAYING);
  GstMessage *message = gst_bus_timed_pop_filtered (bus, GST_CLOCK_TIME_NONE,
      (GstMessageType) (GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
  double seconds = (g_get_monotonic_time () - begin) / 1e6;

  if (GST_MESSAGE_TYPE (message) == GST_MESSAGE_ERROR) {
    GError *error = NULL;
    gst_message_parse_error (message, &error, NULL);
    std::fprintf (stderr, "error from %s: %s\n", GST_OBJECT_NAME (GST_MESSAGE_SRC (message)), error->message);
    g_error_free (error);
    seconds = -1;
  }
  gst_message_unref (message);
  gst_element_set_state (pipeline, GST_STATE_NULL);
  gst_object_unref (bus);
  gst_object_unref (pipeline);
  return seconds;
}

/* Prints the figures of cuts against one clip; returns FALSE if a play
 * failed. */
static gboolean
measure (gboolean layered)
{
  std::printf ("%s\n", layered ? "over a clip on the layer below" : "one layer");
  std::printf ("%6s %12s %12s %8s %12s\n", "N", "cuts", "one clip", "ratio", "per cut");
  for (guint n : {10u, 100u, 300u}) {
    double cut = G_MAXDOUBLE, single = G_MAXDOUBLE;
    for (guint run = 0; run < N_RUNS; ++run) {
      const double c = play (make_timeline (n, CLIP_LENGTH, layered));
      const double s = play (make_timeline (1, n * CLIP_LENGTH, layered));
      if (c < 0 || s < 0)
        return FALSE;
      cut = std::min (cut, c);
      single = std::min (single, s);
    }
    std::printf ("%6u %11.3fs %11.3fs %8.2f %9.2f ms\n", n, cut, single, cut / single, (cut - single) / (n - 1) * 1e3);
    std::fflush (stdout);
  }
  return TRUE;
}

int
main (int argc, char **argv)
{
  gst_init (&argc, &argv);
  vok_init ();
  std::printf ("%u frames a clip at %d fps\n", FRAMES_PER_CLIP, FPS);
  for (gboolean layered : {(gboolean) FALSE, (gboolean) TRUE})
    if (!measure (layered))
      return 1;
  vok_deinit ();
  gst_deinit ();
  return 0;
}
