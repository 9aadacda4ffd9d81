/* The project file's reader.
 *
 * GLib's GMarkup reads the XML: it knows no entities but the five of XML
 * and character references, and fetches nothing.  Each element is checked
 * as it opens: it must be allowed where it stands, carry only the
 * attributes of its kind, every required one, with numbers, times and flags
 * in range.  So a file can never nest deeper than the format does, and the
 * first fault stops the reading with the line it is on.  What needs
 * everything read first (a timeline present, groups nesting within bounds)
 * is checked as the enclosing element closes.
 */
#include "vok-xvok-document-private.h"

#include <glib.h>

#include <cerrno>
#include <cstdarg>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <unordered_map>

namespace vok::xvok {

namespace {

// Parses project-file XML into a Document, refusing the first thing that does not fit. read ()
// feeds the bytes to GMarkup, whose callbacks pass each opening tag, closing tag and run of text
// to one Reader. Opening a tag looks up its Kind under the current parent, has the matching open_
// method append an item to the Document, and pushes a Frame pointing at that item for its children
// to fill. A refusal is thrown as an exception, turned into a GError before it reaches GMarkup,
// and reported by read () with the line. Tracks must precede layers and layers must precede
// groups, because later elements are checked against earlier ones.
enum class Kind {
  None,
  Root,
  Project,
  Profile,
  Timeline,
  Track,
  Layer,
  Clip,
  Source,
  Effect,
  Property,
  Binding,
  Point,
  Group
};

// One permitted pairing of element and parent; an element allowed in two places has two entries.
struct ElementName {
  const char *name;
  Kind kind;
  Kind parent;
};

/* Where each element may stand; an encoding profile also inside another
 * one (checked further when it opens). */
const ElementName element_names[] = {
    {"xvok", Kind::Root, Kind::None},
    {"project", Kind::Project, Kind::Root},
    {"encoding-profile", Kind::Profile, Kind::Project},
    {"encoding-profile", Kind::Profile, Kind::Profile},
    {"timeline", Kind::Timeline, Kind::Project},
    {"track", Kind::Track, Kind::Timeline},
    {"layer", Kind::Layer, Kind::Timeline},
    {"group", Kind::Group, Kind::Timeline},
    {"clip", Kind::Clip, Kind::Layer},
    {"source", Kind::Source, Kind::Clip},
    {"effect", Kind::Effect, Kind::Clip},
    {"property", Kind::Property, Kind::Source},
    {"property", Kind::Property, Kind::Effect},
    {"binding", Kind::Binding, Kind::Source},
    {"binding", Kind::Binding, Kind::Effect},
    {"point", Kind::Point, Kind::Binding},
};

/* A reading failure carrying its message; caught in read (). */
struct Refusal {
  std::string message;
};

// Never returns, so callers need no return value after it and may use whatever they checked as
// valid from there on.
[[noreturn]] void refuse (const char *format, ...) G_GNUC_PRINTF (1, 2);

void
refuse (const char *format, ...)
{
  va_list args;
  va_start (args, format);
  char *message = g_strdup_vprintf (format, args);
  va_end (args);
  // The text is copied into the exception so that the GLib string can be freed before the throw.
  Refusal refusal{message};
  g_free (message);
  throw refusal;
}

/* The attributes of one element, taken one by one; any left over is unknown. */
class Attributes {
 public:
  // Duplicates are refused first because optional () stops at the first match: a second attribute
  // of the same name would stay untaken and be reported as unknown.
  Attributes (const char *element, const char **names, const char **values)
      : element_ (element), names_ (names), values_ (values)
  {
    for (size_t i = 0; names[i]; i++)
      for (size_t j = 0; j < i; j++)
        if (strcmp (names[i], names[j]) == 0)
          refuse ("<%s> has the attribute \"%s\" twice", element, names[i]);
    for (size_t i = 0; names[i]; i++)
      taken_.push_back (false);
  }

  // Asking for an attribute is what makes it known, so each one an element may carry must be asked
  // for before finish (), even if its value were not needed.
  const char *optional (const char *name)
  {
    for (size_t i = 0; names_[i]; i++) {
      if (strcmp (names_[i], name) == 0) {
        taken_[i] = true;
        return values_[i];
      }
    }
    return nullptr;
  }

