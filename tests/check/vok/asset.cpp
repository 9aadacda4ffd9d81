/* The asset program: asynchronous requests and the main context of their
 * callbacks, repeated initialisation, listing, rebinding transition and URI
 * clips to other assets, and proxies. */
#include "test-utils.h"

// Checks assets from request to release, mostly by comparing pointers, ids and counts. The
// asynchronous tests start a request and run the loop held here, which source_asset_created quits
// once it has checked the result; the worker thread of the custom context test installs its own
// loop in the same variable. The rebinding tests change an extractable and its asset in turn and
// look at the other side. The proxy test walks five effect assets through one long sequence, in
// which handlers count notifications that are never reset, so its steps depend on their order.
static GMainLoop *mainloop;

// Shared between a test and its worker thread. The test fills in the expectation and the URI
// before the thread starts and changes them only after joining it, so the lock is needed just for
// the flag.
typedef struct {
  GMutex lock;
  GCond cond;
  gboolean done;           /* the worker has finished */
  gboolean expect_success; /* whether the worker's request must succeed */
  gchar *uri;              /* what the worker requests; the test's */
} CustomContextData;

// The expected outcome travels as the user data, so one callback serves both kinds of request.
// Success must give an asset and no error, and the reference from the finish call is dropped here.
// Failure must give no asset and an error in the resource domain.
static void
source_asset_created (GObject *source, GAsyncResult *res, gpointer expected_ok)
{
  GError *error = NULL;
  VOKAsset *a = vok_asset_request_finish (res, &error);

  if (GPOINTER_TO_INT (expected_ok)) {
    fail_unless (a != NULL);
    fail_unless (error == NULL);
    g_object_unref (a);
  } else {
    fail_unless (a == NULL);
    assert_equals_int (error->domain, gst_resource_error_quark ());
  }
  g_clear_error (&error);
  // Quitting comes after the checks and is what lets g_main_loop_run() return in the thread that
  // made the request. Without it the test would hang until its timeout.
  g_main_loop_quit (mainloop);
}

// The loop is created with a NULL context and so runs the default main context. The file does not
// exist, so the callback is told to expect failure.
GST_START_TEST (test_basic)
{
  vok_init ();

  mainloop = g_main_loop_new (NULL, FALSE);
  vok_asset_request_async (VOK_TYPE_URI_CLIP, "file:///this/is/not/for/real", NULL, source_asset_created,
      GINT_TO_POINTER (FALSE));
  g_main_loop_run (mainloop);
  g_main_loop_unref (mainloop);

  vok_deinit ();
}
GST_END_TEST;

// Runs a complete cycle of initialisation, request and deinitialisation inside one thread. The
// loop variable is replaced before the request, because the callback quits whatever loop it finds
// there.
static gpointer
custom_context_thread_func (CustomContextData *data)
{
  GMainContext *context = g_main_context_new ();

  mainloop = g_main_loop_new (context, FALSE);
  // The push comes before initialisation and the request, so both see this context as the thread's
  // default. It has to be undone by a pop in this same thread.
  g_main_context_push_thread_default (context);

  /* The request's callback must come in this thread's context, the only one
   * it iterates. */
  fail_unless (vok_init ());
  vok_asset_request_async (VOK_TYPE_URI_CLIP, data->uri, NULL, source_asset_created,
      GINT_TO_POINTER (data->expect_success));
  g_main_loop_run (mainloop);

  // Deinitialise while the private context is still the thread default. The loop can be released
  // after the context because it holds its own reference to it.
  vok_deinit ();
  g_main_context_pop_thread_default (context);
  g_main_context_unref (context);
  g_main_loop_unref (mainloop);

  g_mutex_lock (&data->lock);
  data->done = TRUE;
  // The flag is set and signalled under the lock, so the waiting thread cannot miss the signal
  // between testing the flag and going to sleep.
  g_cond_signal (&data->cond);
  g_mutex_unlock (&data->lock);
  return NULL;
}

