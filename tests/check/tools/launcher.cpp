/* vok-launch-1.0 as a user runs it: command lines and their exit status and
 * output, a rendered file read back by the discoverer, an interrupt during
 * playback, and keys typed on a pseudo-terminal. */
#include <gst/check/gstcheck.h>
#include <gst/pbutils/pbutils.h>
#include <glib/gstdio.h>
#include <glib-unix.h>

#include <errno.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <initializer_list>
#include <termios.h>
#include <unistd.h>

/* A launcher run: its exit status and what it printed on both streams. */
typedef struct {
  gint status;
  gchar *out;
} Run;

/* A child with its output on a pipe or a terminal, read as it comes. */
typedef struct {
  GPid pid;
  gint fd;
  GString *out;
} Child;

static gchar **
launcher_argv (const gchar *const *args)
{
  GPtrArray *argv = g_ptr_array_new ();

  g_ptr_array_add (argv, g_strdup (VOK_LAUNCH_PATH));
  for (const gchar *const *a = args; *a; a++)
    g_ptr_array_add (argv, g_strdup (*a));
  g_ptr_array_add (argv, NULL);
  return (gchar **) g_ptr_array_free (argv, FALSE);
}

/* A minute from now, stretched like the check timeouts: sanitizer and
 * valgrind runs play far slower. */
static gint64
wait_deadline (void)
{
  const gchar *multiplier = g_getenv ("CK_TIMEOUT_MULTIPLIER");
  gint64 factor = multiplier ? MAX (1, g_ascii_strtoll (multiplier, NULL, 10)) : 1;

  return g_get_monotonic_time () + factor * 60 * G_TIME_SPAN_SECOND;
}

/* Reads until @text has appeared after @from; FALSE when the output ends
 * first.  The deadline only guards against a hung launcher, and comes
 * before the check's timeout so that the failure shows the output. */
static gboolean
read_until (Child *child, const gchar *text, gsize from)
{
  gint64 deadline = wait_deadline ();
  while (!strstr (child->out->str + from, text)) {
    struct pollfd pfd = {child->fd, POLLIN, 0};
    gint64 left = (deadline - g_get_monotonic_time ()) / 1000;
    if (left <= 0 || poll (&pfd, 1, (gint) left) <= 0)
      return FALSE;
    gchar buffer[512];
    ssize_t n = read (child->fd, buffer, sizeof (buffer));
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return FALSE;
    g_string_append_len (child->out, buffer, n);
  }
  return TRUE;
}

/* The end of what the launcher wrote so far, for a failure's message:
 * check refuses messages of more than a few kilobytes. */
static const gchar *
output_so_far (Child *child)
{
  struct pollfd pfd = {child->fd, POLLIN, 0};
  gchar buffer[512];
  ssize_t n;
  while (poll (&pfd, 1, 0) > 0 && (n = read (child->fd, buffer, sizeof (buffer))) > 0)
    g_string_append_len (child->out, buffer, n);
  const gsize tail = 2048;
  return child->out->str + (child->out->len > tail ? child->out->len - tail : 0);
}

/* The first warning or critical of GLib's or GStreamer's in @out; NULL if
 * none. */
static const gchar *
first_warning (const gchar *out)
{
  const gchar *critical = strstr (out, "CRITICAL"), *warning = strstr (out, "WARNING **");

  if (!critical || !warning)
    return critical ? critical : warning;
  return MIN (critical, warning);
}

static gint
wait_child (Child *child)
{
  gint status = 0;
  while (waitpid (child->pid, &status, 0) < 0 && errno == EINTR)
    ;
  return WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);
}

/* Starts the launcher with both output streams on one pipe, in the order
 * written, and standard input on /dev/null. */
static Child
spawn_launcher (const gchar *const *args, const gchar *const *extra_env)
{
  gchar **argv = launcher_argv (args);
  gchar **envp = g_get_environ ();
  for (const gchar *const *e = extra_env; e && *e; e += 2)
    envp = g_environ_setenv (envp, e[0], e[1], TRUE);

  gint fds[2];
  fail_unless (g_unix_open_pipe (fds, FD_CLOEXEC, NULL));
  Child child = {0, fds[0], g_string_new (NULL)};
  GError *error = NULL;
  fail_unless (g_spawn_async_with_pipes_and_fds (NULL, (const gchar *const *) argv, (const gchar *const *) envp,
                   G_SPAWN_DO_NOT_REAP_CHILD, NULL, NULL, -1, fds[1], fds[1], NULL, NULL, 0, &child.pid, NULL, NULL,
                   NULL, &error),
      "could not run the launcher: %s", error ? error->message : "");
  close (fds[1]);
  g_strfreev (argv);
  g_strfreev (envp);
  return child;
}

static Run
run_launcher (const gchar *const *args, const gchar *const *extra_env)
{
  Child child = spawn_launcher (args, extra_env);

  read_until (&child, "\1", 0); /* never printed: reads to the end */
  close (child.fd);
  Run run = {wait_child (&child), g_string_free (child.out, FALSE)};
  return run;
}

/* One command line, the exit status it ends with and texts its output holds. */
typedef struct {
  const gchar *args[12];
  gint status;
  const gchar *expected[3];
  const gchar *env[3];
} CommandCase;

