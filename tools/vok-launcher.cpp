/* VOKLauncher: the application behind vok-launch-1.0.
 *
 * The local command-line handler parses the options and registers the
 * application; start-up builds the pipeline and the timeline (from a
 * timeline description typed on the command line), applies the track and
 * rendering options and holds the application while it plays or renders.
 * The bus, the interrupt source and the keys end the run; shutdown stops the
 * pipeline and settles the exit status: 1 once an error was recorded.
 */
#include "vok-launcher.h"
#include "vok-launcher-kb.h"
#include "vok-validate.h"
#include "utils.h"

#include <glib-unix.h>
#include <initializer_list>
#include <math.h>
#include <stdlib.h>
#include <gst/pbutils/pbutils.h>

#undef G_LOG_DOMAIN
// Runs a timeline as a GApplication, from typed options to an exit status. The options land in one
// private record, which start-up, the project's "loaded" handler and shutdown all consult. For a
// typed description start-up applies them itself; for a project given with --load that work waits
// for the "loaded" handler, since the tracks and clips arrive later. Playback keys end in
// play_do_seek, which keeps the rate that the next key builds on. Rendering picks an encoding
// profile from several sources in turn and then switches the pipeline's mode. Failures either
// record status 1 and quit, or end the process through fatal.
#define G_LOG_DOMAIN "vok-launch-1.0"

// GObject hands out this block zero-filled, so vok_launcher_init sets only the fields whose
// default is something else.
typedef struct {
  VOKTimeline *timeline;  /* the timeline played or rendered; owned */
  VOKPipeline *pipeline;  /* owned; cleared at shutdown */
  gint exit_status;       /* 0 until an error is recorded */
  guint interrupt_source; /* the SIGINT source */
  // The strings in here are owned and freed in _finalize, except timeline_description, which is
  // dropped in _startup or at the latest in _shutdown.
  VOKLauncherOptions options;
  // Removing a signal watch must match an earlier add, and start-up can end before it gets that
  // far, so _shutdown looks here first.
  gboolean watching_bus;  /* the bus has the launcher's signal watch */
  gint trick_mode;        /* TRICK_MODE_*, or above for unknown */
  gdouble rate;           /* the rate of the last successful seek */
  GstState desired_state; /* what the space key last asked for */
} VOKLauncherPrivate;

typedef enum {
  TRICK_MODE_NONE = 0,
  TRICK_MODE_DEFAULT,
  TRICK_MODE_DEFAULT_NO_AUDIO,
  TRICK_MODE_KEY_FRAMES,
  TRICK_MODE_KEY_FRAMES_NO_AUDIO,
  TRICK_MODE_LAST
} TrickMode;

// Written in the form parse_profile reads: an Ogg container with one Theora and one Vorbis stream.
// choose_profile stores a copy of it, because the field it goes into is freed later.
static const gchar *FALLBACK_FORMAT = "application/ogg:video/x-theora:audio/x-vorbis";

// Set in vok_launcher_class_init; the overrides of startup, shutdown and finalize chain up through
// it.
static gpointer vok_launcher_parent_class;
// First holds what g_type_add_instance_private returned; vok_launcher_class_init then turns that
// into the real distance from the instance to its private block. get_priv gives a valid address
// only after both steps.
static gint private_offset;

static VOKLauncherPrivate *
get_priv (VOKLauncher *self)
{
  return (VOKLauncherPrivate *) G_STRUCT_MEMBER_P (self, private_offset);
}

/* Conditions the launcher cannot go on from: the message, then exit status
 * 1, with the terminal put back by the exit handler. */
static void G_GNUC_PRINTF (1, 2) G_GNUC_NORETURN fatal (const gchar *format, ...)
{
  va_list args;
  va_start (args, format);
  gchar *message = g_strdup_vprintf (format, args);
  va_end (args);

  // The finished message is passed as an argument, not as the format, so a percent sign in a path
  // or in caps is not interpreted a second time. The newline is added only where the caller left
  // it out.
  vok_printerr ("%s%s", message, g_str_has_suffix (message, "\n") ? "" : "\n");
  g_free (message);
  // exit bypasses _shutdown and _finalize: nothing more is saved and no status is settled there.
  // Callers need not release what they hold, as the process ends here.
  exit (1);
}

// A function without arguments, as atexit wants it. The NULL handler makes
// gst_play_kb_set_key_handler restore the settings it saved before raw mode; without that the
// shell would be left without echo.
static void
restore_terminal (void)
{
  gst_play_kb_set_key_handler (NULL, NULL);
}

// GStreamer writes the file only when GST_DEBUG_DUMP_DOT_DIR names a directory, so an ordinary run
// produces none. The time stamp in the file name keeps repeated dumps of the same event apart.
static void
dump_graph (VOKLauncher *self, const gchar *name)
{
  gst_debug_bin_to_dot_file_with_ts (GST_BIN (get_priv (self)->pipeline), GST_DEBUG_GRAPH_SHOW_ALL, name);
}

/* ---- playback control ---- */

static gboolean
play_do_seek (VOKLauncher *self, gint64 pos, gint trick_mode, gdouble rate)
{
  VOKLauncherPrivate *priv = get_priv (self);
  // These flags serve the ordinary seek: flushing drops queued data so that the jump shows at
  // once, and accurate asks for the exact position instead of a nearby key frame. The variable
  // instant collects the flags of a quicker alternative, and 0 means that there is none to try.
  guint flags = GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE;
  guint instant = 0;

  switch (trick_mode) {
    case TRICK_MODE_NONE:
      break;
    case TRICK_MODE_DEFAULT:
      flags |= GST_SEEK_FLAG_TRICKMODE;
      instant = GST_SEEK_FLAG_INSTANT_RATE_CHANGE | GST_SEEK_FLAG_TRICKMODE;
      break;
    case TRICK_MODE_DEFAULT_NO_AUDIO:
      flags |= GST_SEEK_FLAG_TRICKMODE | GST_SEEK_FLAG_TRICKMODE_NO_AUDIO;
      break;
    // Key-unit modes let a decoder skip everything but key frames, which keeps high rates
    // affordable.
    case TRICK_MODE_KEY_FRAMES:
      flags |= GST_SEEK_FLAG_TRICKMODE_KEY_UNITS;
      instant = GST_SEEK_FLAG_INSTANT_RATE_CHANGE | GST_SEEK_FLAG_TRICKMODE_KEY_UNITS;
      break;
    case TRICK_MODE_KEY_FRAMES_NO_AUDIO:
      flags |= GST_SEEK_FLAG_TRICKMODE_KEY_UNITS | GST_SEEK_FLAG_TRICKMODE_NO_AUDIO;
      instant = GST_SEEK_FLAG_INSTANT_RATE_CHANGE | GST_SEEK_FLAG_TRICKMODE_KEY_UNITS |
          GST_SEEK_FLAG_TRICKMODE_NO_AUDIO;
      break;
    default:
      if (trick_mode & 0x5)
        instant = GST_SEEK_FLAG_INSTANT_RATE_CHANGE;
      break;
  }

  GST_DEBUG ("seek to %" GST_STIME_FORMAT " at rate %.2f, trick mode %d", GST_STIME_ARGS (pos), rate, trick_mode);
  gboolean done = FALSE;
  // An instant rate change cannot reverse playback, so it is tried only when the old and the new
  // rate have the same sign: from 1.0 to 1.5 the product is 1.5 and it is tried, from 1.0 to -1.0
  // the product is -1.0 and the full seek is used. Such an event may not carry a start or a stop,
  // hence GST_SEEK_TYPE_NONE for both.
  if (instant && rate * priv->rate > 0)
    done = gst_element_send_event (GST_ELEMENT (priv->pipeline),
        gst_event_new_seek (rate, GST_FORMAT_TIME, (GstSeekFlags) instant, GST_SEEK_TYPE_NONE, -1, GST_SEEK_TYPE_NONE,
            -1));
  // Reached when no instant change applied or when the pipeline refused it. Sending consumed the
  // first event, so a new one has to be built.
  if (!done) {
    // Forward playback starts at pos and runs to the end, written as -1. A reverse segment is
    // played from its stop to its start, so pos becomes the stop: at 30 s and rate -1.0 the
    // segment is 0 to 30 s, played downwards from 30 s.
    GstEvent *seek = rate >= 0 ? gst_event_new_seek (rate, GST_FORMAT_TIME, (GstSeekFlags) flags, GST_SEEK_TYPE_SET,
                                     pos, GST_SEEK_TYPE_SET, -1)
                               : gst_event_new_seek (rate, GST_FORMAT_TIME, (GstSeekFlags) flags, GST_SEEK_TYPE_SET, 0,
                                     GST_SEEK_TYPE_SET, pos);
    if (!gst_element_send_event (GST_ELEMENT (priv->pipeline), seek))
      return FALSE;
  }
  // Stored only once an event was accepted, so that after a refused seek the next '+' or '-' still
  // steps from the rate really in use.
  priv->rate = rate;
  priv->trick_mode = trick_mode;
  return TRUE;
}

