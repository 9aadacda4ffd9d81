/* Requests the media asset of a URI asynchronously and logs what the
 * discovery found. */
#include <vok/vok.h>
#include <gst/pbutils/pbutils.h>

// Asks for the asset of the URI given as the only argument, then runs a main loop until the
// request's callback has logged the result and quit it. The loop travels to the callback as its
// user data, so the program ends through the same call whether or not an asset came back.
static void
asset_loaded_cb (GObject *source, GAsyncResult *res, GMainLoop *mainloop)
{
  VOKUriClipAsset *mfs = VOK_URI_CLIP_ASSET (vok_asset_request_finish (res, NULL));
  GstDiscovererInfo *discoverer_info = NULL;

  // A NULL asset logs nothing, yet the loop is still quit below; otherwise main would wait for
  // ever.
  if (mfs) {
    discoverer_info = vok_uri_clip_asset_get_info (mfs);

    GST_DEBUG ("Result is %d", gst_discoverer_info_get_result (discoverer_info));
    GST_DEBUG ("Info type is %s", G_OBJECT_TYPE_NAME (mfs));
    GST_DEBUG ("Duration is %" GST_TIME_FORMAT, GST_TIME_ARGS (vok_uri_clip_asset_get_duration (mfs)));

    gst_object_unref (mfs);
  }

  g_main_loop_quit (mainloop);
}

int
main (int argc, gchar **argv)
{
  if (argc != 2)
    return 1;

  gst_init (NULL, NULL);
  vok_init ();

  GMainLoop *mainloop = g_main_loop_new (NULL, FALSE);
  vok_asset_request_async (VOK_TYPE_URI_CLIP, argv[1], NULL, (GAsyncReadyCallback) asset_loaded_cb, mainloop);

  g_main_loop_run (mainloop);
  g_main_loop_unref (mainloop);

  return 0;
}
