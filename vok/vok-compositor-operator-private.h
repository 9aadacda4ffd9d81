/* Internal: the compositor's blend-operator enumeration, read from the element. */
#ifndef VOK_COMPOSITOR_OPERATOR_PRIVATE_H
#define VOK_COMPOSITOR_OPERATOR_PRIVATE_H

#include <gst/gst.h>

G_BEGIN_DECLS

/* Writes the default blend operator of the compositor's sink pads through
 * @default_operator_value and returns the operator enumeration's type;
 * G_TYPE_NONE and 0 when no compositor is installed. */
GType gst_compositor_operator_get_type_and_default_value (int *default_operator_value);

G_END_DECLS

#endif /* VOK_COMPOSITOR_OPERATOR_PRIVATE_H */
