/* Tempo change: a pitch operation between audio sources with in-points,
 * under an identity operation with an in-point of its own, watched on
 * thirteen pads while playing and while seeking. */
#include "common.h"

#include <vok/vok.h>

#include <stdlib.h>

// Plays and seeks a composition whose middle four seconds run through a pitch element with a
// changed rate, and checks the seek and segment times on both sides of it. _setup_test builds the
// graph and puts a probe with its own record on each watched pad. The expect functions then fill
// the records in stream order, one stretch at a time, before the state change or seek that sets
// the events off. The probes compare passing events with the next entry, and check_all_received
// catches those that never came. The probes own the records, so these die with the pipeline.
typedef struct {
  gchar *name;
  guint expect_num_segments;
  guint num_segments;
  GArray *segment_times;
  GArray *seeks_at_segment;
  guint expect_num_seeks;
  guint num_seeks;
  GArray *seek_starts;
  GArray *seek_stops;
  GArray *segments_at_seek;
  guint num_eos;
  guint expect_num_eos;
} PadEventData;

// May hold nothing but PadEventData pointers, because set_records walks it as an array. The ruz_
// fields and post_src watch pads of the composition's objects, sink_sink watches the pipeline's
// sink, and the rest watch the elements inside the objects.
typedef struct {
  PadEventData *ruz_previous_src;
  PadEventData *post_src;
  PadEventData *ruz_source_src;
  PadEventData *ruz_oper_src;
  PadEventData *ruz_oper_sink;
  PadEventData *ruz_identity_src;
  PadEventData *previous_audio_src;
  PadEventData *post_audio_src;
  PadEventData *source_audio_src;
  PadEventData *pitch_src;
  PadEventData *pitch_sink;
  PadEventData *identity_src;
  PadEventData *sink_sink;
} PadEventSet;

// Must equal the number of fields in PadEventSet. A larger value makes the loops read past the
// struct, and a smaller one leaves the last pads unchecked.
#define N_WATCHED_PADS 13

static PadEventData **
set_records (PadEventSet *set)
{
  return (PadEventData **) set;
}

// Runs as the destroy notify of the pad probe, so a record lives exactly as long as its probe.
// Test code must neither call this nor read a record once the pipeline is gone.
static void
_pad_event_data_free (PadEventData *data)
{
  g_free (data->name);
  g_array_unref (data->segment_times);
  g_array_unref (data->seeks_at_segment);
  g_array_unref (data->seek_starts);
  g_array_unref (data->seek_stops);
  g_array_unref (data->segments_at_seek);
  g_free (data);
}

#define SEGMENT_FORMAT                                                        \
  "flags: %i, rate: %g, applied_rate: %g, format: %i, "                       \
  "base: %lu, offset: %lu, start: %lu, stop: %lu, time: %lu, position: %lu, " \
  "duration: %lu"
// Lists the same eleven fields in the same order as SEGMENT_FORMAT, so the two macros must change
// together. The argument is evaluated eleven times and should be a plain pointer.
#define SEGMENT_ARGS(s)                                                                                            \
  (s)->flags, (s)->rate, (s)->applied_rate, (s)->format, (s)->base, (s)->offset, (s)->start, (s)->stop, (s)->time, \
      (s)->position, (s)->duration

