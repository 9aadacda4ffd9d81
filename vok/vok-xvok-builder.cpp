/* Building a timeline and its project from a project-file Document.
 *
 * The Document's shape was checked when it was read; what is checked here is
 * what only GStreamer and the library know: caps and metadata text, types
 * named by their GType names, children properties that must exist and
 * take the value given, bindings the property allows, and every refusal of
 * the library itself (a clip that would overlap, an effect it won't take).
 * The first refusal stops the building, with the file and the line of the
 * item refused.
 */
#include "vok-xvok-private.h"
#include "vok-private.h"
#include "vok-asset-private.h"
#include "core/caps-text.h"
#include "vok-effect-clip.h"
#include "vok-effect.h"
#include "vok-group.h"
#include "vok-audio-track.h"
#include "vok-video-track.h"
#include "vok-meta-container-private.h"
#include "vok-meta-text-private.h"
#include "vok-track-element-private.h"
#include "vok-test-clip.h"
#include "vok-transition-clip.h"
#include "vok-uri-clip.h"
#include "vok-title-clip.h"
#include "vok-text-overlay-clip.h"

#include <gst/controller/gstinterpolationcontrolsource.h>
#include <gst/pbutils/encoding-profile.h>

#include <map>
#include <set>
#include <unordered_map>

// Turns a parsed Document into live objects through three entry points that depend on each other's
// results. list_assets() registers the clip types and collects the assets needed,
// apply_structure() fills the project and appends tracks and layers, and apply_content() then puts
// clips, effects and groups into them. The link between the last two is position: the nth Layer
// goes to the timeline's nth layer, and a child's track number indexes the timeline's track list.
// Failures travel as a false or NULL result, with the GError set through Place; what was added
// before a refusal is not taken back here.
GST_DEBUG_CATEGORY_STATIC (vok_xvok_builder_debug);
#define GST_CAT_DEFAULT vok_xvok_builder_debug

// Each entry point calls this first, since refuse() logs to the category; the once guard makes
// repeated calls, also from several threads, register it a single time.
void
_vok_xvok_builder_init_debug (void)
{
  static gsize initialised = 0;

  if (g_once_init_enter (&initialised)) {
    GST_DEBUG_CATEGORY_INIT (vok_xvok_builder_debug, "vokxvokbuilder", 0, "vok project file building");
    g_once_init_leave (&initialised, 1);
  }
}

namespace vok::xvok {

namespace {

void refuse (GError **error, const char *filename, int line, const char *format, ...) G_GNUC_PRINTF (4, 5);

void
refuse (GError **error, const char *filename, int line, const char *format, ...)
{
  va_list args;
  va_start (args, format);
  gchar *message = g_strdup_vprintf (format, args);
  va_end (args);
  GST_INFO ("%s:%d: %s", filename, line, message);
  g_set_error (error, VOK_ERROR, VOK_ERROR_FORMATTER_MALFORMED_INPUT_FILE, "%s:%d: %s", filename, line, message);
  g_free (message);
}

/* Where a refusal stands: its file and line, for every check of one item. */
struct Place {
  const char *filename;
  int line;
  GError **error;

  // The result is false in every case, so a check can end in "return at.fail (...)" or "done ||
  // at.fail (...)". The implicit this counts as the first argument, hence 2 and 3 in the printf
  // attribute.
  bool fail (const char *format, ...) const G_GNUC_PRINTF (2, 3)
  {
    va_list args;
    va_start (args, format);
    gchar *message = g_strdup_vprintf (format, args);
    va_end (args);
    // The finished text goes through "%s" because it may quote the project file: a percent sign in
    // it must not be read as a format again.
    refuse (error, filename, line, "%s", message);
    g_free (message);
    return false;
  }

