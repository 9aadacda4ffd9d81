/* URI sources: two clips of the test media played back to back, alone or
 * beneath a mixer, which seeks them before their decoders found a stream. */
#include "common.h"

#include <vok/vok.h>

// Plays the first second of one media file twice in a row through a composition and checks that
// the sink gets two adjoining one-second segments and data up to the two-second mark.
// play_two_clips does all the work; the tests only choose caps, sink and an optional mixer. Two
// probes watch the sink pad: sinkpad_probe uses up the expected segments, while track_played_time
// records how far the buffers reached, in a PlayedTime that must outlive the streaming.
typedef struct {
  GstSegment segment;  /* the last segment seen */
  GstClockTime played; /* running time of the latest buffer end */
} PlayedTime;

static GstPadProbeReturn
track_played_time (GstPad *pad, GstPadProbeInfo *info, PlayedTime *played)
{
  if (info->type & GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM) {
    GstEvent *event = GST_PAD_PROBE_INFO_EVENT (info);

    if (GST_EVENT_TYPE (event) == GST_EVENT_SEGMENT)
      gst_event_copy_segment (event, &played->segment);
  } else if (info->type & GST_PAD_PROBE_TYPE_BUFFER) {
    GstBuffer *buffer = GST_PAD_PROBE_INFO_BUFFER (info);
    GstClockTime end = GST_BUFFER_PTS (buffer) + GST_BUFFER_DURATION (buffer);
    guint64 clipped_end;

    // Clipping comes first because a position past the segment's stop converts to
    // GST_CLOCK_TIME_NONE, which MAX would keep as the largest value. With a segment from 0 to 1 s
    // and a base of 1 s, a buffer ending at 1.04 s counts as 2 s.
    if (gst_segment_clip (&played->segment, GST_FORMAT_TIME, GST_BUFFER_PTS (buffer), end, NULL, &clipped_end))
      played->played = MAX (played->played,
          gst_segment_to_running_time (&played->segment, GST_FORMAT_TIME, clipped_end));
  }
  return GST_PAD_PROBE_OK;
}

static GstElement *
uri_source (const gchar *name, const gchar *uri, GstClockTime start, GstClockTime duration, const gchar *caps_text)
{
  GstElement *source = gst_element_factory_make_or_warn ("ruzurisource", name);
  GstCaps *caps = gst_caps_from_string (caps_text);

  // The in-point is cast because a bare 0 would be passed as an int where g_object_set reads 64
  // bits.
  g_object_set (source, "uri", uri, "caps", caps, "start", start, "duration", duration, "inpoint", (guint64) 0,
      "priority", 1, NULL);
  gst_caps_unref (caps);
  return source;
}