static const CommandCase command_cases[] = {
    {{NULL}, 1, {"Usage:", "Timeline description format:", "+test-clip PATTERN"}},
    {{"--help", NULL}, 0, {"--track-types", "--no-interactive", "By default, vok-launch-1.0 is in"}},
    {{"--help-rendering", NULL}, 0, {"--outputuri", "--smart-rendering"}},
    {{"--inspect-action-type", NULL}, 0, {"Scenario support is not available"}},
    {{"--list-transitions", NULL}, 0, {"crossfade\n", "bar-wipe-lr\n"}},
    {{"--track-types", "sound", "+test-clip", "blue", "duration=1", NULL}, 1,
        {"Error initializing: Error parsing option --track-types"}},
    {{"-t", "", "+test-clip", "blue", "duration=1", NULL}, 1, {"Error initializing"}},
    /* Every kind of malformed description names its word. */
    {{"--no-interactive", "+clap", "x", NULL}, 1, {"word 1 \"+clap\" (at byte 0): unknown command"}},
    {{"--no-interactive", "test-clip", "blue", NULL}, 1,
        {"word 1 \"test-clip\" (at byte 0): expected a command such as +clip"}},
    {{"--no-interactive", "+test-clip", NULL}, 1, {"word 1 \"+test-clip\"", "needs PATTERN after it"}},
    {{"--no-interactive", "+test-clip", "blue", NULL}, 1, {"+test-clip needs duration="}},
    {{"--no-interactive", "+test-clip", "blue", "durtion=1", NULL}, 1,
        {"word 3 \"durtion=1\" (at byte 16): unknown option \"durtion\" for +test-clip"}},
    {{"--no-interactive", "+test-clip", "blue", "duration=soon", NULL}, 1,
        {"word 3 \"duration=soon\"", "\"soon\" is not a time in seconds"}},
    {{"--no-interactive", "+test-clip", "blue", "duration=1", "layer=-1", NULL}, 1,
        {"word 4 \"layer=-1\"", "is not a layer"}},
    {{"--no-interactive", "+test-clip", "blue", "duration=1", "oops", NULL}, 1,
        {"word 4 \"oops\"", "expected key=value"}},
    {{"--no-interactive", "+effect", "agingtv", NULL}, 1, {"word 1 \"+effect\"", "needs a clip before it"}},
    {{"--no-interactive", "+test-clip", "blue", "duration=1", "+transition", "crossfade", NULL}, 1,
        {"word 4 \"+transition\"", "needs a clip after it"}},
    {{"--no-interactive", "+track", "subtitles", NULL}, 1, {"word 2 \"subtitles\"", "audio or video"}},
    {{"--no-interactive", "+test-clip", "bleu", "duration=1", NULL}, 1,
        {"word 2 \"bleu\" (at byte 11): not a test pattern"}},
    {{"--no-interactive", "+test-clip", "blue", "duration=1", "+effect", "nosuchelement", NULL}, 1,
        {"word 5 \"nosuchelement\"", "not an effect"}},
    {{"--no-interactive", "+test-clip", "blue", "duration=1", "+transition", "fade", "+test-clip", "red", "duration=1",
         NULL},
        1, {"word 5 \"fade\"", "not a transition"}},
    {{"--no-interactive", "+test-clip", "blue", "duration=1", "+transition", "crossfade", "duration=2", "+test-clip",
         "red", "duration=1", NULL},
        1, {"the transition before it is longer than its layer"}},
    /* Restriction caps that are not caps end the run before anything plays. */
    {{"--no-interactive", "--video-caps", "video/x-raw,width=", "+test-clip", "blue", "duration=1", NULL}, 1,
        {"Could not create caps for VOKVideoTrack from: video/x-raw,width="}},
    {{"--no-interactive", "--audio-caps", "audio/x-raw,rate=(int)fast", "+test-clip", "blue", "duration=1", NULL}, 1,
        {"Could not create caps for VOKAudioTrack from: audio/x-raw,rate=(int)fast"}},
    /* Caps of the other kind could never be met. */
    {{"--no-interactive", "--video-caps", "audio/x-raw", "+test-clip", "blue", "duration=1", NULL}, 1,
        {"Caps audio/x-raw cannot restrict VOKVideoTrack, whose output is video/x-raw(ANY)"}},
    {{"--no-interactive", "--audio-caps", "EMPTY", "+test-clip", "blue", "duration=1", NULL}, 1,
        {"Caps EMPTY cannot restrict VOKAudioTrack"}},
    /* Scenarios cannot run here, however they are asked for. */
    {{"--no-interactive", "--set-scenario", "seek_forward", NULL}, 1, {"Scenario support is not available"}},
    {{"--no-interactive", "--enable-validate", "+test-clip", "blue", "duration=1", NULL}, 1,
        {"Scenario support is not available"}},
    {{"--no-interactive", "--set-test-file", "/nonexistent.testfile", NULL}, 1,
        {"Scenario support is not available", "Could not activate testfile /nonexistent.testfile"}},
    {{"--no-interactive", "+test-clip", "blue", "duration=1", NULL}, 1, {"Scenario support is not available"},
        {"GST_VALIDATE_SCENARIO", "seek_forward", NULL}},
    /* Without its engine's plug-in the launcher says so at once. */
    {{"--no-interactive", "--mute", "+test-clip", "blue", "duration=1", NULL}, 1,
        {"Error initializing: Could not initialise the vok library: the composition engine's elements are missing",
            "GST_PLUGIN_PATH must name its directory"},
        {"GST_PLUGIN_PATH", "/nonexistent", NULL}},
};

GST_START_TEST (test_command_lines)
{
  for (guint i = 0; i < G_N_ELEMENTS (command_cases); i++) {
    const CommandCase *c = &command_cases[i];
    Run run = run_launcher (c->args, c->env);
    gchar *line = g_strjoinv (" ", (gchar **) c->args);

    fail_unless (run.status == c->status, "'%s' ended with %d, not %d:\n%s", line, run.status, c->status, run.out);
    for (guint j = 0; j < G_N_ELEMENTS (c->expected) && c->expected[j]; j++)
      fail_unless (strstr (run.out, c->expected[j]), "'%s' did not print \"%s\":\n%s", line, c->expected[j], run.out);
    fail_if (first_warning (run.out), "'%s' warned:\n%s", line, run.out);
    g_free (line);
    g_free (run.out);
  }
}
GST_END_TEST;

static GstDiscovererInfo *
discover (const gchar *path)
{
  GError *error = NULL;
  GstDiscoverer *discoverer = gst_discoverer_new (30 * GST_SECOND, &error);
  fail_unless (discoverer != NULL);
  gchar *uri = gst_filename_to_uri (path, NULL);
  GstDiscovererInfo *info = gst_discoverer_discover_uri (discoverer, uri, &error);
  fail_unless (info != NULL, "could not discover %s: %s", uri, error ? error->message : "");
  g_free (uri);
  g_object_unref (discoverer);
  return info;
}

static guint
count_streams (GList *streams)
{
  guint n = g_list_length (streams);
  gst_discoverer_stream_info_list_free (streams);
  return n;
}

/* A description typed on the command line, rendered to Ogg: the file holds
 * both streams for the description's length (two 2 s clips joined by a 1 s
 * crossfade, an effect on the first, a title beneath them), and the run
 * ends with "Done". */
