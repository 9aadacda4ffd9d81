/* Capturing a timeline and its project as a project-file Document.
 *
 * What is captured is what loading can rebuild: every layer with its clips
 * in the layer's order, each clip's top effects (VOKEffect) and the
 * children properties and control bindings of all its children in tracks;
 * the groups, each after its members; the tracks with their caps; the
 * project's encoding profiles; the metas of everything that has them.
 * Children properties are saved where they differ from their default, the
 * rest being what a rebuilt element starts with.  Automatic transitions are
 * left out: loading makes them again.
 */
#include "vok-xvok-private.h"
#include "vok-private.h"
#include "vok-base-effect.h"
#include "vok-effect.h"
#include "vok-group.h"
#include "vok-meta-container-private.h"
#include "vok-transition-clip-private.h"

#include <gst/controller/gstinterpolationcontrolsource.h>
#include <gst/pbutils/encoding-profile.h>

#include <algorithm>
#include <cstring>
#include <unordered_map>

// Walks a live project and timeline once and copies what it finds into a plain Document. capture
// () builds a temporary Capture, whose constructor does the whole walk, and takes the finished
// Document from it. The order of the walk matters: tracks come first because children are saved
// with a track's index, then layers, whose clips receive the ids that groups list as their
// members, and groups last. The free functions before the class turn single values (metas, caps,
// profiles, bindings, properties) into text or structs.
GST_DEBUG_CATEGORY_STATIC (vok_xvok_capture_debug);
#define GST_CAT_DEFAULT vok_xvok_capture_debug

// The category must exist before anything here logs, so capture () calls this first. Repeated
// calls and calls from several threads are fine, as g_once_init_enter () lets one of them do the
// work.
void
_vok_xvok_capture_init_debug (void)
{
  static gsize initialised = 0;

  if (g_once_init_enter (&initialised)) {
    GST_DEBUG_CATEGORY_INIT (vok_xvok_capture_debug, "vokxvokcapture", 0, "vok project file capture");
    g_once_init_leave (&initialised, 1);
  }
}

