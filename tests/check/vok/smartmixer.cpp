/* The video mixing bin fed through frame positioners: each frame lands where
 * its frame-composition meta says, frame by frame. */
#include <gst/video/video.h>

#include "test-utils.h"

#include <initializer_list>

#define OUT_WIDTH 64
#define OUT_HEIGHT 48
// Integer division gives 33333333 ns, so two durations make 66666666 ns. Control points placed at
// such multiples line up with the timestamps of a 30/1 source.
#define FRAME_DURATION (GST_SECOND / 30)

typedef struct {
  guint8 r, g, b;
} Rgb;

static const Rgb RED = {255, 0, 0};
static const Rgb BLUE = {0, 0, 255};
// Half of 255 is 127.5, so either 127 or 128 is a fair result; the tolerance in require_pixel
// accepts both.
static const Rgb HALF_BLUE_ON_RED = {128, 0, 128};

/* Where the top source lies: the positioner's properties and the priority
 * of the object it plays in (the bottom source plays at BOTTOM_PRIORITY). */
typedef struct {
  // A width and height of 0 are expected to stretch the source over the whole output, not to hide
  // it.
  gint posx, posy, width, height;
  gdouble alpha;
  // The smaller number lies on top: 5 covers BOTTOM_PRIORITY, 20 goes beneath it.
  guint priority;
} Layout;

static const guint BOTTOM_PRIORITY = 10;

/* Stands in for an engine object: a bin with a "priority". */
typedef struct {
  // Must stay the first member, since the casts between GObject, GstBin and PriorityBin rely on a
  // shared address.
  GstBin parent;
  guint priority;
} PriorityBin;

typedef struct {
  GstBinClass parent_class;
} PriorityBinClass;

G_DEFINE_TYPE (PriorityBin, priority_bin, GST_TYPE_BIN)

static void
priority_bin_set_property (GObject *object, guint id, const GValue *value, GParamSpec *pspec)
{
  ((PriorityBin *) object)->priority = g_value_get_uint (value);
}

static void
priority_bin_get_property (GObject *object, guint id, GValue *value, GParamSpec *pspec)
{
  g_value_set_uint (value, ((PriorityBin *) object)->priority);
}

static void
priority_bin_class_init (PriorityBinClass *klass)
{
  GObjectClass *object_class = G_OBJECT_CLASS (klass);

  object_class->set_property = priority_bin_set_property;
  object_class->get_property = priority_bin_get_property;
  // Property ids start at 1 because GObject reserves 0. With a single property, the accessors need
  // not look at the id.
  g_object_class_install_property (object_class, 1,
      g_param_spec_uint ("priority", "Priority", "Smaller lies above", 0, G_MAXUINT, 0, G_PARAM_READWRITE));
}

// Nothing to set: GObject zero-fills the instance, which already matches the property's default of
// 0.
static void
priority_bin_init (PriorityBin *self)
{
}

typedef struct {
  gint x, y;
  Rgb colour;
} Probe;

/* A test source of @pattern and size with @frames frames, stamped by a
 * positioner (unless not @positioned), in an object of @priority feeding a
 * new request pad of @mixer; returns the positioner, or the identity that
 * stands in its place. */
