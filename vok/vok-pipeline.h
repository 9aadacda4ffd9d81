/* vok: a pipeline that plays or renders a timeline. */
#ifndef VOK_PIPELINE_H
#define VOK_PIPELINE_H

#include <gst/gst.h>
#include <gst/pbutils/encoding-profile.h>
#include <vok/vok-timeline.h>

/* Declares the C interface of a derivable GstPipeline that takes a timeline, a mode and render
   settings, and hands out thumbnails as samples or saves them. */
G_BEGIN_DECLS

#define VOK_TYPE_PIPELINE (vok_pipeline_get_type ())
G_DECLARE_DERIVABLE_TYPE (VOKPipeline, vok_pipeline, VOK, PIPELINE, GstPipeline)

struct _VOKPipelineClass {
  /* Must stay first, since GObject casts class pointers between a type and its parent. */
  GstPipelineClass parent_class;

  /* Spare slots: a virtual method added above takes one, leaving 7, so the structure keeps its
     size and subclasses already built still fit. */
  gpointer _vok_reserved[8];
};

VOKPipeline *vok_pipeline_new (void);
gboolean vok_pipeline_set_timeline (VOKPipeline *pipeline, VOKTimeline *timeline);
gboolean vok_pipeline_set_mode (VOKPipeline *pipeline, VOKPipelineFlags mode);
VOKPipelineFlags vok_pipeline_get_mode (VOKPipeline *pipeline);
gboolean vok_pipeline_set_render_settings (VOKPipeline *pipeline, const gchar *output_uri, GstEncodingProfile *profile);

GstSample *vok_pipeline_get_thumbnail (VOKPipeline *pipeline, GstCaps *caps);
GstSample *vok_pipeline_get_thumbnail_rgb24 (VOKPipeline *pipeline, gint width, gint height);
gboolean vok_pipeline_save_thumbnail (VOKPipeline *pipeline, gint width, gint height, const gchar *format,
    const gchar *location, GError **error);

G_END_DECLS

#endif /* VOK_PIPELINE_H */
