/* The URI-clip program: a clip of a discovered media file takes the media's
 * length and gets one URI source per track, an image gives a video-only
 * clip, and times and the mute flag reach the engine object. */
#include "test-utils.h"

// Shared by the tests and their callbacks: a test creates the loop, runs it, and drops it once a
// callback has called quit.
static GMainLoop *mainloop;
// Both URIs are filled in by main before the suite runs and freed after it; the tests only borrow
// them.
static gchar *av_uri;
static gchar *image_uri;

// Carries a request into create_asset and its result back. It lives on the stack of the test,
// which stays in g_main_loop_run until the callback is done.
typedef struct {
  const gchar *uri; /* the URI to request; borrowed */
  VOKAsset *asset;  /* the asset requested; the test's */
} CreateAssetData;

// Timeout callback that requests the asset synchronously from inside the running loop, stores it
// and ends the loop. Returning FALSE removes the timeout, so it runs once.
static gboolean
create_asset (CreateAssetData *data)
{
  data->asset = VOK_ASSET (vok_uri_clip_asset_request_sync (data->uri, NULL));
  g_main_loop_quit (mainloop);
  return FALSE;
}

// Holds the checks of test_filesource_basic: it finishes the request, puts the asset on the layer
// and looks at the resulting clip and at each track. The test itself only waits for the quit at
// the end.
static void
asset_created_cb (GObject *source, GAsyncResult *res, gpointer udata)
{
  GList *tracks, *tmp;
  VOKAsset *asset;
  VOKLayer *layer;
  VOKUriClip *tlfs;
  GError *error = NULL;

  asset = vok_asset_request_finish (res, &error);
  // The count is taken before the asset is used for a clip, while only the three holders named in
  // the message are expected.
  ASSERT_OBJECT_REFCOUNT (asset, "1 for us + for the cache + 1 taken by g_task", 3);
  fail_unless (error == NULL);
  fail_if (asset == NULL);
  fail_if (g_strcmp0 (vok_asset_get_id (asset), av_uri));

  // This is the layer given to vok_asset_request_async as user data.
  layer = VOK_LAYER (g_async_result_get_user_data (res));
  // Start and in-point are 0, and GST_CLOCK_TIME_NONE leaves the duration open, so the clip takes
  // the media's length, one second as checked below.
  tlfs = VOK_URI_CLIP (vok_layer_add_asset (layer, asset, 0, 0, GST_CLOCK_TIME_NONE, VOK_TRACK_TYPE_UNKNOWN));
  fail_unless (VOK_IS_URI_CLIP (tlfs));
  fail_if (g_strcmp0 (vok_uri_clip_get_uri (tlfs), av_uri));
  assert_equals_uint64 (_DURATION (tlfs), GST_SECOND);

  // The supported formats are a bit mask, so each kind is tested with its own bit.
  fail_unless (vok_clip_get_supported_formats (VOK_CLIP (tlfs)) & VOK_TRACK_TYPE_VIDEO);
  fail_unless (vok_clip_get_supported_formats (VOK_CLIP (tlfs)) & VOK_TRACK_TYPE_AUDIO);

  // Both this list and the element lists in the loop come with references to their members, so
  // they are freed together with what they hold.
  tracks = vok_timeline_get_tracks (vok_layer_get_timeline (layer));
  for (tmp = tracks; tmp; tmp = tmp->next) {
    GList *trackelements = vok_track_get_elements (VOK_TRACK (tmp->data));

    // One clip was added, so each track must hold one source, and it may be of either the video or
    // the audio kind.
    assert_equals_int (g_list_length (trackelements), 1);
    fail_unless (VOK_IS_VIDEO_URI_SOURCE (trackelements->data) || VOK_IS_AUDIO_URI_SOURCE (trackelements->data));
    g_list_free_full (trackelements, gst_object_unref);
  }
  g_list_free_full (tracks, gst_object_unref);

  gst_object_unref (asset);
  g_main_loop_quit (mainloop);
}

GST_START_TEST (test_filesource_basic)
{
  VOKTimeline *timeline;
  VOKLayer *layer;

  mainloop = g_main_loop_new (NULL, FALSE);

  vok_init ();

  // The timeline comes with an audio and a video track, so both streams of the file have somewhere
  // to go.
  timeline = vok_timeline_new_audio_video ();
  fail_unless (timeline != NULL);

  layer = vok_layer_new ();
  fail_unless (layer != NULL);
  fail_unless (vok_timeline_add_layer (timeline, layer));

  /* Real asynchronous call */
  vok_asset_request_async (VOK_TYPE_URI_CLIP, av_uri, NULL, asset_created_cb, layer);

  // Blocks until asset_created_cb quits the loop. The layer must stay alive until then, so the
  // timeline is released only afterwards.
  g_main_loop_run (mainloop);
  g_main_loop_unref (mainloop);
  gst_object_unref (timeline);

  vok_deinit ();
}
GST_END_TEST;