static GstElement *
add_source (GstElement *pipeline, GstElement *mixer, const gchar *pattern, gint width, gint height, gint frames,
    guint priority, gboolean positioned = TRUE)
{
  gchar *description = g_strdup_printf ("videotestsrc pattern=%s num-buffers=%d ! "
                                        "capsfilter caps=video/x-raw,format=RGBA,width=%d,height=%d,framerate=30/1",
      pattern, frames, width, height);
  GError *error = NULL;
  // TRUE ghosts the capsfilter's unlinked source pad onto the parsed bin; without it the link to
  // the positioner would find no pad.
  GstElement *source = gst_parse_bin_from_description (description, TRUE, &error);
  g_free (description);
  fail_unless (error == NULL, "%s", error ? error->message : "");

  // The identity passes buffers on untouched, so they reach the mixer without composition meta.
  GstElement *positioner = positioned ? vok_frame_positioner_new () : gst_element_factory_make ("identity", NULL);
  GstElement *object = GST_ELEMENT (g_object_new (priority_bin_get_type (), "priority", priority, NULL));
  gst_bin_add_many (GST_BIN (object), source, positioner, NULL);
  fail_unless (gst_element_link (source, positioner));
  GstPad *positioner_src = gst_element_get_static_pad (positioner, "src");
  // The ghost pad makes the priority bin the element that feeds the mixer. It keeps its own hold
  // on the target, so the local reference can go.
  gst_element_add_pad (object, gst_ghost_pad_new ("src", positioner_src));
  gst_object_unref (positioner_src);
  // Has to come before the pad link: GStreamer refuses to link pads whose elements do not share a
  // parent, and the mixer is already in the pipeline.
  gst_bin_add (GST_BIN (pipeline), object);

  GstPad *sinkpad = gst_element_request_pad_simple (mixer, "sink_%u");
  GstPad *srcpad = gst_element_get_static_pad (object, "src");
  fail_unless_equals_int (gst_pad_link (srcpad, sinkpad), GST_PAD_LINK_OK);
  gst_object_unref (srcpad);
  gst_object_unref (sinkpad);
  // Borrowed: the pipeline owns the element through the object, so callers must not unref it.
  return positioner;
}

// Called from the streaming thread. The sink lends the buffer just for the call, hence the extra
// reference; appending keeps the frames in output order.
static void
collect_frame (GstElement *sink, GstBuffer *buffer, GstPad *pad, GList **frames)
{
  *frames = g_list_append (*frames, gst_buffer_ref (buffer));
}

/* A pipeline of @mixer into a sink that collects the frames in @frames. */
static GstElement *
mixer_pipeline (GstElement **mixer, GList **frames)
{
  GstElement *pipeline = gst_pipeline_new (NULL);
  GstElement *convert = gst_element_factory_make ("videoconvert", NULL);
  GstElement *capsfilter = gst_element_factory_make ("capsfilter", NULL);
  GstElement *sink = gst_element_factory_make ("fakesink", NULL);
  // The videoconvert changes the format but not the size, so these caps also force the mixer
  // itself to compose at 64x48.
  GstCaps *caps = gst_caps_new_simple ("video/x-raw", "format", G_TYPE_STRING, "RGB", "width", G_TYPE_INT, OUT_WIDTH,
      "height", G_TYPE_INT, OUT_HEIGHT, NULL);

  *mixer = vok_smart_mixer_new ();
  g_object_set (capsfilter, "caps", caps, NULL);
  gst_caps_unref (caps);
  // Handoff signals are off by default. Without sync the sink does not wait for the clock, so the
  // frames come as fast as they are made.
  g_object_set (sink, "signal-handoffs", TRUE, "sync", FALSE, NULL);
  g_signal_connect (sink, "handoff", G_CALLBACK (collect_frame), frames);
  gst_bin_add_many (GST_BIN (pipeline), *mixer, convert, capsfilter, sink, NULL);
  fail_unless (gst_element_link_many (*mixer, convert, capsfilter, sink, NULL));
  return pipeline;
}