static void
relative_seek (VOKLauncher *self, gdouble percent)
{
  // Despite its name, percent is a fraction of the duration: 0.08 means 8 %.
  g_return_if_fail (percent >= -1.0 && percent <= 1.0);

  VOKLauncherPrivate *priv = get_priv (self);
  gint64 pos = -1, dur = -1;
  // The step is worked out from the duration and the target from the position, so both are needed.
  // A pipeline that has not prerolled may answer neither, and the key then has no effect beyond
  // the message.
  if (!gst_element_query_position (GST_ELEMENT (priv->pipeline), GST_FORMAT_TIME, &pos) ||
      !gst_element_query_duration (GST_ELEMENT (priv->pipeline), GST_FORMAT_TIME, &dur)) {
    gst_print ("\nCould not seek.\n");
    return;
  }

  // The step grows with the timeline but is at least one second long. Forward by 0.08, a timeline
  // of 100 s moves 8 s, while one of 10 s moves 1 s because 0.8 s is too short. Backward by -0.01,
  // a timeline of 200 s moves 2 s.
  gint64 step = (gint64) (dur * percent);
  if (ABS (step) < GST_SECOND)
    step = percent < 0 ? -GST_SECOND : GST_SECOND;
  pos += step;
  // Stepping past the end finishes the run, whereas a target before the start is merely clamped
  // below: from 0.5 s, one second back gives -0.5 s, which becomes 0.
  if (pos > dur) {
    gst_print ("\n%s\n", "Reached end of self list.");
    g_application_quit (G_APPLICATION (self));
    return;
  }
  play_do_seek (self, MAX (pos, 0), priv->trick_mode, priv->rate);
}

/* The rate and trick-mode step shared by the rate keys and 't'. */
static gboolean
play_set_rate_and_trick_mode (VOKLauncher *self, gdouble rate, gint trick_mode)
{
  // GStreamer accepts no seek event with rate 0; standing still is done with the paused state
  // instead.
  g_return_val_if_fail (rate != 0, FALSE);

  // A full seek needs a place to resume from, so the current position is read first. Without one,
  // neither rate nor trick mode is sent.
  gint64 pos = -1;
  if (!gst_element_query_position (GST_ELEMENT (get_priv (self)->pipeline), GST_FORMAT_TIME, &pos))
    return FALSE;
  return play_do_seek (self, pos, trick_mode, rate);
}

static void
play_set_playback_rate (VOKLauncher *self, gdouble rate)
{
  if (play_set_rate_and_trick_mode (self, rate, get_priv (self)->trick_mode)) {
    gst_print ("Playback rate: %.2f", rate);
    gst_print ("                               \n");
  } else {
    gst_print ("\n");
    gst_print ("Could not change playback rate to %.2f", rate);
    gst_print (".\n");
  }
}

/* Steps grow with the rate; the result is rounded to a tenth, so that
 * repeated steps land on the thresholds (and on 0) exactly. */
static gdouble
stepped_rate (gdouble rate, gboolean up)
{
  gdouble step;
  // The bounds for going down mirror those for going up, so that a step can be undone. Up from 1.9
  // the step is 0.1, giving 2.0, and then 0.5, giving 2.5. Down from 2.5 it is 0.5, back to 2.0,
  // and then 0.1, back to 1.9. With the same bounds both ways, 2.0 would drop to 1.5 instead.
  if (up)
    step = rate < -4 ? 1.0 : rate < -2 ? 0.5 : rate < 2 ? 0.1 : rate < 4 ? 0.5 : 1.0;
  else
    step = rate > 4 ? 1.0 : rate > 2 ? 0.5 : rate > -2 ? 0.1 : rate > -4 ? 0.5 : 1.0;
  return round ((up ? rate + step : rate - step) * 10.0) / 10.0;
}

static const gchar *
trick_mode_name (gint mode)
{
  switch (mode) {
    case TRICK_MODE_NONE:
      return "normal playback, trick modes disabled";
    case TRICK_MODE_DEFAULT:
      return "trick mode: default";
    case TRICK_MODE_DEFAULT_NO_AUDIO:
      return "trick mode: default, no audio";
    case TRICK_MODE_KEY_FRAMES:
      return "trick mode: key frames only";
    case TRICK_MODE_KEY_FRAMES_NO_AUDIO:
      return "trick mode: key frames only, no audio";
    default:
      return "unknown trick mode";
  }
}

static void
toggle_trick_mode (VOKLauncher *self)
{
  VOKLauncherPrivate *priv = get_priv (self);
  gint mode = ++priv->trick_mode;

  if (mode == TRICK_MODE_LAST + 1)
    mode = TRICK_MODE_NONE;
  const gchar *name = trick_mode_name (mode);
  if (play_set_rate_and_trick_mode (self, priv->rate, mode))
    gst_print ("Rate: %.2f (%s)                      \n", priv->rate, name);
  else
    gst_print ("\nCould not change trick mode to %s.\n", name);
}

// Text for the help screen only. keyboard_cb does not read this table, so a change to a key has to
// be made in both places.
static const struct {
  const gchar *key;
  const gchar *desc;
} key_controls[] = {
    {"space", "pause/unpause"},
    {"q or ESC", "quit"},
    {"\342\206\222", "seek forward"},
    {"\342\206\220", "seek backward"},
    {"+", "increase playback rate"},
    {"-", "decrease playback rate"},
    {"t", "enable/disable trick modes"},
    {"s", "change subtitle track"},
    {"0", "seek to beginning"},
    {"k", "show keyboard shortcuts"},
};

static void
print_keyboard_help (void)
{
  guint width = 0;
  // Counted in characters, because two of the keys are multi-byte UTF-8. The longest, "q or ESC",
  // has 8, which makes the column 9 wide.
  for (const auto &control : key_controls)
    width = MAX (width, (guint) g_utf8_strlen (control.key, -1));
  width++;

  gst_print ("\n\n%s\n\n", "Interactive mode - keyboard controls:");
  for (const auto &control : key_controls) {
    gst_print ("\t%s", control.key);
    // printf pads by bytes, which would misalign the multi-byte keys. An empty string is therefore
    // padded to the number of characters still lacking: "space" is followed by 9 - 5 = 4 blanks, a
    // key of one character by 8.
    gst_print ("%-*s: ", (gint) (width - g_utf8_strlen (control.key, -1)), "");
    gst_print ("%s\n", control.desc);
  }
  gst_print ("\n");
}

// Receives what one read of the terminal returned, as a string of at most 15 bytes. Keys that
// arrive together in one read, such as "++", match neither the single keys nor the arrows and are
// merely logged.
static void
keyboard_cb (const gchar *key_input, gpointer user_data)
{
  VOKLauncher *self = VOK_LAUNCHER (user_data);
  VOKLauncherPrivate *priv = get_priv (self);

  // The length test separates the ESC key from an arrow key: both start with byte 27, but the
  // arrow's sequence goes on with two more bytes.
  if (key_input[0] && !key_input[1]) {
    switch (g_ascii_tolower (key_input[0])) {
      case 27:
      case 'q':
        g_application_quit (G_APPLICATION (self));
        return;
      case ' ':
        // Toggles what was last asked for, not what the pipeline reports. A state change may still
        // be under way, and a second press then still reverses the first.
        priv->desired_state = priv->desired_state == GST_STATE_PLAYING ? GST_STATE_PAUSED : GST_STATE_PLAYING;
        gst_element_set_state (GST_ELEMENT (priv->pipeline), priv->desired_state);
        return;
      case '+':
        play_set_playback_rate (self, stepped_rate (priv->rate, TRUE));
        return;
      case '-':
        play_set_playback_rate (self, stepped_rate (priv->rate, FALSE));
        return;
      case '0':
        play_do_seek (self, 0, priv->trick_mode, priv->rate);
        return;
      case 'k':
        print_keyboard_help ();
        return;
      case 't':
        toggle_trick_mode (self);
        return;
      default:
        break;
    }
  }

  if (g_str_equal (key_input, "\033[C")) {
    relative_seek (self, 0.08);
  } else if (g_str_equal (key_input, "\033[D")) {
    relative_seek (self, -0.01);
  } else if (gst_debug_category_get_threshold (GST_CAT_DEFAULT) >= GST_LEVEL_INFO) {
    // The threshold is checked beforehand to spare the walk over the bytes when they would not be
    // logged.
    GST_INFO ("keyboard input:");
    for (const gchar *c = key_input; *c; c++)
      GST_INFO ("  code %3d", *c);
  }
}

/* ---- bus and interrupt ---- */

static void
bus_message_cb (GstBus *bus, GstMessage *message, VOKLauncher *self)
{
  // The signal watch delivers messages on the main loop, not in a streaming thread, so private
  // state can be used here and the application quit without a lock.
  VOKLauncherPrivate *priv = get_priv (self);

  switch (GST_MESSAGE_TYPE (message)) {
    case GST_MESSAGE_EOS:
      dump_graph (self, "vok-launch.eos");
      // With --ignore-eos the run goes on after the last frame until something else ends it, such
      // as a key, an error or an interrupt.
      if (!priv->options.ignore_eos) {
        vok_ok ("\nDone\n");
        g_application_quit (G_APPLICATION (self));
      }
      break;
    case GST_MESSAGE_ERROR: {
      GError *err = NULL;
      gchar *debug = NULL;
      // Both results belong to this handler. The debug text is optional and may be NULL, hence the
      // "none" below.
      gst_message_parse_error (message, &err, &debug);
      dump_graph (self, "vok-launch-error");
      vok_printerr ("ERROR from element %s: %s\n", GST_OBJECT_NAME (message->src), err->message);
      vok_printerr ("Debugging info: %s\n", debug ? debug : "none");
      g_error_free (err);
      g_free (debug);
      // main asks for this value after g_application_run has returned, and _shutdown leaves it
      // alone once it is not 0.
      priv->exit_status = 1;
      g_application_quit (G_APPLICATION (self));
      break;
    }
    case GST_MESSAGE_WARNING:
      dump_graph (self, "vok-launch.warning");
      break;
    case GST_MESSAGE_STATE_CHANGED:
      // The elements inside the pipeline post such messages too; just the pipeline's own changes
      // are dumped. The move from READY to PAUSED gives the name vok-launch.READY_PAUSED.
      if (GST_MESSAGE_SRC (message) == GST_OBJECT (priv->pipeline)) {
        GstState old_state, new_state;
        gst_message_parse_state_changed (message, &old_state, &new_state, NULL);
        gchar *state_transition_name = g_strdup_printf ("%s_%s", gst_element_state_get_name (old_state),
            gst_element_state_get_name (new_state));
        gchar *dump_name = g_strconcat ("vok-launch.", state_transition_name, NULL);
        dump_graph (self, dump_name);
        g_free (dump_name);
        g_free (state_transition_name);
      }
      break;
    case GST_MESSAGE_REQUEST_STATE:
      vok_validate_handle_request_state_change (message, self);
      break;
    default:
      break;
  }
}

