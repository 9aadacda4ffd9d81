/* The time of one edit that moves a clip k layers down an empty stack and
 * so creates k layers, for k up to the most a timeline holds.  The time
 * per layer should stay flat as k grows. */
#include <vok/vok.h>

int
main (int argc, char **argv)
{
  static const guint counts[] = {512, 1024, 2048, VOK_TIMELINE_MAX_LAYERS - 1};

  gst_init (&argc, &argv);
  vok_init ();
  VOKAsset *asset = vok_asset_request (VOK_TYPE_TEST_CLIP, NULL, NULL);

  gst_print ("%8s %18s %14s\n", "layers", "edit", "per layer");
  for (guint k : counts) {
    VOKTimeline *timeline = vok_timeline_new ();
    vok_timeline_add_track (timeline, VOK_TRACK (vok_video_track_new ()));
    VOKLayer *layer = vok_timeline_append_layer (timeline);
    VOKClip *clip = vok_layer_add_asset (layer, asset, 0, 0, 1000, VOK_TRACK_TYPE_UNKNOWN);

    GstClockTime before = gst_util_get_timestamp ();
    gboolean moved = vok_container_edit (VOK_CONTAINER (clip), NULL, k, VOK_EDIT_MODE_NORMAL, VOK_EDGE_NONE, 0);
    GstClockTime spent = gst_util_get_timestamp () - before;

    if (!moved)
      gst_printerr ("the edit to layer %u was refused\n", k);
    gst_print ("%8u %" GST_TIME_FORMAT " %11.1f us\n", k, GST_TIME_ARGS (spent), spent / 1000.0 / k);
    gst_object_unref (timeline);
  }

  gst_object_unref (asset);
  vok_deinit ();
  return 0;
}
