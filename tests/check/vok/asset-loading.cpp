/* Loading assets of media files: unusable files give no asset but an error
 * that names them, in every way of asking; requests and projects announce
 * their results only from the main loop; the library's life cycle. */
#include "test-utils.h"

#include <glib/gstdio.h>
#include <string.h>

/* Bad media, made in the program's temporary directory. */
typedef struct {
  // Used twice: as the file name under the temporary directory, and as the label in failure
  // messages.
  const gchar *name; /* the file's name */
  // Run by make_bad_media just before the URI is built, so it must leave the path in the state the
  // entry stands for, whatever an earlier call left there.
  void (*make) (const gchar *path);
  // With FALSE the domain is not checked at all; the message must still hold the path.
  gboolean resource_error; /* whether the error is a GST_RESOURCE_ERROR */
} BadMedia;

// Leaves the path alone, so the medium is a file that does not exist. This relies on no other code
// creating that name in the temporary directory.
static void
make_nothing (const gchar *path)
{
}

// A readable file whose content contradicts its .ogg extension, so opening it works and only
// recognising the content can fail.
static void
make_text (const gchar *path)
{
  // A length of -1 makes GLib measure the text up to its terminating NUL.
  g_file_set_contents (path, "this is no ogg file\n", -1, NULL);
}

// Copies the first half of the real test medium, so the file begins as a genuine ogg and then
// breaks off. The data is binary and may hold NUL bytes, which is why the length from reading is
// carried along rather than measured as a string.
static void
make_half_ogg (const gchar *path)
{
  gchar *uri = vok_test_get_audio_video_uri ();
  gchar *source = g_filename_from_uri (uri, NULL, NULL);
  gchar *contents;
  gsize length;

  // On success the contents are a new buffer that this function must free. Both file calls are
  // checked, because a failed copy would turn this case into a missing or stale file.
  fail_unless (g_file_get_contents (source, &contents, &length, NULL));
  fail_unless (g_file_set_contents (path, contents, length / 2, NULL));
  g_free (contents);
  g_free (source);
  g_free (uri);
}

// The file exists and can be opened but holds zero bytes, unlike missing.ogg, where there is
// nothing to open.
static void
make_empty (const gchar *path)
{
  g_file_set_contents (path, "", 0, NULL);
}

// A directory with a media file's name. g_mkdir_with_parents also succeeds when the directory is
// already there, so making it again does no harm.
static void
make_directory (const gchar *path)
{
  g_mkdir_with_parents (path, 0700);
}

// test_bad_media walks the whole table, while test_project_assets takes entry 0 as its missing
// file. Keep missing.ogg first, or change that index along with the order.
static const BadMedia bad_media[] = {
    {"missing.ogg", make_nothing, TRUE},
    {"text.ogg", make_text, FALSE},
    {"half.ogg", make_half_ogg, FALSE},
    {"empty.ogg", make_empty, FALSE},
    {"directory.ogg", make_directory, TRUE},
};

/* The URI of @media, made afresh; the path goes to @path. */
static gchar *
make_bad_media (const BadMedia *media, gchar **path)
{
  *path = g_build_filename (g_get_tmp_dir (), media->name, NULL);
  // The maker works on a plain path, while the caller gets the URI of the same path. Both strings
  // belong to the caller: the URI is for requests, the path for finding the name in error
  // messages.
  media->make (*path);
  return gst_filename_to_uri (*path, NULL);
}

// Checks that an error was set and names the path, then clears it. The error argument must be a
// GError pointer variable or field, not an expression, since its address is taken. Clearing resets
// it to NULL, so the same variable can go straight into the next call; GLib expects an error
// location to be NULL on entry. The arguments are evaluated several times, so pass nothing with
// side effects.
#define require_media_error(error, media, path)                                                                     \
  G_STMT_START                                                                                                      \
  {                                                                                                                 \
    fail_unless (error != NULL, "no error for %s", (media)->name);                                                  \
    fail_unless (strstr (error->message, path) != NULL, "the error \"%s\" does not name %s", error->message, path); \
    if ((media)->resource_error)                                                                                    \
      fail_unless (error->domain == GST_RESOURCE_ERROR, "%s: %s is no resource error", (media)->name,               \
          g_quark_to_string (error->domain));                                                                       \
    g_clear_error (&error);                                                                                         \
  }                                                                                                                 \
  G_STMT_END

