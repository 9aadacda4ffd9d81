/* Loading media assets: N_FILES copies of the test media requested all at
 * once with vok_asset_request_async, against N_FILES other copies requested
 * one after another with vok_uri_clip_asset_request_sync, and the cost of
 * requesting an id that is cached.  Prints figures; asserts nothing but
 * that every request succeeds. */
#include <vok/vok.h>

#include <glib/gstdio.h>

#include <initializer_list>

#define N_FILES 32
// Divides the total in cached_request_us, so that a single lookup, too short for the microsecond
// clock, still gets a usable average.
#define N_CACHED_REQUESTS 200000

static GMainLoop *loop;
// Requests of the current time_async run still to be answered; requested() counts it down and
// quits the loop at zero.
static guint pending;

/* N_FILES copies of the medium named @prefix-<i>.ogg in @dir, as URIs. */
static GPtrArray *
copies (const gchar *dir, const gchar *prefix, const gchar *contents, gsize length)
{
  // The array owns its URI strings and frees them with g_free when its last reference goes.
  GPtrArray *uris = g_ptr_array_new_with_free_func (g_free);
  for (guint i = 0; i < N_FILES; i++) {
    gchar *name = g_strdup_printf ("%s-%u.ogg", prefix, i);
    gchar *path = g_build_filename (dir, name, NULL);
    // g_error aborts the program, so a failed write never leads to timing an incomplete set.
    if (!g_file_set_contents (path, contents, length, NULL))
      g_error ("cannot write %s", path);
    g_ptr_array_add (uris, gst_filename_to_uri (path, NULL));
    g_free (path);
    g_free (name);
  }
  return uris;
}

static void
requested (GObject *source, GAsyncResult *res, gpointer user_data)
{
  GError *error = NULL;
  VOKAsset *asset = vok_asset_request_finish (res, &error);
  if (!asset)
    g_error ("request failed: %s", error->message);
  g_object_unref (asset);
  if (--pending == 0)
    g_main_loop_quit (loop);
}

static gdouble
time_async (GPtrArray *uris)
{
  gint64 start = g_get_monotonic_time ();
  // Set to the full count before the first request goes out, so that an early answer can't bring
  // it to zero while others are still to be issued.
  pending = uris->len;
  for (guint i = 0; i < uris->len; i++)
    vok_asset_request_async (VOK_TYPE_URI_CLIP, (const gchar *) uris->pdata[i], NULL, requested, NULL);
  g_main_loop_run (loop);
  // The clock counts microseconds: 2500 of them give 2.5 ms.
  return (g_get_monotonic_time () - start) / 1000.0;
}

static gdouble
time_sync (GPtrArray *uris)
{
  gint64 start = g_get_monotonic_time ();
  for (guint i = 0; i < uris->len; i++) {
    GError *error = NULL;
    VOKUriClipAsset *asset = vok_uri_clip_asset_request_sync ((const gchar *) uris->pdata[i], &error);
    if (!asset)
      g_error ("request failed: %s", error->message);
    g_object_unref (asset);
  }
  return (g_get_monotonic_time () - start) / 1000.0;
}

// Measures cache hits only if @uri was loaded before; main passes one that time_sync has already
// requested.
static gdouble
cached_request_us (const gchar *uri)
{
  gint64 start = g_get_monotonic_time ();
  for (guint i = 0; i < N_CACHED_REQUESTS; i++)
    g_object_unref (vok_asset_request (VOK_TYPE_URI_CLIP, uri, NULL));
  // The cast keeps the fraction: 300000 us over 200000 requests is 1.5, where integer division
  // would give 1.
  return (gdouble) (g_get_monotonic_time () - start) / N_CACHED_REQUESTS;
}

int
main (int argc, char **argv)
{
  gst_init (&argc, &argv);
  vok_init ();
  loop = g_main_loop_new (NULL, FALSE);

  gchar *media = g_build_filename (VOK_TEST_MEDIA_DIR, "audio_video.ogg", NULL);
  gchar *contents;
  gsize length;
  if (!g_file_get_contents (media, &contents, &length, NULL))
    g_error ("cannot read %s", media);
  gchar *dir = g_dir_make_tmp ("assetbench-XXXXXX", NULL);
  // The two sets differ in file name and so in URI: the sequential run can't be served assets that
  // the asynchronous run left cached.
  GPtrArray *async_uris = copies (dir, "async", contents, length);
  GPtrArray *sync_uris = copies (dir, "sync", contents, length);

  gdouble async_ms = time_async (async_uris);
  gdouble sync_ms = time_sync (sync_uris);
  // A ratio below 1 means the asynchronous run was faster: 200 ms against 800 ms prints 0.25.
  g_print ("%u files, %u cores: asynchronous %.1f ms, sequential %.1f ms, ratio %.2f\n", N_FILES,
      g_get_num_processors (), async_ms, sync_ms, async_ms / sync_ms);
  g_print ("request of a cached id: %.2f us\n", cached_request_us ((const gchar *) sync_uris->pdata[0]));

  // The copies go first, since g_rmdir removes only an empty directory.
  for (GPtrArray *uris : {async_uris, sync_uris}) {
    for (guint i = 0; i < uris->len; i++) {
      gchar *path = g_filename_from_uri ((const gchar *) uris->pdata[i], NULL, NULL);
      g_unlink (path);
      g_free (path);
    }
    g_ptr_array_unref (uris);
  }
  g_rmdir (dir);
  g_free (dir);
  g_free (contents);
  g_free (media);
  g_main_loop_unref (loop);
  vok_deinit ();
  return 0;
}
