/* Hostile metas and marker-list texts, as project files and command lines
 * may hold them: each is refused whole, promptly, without a warning or a
 * critical (fatal here) and without a leak (the valgrind and sanitizer runs),
 * and a container that refused one is left as it was. */
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <vok/vok.h>
#include "test-container.h"
#include "test-strings.h"

namespace {

std::string
repeat (const std::string &piece, int times)
{
  std::string text;

  for (int i = 0; i < times; i++)
    text += piece;
  return text;
}

/* A quoted marker list whose one marker's metas are @metas, quoted as the
 * writer quotes a marker list. */
std::string
list_text (const std::string &metas)
{
  // The header, one marker at position 0 and the metas under test, in the unquoted form that a
  // marker list has inside its quotes.
  std::string run = "marker-list, flags=(uint)0; marker, position=(guint64)0; " + metas;
  GValue value = G_VALUE_INIT;

  g_value_init (&value, G_TYPE_STRING);
  g_value_set_string (&value, run.c_str ());
  // Serialising it as a string adds the quotes and escapes. Without them the semicolons of the
  // inner text would end the structure around it.
  std::string quoted = take_string (gst_value_serialize (&value));
  g_value_unset (&value);
  return quoted;
}

/* @depth marker lists, each the meta "l" of the one marker of the list
 * around it. */
std::string
nested_lists_text (int depth)
{
  // Depth must be at least 1: with 0 no list is made, and the g_object_unref at the end would get
  // NULL and raise a critical.
  Container holder = new_container ();
  VOKMarkerList *inner = NULL;

  // Builds from the inside out: each new list gets one marker, which takes the list made before it
  // as its meta.
  for (int i = 0; i < depth; i++) {
    VOKMarkerList *list = vok_marker_list_new ();
    VOKMarker *marker = vok_marker_list_add (list, i);
    if (inner) {
      vok_meta_container_set_marker_list (VOK_META_CONTAINER (marker), "l", inner);
      // Only the reference held here is dropped; the marker's meta keeps the list alive until the
      // text is written.
      g_object_unref (inner);
    }
    inner = list;
  }
  // The outermost list hangs on the holder itself, so the text holds exactly depth lists.
  vok_meta_container_set_marker_list (holder.get (), "l", inner);
  g_object_unref (inner);
  return take_string (vok_meta_container_metas_to_string (holder.get ()));
}

/* Texts are made when the test runs: they need GStreamer initialised. */
struct HostileCase {
  const char *name;
  // A plain function pointer, so the lambdas in the table cannot capture anything and must return
  // std::string itself, not a literal.
  std::string (*text) (void);
};

// Each text is wrong in its nesting, syntax, type or value. The 5000 levels would cost a parser
// that recurses per level as many stack frames, so they must be refused before that. 4294967297 is
// 2^32 + 1: cut to 32 bits it would become 1, a known flag, so the range has to be checked before
// narrowing.
const HostileCase hostile_cases[] = {
    {"nested untyped brackets", [] { return std::string ("metas, a=" + repeat ("[", 5000) + ";"); }},
    {"nested typed brackets", [] { return std::string ("metas, a=(int)" + repeat ("[", 5000) + ";"); }},
    {"nested lists", [] { return std::string ("metas, a=" + repeat ("{ ", 5000) + ";"); }},
    {"nested arrays", [] { return std::string ("metas, a=(int)" + repeat ("< ", 5000) + ";"); }},
    {"a plain range", [] { return std::string ("metas, a=(int)[ 1, 2 ];"); }},
    {"a list that fails to parse", [] { return std::string ("metas, a=(int){ 1, 2, x };"); }},
    {"an array that fails to parse", [] { return std::string ("metas, a=(string)< \"a\", (int)b >;"); }},
    {"a nested structure", [] { return std::string ("metas, a=(structure)[s, b=(int)1];"); }},
    {"escaped nested brackets in a marker's metas",
        [] {
          // Here the brackets sit inside the quoted list, so looking only at the outer text is not
          // enough: the inner text must be checked again once it is unquoted.
          return std::string ("metas, l=(VOKMarkerList)" + list_text ("metas, a=" + repeat ("[", 64) + ";") + ";");
        }},
    {"escaped nested brackets, typed",
        [] {
          return std::string (
              "metas, l=(VOKMarkerList)" + list_text ("metas, a=(string)" + repeat ("[", 64) + ";") + ";");
        }},
    {"marker lists nested too deep", [] { return std::string (nested_lists_text (9)); }},
    {"a structure named -m", [] { return std::string ("-m"); }},
    {"a structure named -m in a marker list",
        [] { return std::string ("metas, l=(VOKMarkerList)" + list_text ("-m") + ";"); }},
    {"a structure GStreamer warns about", [] { return std::string ("audio/x-raw-int, a=(int)1;"); }},
    {"a marker GStreamer warns about",
        [] {
          // Written out by hand because the bad structure stands where a marker belongs, and
          // list_text always writes a proper marker first.
          return std::string (
              "metas, l=(VOKMarkerList)\"marker-list\\,\\ flags\\=\\(uint\\)0\\;\\ audio/x-raw-int\\;\";");
        }},
    {"a buffer", [] { return std::string ("metas, a=(GstBuffer)zz;"); }},
    {"a buffer by abbreviation", [] { return std::string ("metas, a=(buffer)00;"); }},
    {"a tag list", [] { return std::string ("metas, a=(GstTagList)x;"); }},
    {"caps", [] { return std::string ("metas, a=(GstCaps)\"video/x-raw\";"); }},
    {"a sample", [] { return std::string ("metas, a=(sample)x;"); }},
    {"a GType", [] { return std::string ("metas, a=(GType)GObject;"); }},
    {"a type nobody registered", [] { return std::string ("metas, a=(NoSuchType)1;"); }},
    {"an object type", [] { return std::string ("metas, a=(GstObject)x;"); }},
    {"an untyped value", [] { return std::string ("metas, a=1;"); }},
    {"unknown marker flags by number", [] { return std::string ("metas, f=(VOKMarkerFlags)18;"); }},
    {"unknown marker flags by name", [] { return std::string ("metas, f=(VOKMarkerFlags)snappable+bogus;"); }},
    {"marker flags with an empty name", [] { return std::string ("metas, f=(VOKMarkerFlags)snappable++snappable;"); }},
    {"marker flags past 32 bits", [] { return std::string ("metas, f=(VOKMarkerFlags)4294967297;"); }},
    {"an unknown edit mode", [] { return std::string ("metas, m=(VOKEditMode)99;"); }},
    {"an unknown edit mode by name", [] { return std::string ("metas, m=(VOKEditMode)sideways;"); }},
    {"a negative edge", [] { return std::string ("metas, e=(VOKEdge)-1;"); }},
    {"a marker list header with unknown flags",
        [] { return std::string ("metas, l=(VOKMarkerList)\"marker-list\\,\\ flags\\=\\(uint\\)18\\;\";"); }},
    {"unknown flags in a marker's metas",
        [] { return std::string ("metas, l=(VOKMarkerList)" + list_text ("metas, f=(VOKMarkerFlags)18;") + ";"); }},
    {"an unterminated quote", [] { return std::string ("metas, s=(string)\"abc"); }},
    {"a quote ending in a backslash", [] { return std::string ("metas, s=(string)\"abc\\"); }},
    {"an unterminated marker list",
        [] { return std::string ("metas, l=(VOKMarkerList)\"marker-list\\,\\ flags\\=\\(uint\\)0\\;"); }},
};

class HostileText : public ::testing::TestWithParam<HostileCase> {};

TEST_P (HostileText, IsRefusedWholeAndChangesNothing)
{
  const HostileCase &c = GetParam ();
  Container container = new_container ();
  // Gives the container something to lose, so that a refusal that clears it is noticed as well as
  // one that adds to it.
  ASSERT_TRUE (vok_meta_container_set_string (container.get (), "kept", "as it was"));
  std::string before = take_string (vok_meta_container_metas_to_string (container.get ()));

  std::string text = c.text ();
  EXPECT_FALSE (vok_meta_container_add_metas_from_string (container.get (), text.c_str ())) << c.name;
  // Comparing the whole text also catches a text that was applied up to the point where it went
  // wrong.
  EXPECT_EQ (take_string (vok_meta_container_metas_to_string (container.get ())), before) << c.name;
}

// The readable names hold spaces and punctuation, which test names may not, so the tests are
// numbered and c.name goes into the failure message.
INSTANTIATE_TEST_SUITE_P (Texts, HostileText, ::testing::ValuesIn (hostile_cases),
    [] (const ::testing::TestParamInfo<HostileCase> &info) { return "case" + std::to_string (info.index); });

TEST (HostileTexts, MarkerListsNestedToTheLimitAreRead)
{
  // The deepest nesting that is accepted; the table above has 9 refused. Both numbers must change
  // together with the limit.
  std::string text = nested_lists_text (8);
  Container container = new_container ();

  ASSERT_TRUE (vok_meta_container_add_metas_from_string (container.get (), text.c_str ()));
  EXPECT_EQ (take_string (vok_meta_container_metas_to_string (container.get ())), text);
}

TEST (HostileTexts, KnownFlagsAndEnumsAreRead)
{
  Container container = new_container ();

  // The same flag is given once by name and once by number, and both must read as the same value.
  ASSERT_TRUE (vok_meta_container_add_metas_from_string (container.get (),
      "metas, f=(VOKMarkerFlags)snappable, g=(VOKMarkerFlags)1, m=(VOKEditMode)ripple, e=(VOKEdge)end;"));

  EXPECT_EQ (g_value_get_flags (vok_meta_container_get_meta (container.get (), "f")),
      (guint) VOK_MARKER_FLAG_SNAPPABLE);
  EXPECT_EQ (g_value_get_flags (vok_meta_container_get_meta (container.get (), "g")),
      (guint) VOK_MARKER_FLAG_SNAPPABLE);
  EXPECT_EQ (g_value_get_enum (vok_meta_container_get_meta (container.get (), "m")), VOK_EDIT_MODE_RIPPLE);
  EXPECT_EQ (g_value_get_enum (vok_meta_container_get_meta (container.get (), "e")), VOK_EDGE_END);
}

TEST (HostileTexts, SettingFlagsOrEnumsOutsideTheirTypeIsRefused)
{
  Container container = new_container ();
  GValue flags = G_VALUE_INIT;
  GValue mode = G_VALUE_INIT;

  g_value_init (&flags, VOK_TYPE_MARKER_FLAGS);
  // GObject stores the number without checking it against the type's known values, so the refusal
  // has to come from the container. The same goes for the enum below.
  g_value_set_flags (&flags, 18);
  g_value_init (&mode, VOK_TYPE_EDIT_MODE);
  g_value_set_enum (&mode, 99);
  EXPECT_FALSE (vok_meta_container_set_meta (container.get (), "f", &flags));
  EXPECT_FALSE (vok_meta_container_set_meta (container.get (), "m", &mode));
  // A refused set must not leave an entry behind under the name.
  EXPECT_EQ (vok_meta_container_get_meta (container.get (), "f"), nullptr);
  EXPECT_EQ (vok_meta_container_get_meta (container.get (), "m"), nullptr);
  g_value_unset (&flags);
  g_value_unset (&mode);
}

/* A value the text cannot hold would be saved as a text that cannot be read
 * back, so it is not set at all. */
TEST (HostileTexts, SettingValuesTheTextCannotHoldIsRefused)
{
  Container container = new_container ();
  GValue list = G_VALUE_INIT;
  GValue caps = G_VALUE_INIT;

  g_value_init (&list, GST_TYPE_LIST);
  g_value_init (&caps, GST_TYPE_CAPS);
  // The value takes over the new caps, and unsetting it frees them.
  g_value_take_boxed (&caps, gst_caps_new_empty_simple ("video/x-raw"));
  EXPECT_FALSE (vok_meta_container_set_meta (container.get (), "l", &list));
  EXPECT_FALSE (vok_meta_container_set_meta (container.get (), "c", &caps));
  // The text of a container without metas: neither refused value left a trace.
  EXPECT_EQ (take_string (vok_meta_container_metas_to_string (container.get ())), "metas;");
  g_value_unset (&list);
  g_value_unset (&caps);
}

/* Every cut inside a marker list's quotes leaves a text that is refused. */
TEST (HostileTexts, TruncatedMarkerListsAreRefused)
{
  std::string text = nested_lists_text (3);
  // The first and the last quote are the outermost pair, since the quotes of the inner lists lie
  // escaped between them.
  size_t open = text.find ('"');
  size_t close = text.rfind ('"');
  // Without a quote both searches would give npos, the loop would not run and the test would pass
  // without checking anything.
  ASSERT_NE (open, std::string::npos);

  // The cut is the length kept, so the first text ends just before the opening quote, with a type
  // but no value.
  for (size_t cut = open; cut < close; cut++) {
    Container container = new_container ();
    std::string truncated = text.substr (0, cut);
    EXPECT_FALSE (vok_meta_container_add_metas_from_string (container.get (), truncated.c_str ())) << truncated;
    EXPECT_EQ (vok_meta_container_get_meta (container.get (), "l"), nullptr) << truncated;
  }
}

/* The same texts reach the marker-list type straight through GStreamer. */
TEST (HostileTexts, MarkerListValuesRefuseThemToo)
{
  // All four must be std::string, or the braced list has no single element type to loop over.
  for (const std::string &metas : {"metas, a=" + repeat ("[", 64) + ";", std::string ("-m"),
           std::string ("metas, f=(VOKMarkerFlags)18;"), std::string ("metas, a=(GstBuffer)zz;")}) {
    GValue value = G_VALUE_INIT;

    g_value_init (&value, VOK_TYPE_MARKER_LIST);
    // The quoted token goes in alone, without a container or a type name around it, so the
    // marker-list type must refuse these texts by itself.
    EXPECT_FALSE (gst_value_deserialize (&value, list_text (metas).c_str ())) << metas;
    EXPECT_EQ (g_value_get_object (&value), nullptr);
    g_value_unset (&value);
  }
}

} // namespace
