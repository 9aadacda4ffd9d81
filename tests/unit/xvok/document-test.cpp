/* The project file's reader and writer: documents survive writing and
 * reading byte for byte, and every malformed or hostile text is refused with
 * the line it fails on, never with a crash or a hang. */
#include "vok/vok-xvok-document-private.h"

#include <gtest/gtest.h>

#include <string>

using namespace vok::xvok;

namespace {

/* A document using every item of the format. */
Document
full_document ()
{
  // Each part is filled in before it is pushed or assigned, because the vectors take copies: a
  // later change to video, clip or first would not reach d. Several values are hard to carry
  // through text, so swapping one for a plainer value narrows what the round trip below covers.
  Document d;
  d.project_metas = "metas, name=(string)\"Example project\";";
  // Angle brackets, the ampersand and quotes have a meaning in XML, so this value reads back only
  // if the writer escapes them and the reader undoes it.
  d.timeline_metas = "metas, author=(string)\"a <b> & \\\"c\\\"\";";
  d.auto_transition = true;

  Profile container;
  container.kind = "container";
  container.name = "ogg";
  container.description = "Ogg with Theora and Vorbis";
  container.format = "application/ogg";
  Profile video;
  video.kind = "video";
  video.format = "video/x-theora";
  video.restriction = "video/x-raw, width=(int)320";
  video.preset_name = "theoraenc";
  video.presence = 1;
  Profile audio;
  audio.kind = "audio";
  audio.format = "audio/x-vorbis";
  audio.enabled = false;
  container.children = {video, audio};
  d.profiles.push_back (container);

  d.tracks.push_back ({0, "audio", "audio/x-raw(ANY)", ""});
  d.tracks.push_back ({0, "video", "video/x-raw(ANY)", "video/x-raw, framerate=(fraction)30/1"});

  Child source;
  source.type = "VOKVideoTestSource";
  source.track = 1;
  source.active = false;
  source.metas = "metas, kind=(uint)2;";
  source.properties.push_back ({0, "posx", "gint", "42"});
  source.properties.push_back ({0, "pattern", "GstVideoTestSrcPattern", "snow"});
  Binding alpha;
  alpha.property = "alpha";
  alpha.mode = "linear";
  // 1.0 / 3 has no finite decimal form, so it comes back exactly only if enough digits are
  // written; 17 significant ones suffice for a double. The times 5000000000 and 10000000000 do not
  // fit in 32 bits.
  alpha.values = {{0, 0.0}, {5000000000, 0.25}, {10000000000, 1.0 / 3}};
  source.bindings.push_back (alpha);

  Child effect;
  effect.effect = true;
  effect.asset_id = "agingtv scratch-lines=3 ! videobalance";
  effect.track = 1;
  effect.index = 0;
  effect.properties.push_back ({0, "scratch-lines", "guint", "12"});
  Binding absolute;
  absolute.property = "contrast";
  absolute.absolute = true;
  absolute.mode = "cubic";
  // Covers a minus sign together with a magnitude, 0.00000025, that number formatting commonly
  // writes with an exponent.
  absolute.values = {{1, -2.5e-7}};
  effect.bindings.push_back (absolute);

  Layer first;
  first.priority = 0;
  first.auto_transition = true;
  first.metas = "metas, a=(uint)3;";
  Clip clip;
  clip.id = "c0";
  clip.type = "VOKTestClip";
  clip.asset_id = "";
  clip.start = 0;
  clip.inpoint = 5;
  clip.duration = 1000000000;
  clip.track_types = 6;
  // The C++ escapes leave a backslash before a real newline and another before a real tab. XML
  // turns both characters into spaces inside an attribute value unless they are written as
  // character references.
  clip.metas = "metas, line=(string)\"one\\\ntwo\\\tthree\";";
  clip.children = {source, effect};
  first.clips.push_back (clip);
  // Copied once clip is complete, so the second clip shares its type, inpoint, track types and
  // metas; only what is set below differs.
  Clip second = clip;
  second.id = "c1";
  // Start plus duration comes to exactly MAX_TIME, the latest end this document reaches. Adding
  // the two must not overflow in the reader's check of the end.
  second.start = MAX_TIME - 1;
  second.duration = 1;
  second.children.clear ();
  first.clips.push_back (second);
  d.layers.push_back (first);

  // A layer without clips still has to be written, or the layers after it would move up. Its
  // priority is 1 because the reader wants priorities in order, counted from 0.
  Layer empty;
  empty.priority = 1;
  d.layers.push_back (empty);

  // The children are clip ids, so they have to match the ids given above; the reader refuses a
  // name that is not defined before the group.
  d.groups.push_back ({0, "g2", "metas, g=(boolean)true;", {"c0", "c1"}});
  return d;
}

std::string
text_of (const Document &document)
{
  return write (document);
}

/* The text's refusal, or "" when it is read. */
std::string
refusal_of (const std::string &text, int *line = nullptr)
{
  // Both start out fresh on each call, so nothing from an earlier text can show up in this result.
  Document document;
  ReadError error;
  if (read (text.data (), text.size (), document, error))
    return "";
  // An empty message would look the same to callers as a text that was read, so it fails the test
  // here.
  EXPECT_FALSE (error.message.empty ());
  if (line)
    *line = error.line;
  return error.message;
}

// The content goes in as it stands, without escaping, which lets a case put broken markup inside
// an otherwise complete document. Only the version and the timeline's content vary.
std::string
wrapped (const std::string &timeline_content, const std::string &version = "1.0")
{
  return "<xvok format-version=\"" + version + "\"><project><timeline auto-transition=\"false\">" + timeline_content +
      "</timeline></project></xvok>";
}

// Children of a clip name their track by index, so a case with a source on track 0 needs this in
// front of its layer to get past the track check.
const std::string TRACK = "<track type=\"video\" caps=\"video/x-raw\"/>";

// Times are strings, not integers, so that a case can pass "-5", "+5" or a number too large for 64
// bits.
std::string
clip (const std::string &id, const std::string &start = "0", const std::string &duration = "10")
{
  return "<clip id=\"" + id + "\" type=\"VOKTestClip\" asset-id=\"\" start=\"" + start +
      "\" inpoint=\"0\" duration=\"" + duration + "\" track-types=\"4\"/>";
}

// The priority is fixed at 0, the one the reader expects first, so put all clips of a case into
// one call.
std::string
layer (const std::string &clips)
{
  return "<layer priority=\"0\" auto-transition=\"false\">" + clips + "</layer>";
}

/* groups g1 .. gn, each holding the one before and a clip of its own. */
std::string
group_chain (unsigned n)
{
  // With n = 3 this makes clips c0 to c3, starting at 0, 10, 20 and 30, and groups g0 (c0), g1 (g0
  // c1) and g2 (g1 c2). That is n groups, one inside the other, and the last clip stays ungrouped.
  // Starts are as far apart as the default duration, so the clips do not overlap.
  std::string clips, groups;
  for (unsigned i = 0; i <= n; i++)
    clips += clip ("c" + std::to_string (i), std::to_string (i * 10));
  groups += "<group id=\"g0\" children=\"c0\"/>";
  for (unsigned i = 1; i < n; i++)
    groups += "<group id=\"g" + std::to_string (i) + "\" children=\"g" + std::to_string (i - 1) + " c" +
        std::to_string (i) + "\"/>";
  return wrapped (layer (clips) + groups);
}

std::string
nested_elements (const char *name, unsigned depth)
{
  // Opening and closing tags are gathered apart and joined at the end: depth 2 gives two opening
  // tags, then two closing ones. All carry the same name, so the closing order needs no care. Here
  // the nesting is in the markup itself, while group_chain nests by reference.
  std::string open, close;
  for (unsigned i = 0; i < depth; i++) {
    open += std::string ("<") + name + " id=\"g" + std::to_string (i) + "\" children=\"c0\">";
    close += std::string ("</") + name + ">";
  }
  return wrapped (layer (clip ("c0")) + open + close);
}

} // namespace