// Shared by the tests that wait for results and the callbacks that end the wait. Such a test
// creates the loop before its first request and drops it at the end; a callback quits it once it
// has recorded its result.
static GMainLoop *mainloop;

// The user data is the address of the test's GError pointer. The error is handed over through it,
// and the test examines it after the loop has returned.
static void
bad_asset_cb (GObject *source, GAsyncResult *res, gpointer user_data)
{
  GError **error = (GError **) user_data;
  VOKAsset *asset = vok_asset_request_finish (res, error);

  fail_unless (asset == NULL);
  g_main_loop_quit (mainloop);
}

// Puts each bad medium through three routes: direct clip creation, a synchronous request and an
// asynchronous one. Each must give NULL and an error naming the file, so a failure kept from one
// route must not change the answer of the next.
GST_START_TEST (test_bad_media)
{
  vok_init ();
  mainloop = g_main_loop_new (NULL, FALSE);

  for (const BadMedia &media : bad_media) {
    gchar *path;
    gchar *uri = make_bad_media (&media, &path);
    GError *error = NULL;

    fail_unless (vok_uri_clip_new_full (uri, &error) == NULL, "a clip of %s", media.name);
    require_media_error (error, &media, path);

    fail_unless (vok_uri_clip_asset_request_sync (uri, &error) == NULL, "an asset of %s", media.name);
    require_media_error (error, &media, path);

    // The address of a local variable may be passed because the loop below runs inside the same
    // scope and returns only after the callback has quit it.
    vok_asset_request_async (VOK_TYPE_URI_CLIP, uri, NULL, bad_asset_cb, &error);
    g_main_loop_run (mainloop);
    require_media_error (error, &media, path);

    /* Nothing unusable stays in the cache. */
    fail_unless (vok_list_assets (VOK_TYPE_URI_CLIP) == NULL);
    // Passes no error location, so failure has to show in the NULL result alone. It also comes
    // after three failed loads of the same URI, which must not have left anything that a clip
    // could be made from.
    fail_unless (vok_uri_clip_new (uri) == NULL);

    g_free (uri);
    g_free (path);
  }

  /* An id that is no URI never reaches discovery. */
  GError *error = NULL;
  // The text has no scheme, so the expected error concerns the id itself rather than a file, and
  // the check is for the library's own error code.
  fail_unless (vok_uri_clip_new_full ("no/uri/at/all.ogg", &error) == NULL);
  require_vok_error (error, VOK_ERROR_ASSET_WRONG_ID);

  g_main_loop_unref (mainloop);
  vok_deinit ();
}
GST_END_TEST;

