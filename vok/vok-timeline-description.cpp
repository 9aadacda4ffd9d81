/* Timeline descriptions: the grammar lives in core/timeline-description; this
 * turns a parsed description into the tracks, layers, clips, effects and
 * transitions of a timeline.  The timeline is complete when the call returns,
 * or the call fails with a GError naming the word at fault; a timeline that
 * fails half-way keeps what was added before the fault, and its caller drops
 * it.
 */
#include "vok-timeline-description-private.h"
#include "vok-effect-private.h"
#include "vok-private.h"
#include "vok.h"

#include "core/timeline-description.h"

#include <string>
#include <string.h>

// Builds a timeline from description text in two passes over one parsed command list. The loader
// strips the scheme and hands the text to build, which parses all of it, adds the tracks, then
// applies the other commands in order. Build carries what later commands need from earlier ones:
// effects go onto the last clip, and a transition is only noted until the next clip arrives to
// overlap the one before it. Failures go through fail_at_subject and end the build at once.
GST_DEBUG_CATEGORY_STATIC (vok_timeline_description_debug);
#define GST_CAT_DEFAULT vok_timeline_description_debug

void
_vok_timeline_description_init_debug (void)
{
  static gsize initialised = 0;

  if (g_once_init_enter (&initialised)) {
    GST_DEBUG_CATEGORY_INIT (vok_timeline_description_debug, "voktimelinedescription", 0, "vok timeline descriptions");
    g_once_init_leave (&initialised, 1);
  }
}

using vok::core::DescriptionCommand;
using vok::core::DescriptionCommandKind;
using vok::core::DescriptionError;

