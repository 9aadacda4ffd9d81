/* The metadata text: values of every type survive a write and a read, the
 * text written again is the same text, and malformed texts are refused with
 * a reason rather than read in part. */
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <vok/vok.h>
#include "vok/vok-meta-text-private.h"
#include "test-strings.h"

namespace {

// Lets unique_ptr release structures with gst_structure_free. unique_ptr does not call it for a
// null pointer, so a failed read can be held the same way.
struct StructureDeleter {
  void operator() (GstStructure *structure) const { gst_structure_free (structure); }
};
using Structure = std::unique_ptr<GstStructure, StructureDeleter>;

/* One meta of a round-trip case: how to set it on a structure. */
struct MetaCase {
  const char *name;
  // A plain function pointer is enough because the lambdas in the table capture nothing.
  void (*set) (GstStructure *metas);
};

// Several rows are there to be told apart from one another: a NULL string, an empty string and the
// four letters NULL must each come back as what they were. Others hold characters that the text
// uses as its own separators, or the limits of a number type.
const MetaCase round_trip_cases[] = {
    {"plain string", [] (GstStructure *m) { gst_structure_set (m, "s", G_TYPE_STRING, "blub", NULL); }},
    {"empty string", [] (GstStructure *m) { gst_structure_set (m, "s", G_TYPE_STRING, "", NULL); }},
    {"NULL string", [] (GstStructure *m) { gst_structure_set (m, "s", G_TYPE_STRING, NULL, NULL); }},
    {"tab, quote, semicolon", [] (GstStructure *m) { gst_structure_set (m, "s", G_TYPE_STRING, "ip\tsu\"m;", NULL); }},
    {"separators of the text",
        [] (GstStructure *m) { gst_structure_set (m, "s", G_TYPE_STRING, "a, b=(int)1; c", NULL); }},
    {"backslashes and newline",
        [] (GstStructure *m) { gst_structure_set (m, "s", G_TYPE_STRING, "\\\"\\\\\n", NULL); }},
    {"the word NULL", [] (GstStructure *m) { gst_structure_set (m, "s", G_TYPE_STRING, "NULL", NULL); }},
    {"UTF-8", [] (GstStructure *m) { gst_structure_set (m, "s", G_TYPE_STRING, "d\xc3\xa9j\xc3\xa0 vu", NULL); }},
    {"booleans",
        [] (GstStructure *m) { gst_structure_set (m, "t", G_TYPE_BOOLEAN, TRUE, "f", G_TYPE_BOOLEAN, FALSE, NULL); }},
    {"int limits",
        [] (GstStructure *m) { gst_structure_set (m, "lo", G_TYPE_INT, G_MININT, "hi", G_TYPE_INT, G_MAXINT, NULL); }},
    {"uint limit", [] (GstStructure *m) { gst_structure_set (m, "u", G_TYPE_UINT, G_MAXUINT, NULL); }},
    {"int64 limits",
        [] (GstStructure *m) {
          // gst_structure_set is variadic and reads each value at the width of its type. These
          // constants are already 64 bits wide, so they need no cast.
          gst_structure_set (m, "lo", G_TYPE_INT64, G_MININT64, "hi", G_TYPE_INT64, G_MAXINT64, NULL);
        }},
    {"uint64 limit", [] (GstStructure *m) { gst_structure_set (m, "u", G_TYPE_UINT64, G_MAXUINT64, NULL); }},
    {"float", [] (GstStructure *m) { gst_structure_set (m, "f", G_TYPE_FLOAT, 23.456f, NULL); }},
    {"doubles",
        [] (GstStructure *m) {
          // 0.1 has no exact binary form and 1e-300 needs an exponent, so the writer must put out
          // enough digits for the reader to arrive at the identical double.
          gst_structure_set (m, "a", G_TYPE_DOUBLE, 23.456, "b", G_TYPE_DOUBLE, 0.1, "c", G_TYPE_DOUBLE, 1e-300, NULL);
        }},
    {"date",
        [] (GstStructure *m) {
          GDate *date = g_date_new_dmy (1, G_DATE_JANUARY, 2012);
          // The structure takes a copy of the boxed date, so the original is still ours and is
          // freed right after.
          gst_structure_set (m, "d", G_TYPE_DATE, date, NULL);
          g_date_free (date);
        }},
    {"date-time",
        [] (GstStructure *m) {
          // The first argument is the offset from UTC in hours, so this is 20:33:09 UTC written as
          // local time one hour ahead.
          GstDateTime *date_time = gst_date_time_new (1.0, 1973, 11, 29, 21, 33, 9.0);
          gst_structure_set (m, "dt", GST_TYPE_DATE_TIME, date_time, NULL);
          gst_date_time_unref (date_time);
        }},
    {"keys of every allowed character",
        [] (GstStructure *m) { gst_structure_set (m, "a-b_c+d/e:f.g", G_TYPE_INT, 1, "9lives", G_TYPE_INT, 9, NULL); }},
};

class MetasRoundTrip : public ::testing::TestWithParam<MetaCase> {};

// Both comparisons are needed. Equal structures alone would not show that writing is stable, and
// equal texts alone would not notice a writer that drops the same detail both times.
TEST_P (MetasRoundTrip, ReadsBackEqualValuesAndTheSameText)
{
  Structure metas (_vok_meta_text_new_metas ());
  GetParam ().set (metas.get ());
  std::string written = take_string (_vok_meta_text_write_metas (metas.get ()));

  GError *error = NULL;
  Structure read (_vok_meta_text_read_metas (written.c_str (), &error));
  // The message is evaluated only if the assertion fails, so error may stay NULL on success. On
  // failure the reader has to have set it.
  ASSERT_TRUE (read) << written << ": " << error->message;
  EXPECT_TRUE (gst_structure_is_equal (metas.get (), read.get ())) << written;
  EXPECT_EQ (take_string (_vok_meta_text_write_metas (read.get ())), written);
}

INSTANTIATE_TEST_SUITE_P (Values, MetasRoundTrip, ::testing::ValuesIn (round_trip_cases),
    [] (const ::testing::TestParamInfo<MetaCase> &info) { return "case" + std::to_string (info.index); });

// NULL is written as an empty set of metas, not as an empty text, which the reader would refuse.
TEST (MetasText, NoStructureWritesEmptyMetas)
{
  std::string written = take_string (_vok_meta_text_write_metas (NULL));

  GError *error = NULL;
  Structure read (_vok_meta_text_read_metas (written.c_str (), &error));
  ASSERT_TRUE (read);
  EXPECT_EQ (gst_structure_n_fields (read.get ()), 0);
}

TEST (MetasText, KeepsTheOrderOfTheKeys)
{
  // The keys are in neither ascending nor descending order, so a reader that sorted them would be
  // caught. NULL is passed where the reason for a failure is not wanted.
  Structure read (_vok_meta_text_read_metas ("metas, z=(int)1, a=(int)2, m=(int)3;", NULL));

  ASSERT_TRUE (read);
  EXPECT_STREQ (gst_structure_nth_field_name (read.get (), 0), "z");
  EXPECT_STREQ (gst_structure_nth_field_name (read.get (), 1), "a");
  EXPECT_STREQ (gst_structure_nth_field_name (read.get (), 2), "m");
}

// Blanks and newlines may surround the metas, and the closing semicolon may be left out, so the
// bare word metas is a complete text.
TEST (MetasText, AcceptsBlanksAroundAndNoFinalSemicolon)
{
  for (const char *text : {"  metas, a=(int)1;  ", "metas, a=(int)1", "\nmetas;\n", "metas"}) {
    Structure read (_vok_meta_text_read_metas (text, NULL));
    EXPECT_TRUE (read) << text;
  }
}

// Each row breaks one thing: the name of the structure, a quote, a type, a value, or what follows
// the end. In the row with ab, the last quote is escaped and so belongs to the string, which never
// closes. The final row is quoted correctly, but its list gives flags as an int where a uint is
// required.
const char *const malformed_metas[] = {
    "",
    "   ",
    ",",
    ";",
    "other, a=(int)1;",
    "marker-list, flags=(uint)0;",
    "metas, a=(string)\"abc",
    "metas, a=(string)\"ab\\\";",
    "metas, a=(uint)x;",
    "metas, a=(int)1 trailing",
    "metas, a=(int)1; junk",
    "metas; metas;",
    "metas, a=(nosuchtype)1;",
    "metas, =(int)1;",
    "metas, a=;",
    "metas, a=(int);",
    "metas, a=(int)1, b",
    "metas, a=(boolean)maybe;",
    "metas, a=(double)1.0.0;",
    "metas, a=(date)2012-13-45;",
    "metas, a=(GstDateTime)yesterday;",
    "metas, a=(VOKMarkerList)unquoted;",
    "metas, a=(VOKMarkerList)\"marker-list\\,\\ flags\\=\\(int\\)1\\;\";",
};

class MalformedMetas : public ::testing::TestWithParam<const char *> {};

TEST_P (MalformedMetas, AreRefusedWithAReason)
{
  GError *error = NULL;
  Structure read (_vok_meta_text_read_metas (GetParam (), &error));

  EXPECT_FALSE (read);
  // An assertion rather than an expectation, because the lines below read from error.
  ASSERT_NE (error, nullptr);
  EXPECT_TRUE (g_error_matches (error, VOK_ERROR, VOK_ERROR_FORMATTER_MALFORMED_INPUT_FILE));
  EXPECT_GT (strlen (error->message), 0u);
  g_error_free (error);
}

// With no naming function given, GoogleTest numbers the cases, which suits texts that could not
// serve as names.
INSTANTIATE_TEST_SUITE_P (Texts, MalformedMetas, ::testing::ValuesIn (malformed_metas));

TEST (MetasText, NoTextIsRefused)
{
  GError *error = NULL;

  // A NULL text is reported with the same error code as a malformed one, so callers have a single
  // failure to handle.
  EXPECT_EQ (_vok_meta_text_read_metas (NULL, &error), nullptr);
  EXPECT_TRUE (g_error_matches (error, VOK_ERROR, VOK_ERROR_FORMATTER_MALFORMED_INPUT_FILE));
  g_error_free (error);
}

/* One marker of a marker list's text. */
struct MarkerCase {
  guint64 position;
  const char *metas; /* a metas text */
};

// Runs the writer in the order it requires: begin with the flags, append the markers one by one,
// then end, which yields the finished text. The markers are written in the order given, so the
// caller has to pass them sorted if the text is to be read back.
std::string
write_marker_list (guint flags, const std::vector<MarkerCase> &markers)
{
  GString *text = _vok_meta_text_begin_marker_list (flags);

  for (const MarkerCase &marker : markers) {
    // Parsed afresh for each marker and freed at the end of the turn, after the append has used
    // it.
    Structure metas (_vok_meta_text_read_metas (marker.metas, NULL));
    _vok_meta_text_append_marker (text, marker.position, metas.get ());
  }
  return take_string (_vok_meta_text_end_marker_list (text));
}

TEST (MarkerListText, ReadsBackFlagsPositionsAndMetas)
{
  // Two markers share position 10, which is allowed, and the last one uses the largest 64-bit
  // value. In the third, \011 is the octal escape for a tab.
  const std::vector<MarkerCase> markers = {
      {0, "metas, str-val=(string)\"test \\\" string\";"},
      {10, "metas;"},
      {10, "metas, lorem=(string)\"ip\\011su\\\"m\\;\", second=(uint)43;"},
      {G_MAXUINT64, "metas, marker-color=(uint)16776960;"},
  };
  std::string text = write_marker_list (1, markers);

  // Starts at 0 while the text carries 1, so the check below proves that the reader wrote it.
  guint flags = 0;
  GError *error = NULL;
  GArray *read = _vok_meta_text_read_marker_list (text.c_str (), &flags, &error);
  ASSERT_NE (read, nullptr) << text << ": " << error->message;
  EXPECT_EQ (flags, 1u);
  // Has to stop the test on a mismatch, since the loop uses the same index for both sequences.
  ASSERT_EQ (read->len, markers.size ());
  for (guint i = 0; i < read->len; i++) {
    const VOKMetaTextMarker &marker = g_array_index (read, VOKMetaTextMarker, i);
    // Read from the same text that went into the writer, so the comparison is on values and does
    // not depend on how they were escaped.
    Structure expected (_vok_meta_text_read_metas (markers[i].metas, NULL));

    EXPECT_EQ (marker.position, markers[i].position);
    EXPECT_TRUE (gst_structure_is_equal (marker.metas, expected.get ())) << i;
  }
  // Releasing the array is the only cleanup here; the metas inside it are borrowed while they are
  // compared.
  g_array_unref (read);
}

TEST (MarkerListText, IsOneQuotedToken)
{
  std::string text = write_marker_list (0, {{5, "metas, a=(string)\"x y\";"}});

  // A single quote character would satisfy both checks below, so the length has to be at least
  // two.
  ASSERT_GE (text.size (), 2u);
  EXPECT_EQ (text.front (), '"');
  EXPECT_EQ (text.back (), '"');
}

TEST (MarkerListText, AnEmptyListHasOnlyItsFlags)
{
  std::string text = write_marker_list (0, {});

  // Starts at 1, the opposite of what the text says, so that a reader which left it alone would
  // fail.
  guint flags = 1;
  GArray *read = _vok_meta_text_read_marker_list (text.c_str (), &flags, NULL);
  ASSERT_NE (read, nullptr);
  EXPECT_EQ (flags, 0u);
  EXPECT_EQ (read->len, 0u);
  g_array_unref (read);
}

/* The run of structures inside the quotes, quoted the way GStreamer quotes. */
std::string
quoted (const char *run)
{
  GValue value = G_VALUE_INIT;

  g_value_init (&value, G_TYPE_STRING);
  g_value_set_string (&value, run);
  // Serialising wraps the run in quotes and puts a backslash before special characters: metas;
  // becomes "metas\;" with its quotes. The result is a separate allocation, so the value can be
  // unset next.
  std::string text = take_string (gst_value_serialize (&value));
  g_value_unset (&value);
  return text;
}

// A valid run is one marker-list with a uint flags and nothing more, followed by pairs of a marker
// and its metas. The marker carries only a guint64 position, and positions may repeat but not go
// down: 9 followed by 3 is refused. Each row departs from that in one way.
const char *const malformed_runs[] = {
    "",
    "metas;",
    "marker-list;",
    "marker-list, flags=(int)1;",
    "marker-list, flags=(uint)1, extra=(int)2;",
    "marker-list, flags=(uint)0; marker;",
    "marker-list, flags=(uint)0; marker, position=(guint64)1;",
    "marker-list, flags=(uint)0; marker, position=(int)1; metas;",
    "marker-list, flags=(uint)0; marker, position=(guint64)1, colour=(uint)2; metas;",
    "marker-list, flags=(uint)0; marker, position=(guint64)1; other;",
    "marker-list, flags=(uint)0; metas;",
    "marker-list, flags=(uint)0; marker, position=(guint64)9; metas; marker, position=(guint64)3; metas;",
    "marker-list, flags=(uint)0; marker, position=(guint64)1; metas; junk",
    "marker-list, flags=(uint)0 marker, position=(guint64)1; metas;",
    "marker-list, flags=(uint)0; marker, position=(guint64)1; metas, a=(string)\"open;",
};

class MalformedMarkerLists : public ::testing::TestWithParam<const char *> {};

TEST_P (MalformedMarkerLists, AreRefusedWithAReason)
{
  guint flags = 0;
  GError *error = NULL;

  // Quoting the run first makes the outer token sound, so the refusal has to come from the run
  // itself. The temporary string lives until the call has returned.
  EXPECT_EQ (_vok_meta_text_read_marker_list (quoted (GetParam ()).c_str (), &flags, &error), nullptr);
  ASSERT_NE (error, nullptr);
  EXPECT_TRUE (g_error_matches (error, VOK_ERROR, VOK_ERROR_FORMATTER_MALFORMED_INPUT_FILE));
  g_error_free (error);
}

INSTANTIATE_TEST_SUITE_P (Runs, MalformedMarkerLists, ::testing::ValuesIn (malformed_runs));

TEST (MarkerListText, MustBeOneWholeQuotedToken)
{
  // Here the quoting is at fault, while most of the runs would be acceptable. The fifth text ends
  // in an escaped quote, which does not close it. The last one hides junk behind an escaped zero
  // byte, where a reader relying on C strings would stop and miss it.
  const char *const texts[] = {
      "marker-list, flags=(uint)0;",
      "\"marker-list, flags=(uint)0;",
      "marker-list, flags=(uint)0;\"",
      "\"",
      "\"\\\"",
      "\"marker-list\\,\\ flags\\=\\(uint\\)0\\;\" \"junk\"",
      "\"marker-list\\,\\ flags\\=\\(uint\\)0\\;\\000\\ junk\"",
  };

  for (const char *text : texts) {
    guint flags = 0;
    // A fresh NULL for each text, as GLib requires before a call that may set an error.
    GError *error = NULL;

    EXPECT_EQ (_vok_meta_text_read_marker_list (text, &flags, &error), nullptr) << text;
    EXPECT_TRUE (g_error_matches (error, VOK_ERROR, VOK_ERROR_FORMATTER_MALFORMED_INPUT_FILE)) << text;
    g_clear_error (&error);
  }
}

// Stricter than for metas, where a shorter text can be whole. Here the closing quote is the last
// byte, so each cut loses it, and the quotes further in are escaped and cannot take its place.
TEST (MarkerListText, EveryTruncationIsRefused)
{
  std::string text = write_marker_list (1,
      {
          {0, "metas, str-val=(string)\"test \\\" string\";"},
          {10, "metas, lorem=(string)\"ip\\011su\\\"m\\;\", second=(uint)43;"},
      });

  for (size_t length = 0; length < text.size (); length++) {
    std::string truncated = text.substr (0, length);
    guint flags = 0;
    GError *error = NULL;

    EXPECT_EQ (_vok_meta_text_read_marker_list (truncated.c_str (), &flags, &error), nullptr) << truncated;
    EXPECT_NE (error, nullptr) << truncated;
    g_clear_error (&error);
  }
}

} // namespace
