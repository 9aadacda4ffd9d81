/* How the composition feeds an operation. */
#ifndef RUZ_OPERATION_PRIVATE_H
#define RUZ_OPERATION_PRIVATE_H

#include "ruz-operation.h"

G_BEGIN_DECLS

/* How many inputs the operation takes: its static sinks, or -1 for a mixer
 * that takes any number through request pads. */
gint ruz_operation_n_inputs (RuzOperation *operation);

/* The sink pad for input @index (transfer none); a mixer gets a new one. */
GstPad *ruz_operation_get_input (RuzOperation *operation, guint index);

/* Gives the mixer's request pads back. */
void ruz_operation_release_inputs (RuzOperation *operation);

/* Which of @inputs (RuzObject each, the topmost first) the operation would
 * pass on unchanged from @start until @stop, the others hidden under it;
 * -1 for none. */
gint ruz_operation_passed_input (RuzOperation *operation, GPtrArray *inputs, GstClockTime start, GstClockTime stop);

G_END_DECLS

#endif /* RUZ_OPERATION_PRIVATE_H */
