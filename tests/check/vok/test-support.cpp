/* Self-test of the test support: the URIs it builds, the destruction check,
 * children-property arrays and their multiset comparison, binding comparison
 * and the texts that failing require_* macros report.  A check that must fail runs in a forked child
 * under a runner of its own, and the message it reported is compared here. */
#include "test-utils.h"

#include <glib/gstdio.h>
#include <string.h>

/* The failure message @check reported from a forked child, NULL when it
 * passed.  The check library allows one such nested run. */
static gchar *
failure_of (TFun check)
{
  Suite *suite = suite_create ("nested");
  TCase *tc = tcase_create ("nested");
  suite_add_tcase (suite, tc);

  /* Registered past the program's name filter and listing mode. */
#pragma push_macro("_tcase_add_test")
#undef _tcase_add_test
  // With the macro undefined, tcase_add_test reaches the check library's own function. The pop
  // brings the macro back for the registrations in main.
  tcase_add_test (tc, check);
#pragma pop_macro("_tcase_add_test")

  SRunner *runner = srunner_create (suite);
  // A failing check ends its process, so it has to be a child for this test to go on. The child
  // works on a copy of the parent's memory: it sees what was set up before the fork, and nothing
  // it changes comes back.
  srunner_set_fork_status (runner, CK_FORK);
  srunner_run_all (runner, CK_SILENT);

  gchar *message = NULL;
  if (srunner_ntests_failed (runner) > 0) {
    // The array is the caller's to free, but the results in it belong to the runner. The message
    // is therefore copied before srunner_free takes it away.
    TestResult **failures = srunner_failures (runner);
    message = g_strdup (tr_msg (failures[0]));
    free (failures);
  }
  srunner_free (runner);
  return message;
}

// The check is a plain function pointer, so a lambda given here cannot capture anything and
// reaches its objects through file-level statics. Commas in its body must stand inside
// parentheses, or the preprocessor splits the argument there. A check that passes gives NULL,
// which does not equal an expected text.
#define require_failure(check, expected)            \
  G_STMT_START                                      \
  {                                                 \
    gchar *_message = failure_of (check);           \
    fail_unless_equals_string (_message, expected); \
    g_free (_message);                              \
  }                                                 \
  G_STMT_END

static gchar *
file_uri_in (const gchar *directory, const gchar *name)
{
  return g_strconcat ("file://", directory, "/", name, NULL);
}

GST_START_TEST (test_uris)
{
  vok_init ();

  /* meson gives every program a TMPDIR of its own */
  const gchar *tmpdir = g_getenv ("TMPDIR") ? g_getenv ("TMPDIR") : "/tmp";
  gchar *expected = file_uri_in (tmpdir, "test-auto-transition-save.xvok");
  gchar *uri = vok_test_get_tmp_uri ("test-auto-transition-save.xvok");
  fail_unless_equals_string (uri, expected);
  g_free (uri);
  g_free (expected);

  gchar *cwd = g_get_current_dir ();
  fail_unless (g_chdir (tmpdir) == 0);
  // The directory is read back after the change because the path may come out resolved, for
  // example when TMPDIR is a symbolic link. vok_test_file_name builds on the same call, so the two
  // texts agree.
  gchar *real_tmpdir = g_get_current_dir ();
  expected = file_uri_in (real_tmpdir, "x.ogg");
  uri = vok_test_file_name ("x.ogg");
  fail_unless_equals_string (uri, expected);
  fail_unless (g_chdir (cwd) == 0);
  g_free (uri);
  g_free (expected);
  g_free (real_tmpdir);
  g_free (cwd);

  /* The media URIs name the generated files. */
  gchar *(*media_uris[]) (void) = {vok_test_get_audio_only_uri, vok_test_get_audio_video_uri, vok_test_get_image_uri};
  for (auto media_uri : media_uris) {
    uri = media_uri ();
    gchar *path = g_filename_from_uri (uri, NULL, NULL);
    fail_unless (g_file_test (path, G_FILE_TEST_IS_REGULAR), "%s is missing", path);
    g_free (path);
    g_free (uri);
  }
  uri = vok_test_file_uri ("audio_video.ogg");
  expected = vok_test_get_audio_video_uri ();
  fail_unless_equals_string (uri, expected);
  g_free (uri);
  g_free (expected);

  vok_deinit ();
}
GST_END_TEST;

