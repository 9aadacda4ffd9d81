/* Private: project files between their Document and the library's objects.
 *
 * Saving captures a timeline and its project into a Document
 * (vok-xvok-capture.cpp).  Loading applies a Document in two steps
 * (vok-xvok-builder.cpp): first what needs no asset (project metas and
 * encoding profiles, the timeline's metas, tracks and layers), then, once
 * the project holds every asset the clips name, the clips with their
 * children and the groups.  Every refusal is a VOK_ERROR_FORMATTER_MALFORMED_INPUT_FILE
 * GError whose message begins with the file's name and the line. */
#ifndef VOK_XVOK_PRIVATE_H
#define VOK_XVOK_PRIVATE_H

#include "vok-project.h"
#include "vok-timeline.h"
#include "vok-xvok-document-private.h"

#include <functional>

namespace vok::xvok {

/* An asset the clips of a document need, with the first line naming it. */
struct AssetNeed {
  GType type;
  std::string id;
  int line;
};

/* The project's answer for an asset a clip names (borrowed), or NULL. */
using AssetLookup = std::function<VOKAsset *(GType type, const std::string &id)>;

Document capture (VOKProject *project, VOKTimeline *timeline);

bool apply_structure (const Document &document, VOKProject *project, VOKTimeline *timeline, const char *filename,
    GError **error);

/* The distinct assets of the document's clips, in the order first named. */
bool list_assets (const Document &document, const char *filename, std::vector<AssetNeed> &needs, GError **error);

bool apply_content (const Document &document, VOKTimeline *timeline, const AssetLookup &lookup, const char *filename,
    GError **error);

} // namespace vok::xvok

G_BEGIN_DECLS

/* Loads @size bytes of a project file into @timeline, an empty timeline
 * extracted from @project, requesting every asset synchronously.  The whole
 * of loading a file short of reading it and of the main loop, for fuzzing:
 * any bytes give TRUE or FALSE with @error set, never a crash. */
gboolean _vok_xvok_load_bytes (VOKProject *project, VOKTimeline *timeline, const guint8 *data, gsize size,
    const gchar *filename, GError **error);

G_END_DECLS

#endif /* VOK_XVOK_PRIVATE_H */