// Checks a segment against the next expected entry, and also that the right number of seeks came
// before it. That second check ties the two kinds of event into one order.
static void
check_segment (PadEventData *data, GstEvent *event)
{
  const GstSegment *segment;
  GstSegment expect_segment;
  guint num, expect_num_seeks;

  gst_event_parse_segment (event, &segment);
  GST_DEBUG ("%s segment: " SEGMENT_FORMAT, data->name, SEGMENT_ARGS (segment));
  // A segment without a stop is left out before the counter moves, so it takes up no expected
  // entry.
  if (segment->stop == GST_CLOCK_TIME_NONE) {
    GST_DEBUG ("%s: ignoring pre-roll segment", data->name);
    return;
  }

  num = ++data->num_segments;
  fail_unless (num <= data->expect_num_segments, "%s received %u segments, more than the expected %u segments",
      data->name, num, data->expect_num_segments);
  // The count check above has to come first: it keeps num - 1 inside the arrays, which hold one
  // entry per expected segment.
  expect_num_seeks = g_array_index (data->seeks_at_segment, guint, num - 1);
  fail_unless (data->num_seeks == expect_num_seeks,
      "%s has received %u segments, compared to %u seeks, but expected %u seeks", data->name, num, data->num_seeks,
      expect_num_seeks);

  // Starting from a copy of the received segment limits the comparison to the four fields
  // overwritten below. Base, start, stop and the others match themselves and are only printed on
  // failure.
  gst_segment_copy_into (segment, &expect_segment);
  expect_segment.rate = 1.0;
  expect_segment.applied_rate = 1.0;
  expect_segment.format = GST_FORMAT_TIME;
  expect_segment.time = g_array_index (data->segment_times, GstClockTime, num - 1);
  fail_unless (gst_segment_is_equal (segment, &expect_segment),
      "%s %uth segment is not equal to the expected. Received:\n" SEGMENT_FORMAT "\nExpected\n" SEGMENT_FORMAT,
      data->name, num - 1, SEGMENT_ARGS (segment), SEGMENT_ARGS (&expect_segment));
}

// Mirror of check_segment for seeks: the nth seek must match the nth expected start and stop, and
// must arrive after the recorded number of segments.
static void
check_seek (PadEventData *data, GstEvent *event)
{
  gdouble rate;
  GstFormat format;
  GstSeekType start_type, stop_type;
  gint64 start, stop;
  guint num, i, expect_num_segments;

  gst_event_parse_seek (event, &rate, &format, NULL, &start_type, &start, &stop_type, &stop);
  GST_DEBUG ("%s seek: rate: %g, start: %li, stop: %li", data->name, rate, start, stop);

  num = ++data->num_seeks;
  i = num - 1;
  fail_unless (num <= data->expect_num_seeks, "%s received %u seeks, more than the expected %u seeks", data->name, num,
      data->expect_num_seeks);
  expect_num_segments = g_array_index (data->segments_at_seek, guint, i);
  fail_unless (data->num_segments == expect_num_segments,
      "%s has received %u seeks, compared to %u segments, but expected %u segments", data->name, num,
      data->num_segments, expect_num_segments);
  fail_unless (rate == 1.0, "%s %uth seek has a rate of %g rather than 1.0", data->name, i, rate);
  fail_unless (format == GST_FORMAT_TIME, "%s %uth seek has a format of %i  than a time format", data->name, i, format);
  fail_if (start_type == GST_SEEK_TYPE_END, "%s %uth seek-start is seek-end", data->name, i);
  fail_if (stop_type == GST_SEEK_TYPE_END, "%s %uth seek-stop is seek-end", data->name, i);
  {
    gint64 expect = g_array_index (data->seek_starts, GstClockTime, i);

    fail_unless (start == expect,
        "%s %uth seek start is %" GST_TIME_FORMAT ", rather than the expected %" GST_TIME_FORMAT, data->name, i,
        GST_TIME_ARGS (start), GST_TIME_ARGS (expect));
  }
  {
    // The stored GstClockTime is read as signed, so an expected GST_CLOCK_TIME_NONE becomes -1,
    // the stop that a seek without an end carries.
    gint64 expect = g_array_index (data->seek_stops, GstClockTime, i);

    fail_unless (stop == expect,
        "%s %uth seek stop is %" GST_TIME_FORMAT ", rather than the expected %" GST_TIME_FORMAT, data->name, i,
        GST_TIME_ARGS (stop), GST_TIME_ARGS (expect));
  }
}

