/* The engine test kit.  The sink-pad probe and the "commited" handler run on
 * GStreamer threads; everything else on the test's thread. */
#include "common.h"

// The makers wrap test elements in ruzsource or ruzoperation bins, commit_and_wait applies the
// changes made to a composition, and ruz_kit_play_and_check plays it into a fakevideosink while a
// pad probe compares the segments that arrive with the expected ones. A SegmentCollect carries the
// state of a play: the probe uses up the expectations from the front and adds up the base, and the
// test's thread touches it only while no data flows. The lock, the condition and the flag serve
// the commit wait alone.
#define GST_CAT_DEFAULT check_debug

static GMutex lock;
static GCond cond;
static gboolean commited; /* guarded by lock: "commited" arrived */

// A missing element fails the test here, so callers use the result without checking for NULL.
GstElement *
gst_element_factory_make_or_warn (const gchar *factoryname, const gchar *name)
{
  GstElement *element = gst_element_factory_make (factoryname, name);

  fail_unless (element != NULL, "Failed to make element %s", factoryname);
  return element;
}

/* The common core of the source makers: the in-point always equals the
 * start, and the maker commits the source once. */
static GstElement *
new_ruz_source (const gchar *name, guint64 start, gint64 duration, guint priority)
{
  GstElement *source = gst_element_factory_make_or_warn ("ruzsource", name);
  gboolean ignored;

  // Variable arguments are read by the property's type, hence the cast of the signed duration to
  // the 64-bit unsigned type.
  g_object_set (source, "start", start, "duration", (guint64) duration, "inpoint", start, "priority", priority, NULL);
  // The signal returns a boolean, and the emission needs a place to store it even when nobody
  // reads it.
  g_signal_emit_by_name (source, "commit", FALSE, &ignored);
  return source;
}

// At 3/2 frames per second a frame lasts two thirds of a second, so a source of two seconds yields
// three buffers. The caps and the child are set after the commit made in new_ruz_source.
GstElement *
videotest_ruz_src (const gchar *name, guint64 start, gint64 duration, gint pattern, guint priority)
{
  GstCaps *caps = gst_caps_from_string ("video/x-raw,format=(string)I420,framerate=(fraction)3/2");
  GstElement *videotestsrc, *source;

  fail_if (caps == NULL);
  videotestsrc = gst_element_factory_make_or_warn ("videotestsrc", NULL);
  g_object_set (videotestsrc, "pattern", pattern, NULL);
  source = new_ruz_source (name, start, duration, priority);
  g_object_set (source, "caps", caps, NULL);
  gst_caps_unref (caps);
  // The bin takes over the floating reference, so the child is not unreffed here.
  gst_bin_add (GST_BIN (source), videotestsrc);
  return source;
}

// Replaces the in-point that the common core had set equal to the start, for sources that begin
// elsewhere in their content.
GstElement *
videotest_ruz_src_full (const gchar *name, guint64 start, gint64 duration, guint64 inpoint, gint pattern,
    guint priority)
{
  GstElement *source = videotest_ruz_src (name, start, duration, pattern, priority);

  g_object_set (source, "inpoint", inpoint, NULL);
  return source;
}

// The new ghost pad belongs to the bin and keeps its own hold on the target, so only the reference
// from the lookup is released.
static void
ghost_src_of (GstElement *bin, GstElement *element)
{
  GstPad *pad = gst_element_get_static_pad (element, "src");

  gst_element_add_pad (bin, gst_ghost_pad_new ("src", pad));
  gst_object_unref (pad);
}

// Returns NULL when the alpha element is not available, so callers must check. It is made first,
// while there is nothing else to release.
GstElement *
videotest_in_bin_ruz_src (const gchar *name, guint64 start, gint64 duration, gint pattern, guint priority)
{
  GstElement *alpha = gst_element_factory_make ("alpha", NULL);
  GstElement *videotestsrc, *bin, *source;

  if (alpha == NULL)
    return NULL;
  videotestsrc = gst_element_factory_make_or_warn ("videotestsrc", NULL);
  g_object_set (videotestsrc, "pattern", pattern, NULL);
  bin = gst_bin_new (NULL);
  source = new_ruz_source (name, start, duration, priority);
  gst_bin_add_many (GST_BIN (bin), videotestsrc, alpha, NULL);
  gst_element_link_pads_full (videotestsrc, "src", alpha, "sink", GST_PAD_LINK_CHECK_NOTHING);
  gst_bin_add (GST_BIN (source), bin);
  ghost_src_of (bin, alpha);
  return source;
}