TEST (XvokDocument, WrittenTextReadsBackToTheSameBytes)
{
  // Equal bytes alone would not show an item that the writer leaves out both times, so single
  // fields are compared with the source document as well.
  std::string text = text_of (full_document ());
  Document read_back;
  ReadError error;
  // An assertion, not an expectation: the lines below index into the vectors, which may be empty
  // after a failed read.
  ASSERT_TRUE (read (text.data (), text.size (), read_back, error)) << error.line << ": " << error.message;
  EXPECT_EQ (text, write (read_back));

  // Compared for exact equality on purpose, as a rounded third would differ in its last bits.
  EXPECT_EQ (read_back.layers[0].clips[0].children[0].bindings[0].values[2].value, 1.0 / 3);
  EXPECT_EQ (read_back.layers[0].clips[1].start, MAX_TIME - 1);
  EXPECT_EQ (read_back.timeline_metas, full_document ().timeline_metas);
  EXPECT_EQ (read_back.layers[0].clips[0].metas, full_document ().layers[0].clips[0].metas);
  EXPECT_FALSE (read_back.layers[0].clips[0].children[0].active);
  EXPECT_FALSE (read_back.profiles[0].children[1].enabled);
  EXPECT_EQ (read_back.groups[0].children.size (), 2u);
}