// Sees seeks travelling upstream and segments and EOS travelling downstream on the same pad. It
// only observes: returning GST_PAD_PROBE_OK lets every event pass on.
static GstPadProbeReturn
_test_pad_events (GstPad *pad, GstPadProbeInfo *info, PadEventData *data)
{
  GstEvent *event = GST_PAD_PROBE_INFO_EVENT (info);

  switch (GST_EVENT_TYPE (event)) {
    case GST_EVENT_SEGMENT:
      check_segment (data, event);
      break;
    case GST_EVENT_SEEK:
      check_seek (data, event);
      break;
    case GST_EVENT_EOS:
      // A surplus EOS fails here at once, while a missing one shows only in
      // _pad_event_data_check_received.
      data->num_eos++;
      fail_unless (data->num_eos <= data->expect_num_eos, "%s received %u EOS, more than the expected %u EOS",
          data->name, data->num_eos, data->expect_num_eos);
      break;
    default:
      break;
  }
  return GST_PAD_PROBE_OK;
}

// Makes an empty record for one static pad and attaches it to a probe. The returned pointer is
// borrowed, since the probe owns the record. Its name carries the rate, so that a failure message
// tells which pass of the loop it came from.
static PadEventData *
_pad_event_data_new (GstElement *element, const gchar *pad_name, const gchar *rate_text)
{
  PadEventData *data = g_new0 (PadEventData, 1);
  GstPad *pad;

  data->segment_times = g_array_new (FALSE, FALSE, sizeof (GstClockTime));
  data->seek_starts = g_array_new (FALSE, FALSE, sizeof (GstClockTime));
  data->seek_stops = g_array_new (FALSE, FALSE, sizeof (GstClockTime));
  data->seeks_at_segment = g_array_new (FALSE, FALSE, sizeof (guint));
  data->segments_at_seek = g_array_new (FALSE, FALSE, sizeof (guint));
  data->name = g_strdup_printf ("%s:%s(%s):%s", G_OBJECT_TYPE_NAME (element), GST_ELEMENT_NAME (element), pad_name,
      rate_text);

  pad = gst_element_get_static_pad (element, pad_name);
  fail_unless (pad, "%s not found", data->name);
  gst_pad_add_probe (pad, GST_PAD_PROBE_TYPE_EVENT_BOTH, (GstPadProbeCallback) _test_pad_events, data,
      (GDestroyNotify) _pad_event_data_free);
  // Drops only the reference from the lookup; the element keeps the pad, and with it the probe and
  // the record.
  gst_object_unref (pad);
  return data;
}

// Appends a seek together with the number of segments expected so far. The order of calls
// therefore matters: a seek added after one segment must arrive when exactly one segment has been
// counted.
static void
_expect_seek (PadEventData *data, GstClockTime start, GstClockTime stop)
{
  data->expect_num_seeks++;
  g_array_append_val (data->seek_starts, start);
  g_array_append_val (data->seek_stops, stop);
  g_array_append_val (data->segments_at_seek, data->expect_num_segments);
}

// Appends a segment together with the number of seeks expected so far. After two calls of
// _expect_stretch, seeks_at_segment holds 1, 2 and segments_at_seek holds 0, 1.
static void
_expect_segment (PadEventData *data, GstClockTime time)
{
  data->expect_num_segments++;
  g_array_append_val (data->segment_times, time);
  g_array_append_val (data->seeks_at_segment, data->expect_num_seeks);
}

/* One stretch on one pad: a seek, then its segment. */
static void
_expect_stretch (PadEventData *data, GstClockTime seek_start, GstClockTime seek_stop, GstClockTime segment_time)
{
  _expect_seek (data, seek_start, seek_stop);
  _expect_segment (data, segment_time);
}

// Completes the checks in the probe, which reject surplus or wrong events but cannot notice absent
// ones.
static void
_pad_event_data_check_received (PadEventData *data)
{
  fail_unless (data->num_eos == data->expect_num_eos, "%s received %u EOS, rather than %u", data->name, data->num_eos,
      data->expect_num_eos);
  fail_unless (data->num_segments == data->expect_num_segments, "%s received %u segments, rather than %u", data->name,
      data->num_segments, data->expect_num_segments);
  fail_unless (data->num_seeks == data->expect_num_seeks, "%s received %u seeks, rather than %u", data->name,
      data->num_seeks, data->expect_num_seeks);
}