// intaudio chooses between S16LE and F32LE. The format is forced between audioconvert and
// identity, and since the ghost pad exposes identity, that is the format which leaves the bin.
GstElement *
audiotest_bin_src (const gchar *name, guint64 start, gint64 duration, guint priority, gboolean intaudio)
{
  GstElement *audiotestsrc = gst_element_factory_make_or_warn ("audiotestsrc", NULL);
  GstElement *identity = gst_element_factory_make_or_warn ("identity", NULL);
  GstElement *bin = gst_bin_new (NULL);
  GstElement *source = new_ruz_source (name, start, duration, priority);
  GstElement *audioconvert = gst_element_factory_make_or_warn ("audioconvert", NULL);
  GstCaps *caps = gst_caps_from_string (
      intaudio ? "audio/x-raw,format=(string)S16LE" : "audio/x-raw,format=(string)F32LE");

  gst_bin_add_many (GST_BIN (bin), audiotestsrc, audioconvert, identity, NULL);
  gst_element_link_pads_full (audiotestsrc, "src", audioconvert, "sink", GST_PAD_LINK_CHECK_NOTHING);
  // A filtered link puts a capsfilter into the parent of the two elements, so they must be in the
  // bin before this call.
  fail_if ((gst_element_link_filtered (audioconvert, identity, caps)) != TRUE);
  gst_caps_unref (caps);
  gst_bin_add (GST_BIN (source), bin);
  ghost_src_of (bin, identity);
  return source;
}

// Unlike the source makers, this neither sets an in-point nor commits.
GstElement *
new_operation (const gchar *name, const gchar *factory, guint64 start, gint64 duration, guint priority)
{
  GstElement *element = gst_element_factory_make_or_warn (factory, NULL);
  GstElement *operation = gst_element_factory_make_or_warn ("ruzoperation", name);

  g_object_set (operation, "start", start, "duration", (guint64) duration, "priority", priority, NULL);
  gst_bin_add (GST_BIN (operation), element);
  return operation;
}

// The record is freed with g_free, either by the event probe once it has matched or by
// collect_free.
ExpectedSegment *
segment_new (gdouble rate, GstFormat format, gint64 start, gint64 stop, gint64 position)
{
  ExpectedSegment *segment = g_new0 (ExpectedSegment, 1);

  segment->rate = rate;
  segment->format = format;
  segment->start = start;
  segment->stop = stop;
  segment->position = position;
  return segment;
}

// Copies the records as well as the links, since the probe frees each record it has matched and a
// second play needs them again.
GList *
copy_segment_list (GList *list)
{
  GList *copy = NULL;

  for (GList *l = list; l; l = l->next)
    copy = g_list_append (copy, g_memdup2 (l->data, sizeof (ExpectedSegment)));
  return copy;
}

void
collect_free (SegmentCollect *collect)
{
  // These entries are sequence numbers stored as pointers, so only the links are freed; the
  // expected segments own their memory.
  g_list_free (collect->seen_segments);
  g_list_free_full (collect->expected_segments, g_free);
  g_free (collect);
}

// Only adds: several objects can be added and then applied with one commit_and_wait. Removal,
// below, commits by itself.
gboolean
ruz_composition_add (GstBin *comp, GstElement *object)
{
  return gst_bin_add (comp, object);
}

// The flag is set under the lock before the signal, so the waiter cannot miss it. The lock is not
// recursive and commit_and_wait holds it while emitting "commit", so this handler must run on
// another thread.
void
commited_cb (GstElement *comp, gboolean changed, gpointer user_data)
{
  g_mutex_lock (&lock);
  commited = TRUE;
  g_cond_signal (&cond);
  g_mutex_unlock (&lock);
}

// Stores the result of "commit" in ret and returns once "commited" has arrived, with no time
// limit. The handler is connected before the emission, so that a quick answer is not lost.
void
commit_and_wait (GstElement *comp, gboolean *ret)
{
  gulong handler = g_signal_connect (comp, "commited", G_CALLBACK (commited_cb), NULL);

  g_mutex_lock (&lock);
  // Cleared under the lock before emitting: a handler that fires at once blocks until g_cond_wait
  // lets go of the lock, and its TRUE cannot be overwritten.
  commited = FALSE;
  g_signal_emit_by_name (comp, "commit", TRUE, ret);
  // A condition can wake without a signal, so the flag decides.
  while (!commited)
    g_cond_wait (&cond, &lock);
  g_mutex_unlock (&lock);
  // Otherwise each further commit on the same composition would add one more handler.
  g_signal_handler_disconnect (comp, handler);
}