namespace vok::xvok {

namespace {

// Takes ownership of @text and frees it; NULL becomes the empty string.
std::string
take_string (gchar *text)
{
  std::string result (text ? text : "");
  g_free (text);
  return result;
}

// A container without metas gives "" instead of the text of an empty structure, so "no metas" has
// one form in the Document.
std::string
metas_of (gpointer container)
{
  const GstStructure *metas = _vok_meta_container_peek_metas (VOK_META_CONTAINER (container));
  if (!metas || gst_structure_n_fields (metas) == 0)
    return "";
  return take_string (vok_meta_container_metas_to_string (VOK_META_CONTAINER (container)));
}

// Consumes the reference to @caps, so it is for getters that hand one over, such as g_object_get
// () and the format and restriction getters of encoding profiles. Borrowed caps would lose a
// reference their owner still counts on.
std::string
caps_text (GstCaps *caps)
{
  std::string text = caps ? take_string (gst_caps_to_string (caps)) : "";
  if (caps)
    gst_caps_unref (caps);
  return text;
}

Profile
capture_profile (GstEncodingProfile *profile)
{
  Profile p;
  p.kind = GST_IS_ENCODING_CONTAINER_PROFILE (profile) ? "container"
      : GST_IS_ENCODING_VIDEO_PROFILE (profile)        ? "video"
                                                       : "audio";
  const gchar *name = gst_encoding_profile_get_name (profile);
  const gchar *description = gst_encoding_profile_get_description (profile);
  const gchar *preset = gst_encoding_profile_get_preset (profile);
  const gchar *preset_name = gst_encoding_profile_get_preset_name (profile);
  // Unset strings come back NULL, from which a std::string must not be built.
  p.name = name ? name : "";
  p.description = description ? description : "";
  p.format = caps_text (gst_encoding_profile_get_format (profile));
  p.preset = preset ? preset : "";
  p.preset_name = preset_name ? preset_name : "";
  p.restriction = caps_text (gst_encoding_profile_get_restriction (profile));
  p.presence = gst_encoding_profile_get_presence (profile);
  p.enabled = gst_encoding_profile_is_enabled (profile);
  // The list belongs to the container profile and is not freed; each stream profile in it is
  // captured by the same function.
  if (GST_IS_ENCODING_CONTAINER_PROFILE (profile))
    for (const GList *l = gst_encoding_container_profile_get_profiles (GST_ENCODING_CONTAINER_PROFILE (profile)); l;
         l = l->next)
      p.children.push_back (capture_profile (GST_ENCODING_PROFILE (l->data)));
  return p;
}

// Reading is needed to save a property and writing to restore it, and a construct-only one can no
// longer be set on an element that exists. "name" and "parent" say which object this is and where
// it sits, so they are not settings to carry over.
bool
is_saved_property (GParamSpec *pspec)
{
  GParamFlags needed = (GParamFlags) (G_PARAM_READABLE | G_PARAM_WRITABLE);
  return (pspec->flags & needed) == needed && !(pspec->flags & G_PARAM_CONSTRUCT_ONLY) &&
      strcmp (pspec->name, "name") != 0 && strcmp (pspec->name, "parent") != 0;
}

// False means there is nothing to save, either because @name has no binding or because its source
// is of another kind; only the second case is logged. @binding is filled only when the result is
// true.
bool
capture_binding (VOKTrackElement *element, const char *name, Binding &binding)
{
  GstControlBinding *control = vok_track_element_get_control_binding (element, name);
  if (!control)
    return false;
  GstControlSource *source = NULL;
  gboolean absolute = FALSE;
  // g_object_get () returns a new reference to the source, which is dropped at the end whether or
  // not the binding was captured.
  g_object_get (control, "control-source", &source, "absolute", &absolute, NULL);
  bool captured = source && GST_IS_INTERPOLATION_CONTROL_SOURCE (source);
  if (captured) {
    GstInterpolationMode mode;
    g_object_get (source, "mode", &mode, NULL);
    GEnumClass *modes = G_ENUM_CLASS (g_type_class_ref (GST_TYPE_INTERPOLATION_MODE));
    binding.mode = g_enum_get_value (modes, mode)->value_nick;
    g_type_class_unref (modes);
    binding.property = name;
    binding.absolute = absolute;
    GList *values = gst_timed_value_control_source_get_all (GST_TIMED_VALUE_CONTROL_SOURCE (source));
    for (GList *l = values; l; l = l->next) {
      GstTimedValue *value = (GstTimedValue *) l->data;
      binding.values.push_back ({value->timestamp, value->value});
    }
    // Only the list is ours: the timed values still belong to the source, which is why the loop
    // copies them.
    g_list_free (values);
  } else {
    GST_WARNING_OBJECT (element, "the binding of %s has no interpolation source: not saved", name);
  }
  if (source)
    gst_object_unref (source);
  return captured;
}

/* Properties differing from their defaults, and every binding. */
void
capture_properties (VOKTrackElement *element, Child &child)
{
  guint n = 0;
  GParamSpec **pspecs = vok_timeline_element_list_children_properties (VOK_TIMELINE_ELEMENT (element), &n);
  std::vector<std::string> seen;
  for (guint i = 0; i < n; i++) {
    GParamSpec *pspec = pspecs[i];
    // Several objects inside an element can have a property of the same name. The first listed is
    // kept, since the reader refuses a child that gives or binds one name twice.
    if (std::find (seen.begin (), seen.end (), pspec->name) != seen.end ())
      continue;
    seen.push_back (pspec->name);

    Binding binding;
    // Bindings are looked for before the property filter, so a bound property whose current value
    // is its default still keeps its binding.
    if (capture_binding (element, pspec->name, binding))
      child.bindings.push_back (std::move (binding));
    if (!is_saved_property (pspec))
      continue;
    GValue value = G_VALUE_INIT;
    g_value_init (&value, pspec->value_type);
    vok_timeline_element_get_child_property_by_pspec (VOK_TIMELINE_ELEMENT (element), pspec, &value);
    if (!g_param_value_defaults (pspec, &value)) {
      gchar *text = gst_value_serialize (&value);
      if (text)
        child.properties.push_back ({0, pspec->name, g_type_name (pspec->value_type), text});
      else
        GST_DEBUG_OBJECT (element, "%s cannot be written as text: not saved", pspec->name);
      g_free (text);
    }
    g_value_unset (&value);
  }
  // Both the array and a reference to each pspec in it are owned here.
  for (guint i = 0; i < n; i++)
    g_param_spec_unref (pspecs[i]);
  g_free (pspecs);
}

// Holds the Document being filled and the two tables that turn object pointers into the indexes
// and ids it uses. An instance serves for one capture.
class Capture {
 public:
  Capture (VOKProject *project, VOKTimeline *timeline) : timeline_ (timeline)
  {
    document_.project_metas = metas_of (project);
    for (const GList *l = vok_project_list_encoding_profiles (project); l; l = l->next)
      document_.profiles.push_back (capture_profile (GST_ENCODING_PROFILE (l->data)));
    document_.auto_transition = vok_timeline_get_auto_transition (timeline);
    document_.timeline_metas = metas_of (timeline);
    for (GList *l = timeline->tracks; l; l = l->next)
      capture_track (VOK_TRACK (l->data));
    for (GList *l = timeline->layers; l; l = l->next)
      capture_layer (VOK_LAYER (l->data));
    // Runs after all the layers, because a group can only list members that already have an id.
    for (GList *l = vok_timeline_get_groups (timeline); l; l = l->next)
      capture_group (VOK_GROUP (l->data));
  }

