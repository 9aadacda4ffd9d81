/* vok test support: URIs of the test media and of temporary files, preview
 * pipelines, test-file generation, playback to the end, the destruction
 * check, the timeline printer and children-property arrays.  Nothing here
 * keeps state between calls; logging goes to the check library's category. */
#include "test-utils.h"

#include <string.h>

/* The check library fails a test on an unexpected critical or warning of
 * GLib's and GStreamer's domains only: the library's own domain joins them,
 * before any test program's main runs. */
static void
check_library_log (const gchar *domain, GLogLevelFlags level, const gchar *message, gpointer user_data)
{
  // The check library sets this flag while a block that expects a critical or warning runs. The
  // message is then recorded for that block to look at, and the test goes on.
  if (_gst_check_expecting_log) {
    if (level & G_LOG_LEVEL_CRITICAL)
      _gst_check_raised_critical = TRUE;
    else
      _gst_check_raised_warning = TRUE;
    return;
  }
  // Print first: fail ends the test, and the message would miss the log.
  g_log_default_handler (domain, level, message, user_data);
  fail ("Unexpected critical or warning: %s", message);
}

__attribute__ ((constructor)) static void
watch_library_log (void)
{
  // The mask covers criticals and warnings, which is why the handler can take whatever is not
  // critical for a warning. Lower levels keep their default treatment.
  g_log_set_handler ("VOK", (GLogLevelFlags) (G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING), check_library_log, NULL);
}

// Builds the path under the media directory and lets GStreamer turn it into an escaped file URI.
// The file itself is not looked for, and the caller frees the result.
static gchar *
test_media_uri (const gchar *filename)
{
  gchar *path = g_build_filename (VOK_TEST_MEDIA_DIR, filename, NULL);
  gchar *uri = gst_filename_to_uri (path, NULL);

  g_free (path);
  return uri;
}

gchar *
vok_test_get_audio_only_uri (void)
{
  return test_media_uri ("audio_only.ogg");
}

gchar *
vok_test_get_audio_video_uri (void)
{
  return test_media_uri ("audio_video.ogg");
}

gchar *
vok_test_get_image_uri (void)
{
  return test_media_uri ("image.png");
}

gchar *
vok_test_file_uri (const gchar *filename)
{
  return test_media_uri (filename);
}

gchar *
vok_test_get_tmp_uri (const gchar *filename)
{
  // g_get_tmp_dir follows TMPDIR where it is set. The path goes into the URI as it is, without
  // escaping, so the name should hold no characters that a URI has to escape.
  gchar *path = g_build_filename (g_get_tmp_dir (), filename, NULL);
  gchar *uri = g_strconcat ("file://", path, NULL);

  g_free (path);
  return uri;
}

gchar *
vok_test_file_name (const gchar *filename)
{
  gchar *cwd = g_get_current_dir ();
  gchar *uri = g_strjoin ("/", "file:/", cwd, filename, NULL);

  g_free (cwd);
  return uri;
}

VOKPipeline *
vok_test_create_pipeline (VOKTimeline *timeline)
{
  VOKPipeline *pipeline = vok_pipeline_new ();

  fail_unless (vok_pipeline_set_timeline (pipeline, timeline));

  // Fake sinks let the pipeline run without a display or a sound device.
  GstElement *video_sink = gst_element_factory_make ("fakevideosink", "test-videofakesink");
  GstElement *audio_sink = gst_element_factory_make ("fakeaudiosink", "test-audiofakesink");
  g_object_set (pipeline, "audio-sink", audio_sink, "video-sink", video_sink, NULL);

  return pipeline;
}

/* Waits for the end of the stream or an error; TRUE on the end. */
static gboolean
wait_for_eos (GstBus *bus, const gchar *filedest)
{
  while (TRUE) {
    GstMessage *message = gst_bus_poll (bus, GST_MESSAGE_ANY, GST_CLOCK_TIME_NONE);
    // The type is kept because the message is released before the loop decides whether to go on.
    // Messages other than the end of stream and errors are dropped.
    GstMessageType type = GST_MESSAGE_TYPE (message);

    if (type == GST_MESSAGE_ERROR) {
      GError *error = NULL;
      gchar *debug = NULL;

      gst_message_parse_error (message, &error, &debug);
      GST_ERROR ("Got error %s from %s fron the bus while generation: %sdebug infos: %s", error->message,
          GST_OBJECT_NAME (message->src), filedest, debug ? debug : "none");
      g_error_free (error);
      g_free (debug);
    }
    gst_message_unref (message);
    if (type == GST_MESSAGE_EOS || type == GST_MESSAGE_ERROR)
      return type == GST_MESSAGE_EOS;
  }
}

