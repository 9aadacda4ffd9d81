/* VOKTransitionClip: a clip that blends the clips it overlaps.
 *
 * Its core children are transitions: a VOKVideoTransition of the clip's
 * "vtype" per video track, a VOKAudioTransition per audio track.  The
 * "vtype" field and property and the video transitions' "transition-type",
 * a children property of theirs and so of the clip, agree: a change of one
 * reaches the others.  It takes
 * no effects and brings no sources, so the overlap rule never sees it.
 * Assets name it by the nick of its type ("crossfade", "bar-wipe-lr", ...;
 * no id means a crossfade); a new "vtype" binds the clip to the asset of
 * that type, and a new asset sets the type.
 *
 * Layers with automatic transitions make and drop these clips themselves
 * (vok-auto-transitions.cpp); such a clip is marked automatic, stays out of
 * the edit model and has its transition placed by the library.
 */
#include "vok-transition-clip.h"
#include "vok-transition-clip-private.h"
#include "vok-audio-transition.h"
#include "vok-asset.h"
#include "vok-extractable.h"
#include "vok-video-transition.h"

GST_DEBUG_CATEGORY_STATIC (vok_transition_clip_debug);
#define GST_CAT_DEFAULT vok_transition_clip_debug

struct _VOKTransitionClipPrivate {
  gboolean automatic; /* made and kept by its layer */
};

enum {
  PROP_0,
  PROP_VTYPE,
  N_PROPERTIES
};

static GParamSpec *properties[N_PROPERTIES];

static void vok_transition_clip_extractable_init (VOKExtractableInterface *iface);

G_DEFINE_TYPE_WITH_CODE (VOKTransitionClip, vok_transition_clip, VOK_TYPE_CLIP,
    G_ADD_PRIVATE (VOKTransitionClip)
    G_IMPLEMENT_INTERFACE (VOK_TYPE_EXTRACTABLE, vok_transition_clip_extractable_init)
    GST_DEBUG_CATEGORY_INIT (vok_transition_clip_debug, "voktransitionclip", 0, "vok transition clips"));

/* The type a nick names; NONE for an unknown nick. */
static VOKVideoStandardTransitionType
type_of_nick (const gchar *nick)
{
  GEnumClass *types = G_ENUM_CLASS (g_type_class_ref (VOK_TYPE_VIDEO_STANDARD_TRANSITION_TYPE));
  GEnumValue *value = g_enum_get_value_by_nick (types, nick && *nick ? nick : "crossfade");
  VOKVideoStandardTransitionType type = value ? (VOKVideoStandardTransitionType) value->value
                                              : VOK_VIDEO_STANDARD_TRANSITION_TYPE_NONE;
  g_type_class_unref (types);
  return type;
}

static gchar *
check_id (GType type, const gchar *id, GError **error)
{
  if (type_of_nick (id) == VOK_VIDEO_STANDARD_TRANSITION_TYPE_NONE) {
    g_set_error (error, VOK_ERROR, VOK_ERROR_ASSET_WRONG_ID, "no transition type \"%s\"", id);
    return NULL;
  }
  return g_strdup (id && *id ? id : "crossfade");
}

/* The nick of @vtype, which is its asset's id; NULL for an unknown type. */
static const gchar *
nick_of_type (VOKVideoStandardTransitionType vtype)
{
  GEnumClass *types = G_ENUM_CLASS (g_type_class_ref (VOK_TYPE_VIDEO_STANDARD_TRANSITION_TYPE));
  GEnumValue *value = g_enum_get_value (types, vtype);
  g_type_class_unref (types);
  return value ? value->value_nick : NULL;
}

/* A clip bound to an asset follows the type to that type's asset. */
static void
bind_to_type (VOKTransitionClip *self, VOKVideoStandardTransitionType vtype)
{
  VOKAsset *current = vok_extractable_get_asset (VOK_EXTRACTABLE (self));
  const gchar *nick = nick_of_type (vtype);

  if (current && nick && g_strcmp0 (vok_asset_get_id (current), nick)) {
    VOKAsset *asset = vok_asset_request (VOK_TYPE_TRANSITION_CLIP, nick, NULL);
    if (asset) {
      vok_extractable_set_asset (VOK_EXTRACTABLE (self), asset);
      g_object_unref (asset);
    }
  }
}

