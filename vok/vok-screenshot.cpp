/* The frame grab: the frame a play sink is showing, converted to given caps,
 * through the sink's "convert-sample" action signal.  NULL when the sink has
 * no frame to give. */
#include "vok-screenshot.h"

/**
 * vok_play_sink_convert_frame:
 * @playsink: (transfer none): a playsink
 * @caps: (transfer none): the format wanted
 *
 * Returns: (transfer full) (nullable): the frame it shows, converted, or NULL.
 */
GstSample *
vok_play_sink_convert_frame (GstElement *playsink, GstCaps *caps)
{
  GstSample *sample = NULL;

  g_signal_emit_by_name (playsink, "convert-sample", caps, &sample);
  return sample;
}