// Starts one worker and returns only when it has ended. The data lives on the caller's stack, so
// the join matters: the worker still has to unlock the mutex after setting the flag.
static void
run_custom_context_thread (CustomContextData *data)
{
  GThread *thread = g_thread_new ("test-custom-context-thread", (GThreadFunc) custom_context_thread_func, data);

  g_mutex_lock (&data->lock);
  // The loop tests the flag again after each wakeup, which covers spurious wakeups and a worker
  // that finished before the lock was taken here.
  while (!data->done)
    g_cond_wait (&data->cond, &data->lock);
  g_mutex_unlock (&data->lock);
  g_thread_join (thread);
}

// Runs two workers one after the other, the first with a missing file and the second with a real
// one. The second run also shows that the library can be initialised again, in another thread,
// after a deinitialisation.
GST_START_TEST (test_custom_context)
{
  CustomContextData data;

  mainloop = NULL;
  g_mutex_init (&data.lock);
  g_cond_init (&data.cond);
  data.done = FALSE;
  data.expect_success = FALSE;
  data.uri = g_strdup ("file:///this/is/not/for/real");
  run_custom_context_thread (&data);

  g_free (data.uri);
  // Must be reset before the second run, or the wait would end at once on the first worker's
  // result. No lock is needed, since the first worker has been joined.
  data.done = FALSE;
  data.expect_success = TRUE;
  data.uri = vok_test_file_uri ("audio_video.ogg");
  run_custom_context_thread (&data);

  g_free (data.uri);
  g_mutex_clear (&data.lock);
  g_cond_clear (&data.cond);
}
GST_END_TEST;

// Checks both directions of the link between a transition's type and its asset: setting the type
// must switch the asset, and setting the asset must switch the type. The ids are the names of the
// transition types.
GST_START_TEST (test_transition_change_asset)
{
  gchar *id;
  VOKAsset *a;
  VOKExtractable *extractable;

  vok_init ();

  a = vok_asset_request (VOK_TYPE_TRANSITION_CLIP, "box-wipe-lc", NULL);
  fail_unless (VOK_IS_ASSET (a));
  fail_unless_equals_string (vok_asset_get_id (a), "box-wipe-lc");

  extractable = VOK_EXTRACTABLE (vok_asset_extract (a, NULL));
  fail_unless (vok_extractable_get_asset (extractable) == a);

  // The id comes back as a string the caller owns, unlike the one from vok_asset_get_id(), which
  // is compared without being freed.
  id = vok_extractable_get_id (extractable);
  fail_unless_equals_string (id, "box-wipe-lc");
  g_free (id);

  // Value 2 corresponds to "bar-wipe-tb", so this single property change must alter both the
  // extractable's id and the asset it is bound to.
  g_object_set (extractable, "vtype", 2, NULL);

  id = vok_extractable_get_id (extractable);
  fail_unless_equals_string (id, "bar-wipe-tb");
  g_free (id);

  // The old asset is still referenced here, so the pointer comparison is meaningful. Its reference
  // from the request is dropped only afterwards.
  fail_if (vok_extractable_get_asset (extractable) == a);
  gst_object_unref (a);

  // This pointer is borrowed from the extractable: it is overwritten by the next request without
  // an unref, whereas each requested asset is unreferenced.
  a = vok_extractable_get_asset (extractable);
  fail_unless_equals_string (vok_asset_get_id (a), "bar-wipe-tb");

  /* Now try to set the a and see if the vtype is properly updated */
  a = vok_asset_request (VOK_TYPE_TRANSITION_CLIP, "box-wipe-lc", NULL);
  vok_extractable_set_asset (extractable, a);
  gst_object_unref (a);

  // "box-wipe-lc" has the value 26, so the type must have gone from 2 to 26 through the asset
  // alone.
  fail_unless_equals_int (VOK_TRANSITION_CLIP (extractable)->vtype, 26);

  gst_object_unref (extractable);

  vok_deinit ();
}
GST_END_TEST;