GST_START_TEST (test_render_description_to_ogg)
{
  gchar *path = g_build_filename (g_get_tmp_dir (), "launcher-render.ogg", NULL);
  const gchar *args[] = {"-o", path, "+test-clip", "blue", "duration=2", "+effect", "agingtv", "+transition",
      "crossfade", "+test-clip", "red", "duration=2", "+title", "Hello vok", "duration=1", "start=1", "layer=1", NULL};
  Run run = run_launcher (args, NULL);

  fail_unless (run.status == 0, "the render failed:\n%s", run.out);
  fail_unless (strstr (run.out, "Encoding details:") && strstr (run.out, "\nDone\n"), "%s", run.out);
  GstDiscovererInfo *info = discover (path);
  fail_unless_equals_uint64 (gst_discoverer_info_get_duration (info) / (GST_SECOND / 100), 300);
  fail_unless_equals_int (count_streams (gst_discoverer_info_get_video_streams (info)), 1);
  fail_unless_equals_int (count_streams (gst_discoverer_info_get_audio_streams (info)), 1);
  g_object_unref (info);
  g_free (run.out);
  g_unlink (path);
  g_free (path);
}
GST_END_TEST;

/* --track-types keeps only the tracks it names. */
GST_START_TEST (test_render_video_only)
{
  gchar *path = g_build_filename (g_get_tmp_dir (), "launcher-video.mkv", NULL);
  const gchar *args[] = {"--track-types", "video", "-o", path, "--format", "video/x-matroska:video/x-theora",
      "+test-clip", "green", "duration=1", NULL};
  Run run = run_launcher (args, NULL);

  fail_unless (run.status == 0, "the render failed:\n%s", run.out);
  GstDiscovererInfo *info = discover (path);
  fail_unless_equals_int (count_streams (gst_discoverer_info_get_video_streams (info)), 1);
  fail_unless_equals_int (count_streams (gst_discoverer_info_get_audio_streams (info)), 0);
  g_object_unref (info);
  g_free (run.out);
  g_unlink (path);
  g_free (path);
}
GST_END_TEST;

/* --video-caps and --audio-caps: the file has the size, frame rate, sample
 * rate and channels they ask for, each apart and both together.  Vorbis
 * keeps the sample rate it encodes, unlike Opus. */
typedef struct {
  const gchar *video_caps, *audio_caps;
  guint width, height, fps_n, fps_d, rate, channels;
} CapsCase;

static const CapsCase caps_cases[] = {
    {"video/x-raw,width=200,height=150,framerate=15/1", "audio/x-raw,rate=22050,channels=1", 200, 150, 15, 1, 22050, 1},
    {"video/x-raw,width=176,height=144", NULL, 176, 144, 0, 0, 0, 0},
    {NULL, "audio/x-raw,channels=2,rate=32000", 0, 0, 0, 0, 32000, 2},
};

static void
check_caps_render (GstDiscovererInfo *info, const CapsCase *c)
{
  GList *video = gst_discoverer_info_get_video_streams (info);
  GList *audio = gst_discoverer_info_get_audio_streams (info);
  fail_unless (video && audio && !video->next && !audio->next);

  GstDiscovererVideoInfo *v = GST_DISCOVERER_VIDEO_INFO (video->data);
  GstDiscovererAudioInfo *a = GST_DISCOVERER_AUDIO_INFO (audio->data);
  if (c->video_caps) {
    fail_unless_equals_int (gst_discoverer_video_info_get_width (v), c->width);
    fail_unless_equals_int (gst_discoverer_video_info_get_height (v), c->height);
  }
  if (c->fps_n) {
    fail_unless_equals_int (gst_discoverer_video_info_get_framerate_num (v), c->fps_n);
    fail_unless_equals_int (gst_discoverer_video_info_get_framerate_denom (v), c->fps_d);
  }
  if (c->audio_caps) {
    fail_unless_equals_int (gst_discoverer_audio_info_get_sample_rate (a), c->rate);
    fail_unless_equals_int (gst_discoverer_audio_info_get_channels (a), c->channels);
  }
  gst_discoverer_stream_info_list_free (video);
  gst_discoverer_stream_info_list_free (audio);
}

GST_START_TEST (test_render_with_restriction_caps)
{
  gchar *path = g_build_filename (g_get_tmp_dir (), "launcher-caps.mkv", NULL);

  for (guint i = 0; i < G_N_ELEMENTS (caps_cases); i++) {
    const CapsCase *c = &caps_cases[i];
    const gchar *args[12] = {"-o", path, "--format", "video/x-matroska:video/x-theora:audio/x-vorbis", NULL};
    guint n = 4;
    if (c->video_caps) {
      args[n++] = "--video-caps";
      args[n++] = c->video_caps;
    }
    if (c->audio_caps) {
      args[n++] = "--audio-caps";
      args[n++] = c->audio_caps;
    }
    for (const gchar *word : {"+test-clip", "blue", "duration=1"})
      args[n++] = word;

    Run run = run_launcher (args, NULL);
    fail_unless (run.status == 0, "the render with %s / %s failed:\n%s", c->video_caps, c->audio_caps, run.out);
    GstDiscovererInfo *info = discover (path);
    check_caps_render (info, c);
    g_object_unref (info);
    g_free (run.out);
    g_unlink (path);
  }
  g_free (path);
}
GST_END_TEST;

/* The "Timeline:" block a run printed. */
static gchar *
printed_timeline (const gchar *out)
{
  const gchar *start = strstr (out, "\nTimeline:\n");
  fail_unless (start != NULL, "no timeline printed:\n%s", out);
  const gchar *end = strstr (start + 1, "\n\n");
  return g_strndup (start, end ? end - start : strlen (start));
}

/* A description saved while rendering, then loaded and rendered again: the
 * same timeline, and a file of the same length. */
