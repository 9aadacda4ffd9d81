/* vok: the kinds of project files a project is saved in and loaded from. */
#ifndef VOK_FORMATTER_H
#define VOK_FORMATTER_H

#include <vok/vok-extractable.h>

G_BEGIN_DECLS

#define VOK_TYPE_FORMATTER (vok_formatter_get_type ())
G_DECLARE_DERIVABLE_TYPE (VOKFormatter, vok_formatter, VOK, FORMATTER, GInitiallyUnowned)

struct _VOKFormatterClass {
  GInitiallyUnownedClass parent_class;

  gpointer _vok_reserved[8];
};

/**
 * VOK_FORMATTER_DEFAULT_ID:
 * The id of the default formatter's asset: the library's own project
 * format, ".xvok".
 */
#define VOK_FORMATTER_DEFAULT_ID "vok"

G_END_DECLS

#endif /* VOK_FORMATTER_H */