// Moves a clip from a file with audio and video to one with audio only and counts its children
// before and after. The timeline needs both an audio and a video track first, as otherwise the
// clip would not start with two children.
GST_START_TEST (test_uri_clip_change_asset)
{
  VOKAsset *asset, *asset1;
  VOKExtractable *extractable;
  VOKLayer *layer;
  gchar *uri;
  gchar *uri1;
  VOKTimeline *timeline;

  vok_init ();

  layer = vok_layer_new ();
  uri = vok_test_file_uri ("audio_video.ogg");
  uri1 = vok_test_file_uri ("audio_only.ogg");
  timeline = vok_timeline_new_audio_video ();
  vok_timeline_add_layer (timeline, layer);

  asset = VOK_ASSET (vok_uri_clip_asset_request_sync (uri, NULL));
  fail_unless (VOK_IS_ASSET (asset));
  fail_unless_equals_string (vok_asset_get_id (asset), uri);

  // The clip belongs to the layer and the layer to the timeline, so neither is unreferenced in
  // this test; releasing the timeline at the end covers them.
  extractable = VOK_EXTRACTABLE (vok_layer_add_asset (layer, asset, 0, 0, GST_CLOCK_TIME_NONE, VOK_TRACK_TYPE_UNKNOWN));
  fail_unless (vok_extractable_get_asset (extractable) == asset);
  gst_object_unref (asset);

  /* Rebinding to the audio-only file leaves the audio child alone */
  asset1 = VOK_ASSET (vok_uri_clip_asset_request_sync (uri1, NULL));
  // One child for audio and one for video. After the rebinding the count must be 1, since the new
  // file has nothing for the video child.
  fail_unless_equals_int (g_list_length (VOK_CONTAINER_CHILDREN (extractable)), 2);
  fail_unless (vok_extractable_set_asset (extractable, asset1));
  fail_unless_equals_int (g_list_length (VOK_CONTAINER_CHILDREN (extractable)), 1);

  g_free (uri);
  g_free (uri1);
  gst_object_unref (asset1);
  gst_object_unref (timeline);

  vok_deinit ();
}
GST_END_TEST;

GST_START_TEST (test_list_asset)
{
  GList *assets;
  GEnumClass *enum_class;

  vok_init ();
  // Peeking adds no reference, so there is nothing to release, but it returns NULL for a class
  // that has not been loaded. It therefore has to follow the initialisation.
  enum_class = (GEnumClass *) g_type_class_peek (VOK_TYPE_VIDEO_STANDARD_TRANSITION_TYPE);

  // A repeated initialisation must succeed, and must not register the transitions twice, which
  // would upset the count below.
  fail_unless (vok_init ());
  // An empty result is a NULL list, so this asserts that no overlay clip asset exists yet.
  fail_if (vok_list_assets (VOK_TYPE_OVERLAY_CLIP));
  assets = vok_list_assets (VOK_TYPE_TRANSITION_CLIP);
  /* Transition clips without one for no transition */
  assert_equals_int (g_list_length (assets), enum_class->n_values - 1);
  // Frees the list cells only; the assets in it are not unreferenced.
  g_list_free (assets);

  vok_deinit ();
}
GST_END_TEST;

/* Proxies: the counters of "notify::proxy" and "notify::proxy-target". */

#define PROXY_COUNT_KEY "test-data-proxy-count"
// Each key names a counter stored on the asset and is also the user data of the handler, which is
// how one callback can keep two separate counts.
#define TARGET_COUNT_KEY "test-data-target-count"