  Document document_;

 private:
  void capture_track (VOKTrack *track)
  {
    Track t;
    t.type = vok_track_get_track_type (track) == VOK_TRACK_TYPE_AUDIO ? "audio" : "video";
    const GstCaps *caps = vok_track_get_caps (track);
    // These caps are borrowed, so caps_text (), which drops a reference, must not be used on them;
    // the restriction caps below are a reference of our own.
    t.caps = caps ? take_string (gst_caps_to_string (caps)) : "ANY";
    GstCaps *restriction = NULL;
    g_object_get (track, "restriction-caps", &restriction, NULL);
    t.restriction_caps = caps_text (restriction);
    // The size before the push is the position the track is about to take: 0 for the first, 1 for
    // the second.
    track_index_[track] = document_.tracks.size ();
    document_.tracks.push_back (std::move (t));
  }

  void capture_layer (VOKLayer *layer)
  {
    Layer l;
    // The priority is the position in the list, not a value asked of the layer. The reader accepts
    // only 0, 1, 2 and so on without gaps.
    l.priority = document_.layers.size ();
    l.auto_transition = vok_layer_get_auto_transition (layer);
    l.metas = metas_of (layer);
    GList *clips = vok_layer_get_clips (layer);
    for (GList *c = clips; c; c = c->next)
      if (!_vok_transition_clip_is_automatic (VOK_CLIP (c->data)))
        l.clips.push_back (capture_clip (VOK_CLIP (c->data)));
    g_list_free_full (clips, gst_object_unref);
    document_.layers.push_back (std::move (l));
  }