/* What discovery tells of each test medium. */
GST_START_TEST (test_media_assets)
{
  // Expected values for one medium per row. An image has no duration, which is written as
  // GST_CLOCK_TIME_NONE, and the audio file shares the framerate value 0 with it.
  static const struct {
    const gchar *name;
    VOKTrackType formats;
    GstClockTime duration;
    gboolean is_image;
    gint framerate_n; /* 0: no natural frame rate */
  } media[] = {
      {"audio_video.ogg", (VOKTrackType) (VOK_TRACK_TYPE_AUDIO | VOK_TRACK_TYPE_VIDEO), GST_SECOND, FALSE, 30},
      {"audio_only.ogg", VOK_TRACK_TYPE_AUDIO, GST_SECOND, FALSE, 0},
      {"image.png", VOK_TRACK_TYPE_VIDEO, GST_CLOCK_TIME_NONE, TRUE, 0},
  };

  vok_init ();

  for (const auto &m : media) {
    gchar *uri = vok_test_file_uri (m.name);
    VOKUriClipAsset *asset = vok_uri_clip_asset_request_sync (uri, NULL);
    gint framerate_n, framerate_d;

    fail_unless (asset != NULL, "no asset of %s", m.name);
    fail_unless (GST_IS_DISCOVERER_INFO (vok_uri_clip_asset_get_info (asset)));
    fail_unless_equals_int (vok_clip_asset_get_supported_formats (VOK_CLIP_ASSET (asset)), m.formats);
    fail_unless_equals_uint64 (vok_uri_clip_asset_get_duration (asset), m.duration);
    fail_unless_equals_int (vok_uri_clip_asset_is_image (asset), m.is_image);
    // The return value tells whether there is a natural frame rate. The two output variables start
    // uninitialised, so the numerator is compared only for rows that expect a rate, here 30 for
    // audio_video.ogg.
    fail_unless_equals_int (vok_clip_asset_get_natural_framerate (VOK_CLIP_ASSET (asset), &framerate_n, &framerate_d),
        m.framerate_n != 0);
    if (m.framerate_n)
      fail_unless_equals_int (framerate_n, m.framerate_n);

    /* Clips take the media's length; images have none to give. */
    VOKUriClip *clip = VOK_URI_CLIP (gst_object_ref_sink (vok_asset_extract (VOK_ASSET (asset), NULL)));
    fail_unless_equals_int (vok_uri_clip_is_image (clip), m.is_image);
    fail_unless_equals_uint64 (_MAX_DURATION (clip), m.duration);
    // For the ogg files the clip's duration equals its maximum, one second. For the image the
    // maximum is GST_CLOCK_TIME_NONE, which cannot serve as a length, so the clip starts with
    // duration 0.
    fail_unless_equals_uint64 (_DURATION (clip), m.is_image ? 0 : m.duration);
    // Extraction's result was passed through gst_object_ref_sink, so the test owns a full
    // reference and has to release it here.
    gst_object_unref (clip);
    g_object_unref (asset);
    g_free (uri);
  }

  vok_deinit ();
}
GST_END_TEST;

/* A project file is media too: the vok plug-in plays its timeline, and
 * the asset tells it is a nested timeline, which a medium is not. */
GST_START_TEST (test_project_as_clip_asset)
{
  vok_init ();
  VOKTimeline *timeline = vok_timeline_new_audio_video ();
  VOKAsset *test_clip = vok_asset_request (VOK_TYPE_TEST_CLIP, NULL, NULL);
  // This single clip starts at 0 and lasts two seconds, which is where the two seconds expected of
  // the project file below come from.
  fail_unless (vok_layer_add_asset (vok_timeline_append_layer (timeline), test_clip, 0, 0, 2 * GST_SECOND,
                   VOK_TRACK_TYPE_UNKNOWN) != NULL);
  g_object_unref (test_clip);
  gchar *project_uri = vok_test_get_tmp_uri ("nested-project.xvok");
  fail_unless (vok_timeline_save_to_uri (timeline, project_uri, NULL, TRUE, NULL));
  // The test gives up its timeline before requesting the asset, so the values checked below have
  // to come from the saved file.
  gst_object_unref (timeline);
  gchar *media_uri = vok_test_file_uri ("audio_video.ogg");

  // The project and the plain medium differ in both nesting and duration (two seconds against
  // one), so mixing them up would fail either check. Both offer audio and video.
  const struct {
    const gchar *uri;
    gboolean nested;
    GstClockTime duration;
  } cases[] = {{project_uri, TRUE, 2 * GST_SECOND}, {media_uri, FALSE, GST_SECOND}};
  for (const auto &c : cases) {
    GError *error = NULL;
    VOKUriClipAsset *asset = vok_uri_clip_asset_request_sync (c.uri, &error);
    fail_unless (asset != NULL, "no asset of %s: %s", c.uri, error ? error->message : "");
    // Starts as the opposite of what is expected. If g_object_get failed to write the property,
    // the comparison below would fail instead of passing on a lucky default.
    gboolean nested = !c.nested;
    g_object_get (asset, "is-nested-timeline", &nested, NULL);
    fail_unless_equals_int (nested, c.nested);
    fail_unless_equals_uint64 (vok_uri_clip_asset_get_duration (asset), c.duration);
    fail_unless_equals_int (vok_clip_asset_get_supported_formats (VOK_CLIP_ASSET (asset)),
        VOK_TRACK_TYPE_AUDIO | VOK_TRACK_TYPE_VIDEO);
    g_object_unref (asset);
  }
  g_free (media_uri);
  g_free (project_uri);
  vok_deinit ();
}
GST_END_TEST;