static void
require_pixel (GstBuffer *frame, const Probe &probe)
{
  GstMapInfo map;
  fail_unless (gst_buffer_map (frame, &map, GST_MAP_READ));
  // Rows of packed RGB are padded to 4 bytes; 64 * 3 = 192 needs no padding. The pixel (8, 4) thus
  // starts at byte 4 * 192 + 8 * 3 = 792.
  const guint stride = GST_ROUND_UP_4 (OUT_WIDTH * 3);
  const guint8 *pixel = map.data + probe.y * stride + probe.x * 3;
  // Copied out, as the mapped pointer is no longer valid after the unmap.
  Rgb seen = {pixel[0], pixel[1], pixel[2]};
  gst_buffer_unmap (frame, &map);

  // The guint8 operands are promoted to int before the subtraction, so a negative difference does
  // not wrap. Two steps of slack absorb rounding in blending and conversion.
  fail_unless (ABS (seen.r - probe.colour.r) <= 2 && ABS (seen.g - probe.colour.g) <= 2 &&
          ABS (seen.b - probe.colour.b) <= 2,
      "pixel (%d, %d) is %u/%u/%u instead of %u/%u/%u", probe.x, probe.y, seen.r, seen.g, seen.b, probe.colour.r,
      probe.colour.g, probe.colour.b);
}

// The probes sit on the edges where they can. "moved" puts 16x16 at (8, 4), covering x 8 to 23 and
// y 4 to 19: (23, 19) is the last blue pixel and (24, 20) is already red. "scaled" turns the
// square source into 32x8, so the aspect ratio is not kept.
static const struct {
  const gchar *name;
  Layout top;
  Probe probes[3];
} layouts[] = {
    {"fills the output", {0, 0, 0, 0, 1.0, 5}, {{0, 0, BLUE}, {63, 47, BLUE}, {32, 24, BLUE}}},
    {"moved", {8, 4, 16, 16, 1.0, 5}, {{8, 4, BLUE}, {23, 19, BLUE}, {24, 20, RED}}},
    {"scaled", {0, 0, 32, 8, 1.0, 5}, {{31, 7, BLUE}, {32, 7, RED}, {5, 8, RED}}},
    {"invisible", {8, 4, 16, 16, 0.0, 5}, {{10, 6, RED}, {0, 0, RED}, {63, 47, RED}}},
    {"half transparent", {8, 4, 16, 16, 0.5, 5}, {{10, 6, HALF_BLUE_ON_RED}, {0, 0, RED}, {30, 30, RED}}},
    {"below, by priority", {8, 4, 16, 16, 1.0, 20}, {{10, 6, RED}, {0, 0, RED}, {23, 19, RED}}},
    {"filling, below", {0, 0, 0, 0, 1.0, 20}, {{10, 6, RED}, {0, 0, RED}, {63, 47, RED}}},
};

/* Lays out the top source over the bottom one, requesting the top one's
 * mixer pad first or last, and returns the composed frame. */
static GstBuffer *
compose (const Layout &l, gboolean top_first)
{
  GList *frames = NULL;
  GstElement *mixer;
  GstElement *pipeline = mixer_pipeline (&mixer, &frames);
  GstElement *top = NULL;

  // With top_first TRUE, i = 0 adds the top source and i = 1 the bottom one; FALSE swaps them. The
  // comparison needs exactly TRUE or FALSE: another non-zero value would match neither pass and
  // leave top NULL.
  for (gint i = 0; i < 2; i++) {
    if ((i == 0) == top_first)
      top = add_source (pipeline, mixer, "blue", 16, 16, 1, l.priority);
    else
      add_source (pipeline, mixer, "red", OUT_WIDTH, OUT_HEIGHT, 1, BOTTOM_PRIORITY);
  }
  // Set before playing, because the single frame must already carry the layout.
  g_object_set (top, "posx", l.posx, "posy", l.posy, "width", l.width, "height", l.height, "alpha", l.alpha, NULL);
  play_to_end (pipeline);
  gst_object_unref (pipeline);

  fail_unless_equals_int (g_list_length (frames), 1);
  // The reference taken in collect_frame passes to the caller; g_list_free releases the list nodes
  // alone.
  GstBuffer *frame = GST_BUFFER (frames->data);
  g_list_free (frames);
  return frame;
}