static gboolean
has_video_transitions (VOKTransitionClip *self)
{
  for (GList *l = VOK_CONTAINER_CHILDREN (self); l; l = l->next)
    if (VOK_IS_VIDEO_TRANSITION (l->data))
      return TRUE;
  return FALSE;
}

/* The clip's video transitions take the new blend.  A clip with video
 * transitions keeps a blend: "none" would leave them disagreeing. */
static void
set_vtype (VOKTransitionClip *self, VOKVideoStandardTransitionType vtype)
{
  if (self->vtype == vtype)
    return;
  if (vtype == VOK_VIDEO_STANDARD_TRANSITION_TYPE_NONE && has_video_transitions (self)) {
    GST_INFO_OBJECT (self, "keeping a blend for its video transitions");
    return;
  }
  self->vtype = vtype;
  for (GList *l = VOK_CONTAINER_CHILDREN (self); l; l = l->next)
    if (VOK_IS_VIDEO_TRANSITION (l->data))
      vok_video_transition_set_transition_type (VOK_VIDEO_TRANSITION (l->data), vtype);
  bind_to_type (self, vtype);
  g_object_notify_by_pspec (G_OBJECT (self), properties[PROP_VTYPE]);
}

static void
set_asset (VOKExtractable *self, VOKAsset *asset)
{
  set_vtype (VOK_TRANSITION_CLIP (self), type_of_nick (vok_asset_get_id (asset)));
}

/* A clip made without an asset is named as its type's asset would be; one
 * without a blend by the default asset's id. */
static gchar *
get_id (VOKExtractable *self)
{
  VOKAsset *asset = vok_extractable_get_asset (self);
  if (asset)
    return g_strdup (vok_asset_get_id (asset));
  VOKVideoStandardTransitionType vtype = VOK_TRANSITION_CLIP (self)->vtype;
  return check_id (VOK_TYPE_TRANSITION_CLIP,
      vtype == VOK_VIDEO_STANDARD_TRANSITION_TYPE_NONE ? NULL : nick_of_type (vtype), NULL);
}

static void
vok_transition_clip_extractable_init (VOKExtractableInterface *iface)
{
  iface->check_id = check_id;
  iface->get_id = get_id;
  iface->set_asset = set_asset;
}

static VOKTrackElement *
create_track_element (VOKClip *clip, VOKTrackType type)
{
  if (type == VOK_TRACK_TYPE_AUDIO)
    return VOK_TRACK_ELEMENT (vok_audio_transition_new ());
  if (type != VOK_TRACK_TYPE_VIDEO)
    return NULL;
  /* A clip of no type blends video as a crossfade. */
  VOKTransitionClip *self = VOK_TRANSITION_CLIP (clip);
  if (self->vtype == VOK_VIDEO_STANDARD_TRANSITION_TYPE_NONE)
    set_vtype (self, VOK_VIDEO_STANDARD_TRANSITION_TYPE_CROSSFADE);
  VOKVideoTransition *transition = vok_video_transition_new ();
  vok_video_transition_set_transition_type (transition, self->vtype);
  return VOK_TRACK_ELEMENT (transition);
}

/* A type a video transition takes, as a children property, becomes the
 * clip's and its other transitions'. */
static void
child_type_changed (VOKVideoTransition *child, GParamSpec *pspec, VOKTransitionClip *self)
{
  set_vtype (self, vok_video_transition_get_transition_type (child));
}

static void
child_added (VOKContainer *container, VOKTimelineElement *element)
{
  if (VOK_IS_VIDEO_TRANSITION (element))
    g_signal_connect_object (element, "notify::transition-type", G_CALLBACK (child_type_changed), container,
        (GConnectFlags) 0);
}

static void
child_removed (VOKContainer *container, VOKTimelineElement *element)
{
  g_signal_handlers_disconnect_by_func (element, (gpointer) child_type_changed, container);
}