static void
check_all_received (PadEventSet *set)
{
  for (guint i = 0; i < N_WATCHED_PADS; i++)
    _pad_event_data_check_received (set_records (set)[i]);
}

// Finds the audio test source inside the bin that is the first child of a source object, by
// looking for its factory name within the element names. The result is borrowed, and finding none
// fails the test.
static GstElement *
_get_source (GstElement *ruz_source)
{
  GstElement *bin, *src = NULL;

  fail_unless (g_list_length (GST_BIN_CHILDREN (ruz_source)));
  bin = GST_ELEMENT (GST_BIN_CHILDREN (ruz_source)->data);
  fail_unless (GST_IS_BIN (bin));
  for (GList *l = GST_BIN_CHILDREN (bin); l && !src; l = l->next)
    if (strstr (GST_ELEMENT_NAME (l->data), "audiotestsrc"))
      src = GST_ELEMENT (l->data);
  fail_unless (src);
  return src;
}

static GstElement *
named_audio_source (const gchar *name, guint64 start, gint64 duration, guint priority, guint64 inpoint,
    const gchar *src_name)
{
  GstElement *source = audiotest_bin_src (name, start, duration, priority, FALSE);

  // The value must be 64 bits wide, as g_object_set takes it from variable arguments; the guint64
  // parameter ensures that.
  g_object_set (source, "inpoint", inpoint, NULL);
  g_object_set (_get_source (source), "name", src_name, NULL);
  return source;
}

// Returns the element wrapped by an operation, as a borrowed pointer, and fails the test if there
// is not exactly one.
static GstElement *
only_child (GstElement *operation)
{
  fail_unless (g_list_length (GST_BIN_CHILDREN (operation)) == 1);
  return GST_ELEMENT (GST_BIN_CHILDREN (operation)->data);
}

