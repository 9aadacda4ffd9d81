/* Project files at scale: a timeline of test clips over four layers, each
 * clip with one effect and one meta, built through the API, saved and
 * loaded again, for 10,000 and 100,000 clips (or the counts given as
 * arguments).  Prints each step's time and how loading compares with
 * building; asserts nothing. */
#include <vok/vok.h>

#include <glib/gstdio.h>

#include <cstdio>
#include <cstdlib>

static const guint LAYERS = 4;
static const GstClockTime CLIP = GST_SECOND;

// Deals the clips out to the layers in turn, so each layer holds a gapless row of one-second clips
// and the timeline lasts about clips / LAYERS seconds: 2,500 s for 10,000 clips.
static VOKTimeline *
build (guint clips)
{
  VOKTimeline *timeline = vok_timeline_new_audio_video ();
  VOKLayer *layers[LAYERS];
  for (guint i = 0; i < LAYERS; i++)
    layers[i] = vok_timeline_append_layer (timeline);
  VOKAsset *asset = vok_asset_request (VOK_TYPE_TEST_CLIP, NULL, NULL);
  VOKAsset *effect_asset = vok_asset_request (VOK_TYPE_EFFECT, "agingtv", NULL);
  for (guint i = 0; i < clips; i++) {
    // With i = 5 the clip goes on layer 5 % 4 = 1 at 5 / 4 = 1 s. CLIP is 64 bits wide, so the
    // product doesn't overflow a guint.
    VOKClip *clip = vok_layer_add_asset (layers[i % LAYERS], asset, (i / LAYERS) * CLIP, 0, CLIP, VOK_TRACK_TYPE_VIDEO);
    VOKTimelineElement *effect = VOK_TIMELINE_ELEMENT (vok_asset_extract (effect_asset, NULL));
    vok_container_add (VOK_CONTAINER (clip), effect);
    vok_meta_container_set_uint (VOK_META_CONTAINER (clip), "index", i);
  }
  gst_object_unref (effect_asset);
  gst_object_unref (asset);
  return timeline;
}

static void
quit_loop (VOKProject *project, VOKTimeline *timeline, GMainLoop *loop)
{
  g_main_loop_quit (loop);
}

// Exits at once, because nothing else would quit the loop load() waits in; the saved file and its
// directory stay behind.
static void
failed (VOKProject *project, VOKTimeline *timeline, GError *error, GMainLoop *loop)
{
  g_printerr ("loading failed: %s\n", error->message);
  exit (1);
}

static VOKTimeline *
load (const gchar *uri)
{
  VOKProject *project = vok_project_new (uri);
  GMainLoop *loop = g_main_loop_new (NULL, FALSE);
  g_signal_connect (project, "loaded", G_CALLBACK (quit_loop), loop);
  g_signal_connect (project, "error-loading", G_CALLBACK (failed), loop);
  // The handlers are connected before this call, so no signal it leads to is missed. "loaded" has
  // to arrive while the loop runs: a quit before g_main_loop_run() is lost.
  VOKTimeline *timeline = VOK_TIMELINE (vok_asset_extract (VOK_ASSET (project), NULL));
  g_main_loop_run (loop);
  g_main_loop_unref (loop);
  // The pointer only serves to match the handlers, so the loop may already be freed; a later
  // emission can no longer reach it.
  g_signal_handlers_disconnect_by_data (project, loop);
  gst_object_unref (project);
  return timeline;
}

static gdouble
seconds_since (gint64 start)
{
  return (g_get_monotonic_time () - start) / 1e6;
}

/* Returns the load time. */
static gdouble
run (guint clips, const gchar *dir)
{
  gchar *path = g_build_filename (dir, "projectbench.xvok", NULL);
  gchar *uri = g_filename_to_uri (path, NULL, NULL);

  gint64 start = g_get_monotonic_time ();
  VOKTimeline *timeline = build (clips);
  gdouble build_time = seconds_since (start);

  start = g_get_monotonic_time ();
  GError *error = NULL;
  if (!vok_timeline_save_to_uri (timeline, uri, NULL, TRUE, &error)) {
    g_printerr ("saving failed: %s\n", error->message);
    exit (1);
  }
  gdouble save_time = seconds_since (start);
  start = g_get_monotonic_time ();
  // Freed before the load, and timed apart, so that neither the save nor the load time includes
  // it.
  gst_object_unref (timeline);
  gdouble free_time = seconds_since (start);

  start = g_get_monotonic_time ();
  timeline = load (uri);
  gdouble load_time = seconds_since (start);
  gst_object_unref (timeline);

  GStatBuf st;
  g_stat (path, &st);
  printf ("%7u clips: build %.3f s, save %.3f s (%.1f MiB), free %.3f s, load %.3f s; load / build %.2f\n", clips,
      build_time, save_time, st.st_size / 1048576.0, free_time, load_time, load_time / build_time);
  // The directory must be empty again for the g_rmdir() in main().
  g_unlink (path);
  g_free (uri);
  g_free (path);
  return load_time;
}

int
main (int argc, char **argv)
{
  // Line buffering shows the first run's result before the longer second run, even through a pipe.
  setvbuf (stdout, NULL, _IOLBF, 0);
  gst_init (&argc, &argv);
  vok_init ();

  guint small = argc > 1 ? atoi (argv[1]) : 10000;
  guint large = argc > 2 ? atoi (argv[2]) : 100000;
  gchar *dir = g_dir_make_tmp ("projectbench-XXXXXX", NULL);
  gdouble small_load = run (small, dir);
  gdouble large_load = run (large, dir);
  // With the default counts, a factor near 10 means that the load time grows in line with the
  // clips.
  printf ("loading %u clips takes %.1f times loading %u\n", large, large_load / small_load, small);
  g_rmdir (dir);
  g_free (dir);

  vok_deinit ();
  return 0;
}
