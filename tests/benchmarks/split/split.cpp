/* The cost of one split as a layer grows: clips of a layer of n clips,
 * with an audio and a video track, are split at their middle, one after
 * the other, from first to last: every clip, or with a step of k (the
 * second argument) every k-th one.  A split works on the clip, its
 * neighbours and its transitions: the new clip shares the stacking place
 * of the clip it was cut from, so no clip after it is renumbered.  Then
 * one clip is cut into n pieces from left to right, each piece sharing the
 * same place: a cut costs the same however many hang there. */
#include <vok/vok.h>

#include <stdlib.h>
#include <vector>

static gdouble
split_all (VOKAsset *asset, guint n, guint step, gboolean auto_transitions)
{
  VOKTimeline *timeline = vok_timeline_new_audio_video ();
  VOKLayer *layer = vok_timeline_append_layer (timeline);
  vok_layer_set_auto_transition (layer, auto_transitions);
  std::vector<VOKClip *> clips;
  /* Each clip overlaps the next by a tenth, for transitions to follow. */
  for (guint i = 0; i < n; i++)
    clips.push_back (vok_layer_add_asset (layer, asset, i * 1000, 0, 1100, VOK_TRACK_TYPE_UNKNOWN));

  guint refused = 0, splits = 0;
  GstClockTime before = gst_util_get_timestamp ();
  for (guint i = 0; i < n; i += step, splits++)
    refused += vok_clip_split (clips[i], VOK_TIMELINE_ELEMENT_START (clips[i]) + 550) == NULL;
  GstClockTime spent = gst_util_get_timestamp () - before;

  if (refused)
    gst_printerr ("%u splits refused\n", refused);
  gst_object_unref (timeline);
  return spent / 1000.0 / splits;
}

static gdouble
cut_into_pieces (VOKAsset *asset, guint n)
{
  VOKTimeline *timeline = vok_timeline_new_audio_video ();
  VOKLayer *layer = vok_timeline_append_layer (timeline);
  GstClockTime length = (n + 1) * 1000;
  VOKClip *piece = vok_layer_add_asset (layer, asset, 0, 0, length, VOK_TRACK_TYPE_UNKNOWN);
  vok_layer_add_asset (layer, asset, length - 100, 0, 1000, VOK_TRACK_TYPE_UNKNOWN);

  guint refused = 0;
  GstClockTime before = gst_util_get_timestamp ();
  for (guint i = 1; i <= n && piece; i++) {
    piece = vok_clip_split (piece, i * 1000);
    refused += piece == NULL;
  }
  GstClockTime spent = gst_util_get_timestamp () - before;

  if (refused)
    gst_printerr ("a cut refused\n");
  gst_object_unref (timeline);
  return spent / 1000.0 / n;
}

int
main (int argc, char **argv)
{
  static const guint counts[] = {1000, 10000};

  gst_init (&argc, &argv);
  vok_init ();
  VOKAsset *asset = vok_asset_request (VOK_TYPE_TEST_CLIP, NULL, NULL);

  /* Every clip by default (some seconds); a step samples the larger layer. */
  guint step = argc > 1 ? MAX (1, atoi (argv[1])) : 1;
  gst_print ("%8s %6s %22s %22s\n", "clips", "step", "per split", "with transitions");
  for (guint n : counts) {
    guint k = n > 1000 ? step : 1;
    gst_print ("%8u %6u %19.1f us %19.1f us\n", n, k, split_all (asset, n, k, FALSE), split_all (asset, n, k, TRUE));
  }
  gst_print ("\n%8s %22s\n", "pieces", "per cut of one clip");
  for (guint n : counts)
    gst_print ("%8u %19.1f us\n", n, cut_into_pieces (asset, n));

  gst_object_unref (asset);
  vok_deinit ();
  return 0;
}