GST_START_TEST (test_frame_layouts)
{
  for (const auto &layout : layouts) {
    // The casts give the list one element type: in C++ TRUE is a bool expression while FALSE is an
    // int, and the loop could not deduce a type from the mix.
    for (gboolean top_first : {(gboolean) TRUE, (gboolean) FALSE}) {
      GST_INFO ("layout: %s, top source first: %d", layout.name, top_first);
      GstBuffer *frame = compose (layout.top, top_first);
      for (const auto &probe : layout.probes)
        require_pixel (frame, probe);
      gst_buffer_unref (frame);
    }
  }
}
GST_END_TEST;

/* A layout that changes from one frame to the next applies to exactly the
 * frame that carries it. */
GST_START_TEST (test_layout_follows_frames)
{
  GList *frames = NULL;
  GstElement *mixer;
  GstElement *pipeline = mixer_pipeline (&mixer, &frames);
  add_source (pipeline, mixer, "red", OUT_WIDTH, OUT_HEIGHT, 3, BOTTOM_PRIORITY);
  GstElement *top = add_source (pipeline, mixer, "blue", 16, 16, 3, BOTTOM_PRIORITY - 1);
  GstControlSource *steps = gst_interpolation_control_source_new ();

  g_object_set (top, "width", 16, "height", 16, NULL);
  // Mode NONE holds each value until the next point, so posx jumps instead of sliding.
  g_object_set (steps, "mode", GST_INTERPOLATION_MODE_NONE, NULL);
  gst_timed_value_control_source_set (GST_TIMED_VALUE_CONTROL_SOURCE (steps), 0, 0);
  gst_timed_value_control_source_set (GST_TIMED_VALUE_CONTROL_SOURCE (steps), FRAME_DURATION, 40);
  gst_timed_value_control_source_set (GST_TIMED_VALUE_CONTROL_SOURCE (steps), 2 * FRAME_DURATION, 20);
  // An absolute binding writes 40 as 40; the plain direct binding would take values from 0 to 1
  // and map them onto the property's range.
  fail_unless (gst_object_add_control_binding (GST_OBJECT (top),
      gst_direct_control_binding_new_absolute (GST_OBJECT (top), "posx", steps)));
  gst_object_unref (steps);
  play_to_end (pipeline);

  fail_unless_equals_int (g_list_length (frames), 3);
  // The steps go up and then back, so a layout applied one frame early or late puts red where blue
  // is expected. At 40 the source covers x 40 to 55, which leaves 56 inside the output for the red
  // probe.
  const gint expected_posx[] = {0, 40, 20};
  GList *frame = frames;
  for (gint posx : expected_posx) {
    require_pixel (GST_BUFFER (frame->data), {posx, 0, BLUE});
    require_pixel (GST_BUFFER (frame->data), {posx + 16, 0, RED});
    // At posx 0 there is no pixel to the left; x = -1 would read before the start of the frame.
    if (posx > 0)
      require_pixel (GST_BUFFER (frame->data), {posx - 1, 0, RED});
    frame = frame->next;
  }
  g_list_free_full (frames, (GDestroyNotify) gst_buffer_unref);
  gst_object_unref (pipeline);
}
GST_END_TEST;

/* Streams without the meta lie by the priority of the object feeding them,
 * whichever input came first. */
GST_START_TEST (test_stacking_without_meta)
{
  // Both sources fill the output, so one pixel tells which is on top: blue at 9 covers red at 10,
  // blue at 11 is hidden by it.
  static const struct {
    guint blue_priority;
    Rgb seen;
  } cases[] = {{BOTTOM_PRIORITY - 1, BLUE}, {BOTTOM_PRIORITY + 1, RED}};

  for (const auto &c : cases) {
    for (gboolean blue_first : {(gboolean) TRUE, (gboolean) FALSE}) {
      GList *frames = NULL;
      GstElement *mixer;
      GstElement *pipeline = mixer_pipeline (&mixer, &frames);
      for (gint i = 0; i < 2; i++) {
        if ((i == 0) == blue_first)
          add_source (pipeline, mixer, "blue", OUT_WIDTH, OUT_HEIGHT, 1, c.blue_priority, FALSE);
        else
          add_source (pipeline, mixer, "red", OUT_WIDTH, OUT_HEIGHT, 1, BOTTOM_PRIORITY, FALSE);
      }
      play_to_end (pipeline);
      gst_object_unref (pipeline);

      fail_unless_equals_int (g_list_length (frames), 1);
      require_pixel (GST_BUFFER (frames->data), {10, 10, c.seen});
      g_list_free_full (frames, (GDestroyNotify) gst_buffer_unref);
    }
  }
}
GST_END_TEST;

