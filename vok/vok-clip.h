/* vok: a container of track elements placed in a layer. */
#ifndef VOK_CLIP_H
#define VOK_CLIP_H

#include <vok/vok-container.h>

G_BEGIN_DECLS

typedef struct _VOKLayer VOKLayer;
typedef struct _VOKTrack VOKTrack;
typedef struct _VOKTrackElement VOKTrackElement;
typedef struct _VOKBaseEffect VOKBaseEffect;

#define VOK_TYPE_CLIP (vok_clip_get_type ())
G_DECLARE_DERIVABLE_TYPE (VOKClip, vok_clip, VOK, CLIP, VOKContainer)

/**
 * VOKClipClass:
 * @create_track_element: a new core child for a track of @type, or NULL when
 *   the clip has no content of that type.
 * @can_add_effects: whether the clip takes top effects.
 * @brings_sources: whether its core children are sources, which the overlap
 *   rule counts before the clip joins a layer.
 */
struct _VOKClipClass {
  VOKContainerClass parent_class;

  VOKTrackElement *(*create_track_element) (VOKClip *clip, VOKTrackType type);
  gboolean can_add_effects;
  gboolean brings_sources;

  gpointer _vok_reserved[7];
};

VOKLayer *vok_clip_get_layer (VOKClip *clip);
GstClockTime vok_clip_get_duration_limit (VOKClip *clip);
GstClockTime vok_clip_get_internal_time_from_timeline_time (VOKClip *clip, VOKTrackElement *child,
    GstClockTime timeline_time, GError **error);
GstClockTime vok_clip_get_timeline_time_from_internal_time (VOKClip *clip, VOKTrackElement *child,
    GstClockTime internal_time, GError **error);
GstClockTime vok_clip_get_timeline_time_from_source_frame (VOKClip *clip, VOKFrameNumber frame_number, GError **error);
gboolean vok_clip_move_to_layer (VOKClip *clip, VOKLayer *layer);
gboolean vok_clip_move_to_layer_full (VOKClip *clip, VOKLayer *layer, GError **error);

VOKTrackType vok_clip_get_supported_formats (VOKClip *clip);
void vok_clip_set_supported_formats (VOKClip *clip, VOKTrackType supported_formats);

VOKTrackElement *vok_clip_find_track_element (VOKClip *clip, VOKTrack *track, GType type);
VOKTrackElement *vok_clip_add_child_to_track (VOKClip *clip, VOKTrackElement *child, VOKTrack *track, GError **error);
GList *vok_clip_find_track_elements (VOKClip *clip, VOKTrack *track, VOKTrackType track_type, GType type);

GList *vok_clip_get_top_effects (VOKClip *clip);
gint vok_clip_get_top_effect_index (VOKClip *clip, VOKBaseEffect *effect);
gint vok_clip_get_top_effect_position (VOKClip *clip, VOKBaseEffect *effect);
gboolean vok_clip_set_top_effect_index (VOKClip *clip, VOKBaseEffect *effect, guint newindex);
gboolean vok_clip_set_top_effect_index_full (VOKClip *clip, VOKBaseEffect *effect, guint newindex, GError **error);
gboolean vok_clip_add_top_effect (VOKClip *clip, VOKBaseEffect *effect, gint index, GError **error);
gboolean vok_clip_remove_top_effect (VOKClip *clip, VOKBaseEffect *effect, GError **error);

VOKClip *vok_clip_split (VOKClip *clip, guint64 position);

G_END_DECLS

#endif /* VOK_CLIP_H */