GST_START_TEST (test_save_then_load)
{
  gchar *project = g_build_filename (g_get_tmp_dir (), "launcher-saved.xvok", NULL);
  gchar *first = g_build_filename (g_get_tmp_dir (), "launcher-first.ogg", NULL);
  gchar *second = g_build_filename (g_get_tmp_dir (), "launcher-second.ogg", NULL);
  const gchar *save[] = {"-o", first, "--save", project, "+test-clip", "blue", "duration=2", "+transition", "crossfade",
      "+test-clip", "red", "duration=2", "+test-clip", "white", "duration=1", "layer=2", NULL};
  const gchar *load[] = {"-o", second, "--load", project, NULL};

  Run saved = run_launcher (save, NULL);
  fail_unless (saved.status == 0, "%s", saved.out);
  Run loaded = run_launcher (load, NULL);
  fail_unless (loaded.status == 0, "%s", loaded.out);
  fail_unless (strstr (loaded.out, "Loading project from : ") && strstr (loaded.out, "\nDone\n"), "%s", loaded.out);

  gchar *before = printed_timeline (saved.out), *after = printed_timeline (loaded.out);
  fail_unless_equals_string (after, before);
  GstDiscovererInfo *a = discover (first), *b = discover (second);
  fail_unless_equals_uint64 (gst_discoverer_info_get_duration (b), gst_discoverer_info_get_duration (a));

  g_object_unref (a);
  g_object_unref (b);
  g_free (before);
  g_free (after);
  g_free (saved.out);
  g_free (loaded.out);
  for (gchar *path : {project, first, second}) {
    g_unlink (path);
    g_free (path);
  }
}
GST_END_TEST;

static const gchar *PLAYBACK[] = {"--mute", "+test-clip", "blue", "duration=60", NULL};

/* Ctrl-C during playback: "interrupt received." and an orderly exit, 0. */
GST_START_TEST (test_interrupt_during_playback)
{
  Child child = spawn_launcher (PLAYBACK, NULL);

  fail_unless (read_until (&child, "Timeline:", 0), "playback did not start:\n%s", child.out->str);
  kill (child.pid, SIGINT);
  fail_unless (read_until (&child, "interrupt received.", 0), "%s", child.out->str);
  fail_unless_equals_int (wait_child (&child), 0);
  close (child.fd);
  g_string_free (child.out, TRUE);
}
GST_END_TEST;

/* The launcher on a pseudo-terminal, as a user at a keyboard has it, with
 * its pipeline graphs written to @dot_dir when one is given. */
typedef struct {
  Child child;
  gint slave; /* the terminal's other end, to see what is still unread */
  struct termios before;
} Terminal;

static void
spawn_on_terminal (Terminal *term, const gchar *const *args, const gchar *dot_dir)
{
  gchar **argv = launcher_argv (args);

  term->child.out = g_string_new (NULL);
  term->child.pid = forkpty (&term->child.fd, NULL, NULL, NULL);
  fail_unless (term->child.pid >= 0, "forkpty: %s", g_strerror (errno));
  if (term->child.pid == 0) {
    if (dot_dir)
      g_setenv ("GST_DEBUG_DUMP_DOT_DIR", dot_dir, TRUE);
    /* The launcher's debug log tells each seek, which prints nothing else. */
    g_setenv ("GST_DEBUG", "vok-launch:5", TRUE);
    execv (argv[0], argv);
    _exit (127);
  }
  g_strfreev (argv);
  term->slave = open (ptsname (term->child.fd), O_RDWR | O_NOCTTY);
  fail_unless (term->slave >= 0);
  fail_unless (tcgetattr (term->child.fd, &term->before) == 0);
}

/* The launcher takes each read as one key, so every key here waits for
 * the launcher's answer to the one before, as a person's typing does. */
static void
type_key (Terminal *term, const gchar *key)
{
  fail_unless (write (term->child.fd, key, strlen (key)) == (ssize_t) strlen (key));
}

static gboolean
dot_file_exists (const gchar *dir, const gchar *suffix)
{
  GDir *d = g_dir_open (dir, 0, NULL);
  gboolean found = FALSE;
  for (const gchar *name; d && !found && (name = g_dir_read_name (d));)
    found = g_str_has_suffix (name, suffix);
  if (d)
    g_dir_close (d);
  return found;
}

static guint
count_dot_files (const gchar *dir, const gchar *suffix)
{
  GDir *d = g_dir_open (dir, 0, NULL);
  guint n = 0;
  for (const gchar *name; d && (name = g_dir_read_name (d));)
    n += g_str_has_suffix (name, suffix);
  if (d)
    g_dir_close (d);
  return n;
}

/* Waits for the pipeline graph that the launcher writes on a state change. */
static gboolean
wait_for_dot_file (const gchar *dir, const gchar *suffix)
{
  gint64 deadline = wait_deadline ();
  while (!dot_file_exists (dir, suffix) && g_get_monotonic_time () < deadline)
    g_usleep (1000);
  return dot_file_exists (dir, suffix);
}

/* The exit status, then the terminal as the launcher left it: as it was. */
static void
finish_terminal (Terminal *term, gint expected_status)
{
  fail_unless_equals_int (wait_child (&term->child), expected_status);
  struct termios after;
  fail_unless (tcgetattr (term->slave, &after) == 0);
  fail_unless_equals_int (after.c_lflag & (ECHO | ICANON | IEXTEN), term->before.c_lflag & (ECHO | ICANON | IEXTEN));
  close (term->slave);
  close (term->child.fd);
  g_string_free (term->child.out, TRUE);
}

/* Nothing the launcher wrote so far warned (the engine's seeks at other
 * rates, say). */
static void
expect_no_warning (Terminal *term)
{
  output_so_far (&term->child);
  const gchar *warning = first_warning (term->child.out->str);
  fail_if (warning, "the launcher warned:\n%.1500s", warning);
}

static void
expect_after_key (Terminal *term, const gchar *key, const gchar *text)
{
  gsize mark = term->child.out->len;
  type_key (term, key);
  fail_unless (read_until (&term->child, text, mark), "no \"%s\" after key %s:\n%s", text, key,
      output_so_far (&term->child));
}

/* A key that seeks while paused: its answer printed (or logged), then the
 * pipeline prerolled again (a PAUSED_PAUSED graph), before the next key
 * comes.  The tracks' flushes may preroll once or twice. */
static void
expect_seek_after_key (Terminal *term, const gchar *dot_dir, const gchar *key, const gchar *text)
{
  const gchar *prerolled = "vok-launch.PAUSED_PAUSED.dot";
  guint wanted = count_dot_files (dot_dir, prerolled) + 1;
  expect_after_key (term, key, text);
  gint64 deadline = wait_deadline ();
  while (count_dot_files (dot_dir, prerolled) < wanted && g_get_monotonic_time () < deadline)
    g_usleep (1000);
  fail_unless (count_dot_files (dot_dir, prerolled) >= wanted, "no preroll after key %s:\n%s", key,
      output_so_far (&term->child));
}