/* With @mixer_factory set, a mixer spanning both clips sits above them. */
static void
play_two_clips (const gchar *caps_text, const gchar *sink_factory, const gchar *mixer_factory)
{
  gchar *uri = ruz_kit_media_uri ("audio_video.ogg");
  GstElement *pipeline = gst_pipeline_new ("test_pipeline");
  GstElement *comp = gst_element_factory_make_or_warn ("ruzcomposition", NULL);
  GstElement *sink = gst_element_factory_make_or_warn (sink_factory, "sink");
  SegmentCollect *collect = g_new0 (SegmentCollect, 1);
  PlayedTime played;
  gboolean ret = FALSE;
  GstPad *sinkpad;
  GstBus *bus;

  gst_segment_init (&played.segment, GST_FORMAT_TIME);
  played.played = 0;
  ruz_composition_add (GST_BIN (comp), uri_source ("first", uri, 0, GST_SECOND, caps_text));
  ruz_composition_add (GST_BIN (comp), uri_source ("second", uri, GST_SECOND, GST_SECOND, caps_text));
  g_free (uri);
  // Priority 0 puts the mixer above the clips at priority 1. The expectations below stay the same
  // with or without it.
  if (mixer_factory)
    ruz_composition_add (GST_BIN (comp), new_operation ("mixer", mixer_factory, 0, 2 * GST_SECOND, 0));
  commit_and_wait (comp, &ret);
  fail_unless (ret);
  verify_object_times (comp, 0, 2 * GST_SECOND, 2 * GST_SECOND);

  g_object_set (sink, "sync", FALSE, NULL);
  gst_bin_add_many (GST_BIN (pipeline), comp, sink, NULL);
  fail_unless (gst_element_link (comp, sink));
  collect->comp = comp;
  collect->sink = sink;
  collect->expected_segments = g_list_append (NULL, segment_new (1.0, GST_FORMAT_TIME, 0, GST_SECOND, 0));
  collect->expected_segments = g_list_append (collect->expected_segments,
      segment_new (1.0, GST_FORMAT_TIME, 0, GST_SECOND, GST_SECOND));
  // Both probes borrow their data, and played lives on the stack, so streaming must have ended
  // before this function returns.
  sinkpad = gst_element_get_static_pad (sink, "sink");
  gst_pad_add_probe (sinkpad, GST_PAD_PROBE_TYPE_DATA_DOWNSTREAM, (GstPadProbeCallback) sinkpad_probe, collect, NULL);
  gst_pad_add_probe (sinkpad, GST_PAD_PROBE_TYPE_DATA_DOWNSTREAM, (GstPadProbeCallback) track_played_time, &played,
      NULL);

  bus = gst_element_get_bus (pipeline);
  fail_if (gst_element_set_state (pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE);
  poll_the_bus (bus);
  // Stops the streaming threads, so that the results below can be read without a race.
  fail_if (gst_element_set_state (pipeline, GST_STATE_NULL) == GST_STATE_CHANGE_FAILURE);

  // An empty list means that both segments arrived. The base must then have grown by 1 s for each
  // of them.
  fail_if (collect->expected_segments != NULL);
  assert_equals_uint64 (collect->expected_base, 2 * GST_SECOND);
  /* The last buffer ends the second clip, give or take a frame. */
  fail_unless (played.played > 2 * GST_SECOND - 100 * GST_MSECOND && played.played <= 2 * GST_SECOND,
      "played %" GST_TIME_FORMAT " instead of 2 s", GST_TIME_ARGS (played.played));

  gst_object_unref (sinkpad);
  gst_object_unref (bus);
  gst_object_unref (pipeline);
  // Comes after the pipeline is released, as the probe on the sink pad still points to collect
  // until then.
  collect_free (collect);
}

// The caps and the sink must be of the same kind, since the media file is asked for one raw stream
// only.
GST_START_TEST (test_two_video_clips_back_to_back)
{
  vok_init ();
  play_two_clips ("video/x-raw", "fakevideosink", NULL);
  vok_deinit ();
}

GST_END_TEST;

GST_START_TEST (test_two_audio_clips_back_to_back)
{
  vok_init ();
  play_two_clips ("audio/x-raw", "fakeaudiosink", NULL);
  vok_deinit ();
}

GST_END_TEST;

GST_START_TEST (test_two_audio_clips_beneath_audiomixer)
{
  vok_init ();
  play_two_clips ("audio/x-raw", "fakeaudiosink", "audiomixer");
  vok_deinit ();
}

GST_END_TEST;

GST_START_TEST (test_two_video_clips_beneath_compositor)
{
  vok_init ();
  play_two_clips ("video/x-raw", "fakevideosink", "compositor");
  vok_deinit ();
}

GST_END_TEST;

static Suite *
ruz_suite (void)
{
  Suite *s = suite_create ("ruz-urisource");
  TCase *tc_chain = tcase_create ("urisource");

  suite_add_tcase (s, tc_chain);
  tcase_add_test (tc_chain, test_two_video_clips_back_to_back);
  tcase_add_test (tc_chain, test_two_audio_clips_back_to_back);
  tcase_add_test (tc_chain, test_two_audio_clips_beneath_audiomixer);
  tcase_add_test (tc_chain, test_two_video_clips_beneath_compositor);
  return s;
}

int
main (int argc, char **argv)
{
  Suite *s;

  gst_check_init (&argc, &argv);
  s = ruz_suite ();
  // The number of failed checks becomes the exit status, so zero means success.
  return gst_check_run_suite (s, "ruz", "tests/check/ruz/urisource");
}