gboolean
vok_generate_test_file_audio_video (const gchar *filedest, const gchar *audio_enc, const gchar *video_enc,
    const gchar *mux, const gchar *video_pattern, const gchar *audio_wave)
{
  // A file that is already there counts as generated, whatever its content. To have it made again
  // with other settings, delete it first.
  if (g_file_test (filedest, G_FILE_TEST_EXISTS)) {
    GST_INFO ("The file %s already existed.", filedest);
    return TRUE;
  }

  gchar *cwd = g_get_current_dir ();
  // Without an audio encoder the first "!" becomes a space, so the audio source links straight to
  // the muxer. The video encoder has no such case and must be given. The closing "m." leads the
  // video branch into the muxer named m. The file name is joined to the working directory, so it
  // must be relative.
  gchar *description =
      g_strdup_printf ("audiotestsrc num-buffers=430 wave=%s %c %s ! %s name=m ! filesink location= %s/%s "
                       "videotestsrc pattern=%s num-buffers=300 ! %s ! m.",
          audio_wave, audio_enc ? '!' : ' ', audio_enc ? audio_enc : "", mux, cwd, filedest, video_pattern, video_enc);
  g_free (cwd);

  GError *error = NULL;
  GstElement *pipeline = gst_parse_launch (description, &error);
  g_free (description);
  if (pipeline == NULL) {
    g_clear_error (&error);
    return FALSE;
  }
  /* A description that parses with a warning still gives a pipeline. */
  g_clear_error (&error);

  GstBus *bus = gst_element_get_bus (pipeline);
  gst_bus_add_signal_watch (bus);
  gst_element_set_state (pipeline, GST_STATE_PLAYING);

  gboolean generated = wait_for_eos (bus, filedest);

  gst_bus_remove_signal_watch (bus);
  gst_object_unref (bus);
  // Elements must be back in the NULL state before their last reference goes.
  gst_element_set_state (pipeline, GST_STATE_NULL);
  gst_object_unref (pipeline);
  return generated;
}

// The end of the stream quits the loop passed as user data, while an error aborts the program
// through g_assert_no_error. Returning TRUE keeps the watch installed for further messages.
gboolean
my_bus_callback (GstBus *bus, GstMessage *message, gpointer loop)
{
  switch (GST_MESSAGE_TYPE (message)) {
    case GST_MESSAGE_EOS:
      GST_INFO ("EOS\n");
      g_main_loop_quit ((GMainLoop *) loop);
      break;
    case GST_MESSAGE_ERROR: {
      GError *error = NULL;
      gchar *debug = NULL;

      gst_message_parse_error (message, &error, &debug);
      g_assert_no_error (error);
      g_error_free (error);
      g_free (debug);
      g_main_loop_quit ((GMainLoop *) loop);
      break;
    }
    default:
      break;
  }
  return TRUE;
}

/* Waits up to @timeout for @types or an error on @pipeline's bus; the error
 * fails the test naming its source. */
static void
wait_for (GstElement *pipeline, GstMessageType types, GstClockTime timeout, const gchar *what)
{
  GstBus *bus = gst_element_get_bus (pipeline);
  // Errors are added to the awaited types so that a broken pipeline fails at once, with its own
  // message, instead of using up the timeout. Other messages are discarded on the way. NULL means
  // the time ran out, and then the test fails with the text in what.
  GstMessage *message = gst_bus_timed_pop_filtered (bus, timeout, (GstMessageType) (types | GST_MESSAGE_ERROR));

  fail_unless (message != NULL, "%s", what);
  if (GST_MESSAGE_TYPE (message) == GST_MESSAGE_ERROR) {
    GError *error = NULL;
    gchar *debug = NULL;
    gst_message_parse_error (message, &error, &debug);
    fail_unless (FALSE, "error from %s: %s (%s)", GST_OBJECT_NAME (GST_MESSAGE_SRC (message)), error->message, debug);
  }
  gst_message_unref (message);
  gst_object_unref (bus);
}

void
run_until_async_done (GstElement *pipeline)
{
  // This waits without changing the state, so the caller must already have started a state change
  // or a seek that ends in ASYNC_DONE.
  wait_for (pipeline, GST_MESSAGE_ASYNC_DONE, 60 * GST_SECOND, "the pipeline did not preroll within a minute");
}

