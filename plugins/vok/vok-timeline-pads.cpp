/* Both plug-in elements play a timeline held as their only child: each of
 * the timeline's track pads becomes a src pad of the element, under the
 * same name, and tracks added later get a pad of their own.  A pad nobody
 * links drops its stream, as a demuxer's unused streams do, so that the
 * others still play: a project used as a clip in a video track has its
 * audio left over. */
#include "vok-timeline-pads.h"

static GstPadProbeReturn
drop_when_unlinked (GstPad *pad, GstPadProbeInfo *info, gpointer user_data)
{
  return gst_pad_is_linked (pad) ? GST_PAD_PROBE_OK : GST_PAD_PROBE_DROP;
}

static void
ghost_track_pad (GstBin *bin, GstPad *track_pad)
{
  gchar *name = gst_pad_get_name (track_pad);
  GstPad *ghost = gst_ghost_pad_new (name, track_pad);
  g_free (name);

  gst_pad_add_probe (ghost, (GstPadProbeType) (GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_BUFFER_LIST),
      drop_when_unlinked, NULL, NULL);
  gst_pad_set_active (ghost, TRUE);
  gst_element_add_pad (GST_ELEMENT (bin), ghost);
}

static void
track_pad_added_cb (GstElement *timeline, GstPad *pad, GstBin *bin)
{
  ghost_track_pad (bin, pad);
}

static void
track_pad_removed_cb (GstElement *timeline, GstPad *pad, GstBin *bin)
{
  GstPad *ghost = gst_element_get_static_pad (GST_ELEMENT (bin), GST_PAD_NAME (pad));

  if (ghost) {
    gst_pad_set_active (ghost, FALSE);
    gst_element_remove_pad (GST_ELEMENT (bin), ghost);
    gst_object_unref (ghost);
  }
}

static void
ghost_existing_pad (const GValue *item, gpointer bin)
{
  ghost_track_pad (GST_BIN (bin), GST_PAD (g_value_get_object (item)));
}

/* Ghosts every track pad of @timeline onto @bin, follows later tracks and
 * announces that the first set is complete. */
void
vok_timeline_pads_expose (GstBin *bin, VOKTimeline *timeline)
{
  GstIterator *pads = gst_element_iterate_src_pads (GST_ELEMENT (timeline));

  gst_iterator_foreach (pads, ghost_existing_pad, bin);
  gst_iterator_free (pads);
  g_signal_connect (timeline, "pad-added", G_CALLBACK (track_pad_added_cb), bin);
  g_signal_connect (timeline, "pad-removed", G_CALLBACK (track_pad_removed_cb), bin);
  gst_element_no_more_pads (GST_ELEMENT (bin));
}

static void
hide_existing_pad (const GValue *item, gpointer bin)
{
  track_pad_removed_cb (NULL, GST_PAD (g_value_get_object (item)), GST_BIN (bin));
}

/* Undoes vok_timeline_pads_expose(). */
void
vok_timeline_pads_hide (GstBin *bin, VOKTimeline *timeline)
{
  g_signal_handlers_disconnect_by_data (timeline, bin);
  GstIterator *pads = gst_element_iterate_src_pads (GST_ELEMENT (timeline));
  gst_iterator_foreach (pads, hide_existing_pad, bin);
  gst_iterator_free (pads);
}

/* Whether @timeline has a track to play. */
gboolean
vok_timeline_pads_any (VOKTimeline *timeline)
{
  return GST_ELEMENT (timeline)->numsrcpads > 0;
}