TEST (XvokDocument, EveryTruncationIsRefused)
{
  std::string text = text_of (full_document ());
  // The end of the closing tag. Bytes after it do not count, since a text cut there is already a
  // whole document; the longest prefix tried lacks just the final ">".
  size_t whole = text.rfind ("</xvok>") + strlen ("</xvok>");
  for (size_t size = 0; size < whole; size++) {
    Document document;
    ReadError error;
    // Stops at the first prefix that is read, rather than reporting one failure per byte. The
    // buffer goes on past size, so a reader that looks for a terminator instead of heeding the
    // size would be caught here.
    ASSERT_FALSE (read (text.data (), size, document, error)) << "a prefix of " << size << " bytes was read";
    // Lines count from 1, even for the empty prefix.
    ASSERT_GE (error.line, 1) << size;
  }
}

TEST (XvokDocument, RefusalsNameTheLine)
{
  int line = 0;
  // One element to a line: the root is on 1, project on 2, timeline on 3, the track on 4, the
  // layer on 5 and the clip with the bad start on 6. Adding or removing a line break before the
  // clip changes the expected number.
  std::string text = "<xvok format-version=\"1.0\">\n<project>\n<timeline auto-transition=\"false\">\n" + TRACK +
      "\n<layer priority=\"0\" auto-transition=\"false\">\n" + clip ("c0", "-1") +
      "\n</layer></timeline></project></xvok>";
  EXPECT_NE (refusal_of (text, &line).find ("start=\"-1\""), std::string::npos);
  EXPECT_EQ (line, 6);
}

// The text is a std::string because it can hold a NUL byte and can be built by the helpers above.
struct Hostile {
  const char *what;
  std::string text;
  const char *refusal; /* part of the message */
};

/* Names a case by what it is, as gtest would otherwise print its bytes. */
void
PrintTo (const Hostile &hostile, std::ostream *out)
{
  *out << hostile.what;
}

class XvokHostile : public ::testing::TestWithParam<Hostile> {};

TEST_P (XvokHostile, IsRefused)
{
  // A text that is read yields "", in which no non-empty fragment is found, so wrongly reading it
  // fails the case just as the wrong reason does.
  std::string message = refusal_of (GetParam ().text);
  EXPECT_NE (message.find (GetParam ().refusal), std::string::npos) << GetParam ().what << ": " << message;
}