void
play_to_end (GstElement *pipeline)
{
  // Going to PLAYING may finish later, so any result but a failure is accepted. An error after
  // this point arrives on the bus.
  fail_if (gst_element_set_state (pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE);
  /* A render under valgrind takes minutes: the check's own timeout ends a
   * stream that never ends. */
  wait_for (pipeline, GST_MESSAGE_EOS, GST_CLOCK_TIME_NONE, "no end of stream");
  ASSERT_SET_STATE (pipeline, GST_STATE_NULL, GST_STATE_CHANGE_SUCCESS);
}

gboolean
play_timeline (VOKTimeline *timeline)
{
  GMainLoop *loop = g_main_loop_new (NULL, FALSE);

  vok_timeline_commit (timeline);
  VOKPipeline *pipeline = vok_pipeline_new ();
  GstBus *bus = gst_pipeline_get_bus (GST_PIPELINE (pipeline));
  gst_bus_add_watch (bus, my_bus_callback, loop);

  vok_pipeline_set_timeline (pipeline, timeline);
  gst_element_set_state (GST_ELEMENT (pipeline), GST_STATE_PLAYING);
  // Waits for the state change to finish before the loop runs. Messages posted meanwhile stay
  // queued on the bus until the loop dispatches them, so an early end of stream still quits it.
  gst_element_get_state (GST_ELEMENT (pipeline), NULL, NULL, GST_CLOCK_TIME_NONE);
  g_main_loop_run (loop);
  gst_element_set_state (GST_ELEMENT (pipeline), GST_STATE_NULL);
  gst_element_get_state (GST_ELEMENT (pipeline), NULL, NULL, GST_CLOCK_TIME_NONE);

  /* The watch refers to the loop: drop it before the loop goes. */
  gst_bus_remove_watch (bus);
  gst_object_unref (bus);
  gst_object_unref (pipeline);
  g_main_loop_unref (loop);
  // The result carries no news of errors, as these abort in my_bus_callback.
  return TRUE;
}

// Fits signals with one argument, such as notify. Connect it with the address of a counter as user
// data, and the counter must outlive the connection.
void
count_notify (gpointer instance, gpointer argument, gint *count)
{
  (*count)++;
}

VOKClip *
add_test_clip (VOKLayer *layer, GstClockTime start, GstClockTime duration, gint pattern)
{
  VOKAsset *asset = vok_asset_request (VOK_TYPE_TEST_CLIP, NULL, NULL);
  VOKClip *clip = vok_layer_add_asset (layer, asset, start, 0, duration, VOK_TRACK_TYPE_UNKNOWN);

  // This drops the reference from the request. The returned clip belongs to the layer, so callers
  // must not unref it.
  gst_object_unref (asset);
  fail_unless (clip != NULL);
  vok_timeline_element_set_child_properties (VOK_TIMELINE_ELEMENT (clip), "pattern", pattern, NULL);
  return clip;
}

VOKTrackElement *
add_effect (VOKClip *clip, const gchar *description)
{
  VOKEffect *effect = vok_effect_new (description);
  // Checked before the effect is added, so that a failure names the description at fault.
  fail_unless (effect != NULL, "no effect %s", description);
  fail_unless (vok_container_add (VOK_CONTAINER (clip), VOK_TIMELINE_ELEMENT (effect)));
  return VOK_TRACK_ELEMENT (effect);
}

gchar *
property_text (gpointer object, const gchar *name)
{
  // The empty value takes on the property's own type when it is read, so one helper serves any
  // readable property that GStreamer can serialize. The caller frees the text.
  GValue value = G_VALUE_INIT;
  g_object_get_property (G_OBJECT (object), name, &value);
  gchar *text = gst_value_serialize (&value);
  g_value_unset (&value);
  return text;
}

// Runs when the object is disposed of. It touches the record alone, because the object is already
// on its way out.
void
weak_notify (gpointer data, GObject *object)
{
  ((DestroyedObjectStruct *) data)->destroyed = TRUE;
}

static GList *
watch_destruction (GList *watched, gpointer object)
{
  // The record holds the pointer without a reference, so watching does not keep the object alive.
  DestroyedObjectStruct *destroyed = g_new0 (DestroyedObjectStruct, 1);

  destroyed->object = G_OBJECT (object);
  g_object_weak_ref (destroyed->object, weak_notify, destroyed);
  return g_list_prepend (watched, destroyed);
}

void
check_destroyed (gpointer object_to_unref, gpointer first_object, ...)
{
  // Everything must be watched before the unref below, since the other objects may go together
  // with this one. The list of arguments ends at the first NULL; with NULL as first_object, just
  // the object to unref is checked.
  GList *watched = watch_destruction (NULL, object_to_unref);
  va_list varargs;

  va_start (varargs, first_object);
  for (gpointer object = first_object; object; object = va_arg (varargs, gpointer))
    watched = watch_destruction (watched, object);
  va_end (varargs);

  gst_object_unref (object_to_unref);

  /* Newest first: with several survivors the last one passed is named. */
  for (GList *tmp = watched; tmp; tmp = tmp->next) {
    DestroyedObjectStruct *destroyed = (DestroyedObjectStruct *) tmp->data;

    fail_unless (destroyed->destroyed, "%p is not destroyed", (gpointer) destroyed->object);
    // The weak notification has fired by now, so nothing refers to the record any more. A survivor
    // fails the test one line earlier, with its record still allocated.
    g_free (destroyed);
  }
  g_list_free (watched);
}

static void
print_layer (VOKLayer *layer)
{
  GList *clips = vok_layer_get_clips (layer);

  gst_printerr ("layer %04d: ", vok_layer_get_priority (layer));
  for (GList *tmp = clips; tmp; tmp = tmp->next) {
    VOKTimelineElement *clip = VOK_TIMELINE_ELEMENT (tmp->data);

    // Prints name, start, in-point in parentheses, and end rather than duration: a clip c at 10
    // with in-point 5 and duration 20 comes out as "{ c [ 10(5) 30] }".
    gst_printerr ("{ %s [ %" G_GUINT64_FORMAT "(%" G_GUINT64_FORMAT ") %" G_GUINT64_FORMAT "] } ", clip->name,
        clip->start, clip->inpoint, clip->start + clip->duration);
  }
  // The clips come with a reference each, which goes together with the list.
  g_list_free_full (clips, gst_object_unref);
}

static void
print_group (VOKTimelineElement *group)
{
  gst_printerr (VOK_ELEMENT_FMT ": ", VOK_ELEMENT_FMT_ARGS (group));
  for (GList *tmp = VOK_CONTAINER_CHILDREN (group); tmp; tmp = tmp->next)
    gst_printerr ("[ %s ]", VOK_TIMELINE_ELEMENT_NAME (tmp->data));
}

void
print_timeline (VOKTimeline *timeline)
{
  gst_printerr ("\n\n=========================== VOKTimeline: %p ==================\n", (gpointer) timeline);

  for (GList *tmp = timeline->layers; tmp; tmp = tmp->next) {
    print_layer (VOK_LAYER (tmp->data));
    if (tmp->next)
      gst_printerr ("\n--------------------------------------------------\n");
  }

  // The groups are read in place and nothing is released afterwards, unlike the clip list in
  // print_layer.
  GList *groups = vok_timeline_get_groups (timeline);
  if (groups) {
    gst_printerr ("\n--------------------------------------------------\n");
    gst_printerr ("\nGROUPS:");
    gst_printerr ("\n~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~\n");
  }
  for (GList *tmp = groups; tmp; tmp = tmp->next)
    print_group (VOK_TIMELINE_ELEMENT (tmp->data));

  gst_printerr ("\n=====================================================================\n");
}

// Returns the array at its new address, so callers must go on with the result and forget the
// pointer they passed. With 3 entries held and 2 new ones, the array grows to 5, the new ones are
// copied in from index 3 and the count becomes 5.
GParamSpec **
append_children_properties (GParamSpec **list, gpointer element, guint *num_props)
{
  guint n;
  GParamSpec **props = vok_timeline_element_list_children_properties (VOK_TIMELINE_ELEMENT (element), &n);

  fail_unless (props);

  /* The GParamSpecs's references move to the grown array. */
  list = (GParamSpec **) g_realloc_n (list, *num_props + n, sizeof (GParamSpec *));
  memcpy (list + *num_props, props, n * sizeof (GParamSpec *));
  // Frees the outer array without unreferencing its entries, which the grown array now owns.
  g_free (props);
  *num_props += n;
  return list;
}

// The count must be the one added up by append_children_properties, as the array has no end mark.
// NULL with a count of 0 is fine.
void
free_children_properties (GParamSpec **list, guint num_props)
{
  for (guint i = 0; i < num_props; i++)
    g_param_spec_unref (list[i]);
  g_free (list);
}
