// Benchmark: a composition of N back-to-back sources against one source of
// the same total length.  Prints figures; asserts nothing about time.  An
// argument names the test pattern: "black" starts at little cost, so that
// the figures show the engine's own cost per switch rather than each new
// source rendering its first frame.
#include <gst/gst.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>

namespace {

constexpr GstClockTime kSourceLength = GST_SECOND;
const char *const kCaps = "video/x-raw,width=320,height=240,framerate=30/1";
const char *pattern = "smpte";

GstElement *
make_videotest (GstClockTime start, GstClockTime duration)
{
  GstElement *source = gst_element_factory_make ("ruzsource", nullptr);
  GstElement *videotestsrc = gst_element_factory_make ("videotestsrc", nullptr);
  GstCaps *caps = gst_caps_from_string (kCaps);
  gboolean ignored;

  g_object_set (source, "start", start, "duration", duration, "inpoint", start, "caps", caps, nullptr);
  gst_caps_unref (caps);
  gst_util_set_object_arg (G_OBJECT (videotestsrc), "pattern", pattern);
  gst_bin_add (GST_BIN (source), videotestsrc);
  g_signal_emit_by_name (source, "commit", FALSE, &ignored);
  return source;
}

GstElement *
make_composition (guint sources, GstClockTime each)
{
  GstElement *comp = gst_element_factory_make ("ruzcomposition", nullptr);
  gboolean ignored;

  for (guint i = 0; i < sources; ++i)
    gst_bin_add (GST_BIN (comp), make_videotest (i * each, each));
  g_signal_emit_by_name (comp, "commit", TRUE, &ignored);
  return comp;
}

// Plays the composition to its end; returns the wall time in seconds.
double
play (GstElement *comp)
{
  GstElement *pipeline = gst_pipeline_new (nullptr);
  GstElement *sink = gst_element_factory_make ("fakesink", nullptr);
  GstBus *bus = gst_element_get_bus (pipeline);

  g_object_set (sink, "sync", FALSE, nullptr);
  gst_bin_add_many (GST_BIN (pipeline), comp, sink, nullptr);
  gst_element_link (comp, sink);

  const gint64 begin = g_get_monotonic_time ();
  gst_element_set_state (pipeline, GST_STATE_PLAYING);
  GstMessage *message = gst_bus_timed_pop_filtered (bus, GST_CLOCK_TIME_NONE,
      (GstMessageType) (GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
  const gint64 end = g_get_monotonic_time ();

  if (GST_MESSAGE_TYPE (message) == GST_MESSAGE_ERROR) {
    std::fprintf (stderr, "error from %s\n", GST_OBJECT_NAME (GST_MESSAGE_SRC (message)));
    std::exit (1);
  }
  gst_message_unref (message);
  gst_element_set_state (pipeline, GST_STATE_NULL);
  gst_object_unref (bus);
  gst_object_unref (pipeline);
  return (end - begin) / 1e6;
}

// The machine is shared: the best of a few runs is the closest to the cost.
// The two sides take turns, so that a change in the machine's speed meanwhile
// (other work, which core a thread gets) reaches both alike.
void
best_of_three (guint sources, double *composed, double *single)
{
  *composed = *single = G_MAXDOUBLE;
  for (int i = 0; i < 3; ++i) {
    *composed = std::min (*composed, play (make_composition (sources, kSourceLength)));
    *single = std::min (*single, play (make_composition (1, sources * kSourceLength)));
  }
}

} // namespace

int
main (int argc, char **argv)
{
  gst_init (&argc, &argv);
  if (argc > 1)
    pattern = argv[1];
  std::printf ("pattern %s\n", pattern);
  std::printf ("%6s %12s %12s %8s %14s %14s\n", "N", "composition", "one source", "ratio", "per stack", "per switch");
  for (guint n : {10u, 100u, 1000u}) {
    double composed, single;
    best_of_three (n, &composed, &single);
    // Per stack: one second of content plus one switch.
    std::printf ("%6u %11.3fs %11.3fs %8.2f %11.1f us %11.1f us\n", n, composed, single, composed / single,
        composed / n * 1e6, (composed - single) / (n - 1) * 1e6);
    std::fflush (stdout);
  }
  gst_deinit ();
  return 0;
}