static gboolean
intr_handler (VOKLauncher *self)
{
  gst_print ("interrupt received.\n");
  dump_graph (self, "vok-launch.interrupted");
  g_application_quit (G_APPLICATION (self));
  // The source stays attached because _shutdown removes it by its id; G_SOURCE_REMOVE here would
  // leave that id pointing at nothing.
  return G_SOURCE_CONTINUE;
}

/* ---- timeline options ---- */

/* The asset of the first media-file clip of that name, in layer order. */
static VOKAsset *
_asset_for_named_clip (VOKTimeline *timeline, const gchar *name)
{
  VOKAsset *asset = NULL;

  // Both loop conditions test asset, so the search ends with the first match while the lists and
  // names fetched on the way are still released.
  for (GList *l = timeline->layers; l && !asset; l = l->next) {
    GList *clips = vok_layer_get_clips (VOK_LAYER (l->data));
    for (GList *c = clips; c && !asset; c = c->next) {
      gchar *clip_name = vok_timeline_element_get_name (VOK_TIMELINE_ELEMENT (c->data));
      // A clip of another kind is passed over even when its name fits, since it has no media file
      // to examine.
      if (VOK_IS_URI_CLIP (c->data) && g_strcmp0 (clip_name, name) == 0)
        asset = vok_extractable_get_asset (VOK_EXTRACTABLE (c->data));
      g_free (clip_name);
    }
    // The list comes with a reference to each clip, dropped here whether or not one matched. The
    // asset is handed on as it was received, and callers use it without unreffing it.
    g_list_free_full (clips, gst_object_unref);
  }
  return asset;
}

/* --profile-from: one track per stream of the named clip's file. */
static gboolean
tracks_from_named_clip (VOKTimeline *timeline, const gchar *name)
{
  // The clip is looked up before a track is touched, so an unknown name leaves the timeline with
  // the tracks it had.
  VOKAsset *asset = _asset_for_named_clip (timeline, name);
  if (!asset) {
    vok_printerr ("\nERROR: can't create profile from named clip, no such clip %s\n\n", name);
    return FALSE;
  }

  // This list is separate from timeline->tracks and holds references, so its links stay valid
  // while the tracks are being removed.
  GList *tracks = vok_timeline_get_tracks (timeline);
  for (GList *l = tracks; l; l = l->next)
    vok_timeline_remove_track (timeline, VOK_TRACK (l->data));
  g_list_free_full (tracks, gst_object_unref);

  GstDiscovererInfo *info = vok_uri_clip_asset_get_info (VOK_URI_CLIP_ASSET (asset));
  // A file with one video and two audio streams gives three tracks, the two audio tracks being
  // added first.
  GList *audio = gst_discoverer_info_get_audio_streams (info);
  GList *video = gst_discoverer_info_get_video_streams (info);
  for (GList *l = audio; l; l = l->next)
    vok_timeline_add_track (timeline, VOK_TRACK (vok_audio_track_new ()));
  for (GList *l = video; l; l = l->next)
    vok_timeline_add_track (timeline, VOK_TRACK (vok_video_track_new ()));
  gst_discoverer_stream_info_list_free (audio);
  gst_discoverer_stream_info_list_free (video);
  return TRUE;
}

/* --video-caps and --audio-caps: the option for the track's kind, as
 * restriction caps.  A text that is not caps ends the run, and so do caps
 * the track's output can never meet, which would otherwise fail only once
 * playing. */
static void
restrict_track (VOKLauncher *self, VOKTrack *track)
{
  VOKLauncherOptions *opts = &get_priv (self)->options;
  VOKTrackType type = vok_track_get_track_type (track);
  const gchar *text = type == VOK_TRACK_TYPE_VIDEO ? opts->video_caps
      : type == VOK_TRACK_TYPE_AUDIO               ? opts->audio_caps
                                                   : NULL;

  if (!text)
    return;
  GstCaps *caps = gst_caps_from_string (text);
  if (!caps)
    fatal ("Could not create caps for %s from: %s", G_OBJECT_TYPE_NAME (track), text);
  // A track without output caps takes any restriction. Against an output of video/x-raw, the text
  // video/x-raw,width=640 intersects and is accepted, whereas audio/x-raw does not and ends the
  // run.
  const GstCaps *output = vok_track_get_caps (track);
  if (output && !gst_caps_can_intersect (caps, output))
    fatal ("Caps %s cannot restrict %s, whose output is %s", text, G_OBJECT_TYPE_NAME (track),
        gst_caps_to_string (output));
  vok_track_set_restriction_caps (track, caps);
  gst_caps_unref (caps);
}

/* The smart-rendering note is printed once a run, however often the
 * options are applied. */
static gboolean printed_mixing_disabled = FALSE;

/* --disable-mixing, and --smart-rendering, which needs each layer's media
 * to reach the output untouched. */
static void
apply_mixing (VOKLauncher *self, VOKTrack *track)
{
  VOKLauncherOptions *opts = &get_priv (self)->options;

  if (!opts->disable_mixing && !opts->smart_rendering)
    return;
  vok_track_set_mixing (track, FALSE);
  // The note is for users who asked just for smart rendering and might miss the side effect; with
  // --disable-mixing it would tell them nothing new.
  if (opts->smart_rendering && !opts->disable_mixing && !printed_mixing_disabled) {
    gst_print ("**Mixing is disabled for smart rendering to work**\n");
    printed_mixing_disabled = TRUE;
  }
}

/* Takes the new, floating @track. */
static gboolean
add_restricted_track (VOKLauncher *self, VOKTimeline *timeline, VOKTrack *track)
{
  // Sinking turns the floating reference into one this function owns, so the track stays valid
  // through the calls below until the unref at the end.
  gst_object_ref_sink (track);
  // Caps and mixing are settled before the track joins, so the timeline does not see it
  // unrestricted first.
  restrict_track (self, track);
  apply_mixing (self, track);
  gboolean added = vok_timeline_add_track (timeline, track);
  gst_object_unref (track);
  return added;
}

static gboolean
_timeline_set_user_options (VOKLauncher *self, VOKTimeline *timeline, const gchar *uri)
{
  VOKLauncherOptions *opts = &get_priv (self)->options;

  // Comes first because it replaces the tracks, and the loops below must work on the new ones.
  if (opts->profile_from && !tracks_from_named_clip (timeline, opts->profile_from))
    return FALSE;

  gboolean has_video = FALSE, has_audio = FALSE;
retry:
  // Removing a track alters the very list being walked, so the walk starts over after each removal
  // instead of following a link that is gone. Tracks already visited simply get the same mixing
  // setting again, and the two flags are never reset.
  for (GList *l = timeline->tracks; l; l = l->next) {
    VOKTrack *track = VOK_TRACK (l->data);
    VOKTrackType type = vok_track_get_track_type (track);

    has_video |= type == VOK_TRACK_TYPE_VIDEO;
    has_audio |= type == VOK_TRACK_TYPE_AUDIO;
    apply_mixing (self, track);
    // The types are bits: with just the video bit in track_types, an audio track shares none with
    // it and is removed. Tracks made by --profile-from are exempt, since they mirror the streams
    // of the clip's file.
    if (!opts->profile_from && !(type & opts->track_types)) {
      vok_timeline_remove_track (timeline, track);
      goto retry;
    }
  }

  // A scenario or test file without a project starts from an empty one, so the wanted tracks may
  // be absent and are made here with their caps. In the other cases the tracks that exist are
  // restricted as they are.
  if ((opts->scenario || opts->test_file) && !uri && !opts->profile_from) {
    if (!has_video && (opts->track_types & VOK_TRACK_TYPE_VIDEO) &&
        !add_restricted_track (self, timeline, VOK_TRACK (vok_video_track_new ())))
      return FALSE;
    if (!has_audio && (opts->track_types & VOK_TRACK_TYPE_AUDIO) &&
        !add_restricted_track (self, timeline, VOK_TRACK (vok_audio_track_new ())))
      return FALSE;
  } else {
    GList *tracks = vok_timeline_get_tracks (timeline);
    for (GList *l = tracks; l; l = l->next)
      restrict_track (self, VOK_TRACK (l->data));
    g_list_free_full (tracks, gst_object_unref);
  }

  if (opts->forward_tags) {
    for (GList *l = timeline->tracks; l; l = l->next) {
      // Compositions sit somewhere inside the track's bin, so they are found by factory name at
      // any depth. Only those present at this moment are reached.
      GstIterator *it = gst_bin_iterate_all_by_element_factory_name (GST_BIN (l->data), "ruzcomposition");
      gst_iterator_foreach (
          it, [] (const GValue *item, gpointer) { g_object_set (g_value_get_object (item), "drop-tags", FALSE, NULL); },
          NULL);
      gst_iterator_free (it);
    }
  }
  return TRUE;
}

