/* VOKSourceClip: the base of clips whose core children produce media.
 *
 * Source clips take top effects.
 */
#include "vok-source-clip.h"
#include "vok-private.h"
#include "vok-extractable.h"
#include "vok-source-clip-asset.h"
#include "vok-test-clip-private.h"

GST_DEBUG_CATEGORY_STATIC (vok_source_clip_debug);
#define GST_CAT_DEFAULT vok_source_clip_debug

#define TIME_OVERLAY_ID "time-overlay"

static void vok_source_clip_extractable_init (VOKExtractableInterface *iface);

G_DEFINE_ABSTRACT_TYPE_WITH_CODE (VOKSourceClip, vok_source_clip, VOK_TYPE_CLIP,
    G_IMPLEMENT_INTERFACE (VOK_TYPE_EXTRACTABLE, vok_source_clip_extractable_init)
    GST_DEBUG_CATEGORY_INIT (vok_source_clip_debug, "voksourceclip", 0, "vok source clips"));

/* The kind itself is abstract: its one asset, "time-overlay", gives test
 * clips that draw the running time.  Subclasses inherit these: their own
 * assets take any id and make their own objects, as every clip's do. */
static gchar *
check_id (GType type, const gchar *id, GError **error)
{
  if (type != VOK_TYPE_SOURCE_CLIP)
    return g_strdup (id ? id : "");
  if (g_strcmp0 (id, TIME_OVERLAY_ID) != 0) {
    g_set_error (error, VOK_ERROR, VOK_ERROR_ASSET_WRONG_ID, "no source clip asset \"%s\"", id ? id : "");
    return NULL;
  }
  return g_strdup (id);
}

static GObject *
new_for_id (GType type, const gchar *id)
{
  if (type != VOK_TYPE_SOURCE_CLIP)
    return G_OBJECT (g_object_new (type, NULL));
  VOKTestClip *clip = VOK_TEST_CLIP (g_object_new (VOK_TYPE_TEST_CLIP, NULL));
  _vok_test_clip_set_time_overlay (clip);
  return G_OBJECT (clip);
}

static void
vok_source_clip_extractable_init (VOKExtractableInterface *iface)
{
  iface->asset_type = VOK_TYPE_SOURCE_CLIP_ASSET;
  iface->check_id = check_id;
  iface->new_for_id = new_for_id;
}

static void
vok_source_clip_class_init (VOKSourceClipClass *klass)
{
  VOK_CLIP_CLASS (klass)->can_add_effects = TRUE;
  VOK_CLIP_CLASS (klass)->brings_sources = TRUE;
}

static void
vok_source_clip_init (VOKSourceClip *self)
{
}