// The large times sit at the limits: 18446744073709551616 is 2^64, and 9223372036854775808 is
// 2^63, one past the signed range. 9223372036854775800 still fits, but a duration of 100 carries
// the end past it. Clips and groups share one set of ids, so a group "c0" that lists "c0" names
// itself. Fragments are matched against the reader's wording, so changing a message means changing
// its row.
INSTANTIATE_TEST_SUITE_P (Table, XvokHostile,
    ::testing::Values (Hostile{"empty", "", "empty"},
        Hostile{"garbage", "\x89PNG\r\n\x1a\n\x00\x01", "begin with an element"},
        Hostile{"NUL inside", std::string ("<xvok format-version=\"1.0\">\0</xvok>", 34), ""},
        Hostile{"a newer major version", wrapped ("", "2.0"), "format version \"2.0\" is not supported"},
        Hostile{"a version without minor", wrapped ("", "1"), "not supported"},
        Hostile{"a version of words", wrapped ("", "one.two"), "not supported"},
        Hostile{"no version", "<xvok><project><timeline auto-transition=\"true\"/></project></xvok>",
            "lacks the attribute \"format-version\""},
        Hostile{"no project", "<xvok format-version=\"1.0\"></xvok>", "holds no <project>"},
        Hostile{"no timeline", "<xvok format-version=\"1.0\"><project/></xvok>", "holds no <timeline>"},
        Hostile{"two roots", wrapped ("") + wrapped (""), "a second <xvok>"},
        Hostile{"an unknown element", wrapped ("<script/>"), "unknown element <script>"},
        Hostile{"an element out of place", wrapped (clip ("c0")), "<clip> is not allowed here"},
        Hostile{"an unknown attribute", wrapped ("<layer priority=\"0\" auto-transition=\"false\" href=\"x\"/>"),
            "unknown attribute \"href\""},
        Hostile{"an attribute twice", wrapped ("<layer priority=\"0\" priority=\"0\" auto-transition=\"false\"/>"),
            "priority"},
        Hostile{"text inside", wrapped ("hello"), "unexpected text"},
        Hostile{"an entity", wrapped ("<track type=\"video\" caps=\"&xxe;\"/>"), "xxe"},
        Hostile{"an entity declared in a doctype",
            "<!DOCTYPE xvok [<!ENTITY xxe SYSTEM \"file:///etc/passwd\">]>" +
                wrapped ("<track type=\"video\" caps=\"&xxe;\"/>"),
            "xxe"},
        Hostile{"a negative time", wrapped (TRACK + layer (clip ("c0", "-5"))), "start=\"-5\""},
        Hostile{"a time beyond 64 bits", wrapped (TRACK + layer (clip ("c0", "18446744073709551616"))), "out of range"},
        Hostile{"a time beyond the signed range", wrapped (TRACK + layer (clip ("c0", "9223372036854775808"))),
            "out of range"},
        Hostile{"an end beyond the largest time", wrapped (TRACK + layer (clip ("c0", "9223372036854775800", "100"))),
            "ends beyond"},
        Hostile{"a time with a sign", wrapped (TRACK + layer (clip ("c0", "+5"))), "whole number"},
        Hostile{"no track types",
            wrapped (layer ("<clip id=\"c\" type=\"VOKTestClip\" asset-id=\"\" start=\"0\" inpoint=\"0\" "
                            "duration=\"1\" track-types=\"0\"/>")),
            "track types"},
        Hostile{"a duplicate id", wrapped (TRACK + layer (clip ("c0") + clip ("c0", "20"))), "used twice"},
        Hostile{"a group and a clip of one id", wrapped (layer (clip ("c0")) + "<group id=\"c0\" children=\"c0\"/>"),
            "contains itself"},
        Hostile{"a group containing itself", wrapped (layer (clip ("c0")) + "<group id=\"g\" children=\"c0 g\"/>"),
            "\"g\" contains itself"},
        Hostile{"a group naming one after it",
            wrapped (layer (clip ("c0")) + "<group id=\"g\" children=\"h\"/><group id=\"h\" children=\"c0\"/>"),
            "not defined before it"},
        Hostile{"a clip in two groups",
            wrapped (layer (clip ("c0")) + "<group id=\"g\" children=\"c0\"/><group id=\"h\" children=\"c0\"/>"),
            "is in group \"g\" already"},
        Hostile{"an empty group", wrapped (layer (clip ("c0")) + "<group id=\"g\" children=\"\"/>"), "holds nothing"},
        Hostile{"groups nested 100,000 deep as elements", nested_elements ("group", 100000), "not allowed here"},
        Hostile{"groups chained 100,000 deep", group_chain (100000), "nested deeper than"},
        Hostile{"a layer out of order", wrapped ("<layer priority=\"1\" auto-transition=\"false\"/>"),
            "layer priority 1 where 0 comes next"},
        Hostile{"a child of a track that is not there",
            wrapped (
                layer ("<clip id=\"c\" type=\"VOKTestClip\" asset-id=\"\" start=\"0\" inpoint=\"0\" "
                       "duration=\"1\" track-types=\"4\"><source type=\"S\" track=\"0\" active=\"true\"/></clip>")),
            "track 0 where the timeline has 0"},
        Hostile{"points out of order",
            wrapped (TRACK +
                layer ("<clip id=\"c\" type=\"VOKTestClip\" asset-id=\"\" start=\"0\" inpoint=\"0\" "
                       "duration=\"1\" track-types=\"4\"><source type=\"S\" track=\"0\" active=\"true\">"
                       "<binding property=\"alpha\" type=\"direct\" mode=\"linear\">"
                       "<point time=\"5\" value=\"1\"/><point time=\"5\" value=\"0\"/>"
                       "</binding></source></clip>")),
            "does not come after"},
        Hostile{"a value that is no number",
            wrapped (TRACK +
                layer ("<clip id=\"c\" type=\"VOKTestClip\" asset-id=\"\" start=\"0\" inpoint=\"0\" "
                       "duration=\"1\" track-types=\"4\"><source type=\"S\" track=\"0\" active=\"true\">"
                       "<binding property=\"alpha\" type=\"direct\" mode=\"linear\">"
                       "<point time=\"5\" value=\"nan\"/></binding></source></clip>")),
            "not a finite number"},
        Hostile{"a stream profile holding profiles",
            "<xvok format-version=\"1.0\"><project><encoding-profile kind=\"video\" format=\"video/x-vp8\" "
            "presence=\"0\" enabled=\"true\"><encoding-profile kind=\"audio\" format=\"audio/x-vorbis\" "
            "presence=\"0\" enabled=\"true\"/></encoding-profile></project></xvok>",
            "only a container profile holds profiles"}));

TEST (XvokDocument, GroupsNestAsDeepAsAllowed)
{
  // group_chain makes exactly as many nested groups as it is asked for, so these two calls stand
  // on either side of the limit.
  EXPECT_EQ (refusal_of (group_chain (MAX_GROUP_DEPTH)), "");
  EXPECT_NE (refusal_of (group_chain (MAX_GROUP_DEPTH + 1)), "");
}

TEST (XvokDocument, MinorVersionsOfOurMajorAreRead)
{
  // The counterpart of "2.0" in the table: a higher minor number is accepted, a higher major one
  // is not. An empty timeline is enough to be read.
  EXPECT_EQ (refusal_of (wrapped ("", "1.7")), "");
}