/* ---- rendering ---- */

/* Profile texts as encodebin reads them: "container:video:audio". */
static GstEncodingProfile *
parse_profile (const gchar *text)
{
  GValue value = G_VALUE_INIT;
  GstEncodingProfile *profile = NULL;

  // The GValue owns the parsed profile and lets go of it when unset, so the caller's own reference
  // is taken before that. NULL text and text that does not parse both end in NULL.
  g_value_init (&value, GST_TYPE_ENCODING_PROFILE);
  if (text && gst_value_deserialize (&value, text))
    profile = GST_ENCODING_PROFILE (g_value_dup_object (&value));
  g_value_unset (&value);
  return profile;
}

/* --container-profile: the chosen profile's streams inside another
 * container.  Takes @profile; NULL after a message on failure. */
static GstEncodingProfile *
wrap_in_container (GstEncodingProfile *profile, const gchar *text)
{
  GstEncodingProfile *container = parse_profile (text);
  const gchar *fault = NULL;

  // The order matters: children can be asked for only after the object is known to be a container
  // profile.
  if (!container)
    fault = "Failed to parse container profile %s";
  else if (!GST_IS_ENCODING_CONTAINER_PROFILE (container))
    fault = "Top level profile should be container profile";
  else if (gst_encoding_container_profile_get_profiles (GST_ENCODING_CONTAINER_PROFILE (container)))
    fault = "--container-profile cannot contain children profiles";
  if (fault) {
    vok_printerr (fault, text);
    vok_printerr ("\n");
    // The container is NULL when parsing failed, which gst_clear_object accepts. The profile is
    // consumed on failure too, so a caller can overwrite its pointer with the result.
    gst_clear_object (&container);
    g_object_unref (profile);
    return NULL;
  }

  GstEncodingContainerProfile *top = GST_ENCODING_CONTAINER_PROFILE (container);
  // Only the streams move over; the old container's format is left behind. Theora and Vorbis from
  // an Ogg profile, put into a Matroska container, stay the same two streams in Matroska. A
  // profile that is a single stream becomes the only child.
  if (GST_IS_ENCODING_CONTAINER_PROFILE (profile)) {
    for (const GList *l = gst_encoding_container_profile_get_profiles (GST_ENCODING_CONTAINER_PROFILE (profile)); l;
         l = l->next)
      gst_encoding_container_profile_add_profile (top, GST_ENCODING_PROFILE (g_object_ref (l->data)));
  } else {
    gst_encoding_container_profile_add_profile (top, GST_ENCODING_PROFILE (g_object_ref (profile)));
  }
  // Adding a child takes over the reference passed in, which is why each one was reffed above; the
  // children therefore outlive the profile dropped here.
  g_object_unref (profile);
  return container;
}

/* --profile-from: the named clip's file as it is encoded. */
static GstEncodingProfile *
_get_profile_from (VOKLauncher *self)
{
  VOKLauncherPrivate *priv = get_priv (self);
  VOKAsset *asset = _asset_for_named_clip (priv->timeline, priv->options.profile_from);

  // NULL for a clip that is not found, which lets choose_profile go on to its next source.
  return asset ? gst_encoding_profile_from_discoverer (vok_uri_clip_asset_get_info (VOK_URI_CLIP_ASSET (asset))) : NULL;
}

/* The project's own profile: the one --encoding-profile names (the last of
 * that name), else its first. */
static GstEncodingProfile *
project_profile (VOKProject *project, const gchar *name)
{
  const GList *profiles = vok_project_list_encoding_profiles (project);
  GstEncodingProfile *chosen = profiles ? GST_ENCODING_PROFILE (profiles->data) : NULL;

  for (const GList *l = profiles; name && l; l = l->next)
    if (g_strcmp0 (gst_encoding_profile_get_name (GST_ENCODING_PROFILE (l->data)), name) == 0)
      chosen = GST_ENCODING_PROFILE (l->data);
  // The list remains the project's, so a reference is added for the caller, who passes it on to
  // render_with to be released.
  return chosen ? GST_ENCODING_PROFILE (g_object_ref (chosen)) : NULL;
}

/* Smart rendering: each candidate profile counts the clips whose file it
 * encodes as. */
static const gchar *N_INSTANCES = "__n_instances";

static gint
instance_count (gconstpointer profile)
{
  // Data that was never attached reads as NULL and so as 0, the right start for a new candidate.
  return GPOINTER_TO_INT (g_object_get_data (G_OBJECT (profile), N_INSTANCES));
}

static gint
sort_encoding_profiles (gconstpointer a, gconstpointer b)
{
  gint na = instance_count (a), nb = instance_count (b);
  return na < nb ? -1 : na > nb;
}

static gint
different_profiles (gconstpointer a, gconstpointer b)
{
  // g_list_find_custom stops where the comparison gives 0, so equality has to come out as 0 and
  // the result is negated.
  return !gst_encoding_profile_is_equal (GST_ENCODING_PROFILE (a), GST_ENCODING_PROFILE (b));
}

/* The assets of the timeline's URI clips, layer by layer, one per clip. */
static GList *
uri_clip_assets (VOKTimeline *timeline)
{
  // The assets are borrowed from the clips, and the caller frees just the list. A file used by
  // three clips is listed three times, which is what lets count_candidate count clips and not
  // files.
  GList *assets = NULL;

  for (GList *l = timeline->layers; l; l = l->next) {
    GList *clips = vok_layer_get_clips (VOK_LAYER (l->data));
    for (GList *c = clips; c; c = c->next)
      if (VOK_IS_URI_CLIP (c->data))
        assets = g_list_prepend (assets, vok_extractable_get_asset (VOK_EXTRACTABLE (c->data)));
    g_list_free_full (clips, gst_object_unref);
  }
  return g_list_reverse (assets);
}

/* Counts @asset's file format among @candidates when the file has streams
 * enough for the timeline's tracks. */
static GList *
count_candidate (GList *candidates, VOKAsset *asset, guint n_audio, guint n_video)
{
  if (!VOK_IS_URI_CLIP_ASSET (asset))
    return candidates;
  GstDiscovererInfo *info = vok_uri_clip_asset_get_info (VOK_URI_CLIP_ASSET (asset));
  GList *audio = gst_discoverer_info_get_audio_streams (info);
  GList *video = gst_discoverer_info_get_video_streams (info);
  GstEncodingProfile *profile = NULL;

  // For a timeline with one video and two audio tracks, a file with a single audio stream is
  // passed over, because its format has no place for the second audio track.
  if (g_list_length (audio) >= n_audio && g_list_length (video) >= n_video)
    profile = gst_encoding_profile_from_discoverer (info);
  if (profile) {
    // Each distinct format is in the list once. On a match the new profile is dropped and the
    // listed one counted again; otherwise the list takes the new one and its count goes from 0 to
    // 1. Three clips of one format thus leave one entry with count 3.
    GList *same = g_list_find_custom (candidates, profile, different_profiles);
    if (same) {
      g_object_unref (profile);
      profile = GST_ENCODING_PROFILE (same->data);
    } else {
      candidates = g_list_prepend (candidates, profile);
    }
    g_object_set_data (G_OBJECT (profile), N_INSTANCES, GINT_TO_POINTER (instance_count (profile) + 1));
  }
  gst_discoverer_stream_info_list_free (audio);
  gst_discoverer_stream_info_list_free (video);
  return candidates;
}

/* --smart-rendering: the format of the input files that can carry every
 * track, the one fewest clips have. */
static GstEncodingProfile *
get_smart_profile (VOKLauncher *self)
{
  VOKTimeline *timeline = get_priv (self)->timeline;
  guint n_audio = 0, n_video = 0;

  GList *tracks = vok_timeline_get_tracks (timeline);
  for (GList *l = tracks; l; l = l->next) {
    VOKTrackType type = vok_track_get_track_type (VOK_TRACK (l->data));
    n_video += type == VOK_TRACK_TYPE_VIDEO;
    n_audio += type == VOK_TRACK_TYPE_AUDIO;
  }
  g_list_free_full (tracks, gst_object_unref);

  GList *assets = uri_clip_assets (timeline), *candidates = NULL;
  for (GList *l = assets; l; l = l->next)
    candidates = count_candidate (candidates, VOK_ASSET (l->data), n_audio, n_video);
  g_list_free (assets);
  // Happens when the timeline has no URI clips or none of their files has streams enough;
  // choose_profile then looks at the output's extension.
  if (!candidates)
    return NULL;

  candidates = g_list_sort (candidates, sort_encoding_profiles);
  // The result needs its own reference before the list releases every candidate, this one
  // included.
  GstEncodingProfile *profile = GST_ENCODING_PROFILE (g_object_ref (candidates->data));
  g_list_free_full (candidates, g_object_unref);
  return profile;
}

/* Smart rendering keeps the encoded frames of the input files, which
 * B-frames reordered across a cut would break. */
static void
disable_bframe_for_smart_rendering_cb (GstBin *bin, GstBin *sub_bin, GstElement *element, gpointer user_data)
{
  // Called for elements added at any depth, because the encoder is created inside nested bins and
  // not by this code. An element need not come from a factory, hence the test; encoders other than
  // x264enc keep their settings.
  GstElementFactory *factory = gst_element_get_factory (element);

  if (factory && g_strcmp0 (GST_OBJECT_NAME (factory), "x264enc") == 0)
    g_object_set (element, "b-adapt", FALSE, "b-pyramid", FALSE, "bframes", 0, NULL);
}