// FALSE means that the object was not removed or that the commit returned FALSE. The bin drops its
// reference, so a caller who still needs the object must hold one.
gboolean
ruz_composition_remove (GstBin *comp, GstElement *object)
{
  gboolean ret;

  if (!gst_bin_remove (comp, object))
    return FALSE;
  commit_and_wait (GST_ELEMENT (comp), &ret);
  return ret;
}

// Returns only at EOS. A poll that stays empty for a tenth of a second is simply repeated, while
// an error or a segment message fails the test.
void
poll_the_bus (GstBus *bus)
{
  while (TRUE) {
    GstMessage *message = gst_bus_poll (bus, GST_MESSAGE_ANY, GST_SECOND / 10);

    if (message == NULL)
      continue;
    switch (GST_MESSAGE_TYPE (message)) {
      case GST_MESSAGE_EOS:
        GST_DEBUG ("Got an EOS");
        gst_message_unref (message);
        return;
      case GST_MESSAGE_SEGMENT_START:
      case GST_MESSAGE_SEGMENT_DONE:
        GST_WARNING ("Saw a Segment start/stop");
        fail_if (TRUE);
        break;
      case GST_MESSAGE_ERROR: {
        GError *error = NULL;

        gst_message_parse_error (message, &error, NULL);
        fail_unless (FALSE, "Error Message from %s : %s", GST_OBJECT_NAME (GST_MESSAGE_SRC (message)), error->message);
        break;
      }
      default:
        break;
    }
    gst_message_unref (message);
  }
}

static GstPadProbeReturn
sinkpad_buffer_probe (GstPad *sinkpad, GstBuffer *buffer, SegmentCollect *collect)
{
  GST_LOG ("buffer:%p (%" GST_TIME_FORMAT ") , collect:%p", buffer, GST_TIME_ARGS (GST_BUFFER_PTS (buffer)), collect);
  fail_if (!collect->gotsegment, "Received a buffer without a preceding segment");
  return GST_PAD_PROBE_OK;
}

// Checks one segment event and moves the expected base on for the next. With two segments of one
// second at rate 1, the first must have base 0 and adds 1 s, so the second must have base 1 s. At
// rate 2, two seconds of content add only 1 s.
static void
compare_segments (SegmentCollect *collect, ExpectedSegment *segment, GstEvent *event)
{
  const GstSegment *received_segment;
  guint64 running_stop, running_start, running_diff;

  gst_event_parse_segment (event, &received_segment);

  GST_DEBUG ("Got Segment rate:%f, format:%s, start:%" GST_TIME_FORMAT ", stop:%" GST_TIME_FORMAT
             ", time:%" GST_TIME_FORMAT ", base:%" GST_TIME_FORMAT ", offset:%" GST_TIME_FORMAT,
      received_segment->rate, gst_format_get_name (received_segment->format), GST_TIME_ARGS (received_segment->start),
      GST_TIME_ARGS (received_segment->stop), GST_TIME_ARGS (received_segment->time),
      GST_TIME_ARGS (received_segment->base), GST_TIME_ARGS (received_segment->offset));
  GST_DEBUG ("[RUNNING] start:%" GST_TIME_FORMAT " [STREAM] start:%" GST_TIME_FORMAT,
      GST_TIME_ARGS (gst_segment_to_running_time (received_segment, GST_FORMAT_TIME, received_segment->start)),
      GST_TIME_ARGS (gst_segment_to_stream_time (received_segment, GST_FORMAT_TIME, received_segment->start)));
  GST_DEBUG ("Expecting rate:%f, format:%s, start:%" GST_TIME_FORMAT ", stop:%" GST_TIME_FORMAT
             ", position:%" GST_TIME_FORMAT ", base:%" GST_TIME_FORMAT,
      segment->rate, gst_format_get_name (segment->format), GST_TIME_ARGS (segment->start),
      GST_TIME_ARGS (segment->stop), GST_TIME_ARGS (segment->position), GST_TIME_ARGS (collect->expected_base));

  running_start = gst_segment_to_running_time (received_segment, GST_FORMAT_TIME, received_segment->start);
  running_stop = gst_segment_to_running_time (received_segment, GST_FORMAT_TIME, received_segment->stop);
  running_diff = running_stop - running_start;

  fail_if (received_segment->rate != segment->rate);
  fail_if (received_segment->format != segment->format);
  // The expected position is compared with the segment's stream time, not with its own position
  // field.
  assert_equals_int64 (received_segment->time, segment->position);
  assert_equals_int64 (received_segment->base, collect->expected_base);
  // Only the length counts: an expected 0 to 2 s also accepts a segment from 5 s to 7 s.
  assert_equals_uint64 (received_segment->stop - received_segment->start, segment->stop - segment->start);

  collect->expected_base += running_diff;
  GST_DEBUG ("Segment was valid, discarding expected Segment");
}

