/* vok: an editing project's tracks and its stack of layers. */
#ifndef VOK_TIMELINE_H
#define VOK_TIMELINE_H

#include <gst/gst.h>
#include <vok/vok-layer.h>
#include <vok/vok-track.h>

G_BEGIN_DECLS

#define VOK_TYPE_TIMELINE (vok_timeline_get_type ())
#define VOK_TIMELINE(o) (G_TYPE_CHECK_INSTANCE_CAST ((o), VOK_TYPE_TIMELINE, VOKTimeline))
#define VOK_TIMELINE_CLASS(k) (G_TYPE_CHECK_CLASS_CAST ((k), VOK_TYPE_TIMELINE, VOKTimelineClass))
#define VOK_IS_TIMELINE(o) (G_TYPE_CHECK_INSTANCE_TYPE ((o), VOK_TYPE_TIMELINE))
#define VOK_TIMELINE_GET_CLASS(o) (G_TYPE_INSTANCE_GET_CLASS ((o), VOK_TYPE_TIMELINE, VOKTimelineClass))

typedef struct _VOKTimelineClass VOKTimelineClass;
typedef struct _VOKTimelinePrivate VOKTimelinePrivate;

struct _VOKTimeline {
  GstBin parent_instance;

  /*< public >*/
  GList *layers; /* VOKLayer, sorted by priority; owned */
  GList *tracks; /* VOKTrack in the order added; owned through the bin */

  /*< private >*/
  VOKTimelinePrivate *priv;
};

/**
 * VOKTimelineClass:
 * @track_added, @track_removed, @layer_added, @layer_removed: default
 *   handlers of the signals of the same names.
 */
struct _VOKTimelineClass {
  GstBinClass parent_class;

  void (*track_added) (VOKTimeline *timeline, VOKTrack *track);
  void (*track_removed) (VOKTimeline *timeline, VOKTrack *track);
  void (*layer_added) (VOKTimeline *timeline, VOKLayer *layer);
  void (*layer_removed) (VOKTimeline *timeline, VOKLayer *layer);

  gpointer _vok_reserved[8];
};

/**
 * VOK_TIMELINE_MAX_LAYERS:
 *
 * How many layers a timeline holds: layer priorities run from 0 to
 * %VOK_TIMELINE_MAX_LAYERS - 1.  An edit moving a clip to a layer that does
 * not exist yet creates it and every missing layer below it, so a priority
 * past the limit is refused with %VOK_ERROR_LAYER_LIMIT; adding or appending
 * a layer past it is refused too.
 */
#define VOK_TIMELINE_MAX_LAYERS 4096

GType vok_timeline_get_type (void);

VOKTimeline *vok_timeline_new (void);
VOKTimeline *vok_timeline_new_audio_video (void);

gboolean vok_timeline_add_layer (VOKTimeline *timeline, VOKLayer *layer);
VOKLayer *vok_timeline_append_layer (VOKTimeline *timeline);
gboolean vok_timeline_remove_layer (VOKTimeline *timeline, VOKLayer *layer);
gboolean vok_timeline_move_layer (VOKTimeline *timeline, VOKLayer *layer, guint new_layer_priority);
GList *vok_timeline_get_layers (VOKTimeline *timeline);
VOKLayer *vok_timeline_get_layer (VOKTimeline *timeline, guint priority);
gboolean vok_timeline_is_empty (VOKTimeline *timeline);

gboolean vok_timeline_add_track (VOKTimeline *timeline, VOKTrack *track);
gboolean vok_timeline_remove_track (VOKTimeline *timeline, VOKTrack *track);
GList *vok_timeline_get_tracks (VOKTimeline *timeline);

GList *vok_timeline_get_groups (VOKTimeline *timeline);
VOKTimelineElement *vok_timeline_get_element (VOKTimeline *timeline, const gchar *name);
GstClockTime vok_timeline_get_duration (VOKTimeline *timeline);

gboolean vok_timeline_get_auto_transition (VOKTimeline *timeline);
void vok_timeline_set_auto_transition (VOKTimeline *timeline, gboolean auto_transition);

gboolean vok_timeline_commit (VOKTimeline *timeline);
gboolean vok_timeline_save_to_uri (VOKTimeline *timeline, const gchar *uri, VOKAsset *formatter_asset,
    gboolean overwrite, GError **error);

G_DEFINE_AUTOPTR_CLEANUP_FUNC (VOKTimeline, gst_object_unref)

G_END_DECLS

#endif /* VOK_TIMELINE_H */