static void
expect_rate_after_key (Terminal *term, const gchar *dot_dir, const gchar *key, gdouble rate)
{
  gchar *expected = g_strdup_printf ("Playback rate: %.2f ", rate);
  expect_seek_after_key (term, dot_dir, key, expected);
  g_free (expected);
}

static void
remove_dir (gchar *dir)
{
  GDir *d = g_dir_open (dir, 0, NULL);
  for (const gchar *name; d && (name = g_dir_read_name (d));) {
    gchar *path = g_build_filename (dir, name, NULL);
    g_unlink (path);
    g_free (path);
  }
  if (d)
    g_dir_close (d);
  g_rmdir (dir);
  g_free (dir);
}

/* Keys: help, pause, a rate step up and down, back to the beginning, then
 * seeks forward by at least a second until past the end, which quits. */
GST_START_TEST (test_keys_on_a_terminal)
{
  const gchar *args[] = {"--mute", "+test-clip", "blue", "duration=5", NULL};
  gchar *dot_dir = g_dir_make_tmp ("launcher-dots-XXXXXX", NULL);
  Terminal term;

  spawn_on_terminal (&term, args, dot_dir);
  fail_unless (read_until (&term.child, "Press 'k' to see a list of keyboard shortcuts.", 0), "%s",
      term.child.out->str);
  fail_unless (read_until (&term.child, "Timeline:", 0), "%s", term.child.out->str);
  fail_unless (wait_for_dot_file (dot_dir, "vok-launch.PAUSED_PLAYING.dot"));

  expect_after_key (&term, "k", "\t0        : seek to beginning");
  type_key (&term, " ");
  fail_unless (wait_for_dot_file (dot_dir, "vok-launch.PLAYING_PAUSED.dot"), "space did not pause");
  expect_rate_after_key (&term, dot_dir, "+", 1.1);
  expect_rate_after_key (&term, dot_dir, "-", 1.0);
  /* From 0 in a 5 s timeline, steps of a second reach 5, which is still
   * sought; the help shows the launcher still runs after them. */
  expect_seek_after_key (&term, dot_dir, "0", "seek to +0:00:00.000000000 at rate 1.00, trick mode 0");
  for (gint i = 1; i <= 5; i++) {
    gchar *seek = g_strdup_printf ("seek to +0:00:0%d.000000000", i);
    expect_seek_after_key (&term, dot_dir, "\033[C", seek);
    g_free (seek);
  }
  fail_if (strstr (term.child.out->str, "Reached end of self list."), "%s", term.child.out->str);
  expect_after_key (&term, "\033[C", "Reached end of self list.");
  expect_no_warning (&term);
  finish_terminal (&term, 0);
  remove_dir (dot_dir);
}
GST_END_TEST;

/* Rate steps while paused: a tenth up to 2, then halves up to 4, then
 * whole steps, and down again the same way; rounded to tenths, nineteen "-" from 1.9 land
 * on 0 exactly, which is refused, and "+" goes on from 0.1.  Q quits. */
GST_START_TEST (test_rate_steps_on_a_terminal)
{
  static const struct {
    const gchar *key;
    gdouble rate;
  } steps[] = {
      {"+", 1.1},
      {"+", 1.2},
      {"+", 1.3},
      {"+", 1.4},
      {"+", 1.5},
      {"+", 1.6},
      {"+", 1.7},
      {"+", 1.8},
      {"+", 1.9},
      {"+", 2.0},
      {"+", 2.5},
      {"+", 3.0},
      {"+", 3.5},
      {"+", 4.0},
      {"+", 5.0},
      {"-", 4.0},
      {"-", 3.5},
      {"-", 3.0},
      {"-", 2.5},
      {"-", 2.0},
      {"-", 1.9},
  };
  gchar *dot_dir = g_dir_make_tmp ("launcher-dots-XXXXXX", NULL);
  Terminal term;

  spawn_on_terminal (&term, PLAYBACK, dot_dir);
  fail_unless (wait_for_dot_file (dot_dir, "vok-launch.PAUSED_PLAYING.dot"));
  type_key (&term, " ");
  fail_unless (wait_for_dot_file (dot_dir, "vok-launch.PLAYING_PAUSED.dot"), "space did not pause");
  for (const auto &step : steps)
    expect_rate_after_key (&term, dot_dir, step.key, step.rate);
  for (gint tenths = 18; tenths >= 1; tenths--)
    expect_rate_after_key (&term, dot_dir, "-", tenths / 10.0);
  expect_no_warning (&term);
  expect_after_key (&term, "-", "Could not change playback rate to 0.00.");
  expect_after_key (&term, "+", "Playback rate: 0.20 ");
  type_key (&term, "Q");
  finish_terminal (&term, 0);
  remove_dir (dot_dir);
}
GST_END_TEST;

/* What 't' answers from normal playback on: the named modes, the unknown
 * mode 5 (an instant rate change alone, refused by the engine, so a
 * flushing seek), then normal playback again.  Every press seeks. */
static const gchar *const trick_mode_answers[] = {
    "Rate: 1.00 (trick mode: default) ",
    "Rate: 1.00 (trick mode: default, no audio) ",
    "Rate: 1.00 (trick mode: key frames only) ",
    "Rate: 1.00 (trick mode: key frames only, no audio) ",
    "Rate: 1.00 (unknown trick mode) ",
    "Rate: 1.00 (normal playback, trick modes disabled) ",
};

/* The trick modes in turn while paused ('T' as 't'), each a seek that
 * prerolls again; Q quits. */
GST_START_TEST (test_trick_modes_on_a_terminal)
{
  gchar *dot_dir = g_dir_make_tmp ("launcher-dots-XXXXXX", NULL);
  Terminal term;

  spawn_on_terminal (&term, PLAYBACK, dot_dir);
  fail_unless (wait_for_dot_file (dot_dir, "vok-launch.PAUSED_PLAYING.dot"));
  type_key (&term, " ");
  fail_unless (wait_for_dot_file (dot_dir, "vok-launch.PLAYING_PAUSED.dot"), "space did not pause");
  for (guint i = 0; i < G_N_ELEMENTS (trick_mode_answers); i++)
    expect_seek_after_key (&term, dot_dir, i == 0 ? "T" : "t", trick_mode_answers[i]);
  fail_unless (strstr (term.child.out->str, "at rate 1.00, trick mode 5"), "%s", term.child.out->str);
  type_key (&term, "Q");
  finish_terminal (&term, 0);
  remove_dir (dot_dir);
}
GST_END_TEST;