GST_START_TEST (test_filesource_images)
{
  VOKClip *clip;
  VOKAsset *asset;
  VOKTrack *a, *v;
  VOKUriClip *uriclip;
  CreateAssetData asset_data;
  VOKTrackElement *track_element;
  VOKTimeline *timeline;
  VOKLayer *layer;

  vok_init ();

  a = VOK_TRACK (vok_audio_track_new ());
  v = VOK_TRACK (vok_video_track_new ());

  layer = vok_layer_new ();
  fail_unless (layer != NULL);
  timeline = vok_timeline_new ();
  fail_unless (timeline != NULL);
  fail_unless (vok_timeline_add_layer (timeline, layer));
  fail_unless (vok_timeline_add_track (timeline, a));
  fail_unless (vok_timeline_add_track (timeline, v));
  ASSERT_OBJECT_REFCOUNT (timeline, "timeline", 1);

  mainloop = g_main_loop_new (NULL, FALSE);
  asset_data.uri = image_uri;
  asset_data.asset = NULL;
  // The request is made from a timeout because quitting a loop that is not yet running has no
  // effect: the quit in create_asset must come after g_main_loop_run has started.
  g_timeout_add (1, (GSourceFunc) create_asset, &asset_data);
  g_main_loop_run (mainloop);
  g_main_loop_unref (mainloop);

  asset = asset_data.asset;
  fail_unless (VOK_IS_ASSET (asset));
  fail_unless (vok_uri_clip_asset_is_image (VOK_URI_CLIP_ASSET (asset)));
  // The clip is extracted from the asset directly and belongs to no layer yet, so its formats and
  // duration can be dealt with before any child exists.
  uriclip = VOK_URI_CLIP (vok_asset_extract (asset, NULL));
  fail_unless (VOK_IS_URI_CLIP (uriclip));
  // Tests for equality, not for a bit as with the audio-video file: an image must offer video and
  // nothing else.
  fail_unless (vok_clip_get_supported_formats (VOK_CLIP (uriclip)) == VOK_TRACK_TYPE_VIDEO);
  clip = VOK_CLIP (uriclip);
  fail_unless (vok_uri_clip_is_image (uriclip));
  // The length is set by hand before the clip is added: 1000000000 ns is one second.
  vok_timeline_element_set_duration (VOK_TIMELINE_ELEMENT (clip), 1000000000);

  /* the returned track element should be an image source */
  /* the clip should not create any TrackElement in the audio track */
  vok_layer_add_clip (layer, clip);
  // The timeline has an audio track too, yet only one child may appear, and the checks below place
  // it in the video track.
  assert_equals_int (g_list_length (VOK_CONTAINER_CHILDREN (clip)), 1);
  track_element = VOK_TRACK_ELEMENT (VOK_CONTAINER_CHILDREN (clip)->data);
  fail_unless (track_element != NULL);
  fail_unless (VOK_TIMELINE_ELEMENT_PARENT (track_element) == VOK_TIMELINE_ELEMENT (clip));
  fail_unless (vok_track_element_get_track (track_element) == v);
  fail_unless (VOK_IS_VIDEO_URI_SOURCE (track_element));
  ASSERT_OBJECT_REFCOUNT (track_element, "1 in track, 1 in clip 2 in timeline", 3);

  gst_object_unref (asset);
  gst_object_unref (timeline);

  vok_deinit ();
}
GST_END_TEST;