/* Objects of the nested destruction checks, made before the fork. */
static GstElement *released;
static GstElement *survivors[2];

GST_START_TEST (test_check_destroyed)
{
  vok_init ();

  /* A bin takes its children with it. */
  GstElement *bin = gst_bin_new (NULL);
  GstElement *first = gst_element_factory_make ("identity", NULL);
  GstElement *second = gst_element_factory_make ("identity", NULL);
  gst_bin_add_many (GST_BIN (bin), first, second, NULL);
  // The bin took over the floating references of both elements, so dropping the bin's last
  // reference destroys all three. The pointers are dangling afterwards.
  check_destroyed (bin, first, second, NULL);

  released = gst_bin_new (NULL);
  for (auto &survivor : survivors)
    survivor = gst_element_factory_make ("identity", NULL);

  // Both survivors outlive the bin, and check_destroyed goes through its objects from the last one
  // passed, so it names survivors[1]. The address printed here also holds in the child, since a
  // fork keeps addresses.
  gchar *expected = g_strdup_printf ("%p is not destroyed", (gpointer) survivors[1]);
  require_failure ([] (int) { check_destroyed (released, survivors[0], survivors[1], NULL); }, expected);
  g_free (expected);

  // The nested check dropped the reference in the child's copy of the bin; the parent's bin is
  // still alive and is released here.
  gst_object_unref (released);
  for (auto survivor : survivors)
    gst_object_unref (survivor);

  vok_deinit ();
}
GST_END_TEST;

/* Property lists written as letters, each naming one GParamSpec. */
struct PropertyListCase {
  const gchar *list1;
  const gchar *list2;
  // NULL when the two lists must match; otherwise the exact message the comparison has to report.
  const gchar *failure;
};

// Order does not matter but repeats do: "aba" and "baa" both hold "name" twice and
// "async-handling" once, while "aab" holds one "name" more than "ab".
static const PropertyListCase property_list_cases[] = {
    {"", "", NULL},
    {"aba", "baa", NULL},
    {"aab", "ab", "Found property 'name' 2 times, rather than 1 times, in props1"},
    {"ab", "baa", "Found property 'name' 1 times, rather than 2 times, in props1"},
    {"ab", "b", "Found property 'name' 0 times, rather than 1 times, in props2"},
};

// Indexed by letter minus 'a', so the lists may use just the letters a and b.
static GParamSpec *letter_pspecs[2];
static const PropertyListCase *current_case;

static GParamSpec **
pspecs_of (const gchar *letters)
{
  // The entries are borrowed from the class and carry no reference of their own, so the caller
  // frees the array alone, and the class must stay referenced while the array is in use.
  GParamSpec **pspecs = g_new0 (GParamSpec *, strlen (letters) + 1);

  for (guint i = 0; letters[i]; i++)
    pspecs[i] = letter_pspecs[letters[i] - 'a'];
  return pspecs;
}

// Takes the unused int of a check function, so the same code can run nested in a child when a
// failure is expected and directly when the lists must match.
static void
match_current_case (int)
{
  GParamSpec **props1 = pspecs_of (current_case->list1);
  GParamSpec **props2 = pspecs_of (current_case->list2);

  require_property_lists_match (props1, strlen (current_case->list1), props2, strlen (current_case->list2));
  g_free (props1);
  g_free (props2);
}

GST_START_TEST (test_property_lists_match)
{
  vok_init ();

  // The class reference keeps both GParamSpecs valid until the last case is done.
  GObjectClass *klass = G_OBJECT_CLASS (g_type_class_ref (GST_TYPE_BIN));
  letter_pspecs[0] = g_object_class_find_property (klass, "name");
  letter_pspecs[1] = g_object_class_find_property (klass, "async-handling");

  for (const auto &c : property_list_cases) {
    // Set before the fork, so that the child finds its case here.
    current_case = &c;
    if (c.failure)
      require_failure (match_current_case, c.failure);
    else
      match_current_case (0);
  }

  g_type_class_unref (klass);
  vok_deinit ();
}
GST_END_TEST;

