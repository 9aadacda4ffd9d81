/* The engine test kit: makers of ruz objects around ordinary elements,
 * commit-and-wait, bus polling and the expected-segment check. */
#ifndef RUZ_TEST_COMMON_H
#define RUZ_TEST_COMMON_H

#include <gst/check/gstcheck.h>

G_BEGIN_DECLS

typedef struct _SegmentCollect {
  GstElement *comp;         /* the composition under test; not owned */
  GstElement *sink;         /* what the composition feeds; not owned */
  gboolean gotsegment;      /* a segment matched since the last reset */
  GList *seen_segments;     /* seqnums of the segments seen, as pointers */
  GList *expected_segments; /* ExpectedSegment still to come; owned */
  guint64 expected_base;    /* base the next segment must carry */
} SegmentCollect;

typedef struct _ExpectedSegment {
  gdouble rate;
  GstFormat format;
  guint64 start;
  guint64 stop;
  guint64 position; /* the segment's expected "time" */
} ExpectedSegment;

GstElement *gst_element_factory_make_or_warn (const gchar *factoryname, const gchar *name);
GstElement *videotest_ruz_src (const gchar *name, guint64 start, gint64 duration, gint pattern, guint priority);
GstElement *videotest_ruz_src_full (const gchar *name, guint64 start, gint64 duration, guint64 inpoint, gint pattern,
    guint priority);
GstElement *videotest_in_bin_ruz_src (const gchar *name, guint64 start, gint64 duration, gint pattern, guint priority);
GstElement *audiotest_bin_src (const gchar *name, guint64 start, gint64 duration, guint priority, gboolean intaudio);
/* A new composition named "test_composition", already in READY. */
GstElement *make_composition (void);
GstElement *new_operation (const gchar *name, const gchar *factory, guint64 start, gint64 duration, guint priority);

ExpectedSegment *segment_new (gdouble rate, GstFormat format, gint64 start, gint64 stop, gint64 position);
GList *copy_segment_list (GList *list);
void collect_free (SegmentCollect *collect);

gboolean ruz_composition_add (GstBin *comp, GstElement *object);
gboolean ruz_composition_remove (GstBin *comp, GstElement *object);
void commit_and_wait (GstElement *comp, gboolean *ret);
void commited_cb (GstElement *comp, gboolean changed, gpointer user_data);

void poll_the_bus (GstBus *bus);
/* Fails the test with the error that @message carries. */
void fail_on_error (GstMessage *message);
/* Sets @pipeline to NULL.  The bin finishes its last asynchronous state
 * change on a pooled thread, which holds the pipeline a moment after NULL:
 * this waits for that work, so that destruction checks may follow. */
void set_null (GstElement *pipeline);
GstPadProbeReturn sinkpad_probe (GstPad *sinkpad, GstPadProbeInfo *info, SegmentCollect *collect);
void composition_pad_added_cb (GstElement *composition, GstPad *pad, SegmentCollect *collect);

/* Checks an object's extent; a failure quotes the expected expression as
 * the caller wrote it, hence a macro. */
#define verify_object_times(object, startval, stopval, durval)                          \
  G_STMT_START                                                                          \
  {                                                                                     \
    guint64 start, stop;                                                                \
    gint64 duration;                                                                    \
    GST_DEBUG_OBJECT (object, "Checking for valid start/stop/duration values");         \
    g_object_get (object, "start", &start, "stop", &stop, "duration", &duration, NULL); \
    assert_equals_uint64 (start, startval);                                             \
    assert_equals_uint64 (stop, stopval);                                               \
    assert_equals_int64 (duration, durval);                                             \
    GST_DEBUG_OBJECT (object, "start/stop/duration values valid");                      \
  }                                                                                     \
  G_STMT_END

/* Plays @comp into a fake video sink twice, requiring @segments (taken
 * over) each time; with a non-zero @error_domain it plays once and accepts
 * an error of that domain from the composition.  Takes over @comp. */
void ruz_kit_play_and_check (GstElement *comp, GList *segments, GQuark error_domain);

/* The file URI of a test-media file; free with g_free. */
gchar *ruz_kit_media_uri (const gchar *name);

G_END_DECLS

#endif /* RUZ_TEST_COMMON_H */