  const char *required (const char *name)
  {
    const char *value = optional (name);
    if (!value)
      refuse ("<%s> lacks the attribute \"%s\"", element_, name);
    return value;
  }

  std::string string (const char *name) { return required (name); }

  std::string optional_string (const char *name)
  {
    const char *value = optional (name);
    return value ? value : "";
  }

  uint64_t number (const char *name, uint64_t max) { return number_of (name, required (name), max); }

  uint64_t time (const char *name) { return number (name, MAX_TIME); }

  // The bound is checked on 64 bits before the cast, so the cast cannot cut anything off.
  unsigned uint (const char *name) { return (unsigned) number (name, UINT32_MAX); }

  bool boolean (const char *name)
  {
    const char *value = required (name);
    if (strcmp (value, "true") == 0)
      return true;
    if (strcmp (value, "false") == 0)
      return false;
    refuse ("<%s> %s=\"%s\" is neither true nor false", element_, name, value);
  }

  // g_ascii_strtod () reads "." as the decimal point whatever the locale. It also accepts "inf"
  // and "nan" and stops quietly at trailing characters, hence the checks: "1.5x" leaves end at the
  // "x" and is refused.
  double real (const char *name)
  {
    const char *value = required (name);
    char *end = nullptr;
    double result = g_ascii_strtod (value, &end);
    if (end == value || *end || !std::isfinite (result))
      refuse ("<%s> %s=\"%s\" is not a finite number", element_, name, value);
    return result;
  }

  /* Refuses any attribute that was not asked for. */
  void finish ()
  {
    for (size_t i = 0; names_[i]; i++)
      if (!taken_[i])
        refuse ("<%s> has an unknown attribute \"%s\"", element_, names_[i]);
  }

 private:
  uint64_t number_of (const char *name, const char *value, uint64_t max)
  {
    // g_ascii_strtoull () would skip leading spaces and accept a sign, turning "-1" into a huge
    // number, so only digits are let through to it. The empty string needs its own test, as it
    // contains no wrong character.
    if (!*value || strspn (value, "0123456789") != strlen (value))
      refuse ("<%s> %s=\"%s\" is not a whole number of at least 0", element_, name, value);
    // ERANGE is the only sign of a value beyond 64 bits, and errno keeps its old value on success,
    // so it is cleared first.
    errno = 0;
    guint64 result = g_ascii_strtoull (value, nullptr, 10);
    if (errno == ERANGE || result > max)
      refuse ("<%s> %s=\"%s\" is out of range (at most %" G_GUINT64_FORMAT ")", element_, name, value, (guint64) max);
    return result;
  }

  // This pointer and the two arrays belong to GMarkup and are valid only during the callback;
  // anything kept is copied into strings.
  const char *element_;
  const char **names_;
  const char **values_;
  // Parallel to names_: true once the attribute at that position has been asked for.
  std::vector<bool> taken_;
};

/* What a document id names, for the checks of the groups that use it. */
struct IdInfo {
  bool group;
  // A clip has 0, a group of clips 1, and a group holding such a group 2.
  unsigned depth;     /* groups nested in it, itself included */
  std::string parent; /* the group holding it, when there is one */
};

// An element that is open now. The item points into a vector of the Document and stays valid while
// the frame exists: that vector grows only when a sibling opens, which cannot happen before this
// element has closed and its frame is gone.
struct Frame {
  Kind kind;
  void *item; /* what the element fills */
};

// The state of one reading: the stack of open elements, the ids defined so far and which of the
// single elements have been seen.
class Reader {
 public:
  explicit Reader (Document &document) : document_ (document) {}

  // The frame is pushed last, so while an open_ method runs, the top of the stack is still the
  // parent. The leftover check has to follow open (), which is what takes the attributes.
  void start (GMarkupParseContext *context, const char *name, const char **names, const char **values)
  {
    Kind parent = frames_.empty () ? Kind::None : frames_.back ().kind;
    Kind kind = kind_of (name, parent);
    g_markup_parse_context_get_position (context, &line_, nullptr);
    Attributes attributes (name, names, values);
    void *item = open (kind, parent, attributes);
    attributes.finish ();
    frames_.push_back ({kind, item});
  }

