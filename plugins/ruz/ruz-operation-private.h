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
 * -1 for none.  @until, if given, holds @stop and may be brought earlier,
 * to where the answer stops holding. */
gint ruz_operation_passed_input (RuzOperation *operation, GPtrArray *inputs, GstClockTime start, GstClockTime stop,
    GstClockTime *until);

/* Gives back the one request pad behind @input, a sink of the operation's. */
void ruz_operation_release_input (RuzOperation *operation, GstPad *input);

/* The content's request pad behind @input (transfer none), NULL if @input
 * is no requested input. */
GstPad *ruz_operation_get_mixer_pad (RuzOperation *operation, GstPad *input);

G_END_DECLS

#endif /* RUZ_OPERATION_PRIVATE_H */
