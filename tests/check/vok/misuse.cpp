/* The misuse program: calls an editor's UI or a script may make with
 * arguments out of range.  Each is refused, a programming error with a
 * critical, and leaves every layer and clip as it was. */
#include "test-utils.h"

#include <string>

/* Two layers; clip a at 0..10 s and clip b at 20..30 s on the first. */
typedef struct {
  VOKTimeline *timeline;
  VOKLayer *layer;
  VOKClip *a;
  VOKClip *b;
  VOKAsset *asset;
} Fixture;

static void
fixture_set_up (Fixture *f)
{
  f->timeline = vok_timeline_new_audio_video ();
  f->layer = vok_timeline_append_layer (f->timeline);
  // The fixture keeps no pointer to this second layer; tests that need it look it up in the
  // timeline's list.
  fail_unless (vok_timeline_append_layer (f->timeline) != NULL);
  f->asset = vok_asset_request (VOK_TYPE_TEST_CLIP, NULL, NULL);
  // Start 0, in-point 0 and duration 10 s, in that order. Both clips are made from the one asset,
  // and the 10 s gap between them leaves room for the edits below.
  f->a = vok_layer_add_asset (f->layer, f->asset, 0, 0, 10 * GST_SECOND, VOK_TRACK_TYPE_UNKNOWN);
  f->b = vok_layer_add_asset (f->layer, f->asset, 20 * GST_SECOND, 0, 10 * GST_SECOND, VOK_TRACK_TYPE_UNKNOWN);
  fail_unless (f->a && f->b);
}

static void
fixture_tear_down (Fixture *f)
{
  // These are the two references the fixture drops. The layer and clip pointers are borrowed, so
  // nothing may use them once the timeline is gone.
  gst_object_unref (f->asset);
  gst_object_unref (f->timeline);
}

/* Every layer's priority and every clip's place and times. */
static std::string
describe (VOKTimeline *timeline)
{
  // The text is compared as a whole, so a changed order of layers or clips counts as a change too.
  // Clip b reads as its name followed by @20000000000/0/10000000000: start, in-point and duration
  // in nanoseconds.
  std::string text;

  for (GList *l = timeline->layers; l; l = l->next) {
    VOKLayer *layer = VOK_LAYER (l->data);
    text += "layer " + std::to_string (vok_layer_get_priority (layer)) + ":";
    GList *clips = vok_layer_get_clips (layer);
    for (GList *c = clips; c; c = c->next) {
      text += std::string (" ") + VOK_TIMELINE_ELEMENT_NAME (c->data) + "@" + std::to_string (_START (c->data)) + "/" +
          std::to_string (_INPOINT (c->data)) + "/" + std::to_string (_DURATION (c->data));
    }
    // The list comes with a reference to each clip, so freeing the list alone would leak the
    // clips.
    g_list_free_full (clips, gst_object_unref);
    text += "\n";
  }
  return text;
}

#define LATEST VOK_TIMELINE_ELEMENT_LATEST_TIME

/* One bad call: what it does, whether it is a programming error (a
 * critical), and the error it reports when it takes one. */
typedef struct {
  const gchar *name;
  // Returns TRUE if the call was accepted. The lambdas capture nothing, which lets them convert to
  // this plain function pointer; all they work on comes through the fixture.
  gboolean (*call) (Fixture *f, GError **error);
  // When FALSE, the call runs outside ASSERT_CRITICAL, and GstCheck then fails the test on a
  // critical it did not expect.
  gboolean critical;
  gint error_code; /* -1: no GError to check */
} BadCall;

