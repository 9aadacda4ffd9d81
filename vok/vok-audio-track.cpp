/* VOKAudioTrack: a track of raw audio. */
#include "vok-audio-track.h"

GST_DEBUG_CATEGORY_STATIC (vok_audio_track_debug);
#define GST_CAT_DEFAULT vok_audio_track_debug

G_DEFINE_TYPE_WITH_CODE (VOKAudioTrack, vok_audio_track, VOK_TYPE_TRACK,
    GST_DEBUG_CATEGORY_INIT (vok_audio_track_debug, "vokaudiotrack", 0, "vok audio tracks"));

static void
vok_audio_track_class_init (VOKAudioTrackClass *klass)
{
}

static void
vok_audio_track_init (VOKAudioTrack *self)
{
}

/**
 * vok_audio_track_new:
 * Returns: (transfer floating): a new track of raw audio.
 */
VOKAudioTrack *
vok_audio_track_new (void)
{
  GstCaps *caps = gst_caps_from_string ("audio/x-raw(ANY)");
  VOKAudioTrack *track = VOK_AUDIO_TRACK (
      g_object_new (VOK_TYPE_AUDIO_TRACK, "track-type", VOK_TRACK_TYPE_AUDIO, "caps", caps, NULL));
  gst_caps_unref (caps);
  return track;
}