  // Takes over the cause and frees it, so the caller must not touch its pointer afterwards. A
  // callee that failed without setting an error is reported as "refused".
  bool fail_with (const char *what, GError *cause) const
  {
    bool result = fail ("%s: %s", what, cause ? cause->message : "refused");
    g_clear_error (&cause);
    return result;
  }
};

bool
add_metas (gpointer container, const std::string &text, const Place &at)
{
  // No text means no metas, which is a success. Otherwise reading and adding share one cause, as
  // adding is tried only after reading gave a structure; the structure stays owned here and is
  // freed on both outcomes.
  if (text.empty ())
    return true;
  GError *cause = NULL;
  GstStructure *metas = _vok_meta_text_read_metas (text.c_str (), &cause);
  bool added = metas && _vok_meta_container_add_metas (VOK_META_CONTAINER (container), metas, &cause);
  if (metas)
    gst_structure_free (metas);
  return added || at.fail_with ("metas not taken", cause);
}

/* Caps from their text; an empty text gives no caps. */
bool
caps_of (const std::string &text, GstCaps **caps, const Place &at)
{
  *caps = NULL;
  // Success with NULL caps: callers for which caps are mandatory, such as build_track(), have to
  // test the pointer as well as the result.
  if (text.empty ())
    return true;
  // This check runs first because it can say why a text is refused, whereas gst_caps_from_string()
  // merely returns NULL. That NULL is still tested below, for a text that passes here but that
  // GStreamer cannot parse.
  std::optional<std::string> refused = vok::core::check_caps_text (text);
  if (refused)
    return at.fail ("\"%s\" are no caps: %s", text.c_str (), refused->c_str ());
  *caps = gst_caps_from_string (text.c_str ());
  return *caps || at.fail ("\"%s\" are no caps", text.c_str ());
}

// Builds a profile and, by recursion, its children. The caller owns the reference returned; NULL
// means that the error has been set and everything made on the way was released.
GstEncodingProfile *
build_profile (const Profile &p, const Place &at)
{
  GstCaps *format, *restriction;
  if (!caps_of (p.format, &format, at))
    return NULL;
  if (!format) {
    at.fail ("an encoding profile without a format");
    return NULL;
  }
  // From here on format is owned, so a bad restriction must release it before leaving.
  if (!caps_of (p.restriction, &restriction, at)) {
    gst_caps_unref (format);
    return NULL;
  }
  const char *preset = p.preset.empty () ? NULL : p.preset.c_str ();
  GstEncodingProfile *profile;
  if (p.kind == "container")
    profile = GST_ENCODING_PROFILE (
        gst_encoding_container_profile_new (p.name.c_str (), p.description.c_str (), format, preset));
  else if (p.kind == "video")
    profile = GST_ENCODING_PROFILE (gst_encoding_video_profile_new (format, preset, restriction, p.presence));
  else
    profile = GST_ENCODING_PROFILE (gst_encoding_audio_profile_new (format, preset, restriction, p.presence));
  gst_caps_unref (format);
  // A container's constructor takes no restriction, so this call is what gives it one. The setter
  // takes over the reference, which is why restriction is not released here while format is.
  if (restriction) {
    gst_encoding_profile_set_restriction (profile, restriction);
  }
  // Empty strings are turned into NULL, so that a field left empty in the file counts as unset.
  // This also replaces the possibly empty name and description handed to the container constructor
  // above.
  gst_encoding_profile_set_name (profile, p.name.empty () ? NULL : p.name.c_str ());
  gst_encoding_profile_set_description (profile, p.description.empty () ? NULL : p.description.c_str ());
  gst_encoding_profile_set_preset_name (profile, p.preset_name.empty () ? NULL : p.preset_name.c_str ());
  gst_encoding_profile_set_presence (profile, p.presence);
  gst_encoding_profile_set_enabled (profile, p.enabled);
  // Adding hands the child's reference to the container, so releasing the parent on a later
  // failure also releases the children already added. The cast requires a container: a Document
  // must not give children to another kind. Errors name the child's own line, not the parent's.
  for (const Profile &child : p.children) {
    GstEncodingProfile *built = build_profile (child, {at.filename, child.line, at.error});
    if (!built) {
      gst_encoding_profile_unref (profile);
      return NULL;
    }
    gst_encoding_container_profile_add_profile (GST_ENCODING_CONTAINER_PROFILE (profile), built);
  }
  return profile;
}

// Makes the track with its caps at construction and sets the restriction before the timeline sees
// it. Caps are mandatory, restriction caps optional, and a type other than "audio" gives a video
// track.
bool
build_track (const Track &t, VOKTimeline *timeline, const Place &at)
{
  GstCaps *caps, *restriction;
  if (!caps_of (t.caps, &caps, at))
    return false;
  if (!caps)
    return at.fail ("a track without caps");
  if (!caps_of (t.restriction_caps, &restriction, at)) {
    gst_caps_unref (caps);
    return false;
  }
  bool audio = t.type == "audio";
  VOKTrack *track = VOK_TRACK (g_object_new (audio ? VOK_TYPE_AUDIO_TRACK : VOK_TYPE_VIDEO_TRACK, "track-type",
      audio ? VOK_TRACK_TYPE_AUDIO : VOK_TRACK_TYPE_VIDEO, "caps", caps, NULL));
  gst_caps_unref (caps);
  if (restriction) {
    vok_track_set_restriction_caps (track, restriction);
    gst_caps_unref (restriction);
  }
  return vok_timeline_add_track (timeline, track) || at.fail ("the timeline refused the track");
}

/* The clip kinds a file may name; their types must exist before their names
 * can be looked up. */
void
ensure_clip_types ()
{
  g_type_ensure (VOK_TYPE_TEST_CLIP);
  g_type_ensure (VOK_TYPE_TRANSITION_CLIP);
  g_type_ensure (VOK_TYPE_EFFECT_CLIP);
  g_type_ensure (VOK_TYPE_URI_CLIP);
  g_type_ensure (VOK_TYPE_TITLE_CLIP);
  g_type_ensure (VOK_TYPE_TEXT_OVERLAY_CLIP);
}

/* GStreamer reads a GDateTime through a GstDateTime it never releases. */
static bool
deserialize (GValue *value, const char *text)
{
  if (G_VALUE_TYPE (value) != G_TYPE_DATE_TIME)
    return gst_value_deserialize (value, text);
  GstDateTime *read = gst_date_time_new_from_iso8601_string (text);
  GDateTime *date_time = read ? gst_date_time_to_g_date_time (read) : NULL;
  if (read)
    gst_date_time_unref (read);
  // The value becomes the owner of the date, so g_value_unset() in set_property() frees it.
  // Unreadable text stores NULL and is reported by the false result.
  g_value_take_boxed (value, date_time);
  return date_time != NULL;
}

// Checks everything before the element is touched: the property exists, its type has exactly the
// name in the file, it is writable after construction, and the text gives a value in range. The
// lookup returns references to owner and pspec; the owner is not needed, and the pspec is released
// at the common exit.
bool
set_property (VOKTrackElement *element, const Property &p, const Place &at)
{
  GObject *owner;
  GParamSpec *pspec;
  if (!vok_timeline_element_lookup_child (VOK_TIMELINE_ELEMENT (element), p.name.c_str (), &owner, &pspec))
    return at.fail ("%s has no property \"%s\"", G_OBJECT_TYPE_NAME (element), p.name.c_str ());
  g_object_unref (owner);

  bool ok = false;
  GValue value = G_VALUE_INIT;
  g_value_init (&value, pspec->value_type);
  // g_param_value_validate() returns TRUE when it had to change the value, so an out-of-range
  // value is refused instead of clamped: for a double limited to 0 to 1, "1.5" would become 1 and
  // is therefore an error.
  if (p.type != g_type_name (pspec->value_type))
    at.fail ("\"%s\" holds a %s, not a %s", p.name.c_str (), g_type_name (pspec->value_type), p.type.c_str ());
  else if (!(pspec->flags & G_PARAM_WRITABLE) || (pspec->flags & G_PARAM_CONSTRUCT_ONLY))
    at.fail ("\"%s\" cannot be set", p.name.c_str ());
  else if (!deserialize (&value, p.value.c_str ()) || g_param_value_validate (pspec, &value))
    at.fail ("\"%s\" is no valid value of \"%s\"", p.value.c_str (), p.name.c_str ());
  else
    ok = true;
  if (ok)
    vok_timeline_element_set_child_property_by_pspec (VOK_TIMELINE_ELEMENT (element), pspec, &value);
  g_value_unset (&value);
  g_param_spec_unref (pspec);
  return ok;
}

bool
bind (VOKTrackElement *element, const Binding &b, const Place &at)
{
  // The enum values belong to the class, so the number is copied out before the class is released;
  // afterwards mode serves only as a found or not found flag.
  GEnumClass *modes = G_ENUM_CLASS (g_type_class_ref (GST_TYPE_INTERPOLATION_MODE));
  GEnumValue *mode = g_enum_get_value_by_nick (modes, b.mode.c_str ());
  gint mode_value = mode ? mode->value : 0;
  g_type_class_unref (modes);
  if (!mode)
    return at.fail ("no interpolation mode \"%s\"", b.mode.c_str ());

  GstControlSource *source = gst_interpolation_control_source_new ();
  g_object_set (source, "mode", mode_value, NULL);
  // The curve is complete before it is bound. Setting a time that already has a point replaces its
  // value, so of two points at the same time the later one in the file stays.
  for (const TimedValue &point : b.values)
    gst_timed_value_control_source_set (GST_TIMED_VALUE_CONTROL_SOURCE (source), point.time, point.value);
  bool bound = _vok_track_element_restore_binding (element, source, b.property.c_str (), b.absolute);
  gst_object_unref (source);
  return bound || at.fail ("\"%s\" of %s cannot be bound", b.property.c_str (), G_OBJECT_TYPE_NAME (element));
}

// Restores the active state, metas and properties, but not the bindings, which bind_child() adds
// in a later pass. A false from the setter is a refusal only if the state still differs from the
// one wanted; an element already in that state passes.
bool
fill_child (VOKTrackElement *element, const Child &c, const Place &at)
{
  if (!vok_track_element_set_active (element, c.active) && vok_track_element_is_active (element) != c.active)
    return at.fail ("%s cannot be made %s", G_OBJECT_TYPE_NAME (element), c.active ? "active" : "inactive");
  if (!add_metas (element, c.metas, at))
    return false;
  for (const Property &p : c.properties)
    if (!set_property (element, p, {at.filename, p.line, at.error}))
      return false;
  return true;
}

/* Once every child of the clip is back: the curves count as kept to the
 * content each child then plays, through every time effect above it. */
bool
bind_child (VOKTrackElement *element, const Child &c, const Place &at)
{
  for (const Binding &b : c.bindings)
    if (!bind (element, b, {at.filename, b.line, at.error}))
      return false;
  return true;
}

// Holds the state shared while clips and groups are built: the tracks by number and every finished
// clip or group by its id. It keeps the lookup, file name and error location by reference or
// pointer, so it must not outlive the call that made it.
class ContentBuilder {
 public:
  ContentBuilder (VOKTimeline *timeline, const AssetLookup &lookup, const char *filename, GError **error)
      : timeline_ (timeline), lookup_ (lookup), filename_ (filename), error_ (error)
  {
    // A copy of the list in the timeline's order, which must be the Document's track order since
    // Child::track indexes it without a bounds check; the tracks must therefore be in place before
    // this runs.
    for (GList *l = timeline->tracks; l; l = l->next)
      tracks_.push_back (VOK_TRACK (l->data));
  }