  // GMarkup reports only matching end tags, so there is a frame to pop for each call.
  void end ()
  {
    Frame frame = frames_.back ();
    frames_.pop_back ();
    if (frame.kind == Kind::Project && !has_timeline_)
      refuse ("<project> holds no <timeline>");
    if (frame.kind == Kind::Root && !has_project_)
      refuse ("<xvok> holds no <project>");
  }

  /* After the last byte: a file of nothing but a declaration is no project. */
  void finish ()
  {
    if (!has_root_)
      refuse ("no <xvok> element");
  }

  // The format keeps its data in attributes, so only the white space used for layout may stand
  // between tags. The text has no terminating NUL, so the message gives an explicit length of at
  // most 20 bytes.
  void text (const char *text, size_t size)
  {
    for (size_t i = 0; i < size; i++)
      if (!g_ascii_isspace (text[i]))
        refuse ("unexpected text \"%.*s\"", (int) MIN (size - i, (size_t) 20), text + i);
  }

 private:
  // Remembers whether the name occurred at all, to tell two mistakes apart: <property> directly in
  // a <clip> is known but "not allowed here", while a name outside the table is "unknown".
  Kind kind_of (const char *name, Kind parent)
  {
    bool known = false;
    for (const ElementName &entry : element_names) {
      if (strcmp (entry.name, name) != 0)
        continue;
      known = true;
      if (entry.parent == parent)
        return entry.kind;
    }
    if (!known)
      refuse ("unknown element <%s>", name);
    refuse ("<%s> is not allowed here", name);
  }

  void *open (Kind kind, Kind parent, Attributes &a)
  {
    switch (kind) {
      case Kind::Root:
        return open_root (a);
      case Kind::Project:
        return open_project (a);
      case Kind::Profile:
        return open_profile (parent, a);
      case Kind::Timeline:
        return open_timeline (a);
      case Kind::Track:
        return open_track (a);
      case Kind::Layer:
        return open_layer (a);
      case Kind::Clip:
        return open_clip (a);
      case Kind::Source:
        return open_child (false, a);
      case Kind::Effect:
        return open_child (true, a);
      case Kind::Property:
        return open_property (a);
      case Kind::Binding:
        return open_binding (a);
      case Kind::Point:
        return open_point (a);
      case Kind::Group:
        return open_group (a);
      // No table entry has this kind, so kind_of () does not return it.
      case Kind::None:
        break;
    }
    g_assert_not_reached ();
  }

  // The caller must name the very type that the parent's open_ method returned, as the void
  // pointer carries no check. The element table guarantees this by fixing which parents a kind can
  // have.
  template <typename T> T *parent_item () { return static_cast<T *> (frames_.back ().item); }

  void *open_root (Attributes &a)
  {
    // The table alone would admit another root, because the stack is empty again once the first
    // has closed.
    if (has_root_)
      refuse ("a second <xvok>");
    has_root_ = true;
    document_.version = a.string ("format-version");
    const char *version = document_.version.c_str ();
    // Counts the leading digits; a dot and at least one more digit must follow, with nothing after
    // them.
    size_t major = strspn (version, "0123456789");
    bool well_formed = major > 0 && version[major] == '.' && version[major + 1] &&
        strspn (version + major + 1, "0123456789") == strlen (version + major + 1);
    std::string ours (FORMAT_VERSION);
    // Compares the major number together with its dot. Were ours "1.0", then "1.7" would match on
    // "1." and be read, while "12.0" would give "12." and be refused.
    if (!well_formed || document_.version.compare (0, major + 1, ours, 0, ours.find ('.') + 1) != 0)
      refuse ("format version \"%s\" is not supported (this library reads %.*s.x)", version, (int) ours.find ('.'),
          FORMAT_VERSION);
    return &document_;
  }

  void *open_project (Attributes &a)
  {
    if (has_project_)
      refuse ("a second <project>");
    has_project_ = true;
    document_.project_line = line_;
    document_.project_metas = a.optional_string ("metas");
    return &document_;
  }