/* Frames a fake sink was handed, and the running time they reach. */
typedef struct {
  guint buffers;
  // GST_CLOCK_TIME_NONE until the first buffer comes. Zero would not do as the starting mark,
  // because 0 is a real timestamp and the one the tests expect.
  GstClockTime first_pts;
  // Taken from the latest buffer, not the largest value seen, so it is the end of the stream only
  // when buffers arrive in order.
  GstClockTime end;
} Handed;

// Runs in the sink's streaming thread. The tests give each sink its own record and read it after
// play_to_end has returned, so no lock is used.
static void
count_handoff (GstElement *sink, GstBuffer *buffer, GstPad *pad, Handed *handed)
{
  if (!GST_CLOCK_TIME_IS_VALID (handed->first_pts))
    handed->first_pts = GST_BUFFER_PTS (buffer);
  handed->buffers++;
  // At 30/1 the fifteenth frame starts at 14/30 of a second and lasts 1/30, which puts the end at
  // half a second.
  handed->end = GST_BUFFER_PTS (buffer) + GST_BUFFER_DURATION (buffer);
}

// The record is passed to the signal by address and not copied, so it must outlive the sink. The
// tests keep it on their stack and release the pipeline before returning.
static GstElement *
counting_sink (const gchar *factory, Handed *handed)
{
  GstElement *sink = gst_element_factory_make (factory, NULL);
  fail_unless (sink != NULL);
  // With sync off, buffers are not held back until their clock time, so the test does not take as
  // long as the media. Handoff signals are off by default; without them the counter would stay at
  // 0.
  g_object_set (sink, "sync", FALSE, "signal-handoffs", TRUE, NULL);
  g_signal_connect (sink, "handoff", G_CALLBACK (count_handoff), handed);
  return sink;
}

/* Half a second from the middle of the medium plays as 15 frames at
 * 30/1 and half a second of audio. */
GST_START_TEST (test_uri_clip_plays)
{
  Handed video = {0, GST_CLOCK_TIME_NONE, 0}, audio = {0, GST_CLOCK_TIME_NONE, 0};
  gchar *uri = vok_test_get_audio_video_uri ();

  vok_init ();

  VOKTimeline *timeline = vok_timeline_new_audio_video ();
  VOKLayer *layer = vok_timeline_append_layer (timeline);
  VOKUriClipAsset *asset = vok_uri_clip_asset_request_sync (uri, NULL);
  // The three times are start, in-point and duration: the clip sits at 0 on the timeline and shows
  // the medium from 0.5 to 1 second.
  VOKClip *clip = vok_layer_add_asset (layer, VOK_ASSET (asset), 0, GST_SECOND / 2, GST_SECOND / 2,
      VOK_TRACK_TYPE_UNKNOWN);
  fail_unless (clip != NULL);
  g_object_unref (asset);
  /* The sources know how much media there is, as the clip does. */
  require_num_children (clip, 2);
  // Each child must know the full second of media as its maximum. In-point plus duration, 0.5 +
  // 0.5, reaches exactly that limit.
  for (GList *tmp = VOK_CONTAINER_CHILDREN (clip); tmp; tmp = tmp->next)
    require_element_times_max (tmp->data, 0, GST_SECOND / 2, GST_SECOND / 2, GST_SECOND);
  vok_timeline_commit (timeline);

  VOKPipeline *pipeline = vok_pipeline_new ();
  fail_unless (vok_pipeline_set_timeline (pipeline, timeline));
  g_object_set (pipeline, "video-sink", counting_sink ("fakevideosink", &video), "audio-sink",
      counting_sink ("fakeaudiosink", &audio), NULL);
  play_to_end (GST_ELEMENT (pipeline));

  fail_unless_equals_int (video.buffers, 15);
  // Timestamps follow the timeline and not the medium: the first frame is read at 0.5 seconds but
  // must come out at 0.
  fail_unless_equals_uint64 (video.first_pts, 0);
  fail_unless_equals_uint64 (video.end, GST_SECOND / 2);
  fail_unless (audio.buffers > 0);
  fail_unless_equals_uint64 (audio.first_pts, 0);
  // Audio does not divide into frames of 1/30 second, so its end is allowed one millisecond either
  // way: 499 to 501 ms. The buffer count is not fixed for the same reason; it only has to be above
  // zero.
  fail_unless (audio.end >= GST_SECOND / 2 - GST_MSECOND && audio.end <= GST_SECOND / 2 + GST_MSECOND,
      "audio ends at %" GST_TIME_FORMAT, GST_TIME_ARGS (audio.end));

  /* The pipeline took the timeline's reference. */
  gst_object_unref (pipeline);
  g_free (uri);
  vok_deinit ();
}
GST_END_TEST;

