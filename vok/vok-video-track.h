/* vok: a track of raw video. */
#ifndef VOK_VIDEO_TRACK_H
#define VOK_VIDEO_TRACK_H

#include <vok/vok-track.h>

/* Declares a derivable track type whose constructor fixes the track type to video and accepts raw
   video caps in any memory. */
G_BEGIN_DECLS

#define VOK_TYPE_VIDEO_TRACK (vok_video_track_get_type ())
G_DECLARE_DERIVABLE_TYPE (VOKVideoTrack, vok_video_track, VOK, VIDEO_TRACK, VOKTrack)

struct _VOKVideoTrackClass {
  VOKTrackClass parent_class;

  gpointer _vok_reserved[8];
};

/* The reference is floating, so whoever takes the track sinks it. */
VOKVideoTrack *vok_video_track_new (void);

G_END_DECLS

#endif /* VOK_VIDEO_TRACK_H */