// Builds the timeline, commits it and attaches the probes, leaving the expectations empty. The
// caller must fill them before starting the pipeline, because a seek or bounded segment beyond the
// expected count fails at once. The caller frees the returned set through release_pipeline.
static PadEventSet *
_setup_test (GstElement *pipeline, gdouble rate)
{
  GstElement *comp, *sink, *ruz_source, *ruz_previous, *post, *ruz_oper, *ruz_identity;
  PadEventSet *set = g_new0 (PadEventSet, 1);
  gboolean ret = FALSE;
  gchar *rate_text;

  comp = gst_element_factory_make_or_warn ("ruzcomposition", "test_composition");
  gst_element_set_state (comp, GST_STATE_READY);
  sink = gst_element_factory_make_or_warn ("fakeaudiosink", "sink");
  g_object_set (sink, "sync", FALSE, NULL);
  gst_bin_add_many (GST_BIN (pipeline), comp, sink, NULL);
  gst_element_link (comp, sink);

  // The sources follow one another: 0 to 3 s, 3 to 7 s and 7 to 12 s. Their in-points of 99, 7 and
  // 20 s differ, so a mixed-up source or a lost offset shows in the times.
  ruz_source = named_audio_source ("ruz_source", 3 * GST_SECOND, 4 * GST_SECOND, 3, 7 * GST_SECOND, "middle-source");
  ruz_previous = named_audio_source ("ruz_previous", 0, 3 * GST_SECOND, 2, 99 * GST_SECOND, "previous-source");
  post = named_audio_source ("post", 7 * GST_SECOND, 5 * GST_SECOND, 2, 20 * GST_SECOND, "post-source");

  // Covers the same 3 to 7 s as ruz_source, one priority above it, so only the middle stretch
  // passes through the pitch element.
  ruz_oper = new_operation ("ruz_oper", "pitch", 3 * GST_SECOND, 4 * GST_SECOND, 2);
  fail_unless (g_list_length (GST_BIN_CHILDREN (ruz_oper)) == 1);
  g_object_set (only_child (ruz_oper), "rate", rate, NULL);
  ruz_identity = new_operation ("ruz_identity", "identity", 0, 12 * GST_SECOND, 1);
  // Shifts the inner identity's times by 5 s against the composition, while the object's own
  // source pad stays in composition time.
  g_object_set (ruz_identity, "inpoint", 5 * GST_SECOND, NULL);
  fail_unless (g_list_length (GST_BIN_CHILDREN (ruz_oper)) == 1);

  ruz_composition_add (GST_BIN (comp), ruz_source);
  ruz_composition_add (GST_BIN (comp), ruz_previous);
  ruz_composition_add (GST_BIN (comp), post);
  ruz_composition_add (GST_BIN (comp), ruz_oper);
  ruz_composition_add (GST_BIN (comp), ruz_identity);
  commit_and_wait (comp, &ret);
  fail_unless (ret);

  verify_object_times (ruz_source, 3 * GST_SECOND, 7 * GST_SECOND, 4 * GST_SECOND);
  verify_object_times (ruz_oper, 3 * GST_SECOND, 7 * GST_SECOND, 4 * GST_SECOND);
  verify_object_times (ruz_previous, 0, 3 * GST_SECOND, 3 * GST_SECOND);
  verify_object_times (post, 7 * GST_SECOND, 12 * GST_SECOND, 5 * GST_SECOND);
  verify_object_times (ruz_identity, 0, 12 * GST_SECOND, 12 * GST_SECOND);
  // No duration is set on the composition here; its 12 s follow from its objects, 3 + 4 + 5.
  verify_object_times (comp, 0, 12 * GST_SECOND, 12 * GST_SECOND);

  rate_text = g_strdup_printf ("rate=%g", rate);
  set->ruz_previous_src = _pad_event_data_new (ruz_previous, "src", rate_text);
  set->post_src = _pad_event_data_new (post, "src", rate_text);
  set->ruz_source_src = _pad_event_data_new (ruz_source, "src", rate_text);
  set->ruz_oper_src = _pad_event_data_new (ruz_oper, "src", rate_text);
  set->ruz_oper_sink = _pad_event_data_new (ruz_oper, "sink", rate_text);
  set->ruz_identity_src = _pad_event_data_new (ruz_identity, "src", rate_text);
  set->previous_audio_src = _pad_event_data_new (_get_source (ruz_previous), "src", rate_text);
  set->post_audio_src = _pad_event_data_new (_get_source (post), "src", rate_text);
  set->source_audio_src = _pad_event_data_new (_get_source (ruz_source), "src", rate_text);
  set->pitch_src = _pad_event_data_new (only_child (ruz_oper), "src", rate_text);
  set->pitch_sink = _pad_event_data_new (only_child (ruz_oper), "sink", rate_text);
  set->identity_src = _pad_event_data_new (only_child (ruz_identity), "src", rate_text);
  set->sink_sink = _pad_event_data_new (sink, "sink", rate_text);
  g_free (rate_text);
  return set;
}

// Leaves vok_deinit to process exit, so one initialisation serves all the rates a test loops over.
static void
late_vok_init (void)
{
  if (atexit ((void (*) (void)) vok_deinit))
    GST_ERROR ("failed to set vok_deinit as exit function");
  vok_init ();
}

// Covers 0 to 3 s, without the pitch. Object pads use composition time, while inner elements add
// their in-point: the identity runs from 5 to 8 s and the audio source from 99 to 102 s.
static void
expect_first_stretch (PadEventSet *set)
{
  _expect_stretch (set->sink_sink, 0, 3 * GST_SECOND, 0);
  _expect_stretch (set->ruz_identity_src, 0, 3 * GST_SECOND, 0);
  _expect_stretch (set->identity_src, 5 * GST_SECOND, 8 * GST_SECOND, 5 * GST_SECOND);
  _expect_stretch (set->ruz_previous_src, 0, 3 * GST_SECOND, 0);
  _expect_stretch (set->previous_audio_src, 99 * GST_SECOND, 102 * GST_SECOND, 99 * GST_SECOND);
}