/* An image sequence named by its file-name pattern, as users type it:
 * five seconds of frames at 30/1, of which one second from the middle
 * plays as 30 frames. */
GST_START_TEST (test_image_sequence_plays)
{
  Handed video = {0, GST_CLOCK_TIME_NONE, 0};
  gchar *first = vok_test_file_uri ("sequence-0000.png");
  gchar *folder = g_path_get_dirname (first);
  gchar *pattern = g_strdup_printf ("multifile://%s/sequence-%%04d.png", folder + strlen ("file://"));

  vok_init ();

  GError *error = NULL;
  VOKUriClipAsset *asset = vok_uri_clip_asset_request_sync (pattern, &error);
  fail_unless (asset != NULL, "%s: %s", pattern, error ? error->message : "");
  fail_unless_equals_int (vok_clip_asset_get_supported_formats (VOK_CLIP_ASSET (asset)), VOK_TRACK_TYPE_VIDEO);
  fail_unless_equals_uint64 (vok_uri_clip_asset_get_duration (asset), 5 * GST_SECOND);
  // Although its files are PNGs, the sequence has a duration and so must not count as an image,
  // unlike the single image.png.
  fail_if (vok_uri_clip_asset_is_image (asset));

  VOKTimeline *timeline = vok_timeline_new_audio_video ();
  VOKLayer *layer = vok_timeline_append_layer (timeline);
  // In-point two seconds, duration one: the clip takes the sequence from 2 to 3 seconds of its
  // five.
  fail_unless (
      vok_layer_add_asset (layer, VOK_ASSET (asset), 0, 2 * GST_SECOND, GST_SECOND, VOK_TRACK_TYPE_UNKNOWN) != NULL);
  g_object_unref (asset);
  vok_timeline_commit (timeline);

  VOKPipeline *pipeline = vok_pipeline_new ();
  fail_unless (vok_pipeline_set_timeline (pipeline, timeline));
  // The timeline is made with audio and video, but the sequence has video alone. Previewing just
  // video means that one counting sink is enough.
  vok_pipeline_set_mode (pipeline, VOK_PIPELINE_FLAG_VIDEO_PREVIEW);
  g_object_set (pipeline, "video-sink", counting_sink ("fakevideosink", &video), NULL);
  play_to_end (GST_ELEMENT (pipeline));

  fail_unless_equals_int (video.buffers, 30);
  fail_unless_equals_uint64 (video.first_pts, 0);
  fail_unless_equals_uint64 (video.end, GST_SECOND);

  gst_object_unref (pipeline);
  g_free (pattern);
  g_free (folder);
  g_free (first);
  vok_deinit ();
}
GST_END_TEST;