static void
vok_transition_clip_set_property (GObject *object, guint property_id, const GValue *value, GParamSpec *pspec)
{
  switch (property_id) {
    case PROP_VTYPE:
      set_vtype (VOK_TRANSITION_CLIP (object), (VOKVideoStandardTransitionType) g_value_get_enum (value));
      break;
    default:
      G_OBJECT_WARN_INVALID_PROPERTY_ID (object, property_id, pspec);
  }
}

static void
vok_transition_clip_get_property (GObject *object, guint property_id, GValue *value, GParamSpec *pspec)
{
  switch (property_id) {
    case PROP_VTYPE:
      g_value_set_enum (value, VOK_TRANSITION_CLIP (object)->vtype);
      break;
    default:
      G_OBJECT_WARN_INVALID_PROPERTY_ID (object, property_id, pspec);
  }
}

static void
vok_transition_clip_class_init (VOKTransitionClipClass *klass)
{
  GObjectClass *object_class = G_OBJECT_CLASS (klass);

  object_class->set_property = vok_transition_clip_set_property;
  object_class->get_property = vok_transition_clip_get_property;
  VOK_CLIP_CLASS (klass)->create_track_element = create_track_element;
  VOK_CLIP_CLASS (klass)->can_add_effects = FALSE;
  VOK_CONTAINER_CLASS (klass)->child_added = child_added;
  VOK_CONTAINER_CLASS (klass)->child_removed = child_removed;

  /**
   * VOKTransitionClip:vtype:
   * The blend of the clip's video transitions made from now on.
   */
  properties[PROP_VTYPE] = g_param_spec_enum ("vtype", "Video transition type", "The blend of video transitions",
      VOK_TYPE_VIDEO_STANDARD_TRANSITION_TYPE, VOK_VIDEO_STANDARD_TRANSITION_TYPE_CROSSFADE,
      (GParamFlags) (G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS | G_PARAM_EXPLICIT_NOTIFY));
  g_object_class_install_properties (object_class, N_PROPERTIES, properties);
}

static void
vok_transition_clip_init (VOKTransitionClip *self)
{
  self->priv = (VOKTransitionClipPrivate *) vok_transition_clip_get_instance_private (self);
  self->vtype = VOK_VIDEO_STANDARD_TRANSITION_TYPE_CROSSFADE;
}

/**
 * vok_transition_clip_new:
 * @vtype: the blend of its video transitions; none makes a crossfade once
 *   the clip has video
 *
 * Returns: (transfer floating) (nullable): a new transition clip, or NULL
 * for a value that is no transition type.
 */
VOKTransitionClip *
vok_transition_clip_new (VOKVideoStandardTransitionType vtype)
{
  GEnumClass *types = G_ENUM_CLASS (g_type_class_ref (VOK_TYPE_VIDEO_STANDARD_TRANSITION_TYPE));
  gboolean known = g_enum_get_value (types, vtype) != NULL;
  g_type_class_unref (types);
  if (!known) {
    GST_WARNING ("no transition type %d", (gint) vtype);
    return NULL;
  }
  return VOK_TRANSITION_CLIP (g_object_new (VOK_TYPE_TRANSITION_CLIP, "vtype", vtype, NULL));
}

/**
 * vok_transition_clip_new_for_nick:
 * @nick: the nick of a #VOKVideoStandardTransitionType
 *
 * Returns: (transfer floating) (nullable): a new transition clip, or NULL for
 * an unknown nick.
 */
VOKTransitionClip *
vok_transition_clip_new_for_nick (const gchar *nick)
{
  VOKVideoStandardTransitionType type = type_of_nick (nick);
  return type == VOK_VIDEO_STANDARD_TRANSITION_TYPE_NONE ? NULL : vok_transition_clip_new (type);
}

gboolean
_vok_transition_clip_is_automatic (VOKClip *clip)
{
  return VOK_IS_TRANSITION_CLIP (clip) && VOK_TRANSITION_CLIP (clip)->priv->automatic;
}

void
_vok_transition_clip_set_automatic (VOKTransitionClip *clip)
{
  clip->priv->automatic = TRUE;
}
