/* vok-launch-1.0: small helpers of the launcher. */
#ifndef VOK_LAUNCH_UTILS_H
#define VOK_LAUNCH_UTILS_H

#include <vok/vok.h>
#include <gst/pbutils/encoding-profile.h>

/* Declares the helpers shared by the launcher's sources: debug set-up, turning typed locations,
   flags and descriptions into usable values, listings of enums, timelines and encoding profiles,
   and printf-style console messages, all with C linkage. */
G_BEGIN_DECLS

GST_DEBUG_CATEGORY_EXTERN (vok_launch_debug);
/* GST_INFO, GST_DEBUG and the like log to this category in a source that includes this header. */
#define GST_CAT_DEFAULT vok_launch_debug

typedef struct _VOKLauncherOptions VOKLauncherOptions;

void vok_launch_init_debug (void);
gchar *ensure_uri (const gchar *location);
gchar *get_file_extension (const gchar *uri);
gboolean get_flags_from_string (GType type, const gchar *str_flags, guint *flags);
void print_enum (GType enum_type);
void print_timeline (VOKTimeline *timeline);
gchar *sanitize_timeline_description (gchar **args, VOKLauncherOptions *opts);
void describe_encoding_profile (GstEncodingProfile *profile);

void vok_ok (const gchar *format, ...) G_GNUC_PRINTF (1, 2);
void vok_printerr (const gchar *format, ...) G_GNUC_PRINTF (1, 2);
void vok_warn (const gchar *format, ...) G_GNUC_PRINTF (1, 2);

G_END_DECLS

#endif /* VOK_LAUNCH_UTILS_H */