namespace {

/* The state of one build: where clips go, the clip that effects and
 * transitions refer to, and the transition waiting for its second clip. */
struct Build {
  VOKTimeline *timeline;
  vok::core::DescriptionPlacer placer;
  // Borrowed, and NULL until a first clip has been fully added; add_clip sets it as its last step.
  VOKClip *last_clip = nullptr;
  // Points into the parsed command vector, so that vector must outlive the Build and must not grow
  // or move meanwhile. NULL means that no transition is waiting.
  const DescriptionCommand *pending_transition = nullptr;
  VOKVideoStandardTransitionType pending_type = VOK_VIDEO_STANDARD_TRANSITION_TYPE_NONE;
};

// The result is FALSE in every case, so gboolean callers can return the call itself; those that
// return a pointer ignore it and return NULL.
gboolean
fail_at_subject (const DescriptionCommand &command, const std::string &message, GError **error)
{
  DescriptionError fault{command.subject_word, command.subject_offset, command.subject, message};
  // The text goes in as an argument of "%s" because it can quote the description, where a percent
  // sign must not be read as a format.
  g_set_error (error, VOK_ERROR, VOK_ERROR_FORMATTER_MALFORMED_INPUT_FILE, "%s",
      vok::core::describe_error (fault).c_str ());
  return FALSE;
}

/* Without +track commands a description has an audio and a video track. */
void
add_tracks (VOKTimeline *timeline, const std::vector<DescriptionCommand> &commands)
{
  bool any = false;
  // Only track commands count here, so the tracks exist before the first clip is added, wherever
  // the commands stand in the text.
  for (const DescriptionCommand &command : commands) {
    if (command.kind != DescriptionCommandKind::Track)
      continue;
    any = true;
    if (command.track_type == vok::core::DescriptionTrackType::Audio)
      vok_timeline_add_track (timeline, VOK_TRACK (vok_audio_track_new ()));
    else
      vok_timeline_add_track (timeline, VOK_TRACK (vok_video_track_new ()));
  }
  if (!any) {
    vok_timeline_add_track (timeline, VOK_TRACK (vok_video_track_new ()));
    vok_timeline_add_track (timeline, VOK_TRACK (vok_audio_track_new ()));
  }
}

// Writes the value only when the nick is found, so a caller's default survives a miss.
gboolean
enum_value_of_nick (GType type, const std::string &nick, gint *value)
{
  GEnumClass *klass = G_ENUM_CLASS (g_type_class_ref (type));
  GEnumValue *found = g_enum_get_value_by_nick (klass, nick.c_str ());
  if (found)
    *value = found->value;
  // The found entry belongs to the class, so its value is read before this reference is dropped.
  g_type_class_unref (klass);
  return found != NULL;
}

/* Test patterns are videotestsrc's own; its enum type exists once the
 * element's class does. */
gboolean
test_pattern_of_nick (const std::string &nick, VOKVideoTestPattern *pattern)
{
  GstElementFactory *factory = gst_element_factory_find ("videotestsrc");
  if (!factory)
    return FALSE;
  // Loading can return another feature object than the one passed in, with a reference of its own;
  // the type is therefore read from the loaded one, and both are released separately.
  GstPluginFeature *loaded = gst_plugin_feature_load (GST_PLUGIN_FEATURE (factory));
  gst_object_unref (factory);
  if (!loaded)
    return FALSE;
  // Taking a class reference runs the element's class setup, which installs the "pattern" property
  // and so makes its enum type available without creating an element.
  GObjectClass *klass = G_OBJECT_CLASS (
      g_type_class_ref (gst_element_factory_get_element_type (GST_ELEMENT_FACTORY (loaded))));
  GParamSpec *pspec = g_object_class_find_property (klass, "pattern");
  gint value = 0;
  gboolean found = pspec && G_IS_PARAM_SPEC_ENUM (pspec) && enum_value_of_nick (pspec->value_type, nick, &value);
  g_type_class_unref (klass);
  gst_object_unref (loaded);
  *pattern = (VOKVideoTestPattern) value;
  return found;
}

// Appends layers until the index exists, then picks by position. With one layer and priority 2,
// the lengths 1 and 2 each cause an append, and at length 3 the entry at index 2 is returned.
VOKLayer *
layer_at (VOKTimeline *timeline, unsigned priority)
{
  while (g_list_length (timeline->layers) <= priority)
    vok_timeline_append_layer (timeline);
  return VOK_LAYER (g_list_nth_data (timeline->layers, priority));
}

/* Clips come from their type's default asset, so that a saved project
 * names an asset it can load again. */
VOKClip *
clip_of_asset (GType type, const DescriptionCommand &command, GError **error)
{
  GError *refusal = NULL;
  VOKAsset *asset = vok_asset_request (type, NULL, &refusal);
  GObject *clip = asset ? vok_asset_extract (asset, &refusal) : NULL;
  if (!clip) {
    // The message is copied into the error before the refusal is freed below.
    fail_at_subject (command, refusal ? refusal->message : "no clip of this kind", error);
    g_clear_error (&refusal);
  }
  g_clear_object (&asset);
  return clip ? VOK_CLIP (clip) : NULL;
}

/* The clip of a clip command, not yet placed; @pattern is a test clip's. */
VOKClip *
make_clip (const DescriptionCommand &command, VOKVideoTestPattern *pattern, GError **error)
{
  switch (command.kind) {
    case DescriptionCommandKind::TestClip:
      // The nick is resolved first, so an unknown pattern fails before a clip is made.
      if (!test_pattern_of_nick (command.subject, pattern)) {
        fail_at_subject (command, "not a test pattern", error);
        return NULL;
      }
      return clip_of_asset (VOK_TYPE_TEST_CLIP, command, error);
    case DescriptionCommandKind::Clip: {
      GError *refusal = NULL;
      VOKUriClip *clip = vok_uri_clip_new_full (command.subject.c_str (), &refusal);
      if (!clip) {
        fail_at_subject (command, refusal->message, error);
        g_error_free (refusal);
      }
      // After a failure this is NULL, which the cast lets through, so the caller sees NULL as for
      // the other kinds.
      return VOK_CLIP (clip);
    }
    case DescriptionCommandKind::Title: {
      VOKClip *clip = clip_of_asset (VOK_TYPE_TITLE_CLIP, command, error);
      if (clip)
        g_object_set (clip, "text", command.subject.c_str (), NULL);
      return clip;
    }
    // Effects, transitions and tracks are taken by apply and do not get here; a new command kind
    // that is not a clip needs its own case there.
    default:
      g_assert_not_reached ();
  }
  return NULL;
}

/* Gives @type to the transition clips that the timeline made over the
 * overlap that starts where @clip does; FALSE when there are none. */
gboolean
set_transitions_before (VOKClip *clip, GstClockTime overlap, VOKVideoStandardTransitionType type)
{
  // If the earlier clip runs from 0 to 5 s and the overlap is 1 s, this clip starts at 4 s and the
  // search covers 4 to 5 s. The start test leaves out transitions that merely reach into that
  // span, and the loop goes on after a match because several may start there.
  GstClockTime start = vok_timeline_element_get_start (VOK_TIMELINE_ELEMENT (clip));
  GList *clips = vok_layer_get_clips_in_interval (vok_clip_get_layer (clip), start, start + overlap);
  gboolean found = FALSE;
  for (GList *l = clips; l; l = l->next) {
    if (VOK_IS_TRANSITION_CLIP (l->data) && vok_timeline_element_get_start (VOK_TIMELINE_ELEMENT (l->data)) == start) {
      g_object_set (l->data, "vtype", type, NULL);
      found = TRUE;
    }
  }
  // The list comes with a reference on each clip, so both the list and those references are
  // released.
  g_list_free_full (clips, gst_object_unref);
  return found;
}

gboolean
add_clip (Build &build, const DescriptionCommand &command, GError **error)
{
  VOKVideoTestPattern pattern = VOK_VIDEO_TEST_PATTERN_SMPTE;
  VOKClip *clip = make_clip (command, &pattern, error);
  if (!clip)
    return FALSE;

  /* A media file's clip lasts, unless told otherwise, to the file's end. */
  GstClockTime inpoint = command.inpoint.value_or (0);
  GstClockTime duration = command.duration.value_or (0);
  if (!command.duration) {
    GstClockTime whole = vok_timeline_element_get_duration (VOK_TIMELINE_ELEMENT (clip));
    // An unknown length is the largest 64-bit value and would pass the comparison alone, hence the
    // separate test. For a 10 s file, an in-point of 4 s leaves 6 s, while one of 10 s is refused,
    // which also keeps the subtraction from wrapping.
    if (!GST_CLOCK_TIME_IS_VALID (whole) || whole <= inpoint) {
      // The clip is in no layer yet, so the floating reference it was born with is sunk and
      // dropped to free it.
      gst_object_unref (gst_object_ref_sink (clip));
      return fail_at_subject (command, "the file has nothing after the in-point", error);
    }
    duration = whole - inpoint;
  }
  // Stays empty when no transition waits, which tells the placer that no overlap is wanted.
  std::optional<uint64_t> overlap;
  if (build.pending_transition)
    overlap = build.pending_transition->duration.value_or (vok::core::kDefaultTransitionDuration);
  std::optional<uint64_t> start = build.placer.place (command.layer, command.start, duration, overlap);
  if (!start) {
    gst_object_unref (gst_object_ref_sink (clip));
    return fail_at_subject (command, "the transition before it is longer than its layer", error);
  }
  VOKTimelineElement *element = VOK_TIMELINE_ELEMENT (clip);
  // The times are set before the clip joins its layer, because it enters the edit model, and gets
  // its automatic transitions, with the values it has at that moment.
  vok_timeline_element_set_start (element, *start);
  vok_timeline_element_set_inpoint (element, inpoint);
  vok_timeline_element_set_duration (element, duration);
  if (!command.name.empty () && !vok_timeline_element_set_name (element, command.name.c_str ())) {
    gst_object_unref (gst_object_ref_sink (clip));
    return fail_at_subject (command, "the name \"" + command.name + "\" is taken", error);
  }

  GError *refusal = NULL;
  if (!vok_layer_add_clip_full (layer_at (build.timeline, command.layer), clip, &refusal)) {
    std::string message = refusal ? refusal->message : "the layer refused the clip";
    g_clear_error (&refusal);
    return fail_at_subject (command, message, error);
  }

  if (command.kind == DescriptionCommandKind::TestClip)
    vok_test_clip_set_vpattern (VOK_TEST_CLIP (clip), pattern);
  if (build.pending_transition) {
    // The timeline has made the transition clips by now, so they only need their type. If none is
    // found, the error names the transition's word and not the clip's.
    if (!set_transitions_before (clip, *overlap, build.pending_type))
      return fail_at_subject (*build.pending_transition, "the clips do not overlap", error);
    // Cleared so that the transition applies to one pair of clips only.
    build.pending_transition = nullptr;
  }
  build.last_clip = clip;
  return TRUE;
}

gboolean
add_effect (Build &build, const DescriptionCommand &command, GError **error)
{
  if (_vok_effect_description_track_type (command.subject.c_str ()) == VOK_TRACK_TYPE_UNKNOWN)
    return fail_at_subject (command, "not an effect", error);
  // Sinking gives this function a reference of its own, so the single unref at the end serves all
  // paths: it frees a refused effect and leaves an added one to its clip.
  VOKEffect *effect = VOK_EFFECT (gst_object_ref_sink (vok_effect_new (command.subject.c_str ())));
  VOKTimelineElement *element = VOK_TIMELINE_ELEMENT (effect);
  gboolean added = FALSE;
  if (!command.name.empty () && !vok_timeline_element_set_name (element, command.name.c_str ()))
    fail_at_subject (command, "the name \"" + command.name + "\" is taken", error);
  else if (!(added = vok_container_add (VOK_CONTAINER (build.last_clip), element)))
    fail_at_subject (command, "the clip before it takes no such effect", error);
  gst_object_unref (effect);
  return added;
}

// Creates no clip itself: it checks the type and leaves the command for the next add_clip to
// finish. The nick of the "none" type is refused like an unknown one.
gboolean
add_transition (Build &build, const DescriptionCommand &command, GError **error)
{
  gint type = VOK_VIDEO_STANDARD_TRANSITION_TYPE_NONE;
  if (!enum_value_of_nick (VOK_TYPE_VIDEO_STANDARD_TRANSITION_TYPE, command.subject, &type) ||
      type == VOK_VIDEO_STANDARD_TRANSITION_TYPE_NONE)
    return fail_at_subject (command, "not a transition (see --list-transitions)", error);
  // Must be on before the second clip is added, since that is when the overlap gets its
  // transitions. It is not switched off again, so later overlaps in this timeline get them too.
  vok_timeline_set_auto_transition (build.timeline, TRUE);
  build.pending_transition = &command;
  build.pending_type = (VOKVideoStandardTransitionType) type;
  return TRUE;
}

gboolean
apply (Build &build, const DescriptionCommand &command, GError **error)
{
  switch (command.kind) {
    case DescriptionCommandKind::Effect:
      return add_effect (build, command, error);
    case DescriptionCommandKind::Transition:
      return add_transition (build, command, error);
    case DescriptionCommandKind::Track:
      // Already handled by add_tracks.
      return TRUE;
    default:
      return add_clip (build, command, error);
  }
}

} // namespace

