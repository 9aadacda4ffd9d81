/* The common base of the ruz elements: a bin placed in composition time. */
#ifndef RUZ_OBJECT_H
#define RUZ_OBJECT_H

#include <gst/gst.h>

G_BEGIN_DECLS

#define RUZ_TYPE_OBJECT (ruz_object_get_type ())
G_DECLARE_DERIVABLE_TYPE (RuzObject, ruz_object, RUZ, OBJECT, GstBin)

struct _RuzObjectClass {
  GstBinClass parent_class;

  /* Applies the pending times; with @recurse also those of nested content. */
  gboolean (*commit) (RuzObject *object, gboolean recurse);

  gpointer _ruz_reserved[4];
};

G_END_DECLS

#endif /* RUZ_OBJECT_H */