  bool build (const Document &document)
  {
    // Both layer lists are walked in step, so the timeline needs at least one layer per Document
    // layer, in the same order. Groups come last because their children are found by ids that
    // building the clips records.
    GList *layer = timeline_->layers;
    for (const Layer &l : document.layers) {
      for (const Clip &c : l.clips)
        if (!build_clip (c, VOK_LAYER (layer->data)))
          return false;
      layer = layer->next;
    }
    for (const Group &g : document.groups)
      if (!build_group (g))
        return false;
    return true;
  }

 private:
  Place at (int line) const { return {filename_, line, error_}; }

  // Restores one clip in passes: the clip and its metas, then each child, then the effect order,
  // and finally the bindings. Each pass relies on the ones before it being complete for all
  // children.
  bool build_clip (const Clip &c, VOKLayer *layer)
  {
    GType type = g_type_from_name (c.type.c_str ());
    VOKAsset *asset = lookup_ (type, c.asset_id);
    if (!asset)
      return at (c.line).fail ("the asset \"%s\" is not available", c.asset_id.c_str ());
    GError *cause = NULL;
    VOKClip *clip = vok_layer_add_asset_full (layer, asset, c.start, c.inpoint, c.duration,
        (VOKTrackType) c.track_types, &cause);
    if (!clip)
      return at (c.line).fail_with ("the clip was refused", cause);
    elements_[c.id] = VOK_TIMELINE_ELEMENT (clip);
    if (!add_metas (clip, c.metas, at (c.line)))
      return false;

    // Counts the core children already matched per track and type. Two children of one type in
    // track 0 ask for number 0 and then 1, so each entry in the file gets its own element.
    std::map<std::pair<unsigned, std::string>, unsigned> matched;
    std::vector<std::pair<VOKBaseEffect *, unsigned>> effects;
    std::vector<VOKTrackElement *> children;
    for (const Child &child : c.children) {
      VOKTrackElement *element = child.effect ? add_effect (clip, child)
                                              : find_core_child (clip, child, matched[{child.track, child.type}]++);
      if (!element || !fill_child (element, child, at (child.line)))
        return false;
      children.push_back (element);
      if (child.effect)
        effects.push_back ({VOK_BASE_EFFECT (element), child.index});
    }
    // Indexes are set once all effects are in, because a position has meaning only among the
    // effects the clip holds. An effect already in its place is left alone.
    for (const auto &effect : effects)
      if ((unsigned) vok_clip_get_top_effect_index (clip, effect.first) != effect.second &&
          !vok_clip_set_top_effect_index (clip, effect.first, effect.second))
        return at (c.line).fail ("an effect cannot take the index %u", effect.second);
    for (size_t i = 0; i < children.size (); i++)
      if (!bind_child (children[i], c.children[i], at (c.children[i].line)))
        return false;
    return true;
  }