  Clip capture_clip (VOKClip *clip)
  {
    VOKTimelineElement *element = VOK_TIMELINE_ELEMENT (clip);
    Clip c;
    // Clips and groups number their ids from the same table, so no number repeats: two clips and
    // then a group give "c0", "c1" and "g2".
    c.id = "c" + std::to_string (ids_.size ());
    ids_[element] = c.id;
    /* The asset's kind, which may be an abstract one making clips of
     * another: its ids are the ones that name the asset. */
    VOKAsset *asset = vok_extractable_get_asset (VOK_EXTRACTABLE (clip));
    c.type = g_type_name (asset ? vok_asset_get_extractable_type (asset) : G_OBJECT_TYPE (clip));
    c.asset_id = asset ? vok_asset_get_id (asset) : take_string (vok_extractable_get_id (VOK_EXTRACTABLE (clip)));
    c.start = element->start;
    c.inpoint = element->inpoint;
    c.duration = element->duration;
    c.track_types = vok_clip_get_supported_formats (clip);
    c.metas = metas_of (clip);

    // Top effects are told apart from the core children by membership of this list, whose
    // references are held until the last of them is captured.
    GList *effects = vok_clip_get_top_effects (clip);
    for (GList *l = VOK_CONTAINER_CHILDREN (clip); l; l = l->next) {
      VOKTrackElement *child = VOK_TRACK_ELEMENT (l->data);
      if (!g_list_find (effects, child))
        capture_child (clip, child, false, c);
    }
    /* Top effects in index order, as loading adds them. */
    for (GList *l = effects; l; l = l->next)
      capture_child (clip, VOK_TRACK_ELEMENT (l->data), true, c);
    g_list_free_full (effects, gst_object_unref);
    return c;
  }

  void capture_child (VOKClip *clip, VOKTrackElement *element, bool effect, Clip &clip_doc)
  {
    VOKTrack *track = vok_track_element_get_track (element);
    // A child outside any track has no index to be saved under, and only a VOKEffect has the
    // description that an effect is rebuilt from. Such children are logged and left out while the
    // clip itself is still saved.
    if (!track || (effect && !VOK_IS_EFFECT (element))) {
      GST_WARNING_OBJECT (element, "not in a track or not made from a description: not saved");
      return;
    }
    Child child;
    child.effect = effect;
    child.track = track_index_[track];
    child.active = vok_track_element_is_active (element);
    child.metas = metas_of (element);
    if (effect) {
      child.asset_id = take_string (vok_extractable_get_id (VOK_EXTRACTABLE (element)));
      // The index is asked of the clip, not counted from the effects saved so far, so leaving one
      // out does not renumber the others.
      child.index = vok_clip_get_top_effect_index (clip, VOK_BASE_EFFECT (element));
    } else {
      child.type = G_OBJECT_TYPE_NAME (element);
    }
    capture_properties (element, child);
    clip_doc.children.push_back (std::move (child));
  }

  /* Groups come after their members: a group's member groups first. */
  void capture_group (VOKGroup *group)
  {
    VOKTimelineElement *element = VOK_TIMELINE_ELEMENT (group);
    // A nested group may be reached through its parent and again from the timeline's list; having
    // an id marks it as written already.
    if (ids_.count (element) || !VOK_CONTAINER_CHILDREN (group))
      return;
    Group g;
    for (GList *l = VOK_CONTAINER_CHILDREN (group); l; l = l->next) {
      if (VOK_IS_GROUP (l->data))
        capture_group (VOK_GROUP (l->data));
      // Looked up after the recursion, which may just have given the member its id. Members
      // without one, such as an automatic transition, are passed over.
      auto id = ids_.find (VOK_TIMELINE_ELEMENT (l->data));
      if (id != ids_.end ())
        g.children.push_back (id->second);
    }
    // The reader refuses a group with no members, so one left with none is not written and gets no
    // id.
    if (g.children.empty ())
      return;
    g.id = "g" + std::to_string (ids_.size ());
    ids_[element] = g.id;
    g.metas = metas_of (group);
    document_.groups.push_back (std::move (g));
  }

  VOKTimeline *timeline_;
  // Position of each track in the Document, complete before the first layer is captured.
  std::unordered_map<VOKTrack *, unsigned> track_index_;
  // Ids given so far to clips and groups; its size also supplies the next number.
  std::unordered_map<VOKTimelineElement *, std::string> ids_;
};

} // namespace

Document
capture (VOKProject *project, VOKTimeline *timeline)
{
  _vok_xvok_capture_init_debug ();
  return Capture (project, timeline).document_;
}

} // namespace vok::xvok