/* An input of the test below: a source pad on an object of a priority,
 * which counts the seeks it is sent and, on its first, may restack
 * another input. */
typedef struct Input Input;
// The pad keeps a plain pointer to this struct, so it must stay at its address while events can
// arrive. Object and pad belong to the pipeline.
struct Input {
  GstElement *object;
  GstPad *pad;
  guint seeks;
  Input *restacked; /* moved to the bottom, with a new segment, when the seek comes */
};

static void
push_segment (Input *input)
{
  GstSegment segment;

  gst_segment_init (&segment, GST_FORMAT_TIME);
  fail_unless (gst_pad_push_event (input->pad, gst_event_new_segment (&segment)));
}

// An event function owns its event, so the type is read before the unref. Other upstream events
// are swallowed and, like the seek, reported as handled.
static gboolean
input_event (GstPad *pad, GstObject *parent, GstEvent *event)
{
  Input *input = (Input *) gst_pad_get_element_private (pad);
  gboolean seek = GST_EVENT_TYPE (event) == GST_EVENT_SEEK;

  gst_event_unref (event);
  // The post-increment counts each seek but lets just the first one, when the count was 0, restack
  // the other input. This runs inside the seek's own dispatch, which makes the interleaving
  // repeatable without a second thread.
  if (seek && input->seeks++ == 0 && input->restacked) {
    // The priority changes before the segment goes out, so code reacting to the segment already
    // reads 11.
    g_object_set (input->restacked->object, "priority", BOTTOM_PRIORITY + 1, NULL);
    push_segment (input->restacked);
  }
  return TRUE;
}

static void
add_input (GstElement *pipeline, GstElement *mixer, Input *input, guint priority)
{
  GstCaps *caps = gst_caps_new_simple ("video/x-raw", "format", G_TYPE_STRING, "RGBA", "width", G_TYPE_INT, OUT_WIDTH,
      "height", G_TYPE_INT, OUT_HEIGHT, "framerate", GST_TYPE_FRACTION, 30, 1, NULL);

  input->object = GST_ELEMENT (g_object_new (priority_bin_get_type (), "priority", priority, NULL));
  input->pad = gst_pad_new ("src", GST_PAD_SRC);
  // The private pointer and the handler are in place before linking, since upstream events may
  // arrive from then on.
  gst_pad_set_element_private (input->pad, input);
  gst_pad_set_event_function (input->pad, input_event);
  gst_element_add_pad (input->object, input->pad);
  gst_bin_add (GST_BIN (pipeline), input->object);
  GstPad *sinkpad = gst_element_request_pad_simple (mixer, "sink_%u");
  fail_unless_equals_int (gst_pad_link (input->pad, sinkpad), GST_PAD_LINK_OK);
  gst_object_unref (sinkpad);

  // The object is still in the NULL state although the pipeline is PAUSED, so nothing has
  // activated its pad, and an inactive pad refuses pushed events.
  fail_unless (gst_pad_set_active (input->pad, TRUE));
  // Stream-start, caps, segment is the order GStreamer demands of sticky events.
  fail_unless (gst_pad_push_event (input->pad, gst_event_new_stream_start ("input")));
  fail_unless (gst_pad_push_event (input->pad, gst_event_new_caps (caps)));
  gst_caps_unref (caps);
  push_segment (input);
}