// Covers 3 to 7 s. Above the pitch the stretch lasts 4 s; below it lasts R, the 4 s times the
// rate. At rate 0.5, R is 2 s, so the pitch sink ends at 2 s, the source object runs from 3 to 5 s
// and its audio source from 7 to 9 s. At rate 4.0 the source object reaches 19 s, well past its
// own stop at 7 s.
static void
expect_second_stretch (PadEventSet *set, GstClockTime R)
{
  _expect_stretch (set->sink_sink, 3 * GST_SECOND, 7 * GST_SECOND, 3 * GST_SECOND);
  _expect_stretch (set->ruz_identity_src, 3 * GST_SECOND, 7 * GST_SECOND, 3 * GST_SECOND);
  _expect_stretch (set->identity_src, 8 * GST_SECOND, 12 * GST_SECOND, 8 * GST_SECOND);
  _expect_stretch (set->ruz_oper_src, 3 * GST_SECOND, 7 * GST_SECOND, 3 * GST_SECOND);
  _expect_stretch (set->pitch_src, 0, 4 * GST_SECOND, 0);
  _expect_stretch (set->pitch_sink, 0, R, 0);
  _expect_stretch (set->ruz_oper_sink, 3 * GST_SECOND, 3 * GST_SECOND + R, 3 * GST_SECOND);
  _expect_stretch (set->ruz_source_src, 3 * GST_SECOND, 3 * GST_SECOND + R, 3 * GST_SECOND);
  _expect_stretch (set->source_audio_src, 7 * GST_SECOND, 7 * GST_SECOND + R, 7 * GST_SECOND);
}

// Covers 7 to 12 s, again without the pitch, so the rate does not shift these times: the last
// source runs from 20 to 25 s whatever the tempo before it.
static void
expect_third_stretch (PadEventSet *set)
{
  _expect_stretch (set->sink_sink, 7 * GST_SECOND, 12 * GST_SECOND, 7 * GST_SECOND);
  _expect_stretch (set->ruz_identity_src, 7 * GST_SECOND, 12 * GST_SECOND, 7 * GST_SECOND);
  _expect_stretch (set->identity_src, 12 * GST_SECOND, 17 * GST_SECOND, 12 * GST_SECOND);
  _expect_stretch (set->post_src, 7 * GST_SECOND, 12 * GST_SECOND, 7 * GST_SECOND);
  _expect_stretch (set->post_audio_src, 20 * GST_SECOND, 25 * GST_SECOND, 20 * GST_SECOND);
}

// Needs the pipeline in the NULL state and all checks done, since dropping the pipeline also frees
// the records. Only the array of pointers is left to free here.
static void
release_pipeline (GstElement *pipeline, GstBus *bus, PadEventSet *set)
{
  ASSERT_OBJECT_REFCOUNT_BETWEEN (pipeline, "main pipeline", 1, 2);
  gst_object_unref (pipeline);
  ASSERT_OBJECT_REFCOUNT_BETWEEN (bus, "main bus", 1, 2);
  gst_object_unref (bus);
  g_free (set);
}

// Returns the EOS message, which the caller must unref. EOS messages from other elements are
// dropped. The loop has no limit of its own and relies on the timeout of the test case.
static GstMessage *
poll_for_pipeline_eos (GstElement *pipeline, GstBus *bus)
{
  GST_DEBUG ("Let's poll the bus");
  while (TRUE) {
    GstMessage *message = gst_bus_poll (bus, GST_MESSAGE_ANY, GST_SECOND / 10);

    if (message == NULL)
      continue;
    if (GST_MESSAGE_TYPE (message) == GST_MESSAGE_EOS && GST_MESSAGE_SRC (message) == GST_OBJECT (pipeline))
      return message;
    if (GST_MESSAGE_TYPE (message) == GST_MESSAGE_ERROR)
      fail_on_error (message);
    gst_message_unref (message);
  }
}

