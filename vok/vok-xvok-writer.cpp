/* The project file's writer.
 *
 * The text is XML, one element per line, attributes in a fixed order and
 * optional ones left out when empty, so that a document always gives the
 * same bytes:
 *
 *   <xvok format-version="1.0">
 *     <project metas="...">
 *       <encoding-profile kind="container" ...> <encoding-profile kind="video" .../> ...
 *       <timeline auto-transition="true">
 *         <track type="video" caps="video/x-raw(ANY)"/>
 *         <layer priority="0" auto-transition="true">
 *           <clip id="c0" type="VOKTestClip" asset-id="" start="0" inpoint="0" duration="10" track-types="6">
 *             <source type="VOKVideoTestSource" track="1" active="true">
 *               <property name="posx" type="gint" value="42"/>
 *               <binding property="alpha" type="direct" mode="linear"> <point time="0" value="1"/> ...
 *             <effect asset-id="agingtv" track="1" index="0" active="true">
 *         <group id="g0" children="c0 c1"/>
 */
#include "vok-xvok-document-private.h"

#include <glib.h>

#include <cinttypes>
#include <cstdio>

namespace vok::xvok {

// Turns a Document into the complete project XML as one string in memory, with no file access. A
// single Writer is passed by reference down through the profile, timeline, clip, child and binding
// functions, each appending to its text, so call order is output order. Nothing is sorted: lists
// come out in the order the document holds them. Each element follows the same sequence of open,
// attributes, close_start, then children and end if there are any. The root's format-version is
// taken from document.version, not from this constant.
const char *const FORMAT_VERSION = "1.0";

namespace {

// The attr overloads format by argument type, which decides what callers may pass. A bare string
// literal would convert to bool rather than std::string, and a plain int or unsigned fits
// uint64_t, bool and double equally well and does not compile. Hence the std::string wrappers and
// uint64_t casts at the call sites.
class Writer {
 public:
  std::string text;

  // Leaves the start tag unfinished so that attributes can follow; close_start must be called
  // before any child is opened. Depth 2 indents by four spaces.
  void open (int depth, const char *name)
  {
    text.append (2 * depth, ' ');
    text += '<';
    text += name;
  }

  /* Ends a start tag: with children to come, or as an empty element. */
  void close_start (bool has_children) { text += has_children ? ">\n" : "/>\n"; }

  // Needed only after close_start (true), with the depth and name given to open; an element closed
  // as empty has already ended.
  void end (int depth, const char *name)
  {
    text.append (2 * depth, ' ');
    text += "</";
    text += name;
    text += ">\n";
  }

  // Only the value is escaped, so the name must already be valid XML. The other overloads all end
  // up here.
  void attr (const char *name, const std::string &value)
  {
    text += ' ';
    text += name;
    text += "=\"";
    escape (value);
    text += '"';
  }

  // An absent attribute and an empty one therefore look the same in the file.
  void optional_attr (const char *name, const std::string &value)
  {
    if (!value.empty ())
      attr (name, value);
  }

  void attr (const char *name, uint64_t value)
  {
    // The largest value, 18446744073709551615, takes 20 digits plus the terminating null, so 24
    // bytes are enough.
    char buffer[24];
    snprintf (buffer, sizeof buffer, "%" PRIu64, value);
    attr (name, std::string (buffer));
  }

  // Without the std::string conversion this overload would pick itself again and recurse without
  // end.
  void attr (const char *name, bool value) { attr (name, std::string (value ? "true" : "false")); }

  void attr (const char *name, double value)
  {
    char buffer[G_ASCII_DTOSTR_BUF_SIZE];
    // Uses a point as decimal separator in every locale, with enough digits to read back the same
    // double; printf's %f would follow the user's locale.
    attr (name, std::string (g_ascii_dtostr (buffer, sizeof buffer, value)));
  }