static GstPadProbeReturn
sinkpad_event_probe (GstPad *sinkpad, GstEvent *event, SegmentCollect *collect)
{
  ExpectedSegment *segment;

  GST_DEBUG ("event:%p (%s seqnum:%d) , collect:%p", event, GST_EVENT_TYPE_NAME (event), GST_EVENT_SEQNUM (event),
      collect);
  if (GST_EVENT_TYPE (event) != GST_EVENT_SEGMENT)
    return GST_PAD_PROBE_OK;

  // Catches one segment too many; one too few shows up after the play, when the list is not empty.
  fail_if (collect->expected_segments == NULL, "Received unexpected segment on pad: %s:%s",
      GST_DEBUG_PAD_NAME (sinkpad));

  // Within a play each later segment needs a sequence number not seen before. The first one starts
  // the list afresh.
  if (collect->gotsegment) {
    fail_if (g_list_find (collect->seen_segments, GINT_TO_POINTER (GST_EVENT_SEQNUM (event))),
        "Got a segment event we already saw before !");
    collect->seen_segments = g_list_append (collect->seen_segments, GINT_TO_POINTER (GST_EVENT_SEQNUM (event)));
  } else {
    g_list_free (collect->seen_segments);
    collect->seen_segments = g_list_append (NULL, GINT_TO_POINTER (GST_EVENT_SEQNUM (event)));
  }

  segment = (ExpectedSegment *) collect->expected_segments->data;
  compare_segments (collect, segment, event);
  // Removing the link does not free the record, hence the g_free that follows.
  collect->expected_segments = g_list_remove (collect->expected_segments, segment);
  g_free (segment);
  collect->gotsegment = TRUE;
  return GST_PAD_PROBE_OK;
}

// Buffer lists match neither test and pass unchecked. Each path returns OK, so the probe only
// watches and drops nothing.
GstPadProbeReturn
sinkpad_probe (GstPad *sinkpad, GstPadProbeInfo *info, SegmentCollect *collect)
{
  if (info->type & GST_PAD_PROBE_TYPE_BUFFER)
    return sinkpad_buffer_probe (sinkpad, GST_PAD_PROBE_INFO_BUFFER (info), collect);
  if (info->type & GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM)
    return sinkpad_event_probe (sinkpad, GST_PAD_PROBE_INFO_EVENT (info), collect);
  return GST_PAD_PROBE_OK;
}

// For a composition whose pad appears later: links it to the sink held in collect, and fails the
// test if that is refused.
void
composition_pad_added_cb (GstElement *composition, GstPad *pad, SegmentCollect *collect)
{
  fail_if (!(gst_element_link_pads_full (composition, GST_OBJECT_NAME (pad), collect->sink, "sink",
      GST_PAD_LINK_CHECK_NOTHING)));
}

/* One play: returns the message that ended it, EOS or an accepted error. */
static GstMessage *
play_until_end (GstBus *bus, GstElement *comp, GQuark error_domain, gboolean first_play)
{
  // The caller must unref the message returned; all others are released at the end of each round.
  while (TRUE) {
    GstMessage *message = gst_bus_poll (bus, GST_MESSAGE_ANY, GST_SECOND / 10);

    if (message == NULL) {
      if (!first_play)
        GST_DEBUG ("bus_poll responded, but there wasn't any message...");
      continue;
    }
    switch (GST_MESSAGE_TYPE (message)) {
      case GST_MESSAGE_EOS:
        if (first_play)
          GST_WARNING ("Got an EOS");
        return message;
      case GST_MESSAGE_ERROR: {
        GError *error = NULL;

        gst_message_parse_error (message, &error, NULL);
        // An error is accepted only in the first play, in the expected domain, and when posted by
        // the composition itself and not by a child.
        if (first_play && error_domain && error->domain == error_domain &&
            GST_MESSAGE_SRC (message) == GST_OBJECT (comp)) {
          GST_DEBUG ("Expected Error Message from %s : %s", GST_OBJECT_NAME (GST_MESSAGE_SRC (message)),
              error->message);
          g_error_free (error);
          return message;
        }
        fail_unless (FALSE, "Error Message from %s : %s", GST_OBJECT_NAME (GST_MESSAGE_SRC (message)), error->message);
        break;
      }
      case GST_MESSAGE_SEGMENT_START:
      case GST_MESSAGE_SEGMENT_DONE:
        GST_WARNING ("Saw a Segment start/stop");
        fail_if (TRUE);
        break;
      default:
        break;
    }
    gst_message_unref (message);
  }
}