/* Projects: the announcements of create_asset come from the main loop. */
typedef struct {
  // Counts both kinds of announcement: those after vok_project_create_asset and those from
  // vok_project_add_asset.
  guint added;
  guint removed;
  guint errors;
  GError *error; /* the last loading error; owned */
} ProjectEvents;

// Checks that the asset is announced with its discovery information already there, then ends the
// wait. It also runs when no loop is running, during vok_project_add_asset, where the quit has no
// effect.
static void
asset_added_cb (VOKProject *project, VOKAsset *asset, ProjectEvents *events)
{
  events->added++;
  fail_unless (vok_uri_clip_asset_get_info (VOK_URI_CLIP_ASSET (asset)) != NULL);
  g_main_loop_quit (mainloop);
}

// Does not quit the loop, since the test expects removal to be announced within the call and never
// waits for it.
static void
asset_removed_cb (VOKProject *project, VOKAsset *asset, ProjectEvents *events)
{
  events->removed++;
}

// The error is copied because the signal's argument belongs to the emitter. Any earlier copy is
// freed first, so the record owns at most one.
static void
error_loading_asset_cb (VOKProject *project, GError *error, const gchar *id, GType type, ProjectEvents *events)
{
  events->errors++;
  g_clear_error (&events->error);
  events->error = g_error_copy (error);
  fail_unless (type == VOK_TYPE_URI_CLIP);
  g_main_loop_quit (mainloop);
}

GST_START_TEST (test_project_assets)
{
  // The error must start as NULL, because the callback clears the old one before storing a new
  // one.
  ProjectEvents events = {0, 0, 0, NULL};
  gchar *uri, *audio_uri, *path;

  vok_init ();
  mainloop = g_main_loop_new (NULL, FALSE);
  uri = vok_test_get_audio_video_uri ();
  audio_uri = vok_test_get_audio_only_uri ();

  VOKProject *project = vok_project_new (NULL);
  g_signal_connect (project, "asset-added", G_CALLBACK (asset_added_cb), &events);
  g_signal_connect (project, "asset-removed", G_CALLBACK (asset_removed_cb), &events);
  g_signal_connect (project, "error-loading-asset", G_CALLBACK (error_loading_asset_cb), &events);

  /* Announced after the call, also when the asset is cached already. */
  VOKAsset *cached = VOK_ASSET (vok_uri_clip_asset_request_sync (audio_uri, NULL));
  // The count must still be 0 on return even though the asset is cached; running the loop then
  // brings it to 1.
  fail_unless (vok_project_create_asset (project, audio_uri, VOK_TYPE_URI_CLIP));
  fail_unless_equals_int (events.added, 0);
  g_main_loop_run (mainloop);
  fail_unless_equals_int (events.added, 1);

  fail_unless (vok_project_create_asset (project, uri, VOK_TYPE_URI_CLIP));
  // The first request for this URI is still loading, so a second is refused. The loop then brings
  // the count from 1 to 2, and asking again once the asset is loaded is refused as well.
  fail_if (vok_project_create_asset (project, uri, VOK_TYPE_URI_CLIP));
  g_main_loop_run (mainloop);
  fail_unless_equals_int (events.added, 2);
  fail_if (vok_project_create_asset (project, uri, VOK_TYPE_URI_CLIP));

  /* Subtypes of the filter are listed, in the order added. */
  GList *assets = vok_project_list_assets (project, VOK_TYPE_CLIP);
  fail_unless_equals_int (g_list_length (assets), 2);
  // Compares pointers: the project must hold the very object the earlier synchronous request
  // returned, not a second asset for the same URI.
  fail_unless (assets->data == cached);
  fail_unless_equals_string (vok_asset_get_id (VOK_ASSET (assets->next->data)), uri);
  // The list comes with a reference on each asset, so both the elements and the list are released.
  g_list_free_full (assets, g_object_unref);
  fail_unless (vok_project_list_assets (project, VOK_TYPE_TRANSITION_CLIP) == NULL);

  /* A file that cannot be used is reported and remembered. */
  const BadMedia &missing = bad_media[0];
  gchar *bad_uri = make_bad_media (&missing, &path);
  // Accepting the request says nothing about the file: TRUE comes back even for a missing one, and
  // the failure arrives later through error-loading-asset.
  fail_unless (vok_project_create_asset (project, bad_uri, VOK_TYPE_URI_CLIP));
  g_main_loop_run (mainloop);
  fail_unless_equals_int (events.errors, 1);
  fail_unless_equals_int (events.added, 2);
  require_media_error (events.error, &missing, path);
  // Refused without running the loop, since the project remembers the failed id.
  fail_if (vok_project_create_asset (project, bad_uri, VOK_TYPE_URI_CLIP));

  // The test still holds its own reference from the synchronous request, so the asset stays valid
  // after leaving the project and can be added again below.
  fail_unless (vok_project_remove_asset (project, cached));
  fail_if (vok_project_remove_asset (project, cached));
  fail_unless_equals_int (events.removed, 1);
  fail_unless (vok_project_add_asset (project, cached));
  fail_if (vok_project_add_asset (project, cached));
  // No loop has run since the count was 2: adding a finished asset is announced during the call,
  // unlike creating one. The refused second add must not count.
  fail_unless_equals_int (events.added, 3);

  g_object_unref (cached);
  g_object_unref (project);
  g_free (bad_uri);
  g_free (path);
  g_free (uri);
  g_free (audio_uri);
  g_main_loop_unref (mainloop);
  vok_deinit ();
}
GST_END_TEST;

