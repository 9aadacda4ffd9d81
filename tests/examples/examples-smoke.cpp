/* Runs each example program as a user would, under fake sinks, and checks
 * its exit status and what it prints. */
#include <gtest/gtest.h>

#include <glib.h>
#include <glib/gstdio.h>

#include <string>
#include <vector>

namespace {

// What one child process leaves behind. A normal exit fills status and leaves signal 0; death by
// signal fills signal and leaves status -1. If the program could not be started both keep these
// defaults, so a test that expects status 0 or a nonzero signal fails as well.
struct Outcome {
  int status = -1; /* exit status, or -1 when a signal ended it */
  int signal = 0;  /* the signal that ended it, or 0 */
  std::string out, err;
};

// ADD_FAILURE marks the test as failed but does not stop it, so the caller goes on with an empty
// string in place of the missing value.
std::string
env_or_die (const char *name)
{
  const char *value = g_getenv (name);
  if (!value) {
    ADD_FAILURE () << name << " is not set";
    return "";
  }
  return value;
}

// Joins @name to the media directory without looking at the disk, so it also serves for names that
// are patterns. The GLib string is copied so that it can be freed here.
std::string
media (const char *name)
{
  gchar *path = g_build_filename (env_or_die ("VOK_TEST_MEDIA_DIR").c_str (), name, NULL);
  std::string result = path;
  g_free (path);
  return result;
}

// The media directory has to be an absolute path, because g_filename_to_uri accepts no relative
// one.
std::string
media_uri (const char *name)
{
  gchar *uri = g_filename_to_uri (media (name).c_str (), NULL, NULL);
  std::string result = uri;
  g_free (uri);
  return result;
}

/* Runs example @name with @args in @cwd (a scratch directory when empty),
 * optionally with extra environment entries. */
Outcome
run_example (const std::string &name, const std::vector<std::string> &args, const std::string &cwd = "",
    const std::vector<std::string> &extra_env = {})
{
  std::string program = env_or_die ("VOK_EXAMPLES_DIR") + "/" + name;
  // The pointers borrow the text of program and @args, which both outlive the spawn. The casts
  // only satisfy the GLib signature, and the null entry pushed last ends the list.
  std::vector<gchar *> argv;
  argv.push_back ((gchar *) program.c_str ());
  for (auto &a : args)
    argv.push_back ((gchar *) a.c_str ());
  argv.push_back (nullptr);

  // This is a copy of the environment, so the test process keeps its own unchanged.
  // g_environ_setenv may move the array, which is why its result is assigned back each time.
  gchar **envp = g_get_environ ();
  /* No window and no sound card: the fake sinks win the automatic choice. */
  envp = g_environ_setenv (envp, "GST_PLUGIN_FEATURE_RANK", "fakevideosink:MAX,fakeaudiosink:MAX", TRUE);
  // Splits at the first '=', so "GST_DEBUG=default:6" sets GST_DEBUG to "default:6". Each entry
  // needs an '='. These come last and replace inherited values of the same name.
  for (auto &e : extra_env) {
    auto eq = e.find ('=');
    envp = g_environ_setenv (envp, e.substr (0, eq).c_str (), e.substr (eq + 1).c_str (), TRUE);
  }

  Outcome run;
  gchar *out = nullptr, *err = nullptr;
  gint wait_status = 0;
  GError *error = nullptr;
  // Blocks until the program ends, collecting both output streams. G_SPAWN_DEFAULT does no PATH
  // search, so the program is given with its directory.
  gboolean spawned = g_spawn_sync (cwd.empty () ? g_get_tmp_dir () : cwd.c_str (), argv.data (), envp, G_SPAWN_DEFAULT,
      nullptr, nullptr, &out, &err, &wait_status, &error);
  g_strfreev (envp);
  EXPECT_TRUE (spawned) << (error ? error->message : "");
  g_clear_error (&error);
  if (!spawned)
    return run;
  run.out = out ? out : "";
  run.err = err ? err : "";
  g_free (out);
  g_free (err);
  // The wait status packs exit code and signal together and must be decoded: on Linux an exit with
  // 1 arrives as 256.
  if (WIFEXITED (wait_status))
    run.status = WEXITSTATUS (wait_status);
  else if (WIFSIGNALED (wait_status))
    run.signal = WTERMSIG (wait_status);
  return run;
}

bool
contains (const std::string &text, const std::string &part)
{
  return text.find (part) != std::string::npos;
}

/* A run that worked logged no GLib or GStreamer warning or critical. */
void
expect_clean (const Outcome &run)
{
  // Matches GLib's default log format, in which the log domain comes before the dash, as in
  // "GStreamer-CRITICAL **". The whole error output is shown on failure.
  EXPECT_FALSE (contains (run.err, "-CRITICAL **") || contains (run.err, "-WARNING **")) << run.err;
}

/* Option handling is the same in every example that parses options: help
 * text with status 0, a malformed option value with status 1. */
struct OptionCase {
  const char *example;
  std::vector<std::string> help_args; /* arguments that give the help */
  const char *help_line;              /* a line the help must hold */
  std::vector<std::string> bad_args;  /* arguments that fail to parse */
};

// Holds no state; it only carries the table row to the test body.
class ExampleOptions : public ::testing::TestWithParam<OptionCase> {};

// Runs the program twice for each row. The parse error is looked for on standard output, not on
// standard error.
TEST_P (ExampleOptions, HelpAndBadOptions)
{
  const OptionCase &c = GetParam ();

  Outcome help = run_example (c.example, c.help_args);
  EXPECT_EQ (help.status, 0) << help.err;
  EXPECT_TRUE (contains (help.out, c.help_line)) << help.out;

  Outcome bad = run_example (c.example, c.bad_args);
  EXPECT_EQ (bad.status, 1) << bad.err;
  EXPECT_TRUE (contains (bad.out, "Error initializing")) << bad.out;
}

// Empty help arguments mean that the bare program prints its help; overlays and textclip are given
// one stray word instead. The bad values are words such as "abc" for --duration.
INSTANTIATE_TEST_SUITE_P (Examples, ExampleOptions,
    ::testing::Values (OptionCase{"transition", {}, "- transition between two media files", {"--duration=abc"}},
        OptionCase{"overlays", {"stray"}, "- file segment playback with text overlay", {"--xpos=left"}},
        OptionCase{"textclip", {"stray"}, "duration of transition", {"--duration=x"}},
        OptionCase{"playfile", {}, "- Plays an video file with sound (origin/muted/replaced)", {"--inpoint=soon", "f"}},
        OptionCase{"imagesequence", {}, "- Plays an image sequence", {"--duration=long"}}));

TEST (Transition, PlaysTwoClipsWithACrossfade)
{
  std::string file = media ("audio_video.ogg");
  Outcome run = run_example ("transition", {file, "0", "1", file, "0", "1", "-d", "0.5", "-t", "crossfade"});

  EXPECT_EQ (run.status, 0) << run.err;
  expect_clean (run);
  // With 1 given for the first clip and 0.5 for the transition, the start is expected at 1 - 0.5 =
  // 0.5 seconds.
  EXPECT_TRUE (
      contains (run.out, "creating transition at 0:00:00.500000000 of 0.500000 duration (0:00:00.500000000)\n"))
      << run.out;
  /* One report for each clip and one for the transition. */
  size_t reports = 0;
  // Going on from one past the last match finds the next one, and find returns npos once none is
  // left.
  for (size_t at = run.out.find ("ruzobject for "); at != std::string::npos;
       at = run.out.find ("ruzobject for ", at + 1))
    reports++;
  EXPECT_EQ (reports, 3u) << run.out;
}

TEST (Transition, UnknownKindAborts)
{
  std::string file = media ("audio_video.ogg");
  Outcome run = run_example ("transition", {file, "0", "1", file, "0", "1", "-d", "0.5", "-t", "no-such-wipe"});

  // Any signal will do, since a fatal GLib error can end a process by a breakpoint trap or by
  // abort().
  EXPECT_NE (run.signal, 0) << "status " << run.status << ": " << run.err;
  EXPECT_TRUE (contains (run.err, "invalid transition type no-such-wipe")) << run.err;
}

TEST (Overlays, PlaysWithText)
{
  // The -c value is 0xFFFF0000, above the signed 32-bit range, so the option must be parsed as
  // something wider or unsigned.
  Outcome run = run_example ("overlays",
      {"-p", media ("audio_video.ogg"), "-d", "1", "-t", "Hello", "-c", "4294901760"});
  EXPECT_EQ (run.status, 0) << run.err;
  expect_clean (run);
}

TEST (Overlays, NoPathAborts)
{
  Outcome run = run_example ("overlays", {"-t", "Hello"});
  EXPECT_NE (run.signal, 0) << "status " << run.status;
  EXPECT_TRUE (contains (run.err, "Must specify --path=/path/to/media/file option")) << run.err;
}

TEST (Thumbnails, GrabsWhilePlayingAndLeavesNothing)
{
  gchar *scratch = g_dir_make_tmp ("thumbnails-XXXXXX", NULL);
  ASSERT_NE (scratch, nullptr);

  // Runs in a directory of its own, so that a file found there afterwards can only come from this
  // run.
  Outcome run = run_example ("thumbnails", {}, scratch);
  EXPECT_EQ (run.status, 0) << run.err;
  expect_clean (run);
  EXPECT_TRUE (contains (run.out, "thumbnailing every 1 seconds\n")) << run.out;
  EXPECT_TRUE (contains (run.out, "Done\n")) << run.out;

  gchar *left = g_build_filename (scratch, "test_thumbnail.jpg", NULL);
  EXPECT_FALSE (g_file_test (left, G_FILE_TEST_EXISTS));
  g_free (left);
  // Removes only an empty directory, so it must follow the check and succeeds only if the example
  // left nothing.
  g_rmdir (scratch);
  g_free (scratch);
}

TEST (TextClip, PlaysSilently)
{
  Outcome run = run_example ("textclip", {"-p", media ("audio_video.ogg"), "-d", "1", "-t", "caption"});
  EXPECT_EQ (run.status, 0) << run.err;
  expect_clean (run);
  EXPECT_EQ (run.out, "");
}

TEST (PlayFile, PlaysAPartMuted)
{
  Outcome run = run_example ("playfile", {media ("audio_video.ogg"), "-d", "1", "-m"});
  EXPECT_EQ (run.status, 0) << run.err;
  expect_clean (run);
  EXPECT_EQ (run.out, "");
}

TEST (PlayOneClip, PlaysAndRefuses)
{
  Outcome usage = run_example ("playoneclip", {});
  EXPECT_EQ (usage.status, 1);
  EXPECT_EQ (usage.err, "Usage: playoneclip file:///clip/uri\n");

  /* A plain path is no URI: the library can't use it. */
  std::string path = media ("audio_video.ogg");
  // The message must repeat the argument exactly as it was given.
  Outcome refused = run_example ("playoneclip", {path});
  EXPECT_EQ (refused.status, 1);
  EXPECT_TRUE (contains (refused.err, path + " can not be used, make sure it is a supported media file"))
      << refused.err;

  Outcome played = run_example ("playoneclip", {media_uri ("audio_video.ogg")});
  EXPECT_EQ (played.status, 0) << played.err;
  expect_clean (played);
}

TEST (Assets, LogsTheDiscoveryOnly)
{
  EXPECT_EQ (run_example ("assets", {}).status, 1);
  Outcome two = run_example ("assets", {"a", "b"});
  EXPECT_EQ (two.status, 1);
  // Joining both streams checks in one step that each is empty.
  EXPECT_EQ (two.out + two.err, "");

  // The child inherits the caller's environment, so this silence depends on GST_DEBUG not being
  // set there.
  Outcome quiet = run_example ("assets", {media_uri ("audio_video.ogg")});
  EXPECT_EQ (quiet.status, 0) << quiet.err;
  expect_clean (quiet);
  EXPECT_EQ (quiet.out + quiet.err, "");

  // The empty directory argument is there only to reach the environment list. Without colours no
  // escape codes can split the texts searched for below.
  Outcome logged = run_example ("assets", {media_uri ("audio_video.ogg")}, "",
      {"GST_DEBUG=default:6", "GST_DEBUG_NO_COLOR=1"});
  EXPECT_EQ (logged.status, 0);
  EXPECT_TRUE (contains (logged.err, "Result is 0")) << logged.err;
  EXPECT_TRUE (contains (logged.err, "Info type is VOKUriClipAsset")) << logged.err;
  EXPECT_TRUE (contains (logged.err, "Duration is 0:00:01.000000000")) << logged.err;
}

TEST (ImageSequence, PlaysNumberedFrames)
{
  /* The pattern as the help shows it, its '%' unescaped. */
  std::string pattern = "multifile://" + media ("sequence-%04d.png");
  // Built from media() because media_uri() would escape the '%' as "%25" and spoil the frame
  // pattern.
  Outcome run = run_example ("imagesequence", {"-u", pattern, "-d", "99"});
  EXPECT_EQ (run.status, 0) << run.err;
  expect_clean (run);
  EXPECT_EQ (run.out, "");
}

TEST (VokSrc, PlaysFilesBackToBack)
{
  Outcome usage = run_example ("voksrc", {});
  // An exit status keeps only the low eight bits, so a program that returns -1 is seen as 255.
  EXPECT_EQ (usage.status, 255);
  EXPECT_TRUE (contains (usage.out, "Usage: ")) << usage.out;

  std::string file = media ("audio_video.ogg");
  // One plain path and one URI, so both ways of naming a file are covered.
  Outcome played = run_example ("voksrc", {file, media_uri ("audio_video.ogg")});
  EXPECT_EQ (played.status, 0) << played.err;
  expect_clean (played);
  EXPECT_EQ (played.out, "Done\n");

  // A file that can't be used is only reported: the status stays 0, so the message is the evidence
  // to check.
  Outcome missing = run_example ("voksrc", {file, "/no/such/file.ogg"});
  EXPECT_EQ (missing.status, 0);
  EXPECT_TRUE (contains (missing.err, "Could not create clip for file: /no/such/file.ogg\n")) << missing.err;
}

} // namespace