/* Fills @timeline, which has no tracks yet, from @description. */
static gboolean
build (VOKTimeline *timeline, const gchar *description, GError **error)
{
  g_return_val_if_fail (VOK_IS_TIMELINE (timeline), FALSE);
  g_return_val_if_fail (description != NULL, FALSE);

  _vok_timeline_description_init_debug ();

  // The whole text is parsed before the timeline is touched, so a grammar error leaves it
  // unchanged.
  vok::core::ParsedDescription parsed = vok::core::parse_description (description);
  if (parsed.error) {
    g_set_error (error, VOK_ERROR, VOK_ERROR_FORMATTER_MALFORMED_INPUT_FILE, "%s",
        vok::core::describe_error (*parsed.error).c_str ());
    return FALSE;
  }
  GST_DEBUG ("building %zu commands", parsed.commands.size ());

  add_tracks (timeline, parsed.commands);
  // Declared after the parsed commands, which it points into, and so destroyed before them.
  Build build{timeline};
  for (const DescriptionCommand &command : parsed.commands)
    if (!apply (build, command, error))
      return FALSE;
  return TRUE;
}

// The text after the scheme is passed on as it stands, without URI unescaping. A URI with another
// scheme is a caller's mistake: it returns FALSE and leaves the error unset.
gboolean
_vok_timeline_description_load (VOKProject *project, VOKTimeline *timeline, const gchar *uri, GError **error)
{
  g_return_val_if_fail (g_str_has_prefix (uri, VOK_TIMELINE_DESCRIPTION_SCHEME ":"), FALSE);
  return build (timeline, uri + strlen (VOK_TIMELINE_DESCRIPTION_SCHEME ":"), error);
}
