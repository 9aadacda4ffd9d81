/* Private: the text forms of metadata and of marker lists. */
#ifndef VOK_META_TEXT_PRIVATE_H
#define VOK_META_TEXT_PRIVATE_H

#include <gst/gst.h>

G_BEGIN_DECLS

/* One marker read back from a marker list's text. */
typedef struct {
  guint64 position;    /* the marker's position, ns */
  GstStructure *metas; /* its metas; owned */
} VOKMetaTextMarker;

GstStructure *_vok_meta_text_new_metas (void);
gchar *_vok_meta_text_write_metas (const GstStructure *metas);
GstStructure *_vok_meta_text_read_metas (const gchar *text, GError **error);

GString *_vok_meta_text_begin_marker_list (guint flags);
void _vok_meta_text_append_marker (GString *text, guint64 position, const GstStructure *metas);
gchar *_vok_meta_text_end_marker_list (GString *text);
GArray *_vok_meta_text_read_marker_list (const gchar *text, guint *flags, GError **error);

gboolean _vok_meta_text_can_hold (const GValue *value);

G_END_DECLS

#endif /* VOK_META_TEXT_PRIVATE_H */
