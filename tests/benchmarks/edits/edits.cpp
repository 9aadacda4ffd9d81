/* Edits in layers of 1,000, 10,000 and 100,000 clips: the mean time of a
 * NORMAL move with snapping off and with a snapping-distance of 100, the
 * cost of a RIPPLE move per clip it shifts, and what building the layer
 * costs per clip in time and in memory (the growth of the peak resident
 * size, so only sizes above the largest one built before count).  The build
 * is also given in processor time: a build of 1,000 clips lasts a few tens
 * of milliseconds, which a loaded machine's scheduling can stretch many
 * times over on the wall clock.  A NORMAL move should cost the same
 * whatever the layer's size, snapping or not; a RIPPLE move should grow
 * with the clips it shifts alone.  Other layer sizes can be given as
 * arguments. */
#include <vok/vok.h>

#include <sys/resource.h>
#include <time.h>

#include <vector>

#define CLIP_DURATION 1000
#define CLIP_SPACING 2000
#define SNAPPING_DISTANCE 100
#define N_NORMAL_MOVES 200
#define N_RIPPLE_MOVES 20

/* The peak resident size of the process, in bytes. */
static guint64
peak_resident (void)
{
  struct rusage usage;
  getrusage (RUSAGE_SELF, &usage);
  return (guint64) usage.ru_maxrss * 1024;
}

/* The processor time the process has used. */
static GstClockTime
processor_time (void)
{
  struct timespec now;
  clock_gettime (CLOCK_PROCESS_CPUTIME_ID, &now);
  return GST_TIMESPEC_TO_TIME (now);
}

/* @n clips of CLIP_DURATION, CLIP_SPACING apart, in one layer of a
 * one-track timeline; the middle clip comes back in @middle. */
static VOKTimeline *
filled_timeline (VOKAsset *asset, guint n, VOKClip **middle)
{
  VOKTimeline *timeline = vok_timeline_new ();
  vok_timeline_add_track (timeline, VOK_TRACK (vok_video_track_new ()));
  VOKLayer *layer = vok_timeline_append_layer (timeline);
  for (guint i = 0; i < n; i++) {
    VOKClip *clip = vok_layer_add_asset (layer, asset, (guint64) i * CLIP_SPACING, 0, CLIP_DURATION,
        VOK_TRACK_TYPE_UNKNOWN);
    if (i == n / 2)
      *middle = clip;
  }
  return timeline;
}

/* The mean time of @n_moves edits of @clip, back and forth by @step
 * around its start. */
static GstClockTime
mean_move (VOKClip *clip, VOKEditMode mode, guint n_moves, guint64 step)
{
  guint64 home = VOK_TIMELINE_ELEMENT_START (clip);
  GstClockTime total = 0;
  guint refused = 0;
  for (guint i = 0; i < n_moves; i++) {
    guint64 position = i % 2 ? home : home + step;
    GstClockTime before = gst_util_get_timestamp ();
    refused += !vok_container_edit (VOK_CONTAINER (clip), NULL, -1, mode, VOK_EDGE_NONE, position);
    total += gst_util_get_timestamp () - before;
  }
  if (refused)
    gst_printerr ("%u of %u moves refused\n", refused, n_moves);
  return total / n_moves;
}

int
main (int argc, char **argv)
{
  static const guint default_sizes[] = {1000, 10000, 100000};
  std::vector<guint> sizes (default_sizes, default_sizes + G_N_ELEMENTS (default_sizes));

  gst_init (&argc, &argv);
  /* Layer sizes may be given on the command line instead. */
  if (argc > 1)
    sizes.clear ();
  for (int i = 1; i < argc; i++)
    sizes.push_back ((guint) g_ascii_strtoull (argv[i], NULL, 10));
  vok_init ();
  VOKAsset *asset = vok_asset_request (VOK_TYPE_TEST_CLIP, NULL, NULL);

  gst_print ("%8s %16s %16s %16s %16s %16s %12s %16s\n", "clips", "normal move", "snapped move", "ripple move",
      "ripple/shifted", "build/clip", "bytes/clip", "build cpu/clip");
  for (guint n : sizes) {
    VOKClip *middle = NULL;
    guint64 resident = peak_resident ();
    GstClockTime before = gst_util_get_timestamp (), processor_before = processor_time ();
    VOKTimeline *timeline = filled_timeline (asset, n, &middle);
    GstClockTime build = (gst_util_get_timestamp () - before) / n;
    GstClockTime build_processor = (processor_time () - processor_before) / n;
    guint64 grown = peak_resident () - resident;

    GstClockTime normal = mean_move (middle, VOK_EDIT_MODE_NORMAL, N_NORMAL_MOVES, CLIP_DURATION / 2);
    g_object_set (timeline, "snapping-distance", (guint64) SNAPPING_DISTANCE, NULL);
    /* Steps that snap and steps that don't: within the distance of a
     * neighbour's edge and clear of every edge. */
    GstClockTime snapped = (mean_move (middle, VOK_EDIT_MODE_NORMAL, N_NORMAL_MOVES,
                                CLIP_SPACING - CLIP_DURATION - 50) +
                               mean_move (middle, VOK_EDIT_MODE_NORMAL, N_NORMAL_MOVES, CLIP_DURATION / 2)) /
        2;
    g_object_set (timeline, "snapping-distance", (guint64) 0, NULL);
    GstClockTime ripple = mean_move (middle, VOK_EDIT_MODE_RIPPLE, N_RIPPLE_MOVES, CLIP_DURATION / 2);
    guint shifted = n - n / 2;
    gst_print ("%8u %" GST_TIME_FORMAT " %" GST_TIME_FORMAT " %" GST_TIME_FORMAT " %" GST_TIME_FORMAT
               " %" GST_TIME_FORMAT " %12" G_GUINT64_FORMAT " %" GST_TIME_FORMAT "\n",
        n, GST_TIME_ARGS (normal), GST_TIME_ARGS (snapped), GST_TIME_ARGS (ripple), GST_TIME_ARGS (ripple / shifted),
        GST_TIME_ARGS (build), grown / n, GST_TIME_ARGS (build_processor));
    gst_object_unref (timeline);
  }

  gst_object_unref (asset);
  vok_deinit ();
  return 0;
}