// The count is kept in the object's data as an integer packed into a pointer. A key not yet set
// reads as NULL, hence 0, so the counters need no initial value.
static void
_count_cb (GObject *object, GParamSpec *pspec, gpointer key)
{
  guint count = GPOINTER_TO_UINT (g_object_get_data (object, (const gchar *) key));
  g_object_set_data (object, (const gchar *) key, GUINT_TO_POINTER (count + 1));
}

// Lets the failure messages below name an asset that may be NULL.
static const gchar *
id_of (VOKAsset *asset)
{
  return asset ? vok_asset_get_id (asset) : NULL;
}

// Compares default proxy, target and both notification counts in one go. The counts are totals
// since the handlers were connected, so an expected value is the previous one plus what the last
// step emitted. Being a macro, it reports a failure at the line of the step. Arguments are
// expanded more than once, so pass plain variables.
#define require_proxy_state(asset, proxy, target, p_count, t_count)                                                \
  G_STMT_START                                                                                                     \
  {                                                                                                                \
    const gchar *id = vok_asset_get_id (asset);                                                                    \
    guint found_p_count = GPOINTER_TO_UINT (g_object_get_data (G_OBJECT (asset), PROXY_COUNT_KEY));                \
    guint found_t_count = GPOINTER_TO_UINT (g_object_get_data (G_OBJECT (asset), TARGET_COUNT_KEY));               \
    VOKAsset *found_proxy = vok_asset_get_proxy (asset);                                                           \
    VOKAsset *found_target = vok_asset_get_proxy_target (asset);                                                   \
    fail_unless (found_proxy == proxy, "Asset '%s' has the proxy '%s' rather than the expected '%s'", id,          \
        id_of (found_proxy), id_of (proxy));                                                                       \
    fail_unless (found_target == target, "Asset '%s' has the proxy target '%s' rather than the expected '%s'", id, \
        id_of (found_target), id_of (target));                                                                     \
    fail_unless (p_count == found_p_count,                                                                         \
        "notify::proxy for asset '%s' was called %u times, rather than the expected %u times", id, found_p_count,  \
        p_count);                                                                                                  \
    fail_unless (t_count == found_t_count,                                                                         \
        "notify::target-proxy for asset '%s' was called %u times, rather than the expected %u times", id,          \
        found_t_count, t_count);                                                                                   \
  }                                                                                                                \
  G_STMT_END

/* The proxies of @asset, a NULL-terminated list. */
#define require_proxy_list(asset, ...)                                                                              \
  G_STMT_START                                                                                                      \
  {                                                                                                                 \
    VOKAsset *proxies[] = {__VA_ARGS__};                                                                            \
    const gchar *id = vok_asset_get_id (asset);                                                                     \
    GList *tmp = vok_asset_list_proxies (asset);                                                                    \
    for (int i = 0; proxies[i]; i++, tmp = tmp->next) {                                                             \
      if (!tmp)                                                                                                     \
        fail_unless (proxies[i] == NULL, "Found less proxies (%i) for '%s' than expected", i, id);                  \
      VOKAsset *proxy = VOK_ASSET (tmp->data);                                                                      \
      fail_unless (proxy == proxies[i], "The asset '%s' has '%s' as its %ith proxy, rather than the expected '%s'", \
          id, id_of (proxy), i, id_of (proxies[i]));                                                                \
    }                                                                                                               \
    fail_unless (tmp == NULL, "Found more proxies for '%s' than expected", id);                                     \
  }                                                                                                                 \
  G_STMT_END

// The result is compared by pointer, because a request for an asset with a proxy may return
// another asset than the one with that id. The reference gained is dropped at once, leaving those
// held by the test untouched.
#define require_request(id, expected)                                                                            \
  G_STMT_START                                                                                                   \
  {                                                                                                              \
    VOKAsset *requested = vok_asset_request (VOK_TYPE_EFFECT, id, NULL);                                         \
    fail_unless (requested == expected, "Requested asset for id '%s' is '%s' rather than the expected '%s'", id, \
        id_of (requested), id_of (expected));                                                                    \
    gst_object_unref (requested);                                                                                \
  }                                                                                                              \
  G_STMT_END