GST_START_TEST (test_tempochange_play)
{
  const gdouble rates[] = {0.5, 4.0, 1.0};

  late_vok_init ();
  for (gdouble rate : rates) {
    GstElement *pipeline;
    PadEventSet *set;
    // Source time, in nanoseconds, used up by the 4 s of pitched output: 2000000000 at rate 0.5.
    GstClockTime R = (GstClockTime) (4.0 * rate * 1000000000);
    GstMessage *eos;
    GstBus *bus;

    GST_DEBUG ("rate = %g", rate);
    pipeline = gst_pipeline_new ("test_pipeline");
    set = _setup_test (pipeline, rate);
    expect_first_stretch (set);
    expect_second_stretch (set, R);
    expect_third_stretch (set);
    for (guint i = 0; i < N_WATCHED_PADS; i++)
      set_records (set)[i]->expect_num_eos = 1;
    // The identity spans all three stretches and gets an EOS at the end of each, whereas the sink
    // is expected to see only the last.
    set->identity_src->expect_num_eos = 3;
    set->ruz_identity_src->expect_num_eos = 3;

    bus = gst_element_get_bus (pipeline);
    GST_DEBUG ("Setting pipeline to PLAYING");
    fail_if (gst_element_set_state (GST_ELEMENT (pipeline), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE);
    eos = poll_for_pipeline_eos (pipeline, bus);

    GST_DEBUG ("Setting pipeline to NULL");
    // Once this succeeds the streaming threads have stopped, so the counters can no longer change
    // while they are checked.
    fail_unless (gst_element_set_state (GST_ELEMENT (pipeline), GST_STATE_NULL) == GST_STATE_CHANGE_SUCCESS);
    // The message holds a reference to the pipeline, its source, and must go before
    // release_pipeline checks the reference count.
    gst_message_unref (eos);
    check_all_received (set);
    release_pipeline (pipeline, bus, set);
  }
}

GST_END_TEST;

// Waits until a state change or flushing seek has prerolled. An EOS fails the test, as a paused
// pipeline should not run to its end.
static void
wait_async_done (GstBus *bus)
{
  GST_DEBUG ("Let's poll the bus");
  while (TRUE) {
    GstMessage *message = gst_bus_poll (bus, GST_MESSAGE_ANY, GST_SECOND / 10);

    if (message == NULL)
      continue;
    if (GST_MESSAGE_TYPE (message) == GST_MESSAGE_ASYNC_DONE) {
      gst_message_unref (message);
      return;
    }
    if (GST_MESSAGE_TYPE (message) == GST_MESSAGE_EOS)
      fail_if (TRUE, "Received EOS");
    if (GST_MESSAGE_TYPE (message) == GST_MESSAGE_ERROR)
      fail_on_error (message);
    gst_message_unref (message);
  }
}

// Queues the events of a seek to a position between 3 and 7 s. Starts move with the position but
// stops stay at the end of the stretch. For 3.1 s at rate 2.0, the pitch source starts at 0.1 s,
// its sink at 0.2 s and the audio source at 7.2 s, ending at 4, 8 and 15 s.
static void
expect_seek_into_pitch (PadEventSet *set, GstClockTime position, GstClockTime pitch_start,
    GstClockTime pitch_sink_start, GstClockTime source_offset, GstClockTime R)
{
  // The sink pad sees two seeks before one segment: first the open-ended seek made by the test,
  // then one that stops at the end of the stretch.
  _expect_seek (set->sink_sink, position, GST_CLOCK_TIME_NONE);
  _expect_stretch (set->sink_sink, position, 7 * GST_SECOND, position);
  _expect_stretch (set->ruz_identity_src, position, 7 * GST_SECOND, position);
  _expect_stretch (set->identity_src, position + 5 * GST_SECOND, 12 * GST_SECOND, position + 5 * GST_SECOND);
  _expect_stretch (set->ruz_oper_src, position, 7 * GST_SECOND, position);
  _expect_stretch (set->pitch_src, pitch_start, 4 * GST_SECOND, pitch_start);
  _expect_stretch (set->pitch_sink, pitch_sink_start, R, pitch_sink_start);
  _expect_stretch (set->ruz_oper_sink, 3 * GST_SECOND + source_offset, 3 * GST_SECOND + R,
      3 * GST_SECOND + source_offset);
  _expect_stretch (set->ruz_source_src, 3 * GST_SECOND + source_offset, 3 * GST_SECOND + R,
      3 * GST_SECOND + source_offset);
  _expect_stretch (set->source_audio_src, 7 * GST_SECOND + source_offset, 7 * GST_SECOND + R,
      7 * GST_SECOND + source_offset);
}

GST_START_TEST (test_tempochange_seek)
{
  const gdouble rates[] = {2.0, 0.25, 1.0};
  const GstClockTime offset = 100 * GST_MSECOND;

  late_vok_init ();
  for (gdouble rate : rates) {
    GstElement *pipeline;
    PadEventSet *set;
    GstClockTime R = (GstClockTime) (rate * 4.0 * 1000000000);
    // The 100 ms offset scaled to source time, 25 ms at rate 0.25.
    GstClockTime a = (GstClockTime) (rate * 100000000);
    // Source time at 100 ms before the end of the stretch. For the rates used here b and c come
    // out equal, for example 975 ms at rate 0.25.
    GstClockTime b = (GstClockTime) (rate * 4000000000.0 - rate * 100000000);
    GstClockTime c = (GstClockTime) (rate * 3900000000.0);
    GstBus *bus;

    GST_DEBUG ("rate = %g", rate);
    pipeline = gst_pipeline_new ("test_pipeline");
    set = _setup_test (pipeline, rate);
    expect_first_stretch (set);

    GST_DEBUG ("Setting pipeline to PAUSED");
    fail_unless (gst_element_set_state (GST_ELEMENT (pipeline), GST_STATE_PAUSED) == GST_STATE_CHANGE_ASYNC);
    bus = gst_element_get_bus (pipeline);
    wait_async_done (bus);
    // Prerolling reaches only the first stretch, so the pads of the pitch and of the last source
    // must still have counted nothing.
    check_all_received (set);

    // Expectations go in before the seek, because the probes already check events while the seek
    // call runs. The flush makes the sink preroll again, which gives the next ASYNC_DONE to wait
    // for.
    expect_seek_into_pitch (set, 3 * GST_SECOND + offset, offset, a, a, R);
    fail_unless (gst_element_seek_simple (pipeline, GST_FORMAT_TIME, GST_SEEK_FLAG_FLUSH, 3 * GST_SECOND + offset));
    wait_async_done (bus);
    check_all_received (set);

    // Lands at 6.9 s, still inside the pitched stretch, so the pads of the first and last source
    // must see nothing new.
    expect_seek_into_pitch (set, 7 * GST_SECOND - offset, 4 * GST_SECOND - offset, b, c, R);
    fail_unless (gst_element_seek_simple (pipeline, GST_FORMAT_TIME, GST_SEEK_FLAG_FLUSH, 7 * GST_SECOND - offset));
    wait_async_done (bus);
    check_all_received (set);

    GST_DEBUG ("Setting pipeline to NULL");
    fail_unless (gst_element_set_state (GST_ELEMENT (pipeline), GST_STATE_NULL) == GST_STATE_CHANGE_SUCCESS);
    release_pipeline (pipeline, bus, set);
  }
}

GST_END_TEST;

static Suite *
ruz_suite (void)
{
  Suite *s = suite_create ("ruz");
  TCase *tc_chain = tcase_create ("tempochange");

  suite_add_tcase (s, tc_chain);
  // The limit holds for each test function as a whole, thus for all three rates together, and it
  // is what ends a polling loop that waits in vain.
  tcase_set_timeout (tc_chain, 40.0);
  tcase_add_test (tc_chain, test_tempochange_play);
  tcase_add_test (tc_chain, test_tempochange_seek);
  return s;
}

int
main (int argc, char **argv)
{
  Suite *s;

  gst_check_init (&argc, &argv);
  s = ruz_suite ();
  return gst_check_run_suite (s, "kelvor", "tests/check/ruz/tempochange");
}
