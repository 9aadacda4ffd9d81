/* VOKTestClip: a clip of generated test video and audio.
 *
 * Its core children are a VOKVideoTestSource and a VOKAudioTestSource.
 * Its assets are identified by a list of fields, "max-duration=30" or
 * "framerate=30/1, max-duration=93.0"; a max-duration given as an integer
 * is in nanoseconds, as a double in seconds.  The NULL id is the plain test
 * clip.
 */
#include "vok-test-clip.h"
#include "vok-asset.h"
#include "vok-audio-test-source.h"
#include "vok-video-test-source.h"

GST_DEBUG_CATEGORY_STATIC (vok_test_clip_debug);
#define GST_CAT_DEFAULT vok_test_clip_debug

static void vok_test_clip_extractable_init (VOKExtractableInterface *iface);

G_DEFINE_TYPE_WITH_CODE (VOKTestClip, vok_test_clip, VOK_TYPE_SOURCE_CLIP,
    G_IMPLEMENT_INTERFACE (VOK_TYPE_EXTRACTABLE, vok_test_clip_extractable_init)
    GST_DEBUG_CATEGORY_INIT (vok_test_clip_debug, "voktestclip", 0, "vok test clips"))

static GstStructure *
parse_id (const gchar *id)
{
  gchar *description = g_strdup_printf ("VOKTestClip%s%s", id && *id ? ", " : "", id ? id : "");
  GstStructure *fields = gst_structure_from_string (description, NULL);
  g_free (description);
  return fields;
}

static gboolean
max_duration_of (const GstStructure *fields, GstClockTime *max_duration)
{
  const GValue *value = gst_structure_get_value (fields, "max-duration");
  if (!value)
    return FALSE;
  if (G_VALUE_HOLDS_DOUBLE (value)) {
    *max_duration = (GstClockTime) (g_value_get_double (value) * GST_SECOND);
    return TRUE;
  }
  GValue as_time = G_VALUE_INIT;
  g_value_init (&as_time, G_TYPE_UINT64);
  gboolean ok = g_value_transform (value, &as_time);
  if (ok)
    *max_duration = g_value_get_uint64 (&as_time);
  g_value_unset (&as_time);
  return ok;
}

static gchar *
check_id (GType type, const gchar *id, GError **error)
{
  GstStructure *fields = parse_id (id);
  if (!fields) {
    g_set_error (error, VOK_ERROR, VOK_ERROR_ASSET_WRONG_ID, "invalid test clip id \"%s\"", id);
    return NULL;
  }
  gst_structure_free (fields);
  return g_strdup (id ? id : "");
}

static void
set_asset (VOKExtractable *self, VOKAsset *asset)
{
  GstStructure *fields = parse_id (vok_asset_get_id (asset));
  GstClockTime max_duration;

  if (fields && max_duration_of (fields, &max_duration))
    vok_timeline_element_set_max_duration (VOK_TIMELINE_ELEMENT (self), max_duration);
  if (fields)
    gst_structure_free (fields);
}

static void
vok_test_clip_extractable_init (VOKExtractableInterface *iface)
{
  iface->check_id = check_id;
  iface->set_asset = set_asset;
}

static VOKTrackElement *
create_track_element (VOKClip *clip, VOKTrackType type)
{
  if (type == VOK_TRACK_TYPE_VIDEO)
    return VOK_TRACK_ELEMENT (g_object_new (VOK_TYPE_VIDEO_TEST_SOURCE, NULL));
  if (type == VOK_TRACK_TYPE_AUDIO)
    return VOK_TRACK_ELEMENT (g_object_new (VOK_TYPE_AUDIO_TEST_SOURCE, NULL));
  return NULL;
}

static void
vok_test_clip_class_init (VOKTestClipClass *klass)
{
  VOK_CLIP_CLASS (klass)->create_track_element = create_track_element;
}

static void
vok_test_clip_init (VOKTestClip *self)
{
}

VOKTestClip *
vok_test_clip_new (void)
{
  return VOK_TEST_CLIP (g_object_new (VOK_TYPE_TEST_CLIP, NULL));
}

/* The pattern goes to the video children the clip has. */
void
vok_test_clip_set_vpattern (VOKTestClip *self, VOKVideoTestPattern vpattern)
{
  g_return_if_fail (VOK_IS_TEST_CLIP (self));

  for (GList *l = VOK_CONTAINER_CHILDREN (self); l; l = l->next)
    if (VOK_IS_VIDEO_TEST_SOURCE (l->data))
      vok_timeline_element_set_child_properties (VOK_TIMELINE_ELEMENT (l->data), "pattern", (gint) vpattern,
          NULL);
}