// Takes over both comp and the segment list. With an error domain of 0 the composition plays
// twice, to show that it can start again from READY; otherwise it plays once, and that play may
// end in the expected error.
void
ruz_kit_play_and_check (GstElement *comp, GList *segments, GQuark error_domain)
{
  // Taken before anything plays, because the first play uses up the original list.
  GList *copy = copy_segment_list (segments);
  GstElement *pipeline = gst_pipeline_new ("test_pipeline");
  GstElement *sink = gst_element_factory_make_or_warn ("fakevideosink", "sink");
  SegmentCollect *collect;
  GstPad *sinkpad;
  GstBus *bus;

  g_object_set (sink, "sync", FALSE, NULL);
  gst_bin_add_many (GST_BIN (pipeline), comp, sink, NULL);
  collect = g_new0 (SegmentCollect, 1);
  collect->comp = comp;
  collect->sink = sink;
  collect->expected_segments = segments;

  gst_element_link (comp, sink);
  sinkpad = gst_element_get_static_pad (sink, "sink");
  // Installed before PLAYING so that the very first segment is seen.
  gst_pad_add_probe (sinkpad, GST_PAD_PROBE_TYPE_DATA_DOWNSTREAM, (GstPadProbeCallback) sinkpad_probe, collect, NULL);
  bus = gst_element_get_bus (pipeline);

  GST_DEBUG ("Setting pipeline to PLAYING");
  fail_if (gst_element_set_state (GST_ELEMENT (pipeline), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE);
  GST_DEBUG ("Let's poll the bus");
  gst_message_unref (play_until_end (bus, comp, error_domain, TRUE));

  GST_DEBUG ("Setting pipeline to READY");
  // Going to READY stops the streaming threads, so collect can be read and reset below without a
  // lock.
  fail_if (gst_element_set_state (GST_ELEMENT (pipeline), GST_STATE_READY) == GST_STATE_CHANGE_FAILURE);
  fail_if (collect->expected_segments != NULL);
  GST_DEBUG ("Resetted pipeline to READY");

  g_list_free (collect->seen_segments);
  collect->seen_segments = NULL;
  collect->gotsegment = FALSE;
  collect->expected_segments = copy;
  // Running time starts again from zero in the second play.
  collect->expected_base = 0;

  if (!error_domain) {
    GST_DEBUG ("Setting pipeline to PLAYING again");
    fail_if (gst_element_set_state (GST_ELEMENT (pipeline), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE);
    GST_DEBUG ("Let's poll the bus");
    gst_message_unref (play_until_end (bus, comp, 0, FALSE));
    fail_if (collect->expected_segments != NULL);
  }

  fail_if (gst_element_set_state (GST_ELEMENT (pipeline), GST_STATE_NULL) == GST_STATE_CHANGE_FAILURE);
  gst_object_unref (sinkpad);
  ASSERT_OBJECT_REFCOUNT_BETWEEN (pipeline, "main pipeline", 1, 2);
  gst_object_unref (pipeline);
  ASSERT_OBJECT_REFCOUNT_BETWEEN (bus, "main bus", 1, 2);
  gst_object_unref (bus);
  // Freed after the pipeline, whose probe points to it. If the second play was skipped, the
  // untouched copy is released here.
  collect_free (collect);
}

// The caller frees the returned string with g_free.
gchar *
ruz_kit_media_uri (const gchar *name)
{
  gchar *path = g_build_filename (VOK_TEST_MEDIA_DIR, name, NULL);
  gchar *uri = gst_filename_to_uri (path, NULL);

  g_free (path);
  return uri;
}

// Fails the test whatever the error is; the message must be of the error type, or there is nothing
// to parse.
void
fail_on_error (GstMessage *message)
{
  GError *error = NULL;

  gst_message_parse_error (message, &error, NULL);
  fail_unless (FALSE, "Error Message from %s : %s", GST_OBJECT_NAME (GST_MESSAGE_SRC (message)), error->message);
}

void
set_null (GstElement *pipeline)
{
  fail_if (gst_element_set_state (pipeline, GST_STATE_NULL) == GST_STATE_CHANGE_FAILURE);
  // Waits for the task threads to end, which is why the pipeline goes to NULL first.
  gst_task_cleanup_all ();
}

// The composition is already in READY when returned, so a test that never puts it into a pipeline
// must set it to NULL before the last unref.
GstElement *
make_composition (void)
{
  GstElement *comp = gst_element_factory_make_or_warn ("ruzcomposition", "test_composition");

  gst_element_set_state (comp, GST_STATE_READY);
  return comp;
}
