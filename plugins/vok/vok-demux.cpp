/* vokdemux: plays the timeline of a project file.
 *
 * The element's sink takes the bytes of a project file and nothing else;
 * it collects the whole stream, loads it as a project once the stream
 * ends, and then plays the project's timeline: each track becomes a src
 * pad, as in voksrc.  A stream that is not a readable project posts an
 * error naming the problem.  Input is bounded, so that an endless or
 * hostile stream cannot exhaust memory.
 */
#include "vok-demux.h"
#include "vok-timeline-pads.h"

#include <glib/gstdio.h>

GST_DEBUG_CATEGORY_STATIC (vok_demux_debug);
#define GST_CAT_DEFAULT vok_demux_debug

/* Far above any project an editor writes, far below what hurts. */
#define MAX_PROJECT_BYTES (256 * 1024 * 1024)

struct _VOKDemux {
  GstBin parent_instance;

  GstPad *sinkpad;       /* the project's bytes; owned by the element */
  GByteArray *data;      /* the bytes collected so far; owned */
  VOKTimeline *timeline; /* the loaded timeline; held by the bin */
};

static GstStaticPadTemplate sink_template = GST_STATIC_PAD_TEMPLATE ("sink", GST_PAD_SINK, GST_PAD_ALWAYS,
    GST_STATIC_CAPS ("application/xvok"));

static GstStaticPadTemplate src_template = GST_STATIC_PAD_TEMPLATE ("src_%s", GST_PAD_SRC, GST_PAD_SOMETIMES,
    GST_STATIC_CAPS ("video/x-raw(ANY); audio/x-raw(ANY)"));

G_DEFINE_TYPE_WITH_CODE (VOKDemux, vok_demux, GST_TYPE_BIN,
    GST_DEBUG_CATEGORY_INIT (vok_demux_debug, "vokdemux", 0,
        "vok project demuxer"));

/* Loads @data as a project through a private copy on disk, which is what
 * the project loader reads. */
static VOKTimeline *
load_timeline (GByteArray *data, GError **error)
{
  gchar *path = NULL;
  gint fd = g_file_open_tmp ("vokdemux-XXXXXX.xvok", &path, error);
  if (fd < 0)
    return NULL;
  close (fd);

  VOKTimeline *timeline = NULL;
  if (g_file_set_contents (path, (const gchar *) data->data, data->len, error)) {
    gchar *uri = gst_filename_to_uri (path, error);
    if (uri) {
      VOKProject *project = vok_project_new (uri);
      GObject *extracted = vok_asset_extract (VOK_ASSET (project), error);
      if (extracted)
        timeline = VOK_TIMELINE (extracted);
      gst_object_unref (project);
      g_free (uri);
    }
  }
  g_unlink (path);
  g_free (path);
  return timeline;
}

/* Project files open with their root element, after at most an XML
 * declaration and comments: anything else is some other stream. */
static gboolean
looks_like_project (GByteArray *data)
{
  static const gchar root[] = "<xvok";
  guint window = MIN (data->len, 4096);

  return g_strstr_len ((const gchar *) data->data, window, root) != NULL;
}

static gboolean
play_project (VOKDemux *self)
{
  GError *error = NULL;

  if (!looks_like_project (self->data)) {
    GST_ELEMENT_ERROR (self, STREAM, WRONG_TYPE, ("Not a vok project"),
        ("%u bytes without a project's root element", self->data->len));
    return FALSE;
  }
  /* Applications that only build pipelines (gst-launch-1.0) never
   * initialise the library themselves. */
  if (!vok_is_initialized ())
    vok_init ();
  VOKTimeline *timeline = load_timeline (self->data, &error);
  if (!timeline) {
    GST_ELEMENT_ERROR (self, STREAM, DEMUX, ("Could not load the project"),
        ("%s", error ? error->message : "no timeline"));
    g_clear_error (&error);
    return FALSE;
  }
  /* The loader reports a file it can't read later, from the main loop,
   * and leaves the timeline empty: both mean nothing to play here. */
  if (!vok_timeline_pads_any (timeline)) {
    GST_ELEMENT_ERROR (self, STREAM, DEMUX, ("Could not load the project"),
        ("it could not be read, or it describes no track"));
    gst_object_unref (timeline);
    return FALSE;
  }
  vok_timeline_commit (timeline);
  gst_bin_add (GST_BIN (self), GST_ELEMENT (timeline));
  self->timeline = timeline;
  vok_timeline_pads_expose (GST_BIN (self), timeline);
  gst_element_sync_state_with_parent (GST_ELEMENT (timeline));
  return TRUE;
}