// Checks that times given at creation, times changed later and the mute flag all pass from the
// clip to its child and on to the ruz object.
GST_START_TEST (test_filesource_properties)
{
  VOKClip *clip;
  VOKTrack *track;
  VOKAsset *asset;
  VOKLayer *layer;
  GstElement *ruz;
  VOKTimeline *timeline;
  CreateAssetData asset_data;
  VOKTrackElement *trackelement;

  vok_init ();

  // GST_CAPS_ANY is a shared object, so an extra reference is taken for the track instead of
  // giving away the shared one.
  track = vok_track_new (VOK_TRACK_TYPE_AUDIO, gst_caps_ref (GST_CAPS_ANY));
  fail_unless (track != NULL);

  layer = vok_layer_new ();
  fail_unless (layer != NULL);
  timeline = vok_timeline_new ();
  fail_unless (VOK_IS_TIMELINE (timeline));
  fail_unless (vok_timeline_add_layer (timeline, layer));
  fail_unless (vok_timeline_add_track (timeline, track));
  ASSERT_OBJECT_REFCOUNT (timeline, "timeline", 1);

  mainloop = g_main_loop_new (NULL, FALSE);
  asset_data.uri = av_uri;
  asset_data.asset = NULL;
  g_timeout_add (1, (GSourceFunc) create_asset, &asset_data);
  g_main_loop_run (mainloop);
  g_main_loop_unref (mainloop);

  asset = asset_data.asset;
  fail_unless (VOK_IS_ASSET (asset));

  // The order here is start 42, in-point 12, duration 51, while require_ruz_object below is given
  // start, duration, in-point. Asking for audio alone matches the single track and gives one
  // child.
  clip = vok_layer_add_asset (layer, asset, 42, 12, 51, VOK_TRACK_TYPE_AUDIO);
  vok_timeline_commit (timeline);
  require_type (clip, VOK_TYPE_URI_CLIP);
  assert_equals_uint64 (_START (clip), 42);
  assert_equals_uint64 (_DURATION (clip), 51);
  assert_equals_uint64 (_INPOINT (clip), 12);

  assert_equals_int (g_list_length (VOK_CONTAINER_CHILDREN (clip)), 1);
  trackelement = VOK_TRACK_ELEMENT (VOK_CONTAINER_CHILDREN (clip)->data);
  fail_unless (trackelement != NULL);
  fail_unless (VOK_TIMELINE_ELEMENT_PARENT (trackelement) == VOK_TIMELINE_ELEMENT (clip));
  fail_unless (vok_track_element_get_track (trackelement) == track);

  /* Check that trackelement has the same properties */
  assert_equals_uint64 (_START (trackelement), 42);
  assert_equals_uint64 (_DURATION (trackelement), 51);
  // Unlike the transition's child, a source takes over the clip's in-point, since it decides where
  // in the media reading begins.
  assert_equals_uint64 (_INPOINT (trackelement), 12);

  /* And let's also check that it propagated correctly to ruz */
  ruz = vok_track_element_get_ruzobject (trackelement);
  require_ruz_object (ruz, 42, 51, 12, 2 + 1, TRUE);

  /* Change more properties, see if they propagate */
  g_object_set (clip, "start", (guint64) 420, "duration", (guint64) 510, "in-point", (guint64) 120, NULL);
  vok_timeline_commit (timeline);
  assert_equals_uint64 (_START (clip), 420);
  assert_equals_uint64 (_DURATION (clip), 510);
  assert_equals_uint64 (_INPOINT (clip), 120);
  assert_equals_uint64 (_START (trackelement), 420);
  assert_equals_uint64 (_DURATION (trackelement), 510);
  assert_equals_uint64 (_INPOINT (trackelement), 120);

  /* And let's also check that it propagated correctly to ruz */
  ruz = vok_track_element_get_ruzobject (trackelement);
  require_ruz_object (ruz, 420, 510, 120, 2 + 1 + 0, TRUE);

  /* Test mute support */
  g_object_set (clip, "mute", TRUE, NULL);
  vok_timeline_commit (timeline);
  ruz = vok_track_element_get_ruzobject (trackelement);
  // Muting changes only the last argument, from TRUE to FALSE; start, duration and in-point must
  // stay as they were. Clearing the flag brings TRUE back.
  require_ruz_object (ruz, 420, 510, 120, 2 + 1 + 0, FALSE);
  g_object_set (clip, "mute", FALSE, NULL);
  vok_timeline_commit (timeline);
  ruz = vok_track_element_get_ruzobject (trackelement);
  require_ruz_object (ruz, 420, 510, 120, 2 + 1 + 0, TRUE);

  // The child may be freed by its removal, so trackelement is not used after this.
  vok_container_remove (VOK_CONTAINER (clip), VOK_TIMELINE_ELEMENT (trackelement));

  gst_object_unref (asset);
  gst_object_unref (timeline);

  vok_deinit ();
}
GST_END_TEST;

int
main (int argc, char **argv)
{
  gst_check_init (&argc, &argv);

  Suite *s = suite_create ("vok-filesource");
  TCase *tc_chain = tcase_create ("filesource");
  suite_add_tcase (s, tc_chain);

  tcase_add_test (tc_chain, test_filesource_basic);
  tcase_add_test (tc_chain, test_filesource_images);
  tcase_add_test (tc_chain, test_filesource_properties);

  // The URIs must be set before the suite starts, since the tests read them from the globals.
  av_uri = vok_test_get_audio_video_uri ();
  image_uri = vok_test_get_image_uri ();

  // The result is kept in a variable so that the strings can be freed before main returns it.
  int result = gst_check_run_suite (s, "vok", "tests/check/vok/uriclip");

  g_free (av_uri);
  g_free (image_uri);
  return result;
}