/* --format, --profile-from, smart rendering's input format, then the
 * output file's extension, then Ogg; @from_input tells that the input
 * files chose. */
static GstEncodingProfile *
choose_profile (VOKLauncher *self, gboolean *from_input)
{
  VOKLauncherOptions *opts = &get_priv (self)->options;

  // A format given by the user is final: if it does not parse, the result is NULL and no other
  // source is tried. The caller's FALSE in from_input stands.
  if (opts->format) {
    GstEncodingProfile *profile = parse_profile (opts->format);
    if (!profile)
      vok_printerr ("Invalid format specified: %s", opts->format);
    return profile;
  }

  // When both options are given, the named clip is asked first and smart rendering only if that
  // yields nothing.
  GstEncodingProfile *profile = opts->profile_from ? _get_profile_from (self) : NULL;
  if (!profile && opts->smart_rendering)
    profile = get_smart_profile (self);
  *from_input = profile != NULL;
  if (profile)
    return profile;

  // The extension is kept in opts->format, which owns the string from here on.
  opts->format = get_file_extension (opts->outputuri);
  profile = parse_profile (opts->format);
  if (profile)
    return profile;

  vok_warn ("No format specified and couldn't find one from output file extension, "
            "falling back to theora+vorbis in ogg.");
  // The field still holds the extension that led to no profile, or NULL; it is released before the
  // copy of the fallback takes its place.
  g_free (opts->format);
  opts->format = g_strdup (FALLBACK_FORMAT);
  profile = parse_profile (opts->format);
  if (!profile)
    vok_printerr ("Could not find any encoding format for %s\n", opts->format);
  return profile;
}

/* Takes @profile. */
static gboolean
render_with (VOKLauncher *self, GstEncodingProfile *profile)
{
  VOKLauncherPrivate *priv = get_priv (self);
  // The option may be a plain path; from here on it holds the URI. The old string is freed only
  // after ensure_uri has read it.
  gchar *uri = ensure_uri (priv->options.outputuri);
  g_free (priv->options.outputuri);
  priv->options.outputuri = uri;

  // Connected ahead of the two calls below, so that encoders they may create are caught as well.
  if (priv->options.smart_rendering)
    g_signal_connect (priv->pipeline, "deep-element-added", G_CALLBACK (disable_bframe_for_smart_rendering_cb), NULL);
  // Each step runs only if the one before succeeded: without a URI no settings are applied, and
  // without settings the mode is not switched.
  gboolean ok = uri && vok_pipeline_set_render_settings (priv->pipeline, uri, profile) &&
      vok_pipeline_set_mode (priv->pipeline,
          priv->options.smart_rendering ? VOK_PIPELINE_FLAG_SMART_RENDER : VOK_PIPELINE_FLAG_RENDER);
  g_object_unref (profile);
  return ok;
}

static gboolean
_set_rendering_details (VOKLauncher *self)
{
  VOKLauncherPrivate *priv = get_priv (self);
  VOKLauncherOptions *opts = &priv->options;

  // A run can get here twice, from _startup and from _project_loaded_cb. The render flags show
  // that the first pass did the work, and the second must not choose a profile again.
  if (vok_pipeline_get_mode (priv->pipeline) & (VOK_PIPELINE_FLAG_RENDER | VOK_PIPELINE_FLAG_SMART_RENDER)) {
    GST_INFO ("Rendering settings already set");
    return TRUE;
  }
  VOKProject *project = VOK_PROJECT (vok_extractable_get_asset (VOK_EXTRACTABLE (priv->timeline)));
  if (!opts->outputuri) {
    vok_pipeline_set_mode (priv->pipeline, VOK_PIPELINE_FLAG_FULL_PREVIEW);
    return TRUE;
  }

  /* A loaded project's own profile is used as it is. */
  GstEncodingProfile *profile = opts->format ? NULL : project_profile (project, opts->encoding_profile);
  if (profile)
    return render_with (self, profile);

  gboolean from_input = FALSE;
  profile = choose_profile (self, &from_input);
  // wrap_in_container consumes the profile and returns NULL when it fails, so one test below
  // covers both a missing profile and a failed wrap.
  if (profile && opts->container_profile)
    profile = wrap_in_container (profile, opts->container_profile);
  if (!profile)
    return FALSE;

  gst_print ("\nEncoding details:\n");
  gst_print ("================\n");
  gst_print ("  -> Output file: %s\n", opts->outputuri);
  gst_print ("  -> Profile:%s\n", from_input ? " (selected from input files format for efficient smart rendering" : "");
  describe_encoding_profile (profile);
  gst_print ("\n");
  vok_project_add_encoding_profile (project, profile);
  return render_with (self, profile);
}

/* ---- start-up ---- */

static gboolean
_set_playback_details (VOKLauncher *self)
{
  VOKLauncherPrivate *priv = get_priv (self);
  // An option that was not given leaves its property alone, so the pipeline keeps its default sink
  // or the one --mute set.
  const struct {
    const gchar *description;
    const gchar *property;
  } sinks[] = {{priv->options.videosink, "video-sink"}, {priv->options.audiosink, "audio-sink"}};

  for (const auto &sink : sinks) {
    if (!sink.description)
      continue;
    GError *err = NULL;
    // A description can be a chain such as "videoconvert ! autovideosink". TRUE exposes the
    // unlinked pad of the chain on the bin, so that it can be linked like a single sink, and the
    // first flag returns a lone element without a bin around it.
    GstElement *element = gst_parse_bin_from_description_full (sink.description, TRUE, NULL,
        (GstParseFlags) (GST_PARSE_FLAG_NO_SINGLE_ELEMENT_BINS | GST_PARSE_FLAG_PLACE_IN_BIN), &err);
    if (!element) {
      GST_ERROR ("could not create the requested videosink %s (err: %s), exiting", sink.description,
          err ? err->message : "");
      vok_printerr ("Could not create the sink %s: %s\n", sink.description, err ? err->message : "");
      g_clear_error (&err);
      return FALSE;
    }
    g_object_set (priv->pipeline, sink.property, element, NULL);
  }
  return TRUE;
}

static gchar *
uri_or_fatal (const gchar *path)
{
  gchar *uri = ensure_uri (path);
  // fatal does not return, so callers get a string they own and need no check for NULL.
  if (!uri)
    fatal ("couldn't create uri for '%s'", path);
  return uri;
}

static gboolean
save_to (VOKTimeline *timeline, const gchar *path)
{
  gchar *uri = uri_or_fatal (path);
  GError *error = NULL;
  gboolean saved = vok_timeline_save_to_uri (timeline, uri, NULL, TRUE, &error);
  if (!saved) {
    vok_printerr ("Could not save the project to %s: %s\n", uri, error ? error->message : "");
    g_clear_error (&error);
  }
  g_free (uri);
  return saved;
}

/* --embed-nesteds: the projects that clips play become assets of the
 * project itself. */
static void
add_nested_timelines (VOKTimeline *timeline)
{
  VOKProject *project = VOK_PROJECT (vok_extractable_get_asset (VOK_EXTRACTABLE (timeline)));
  GList *assets = vok_project_list_assets (project, VOK_TYPE_URI_CLIP);

  for (GList *l = assets; l; l = l->next) {
    gboolean nested = FALSE;
    g_object_get (l->data, "is-nested-timeline", &nested, NULL);
    if (!nested)
      continue;
    // The clip asset and the timeline asset of a nested project have the same id, so the second is
    // requested under the first one's. If it cannot be had, it is skipped and the save goes on.
    VOKAsset *timeline_asset = vok_asset_request (VOK_TYPE_TIMELINE, vok_asset_get_id (VOK_ASSET (l->data)), NULL);
    if (timeline_asset) {
      vok_project_add_asset (project, timeline_asset);
      g_object_unref (timeline_asset);
    }
  }
  g_list_free_full (assets, g_object_unref);
}

/* A project still loading is saved by the "loaded" handler. */
static gboolean
_save_timeline (VOKLauncher *self)
{
  VOKLauncherPrivate *priv = get_priv (self);
  VOKLauncherOptions *opts = &priv->options;

  // Done before the writing below, so that the nested projects are part of what is saved.
  if (opts->embed_nesteds)
    add_nested_timelines (priv->timeline);
  if (opts->save_only_path)
    return save_to (priv->timeline, opts->save_only_path);
  if (opts->save_path && !opts->load_path)
    return save_to (priv->timeline, opts->save_path);
  return TRUE;
}

static void
activate_or_fatal (VOKLauncher *self)
{
  VOKLauncherPrivate *priv = get_priv (self);
  VOKLauncherOptions *opts = &priv->options;

  if (vok_validate_activate (GST_PIPELINE (priv->pipeline), self, opts))
    return;
  if (opts->scenario)
    fatal ("Could not activate scenario %s", opts->scenario);
  fatal ("Could not activate testfile %s", opts->test_file);
}

static void
apply_options_or_fatal (VOKLauncher *self, VOKTimeline *timeline, const gchar *uri, gboolean rendering)
{
  // The tracks have to be settled before the rendering details: get_smart_profile counts them to
  // decide which input files qualify.
  if (!_timeline_set_user_options (self, timeline, uri))
    fatal ("Failed to set user options on timeline\n");
  if (rendering && !_set_rendering_details (self))
    fatal ("Failed to setup rendering details\n");
}