/* A timeline holds its project; the project does not hold the timeline. */
GST_START_TEST (test_timeline_project)
{
  vok_init ();

  VOKTimeline *timeline = vok_timeline_new ();
  VOKAsset *project = vok_extractable_get_asset (VOK_EXTRACTABLE (timeline));
  fail_unless (VOK_IS_PROJECT (project));
  // A count of 1 is the test's own reference. If the project also held the timeline, the two would
  // keep each other alive and the count would be higher.
  ASSERT_OBJECT_REFCOUNT (timeline, "timeline", 1);
  check_destroyed (timeline, NULL, NULL);

  vok_deinit ();
}
GST_END_TEST;

/* Synchronous requests iterate no main context: a source pending on the
 * default context does not run during them. */
static gboolean
mark_ran (gboolean *ran)
{
  *ran = TRUE;
  // Removes the source after one run.
  return G_SOURCE_REMOVE;
}

// Serves two tests: one where the asset is cached and one where the load outlives its session. It
// drops the reference that finishing returns, so the callback itself keeps no asset alive.
static void
cached_asset_cb (GObject *source, GAsyncResult *res, gpointer user_data)
{
  gboolean *called = (gboolean *) user_data;
  VOKAsset *asset = vok_asset_request_finish (res, NULL);

  fail_unless (asset != NULL);
  g_object_unref (asset);
  *called = TRUE;
  g_main_loop_quit (mainloop);
}

// Expects GLib's own cancellation error rather than one from the library.
static void
cancelled_cb (GObject *source, GAsyncResult *res, gpointer user_data)
{
  GError *error = NULL;

  fail_unless (vok_asset_request_finish (res, &error) == NULL);
  fail_unless (g_error_matches (error, G_IO_ERROR, G_IO_ERROR_CANCELLED));
  g_error_free (error);
  *(gboolean *) user_data = TRUE;
  g_main_loop_quit (mainloop);
}