/* Keys while playing, across a cut and a crossfade, each as soon as the
 * one before was answered: trick modes, rate steps within a trick mode,
 * back to the beginning and seeks either way.  None is refused, and 'q'
 * right after them ends the run with 0. */
GST_START_TEST (test_trick_modes_while_playing)
{
  static const struct {
    const gchar *key, *answer;
  } keys[] = {
      {"+", "Playback rate: 1.10 "},
      {"t", "Rate: 1.10 (trick mode: default) "},
      {"+", "Playback rate: 1.20 "},
      {"-", "Playback rate: 1.10 "},
      {"0", "seek to +0:00:00.000000000 at rate 1.10, trick mode 1"},
      {"\033[C", "at rate 1.10, trick mode 1"},
      {"\033[D", "at rate 1.10, trick mode 1"},
      {"t", "Rate: 1.10 (trick mode: default, no audio) "},
      {"t", "Rate: 1.10 (trick mode: key frames only) "},
      {"-", "Playback rate: 1.00 "},
      {"t", "Rate: 1.00 (trick mode: key frames only, no audio) "},
      {"t", "Rate: 1.00 (unknown trick mode) "},
      {"+", "Playback rate: 1.10 "},
  };
  const gchar *args[] = {"--mute", "+test-clip", "blue", "duration=2", "+test-clip", "red", "duration=2", "+transition",
      "crossfade", "+test-clip", "green", "duration=60", NULL};
  gchar *dot_dir = g_dir_make_tmp ("launcher-dots-XXXXXX", NULL);
  Terminal term;

  spawn_on_terminal (&term, args, dot_dir);
  fail_unless (wait_for_dot_file (dot_dir, "vok-launch.PAUSED_PLAYING.dot"));
  for (const gchar *answer : trick_mode_answers)
    expect_after_key (&term, "t", answer);
  for (const auto &k : keys)
    expect_after_key (&term, k.key, k.answer);
  fail_if (strstr (term.child.out->str, "Could not"), "%s", term.child.out->str);
  expect_no_warning (&term);
  type_key (&term, "q");
  finish_terminal (&term, 0);
  remove_dir (dot_dir);
}
GST_END_TEST;

/* A fatal condition on a terminal: the message, exit status 1, and the
 * terminal as it was. */
GST_START_TEST (test_fatal_error_restores_terminal)
{
  const gchar *args[] = {"--set-scenario", "seek_forward", NULL};
  Terminal term;

  spawn_on_terminal (&term, args, NULL);
  fail_unless (read_until (&term.child, "Could not activate scenario seek_forward", 0), "%s", term.child.out->str);
  finish_terminal (&term, 1);
}
GST_END_TEST;

/* The colour mid-picture of a decoded file at given times. */
typedef struct {
  GstClockTime time;
  guint8 rgb[3];
  gboolean seen;
} Probe;

typedef struct {
  Probe *probes;
  guint n;
} Probes;

static const gint PROBE_SIZE = 16;

static void
probe_frame (GstElement *sink, GstBuffer *buffer, GstPad *pad, gpointer user_data)
{
  Probes *probes = (Probes *) user_data;
  GstClockTime start = GST_BUFFER_PTS (buffer), end = start + GST_BUFFER_DURATION (buffer);
  GstMapInfo map;

  if (!gst_buffer_map (buffer, &map, GST_MAP_READ))
    return;
  /* RGB rows of PROBE_SIZE pixels are 4-byte aligned already. */
  const guint8 *middle = map.data + (PROBE_SIZE / 2) * PROBE_SIZE * 3 + (PROBE_SIZE / 2) * 3;
  for (guint i = 0; i < probes->n; i++) {
    Probe *p = &probes->probes[i];
    if (!p->seen && p->time >= start && p->time < end) {
      memcpy (p->rgb, middle, 3);
      p->seen = TRUE;
    }
  }
  gst_buffer_unmap (buffer, &map);
}