  /* The @nth core child of the type in the track. */
  VOKTrackElement *find_core_child (VOKClip *clip, const Child &child, unsigned nth)
  {
    for (GList *l = VOK_CONTAINER_CHILDREN (clip); l; l = l->next) {
      VOKTrackElement *element = VOK_TRACK_ELEMENT (l->data);
      // The count drops only for elements that pass the other tests, as && stops earlier. With nth
      // 1, the first match compares 1 with 0 and leaves nth at 0, and the second match is
      // returned.
      if (vok_track_element_is_core (element) && vok_track_element_get_track (element) == tracks_[child.track] &&
          child.type == G_OBJECT_TYPE_NAME (element) && nth-- == 0)
        return element;
    }
    at (child.line).fail ("the clip has no %s in track %u", child.type.c_str (), child.track);
    return NULL;
  }

  VOKTrackElement *add_effect (VOKClip *clip, const Child &child)
  {
    VOKAsset *asset = lookup_ (VOK_TYPE_EFFECT, child.asset_id);
    GObject *effect = asset ? vok_asset_extract (asset, NULL) : NULL;
    if (!effect) {
      at (child.line).fail ("the effect \"%s\" cannot be made", child.asset_id.c_str ());
      return NULL;
    }
    // This reference keeps the effect alive while it is being added. Once released, the clip's own
    // keeps the returned pointer valid, and an effect that was not added is freed.
    gst_object_ref_sink (effect);
    bool added = vok_track_element_get_element (VOK_TRACK_ELEMENT (effect)) &&
        vok_container_add (VOK_CONTAINER (clip), VOK_TIMELINE_ELEMENT (effect));
    gst_object_unref (effect);
    if (!added) {
      at (child.line).fail ("the effect \"%s\" cannot be added", child.asset_id.c_str ());
      return NULL;
    }
    // The track is not passed along when adding, so where the effect ended up is compared with the
    // file's track number.
    if (vok_track_element_get_track (VOK_TRACK_ELEMENT (effect)) != tracks_[child.track]) {
      at (child.line).fail ("the effect \"%s\" went to another track", child.asset_id.c_str ());
      return NULL;
    }
    return VOK_TRACK_ELEMENT (effect);
  }

