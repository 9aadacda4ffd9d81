/* Launcher benchmark: the render benchmark's two layers of test sources
 * (the top one 0 to 7 s, the bottom one 3 to 10 s) as a timeline
 * description, rendered to Matroska (H.264 and Vorbis at 640x480, 30 fps,
 * 44.1 kHz stereo) once by vok-launch-1.0 and once by the library in this
 * process from the same description and profile.  Prints both wall times
 * and their ratio; asserts nothing.  Descriptions have no fades, so the top
 * clip does not fade out here. */
#include <gst/gst.h>
#include <gst/pbutils/encoding-profile.h>
#include <glib/gstdio.h>
#include <initializer_list>
#include <vok/vok.h>

static const gchar *DESCRIPTION = "+test-clip smpte duration=7 +test-clip ball start=3 duration=7 layer=1";
static const gchar *FORMAT = "video/x-matroska:video/x-raw,width=640,height=480,framerate=30/1->video/x-h264:"
                             "audio/x-raw,rate=44100,channels=2->audio/x-vorbis";

static GstClockTime
run_launcher (const gchar *location)
{
  gchar **words = NULL;
  g_shell_parse_argv (DESCRIPTION, NULL, &words, NULL);
  GPtrArray *argv = g_ptr_array_new ();
  for (const gchar *word : {VOK_LAUNCH_PATH, "--no-interactive", "-o", location, "--format", FORMAT})
    g_ptr_array_add (argv, (gpointer) word);
  for (gchar **w = words; *w; w++)
    g_ptr_array_add (argv, *w);
  g_ptr_array_add (argv, NULL);

  gint status = 0;
  GError *error = NULL;
  GstClockTime start = gst_util_get_timestamp ();
  gboolean ran = g_spawn_sync (NULL, (gchar **) argv->pdata, NULL, G_SPAWN_STDOUT_TO_DEV_NULL, NULL, NULL, NULL, NULL,
      &status, &error);
  GstClockTime elapsed = gst_util_get_timestamp () - start;
  g_ptr_array_free (argv, TRUE);
  g_strfreev (words);
  if (!ran || !g_spawn_check_wait_status (status, &error)) {
    gst_printerr ("the launcher failed: %s\n", error ? error->message : "");
    g_clear_error (&error);
    return GST_CLOCK_TIME_NONE;
  }
  return elapsed;
}

static GstEncodingProfile *
parse_profile (const gchar *text)
{
  GValue value = G_VALUE_INIT;
  g_value_init (&value, GST_TYPE_ENCODING_PROFILE);
  GstEncodingProfile *profile = gst_value_deserialize (&value, text)
      ? GST_ENCODING_PROFILE (g_value_dup_object (&value))
      : NULL;
  g_value_unset (&value);
  return profile;
}

/* The same description and profile, rendered without the launcher. */
static GstClockTime
run_library (const gchar *location)
{
  GstClockTime start = gst_util_get_timestamp ();
  VOKProject *project = vok_project_new (DESCRIPTION);
  GError *error = NULL;
  GObject *timeline = vok_asset_extract (VOK_ASSET (project), &error);
  g_object_unref (project);
  if (!timeline) {
    gst_printerr ("%s\n", error->message);
    g_error_free (error);
    return GST_CLOCK_TIME_NONE;
  }

  VOKPipeline *pipeline = vok_pipeline_new ();
  GstEncodingProfile *profile = parse_profile (FORMAT);
  gchar *uri = gst_filename_to_uri (location, NULL);
  vok_timeline_commit (VOK_TIMELINE (timeline));
  gboolean ready = vok_pipeline_set_timeline (pipeline, VOK_TIMELINE (timeline)) &&
      vok_pipeline_set_render_settings (pipeline, uri, profile) &&
      vok_pipeline_set_mode (pipeline, VOK_PIPELINE_FLAG_RENDER) &&
      gst_element_set_state (GST_ELEMENT (pipeline), GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE;
  g_free (uri);
  g_object_unref (profile);

  GstMessage *message = NULL;
  if (ready) {
    GstBus *bus = gst_pipeline_get_bus (GST_PIPELINE (pipeline));
    message = gst_bus_timed_pop_filtered (bus, GST_CLOCK_TIME_NONE,
        (GstMessageType) (GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    gst_object_unref (bus);
  }
  GstClockTime elapsed = gst_util_get_timestamp () - start;
  if (!message || GST_MESSAGE_TYPE (message) == GST_MESSAGE_ERROR) {
    gst_printerr ("the library render failed\n");
    elapsed = GST_CLOCK_TIME_NONE;
  }
  gst_clear_message (&message);
  gst_element_set_state (GST_ELEMENT (pipeline), GST_STATE_NULL);
  gst_object_unref (pipeline);
  return elapsed;
}

int
main (int argc, char **argv)
{
  gst_init (&argc, &argv);
  vok_init ();

  gchar *location = g_build_filename (g_get_tmp_dir (), "vok-launchbench.mkv", NULL);
  GstClockTime library = run_library (location);
  GstClockTime launcher = run_launcher (location);
  g_unlink (location);
  g_free (location);

  gst_print ("%" GST_TIME_FORMAT " - library render of the description\n", GST_TIME_ARGS (library));
  gst_print ("%" GST_TIME_FORMAT " - vok-launch-1.0 render of the description\n", GST_TIME_ARGS (launcher));
  if (GST_CLOCK_TIME_IS_VALID (library) && GST_CLOCK_TIME_IS_VALID (launcher))
    gst_print ("launcher / library: %.2f\n", (gdouble) launcher / library);

  vok_deinit ();
  return 0;
}
