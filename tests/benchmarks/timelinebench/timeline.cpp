/* Times adding 1000 clips to a layer, 500 moves of the first clip without
 * and then with automatic transitions, and freeing the timeline. */
#include <vok/vok.h>

// The clips lie end to end, 1000 units each, so rippling the first one has the whole layer behind
// it. main keeps that first clip and hands it to time_moves twice on one timeline, which means the
// second round starts from the layout the first one left. Every phase reads gst_util_get_timestamp
// at both ends and prints its figure before the next begins.
#define N_CLIPS 1000
#define N_MOVES 500

// The result spans the whole loop, clock reads included, so it is slightly more than the sum of
// the single edits.
static GstClockTime
time_moves (VOKClip *clip, GstClockTime *longest, GstClockTime *shortest)
{
  *longest = 0;
  *shortest = GST_CLOCK_TIME_NONE;
  GstClockTime begin = gst_util_get_timestamp ();
  // Targets are 1000, 2000 and so on to 500000, one clip length apart; in the second round the
  // first edit therefore asks for a move back to 1000.
  for (guint64 position = 1000; position <= N_MOVES * 1000; position += 1000) {
    GstClockTime before = gst_util_get_timestamp ();
    vok_container_edit (VOK_CONTAINER (clip), NULL, 0, VOK_EDIT_MODE_RIPPLE, VOK_EDGE_NONE, position);
    GstClockTime took = gst_util_get_timestamp () - before;
    *longest = MAX (*longest, took);
    *shortest = MIN (*shortest, took);
  }
  return gst_util_get_timestamp () - begin;
}

int
main (int argc, char **argv)
{
  GstClockTime longest, shortest;

  gst_init (&argc, &argv);
  vok_init ();

  VOKAsset *asset = vok_asset_request (VOK_TYPE_TEST_CLIP, NULL, NULL);
  VOKLayer *layer = vok_layer_new ();
  VOKTimeline *timeline = vok_timeline_new_audio_video ();
  vok_timeline_add_layer (timeline, layer);

  GstClockTime begin = gst_util_get_timestamp ();
  VOKClip *clip = vok_layer_add_asset (layer, asset, 0, 0, 1000, VOK_TRACK_TYPE_UNKNOWN);
  // The clip at 0 exists already: starts 1000 to 999000 add 999 more.
  for (guint64 start = 1000; start < N_CLIPS * 1000; start += 1000)
    vok_layer_add_asset (layer, asset, start, 0, 1000, VOK_TRACK_TYPE_UNKNOWN);
  gst_print ("%" GST_TIME_FORMAT " - adding %d clip to the timeline\n",
      GST_TIME_ARGS (gst_util_get_timestamp () - begin), N_CLIPS);

  GstClockTime total = time_moves (clip, &longest, &shortest);
  gst_print ("%" GST_TIME_FORMAT " - rippling %d times, max: %" GST_TIME_FORMAT " min: %" GST_TIME_FORMAT "\n",
      GST_TIME_ARGS (total), N_MOVES, GST_TIME_ARGS (longest), GST_TIME_ARGS (shortest));

  vok_layer_set_auto_transition (layer, TRUE);
  total = time_moves (clip, &longest, &shortest);
  gst_print ("%" GST_TIME_FORMAT " - rippling %d times, max: %" GST_TIME_FORMAT " min: %" GST_TIME_FORMAT
             " (with auto-transition on)\n",
      GST_TIME_ARGS (total), N_MOVES, GST_TIME_ARGS (longest), GST_TIME_ARGS (shortest));

  begin = gst_util_get_timestamp ();
  gst_object_unref (timeline);
  gst_print ("%" GST_TIME_FORMAT " - freeing the timeline\n", GST_TIME_ARGS (gst_util_get_timestamp () - begin));
  return 0;
}