GST_START_TEST (test_request_main_context)
{
  gboolean ran = FALSE, called = FALSE;
  gchar *uri = vok_test_get_audio_video_uri ();

  vok_init ();
  mainloop = g_main_loop_new (NULL, FALSE);

  // An idle source is ready at once, so any iteration of the default context during the
  // synchronous request would be likely to set the flag.
  guint source = g_idle_add ((GSourceFunc) mark_ran, &ran);
  VOKAsset *asset = VOK_ASSET (vok_uri_clip_asset_request_sync (uri, NULL));
  fail_unless (asset != NULL);
  fail_if (ran);
  // The source has not run, so its id is still valid. It is taken off before the loop runs below,
  // where it would otherwise fire.
  g_source_remove (source);

  /* A cached asset still comes through the main loop. */
  vok_asset_request_async (VOK_TYPE_URI_CLIP, uri, NULL, cached_asset_cb, &called);
  fail_if (called);
  g_main_loop_run (mainloop);
  fail_unless (called);

  /* A cancelled request gives no asset. */
  GCancellable *cancellable = g_cancellable_new ();
  // The previous request left this TRUE, so without the reset the last check would pass even if
  // the callback never ran.
  called = FALSE;
  // Cancelled before the request is made, while the asset is held by the test. Having the asset at
  // hand must not win over the cancellation.
  g_cancellable_cancel (cancellable);
  vok_asset_request_async (VOK_TYPE_URI_CLIP, uri, cancellable, cancelled_cb, &called);
  g_main_loop_run (mainloop);
  fail_unless (called);
  g_object_unref (cancellable);

  g_object_unref (asset);
  g_main_loop_unref (mainloop);
  g_free (uri);
  vok_deinit ();
}
GST_END_TEST;

/* Re-initialising gives a fresh cache; extra deinitialisations do nothing. */
GST_START_TEST (test_life_cycle)
{
  fail_unless (vok_init ());
  VOKAsset *first = vok_asset_request (VOK_TYPE_TRANSITION_CLIP, "crossfade", NULL);
  vok_deinit ();
  // The second call has no matching vok_init. It must not upset the count or state that the next
  // vok_init relies on.
  vok_deinit ();

  fail_unless (vok_init ());
  VOKAsset *second = vok_asset_request (VOK_TYPE_TRANSITION_CLIP, "crossfade", NULL);
  fail_unless (second != NULL);
  // The first asset is still referenced, so its address cannot have been reused. Different
  // pointers therefore prove that the new session made a new object.
  fail_if (first == second);
  // The single reference is the test's, which shows that the cache let go of its own when the
  // library was deinitialised.
  ASSERT_OBJECT_REFCOUNT (first, "first crossfade, out of the cache", 1);
  g_object_unref (first);
  g_object_unref (second);

  /* A load that outlives its session still completes, but stays out of the
   * next session's cache. */
  gboolean called = FALSE;
  gchar *uri = vok_test_get_audio_video_uri ();
  mainloop = g_main_loop_new (NULL, FALSE);
  // The order matters: the load starts in one session, the library is shut down and started again
  // with the request pending, and only then does the loop run to deliver the result.
  vok_asset_request_async (VOK_TYPE_URI_CLIP, uri, NULL, cached_asset_cb, &called);
  vok_deinit ();
  fail_unless (vok_init ());
  g_main_loop_run (mainloop);
  fail_unless (called);
  fail_unless (vok_list_assets (VOK_TYPE_URI_CLIP) == NULL);
  g_main_loop_unref (mainloop);
  g_free (uri);
  vok_deinit ();
}
GST_END_TEST;

// Sets up GStreamer's check framework and gathers the tests in one case. A new test has to be
// added here to run. The return value is the number of failed tests, so the exit status is 0 when
// all pass.
int
main (int argc, char **argv)
{
  gst_check_init (&argc, &argv);

  Suite *s = suite_create ("vok-asset-loading");
  TCase *tc_chain = tcase_create ("asset-loading");
  suite_add_tcase (s, tc_chain);

  tcase_add_test (tc_chain, test_media_assets);
  tcase_add_test (tc_chain, test_bad_media);
  tcase_add_test (tc_chain, test_project_as_clip_asset);
  tcase_add_test (tc_chain, test_uri_clip_plays);
  tcase_add_test (tc_chain, test_image_sequence_plays);
  tcase_add_test (tc_chain, test_project_assets);
  tcase_add_test (tc_chain, test_timeline_project);
  tcase_add_test (tc_chain, test_request_main_context);
  tcase_add_test (tc_chain, test_life_cycle);

  return gst_check_run_suite (s, "vok", "tests/check/vok/asset-loading");
}