  void *open_profile (Kind parent, Attributes &a)
  {
    Profile profile;
    profile.line = line_;
    profile.kind = a.string ("kind");
    if (profile.kind != "container" && profile.kind != "audio" && profile.kind != "video")
      refuse ("encoding profile kind \"%s\" is none of container, audio, video", profile.kind.c_str ());
    profile.name = a.optional_string ("name");
    profile.description = a.optional_string ("description");
    profile.format = a.string ("format");
    profile.preset = a.optional_string ("preset");
    profile.preset_name = a.optional_string ("preset-name");
    profile.restriction = a.optional_string ("restriction");
    profile.presence = a.uint ("presence");
    profile.enabled = a.boolean ("enabled");
    // The profile is moved into its vector first and the address taken there, since the local one
    // ends with this call.
    if (parent == Kind::Project) {
      document_.profiles.push_back (std::move (profile));
      return &document_.profiles.back ();
    }
    Profile *container = parent_item<Profile> ();
    // Together the two conditions limit profiles to two levels: a nested one is never a container,
    // and only a container can hold others.
    if (container->kind != "container" || profile.kind == "container")
      refuse ("only a container profile holds profiles, and only audio or video ones");
    container->children.push_back (std::move (profile));
    return &container->children.back ();
  }

  void *open_timeline (Attributes &a)
  {
    if (has_timeline_)
      refuse ("a second <timeline>");
    has_timeline_ = true;
    document_.timeline_line = line_;
    document_.auto_transition = a.boolean ("auto-transition");
    document_.timeline_metas = a.optional_string ("metas");
    return &document_;
  }

  void *open_track (Attributes &a)
  {
    // Children name tracks by index and are checked against the number of tracks, so the list has
    // to be complete before the first clip.
    if (!document_.layers.empty () || !document_.groups.empty ())
      refuse ("<track> after a layer or a group");
    Track track;
    track.line = line_;
    track.type = a.string ("type");
    if (track.type != "audio" && track.type != "video")
      refuse ("track type \"%s\" is neither audio nor video", track.type.c_str ());
    track.caps = a.string ("caps");
    track.restriction_caps = a.optional_string ("restriction-caps");
    document_.tracks.push_back (std::move (track));
    return &document_.tracks.back ();
  }

  void *open_layer (Attributes &a)
  {
    if (!document_.groups.empty ())
      refuse ("<layer> after a group");
    Layer layer;
    layer.line = line_;
    layer.priority = a.uint ("priority");
    // With two layers read, only priority 2 is accepted; this excludes gaps, repeats and any other
    // order.
    if (layer.priority != document_.layers.size ())
      refuse ("layer priority %u where %zu comes next", layer.priority, document_.layers.size ());
    layer.auto_transition = a.boolean ("auto-transition");
    layer.metas = a.optional_string ("metas");
    document_.layers.push_back (std::move (layer));
    return &document_.layers.back ();
  }

  // Clips and groups share one set of ids, since a group lists either kind by id alone. emplace ()
  // leaves an existing entry alone and reports it, which is how a repeat is found.
  void define_id (const std::string &id, bool group)
  {
    if (id.empty ())
      refuse ("an empty id");
    if (!ids_.emplace (id, IdInfo{group, group ? 1u : 0u, ""}).second)
      refuse ("the id \"%s\" is used twice", id.c_str ());
  }

  void *open_clip (Attributes &a)
  {
    Layer *layer = parent_item<Layer> ();
    Clip clip;
    clip.line = line_;
    clip.id = a.string ("id");
    define_id (clip.id, false);
    clip.type = a.string ("type");
    clip.asset_id = a.string ("asset-id");
    clip.start = a.time ("start");
    clip.inpoint = a.time ("inpoint");
    clip.duration = a.time ("duration");
    // Both times are within MAX_TIME already, so the subtraction cannot wrap. A clip starting 10
    // before the limit may last 10 but not 11.
    if (clip.duration > MAX_TIME - clip.start)
      refuse ("the clip ends beyond the largest time");
    clip.track_types = a.uint ("track-types");
    // A set of flags in the low five bits: 1 to 31 pass, 0 and 32 do not.
    if (clip.track_types == 0 || clip.track_types > 0x1f)
      refuse ("track types %u are no set of known track types", clip.track_types);
    clip.metas = a.optional_string ("metas");
    layer->clips.push_back (std::move (clip));
    return &layer->clips.back ();
  }

