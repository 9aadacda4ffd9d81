/* Private: the project file (.xvok) as plain data, its reader and its writer.
 *
 * A Document holds everything a project file says, as text and numbers and
 * nothing of GObject: the reader fills one from XML bytes and checks its
 * shape (elements in their places, known attributes, numbers and times in
 * range, ids unique, groups referring only to what came before them), the
 * writer turns one back into text.  Turning a Document into objects and back
 * is vok-xvok-builder.cpp's and vok-xvok-capture.cpp's work; values whose
 * meaning only GStreamer knows (caps, serialised property values, metadata
 * text) are checked there, and each item keeps the line it was read from so
 * that those checks can name it. */
#ifndef VOK_XVOK_DOCUMENT_PRIVATE_H
#define VOK_XVOK_DOCUMENT_PRIVATE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vok::xvok {

/* The version this library writes; files of another major version are refused. */
extern const char *const FORMAT_VERSION;

/* How deep groups may nest: a chain beyond this is refused, as building it
 * costs the library more with each level. */
constexpr unsigned MAX_GROUP_DEPTH = 1000;

/* Times beyond this do not fit the library's signed time arithmetic. */
constexpr uint64_t MAX_TIME = INT64_MAX;

/* A children property: its name, the GType name of its value and the value
 * as GStreamer serialises it. */
struct Property {
  int line = 0;
  std::string name;
  std::string type;
  std::string value;
};

struct TimedValue {
  uint64_t time = 0;
  double value = 0;
};

/* A control binding of a children property, with its timed-value source. */
struct Binding {
  int line = 0;
  std::string property;
  bool absolute = false; /* "direct-absolute" rather than "direct" */
  std::string mode;      /* interpolation mode nick */
  std::vector<TimedValue> values;
};

/* A track element of a clip: one of its core children (matched on loading
 * with the child the clip makes of that type in that track) or a top effect. */
struct Child {
  int line = 0;
  bool effect = false;
  std::string type;     /* GType name of a core child */
  std::string asset_id; /* an effect's bin description */
  unsigned track = 0;   /* index in the document's tracks */
  unsigned index = 0;   /* a top effect's index */
  bool active = true;
  std::string metas;
  std::vector<Property> properties;
  std::vector<Binding> bindings;
};

struct Clip {
  int line = 0;
  std::string id;   /* the document's own id, for groups */
  std::string type; /* GType name */
  std::string asset_id;
  uint64_t start = 0;
  uint64_t inpoint = 0;
  uint64_t duration = 0;
  unsigned track_types = 0;
  std::string metas;
  std::vector<Child> children;
};

struct Layer {
  int line = 0;
  unsigned priority = 0;
  bool auto_transition = false;
  std::string metas;
  std::vector<Clip> clips;
};

/* A group of clips and of groups written before it. */
struct Group {
  int line = 0;
  std::string id;
  std::string metas;
  std::vector<std::string> children;
};

struct Track {
  int line = 0;
  std::string type; /* "audio" or "video" */
  std::string caps;
  std::string restriction_caps;
};

/* An encoding profile: a container with stream profiles as children, or a
 * lone stream profile.  Caps are kept as their text. */
struct Profile {
  int line = 0;
  std::string kind; /* "container", "audio" or "video" */
  std::string name;
  std::string description;
  std::string format;
  std::string preset;
  std::string preset_name;
  std::string restriction;
  unsigned presence = 0;
  bool enabled = true;
  std::vector<Profile> children;
};

struct Document {
  int project_line = 0;
  int timeline_line = 0;
  std::string version = FORMAT_VERSION;
  std::string project_metas;
  std::string timeline_metas;
  bool auto_transition = false;
  std::vector<Profile> profiles;
  std::vector<Track> tracks;
  std::vector<Layer> layers;
  std::vector<Group> groups;
};

/* Why reading failed and where. */
struct ReadError {
  int line = 0;
  std::string message;
};

/* Reads @size bytes of a project file into @document; on failure returns
 * false with @error set and @document unspecified.  Never reads beyond
 * @size, needs no terminating NUL and fetches nothing. */
bool read (const char *data, size_t size, Document &document, ReadError &error);

/* The text of @document; reading it back gives the same document. */
std::string write (const Document &document);

} // namespace vok::xvok

#endif /* VOK_XVOK_DOCUMENT_PRIVATE_H */
