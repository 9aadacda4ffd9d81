/* vok: a track of raw audio. */
#ifndef VOK_AUDIO_TRACK_H
#define VOK_AUDIO_TRACK_H

#include <vok/vok-track.h>

/* A subclassable track type whose constructor gives a floating track, with its audio type and raw
   audio caps set from the start. */
G_BEGIN_DECLS

#define VOK_TYPE_AUDIO_TRACK (vok_audio_track_get_type ())
G_DECLARE_DERIVABLE_TYPE (VOKAudioTrack, vok_audio_track, VOK, AUDIO_TRACK, VOKTrack)

struct _VOKAudioTrackClass {
  VOKTrackClass parent_class;

  gpointer _vok_reserved[8];
};

VOKAudioTrack *vok_audio_track_new (void);

G_END_DECLS

#endif /* VOK_AUDIO_TRACK_H */