/* Saves a loaded project when asked; FALSE when the run ends here. */
static gboolean
save_loaded_project (VOKLauncher *self, VOKProject *project, VOKTimeline *timeline)
{
  VOKLauncherPrivate *priv = get_priv (self);
  VOKLauncherOptions *opts = &priv->options;
  // When both options are given, --save decides the path while --save-only still ends the run
  // below.
  const gchar *path = opts->save_path ? opts->save_path : opts->save_only_path;

  if (!path)
    return TRUE;
  // The text "+r" stands for the project's own URI, so the project is written back to where it
  // came from.
  gchar *uri = g_strcmp0 (path, "+r") == 0 ? vok_project_get_uri (project) : ensure_uri (path);
  if (!uri)
    fatal ("couldn't create uri for '%s", path);
  gst_print ("\nSaving project to %s\n", uri);
  GError *error = NULL;
  if (!vok_project_save (project, timeline, uri, NULL, TRUE, &error)) {
    vok_printerr ("Could not save the project: %s\n", error ? error->message : "");
    // With --save the function still returns TRUE after a failed save. It is this status that
    // keeps _project_loaded_cb from starting the pipeline before the quit takes effect.
    priv->exit_status = 1;
    g_clear_error (&error);
    g_application_quit (G_APPLICATION (self));
  }
  g_free (uri);
  if (opts->save_only_path) {
    g_application_quit (G_APPLICATION (self));
    return FALSE;
  }
  return TRUE;
}