 private:
  /* Markup characters, and the blanks an attribute value would otherwise
   * lose, as character references. */
  void escape (const std::string &value)
  {
    // Goes byte by byte over the original value, so an ampersand it has just written is not
    // escaped again: a<b becomes a&lt;b. Bytes of multi-byte UTF-8 characters match no case and
    // pass through unchanged.
    for (char c : value) {
      switch (c) {
        case '&':
          text += "&amp;";
          break;
        case '<':
          text += "&lt;";
          break;
        case '>':
          text += "&gt;";
          break;
        case '"':
          text += "&quot;";
          break;
        case '\'':
          text += "&apos;";
          break;
        case '\t':
          text += "&#9;";
          break;
        case '\n':
          text += "&#10;";
          break;
        case '\r':
          text += "&#13;";
          break;
        default:
          text += c;
      }
    }
  }
};

// Recurses to write nested profiles: a container at depth 2 puts its streams at depth 3. A profile
// without children ends the recursion as an empty element.
void
write_profile (Writer &w, int depth, const Profile &profile)
{
  w.open (depth, "encoding-profile");
  w.attr ("kind", profile.kind);
  w.optional_attr ("name", profile.name);
  w.optional_attr ("description", profile.description);
  w.attr ("format", profile.format);
  w.optional_attr ("preset", profile.preset);
  w.optional_attr ("preset-name", profile.preset_name);
  w.optional_attr ("restriction", profile.restriction);
  w.attr ("presence", (uint64_t) profile.presence);
  w.attr ("enabled", profile.enabled);
  w.close_start (!profile.children.empty ());
  if (profile.children.empty ())
    return;
  for (const Profile &child : profile.children)
    write_profile (w, depth + 1, child);
  w.end (depth, "encoding-profile");
}

void
write_binding (Writer &w, int depth, const Binding &binding)
{
  w.open (depth, "binding");
  w.attr ("property", binding.property);
  // Both choices are literals, so without std::string the bool overload would write "true" for
  // either.
  w.attr ("type", std::string (binding.absolute ? "direct-absolute" : "direct"));
  w.attr ("mode", binding.mode);
  w.close_start (!binding.values.empty ());
  if (binding.values.empty ())
    return;
  for (const TimedValue &point : binding.values) {
    w.open (depth + 1, "point");
    w.attr ("time", point.time);
    w.attr ("value", point.value);
    w.close_start (false);
  }
  w.end (depth, "binding");
}

void
write_child (Writer &w, int depth, const Child &child)
{
  // Kept in a variable because the end tag must repeat the same name.
  const char *name = child.effect ? "effect" : "source";
  w.open (depth, name);
  if (child.effect)
    w.attr ("asset-id", child.asset_id);
  else
    w.attr ("type", child.type);
  w.attr ("track", (uint64_t) child.track);
  if (child.effect)
    w.attr ("index", (uint64_t) child.index);
  w.attr ("active", child.active);
  w.optional_attr ("metas", child.metas);
  // Properties and bindings share one element body, so either list alone is enough to need an end
  // tag.
  bool has_children = !child.properties.empty () || !child.bindings.empty ();
  w.close_start (has_children);
  if (!has_children)
    return;
  for (const Property &property : child.properties) {
    w.open (depth + 1, "property");
    w.attr ("name", property.name);
    w.attr ("type", property.type);
    w.attr ("value", property.value);
    w.close_start (false);
  }
  for (const Binding &binding : child.bindings)
    write_binding (w, depth + 1, binding);
  w.end (depth, name);
}

void
write_clip (Writer &w, int depth, const Clip &clip)
{
  w.open (depth, "clip");
  w.attr ("id", clip.id);
  w.attr ("type", clip.type);
  // Written even when empty, as asset-id="", unlike the optional metas.
  w.attr ("asset-id", clip.asset_id);
  w.attr ("start", clip.start);
  w.attr ("inpoint", clip.inpoint);
  w.attr ("duration", clip.duration);
  w.attr ("track-types", (uint64_t) clip.track_types);
  w.optional_attr ("metas", clip.metas);
  w.close_start (!clip.children.empty ());
  if (clip.children.empty ())
    return;
  for (const Child &child : clip.children)
    write_child (w, depth + 1, child);
  w.end (depth, "clip");
}

void
write_timeline (Writer &w, int depth, const Document &document)
{
  w.open (depth, "timeline");
  w.attr ("auto-transition", document.auto_transition);
  w.optional_attr ("metas", document.timeline_metas);
  // Always opened with a body, so the end tag below is right even with no tracks, layers or
  // groups.
  w.close_start (true);
  for (const Track &track : document.tracks) {
    w.open (depth + 1, "track");
    w.attr ("type", track.type);
    w.attr ("caps", track.caps);
    w.optional_attr ("restriction-caps", track.restriction_caps);
    w.close_start (false);
  }
  for (const Layer &layer : document.layers) {
    w.open (depth + 1, "layer");
    w.attr ("priority", (uint64_t) layer.priority);
    w.attr ("auto-transition", layer.auto_transition);
    w.optional_attr ("metas", layer.metas);
    w.close_start (!layer.clips.empty ());
    if (layer.clips.empty ())
      continue;
    for (const Clip &clip : layer.clips)
      write_clip (w, depth + 2, clip);
    w.end (depth + 1, "layer");
  }
  for (const Group &group : document.groups) {
    std::string children;
    // Joins the ids with single spaces and none at either end: c0 and c1 give "c0 c1", no children
    // give "". An id must not contain a space itself, or it would read as two.
    for (const std::string &id : group.children)
      children += (children.empty () ? "" : " ") + id;
    w.open (depth + 1, "group");
    w.attr ("id", group.id);
    w.attr ("children", children);
    w.optional_attr ("metas", group.metas);
    w.close_start (false);
  }
  w.end (depth, "timeline");
}

} // namespace

std::string
write (const Document &document)
{
  Writer w;
  w.text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  w.open (0, "xvok");
  w.attr ("format-version", document.version);
  w.close_start (true);
  w.open (1, "project");
  w.optional_attr ("metas", document.project_metas);
  w.close_start (true);
  for (const Profile &profile : document.profiles)
    write_profile (w, 2, profile);
  write_timeline (w, 2, document);
  w.end (1, "project");
  w.end (0, "xvok");
  return w.text;
}

} // namespace vok::xvok