// Each row runs in its own loop iteration with a fresh fixture, so rows may be added or reordered
// freely. Rows whose call takes no GError, or whose error is not checked, carry -1.
static const BadCall bad_calls[] = {
    {"a layer far past the limit, through vok_container_edit",
        [] (Fixture *f, GError **error) -> gboolean {
          return vok_container_edit (VOK_CONTAINER (f->a), NULL, 1000000, VOK_EDIT_MODE_NORMAL, VOK_EDGE_NONE, 0);
        },
        FALSE, -1},
    {"the first layer past the limit",
        [] (Fixture *f, GError **error) -> gboolean {
          // Priorities count from 0, so the limit itself is the lowest priority that must be
          // refused; limit - 1 is reached in a later test.
          return vok_timeline_element_edit_full (VOK_TIMELINE_ELEMENT (f->a), VOK_TIMELINE_MAX_LAYERS,
              VOK_EDIT_MODE_NORMAL, VOK_EDGE_NONE, 0, error);
        },
        FALSE, VOK_ERROR_LAYER_LIMIT},
    {"an edit mode outside its enum",
        [] (Fixture *f, GError **error) -> gboolean {
          return vok_container_edit (VOK_CONTAINER (f->a), NULL, -1, (VOKEditMode) 99, VOK_EDGE_NONE, 0);
        },
        TRUE, -1},
    {"an edge outside its enum",
        [] (Fixture *f, GError **error) -> gboolean {
          return vok_container_edit (VOK_CONTAINER (f->a), NULL, -1, VOK_EDIT_MODE_TRIM, (VOKEdge) 99, 0);
        },
        TRUE, -1},
    {"a negative edge",
        [] (Fixture *f, GError **error) -> gboolean {
          return vok_timeline_element_edit_full (VOK_TIMELINE_ELEMENT (f->a), -1, VOK_EDIT_MODE_NORMAL, (VOKEdge) -1, 0,
              error);
        },
        TRUE, -1},
    {"a start whose end wraps around",
        [] (Fixture *f, GError **error) -> gboolean {
          // With clip a's 10 s added, the unsigned sum wraps to 9999999998 ns, just under 10 s. A
          // check of the end alone would take that for an ordinary time.
          return vok_timeline_element_set_start (VOK_TIMELINE_ELEMENT (f->a), G_MAXUINT64 - 1);
        },
        FALSE, -1},
    {"a start whose end passes the latest time",
        [] (Fixture *f, GError **error) -> gboolean {
          // The start is within range, but b lasts 10 s and would end 5 s past the latest time.
          return vok_timeline_element_set_start (VOK_TIMELINE_ELEMENT (f->b), LATEST - 5 * GST_SECOND);
        },
        FALSE, -1},
    {"a duration past the latest time",
        [] (Fixture *f, GError **error) -> gboolean {
          return vok_timeline_element_set_duration (VOK_TIMELINE_ELEMENT (f->b), LATEST);
        },
        FALSE, -1},
    {"an in-point whose content end passes the latest time",
        [] (Fixture *f, GError **error) -> gboolean {
          // Clip a's place on the timeline would not change here; it is the in-point plus the 10 s
          // duration that comes to 9 s past the latest time.
          return vok_timeline_element_set_inpoint (VOK_TIMELINE_ELEMENT (f->a), LATEST - GST_SECOND);
        },
        FALSE, -1},
    {"a move past the latest time",
        [] (Fixture *f, GError **error) -> gboolean {
          return vok_timeline_element_edit_full (VOK_TIMELINE_ELEMENT (f->b), -1, VOK_EDIT_MODE_NORMAL, VOK_EDGE_NONE,
              LATEST - GST_SECOND, error);
        },
        FALSE, VOK_ERROR_INVALID_TIME},
    {"a ripple pushing the next clip past the latest time",
        [] (Fixture *f, GError **error) -> gboolean {
          // Clip a itself would fit, ending 10 s before the latest time. The same shift takes b
          // from 20 s to the latest time exactly, so b would end 10 s past it: the refusal has to
          // look at every clip that moves, not just the edited one.
          return vok_timeline_element_edit_full (VOK_TIMELINE_ELEMENT (f->a), -1, VOK_EDIT_MODE_RIPPLE, VOK_EDGE_NONE,
              LATEST - 20 * GST_SECOND, error);
        },
        FALSE, VOK_ERROR_INVALID_TIME},
    {"a new clip ending past the latest time",
        [] (Fixture *f, GError **error) -> gboolean {
          return vok_layer_add_asset_full (f->layer, f->asset, LATEST - GST_SECOND, 0, 10 * GST_SECOND,
                     VOK_TRACK_TYPE_UNKNOWN, error) != NULL;
        },
        FALSE, VOK_ERROR_INVALID_TIME},
    {"a new clip without a duration from an asset without one",
        [] (Fixture *f, GError **error) -> gboolean {
          return vok_layer_add_asset_full (f->layer, f->asset, 40 * GST_SECOND, 0, GST_CLOCK_TIME_NONE,
                     VOK_TRACK_TYPE_UNKNOWN, error) != NULL;
        },
        FALSE, VOK_ERROR_INVALID_TIME},
    /* With its warnings logged, the clip's refusal is read and must hold. */
    {"a URI clip of no URI",
        [] (Fixture *f, GError **error) -> gboolean {
          // The threshold is set for the whole process, so it is put back before returning; that
          // is why the result waits in a variable.
          gst_debug_set_threshold_for_name ("vokuriclip", GST_LEVEL_WARNING);
          gboolean made = vok_uri_clip_new (NULL) != NULL;
          gst_debug_unset_threshold_for_name ("vokuriclip");
          return made;
        },
        TRUE, -1},
    {"a layer priority past the limit",
        [] (Fixture *f, GError **error) -> gboolean {
          // The row's result is fixed, so a refusal shows only in the critical and in the
          // unchanged snapshot.
          vok_layer_set_priority (f->layer, VOK_TIMELINE_MAX_LAYERS);
          return FALSE;
        },
        TRUE, -1},
};

