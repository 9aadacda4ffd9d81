/* VOKVideoTrack: a track of raw video. */
#include "vok-video-track.h"

GST_DEBUG_CATEGORY_STATIC (vok_video_track_debug);
#define GST_CAT_DEFAULT vok_video_track_debug

G_DEFINE_TYPE_WITH_CODE (VOKVideoTrack, vok_video_track, VOK_TYPE_TRACK,
    GST_DEBUG_CATEGORY_INIT (vok_video_track_debug, "vokvideotrack", 0, "vok video tracks"));

static void
vok_video_track_class_init (VOKVideoTrackClass *klass)
{
}

static void
vok_video_track_init (VOKVideoTrack *self)
{
}

/**
 * vok_video_track_new:
 * Returns: (transfer floating): a new track of raw video.
 */
VOKVideoTrack *
vok_video_track_new (void)
{
  GstCaps *caps = gst_caps_from_string ("video/x-raw(ANY)");
  VOKVideoTrack *track = VOK_VIDEO_TRACK (
      g_object_new (VOK_TYPE_VIDEO_TRACK, "track-type", VOK_TRACK_TYPE_VIDEO, "caps", caps, NULL));
  gst_caps_unref (caps);
  return track;
}