  // Serves both <source> and <effect>. An attribute belonging to the other kind, such as an index
  // on a source, is never asked for and so is refused by finish ().
  void *open_child (bool effect, Attributes &a)
  {
    Clip *clip = parent_item<Clip> ();
    Child child;
    child.line = line_;
    child.effect = effect;
    if (effect)
      child.asset_id = a.string ("asset-id");
    else
      child.type = a.string ("type");
    child.track = a.uint ("track");
    // With no tracks at all, no index passes and any child is refused.
    if (child.track >= document_.tracks.size ())
      refuse ("track %u where the timeline has %zu", child.track, document_.tracks.size ());
    if (effect)
      child.index = a.uint ("index");
    child.active = a.boolean ("active");
    child.metas = a.optional_string ("metas");
    clip->children.push_back (std::move (child));
    return &clip->children.back ();
  }

  void *open_property (Attributes &a)
  {
    Child *child = parent_item<Child> ();
    Property property;
    property.line = line_;
    property.name = a.string ("name");
    // Properties and bindings are compared only among themselves, so one name may have both a
    // value and a binding.
    for (const Property &other : child->properties)
      if (other.name == property.name)
        refuse ("the property \"%s\" is given twice", property.name.c_str ());
    property.type = a.string ("type");
    property.value = a.string ("value");
    child->properties.push_back (std::move (property));
    return &child->properties.back ();
  }

  void *open_binding (Attributes &a)
  {
    Child *child = parent_item<Child> ();
    Binding binding;
    binding.line = line_;
    binding.property = a.string ("property");
    for (const Binding &other : child->bindings)
      if (other.property == binding.property)
        refuse ("the property \"%s\" is bound twice", binding.property.c_str ());
    std::string type = a.string ("type");
    if (type != "direct" && type != "direct-absolute")
      refuse ("binding type \"%s\" is neither direct nor direct-absolute", type.c_str ());
    binding.absolute = type == "direct-absolute";
    // Only the presence of the mode is checked here, not whether it names an interpolation mode.
    binding.mode = a.string ("mode");
    child->bindings.push_back (std::move (binding));
    return &child->bindings.back ();
  }

  void *open_point (Attributes &a)
  {
    Binding *binding = parent_item<Binding> ();
    TimedValue point;
    point.time = a.time ("time");
    point.value = a.real ("value");
    // Times must rise strictly: after a point at 100, another at 100 is refused and one at 101
    // accepted. The first point may be at 0.
    if (!binding->values.empty () && point.time <= binding->values.back ().time)
      refuse ("the point at %" G_GUINT64_FORMAT " does not come after the one before", (guint64) point.time);
    binding->values.push_back (point);
    // Nothing may stand inside a point, so this item is never used as a parent.
    return binding;
  }

  void *open_group (Attributes &a)
  {
    Group group;
    group.line = line_;
    group.id = a.string ("id");
    group.metas = a.optional_string ("metas");
    // An empty attribute splits into no strings at all, and a leading space gives an empty first
    // string; check_group () refuses both as holding nothing.
    gchar **children = g_strsplit (a.string ("children").c_str (), " ", -1);
    for (gchar **id = children; *id; id++)
      group.children.push_back (*id);
    // Freed before check_group (), which may throw past this function.
    g_strfreev (children);
    check_group (group);
    document_.groups.push_back (std::move (group));
    return &document_.groups.back ();
  }