/* Two clips and their video sources, whose "alpha" gets bound over the
 * whole clip; made before the fork. */
static VOKClip *clips[2];
static VOKTrackElement *video_sources[2];

static VOKClip *
add_test_clip_at (VOKLayer *layer, GstClockTime start)
{
  // The new clip is floating and the layer takes it over, so the returned pointer is borrowed and
  // holds as long as the layer keeps the clip.
  VOKClip *clip = VOK_CLIP (vok_test_clip_new ());

  g_object_set (clip, "start", start, "duration", 10 * GST_SECOND, NULL);
  fail_unless (vok_layer_add_clip (layer, clip));
  return clip;
}

// Binds "alpha" to a line from 0.25 at 0 s to 1.0 at 10 s, which passes 0.625 at 5 s. Both clips
// get the same two points, so their bindings compare equal until a test changes one.
static VOKTrackElement *
bound_video_source (VOKClip *clip)
{
  GList *sources = vok_clip_find_track_elements (clip, NULL, VOK_TRACK_TYPE_VIDEO, G_TYPE_NONE);
  fail_unless_equals_int (g_list_length (sources), 1);
  VOKTrackElement *source = VOK_TRACK_ELEMENT (sources->data);
  // This drops the references that came with the list. The returned source lives on through its
  // clip, so callers must not unref it.
  g_list_free_full (sources, gst_object_unref);

  GstControlSource *control = gst_interpolation_control_source_new ();
  g_object_set (control, "mode", GST_INTERPOLATION_MODE_LINEAR, NULL);
  gst_timed_value_control_source_set (GST_TIMED_VALUE_CONTROL_SOURCE (control), 0, 0.25);
  gst_timed_value_control_source_set (GST_TIMED_VALUE_CONTROL_SOURCE (control), 10 * GST_SECOND, 1.0);
  fail_unless (vok_track_element_set_control_source (source, control, "alpha", "direct"));
  gst_object_unref (control);
  return source;
}

GST_START_TEST (test_children_properties_and_bindings)
{
  vok_init ();

  VOKTimeline *timeline = vok_timeline_new_audio_video ();
  VOKLayer *layer = vok_timeline_append_layer (timeline);
  clips[0] = add_test_clip_at (layer, 0);
  clips[1] = add_test_clip_at (layer, 20 * GST_SECOND);

  /* A clip lists the children properties of all its children. */
  guint clip_count = 0, children_count = 0;
  // Starting from NULL and a count of 0 makes the helper allocate a new array. The loop below
  // passes its result back in, which strings the lists of all children together.
  GParamSpec **clip_props = append_children_properties (NULL, clips[0], &clip_count);
  GParamSpec **children_props = NULL;
  for (GList *tmp = VOK_CONTAINER_CHILDREN (clips[0]); tmp; tmp = tmp->next)
    children_props = append_children_properties (children_props, tmp->data, &children_count);
  fail_unless (clip_count > 0);
  require_property_lists_match (clip_props, clip_count, children_props, children_count);
  free_children_properties (clip_props, clip_count);
  free_children_properties (children_props, children_count);

  require_equal_children_properties (clips[0], clips[1]);
  // The first clip keeps its alpha of 1, so the comparison that has just succeeded must now report
  // 1 against 0.5.
  vok_timeline_element_set_child_properties (VOK_TIMELINE_ELEMENT (clips[1]), "alpha", 0.5, NULL);
  gchar *expected = g_strdup_printf ("Child property 'alpha' for %s does not match that for %s (1 vs 0.5)",
      VOK_TIMELINE_ELEMENT_NAME (clips[0]), VOK_TIMELINE_ELEMENT_NAME (clips[1]));
  require_failure ([] (int) { require_equal_children_properties (clips[0], clips[1]); }, expected);
  g_free (expected);

  for (guint i = 0; i < G_N_ELEMENTS (clips); i++)
    video_sources[i] = bound_video_source (clips[i]);
  require_equal_bindings (video_sources[0], video_sources[1]);

  GstControlBinding *binding = vok_track_element_get_control_binding (video_sources[1], "alpha");
  GstControlSource *control;
  // The binding hands out a new reference to the control source it uses, not a copy. The point set
  // at 12 s therefore becomes part of the second source's binding, which then has three timed
  // values against the first one's two.
  g_object_get (binding, "control-source", &control, NULL);
  gst_timed_value_control_source_set (GST_TIMED_VALUE_CONTROL_SOURCE (control), 12 * GST_SECOND, 0.5);
  gst_object_unref (control);

  expected = g_strdup_printf ("Found too many timed values for property 'alpha' for %s",
      VOK_TIMELINE_ELEMENT_NAME (video_sources[1]));
  require_failure ([] (int) { require_equal_bindings (video_sources[0], video_sources[1]); }, expected);
  g_free (expected);

  gst_object_unref (timeline);
  vok_deinit ();
}
GST_END_TEST;