static void
start_pipeline_or_fatal (VOKLauncher *self, VOKTimeline *timeline)
{
  VOKLauncherPrivate *priv = get_priv (self);

  vok_timeline_commit (priv->timeline);
  // READY is asked for separately, so that a failure to open an element such as a sink is reported
  // before the timeline is printed. A change still in progress is no failure and passes both
  // tests.
  if (gst_element_set_state (GST_ELEMENT (priv->pipeline), GST_STATE_READY) == GST_STATE_CHANGE_FAILURE)
    fatal ("Failed to start the pipeline\n");
  print_timeline (timeline);
  if (gst_element_set_state (GST_ELEMENT (priv->pipeline), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
    fatal ("Failed to start the pipeline\n");
}

static void
_project_loaded_cb (VOKProject *project, VOKTimeline *timeline, VOKLauncher *self)
{
  VOKLauncherPrivate *priv = get_priv (self);
  VOKLauncherOptions *opts = &priv->options;

  GST_INFO ("Project loaded, playing it");
  // An asset error may have set the status before the project counts as loaded; such a project is
  // neither saved nor played.
  if (priv->exit_status || !save_loaded_project (self, project, timeline))
    return;

  gchar *uri = vok_project_get_uri (project);
  // Without --load, _startup does the activation, so it is left out here. With --load and a
  // project URI this is the only place for it, and it comes before the options, in the same order
  // as in _startup.
  if (!opts->load_path) {
    apply_options_or_fatal (self, timeline, uri, uri != NULL);
  } else if (!uri) {
    apply_options_or_fatal (self, timeline, NULL, FALSE);
  } else {
    activate_or_fatal (self);
    apply_options_or_fatal (self, timeline, uri, TRUE);
  }
  g_free (uri);

  // start_pipeline_or_fatal prints the timeline as well, so it is listed once on either branch.
  if (priv->exit_status == 0 && opts->set_state_on_load)
    start_pipeline_or_fatal (self, timeline);
  else
    print_timeline (timeline);
}

static void
_project_loading_error_cb (VOKProject *project, VOKTimeline *timeline, GError *error, VOKLauncher *self)
{
  vok_printerr ("Error loading timeline: '%s'\n", error->message);
  get_priv (self)->exit_status = 1;
  g_application_quit (G_APPLICATION (self));
}

static void
_error_loading_asset_cb (VOKProject *project, GError *error, const gchar *id, GType extractable_type, VOKLauncher *self)
{
  vok_printerr ("Error loading asset %s: %s\n", id, error->message);
  // One file that cannot be read fails the whole run. If the "loaded" signal still follows, its
  // handler sees this status and returns.
  get_priv (self)->exit_status = 1;
  g_application_quit (G_APPLICATION (self));
}

static gboolean
_create_pipeline (VOKLauncher *self)
{
  VOKLauncherPrivate *priv = get_priv (self);
  VOKLauncherOptions *opts = &priv->options;
  gchar *uri = NULL;

  if (opts->load_path) {
    gst_print ("Loading project from : %s\n", opts->load_path);
    uri = uri_or_fatal (opts->load_path);
  }

  priv->pipeline = vok_pipeline_new ();
  // No mode flag is set on a pipeline that will render until _set_rendering_details has a profile
  // and a target for it.
  if (opts->outputuri)
    vok_pipeline_set_mode (priv->pipeline, (VOKPipelineFlags) 0);

  // The first that applies wins: the project to load, an empty project for a scenario or test file
  // to fill, then the typed description. A description next to a scenario is therefore not read
  // here.
  VOKProject *project = vok_project_new (uri  ? uri
          : opts->scenario || opts->test_file ? NULL
                                              : opts->timeline_description);
  g_free (uri);
  // Connected before the extraction below, which can set loading off; a handler added afterwards
  // could miss an early failure.
  g_signal_connect (project, "error-loading-asset", G_CALLBACK (_error_loading_asset_cb), self);
  g_signal_connect (project, "loaded", G_CALLBACK (_project_loaded_cb), self);
  g_signal_connect (project, "error-loading", G_CALLBACK (_project_loading_error_cb), self);

  GError *error = NULL;
  GObject *extracted = vok_asset_extract (VOK_ASSET (project), &error);
  // A new timeline comes with a floating reference; sinking it makes the one that priv->timeline
  // owns until _finalize. If nothing was extracted the field stays NULL.
  priv->timeline = extracted ? VOK_TIMELINE (gst_object_ref_sink (extracted)) : NULL;
  gst_object_unref (project);
  if (error) {
    vok_printerr ("\nERROR: Could not create timeline because: %s\n\n", error->message);
    g_error_free (error);
    GST_ERROR ("Could not create the timeline");
    return FALSE;
  }
  // A project being loaded has nothing to commit yet; start_pipeline_or_fatal does it later.
  if (!opts->load_path)
    vok_timeline_commit (priv->timeline);

  if (!_save_timeline (self))
    return FALSE;
  // Nothing will be played, so the pipeline is left without the timeline.
  if (opts->save_only_path)
    return TRUE;
  // _startup calls _set_playback_details after this, so a sink named with --videosink or
  // --audiosink replaces the silent one.
  if (opts->mute) {
    g_object_set (priv->pipeline, "audio-sink", gst_element_factory_make ("fakeaudiosink", NULL), "video-sink",
        gst_element_factory_make ("fakevideosink", NULL), NULL);
  }
  return vok_pipeline_set_timeline (priv->pipeline, priv->timeline);
}

// Each way out goes through done, because GApplication requires its own startup to be called. A
// path that took no hold lets g_application_run come to an end by itself, and exit_status then
// tells how it went.
static void
_startup (GApplication *application)
{
  VOKLauncher *self = VOK_LAUNCHER (application);
  VOKLauncherPrivate *priv = get_priv (self);
  VOKLauncherOptions *opts = &priv->options;

  priv->interrupt_source = g_unix_signal_add (SIGINT, (GSourceFunc) intr_handler, self);

  if (!vok_init ()) {
    vok_printerr ("Error initializing VOK\n");
    priv->exit_status = 1;
    goto done;
  }

  // Keys are for playback only: during a render, a stray 'q' would cut the output short.
  if (opts->interactive && !opts->outputuri) {
    if (gst_play_kb_set_key_handler (keyboard_cb, self)) {
      gst_print ("Press 'k' to see a list of keyboard shortcuts.\n");
      // Registered only once raw mode is on. It runs after a return from main as well as after
      // fatal, which skips _shutdown.
      atexit (restore_terminal);
    } else {
      gst_print ("Interactive keyboard handling in terminal not available.\n");
    }
  }

  if (opts->list_transitions) {
    print_enum (VOK_TYPE_VIDEO_STANDARD_TRANSITION_TYPE);
    goto done;
  }

  if (!_create_pipeline (self)) {
    // Cleared at once, so that _shutdown neither saves a timeline nor stops a pipeline whose
    // set-up failed halfway.
    gst_clear_object (&priv->timeline);
    gst_clear_object (&priv->pipeline);
    priv->exit_status = 1;
    goto done;
  }
  if (opts->save_only_path) {
    // Loading needs the main loop, so the application is held until save_loaded_project quits it.
    // Without --load the file is already written and the run can end.
    if (opts->load_path)
      g_application_hold (application);
    goto done;
  }
  if (!_set_playback_details (self)) {
    priv->exit_status = 1;
    goto done;
  }

  // For a loaded project the same steps are taken in _project_loaded_cb, once its tracks and clips
  // exist.
  if (!opts->load_path) {
    g_clear_pointer (&opts->timeline_description, g_free);
    activate_or_fatal (self);
    if (!_timeline_set_user_options (self, priv->timeline, NULL)) {
      vok_printerr ("Could not properly set tracks\n");
      priv->exit_status = 1;
      goto done;
    }
    if (!_set_rendering_details (self))
      fatal ("Failed to setup rendering details\n");
  }

  {
    // The block limits the scope of bus: C++ does not allow the jumps to done above to enter the
    // scope of an initialised variable.
    GstBus *bus = gst_pipeline_get_bus (GST_PIPELINE (priv->pipeline));
    gst_bus_add_signal_watch (bus);
    priv->watching_bus = TRUE;
    // The object form drops the connection when the launcher is finalised, should something else
    // keep the bus alive longer.
    g_signal_connect_object (bus, "message", G_CALLBACK (bus_message_cb), self, (GConnectFlags) 0);
    gst_object_unref (bus);
  }
  // No release matches this hold, because g_application_quit ends the main loop whatever the count
  // is.
  g_application_hold (application);

done:
  G_APPLICATION_CLASS (vok_launcher_parent_class)->startup (application);
}

/* ---- options ---- */

static gboolean
_parse_track_type (const gchar *option_name, const gchar *value, VOKLauncherOptions *opts, GError **error)
{
  guint flags = 0;

  // When a callback returns FALSE without setting an error, GLib reports one of its own for the
  // option. track_types keeps its earlier value.
  if (!get_flags_from_string (VOK_TYPE_TRACK_TYPE, value, &flags))
    return FALSE;
  opts->track_types = (VOKTrackType) flags;
  return TRUE;
}

static gboolean
_parse_test_file (const gchar *option_name, const gchar *value, VOKLauncherOptions *opts, GError **error)
{
  // The option may be repeated; the last file wins and the earlier string is released.
  g_free (opts->test_file);
  opts->test_file = g_strdup (value);
  return TRUE;
}

static gchar *
summary (gint argc, gchar **argv)
{
  // Skips the program name and the word after it: "vok-launch-1.0 help transition" has three
  // arguments, so one is passed on, "transition", and the help is narrowed to it. With two or
  // fewer the general help is shown.
  gchar *format_help = argc > 2 ? vok_command_line_formatter_get_help (argc - 2, argv + 2)
                                : vok_command_line_formatter_get_help (0, NULL);
  const gchar *intro = "  `vok-launch-1.0` creates a multimedia timeline and plays it back,\n"
                       "  or renders it to the specified format.\n"
                       "\n"
                       "  It can load a timeline from an existing project, or create one\n"
                       "  using the 'Timeline description format', specified in the section\n"
                       "  of the same name.\n"
                       "\n"
                       "  Updating an existing project can be done through `--set-scenario`\n"
                       "  if vok-launch-1.0 has been compiled with gst-validate, see\n"
                       "  `vok-launch-1.0 --inspect-action-type` for the available commands.\n"
                       "\n"
                       "  By default, vok-launch-1.0 is in \"playback-mode\".";
  gchar *text = g_strdup_printf ("%s\n\nTimeline description format:\n\n%s", intro, format_help);
  g_free (format_help);
  return text;
}

gboolean
vok_launcher_parse_options (VOKLauncher *self, gchar ***arguments, gint *argc, GOptionContext *ctx, GError **error)
{
  VOKLauncherOptions *opts = &get_priv (self)->options;
  // A call without a context is a further parse into the same options. The sinks chosen earlier
  // are set aside first, so that this parse does not write over them; at the end they are put back
  // and win over any given now.
  gchar *prev_videosink = opts->videosink, *prev_audiosink = opts->audiosink;
  gboolean own_context = ctx == NULL;

  if (own_context) {
    opts->videosink = opts->audiosink = NULL;
    ctx = g_option_context_new ("- plays or renders a timeline.");
  }
  // argc may be NULL; the array ends with NULL, so it can be counted instead.
  gint count = argc ? *argc : (gint) g_strv_length (*arguments);

  // The entries point straight at the fields of opts, so parsing writes there. The two options
  // with callbacks have to be in this group, because it alone passes opts as user data, while the
  // others pass NULL. GLib copies the entries, so the arrays may be local.
  GOptionEntry options[] = {
      {"disable-mixing", 0, 0, G_OPTION_ARG_NONE, &opts->disable_mixing,
          "Do not use mixing elements to mix layers together.", NULL},
      {"track-types", 't', 0, G_OPTION_ARG_CALLBACK, (gpointer) &_parse_track_type,
          "Specify the track types to be created. When loading a project, only relevant tracks will be added to the "
          "timeline.",
          "<track-types>"},
      {"video-caps", 0, 0, G_OPTION_ARG_STRING, &opts->video_caps,
          "Specify the track restriction caps of the video track.", NULL},
      {"audio-caps", 0, 0, G_OPTION_ARG_STRING, &opts->audio_caps,
          "Specify the track restriction caps of the audio track.", NULL},
      {"set-test-file", 0, 0, G_OPTION_ARG_CALLBACK, (gpointer) &_parse_test_file,
          "vok-launch-1.0 exposes gst-validate functionalities, such as test files and scenarios. Scenarios describe "
          "actions to execute, such as seeks or setting of properties. VOK implements editing-specific actions such "
          "as adding or removing clips. See gst-validate-1.0 --help for more info about validate and scenarios, "
          "and --inspect-action-type.",
          "</test/file/path>"},
      {"set-scenario", 0, 0, G_OPTION_ARG_STRING, &opts->scenario,
          "vok-launch-1.0 exposes gst-validate functionalities, such as scenarios. Scenarios describe actions to "
          "execute, such as seeks or setting of properties. VOK implements editing-specific actions such as adding "
          "or removing clips. See gst-validate-1.0 --help for more info about validate and scenarios, and "
          "--inspect-action-type.",
          "<scenario_name>"},
      {"enable-validate", 0, 0, G_OPTION_ARG_NONE, &opts->enable_validate, "Run inside GstValidate.", NULL},
      {"embed-nesteds", 0, 0, G_OPTION_ARG_NONE, &opts->embed_nesteds, "Embed nested timelines when saving.", NULL},
      {"no-interactive", 0, G_OPTION_FLAG_REVERSE, G_OPTION_ARG_NONE, &opts->interactive,
          "Disable interactive control via the keyboard", NULL},
      {"ignore-eos", 0, 0, G_OPTION_ARG_NONE, &opts->ignore_eos, "Ignore EOS.", NULL},
      {NULL},
  };
  GOptionEntry project_options[] = {
      {"load", 'l', 0, G_OPTION_ARG_STRING, &opts->load_path,
          "Load project from file. The project can be saved again with the --save option.", "<path>"},
      {"save", 's', 0, G_OPTION_ARG_STRING, &opts->save_path,
          "Save project to file before rendering. It can then be loaded with the --load option", "<path>"},
      {"save-only", 0, 0, G_OPTION_ARG_STRING, &opts->save_only_path,
          "Same as save project, except exit as soon as the timeline is saved instead of playing it back", "<path>"},
      {NULL},
  };
  GOptionEntry rendering_options[] = {
      {"outputuri", 'o', 0, G_OPTION_ARG_STRING, &opts->outputuri,
          "If set, vok-launch-1.0 will render the timeline instead of playing it back. If no format `--format` is "
          "specified, the outputuri extension will be used to determine an encoding format, or default to "
          "theora+vorbis in ogg if that doesn't work out.",
          "<URI>"},
      {"format", 'f', 0, G_OPTION_ARG_STRING, &opts->format,
          "Set an encoding profile on the command line. See vok-launch-1.0 help profile for more information. This "
          "will have no effect if no outputuri has been specified.",
          "<profile>"},
      {"encoding-profile", 'e', 0, G_OPTION_ARG_STRING, &opts->encoding_profile,
          "Set an encoding profile from a preset file. See vok-launch-1.0 help profile for more information. This "
          "will have no effect if no outputuri has been specified.",
          "<profile-name>"},
      {"profile-from", 0, 0, G_OPTION_ARG_STRING, &opts->profile_from,
          "Use clip with name <clip-name> to determine the topology and profile of the rendered output. This will "
          "have no effect if no outputuri has been specified.",
          "<clip-name>"},
      {"container-profile", 0, 0, G_OPTION_ARG_STRING, &opts->container_profile,
          "Set a container profile for rendering. Applies after --format, --encoding-profile and profile-from, "
          "potentially overriding the existing top level container profile",
          "<container-profile>"},
      {"forward-tags", 0, 0, G_OPTION_ARG_NONE, &opts->forward_tags, "Forward tags from input files to the output",
          NULL},
      {"smart-rendering", 0, 0, G_OPTION_ARG_NONE, &opts->smart_rendering,
          "Avoid reencoding when rendering. This option implies --disable-mixing.", NULL},
      {NULL},
  };
  GOptionEntry playback_options[] = {
      {"videosink", 'v', 0, G_OPTION_ARG_STRING, &opts->videosink, "Set the videosink used for playback.",
          "<videosink>"},
      {"audiosink", 'a', 0, G_OPTION_ARG_STRING, &opts->audiosink, "Set the audiosink used for playback.",
          "<audiosink>"},
      {"mute", 'm', 0, G_OPTION_ARG_NONE, &opts->mute, "Mute playback output. This has no effect when rendering.",
          NULL},
      {NULL},
  };
  GOptionEntry informative_options[] = {
      {"inspect-action-type", 0, 0, G_OPTION_ARG_NONE, &opts->inspect_action_type,
          "Inspect the available action types that can be defined in a scenario set with --set-scenario. Will list "
          "all action-types if action-type is empty.",
          "<[action-type]>"},
      {"list-transitions", 0, 0, G_OPTION_ARG_NONE, &opts->list_transitions,
          "List all valid transition types and exit. See vok-launch-1.0 help transition for more information.", NULL},
      {NULL},
  };

  gchar *text = summary (count, *arguments);
  g_option_context_set_summary (ctx, text);
  g_free (text);

  GOptionGroup *main_group = g_option_group_new ("launcher", "launcher options", "Main launcher options", opts, NULL);
  g_option_group_add_entries (main_group, options);
  g_option_context_set_main_group (ctx, main_group);
  g_option_context_add_group (ctx, gst_init_get_option_group ());
  g_option_context_add_group (ctx, vok_init_get_option_group ());

  const struct {
    const gchar *name, *description, *help;
    const GOptionEntry *entries;
  } groups[] = {
      {"project", "Project Options", "Show project-related options", project_options},
      {"rendering", "Rendering Options", "Show rendering options", rendering_options},
      {"playback", "Playback Options", "Show playback options", playback_options},
      {"informative", "Informative Options", "Show informative options", informative_options},
  };
  for (const auto &g : groups) {
    GOptionGroup *group = g_option_group_new (g.name, g.description, g.help, NULL, NULL);
    g_option_group_add_entries (group, g.entries);
    g_option_context_add_group (ctx, group);
  }

  // Words the parser does not know must stay in the array, because what remains is read as the
  // timeline description or as action names.
  g_option_context_set_ignore_unknown_options (ctx, TRUE);
  GError *parse_error = NULL;
  gboolean ok = g_option_context_parse_strv (ctx, arguments, &parse_error);
  if (argc)
    *argc = count;
  if (parse_error)
    g_propagate_error (error, parse_error);

  // A test file, a scenario or the environment variable each imply validation. The flag is only
  // ever added to, so a further parse does not switch it off.
  opts->enable_validate |= opts->test_file || opts->scenario || g_getenv ("GST_VALIDATE_SCENARIO");

  if (own_context) {
    g_option_context_free (ctx);
    if (prev_videosink) {
      g_free (opts->videosink);
      opts->videosink = prev_videosink;
    }
    if (prev_audiosink) {
      g_free (opts->audiosink);
      opts->audiosink = prev_audiosink;
    }
    // The first parse, with a context, leaves the sinks to _startup because there is no pipeline
    // yet. A further parse has to apply them itself.
    _set_playback_details (self);
  }
  return ok;
}

/* ---- application ---- */

static gboolean
_local_command_line (GApplication *application, gchar ***arguments, gint *exit_status)
{
  VOKLauncher *self = VOK_LAUNCHER (application);
  VOKLauncherOptions *opts = &get_priv (self)->options;
  GError *error = NULL;
  GOptionContext *ctx = g_option_context_new ("- plays or renders a timeline.");

  *exit_status = 0;
  gint count = (gint) g_strv_length (*arguments);
  // GStreamer takes its own options out first and shortens both count and the array. The debug
  // category is set up after it, since that needs GStreamer to be initialised.
  gst_init (&count, arguments);
  vok_launch_init_debug ();

  if (!vok_launcher_parse_options (self, arguments, &count, ctx, &error)) {
    gst_init (NULL, NULL);
    g_option_context_free (ctx);
    if (error) {
      vok_printerr ("Error initializing: %s\n", error->message);
      g_error_free (error);
    } else {
      vok_printerr ("Error parsing command line arguments\n");
    }
    *exit_status = 1;
    // TRUE tells GApplication that the command line is dealt with and that exit_status holds the
    // outcome.
    return TRUE;
  }

  if (opts->inspect_action_type) {
    g_option_context_free (ctx);
    // What the parse left over are the action names, after the program name at index 0. The array
    // is counted afresh because count still has the value from before the parse.
    vok_validate_print_action_types ((const gchar **) *arguments + 1, (gint) g_strv_length (*arguments) - 1);
    return TRUE;
  }

  // For the same reason, one option such as -o with a file is enough to pass this test; the help
  // is for a command typed with nothing after it.
  if (opts->load_path || opts->scenario || opts->test_file || opts->list_transitions || count > 1) {
    g_option_context_free (ctx);
    opts->timeline_description = sanitize_timeline_description (*arguments, opts);
    // Registering emits startup in this process, so _startup has already run when the call
    // returns. The description must therefore be in place before it.
    if (!g_application_register (application, NULL, &error)) {
      *exit_status = 1;
      g_clear_error (&error);
      return FALSE;
    }
    return TRUE;
  }

  gchar *help = g_option_context_get_help (ctx, TRUE, NULL);
  gst_print ("%s", help);
  g_free (help);
  g_option_context_free (ctx);
  *exit_status = 1;
  return TRUE;
}

static void
_shutdown (GApplication *application)
{
  VOKLauncherPrivate *priv = get_priv (VOK_LAUNCHER (application));
  gint validate_res = 0;

  /* The timeline as the run left it. */
  if (priv->timeline)
    _save_timeline (VOK_LAUNCHER (application));
  if (priv->pipeline) {
    // GStreamer requires an element to be in the NULL state before its last reference goes, so
    // this precedes the clearing below.
    gst_element_set_state (GST_ELEMENT (priv->pipeline), GST_STATE_NULL);
    GstBus *bus = gst_pipeline_get_bus (GST_PIPELINE (priv->pipeline));
    if (priv->watching_bus)
      gst_bus_remove_signal_watch (bus);
    gst_object_unref (bus);
    // Asked for while the pipeline still exists. The result becomes the exit status only if no
    // error was recorded during the run.
    validate_res = vok_validate_clean (GST_PIPELINE (priv->pipeline));
    gst_clear_object (&priv->pipeline);
  }
  if (priv->exit_status == 0)
    priv->exit_status = validate_res;

  if (priv->interrupt_source) {
    // The source holds a bare pointer to the launcher and must not outlive it.
    g_source_remove (priv->interrupt_source);
    priv->interrupt_source = 0;
  }
  g_clear_pointer (&priv->options.timeline_description, g_free);
  // GApplication requires its own shutdown to be called; it comes last, after the launcher has let
  // go of its objects.
  G_APPLICATION_CLASS (vok_launcher_parent_class)->shutdown (application);
}

static void
_finalize (GObject *object)
{
  VOKLauncherPrivate *priv = get_priv (VOK_LAUNCHER (object));
  VOKLauncherOptions *opts = &priv->options;

  gst_clear_object (&priv->timeline);
  // A string field added to VOKLauncherOptions has to be listed here as well, or it leaks. Fields
  // never set are NULL and are skipped.
  for (gchar **field : {&opts->load_path, &opts->save_path, &opts->save_only_path, &opts->outputuri, &opts->format,
           &opts->encoding_profile, &opts->profile_from, &opts->container_profile, &opts->videosink, &opts->audiosink,
           &opts->video_caps, &opts->audio_caps, &opts->scenario, &opts->test_file})
    g_clear_pointer (field, g_free);
  G_OBJECT_CLASS (vok_launcher_parent_class)->finalize (object);
}

static void
vok_launcher_class_init (VOKLauncherClass *klass)
{
  vok_launcher_parent_class = g_type_class_peek_parent (klass);
  g_type_class_adjust_private_offset (klass, &private_offset);

  // g_application_run reaches these in order: local_command_line first, which registers and so
  // triggers startup, and shutdown after the main loop.
  G_OBJECT_CLASS (klass)->finalize = _finalize;
  G_APPLICATION_CLASS (klass)->startup = _startup;
  G_APPLICATION_CLASS (klass)->local_command_line = _local_command_line;
  G_APPLICATION_CLASS (klass)->shutdown = _shutdown;
}

static void
vok_launcher_init (VOKLauncher *self)
{
  VOKLauncherPrivate *priv = get_priv (self);

  priv->options.track_types = (VOKTrackType) (VOK_TRACK_TYPE_AUDIO | VOK_TRACK_TYPE_VIDEO);
  // --no-interactive is a reversed flag that stores FALSE when given, so the default has to be
  // TRUE.
  priv->options.interactive = TRUE;
  // play_do_seek multiplies the new rate by this one to compare directions; starting from 0 would
  // rule out an instant change at the first key.
  priv->rate = 1.0;
  // Agrees with start_pipeline_or_fatal, which sets the pipeline playing, so that the first press
  // of the space key pauses.
  priv->desired_state = GST_STATE_PLAYING;
}

GType
vok_launcher_get_type (void)
{
  static gsize type = 0;

  // Registers the type once even when several threads ask for it at the same time.
  if (g_once_init_enter (&type)) {
    GType t = g_type_register_static_simple (G_TYPE_APPLICATION, g_intern_static_string ("VOKLauncher"),
        sizeof (VOKLauncherClass), (GClassInitFunc) vok_launcher_class_init, sizeof (VOKLauncher),
        (GInstanceInitFunc) vok_launcher_init, (GTypeFlags) 0);
    // Written before g_once_init_leave publishes the type, so no thread can see the type without
    // its offset.
    private_offset = g_type_add_instance_private (t, sizeof (VOKLauncherPrivate));
    g_once_init_leave (&type, t);
  }
  return type;
}

VOKLauncher *
vok_launcher_new (void)
{
  // Being non-unique makes each process its own primary instance, so registering never hands the
  // run to a launcher that is already active.
  return VOK_LAUNCHER (g_object_new (VOK_TYPE_LAUNCHER, "application-id", "org.vok.launch", "flags",
      G_APPLICATION_HANDLES_COMMAND_LINE | G_APPLICATION_NON_UNIQUE, NULL));
}

gint
vok_launcher_get_exit_status (VOKLauncher *launcher)
{
  // Settled only after g_application_run has returned: 0, 1 for a recorded error, or the result of
  // vok_validate_clean. main reads it before dropping its reference.
  return get_priv (launcher)->exit_status;
}

VOKPipeline *
vok_launcher_get_pipeline (VOKLauncher *launcher)
{
  // The pipeline remains the launcher's. The result is NULL until _startup has made one and again
  // after _shutdown.
  return get_priv (launcher)->pipeline;
}