/* An input restacked while a seek goes upstream (its segment passes on
 * another thread in a real pipeline) still gets the seek: a missed input
 * never flushes, and the mixer never starts again. */
GST_START_TEST (test_seek_reaches_an_input_restacked_meanwhile)
{
  GList *frames = NULL;
  GstElement *mixer;
  GstElement *pipeline = mixer_pipeline (&mixer, &frames);
  // Zeroed, so the counts start at 0 and no input restacks another unless told to.
  Input inputs[3] = {};

  // Comes first so that the mixer's pads are active when the inputs push their events. No data
  // flows, so the change may stay asynchronous; only outright failure is an error.
  fail_unless (gst_element_set_state (pipeline, GST_STATE_PAUSED) != GST_STATE_CHANGE_FAILURE);
  for (guint i = 0; i < G_N_ELEMENTS (inputs); i++)
    add_input (pipeline, mixer, &inputs[i], BOTTOM_PRIORITY - i);
  // The priorities are 10, 9 and 8, so from the top the order is inputs 2, 1, 0. The first seek to
  // reach input 0 moves input 2 from 8 to 11, giving 1, 0, 2 in the middle of the seek.
  inputs[0].restacked = &inputs[2];

  GstPad *srcpad = gst_element_get_static_pad (mixer, "src");
  fail_unless (gst_pad_send_event (srcpad,
      gst_event_new_seek (1.0, GST_FORMAT_TIME, GST_SEEK_FLAG_NONE, GST_SEEK_TYPE_SET, 0, GST_SEEK_TYPE_NONE,
          GST_CLOCK_TIME_NONE)));
  gst_object_unref (srcpad);
  // Exactly one: a skipped input would show 0, and one visited again after the restacking 2.
  for (const Input &input : inputs)
    fail_unless_equals_int (input.seeks, 1);

  ASSERT_SET_STATE (pipeline, GST_STATE_NULL, GST_STATE_CHANGE_SUCCESS);
  gst_object_unref (pipeline);
  fail_unless (frames == NULL);
}
GST_END_TEST;

/* Request pads may be released explicitly or left to the bin's disposal. */
GST_START_TEST (test_request_pads)
{
  GstElement *mixer = vok_smart_mixer_new ();
  // No bin adopts this mixer, so the test turns the floating reference into its own.
  gst_object_ref_sink (mixer);
  GstPad *released = gst_element_request_pad_simple (mixer, "sink_%u");
  GstPad *dropped = gst_element_request_pad_simple (mixer, "sink_%u");

  fail_unless (GST_IS_GHOST_PAD (released) && GST_IS_GHOST_PAD (dropped));
  fail_unless_equals_int (mixer->numsinkpads, 2);
  gst_element_release_request_pad (mixer, released);
  fail_unless_equals_int (mixer->numsinkpads, 1);
  // The request gave the test one reference; a count of 1 shows that the mixer has let go of its
  // own.
  ASSERT_OBJECT_REFCOUNT (released, "released pad", 1);
  gst_object_unref (released);
  // Drops the test's reference without releasing the pad, which stays on the mixer and goes away
  // with it.
  gst_object_unref (dropped);
  gst_object_unref (mixer);
}
GST_END_TEST;

static Suite *
smart_mixer_suite (void)
{
  Suite *s = suite_create ("Smart video mixer");
  TCase *tc = tcase_create ("smart-mixer");

  suite_add_tcase (s, tc);
  tcase_add_test (tc, test_frame_layouts);
  tcase_add_test (tc, test_layout_follows_frames);
  tcase_add_test (tc, test_stacking_without_meta);
  tcase_add_test (tc, test_seek_reaches_an_input_restacked_meanwhile);
  tcase_add_test (tc, test_request_pads);
  return s;
}

// The macro appends _suite to its argument, so the name must match smart_mixer_suite.
GST_CHECK_MAIN (smart_mixer);
