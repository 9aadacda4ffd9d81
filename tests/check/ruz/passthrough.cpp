/* An operation that tells the composition it would pass one of its inputs
 * on unchanged leaves its place to that input: the input plays in the
 * stack without the operation.  Where it declines, or no one answers, it
 * processes its inputs as ever. */
#include "common.h"

#include <vok/vok.h>

#include <initializer_list>

/* What one play saw; written from the threads that build stacks, read
 * once the pipeline stopped. */
typedef struct {
  GstElement *top; /* the source the handler passes; not owned */
  gboolean pass;   /* the handler passes @top when it lies over one other input */
  gint asked;      /* emissions of "pass-through" */
  gint misordered; /* emissions whose inputs did not come topmost first, or with an empty span */
  gboolean mixer_in_first_stack, top_in_first_stack;
  guint frames; /* at the sink */
} Passing;

static gint
pass_top_cb (GstElement *operation, GPtrArray *inputs, guint64 start, guint64 stop, GstClockTime *until,
    Passing *passing)
{
  g_atomic_int_inc (&passing->asked);
  if (start >= stop)
    g_atomic_int_inc (&passing->misordered);
  if (inputs->len != 2)
    return -1;
  if (g_ptr_array_index (inputs, 0) != passing->top)
    g_atomic_int_inc (&passing->misordered);
  return passing->pass ? 0 : -1;
}

static GstPadProbeReturn
count_frames (GstPad *pad, GstPadProbeInfo *info, guint *frames)
{
  (*frames)++;
  return GST_PAD_PROBE_OK;
}

static gboolean
plays_in (GstElement *object, GstElement *comp)
{
  GstObject *parent = gst_object_get_parent (GST_OBJECT (object));
  gboolean in = parent == GST_OBJECT (comp);

  gst_clear_object (&parent);
  return in;
}

/* A compositor over a top source (0 to 1 s) and a bottom one (0 to 2 s),
 * prerolled in the first stack, then played to its end; @handled connects
 * a handler that answers as @passing says. */
static void
play_mixed (Passing *passing, gboolean handled)
{
  GstElement *pipeline = gst_pipeline_new (NULL);
  GstElement *comp = make_composition ();
  GstElement *sink = gst_element_factory_make_or_warn ("fakesink", NULL);
  GstElement *mixer = new_operation ("mixer", "compositor", 0, 2 * GST_SECOND, 0);
  GstElement *bottom = videotest_ruz_src ("bottom", 0, 2 * GST_SECOND, 2, 2);
  gboolean ret = FALSE;

  passing->top = videotest_ruz_src ("top", 0, GST_SECOND, 3, 1);
  if (handled)
    g_signal_connect (mixer, "pass-through", G_CALLBACK (pass_top_cb), passing);
  ruz_composition_add (GST_BIN (comp), mixer);
  ruz_composition_add (GST_BIN (comp), passing->top);
  ruz_composition_add (GST_BIN (comp), bottom);
  commit_and_wait (comp, &ret);
  fail_unless (ret);

  GstPad *sinkpad = gst_element_get_static_pad (sink, "sink");
  gst_pad_add_probe (sinkpad, GST_PAD_PROBE_TYPE_BUFFER, (GstPadProbeCallback) count_frames, &passing->frames, NULL);
  gst_object_unref (sinkpad);
  g_object_set (sink, "sync", FALSE, NULL);
  gst_bin_add_many (GST_BIN (pipeline), comp, sink, NULL);
  fail_unless (gst_element_link (comp, sink));
  GstBus *bus = gst_element_get_bus (pipeline);

  fail_if (gst_element_set_state (pipeline, GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE);
  GstMessage *message = gst_bus_timed_pop_filtered (bus, GST_CLOCK_TIME_NONE,
      (GstMessageType) (GST_MESSAGE_ASYNC_DONE | GST_MESSAGE_ERROR));
  if (GST_MESSAGE_TYPE (message) == GST_MESSAGE_ERROR)
    fail_on_error (message);
  gst_message_unref (message);
  passing->mixer_in_first_stack = plays_in (mixer, comp);
  passing->top_in_first_stack = plays_in (passing->top, comp);

  fail_if (gst_element_set_state (pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE);
  poll_the_bus (bus);
  gst_object_unref (bus);
  set_null (pipeline);
  gst_object_unref (pipeline);
}

GST_START_TEST (test_passed_input_plays_in_the_operations_place)
{
  Passing passing = {NULL, TRUE};

  vok_init ();
  play_mixed (&passing, TRUE);
  /* Asked for each of the two stacks, inputs topmost first, with their span. */
  fail_unless (passing.asked >= 2, "asked %d times", passing.asked);
  assert_equals_int (passing.misordered, 0);
  fail_unless (passing.top_in_first_stack);
  fail_if (passing.mixer_in_first_stack);
  fail_unless (passing.frames > 0);
  vok_deinit ();
}

GST_END_TEST;

GST_START_TEST (test_declined_or_unanswered_mixes)
{
  for (gboolean handled : {(gboolean) TRUE, (gboolean) FALSE}) {
    Passing passing = {NULL, FALSE};

    vok_init ();
    play_mixed (&passing, handled);
    fail_unless (!handled || passing.asked >= 2, "asked %d times", passing.asked);
    fail_unless (passing.top_in_first_stack);
    fail_unless (passing.mixer_in_first_stack);
    fail_unless (passing.frames > 0);
    vok_deinit ();
  }
}

GST_END_TEST;

static Suite *
ruz_suite (void)
{
  Suite *s = suite_create ("ruz-passthrough");
  TCase *tc_chain = tcase_create ("passthrough");

  suite_add_tcase (s, tc_chain);
  tcase_add_test (tc_chain, test_passed_input_plays_in_the_operations_place);
  tcase_add_test (tc_chain, test_declined_or_unanswered_mixes);
  return s;
}

int
main (int argc, char **argv)
{
  Suite *s;

  gst_check_init (&argc, &argv);
  s = ruz_suite ();
  return gst_check_run_suite (s, "ruz", "tests/check/ruz/passthrough");
}