  bool build_group (const Group &g)
  {
    VOKGroup *group = vok_group_new ();
    gst_object_ref_sink (group);
    bool ok = true;
    // Children may be clips or groups, but a nested group has to come earlier in the Document than
    // the group that holds it, since ids are recorded as each one is finished.
    for (const std::string &id : g.children)
      if (!vok_container_add (VOK_CONTAINER (group), elements_[id])) {
        ok = at (g.line).fail ("\"%s\" cannot join the group \"%s\"", id.c_str (), g.id.c_str ());
        break;
      }
    ok = ok && add_metas (group, g.metas, at (g.line));
    elements_[g.id] = VOK_TIMELINE_ELEMENT (group);
    gst_object_unref (group);
    return ok;
  }

  VOKTimeline *timeline_;
  const AssetLookup &lookup_;
  const char *filename_;
  GError **error_;
  std::vector<VOKTrack *> tracks_;
  std::unordered_map<std::string, VOKTimelineElement *> elements_; /* borrowed: the timeline holds them */
};

} // namespace

bool
apply_structure (const Document &document, VOKProject *project, VOKTimeline *timeline, const char *filename,
    GError **error)
{
  _vok_xvok_builder_init_debug ();
  Place project_place{filename, document.project_line, error};
  if (!add_metas (project, document.project_metas, project_place))
    return false;
  // Set after the project's metas, so the Document's own version replaces one that the metas text
  // may carry.
  vok_meta_container_set_string (VOK_META_CONTAINER (project), VOK_META_FORMAT_VERSION, document.version.c_str ());
  for (const Profile &p : document.profiles) {
    GstEncodingProfile *profile = build_profile (p, {filename, p.line, error});
    if (!profile)
      return false;
    vok_project_add_encoding_profile (project, profile);
    gst_encoding_profile_unref (profile);
  }

  if (!add_metas (timeline, document.timeline_metas, {filename, document.timeline_line, error}))
    return false;
  // The timeline's setting goes first and each layer's own follows below, so the value stored for
  // a layer is the last one applied to it.
  vok_timeline_set_auto_transition (timeline, document.auto_transition);
  for (const Track &t : document.tracks)
    if (!build_track (t, timeline, {filename, t.line, error}))
      return false;
  // One layer is appended per Document layer, empty ones included, which keeps the positions that
  // ContentBuilder::build() walks by.
  for (const Layer &l : document.layers) {
    VOKLayer *layer = vok_timeline_append_layer (timeline);
    vok_layer_set_auto_transition (layer, l.auto_transition);
    if (!add_metas (layer, l.metas, {filename, l.line, error}))
      return false;
  }
  return true;
}

bool
list_assets (const Document &document, const char *filename, std::vector<AssetNeed> &needs, GError **error)
{
  _vok_xvok_builder_init_debug ();
  ensure_clip_types ();
  std::set<std::pair<GType, std::string>> named;
  for (const Layer &l : document.layers) {
    for (const Clip &c : l.clips) {
      GType type = g_type_from_name (c.type.c_str ());
      // An unregistered name gives type 0 and is caught first. The other tests keep out names of
      // registered types that are no clips or that make no objects.
      if (!type || !g_type_is_a (type, VOK_TYPE_CLIP) || !_vok_asset_type_makes_objects (type)) {
        refuse (error, filename, c.line, "\"%s\" is no kind of clip", c.type.c_str ());
        return false;
      }
      if (named.insert ({type, c.asset_id}).second)
        needs.push_back ({type, c.asset_id, c.line});
      for (const Child &child : c.children)
        if (child.effect && named.insert ({VOK_TYPE_EFFECT, child.asset_id}).second)
          needs.push_back ({VOK_TYPE_EFFECT, child.asset_id, child.line});
    }
  }
  return true;
}

// Needs the types registered by list_assets() and the tracks and layers from apply_structure().
// The lookup is called only during this call; a NULL from it refuses the clip or effect that
// asked.
bool
apply_content (const Document &document, VOKTimeline *timeline, const AssetLookup &lookup, const char *filename,
    GError **error)
{
  _vok_xvok_builder_init_debug ();
  return ContentBuilder (timeline, lookup, filename, error).build (document);
}

} // namespace vok::xvok
