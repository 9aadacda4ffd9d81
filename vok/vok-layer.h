/* vok: one level of a timeline's stack of clips. */
#ifndef VOK_LAYER_H
#define VOK_LAYER_H

#include <vok/vok-clip.h>

/* Declares the public face of a layer, a GObject class that holds clips within a timeline and can
   be queried by clip, interval, duration and priority. Clips enter ready-made or are made from an
   asset, and each way in has a _full form that can also report a GError. */
G_BEGIN_DECLS

typedef struct _VOKAsset VOKAsset;

#define VOK_TYPE_LAYER (vok_layer_get_type ())
#define VOK_LAYER(o) (G_TYPE_CHECK_INSTANCE_CAST ((o), VOK_TYPE_LAYER, VOKLayer))
#define VOK_LAYER_CLASS(k) (G_TYPE_CHECK_CLASS_CAST ((k), VOK_TYPE_LAYER, VOKLayerClass))
#define VOK_IS_LAYER(o) (G_TYPE_CHECK_INSTANCE_TYPE ((o), VOK_TYPE_LAYER))
#define VOK_LAYER_GET_CLASS(o) (G_TYPE_INSTANCE_GET_CLASS ((o), VOK_TYPE_LAYER, VOKLayerClass))

typedef struct _VOKLayerClass VOKLayerClass;
typedef struct _VOKLayerPrivate VOKLayerPrivate;

/* The parent is GInitiallyUnowned, so a layer starts with a floating reference that the first
   g_object_ref_sink() turns into an owned one. */
struct _VOKLayer {
  GInitiallyUnowned parent_instance;

  /*< public >*/
  VOKTimeline *timeline; /* the timeline holding the layer; not owned */

  /*< private >*/
  VOKLayerPrivate *priv;
};

/**
 * VOKLayerClass:
 * @clip_added: default handler of "clip-added".
 * @clip_removed: default handler of "clip-removed".
 */
struct _VOKLayerClass {
  GInitiallyUnownedClass parent_class;

  void (*clip_added) (VOKLayer *layer, VOKClip *clip);
  void (*clip_removed) (VOKLayer *layer, VOKClip *clip);

  /* Spare slots: a new handler that uses up one pointer here, leaving 7, keeps the class size and
     so the layout that built subclasses rely on. */
  gpointer _vok_reserved[8];
};

GType vok_layer_get_type (void);

VOKLayer *vok_layer_new (void);

gboolean vok_layer_add_clip (VOKLayer *layer, VOKClip *clip);
gboolean vok_layer_add_clip_full (VOKLayer *layer, VOKClip *clip, GError **error);
/* GstClockTime counts nanoseconds, so a start of 2 seconds is 2000000000. */
VOKClip *vok_layer_add_asset (VOKLayer *layer, VOKAsset *asset, GstClockTime start, GstClockTime inpoint,
    GstClockTime duration, VOKTrackType track_types);
VOKClip *vok_layer_add_asset_full (VOKLayer *layer, VOKAsset *asset, GstClockTime start, GstClockTime inpoint,
    GstClockTime duration, VOKTrackType track_types, GError **error);
gboolean vok_layer_remove_clip (VOKLayer *layer, VOKClip *clip);
GList *vok_layer_get_clips (VOKLayer *layer);
GList *vok_layer_get_clips_in_interval (VOKLayer *layer, GstClockTime start, GstClockTime end);
gboolean vok_layer_is_empty (VOKLayer *layer);
GstClockTime vok_layer_get_duration (VOKLayer *layer);

guint vok_layer_get_priority (VOKLayer *layer);
void vok_layer_set_priority (VOKLayer *layer, guint priority);
VOKTimeline *vok_layer_get_timeline (VOKLayer *layer);
gboolean vok_layer_get_auto_transition (VOKLayer *layer);
void vok_layer_set_auto_transition (VOKLayer *layer, gboolean auto_transition);

/* g_autoptr drops one reference at scope end without sinking it, so a layer that outlives the
   scope needs g_steal_pointer() or a reference of its own. */
G_DEFINE_AUTOPTR_CLEANUP_FUNC (VOKLayer, g_object_unref)

G_END_DECLS

#endif /* VOK_LAYER_H */