  /* Members must be defined before the group and belong to no other group;
   * so groups form trees, whose height is bounded here. */
  void check_group (const Group &group)
  {
    if (group.children.empty () || group.children[0].empty ())
      refuse ("group \"%s\" holds nothing", group.id.c_str ());
    unsigned depth = 1;
    for (const std::string &id : group.children) {
      // Tested before the lookup because the group's own id is not defined yet and would otherwise
      // be reported as merely missing.
      if (id == group.id)
        refuse ("group \"%s\" contains itself", id.c_str ());
      // An empty string from a doubled space also ends here, since define_id () admits no empty
      // id.
      auto member = ids_.find (id);
      if (member == ids_.end ())
        refuse ("group \"%s\" holds \"%s\", which is not defined before it", group.id.c_str (), id.c_str ());
      // This also catches a member listed twice in one group: for "c0 c0" the first pass sets the
      // parent and the second finds it.
      if (!member->second.parent.empty ())
        refuse ("\"%s\" is in group \"%s\" already", id.c_str (), member->second.parent.c_str ());
      member->second.parent = group.id;
      // One more than the deepest member: clips alone give 1, and a clip beside a group of depth 3
      // gives 4.
      depth = MAX (depth, member->second.depth + 1);
    }
    if (depth > MAX_GROUP_DEPTH)
      refuse ("groups nested deeper than %u", MAX_GROUP_DEPTH);
    // The group is defined only after its members are checked, so it can refer only to earlier ids
    // and no cycle can form. define_id () starts a group at depth 1, and the real depth replaces
    // that.
    define_id (group.id, true);
    ids_[group.id].depth = depth;
  }

  Document &document_;
  std::vector<Frame> frames_;
  // Each clip and group defined so far, with the group it has been put in.
  std::unordered_map<std::string, IdInfo> ids_;
  bool has_root_ = false;
  bool has_project_ = false;
  bool has_timeline_ = false;
  // Line of the element being opened, as the item filled from it records it.
  int line_ = 0;
};

/* GMarkup's callbacks: a refusal becomes the parse error that stops it. */

template <typename F>
void
guarded (GError **error, F &&body)
{
  // The exception must not travel through GMarkup's C code, so each call into the Reader that can
  // refuse goes through here.
  try {
    body ();
  } catch (const Refusal &refusal) {
    g_set_error_literal (error, G_MARKUP_ERROR, G_MARKUP_ERROR_INVALID_CONTENT, refusal.message.c_str ());
  }
}

void
on_start (GMarkupParseContext *context, const gchar *name, const gchar **names, const gchar **values, gpointer reader,
    GError **error)
{
  guarded (error, [&] { static_cast<Reader *> (reader)->start (context, name, names, values); });
}

void
on_end (GMarkupParseContext *context, const gchar *name, gpointer reader, GError **error)
{
  guarded (error, [&] { static_cast<Reader *> (reader)->end (); });
}

void
on_text (GMarkupParseContext *context, const gchar *text, gsize size, gpointer reader, GError **error)
{
  guarded (error, [&] { static_cast<Reader *> (reader)->text (text, size); });
}

// The two callbacks left out are for passthrough text, so comments and processing instructions are
// skipped, and for errors, which read () takes from the GError.
const GMarkupParser callbacks = {on_start, on_end, on_text, nullptr, nullptr};

/* GMarkup's own messages begin with the place; the caller adds it itself. */
std::string
without_position (const char *message)
{
  const char *rest = g_str_has_prefix (message, "Error on line ") ? strstr (message, ": ") : nullptr;
  return rest ? rest + 2 : message;
}

} // namespace

bool
read (const char *data, size_t size, Document &document, ReadError &error)
{
  document = Document ();
  // A new Document starts with our own version; clearing it leaves the field empty until the
  // file's root element supplies one.
  document.version.clear ();
  Reader reader (document);
  GMarkupParseContext *context = g_markup_parse_context_new (&callbacks, (GMarkupParseFlags) 0, &reader, nullptr);
  GError *gerror = nullptr;
  gboolean ok = g_markup_parse_context_parse (context, data, (gssize) size, &gerror) &&
      g_markup_parse_context_end_parse (context, &gerror);
  // Called outside GMarkup, but guarded all the same so that its refusal lands in the same GError
  // as the others.
  if (ok)
    guarded (&gerror, [&] { reader.finish (); });
  ok = ok && !gerror;
  if (!ok) {
    // The place is where the parser stopped, not line_, so it also covers syntax errors found by
    // GMarkup itself. It has to be asked for before the context is freed.
    g_markup_parse_context_get_position (context, &error.line, nullptr);
    error.message = without_position (gerror->message);
    g_error_free (gerror);
  }
  g_markup_parse_context_free (context);
  return ok;
}

} // namespace vok::xvok