/* A test clip at 0, in-point 0, 1 s long, unbounded and in no layer, and a
 * layer of a timeline; made before the fork. */
static VOKTimelineElement *probe;
static VOKLayer *some_layer;

GST_START_TEST (test_failure_texts)
{
  vok_init ();

  probe = VOK_TIMELINE_ELEMENT (vok_test_clip_new ());
  // No layer owns the probe, so the test takes over the floating reference and drops it itself at
  // the end.
  g_object_ref_sink (probe);
  fail_unless (vok_timeline_element_set_name (probe, "probe"));
  fail_unless (vok_timeline_element_set_duration (probe, GST_SECOND));
  fail_unless (vok_timeline_element_set_max_duration (probe, GST_CLOCK_TIME_NONE));
  require_element_times_max (probe, 0, 0, GST_SECOND, GST_CLOCK_TIME_NONE);

  // GST_CLOCK_TIME_NONE prints as 99:99:99.999999999, here on the expected side and in the next
  // check on the actual side, as the probe has no maximum duration.
  require_failure ([] (int) { require_element_times (probe, GST_CLOCK_TIME_NONE, 0, GST_SECOND); },
      "probe start is 0:00:00.000000000 != 99:99:99.999999999");
  require_failure ([] (int) { require_element_times_max (probe, 0, 0, GST_SECOND, GST_SECOND); },
      "probe max-duration is 99:99:99.999999999 != 0:00:01.000000000");
  // The probe accepts an in-point of 7 s, so the macro that expects a refusal fails. GST_SECOND is
  // expanded before the value is turned into text, so the message spells out the definition from
  // the headers.
  require_failure ([] (int) { require_set_refused (inpoint, probe, 7 * GST_SECOND); },
      "Setting the inpoint of probe(probe) to 7 * ((GstClockTimeDiff)(1000000 * "
      "(1000L))) did not fail as expected");

  /* Objects print through GStreamer's own format, NULL included. */
  VOKTimeline *timeline = vok_timeline_new_audio_video ();
  some_layer = vok_timeline_append_layer (timeline);
  gchar *expected =
      g_strdup_printf ("clip probe belongs to layer 0 (timeline (NULL)) rather than layer 0 (timeline <%s>)",
          GST_OBJECT_NAME (timeline));
  // The probe is in no layer, so the first half of the message shows a NULL timeline, while the
  // second names the real one.
  require_failure ([] (int) { require_clip_in_layer (probe, some_layer); }, expected);
  g_free (expected);

  gst_object_unref (timeline);
  g_object_unref (probe);
  vok_deinit ();
}
GST_END_TEST;

int
main (int argc, char **argv)
{
  gst_check_init (&argc, &argv);

  Suite *suite = suite_create ("vok-test-support");
  TCase *tc = tcase_create ("test-support");
  suite_add_tcase (suite, tc);

  // Each test sets the library up and shuts it down itself, so the order of registration does not
  // matter.
  tcase_add_test (tc, test_uris);
  tcase_add_test (tc, test_check_destroyed);
  tcase_add_test (tc, test_property_lists_match);
  tcase_add_test (tc, test_children_properties_and_bindings);
  tcase_add_test (tc, test_failure_texts);

  return gst_check_run_suite (suite, "vok", "tests/check/vok/test-support");
}
