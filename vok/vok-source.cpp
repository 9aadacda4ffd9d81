/* VOKSource: a track element that produces media.
 *
 * Sources live in the engine as "ruzsource" objects and have content of
 * their own, so the clip's in-point applies to them.
 */
#include "vok-source.h"
#include "vok-source-private.h"

GST_DEBUG_CATEGORY_STATIC (vok_source_debug);
#define GST_CAT_DEFAULT vok_source_debug

G_DEFINE_ABSTRACT_TYPE_WITH_CODE (VOKSource, vok_source, VOK_TYPE_TRACK_ELEMENT,
    GST_DEBUG_CATEGORY_INIT (vok_source_debug, "voksource", 0, "vok sources"));

static void
vok_source_class_init (VOKSourceClass *klass)
{
  VOK_TRACK_ELEMENT_CLASS (klass)->ruz_factory_name = "ruzsource";
}

static void
vok_source_init (VOKSource *self)
{
  vok_track_element_set_has_internal_source (VOK_TRACK_ELEMENT (self), TRUE);
}

/* The bin shows its "src" only while the content feeds the tail, so that
 * an engine object waiting for a late pad (a decoder's, again after each
 * stop) holds early seeks instead of sending them into an unlinked tail. */
static void
expose_tail (GstElement *bin, GstElement *tail)
{
  GstPad *tail_src = gst_element_get_static_pad (tail, "src");

  gst_element_add_pad (bin, gst_ghost_pad_new ("src", tail_src));
  gst_object_unref (tail_src);
}

static void
content_pad_added_cb (GstElement *content, GstPad *pad, GstElement *tail)
{
  GstPad *sinkpad = gst_element_get_static_pad (tail, "sink");
  GstElement *bin = GST_ELEMENT (gst_object_get_parent (GST_OBJECT (tail)));

  if (bin && GST_PAD_IS_SRC (pad) && !gst_pad_is_linked (sinkpad) && gst_pad_link (pad, sinkpad) == GST_PAD_LINK_OK)
    expose_tail (bin, tail);
  gst_clear_object (&bin);
  gst_object_unref (sinkpad);
}

static void
content_pad_removed_cb (GstElement *content, GstPad *pad, GstElement *tail)
{
  GstPad *sinkpad = gst_element_get_static_pad (tail, "sink");
  GstElement *bin = GST_ELEMENT (gst_object_get_parent (GST_OBJECT (tail)));
  GstPad *srcpad = bin && !gst_pad_is_linked (sinkpad) ? gst_element_get_static_pad (bin, "src") : NULL;

  if (srcpad) {
    gst_element_remove_pad (bin, srcpad);
    gst_object_unref (srcpad);
  }
  gst_clear_object (&bin);
  gst_object_unref (sinkpad);
}

/* A content with a "src" of its own is linked by it, checking the
 * templates only: its caps query would ask every element behind it. */
static gboolean
link_content (GstElement *content, GstElement *tail)
{
  GstPad *src = gst_element_get_static_pad (content, "src");
  if (!src)
    return gst_element_link (content, tail);
  GstPad *sink = gst_element_get_static_pad (tail, "sink");
  GstPadLinkReturn linked = gst_pad_link_full (src, sink,
      (GstPadLinkCheck) (GST_PAD_LINK_CHECK_HIERARCHY | GST_PAD_LINK_CHECK_TEMPLATE_CAPS));
  gst_object_unref (sink);
  gst_object_unref (src);
  return linked == GST_PAD_LINK_OK;
}

GstElement *
_vok_source_wrap (GstElement *content, GstElement *tail)
{
  GstElement *bin = gst_bin_new (NULL);

  gst_bin_add_many (GST_BIN (bin), content, tail, NULL);
  if (link_content (content, tail)) {
    expose_tail (bin, tail);
    return bin;
  }
  g_signal_connect_object (content, "pad-added", G_CALLBACK (content_pad_added_cb), tail, (GConnectFlags) 0);
  g_signal_connect_object (content, "pad-removed", G_CALLBACK (content_pad_removed_cb), tail, (GConnectFlags) 0);
  return bin;
}
