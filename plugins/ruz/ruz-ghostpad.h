/* Ghost pads that translate times between a ruz object and its content. */
#ifndef RUZ_GHOSTPAD_H
#define RUZ_GHOSTPAD_H

#include <gst/gst.h>

G_BEGIN_DECLS

void ruz_init_ghostpad_category (void);

/* A ghost pad without target whose events, seeks and position answers are
 * moved between composition time (outside) and the owner's own time
 * (inside).  The owner is the ruz object the pad is added to. */
GstPad *ruz_ghost_pad_new (const gchar *name, GstPadDirection direction);

/* Restricts the caps the content of a source pad may produce (NULL: none). */
void ruz_ghost_pad_set_caps_filter (GstPad *ghost, GstCaps *caps);
GstCaps *ruz_ghost_pad_get_caps_filter (GstPad *ghost);

G_END_DECLS

#endif /* RUZ_GHOSTPAD_H */