static void
decode_frames (const gchar *path, Probes *probes)
{
  gchar *description =
      g_strdup_printf ("filesrc location=\"%s\" ! decodebin ! videoconvert ! videoscale ! "
                       "video/x-raw,format=RGB,width=%d,height=%d ! fakesink name=sink signal-handoffs=true sync=false",
          path, PROBE_SIZE, PROBE_SIZE);
  GError *error = NULL;
  GstElement *pipeline = gst_parse_launch (description, &error);
  fail_unless (pipeline != NULL, "%s", error ? error->message : "");
  g_free (description);

  GstElement *sink = gst_bin_get_by_name (GST_BIN (pipeline), "sink");
  g_signal_connect (sink, "handoff", G_CALLBACK (probe_frame), probes);
  gst_object_unref (sink);
  fail_if (gst_element_set_state (pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE);
  GstBus *bus = gst_element_get_bus (pipeline);
  GstMessage *message = gst_bus_timed_pop_filtered (bus, GST_CLOCK_TIME_NONE,
      (GstMessageType) (GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
  fail_unless (GST_MESSAGE_TYPE (message) == GST_MESSAGE_EOS, "decoding %s failed", path);
  gst_message_unref (message);
  gst_object_unref (bus);
  gst_element_set_state (pipeline, GST_STATE_NULL);
  gst_object_unref (pipeline);
}

static guint
count_occurrences (const gchar *text, const gchar *part)
{
  guint n = 0;
  for (const gchar *at = strstr (text, part); at; at = strstr (at + 1, part))
    n++;
  return n;
}

static const gchar *MIXING_DISABLED = "**Mixing is disabled for smart rendering to work**\n";

/* Tracks without mixing, asked for in each way: the note about smart
 * rendering comes once, and only when --smart-rendering alone turned the
 * mixing off.  A red clip, a crossfade into a blue clip that plays from
 * its own third second, over a green clip in the layer below: the file is
 * red, then the transition's blend, then blue, each stack in its place. */
GST_START_TEST (test_render_without_mixing)
{
  static const struct {
    const gchar *options[3];
    guint notes;
  } cases[] = {
      {{"--disable-mixing", NULL}, 0},
      {{"--smart-rendering", NULL}, 1},
      {{"--smart-rendering", "--disable-mixing", NULL}, 0},
  };
  gchar *path = g_build_filename (g_get_tmp_dir (), "launcher-unmixed.ogg", NULL);

  for (const auto &c : cases) {
    const gchar *args[24] = {"-o", path, NULL};
    guint n = 2;
    for (const gchar *const *o = c.options; *o; o++)
      args[n++] = *o;
    for (const gchar *word : {"+test-clip", "red", "duration=2", "+transition", "crossfade", "+test-clip", "blue",
             "duration=2", "inpoint=3", "+test-clip", "green", "duration=3", "layer=1"})
      args[n++] = word;

    Run run = run_launcher (args, NULL);
    fail_unless (run.status == 0 && strstr (run.out, "\nDone\n"), "the render with %s failed:\n%s", c.options[0],
        run.out);
    fail_unless_equals_int (count_occurrences (run.out, MIXING_DISABLED), c.notes);
    GstDiscovererInfo *info = discover (path);
    fail_unless_equals_uint64 (gst_discoverer_info_get_duration (info) / (GST_SECOND / 100), 300);
    g_object_unref (info);

    Probe probe[] = {{GST_SECOND / 2}, {3 * GST_SECOND / 2}, {5 * GST_SECOND / 2}};
    Probes probes = {probe, G_N_ELEMENTS (probe)};
    decode_frames (path, &probes);
    for (const Probe &p : probe)
      fail_unless (p.seen, "no frame at %" GST_TIME_FORMAT, GST_TIME_ARGS (p.time));
    fail_unless (probe[0].rgb[0] > 200 && probe[0].rgb[1] < 50 && probe[0].rgb[2] < 50, "not red at first");
    fail_unless (probe[1].rgb[0] > 80 && probe[1].rgb[2] > 80 && probe[1].rgb[1] < 50,
        "not blended in the transition: %u/%u/%u", probe[1].rgb[0], probe[1].rgb[1], probe[1].rgb[2]);
    fail_unless (probe[2].rgb[0] < 50 && probe[2].rgb[1] < 50 && probe[2].rgb[2] > 200, "not blue at last");
    g_free (run.out);
    g_unlink (path);
  }
  g_free (path);
}
GST_END_TEST;

/* Without a mixer to do it, clips of another size, frame rate and sample
 * format still reach the output as the restriction caps ask. */
GST_START_TEST (test_render_without_mixing_converts)
{
  gchar *path = g_build_filename (g_get_tmp_dir (), "launcher-unmixed.mkv", NULL);
  gchar *media = g_build_filename (VOK_TEST_MEDIA_DIR, "audio_video.ogg", NULL);
  gchar *uri = gst_filename_to_uri (media, NULL);
  const gchar *args[] = {"--disable-mixing", "--video-caps", "video/x-raw,width=640,height=480,framerate=25/1", "-o",
      path, "-f", "video/x-matroska:video/x-theora:audio/x-vorbis", "+test-clip", "red", "duration=1", "+clip", uri,
      NULL};

  Run run = run_launcher (args, NULL);
  fail_unless (run.status == 0, "the render failed:\n%s", run.out);
  GstDiscovererInfo *info = discover (path);
  fail_unless_equals_uint64 (gst_discoverer_info_get_duration (info) / (GST_SECOND / 100), 200);
  GList *video = gst_discoverer_info_get_video_streams (info);
  fail_unless (video != NULL);
  GstDiscovererVideoInfo *v = GST_DISCOVERER_VIDEO_INFO (video->data);
  fail_unless_equals_int (gst_discoverer_video_info_get_width (v), 640);
  fail_unless_equals_int (gst_discoverer_video_info_get_height (v), 480);
  fail_unless_equals_int (gst_discoverer_video_info_get_framerate_num (v), 25);
  gst_discoverer_stream_info_list_free (video);
  fail_unless_equals_int (count_streams (gst_discoverer_info_get_audio_streams (info)), 1);
  g_object_unref (info);
  g_free (run.out);
  g_unlink (path);
  g_free (path);
  g_free (uri);
  g_free (media);
}
GST_END_TEST;

/* A saved project plays as a clip of another timeline, and saving that
 * timeline with --embed-nesteds goes well. */
GST_START_TEST (test_project_as_clip)
{
  gchar *inner = g_build_filename (g_get_tmp_dir (), "launcher-inner.xvok", NULL);
  gchar *outer = g_build_filename (g_get_tmp_dir (), "launcher-outer.xvok", NULL);
  gchar *path = g_build_filename (g_get_tmp_dir (), "launcher-nested.ogg", NULL);
  gchar *inner_uri = gst_filename_to_uri (inner, NULL);
  const gchar *save[] = {"--save-only", inner, "+test-clip", "red", "duration=2", NULL};
  const gchar *render[] = {"--track-types", "video", "-o", path, "+clip", inner_uri, "+test-clip", "blue", "duration=1",
      NULL};
  const gchar *embed[] = {"--embed-nesteds", "--save-only", outer, "+clip", inner_uri, NULL};

  for (const gchar *const *args : {save, render, embed}) {
    Run run = run_launcher (args, NULL);
    fail_unless (run.status == 0, "'%s' failed:\n%s", args[0], run.out);
    fail_if (first_warning (run.out), "%s", run.out);
    g_free (run.out);
  }
  GstDiscovererInfo *info = discover (path);
  fail_unless_equals_uint64 (gst_discoverer_info_get_duration (info) / (GST_SECOND / 100), 300);
  g_object_unref (info);
  Probe probe[] = {{GST_SECOND}, {5 * GST_SECOND / 2}};
  Probes probes = {probe, G_N_ELEMENTS (probe)};
  decode_frames (path, &probes);
  fail_unless (probe[0].seen && probe[0].rgb[0] > 200 && probe[0].rgb[2] < 50, "the project's red is not shown");
  fail_unless (probe[1].seen && probe[1].rgb[2] > 200 && probe[1].rgb[0] < 50, "the clip after it is not blue");
  fail_unless (g_file_test (outer, G_FILE_TEST_EXISTS));

  for (gchar *file : {inner, outer, path}) {
    g_unlink (file);
    g_free (file);
  }
  g_free (inner_uri);
}
GST_END_TEST;

/* The test media's 44.1 kHz sound, mixed into a render to Opus, which
 * takes 48 kHz only: the mixer resamples it. */
GST_START_TEST (test_render_media_at_another_rate)
{
  gchar *path = g_build_filename (g_get_tmp_dir (), "launcher-resampled.ogg", NULL);
  gchar *media = g_build_filename (VOK_TEST_MEDIA_DIR, "audio_video.ogg", NULL);
  gchar *uri = gst_filename_to_uri (media, NULL);
  const gchar *args[] = {"-o", path, "+test-clip", "red", "duration=1", "+clip", uri, NULL};

  Run run = run_launcher (args, NULL);
  fail_unless (run.status == 0, "the render failed:\n%s", run.out);
  GstDiscovererInfo *info = discover (path);
  fail_unless_equals_uint64 (gst_discoverer_info_get_duration (info) / (GST_SECOND / 100), 200);
  GList *audio = gst_discoverer_info_get_audio_streams (info);
  fail_unless (audio != NULL);
  fail_unless_equals_int (gst_discoverer_audio_info_get_sample_rate (GST_DISCOVERER_AUDIO_INFO (audio->data)), 48000);
  gst_discoverer_stream_info_list_free (audio);
  g_object_unref (info);
  g_free (run.out);
  g_unlink (path);
  g_free (path);
  g_free (uri);
  g_free (media);
}
GST_END_TEST;

/* Smart rendering chooses the input file's own format: the test media's
 * Vorbis, where the extension alone would give Opus. */
GST_START_TEST (test_smart_rendering_profile)
{
  gchar *path = g_build_filename (g_get_tmp_dir (), "launcher-smart.ogg", NULL);
  gchar *media = g_build_filename (VOK_TEST_MEDIA_DIR, "audio_video.ogg", NULL);
  gchar *uri = gst_filename_to_uri (media, NULL);
  const gchar *args[] = {"--smart-rendering", "-o", path, "+clip", uri, "+test-clip", "red", "duration=1", NULL};

  Run run = run_launcher (args, NULL);
  fail_unless (run.status == 0, "the render failed:\n%s", run.out);
  fail_unless (strstr (run.out, "  -> Profile: (selected from input files format for efficient smart rendering\n"),
      "%s", run.out);
  fail_unless_equals_int (count_occurrences (run.out, MIXING_DISABLED), 1);
  GstDiscovererInfo *info = discover (path);
  fail_unless_equals_uint64 (gst_discoverer_info_get_duration (info) / (GST_SECOND / 100), 200);
  GList *audio = gst_discoverer_info_get_audio_streams (info);
  fail_unless (audio != NULL);
  GstCaps *caps = gst_discoverer_stream_info_get_caps (GST_DISCOVERER_STREAM_INFO (audio->data));
  fail_unless (gst_structure_has_name (gst_caps_get_structure (caps, 0), "audio/x-vorbis"), "%" GST_PTR_FORMAT, caps);
  gst_caps_unref (caps);
  gst_discoverer_stream_info_list_free (audio);
  g_object_unref (info);
  g_free (run.out);
  g_unlink (path);
  g_free (path);
  g_free (uri);
  g_free (media);
}
GST_END_TEST;

/* Smart rendering turns off x264's B-frame decisions (its other B-frame
 * settings are off by default); a plain render keeps them. */
GST_START_TEST (test_smart_rendering_without_bframes)
{
  gchar *path = g_build_filename (g_get_tmp_dir (), "launcher-smart.mkv", NULL);

  for (bool smart : {true, false}) {
    gchar *dot_dir = g_dir_make_tmp ("launcher-dots-XXXXXX", NULL);
    const gchar *env[] = {"GST_DEBUG_DUMP_DOT_DIR", dot_dir, NULL};
    const gchar *args[] = {"-o", path, "-f", "video/x-matroska:video/x-h264:audio/x-vorbis", "+test-clip", "red",
        "duration=1", smart ? "--smart-rendering" : NULL, NULL};
    Run run = run_launcher (args, env);
    fail_unless (run.status == 0, "the render failed:\n%s", run.out);

    gboolean found = FALSE;
    GDir *d = g_dir_open (dot_dir, 0, NULL);
    for (const gchar *name; d && (name = g_dir_read_name (d));) {
      if (!g_str_has_suffix (name, "PAUSED_PLAYING.dot"))
        continue;
      gchar *file = g_build_filename (dot_dir, name, NULL), *graph = NULL;
      fail_unless (g_file_get_contents (file, &graph, NULL, NULL));
      found = strstr (graph, "x264enc") != NULL;
      fail_unless (found, "no x264enc in the graph");
      fail_unless_equals_int (strstr (graph, "b-adapt=FALSE") != NULL, smart);
      g_free (graph);
      g_free (file);
    }
    if (d)
      g_dir_close (d);
    fail_unless (found, "no graph of the playing pipeline");
    g_free (run.out);
    remove_dir (dot_dir);
    g_unlink (path);
  }
  g_free (path);
}
GST_END_TEST;

static Suite *
launcher_suite (void)
{
  Suite *s = suite_create ("vok-launch");
  TCase *tc = tcase_create ("launcher");

  suite_add_tcase (s, tc);
  tcase_add_test (tc, test_command_lines);
  tcase_add_test (tc, test_render_description_to_ogg);
  tcase_add_test (tc, test_render_video_only);
  tcase_add_test (tc, test_render_with_restriction_caps);
  tcase_add_test (tc, test_save_then_load);
  tcase_add_test (tc, test_render_without_mixing);
  tcase_add_test (tc, test_render_without_mixing_converts);
  tcase_add_test (tc, test_render_media_at_another_rate);
  tcase_add_test (tc, test_smart_rendering_profile);
  tcase_add_test (tc, test_project_as_clip);
  tcase_add_test (tc, test_smart_rendering_without_bframes);
  tcase_add_test (tc, test_interrupt_during_playback);
  tcase_add_test (tc, test_keys_on_a_terminal);
  tcase_add_test (tc, test_rate_steps_on_a_terminal);
  tcase_add_test (tc, test_trick_modes_on_a_terminal);
  tcase_add_test (tc, test_trick_modes_while_playing);
  tcase_add_test (tc, test_fatal_error_restores_terminal);
  return s;
}

GST_CHECK_MAIN (launcher);
