/* vok: the video mixing bin of a video track. */
#ifndef VOK_SMART_MIXER_H
#define VOK_SMART_MIXER_H

#include <gst/gst.h>

G_BEGIN_DECLS

#define VOK_TYPE_SMART_MIXER (vok_smart_mixer_get_type ())
G_DECLARE_FINAL_TYPE (VOKSmartMixer, vok_smart_mixer, VOK, SMART_MIXER, GstBin)

GstElement *vok_smart_mixer_new (void);

G_END_DECLS

#endif /* VOK_SMART_MIXER_H */
