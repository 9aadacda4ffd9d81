/* Internal declarations shared by the library's sources; never installed. */
#ifndef VOK_PRIVATE_H
#define VOK_PRIVATE_H

#include <gst/gst.h>

G_BEGIN_DECLS

/* The library-wide category; each source file also has one of its own. */
GST_DEBUG_CATEGORY_EXTERN (_vok_debug);

/* The categories of the sources that define no type, made on first use
 * and by vok_init, which makes every category of the library. */
void _vok_auto_transitions_init_debug (void);
void _vok_clip_copy_init_debug (void);
void _vok_clip_grouping_init_debug (void);
void _vok_clip_split_init_debug (void);
void _vok_compositor_operator_init_debug (void);
void _vok_edit_init_debug (void);
void _vok_edit_model_init_debug (void);
void _vok_mixer_bin_init_debug (void);
void _vok_timeline_applier_init_debug (void);
void _vok_timeline_description_init_debug (void);
void _vok_track_output_init_debug (void);
void _vok_xvok_builder_init_debug (void);
void _vok_xvok_capture_init_debug (void);
/* Also registers the value types that metadata texts may name. */
void _vok_meta_text_init (void);

/* Whether @value is one of the values of the enum @type, and whether
 * @flags holds only flags of the flags @type. */
gboolean _vok_enum_has_value (GType type, gint value);
gboolean _vok_flags_are_known (GType type, guint flags);

G_END_DECLS

#endif /* VOK_PRIVATE_H */