#define ASSET_ID "video agingtv ! videobalance"
#define ALT_ID "video gamma"
#define PROXY0_ID "video videobalance contrast=0.0"
#define PROXY1_ID "video videobalance contrast=1.0"
#define PROXY2_ID "video videobalance contrast=2.0"

// The arguments are what each id must resolve to, in the order asset, proxy0, proxy1, proxy2. For
// example (proxy2, proxy0, proxy1, proxy2) says that only the first id is redirected.
#define require_requests_of_four(a, p0, p1, p2) \
  G_STMT_START                                  \
  {                                             \
    require_request (ASSET_ID, a);              \
    require_request (PROXY0_ID, p0);            \
    require_request (PROXY1_ID, p1);            \
    require_request (PROXY2_ID, p2);            \
  }                                             \
  G_STMT_END

// Each step changes one link and then checks the assets it could affect, including those that must
// not have been notified. Inserting or removing a step shifts the expected counts of the later
// ones.
GST_START_TEST (test_proxy_setters)
{
  VOKAsset *asset, *alt_asset;
  VOKAsset *proxy0, *proxy1, *proxy2;

  vok_init ();

  // Requested before any proxy is set, so each id still yields its own asset. These references are
  // kept to the end, which keeps the pointers, handlers and counters valid throughout.
  asset = vok_asset_request (VOK_TYPE_EFFECT, ASSET_ID, NULL);
  alt_asset = vok_asset_request (VOK_TYPE_EFFECT, ALT_ID, NULL);
  proxy0 = vok_asset_request (VOK_TYPE_EFFECT, PROXY0_ID, NULL);
  proxy1 = vok_asset_request (VOK_TYPE_EFFECT, PROXY1_ID, NULL);
  proxy2 = vok_asset_request (VOK_TYPE_EFFECT, PROXY2_ID, NULL);

  fail_unless (asset);
  fail_unless (alt_asset);
  fail_unless (proxy0);
  fail_unless (proxy1);
  fail_unless (proxy2);

  fail_unless (asset != alt_asset);
  fail_unless (asset != proxy0);
  fail_unless (asset != proxy1);
  fail_unless (asset != proxy2);
  fail_unless (alt_asset != proxy0);
  fail_unless (alt_asset != proxy1);
  fail_unless (alt_asset != proxy2);
  fail_unless (proxy0 != proxy1);
  fail_unless (proxy0 != proxy2);
  fail_unless (proxy1 != proxy2);

  VOKAsset *all[] = {asset, alt_asset, proxy0, proxy1, proxy2};
  // Connected before the first change, so counting starts at 0. The keys are string literals and
  // outlive the handlers.
  for (VOKAsset *a : all) {
    g_signal_connect (a, "notify::proxy", G_CALLBACK (_count_cb), (gpointer) PROXY_COUNT_KEY);
    g_signal_connect (a, "notify::proxy-target", G_CALLBACK (_count_cb), (gpointer) TARGET_COUNT_KEY);
  }

  /* no proxies set */
  require_proxy_state (asset, NULL, NULL, 0, 0);
  require_proxy_state (alt_asset, NULL, NULL, 0, 0);
  require_proxy_state (proxy0, NULL, NULL, 0, 0);
  require_proxy_state (proxy1, NULL, NULL, 0, 0);
  require_proxy_state (proxy2, NULL, NULL, 0, 0);
  require_proxy_list (asset, NULL);
  require_proxy_list (alt_asset, NULL);
  require_proxy_list (proxy0, NULL);
  require_proxy_list (proxy1, NULL);
  require_proxy_list (proxy2, NULL);
  require_request (ALT_ID, alt_asset);
  require_requests_of_four (asset, proxy0, proxy1, proxy2);

  /* set a proxy */
  fail_unless (vok_asset_set_proxy (asset, proxy0));
  // One link gives one notification at each end: the asset's default changed (1, 0) and proxy0
  // gained a target (0, 1).
  require_proxy_state (asset, proxy0, NULL, 1, 0);
  require_proxy_state (proxy0, NULL, asset, 0, 1);
  require_proxy_state (proxy1, NULL, NULL, 0, 0);
  require_proxy_state (proxy2, NULL, NULL, 0, 0);
  require_proxy_list (asset, proxy0, NULL);
  require_requests_of_four (proxy0, proxy0, proxy1, proxy2);

  /* a proxy cannot serve two assets */
  fail_unless (vok_asset_set_proxy (alt_asset, proxy0) == FALSE);
  // The refused call must leave no trace: no count moves on either asset, and proxy0 keeps its
  // first target.
  require_proxy_state (alt_asset, NULL, NULL, 0, 0);
  require_proxy_state (asset, proxy0, NULL, 1, 0);
  require_proxy_state (proxy0, NULL, asset, 0, 1);
  require_proxy_state (proxy1, NULL, NULL, 0, 0);
  require_proxy_state (proxy2, NULL, NULL, 0, 0);
  require_proxy_list (asset, proxy0, NULL);
  require_request (ASSET_ID, proxy0);
  require_request (PROXY0_ID, proxy0);

  /* the same default again notifies the asset, not the proxy */
  fail_unless (vok_asset_set_proxy (asset, proxy0));
  require_proxy_state (asset, proxy0, NULL, 2, 0);
  require_proxy_state (proxy0, NULL, asset, 0, 1);
  require_proxy_state (proxy1, NULL, NULL, 0, 0);
  require_proxy_state (proxy2, NULL, NULL, 0, 0);
  require_proxy_list (asset, proxy0, NULL);
  require_request (ASSET_ID, proxy0);
  require_request (PROXY0_ID, proxy0);

  /* new defaults go in front */
  fail_unless (vok_asset_set_proxy (asset, proxy1));
  // The asset goes from 2 to 3. proxy0 is no longer the default but still has the same target, so
  // it stays at 1.
  require_proxy_state (asset, proxy1, NULL, 3, 0);
  require_proxy_state (proxy0, NULL, asset, 0, 1);
  require_proxy_state (proxy1, NULL, asset, 0, 1);
  require_proxy_state (proxy2, NULL, NULL, 0, 0);
  require_proxy_list (asset, proxy1, proxy0, NULL);
  require_requests_of_four (proxy1, proxy0, proxy1, proxy2);

  fail_unless (vok_asset_set_proxy (asset, proxy2));
  require_proxy_state (asset, proxy2, NULL, 4, 0);
  require_proxy_state (proxy0, NULL, asset, 0, 1);
  require_proxy_state (proxy1, NULL, asset, 0, 1);
  require_proxy_state (proxy2, NULL, asset, 0, 1);
  require_proxy_list (asset, proxy2, proxy1, proxy0, NULL);
  require_requests_of_four (proxy2, proxy0, proxy1, proxy2);

  /* a proxy already in the list moves to the front */
  fail_unless (vok_asset_set_proxy (asset, proxy0));
  require_proxy_state (asset, proxy0, NULL, 5, 0);
  require_proxy_state (proxy0, NULL, asset, 0, 1);
  require_proxy_state (proxy1, NULL, asset, 0, 1);
  require_proxy_state (proxy2, NULL, asset, 0, 1);
  // The list was proxy2, proxy1, proxy0. Only proxy0 moves, the other two keep their relative
  // order, and no proxy is notified because no target changed.
  require_proxy_list (asset, proxy0, proxy2, proxy1, NULL);
  require_requests_of_four (proxy0, proxy0, proxy1, proxy2);

  /* removing a non-default proxy keeps the default */
  fail_unless (vok_asset_unproxy (asset, proxy2));
  // The asset stays at 5 because its default is unchanged, while proxy2 loses its target and goes
  // from 1 to 2.
  require_proxy_state (asset, proxy0, NULL, 5, 0);
  require_proxy_state (proxy0, NULL, asset, 0, 1);
  require_proxy_state (proxy1, NULL, asset, 0, 1);
  require_proxy_state (proxy2, NULL, NULL, 0, 2);
  require_proxy_list (asset, proxy0, proxy1, NULL);
  require_requests_of_four (proxy0, proxy0, proxy1, proxy2);

  /* a proxy of a proxy: requests follow the chain of defaults */
  fail_unless (vok_asset_set_proxy (proxy0, proxy2));
  require_proxy_state (asset, proxy0, NULL, 5, 0);
  require_proxy_state (proxy0, proxy2, asset, 1, 1);
  require_proxy_state (proxy1, NULL, asset, 0, 1);
  require_proxy_state (proxy2, NULL, proxy0, 0, 3);
  require_proxy_list (asset, proxy0, proxy1, NULL);
  require_proxy_list (proxy0, proxy2, NULL);
  // The first id goes from asset to proxy0 and on to proxy2, and the id of proxy0 also ends at
  // proxy2. proxy1 has no proxy of its own and is returned as it is.
  require_requests_of_four (proxy2, proxy2, proxy1, proxy2);

  /* removing the default makes the next one the default; the removed
   * proxy keeps its own proxies */
  fail_unless (vok_asset_unproxy (asset, proxy0));
  // proxy1 moves up as the default, taking the asset from 5 to 6. proxy0 is notified of its lost
  // target, 1 to 2, but its link to proxy2 and the counts for it stay.
  require_proxy_state (asset, proxy1, NULL, 6, 0);
  require_proxy_state (proxy0, proxy2, NULL, 1, 2);
  require_proxy_state (proxy1, NULL, asset, 0, 1);
  require_proxy_state (proxy2, NULL, proxy0, 0, 3);
  require_proxy_list (asset, proxy1, NULL);
  require_proxy_list (proxy0, proxy2, NULL);
  require_requests_of_four (proxy1, proxy2, proxy1, proxy2);

  // Removing the last proxy leaves a NULL default and an empty list. That counts as a change too:
  // proxy0 goes from 1 to 2, and proxy2, losing its target, from 3 to 4.
  fail_unless (vok_asset_unproxy (proxy0, proxy2));
  require_proxy_state (asset, proxy1, NULL, 6, 0);
  require_proxy_state (proxy0, NULL, NULL, 2, 2);
  require_proxy_state (proxy1, NULL, asset, 0, 1);
  require_proxy_state (proxy2, NULL, NULL, 0, 4);
  require_proxy_list (asset, proxy1, NULL);
  require_proxy_list (proxy0, NULL);
  require_requests_of_four (proxy1, proxy0, proxy1, proxy2);

  // Builds a chain under proxy1 from a proxy that was released earlier. The asset stays at 6,
  // since its own default is still proxy1 whatever lies behind it.
  fail_unless (vok_asset_set_proxy (proxy1, proxy0));
  require_proxy_state (asset, proxy1, NULL, 6, 0);
  require_proxy_state (proxy0, NULL, proxy1, 2, 3);
  require_proxy_state (proxy1, proxy0, asset, 1, 1);
  require_proxy_state (proxy2, NULL, NULL, 0, 4);

  // proxy2 goes in front of proxy0 in the list of proxy1, so proxy1 is notified a second time and
  // proxy2 reaches 5.
  fail_unless (vok_asset_set_proxy (proxy1, proxy2));

// The state is named because it is checked four times: once after the step above and once after
// each refused call below, none of which may change a link or a count.
#define require_state_of_step_12()                     \
  G_STMT_START                                         \
  {                                                    \
    require_proxy_state (asset, proxy1, NULL, 6, 0);   \
    require_proxy_state (proxy0, NULL, proxy1, 2, 3);  \
    require_proxy_state (proxy1, proxy2, asset, 2, 1); \
    require_proxy_state (proxy2, NULL, proxy1, 0, 5);  \
  }                                                    \
  G_STMT_END

  require_state_of_step_12 ();
  require_proxy_list (asset, proxy1, NULL);
  require_proxy_list (proxy1, proxy2, proxy0, NULL);
  /* a non-default proxy of a proxy is requested as itself */
  require_requests_of_four (proxy2, proxy0, proxy2, proxy2);

  /* an asset cannot proxy what lies below it in a chain */
  fail_unless (vok_asset_set_proxy (proxy1, asset) == FALSE);
  require_state_of_step_12 ();
  // proxy0 is not the default of proxy1, so no request passes through it, yet the asset is refused
  // here as well. The ban thus covers the whole tree of proxies and not just the chain of
  // defaults.
  fail_unless (vok_asset_set_proxy (proxy0, asset) == FALSE);
  require_state_of_step_12 ();
  fail_unless (vok_asset_set_proxy (proxy2, asset) == FALSE);
  require_state_of_step_12 ();

  fail_unless (vok_asset_unproxy (asset, proxy1));
  // With its only proxy gone, the asset resolves to itself again and is notified once more, 6 to
  // 7. proxy1 keeps both of its proxies, so its id still resolves to proxy2.
  require_proxy_state (asset, NULL, NULL, 7, 0);
  require_proxy_state (proxy0, NULL, proxy1, 2, 3);
  require_proxy_state (proxy1, proxy2, NULL, 2, 2);
  require_proxy_state (proxy2, NULL, proxy1, 0, 5);
  require_proxy_list (asset, NULL);
  require_proxy_list (proxy1, proxy2, proxy0, NULL);
  require_requests_of_four (asset, proxy0, proxy2, proxy2);

  /* clearing every proxy at once */
  fail_unless (vok_asset_set_proxy (proxy1, NULL));
  require_proxy_state (asset, NULL, NULL, 7, 0);
  // Each removed proxy is notified once, default or not: proxy0 goes from 3 to 4 and proxy2 from 5
  // to 6. proxy1 is notified once for the whole clearing, 2 to 3, not once per proxy.
  require_proxy_state (proxy0, NULL, NULL, 2, 4);
  require_proxy_state (proxy1, NULL, NULL, 3, 2);
  require_proxy_state (proxy2, NULL, NULL, 0, 6);
  require_proxy_list (asset, NULL);
  require_proxy_list (proxy0, NULL);
  require_proxy_list (proxy1, NULL);
  require_proxy_list (proxy2, NULL);
  require_requests_of_four (asset, proxy0, proxy1, proxy2);

  // One unref for each request at the top of the test, made before the library is deinitialised.
  gst_object_unref (asset);
  gst_object_unref (alt_asset);
  gst_object_unref (proxy0);
  gst_object_unref (proxy1);
  gst_object_unref (proxy2);

  vok_deinit ();
}
GST_END_TEST;

// The check library is initialised first, as the tests call only vok_init() themselves. The result
// of the run becomes the exit status, which is 0 when no test failed.
int
main (int argc, char **argv)
{
  gst_check_init (&argc, &argv);

  Suite *s = suite_create ("vok");
  TCase *tc_chain = tcase_create ("a");
  suite_add_tcase (s, tc_chain);

  tcase_add_test (tc_chain, test_basic);
  tcase_add_test (tc_chain, test_custom_context);
  tcase_add_test (tc_chain, test_transition_change_asset);
  tcase_add_test (tc_chain, test_uri_clip_change_asset);
  tcase_add_test (tc_chain, test_list_asset);
  tcase_add_test (tc_chain, test_proxy_setters);

  return gst_check_run_suite (s, "vok", "tests/check/vok/asset");
}
