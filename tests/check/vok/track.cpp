/* Track restriction caps: an update merges each of its structures into the
 * track's structure at the same place and appends the ones beyond. */
#include "test-utils.h"

// Parses the string into caps of its own and drops them again, so the caller keeps its reference
// to caps. The strict comparison wants the same structures in the same order, which lets the tests
// tell a merged structure from an appended one.
static gboolean
compare_caps_from_string (GstCaps *caps, const gchar *string)
{
  GstCaps *expected = gst_caps_from_string (string);
  gboolean equal = gst_caps_is_strictly_equal (caps, expected);

  gst_mini_object_unref (GST_MINI_OBJECT (expected));
  return equal;
}

GST_START_TEST (test_update_restriction_caps)
{
  GstCaps *original, *new_caps, *current;

  vok_init ();

  VOKTrack *track = VOK_TRACK (vok_audio_track_new ());
  original = gst_caps_from_string ("audio/x-raw, format=S32LE");
  vok_track_set_restriction_caps (track, original);

  // The format is replaced, S32LE by S16LE, and the width, absent so far, is added to the same
  // structure.
  new_caps = gst_caps_from_string ("audio/x-raw, format=S16LE, width=720");
  vok_track_update_restriction_caps (track, new_caps);
  g_object_get (track, "restriction-caps", &current, NULL);
  fail_unless (compare_caps_from_string (current, "audio/x-raw, format=(string)S16LE, width=(int)720"));
  gst_mini_object_unref (GST_MINI_OBJECT (new_caps));

  // Only the width is given, so the S16LE left by the previous update has to survive.
  new_caps = gst_caps_from_string ("audio/x-raw, width=360");
  vok_track_update_restriction_caps (track, new_caps);
  // g_object_get hands out a new reference each time, so the old one is dropped before current is
  // overwritten.
  gst_mini_object_unref (GST_MINI_OBJECT (current));
  g_object_get (track, "restriction-caps", &current, NULL);
  fail_unless (compare_caps_from_string (current, "audio/x-raw, format=(string)S16LE, width=(int)360"));

  // The caps take ownership of the new structure. The first structure repeats width 360 and
  // changes nothing; the second has no counterpart in the track yet and is appended.
  gst_caps_append_structure (new_caps, gst_structure_new_from_string ("audio/x-raw, format=S16LE"));
  vok_track_update_restriction_caps (track, new_caps);
  gst_mini_object_unref (GST_MINI_OBJECT (current));
  g_object_get (track, "restriction-caps", &current, NULL);
  fail_unless (compare_caps_from_string (current,
      "audio/x-raw, format=(string)S16LE, width=(int)360; audio/x-raw, format=S16LE"));
  gst_mini_object_unref (GST_MINI_OBJECT (new_caps));

  // Both places exist now, so the count stays at two: width 360 becomes 240 beside the kept S16LE,
  // and the second format goes from S16LE to S32LE.
  new_caps = gst_caps_from_string ("audio/x-raw, width=240; audio/x-raw, format=S32LE");
  vok_track_update_restriction_caps (track, new_caps);
  gst_mini_object_unref (GST_MINI_OBJECT (current));
  g_object_get (track, "restriction-caps", &current, NULL);
  fail_unless (compare_caps_from_string (current,
      "audio/x-raw, format=(string)S16LE, width=(int)240; audio/x-raw, format=S32LE"));

  gst_mini_object_unref (GST_MINI_OBJECT (new_caps));
  gst_mini_object_unref (GST_MINI_OBJECT (original));
  gst_mini_object_unref (GST_MINI_OBJECT (current));
  // The track joined no timeline that could own it. Sinking turns its floating reference into an
  // owned one, which the unref then releases.
  gst_object_unref (gst_object_ref_sink (track));

  vok_deinit ();
}
GST_END_TEST;

int
main (int argc, char **argv)
{
  gst_check_init (&argc, &argv);

  Suite *s = suite_create ("vok-track");
  TCase *tc_chain = tcase_create ("track");

  suite_add_tcase (s, tc_chain);
  tcase_add_test (tc_chain, test_update_restriction_caps);

  return gst_check_run_suite (s, "vok", "tests/check/vok/track");
}