GST_START_TEST (test_bad_calls_are_refused_and_change_nothing)
{
  const BadCall *c = &bad_calls[__i__];
  Fixture f;
  GError *error = NULL;
  // Starts as TRUE so that a call which never stores its result counts as accepted and fails.
  gboolean result = TRUE;

  vok_init ();
  fixture_set_up (&f);
  std::string before = describe (f.timeline);

  if (c->critical)
    ASSERT_CRITICAL (result = c->call (&f, &error));
  else
    result = c->call (&f, &error);

  fail_if (result, "%s: accepted", c->name);
  // The snapshot is taken again for the message; that temporary string lives until the whole
  // expression ends, so its c_str () stays valid while the message is formatted.
  fail_unless (describe (f.timeline) == before, "%s changed the timeline:\n%s", c->name,
      describe (f.timeline).c_str ());
  // g_error_matches is FALSE for a NULL error, so a refusal that reports nothing fails here too.
  if (c->error_code >= 0)
    fail_unless (g_error_matches (error, VOK_ERROR, c->error_code), "%s: %s", c->name,
        error ? error->message : "no error");
  g_clear_error (&error);

  fixture_tear_down (&f);
  vok_deinit ();
}
GST_END_TEST;

/* A move to a priority past the last layer makes the layer the last one,
 * rather than leaving a gap no layer fills. */
GST_START_TEST (test_move_layer_past_the_end)
{
  Fixture f;

  vok_init ();
  fixture_set_up (&f);
  // Looked up before the move, because afterwards the last entry is the moved layer.
  VOKLayer *second = VOK_LAYER (g_list_last (f.timeline->layers)->data);

  // With two layers, 1000 comes down to 1 and the other layer moves up to 0. Both the priorities
  // and the list order must follow.
  fail_unless (vok_timeline_move_layer (f.timeline, f.layer, 1000));
  assert_equals_int (vok_layer_get_priority (f.layer), 1);
  assert_equals_int (vok_layer_get_priority (second), 0);
  assert_equals_int (g_list_length (f.timeline->layers), 2);
  fail_unless (g_list_last (f.timeline->layers)->data == f.layer);

  fixture_tear_down (&f);
  vok_deinit ();
}
GST_END_TEST;

/* The highest layer a timeline holds can be reached in one edit, which
 * makes every layer below it; no layer may be appended after it. */
GST_START_TEST (test_edit_to_the_last_layer_creates_every_layer)
{
  Fixture f;

  vok_init ();
  fixture_set_up (&f);

  // 20 s is where b already starts, so the edit changes its layer and not its time.
  fail_unless (vok_container_edit (VOK_CONTAINER (f.b), NULL, VOK_TIMELINE_MAX_LAYERS - 1, VOK_EDIT_MODE_NORMAL,
      VOK_EDGE_NONE, 20 * GST_SECOND));
  assert_equals_int (g_list_length (f.timeline->layers), VOK_TIMELINE_MAX_LAYERS);
  // Walking the list while counting from 0 catches a missing or doubled priority as well as a list
  // out of order.
  guint expected = 0;
  for (GList *l = f.timeline->layers; l; l = l->next)
    assert_equals_int (vok_layer_get_priority (VOK_LAYER (l->data)), expected++);
  VOKLayer *last = vok_clip_get_layer (f.b);
  assert_equals_int (vok_layer_get_priority (last), VOK_TIMELINE_MAX_LAYERS - 1);
  gst_object_unref (last);

  fail_unless (vok_timeline_append_layer (f.timeline) == NULL);
  assert_equals_int (g_list_length (f.timeline->layers), VOK_TIMELINE_MAX_LAYERS);

  fixture_tear_down (&f);
  vok_deinit ();
}
GST_END_TEST;

/* An asset with a duration of its own gives it when none is asked for. */
GST_START_TEST (test_add_asset_takes_the_media_duration)
{
  vok_init ();

  VOKTimeline *timeline = vok_timeline_new_audio_video ();
  VOKLayer *layer = vok_timeline_append_layer (timeline);
  gchar *uri = vok_test_get_audio_video_uri ();
  VOKAsset *asset = vok_asset_request (VOK_TYPE_URI_CLIP, uri, NULL);
  fail_unless (asset != NULL);

  VOKClip *clip = vok_layer_add_asset (layer, asset, 0, 0, GST_CLOCK_TIME_NONE, VOK_TRACK_TYPE_UNKNOWN);
  fail_unless (clip != NULL);
  assert_equals_uint64 (_DURATION (clip), vok_uri_clip_asset_get_duration (VOK_URI_CLIP_ASSET (asset)));
  // Without this, a clip and an asset that both reported 0 would pass the comparison above.
  fail_unless (_DURATION (clip) > 0);

  gst_object_unref (asset);
  g_free (uri);
  gst_object_unref (timeline);
  vok_deinit ();
}
GST_END_TEST;

static Suite *
misuse_suite (void)
{
  Suite *s = suite_create ("vok-misuse");
  TCase *tc = tcase_create ("misuse");

  suite_add_tcase (s, tc);
  // The end index is exclusive and taken from the table's size, so a new row is run without a
  // change here.
  tcase_add_loop_test (tc, test_bad_calls_are_refused_and_change_nothing, 0, G_N_ELEMENTS (bad_calls));
  tcase_add_test (tc, test_move_layer_past_the_end);
  tcase_add_test (tc, test_edit_to_the_last_layer_creates_every_layer);
  tcase_add_test (tc, test_add_asset_takes_the_media_duration);
  return s;
}

// The macro appends _suite to its argument, so the name here must match misuse_suite.
GST_CHECK_MAIN (misuse);