static GstFlowReturn
vok_demux_chain (GstPad *pad, GstObject *parent, GstBuffer *buffer)
{
  VOKDemux *self = VOK_DEMUX (parent);
  GstMapInfo map;

  if (self->timeline) {
    gst_buffer_unref (buffer);
    return GST_FLOW_EOS;
  }
  if (!gst_buffer_map (buffer, &map, GST_MAP_READ)) {
    gst_buffer_unref (buffer);
    return GST_FLOW_ERROR;
  }
  gboolean too_large = self->data->len + map.size > MAX_PROJECT_BYTES;
  if (!too_large)
    g_byte_array_append (self->data, map.data, map.size);
  gst_buffer_unmap (buffer, &map);
  gst_buffer_unref (buffer);

  if (too_large) {
    GST_ELEMENT_ERROR (self, STREAM, TOO_LAZY, ("The project is too large"), ("more than %d bytes", MAX_PROJECT_BYTES));
    return GST_FLOW_ERROR;
  }
  return GST_FLOW_OK;
}

static gboolean
vok_demux_sink_event (GstPad *pad, GstObject *parent, GstEvent *event)
{
  VOKDemux *self = VOK_DEMUX (parent);

  switch (GST_EVENT_TYPE (event)) {
    case GST_EVENT_EOS:
      gst_event_unref (event);
      if (!self->timeline)
        play_project (self);
      return TRUE;
    case GST_EVENT_FLUSH_STOP:
      g_byte_array_set_size (self->data, 0);
      gst_event_unref (event);
      return TRUE;
    default:
      /* The file's own stream events mean nothing to the timeline. */
      gst_event_unref (event);
      return TRUE;
  }
}

static void
drop_timeline (VOKDemux *self)
{
  if (!self->timeline)
    return;
  vok_timeline_pads_hide (GST_BIN (self), self->timeline);
  gst_element_set_state (GST_ELEMENT (self->timeline), GST_STATE_NULL);
  gst_bin_remove (GST_BIN (self), GST_ELEMENT (self->timeline));
  self->timeline = NULL;
}

static GstStateChangeReturn
vok_demux_change_state (GstElement *element, GstStateChange transition)
{
  VOKDemux *self = VOK_DEMUX (element);
  GstStateChangeReturn ret = GST_ELEMENT_CLASS (vok_demux_parent_class)->change_state (element, transition);

  if (transition == GST_STATE_CHANGE_PAUSED_TO_READY) {
    drop_timeline (self);
    g_byte_array_set_size (self->data, 0);
  }
  return ret;
}

/* Decodebin puts a multiqueue behind a demuxer.  On a flush, GStreamer's
 * multiqueue lets the sender of a serialized query go while its own thread
 * still carries the query downstream, where it is then used after the
 * sender freed it.  So the allocation query, the one serialized query the
 * timeline's outputs send, is answered here, proposing nothing. */
static GstPadProbeReturn
answer_allocation (GstPad *pad, GstPadProbeInfo *info, gpointer user_data)
{
  if (GST_QUERY_TYPE (GST_PAD_PROBE_INFO_QUERY (info)) == GST_QUERY_ALLOCATION)
    return GST_PAD_PROBE_HANDLED;
  return GST_PAD_PROBE_OK;
}

static void
vok_demux_pad_added (GstElement *element, GstPad *pad)
{
  if (GST_PAD_IS_SRC (pad))
    gst_pad_add_probe (pad, GST_PAD_PROBE_TYPE_QUERY_DOWNSTREAM, answer_allocation, NULL, NULL);
}

static void
vok_demux_finalize (GObject *object)
{
  g_byte_array_unref (VOK_DEMUX (object)->data);
  G_OBJECT_CLASS (vok_demux_parent_class)->finalize (object);
}

static void
vok_demux_class_init (VOKDemuxClass *klass)
{
  GObjectClass *object_class = G_OBJECT_CLASS (klass);
  GstElementClass *element_class = GST_ELEMENT_CLASS (klass);

  object_class->finalize = vok_demux_finalize;
  element_class->change_state = vok_demux_change_state;
  element_class->pad_added = vok_demux_pad_added;

  gst_element_class_add_static_pad_template (element_class, &sink_template);
  gst_element_class_add_static_pad_template (element_class, &src_template);
  gst_element_class_set_static_metadata (element_class, "vok project demuxer", "Codec/Demuxer/Editor",
      "Plays the timeline of a vok project file", "vok developers");
}

static void
vok_demux_init (VOKDemux *self)
{
  self->data = g_byte_array_new ();
  self->sinkpad = gst_pad_new_from_static_template (&sink_template, "sink");
  gst_pad_set_chain_function (self->sinkpad, vok_demux_chain);
  gst_pad_set_event_function (self->sinkpad, vok_demux_sink_event);
  gst_element_add_pad (GST_ELEMENT (self), self->sinkpad);
}
