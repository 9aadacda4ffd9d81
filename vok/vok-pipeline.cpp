/* VOKPipeline: a pipeline that previews or renders a timeline.
 *
 * The pipeline holds one timeline, which gives it one src pad per track.
 * Each track's stream is split by a tee into the outputs the mode asks for
 * (each behind a queue of its own when there are two):
 * the preview, a playsink showing video and playing audio through the
 * "video-sink" and "audio-sink" elements, and the render, an encodebin
 * that encodes to the output URI of vok_pipeline_set_render_settings with
 * its encoding profile.  A track that no output takes (a second video track
 * in preview, say) ends in a fakesink, so it never blocks the others.
 *
 * Going from READY to PAUSED commits the timeline, so that playback starts
 * from the timeline as it was edited.  The mode can change only while the
 * pipeline is stopped (NULL or READY); the outputs are rebuilt at each
 * change.  The default mode is the full preview; rendering needs render
 * settings first, and a smart render encodes every stream anew, as a plain
 * render does.  The thumbnail functions grab the frame the preview shows.
 *
 * The pipeline owns the timeline (a child of the bin), the playsink and the
 * render elements; the outputs are children of the pipeline only while the
 * mode uses them.
 */
#include "vok-pipeline.h"
#include "vok-screenshot.h"

#include <gst/pbutils/encoding-profile.h>

GST_DEBUG_CATEGORY_STATIC (vok_pipeline_debug);
#define GST_CAT_DEFAULT vok_pipeline_debug

/* playsink flags: audio, video and software volume; no subtitles. */
static const guint PLAY_FLAGS = 0x1 | 0x2 | 0x10;

/* The outputs of one track: a tee and, per output used, a queue into it. */
typedef struct {
  GstPad *track_pad;      /* the timeline's pad of the track; owned */
  VOKTrackType type;      /* what the track carries */
  GstElement *tee;        /* splits the stream; a child of the pipeline */
  GList *tee_pads;        /* the tee's request pads of the current mode; owned */
  GList *branch_elements; /* queues and fakesinks of the current mode; children */
  GList *taken_pads;      /* TakenPad: request pads taken from the outputs */
} TrackOutput;

/* A request pad taken from an output element, to be handed back. */
typedef struct {
  GstElement *owner; /* the playsink or encodebin; not owned */
  GstPad *pad;       /* owned */
} TakenPad;

typedef struct {
  VOKTimeline *timeline; /* the timeline played; a child of the bin */
  VOKPipelineFlags mode; /* outputs in use */
  GstElement *playsink;  /* preview output; owned, a child while previewing */
  GstElement *encodebin; /* render encoder; owned, a child while rendering */
  GstElement *urisink;   /* render destination; owned, a child while rendering */
  GList *outputs;        /* TrackOutput of each track pad */

  GRecMutex seek_lock; /* guards the two below */
  guint seeking;       /* flushing seeks on their way to the tracks */
  GList *held_done;    /* async-done messages of the children held meanwhile, one per child; owned */

  gint64 seek_position; /* where the last flushing seek went, until it prerolled, or -1; object lock */
} VOKPipelinePrivate;

enum {
  PROP_0,
  PROP_AUDIO_SINK,
  PROP_VIDEO_SINK,
  PROP_TIMELINE,
  PROP_MODE,
  N_PROPERTIES
};

static GParamSpec *properties[N_PROPERTIES];

G_DEFINE_TYPE_WITH_CODE (VOKPipeline, vok_pipeline, GST_TYPE_PIPELINE,
    G_ADD_PRIVATE (VOKPipeline)
    GST_DEBUG_CATEGORY_INIT (vok_pipeline_debug, "vokpipeline", 0, "vok pipelines"));

static VOKPipelinePrivate *
get_priv (VOKPipeline *pipeline)
{
  return (VOKPipelinePrivate *) vok_pipeline_get_instance_private (pipeline);
}

static gboolean
is_stopped (VOKPipeline *self)
{
  GstState state, pending;

  gst_element_get_state (GST_ELEMENT (self), &state, &pending, 0);
  return state <= GST_STATE_READY && pending <= GST_STATE_READY;
}

/* Adds or removes @element as a child as @wanted says. */
static void
keep_child (VOKPipeline *self, GstElement *element, gboolean wanted)
{
  gboolean is_child = GST_OBJECT_PARENT (element) == GST_OBJECT (self);

  if (wanted && !is_child)
    gst_bin_add (GST_BIN (self), element);
  else if (!wanted && is_child) {
    gst_element_set_state (element, GST_STATE_NULL);
    gst_bin_remove (GST_BIN (self), element);
  }
}

/* --- Track pads and their outputs ------------------------------------- */

static VOKTrackType
track_type_of_pad (GstPad *pad)
{
  GstPad *target = gst_ghost_pad_get_target (GST_GHOST_PAD (pad));
  VOKTrackType type = VOK_TRACK_TYPE_UNKNOWN;

  if (target) {
    GstObject *track = gst_pad_get_parent (target);
    if (VOK_IS_TRACK (track))
      type = vok_track_get_track_type (VOK_TRACK (track));
    gst_clear_object (&track);
    gst_object_unref (target);
  }
  return type;
}

/* A queue holds a serialized query until the data before it is gone, and
 * a prerolled sink takes nothing more: an allocation query sent while the
 * other output still needs data would stop the tee for good.  Queued
 * branches answer it at once, proposing nothing. */
static GstPadProbeReturn
answer_allocation (GstPad *pad, GstPadProbeInfo *info, gpointer user_data)
{
  if (GST_QUERY_TYPE (GST_PAD_PROBE_INFO_QUERY (info)) == GST_QUERY_ALLOCATION)
    return GST_PAD_PROBE_HANDLED;
  return GST_PAD_PROBE_OK;
}

/* Links a new pad of the tee of @output into @sinkpad, through a queue of
 * its own when the tee feeds more than one output: each output then runs
 * in a thread of its own, so a sink that waits (a preview keeping time)
 * does not hold up the others.  A single output needs none; the track's
 * mixer already streams from a thread of its own. */
static gboolean
link_branch (VOKPipeline *self, TrackOutput *output, GstPad *sinkpad, gboolean queued)
{
  GstPad *tee_pad = gst_element_request_pad_simple (output->tee, "src_%u");
  output->tee_pads = g_list_prepend (output->tee_pads, tee_pad);
  GstPad *branch_sink = GST_PAD (gst_object_ref (sinkpad));

  if (queued) {
    GstElement *queue = gst_element_factory_make ("queue", NULL);
    gst_bin_add (GST_BIN (self), queue);
    output->branch_elements = g_list_prepend (output->branch_elements, queue);
    gst_element_sync_state_with_parent (queue);
    GstPad *queue_src = gst_element_get_static_pad (queue, "src");
    gst_pad_link (queue_src, sinkpad);
    gst_object_unref (queue_src);
    gst_object_unref (branch_sink);
    branch_sink = gst_element_get_static_pad (queue, "sink");
    gst_pad_add_probe (branch_sink, GST_PAD_PROBE_TYPE_QUERY_DOWNSTREAM, answer_allocation, NULL, NULL);
  }
  gboolean linked = GST_PAD_LINK_SUCCESSFUL (gst_pad_link (tee_pad, branch_sink)) && gst_pad_is_linked (sinkpad);
  gst_object_unref (branch_sink);
  if (!linked)
    GST_WARNING_OBJECT (self, "could not link %" GST_PTR_FORMAT " to %" GST_PTR_FORMAT, output->track_pad, sinkpad);
  return linked;
}

static void
link_to_fakesink (VOKPipeline *self, TrackOutput *output)
{
  GstElement *sink = gst_element_factory_make ("fakesink", NULL);

  g_object_set (sink, "sync", FALSE, "async", FALSE, NULL);
  gst_bin_add (GST_BIN (self), sink);
  output->branch_elements = g_list_prepend (output->branch_elements, sink);
  gst_element_sync_state_with_parent (sink);
  GstPad *sinkpad = gst_element_get_static_pad (sink, "sink");
  link_branch (self, output, sinkpad, FALSE);
  gst_object_unref (sinkpad);
}

/* Takes a request pad of @owner for @output; NULL when it has none to give. */
static GstPad *
take_pad (TrackOutput *output, GstElement *owner, GstPad *pad)
{
  if (!pad)
    return NULL;
  TakenPad *taken = g_new (TakenPad, 1);
  taken->owner = owner;
  taken->pad = pad;
  output->taken_pads = g_list_prepend (output->taken_pads, taken);
  return pad;
}

static GstPad *
preview_pad (VOKPipeline *self, TrackOutput *output)
{
  VOKPipelinePrivate *priv = get_priv (self);
  const gchar *name;

  if (output->type == VOK_TRACK_TYPE_AUDIO && (priv->mode & VOK_PIPELINE_FLAG_AUDIO_PREVIEW))
    name = "audio_sink";
  else if (output->type == VOK_TRACK_TYPE_VIDEO && (priv->mode & VOK_PIPELINE_FLAG_VIDEO_PREVIEW))
    name = "video_sink";
  else
    return NULL;

  /* playsink has one pad of each kind; a second track of a kind gets none. */
  GstPad *existing = gst_element_get_static_pad (priv->playsink, name);
  if (existing) {
    gst_object_unref (existing);
    return NULL;
  }
  return take_pad (output, priv->playsink, gst_element_request_pad_simple (priv->playsink, name));
}

static GstPad *
render_pad (VOKPipeline *self, TrackOutput *output)
{
  VOKPipelinePrivate *priv = get_priv (self);
  GstPad *pad = NULL;

  if (!(priv->mode & (VOK_PIPELINE_FLAG_RENDER | VOK_PIPELINE_FLAG_SMART_RENDER)) || !priv->encodebin)
    return NULL;
  const gchar *media = output->type == VOK_TRACK_TYPE_AUDIO ? "audio/x-raw" : "video/x-raw";
  GstCaps *caps = gst_caps_new_empty_simple (media);
  g_signal_emit_by_name (priv->encodebin, "request-pad", caps, &pad);
  gst_caps_unref (caps);
  return take_pad (output, priv->encodebin, pad);
}

static void
link_output (VOKPipeline *self, TrackOutput *output)
{
  GstPad *pads[] = {preview_pad (self, output), render_pad (self, output)};
  gboolean queued = pads[0] && pads[1];
  gboolean used = FALSE;

  for (GstPad *pad : pads) {
    if (pad)
      used |= link_branch (self, output, pad, queued);
  }
  if (!used)
    link_to_fakesink (self, output);
}

static void
release_taken_pad (gpointer data)
{
  TakenPad *taken = (TakenPad *) data;

  gst_element_release_request_pad (taken->owner, taken->pad);
  gst_object_unref (taken->pad);
  g_free (taken);
}

static void
remove_child (gpointer element, gpointer pipeline)
{
  gst_element_set_state (GST_ELEMENT (element), GST_STATE_NULL);
  gst_bin_remove (GST_BIN (pipeline), GST_ELEMENT (element));
}

static void
unlink_output (VOKPipeline *self, TrackOutput *output)
{
  g_list_free_full (g_steal_pointer (&output->taken_pads), release_taken_pad);
  for (GList *l = output->tee_pads; l; l = l->next) {
    gst_element_release_request_pad (output->tee, GST_PAD (l->data));
    gst_object_unref (l->data);
  }
  g_clear_pointer (&output->tee_pads, g_list_free);
  g_list_foreach (output->branch_elements, remove_child, self);
  g_clear_pointer (&output->branch_elements, g_list_free);
}

static void
relink_outputs (VOKPipeline *self)
{
  VOKPipelinePrivate *priv = get_priv (self);

  for (GList *l = priv->outputs; l; l = l->next)
    unlink_output (self, (TrackOutput *) l->data);
  keep_child (self, priv->playsink, (priv->mode & VOK_PIPELINE_FLAG_FULL_PREVIEW) != 0);
  gboolean rendering = (priv->mode & (VOK_PIPELINE_FLAG_RENDER | VOK_PIPELINE_FLAG_SMART_RENDER)) && priv->encodebin;
  if (priv->encodebin) {
    gboolean was_rendering = GST_OBJECT_PARENT (priv->encodebin) == GST_OBJECT (self);
    keep_child (self, priv->encodebin, rendering);
    keep_child (self, priv->urisink, rendering);
    if (rendering && !was_rendering)
      gst_element_link (priv->encodebin, priv->urisink);
  }
  for (GList *l = priv->outputs; l; l = l->next)
    link_output (self, (TrackOutput *) l->data);
}

static void
track_pad_added_cb (GstElement *timeline, GstPad *pad, VOKPipeline *self)
{
  VOKPipelinePrivate *priv = get_priv (self);

  if (GST_PAD_DIRECTION (pad) != GST_PAD_SRC)
    return;
  TrackOutput *output = g_new0 (TrackOutput, 1);
  output->track_pad = GST_PAD (gst_object_ref (pad));
  output->type = track_type_of_pad (pad);
  output->tee = gst_element_factory_make ("tee", NULL);
  gst_bin_add (GST_BIN (self), output->tee);
  gst_element_sync_state_with_parent (output->tee);
  GstPad *tee_sink = gst_element_get_static_pad (output->tee, "sink");
  gst_pad_link (pad, tee_sink);
  gst_object_unref (tee_sink);
  priv->outputs = g_list_append (priv->outputs, output);
  GST_DEBUG_OBJECT (self, "new track pad %" GST_PTR_FORMAT, pad);
  link_output (self, output);
}

static void
free_output (VOKPipeline *self, TrackOutput *output)
{
  unlink_output (self, output);
  gst_element_set_state (output->tee, GST_STATE_NULL);
  gst_bin_remove (GST_BIN (self), output->tee);
  gst_object_unref (output->track_pad);
  g_free (output);
}

static void
track_pad_removed_cb (GstElement *timeline, GstPad *pad, VOKPipeline *self)
{
  VOKPipelinePrivate *priv = get_priv (self);

  for (GList *l = priv->outputs; l; l = l->next) {
    TrackOutput *output = (TrackOutput *) l->data;
    if (output->track_pad == pad) {
      priv->outputs = g_list_delete_link (priv->outputs, l);
      free_output (self, output);
      return;
    }
  }
}

static void
expose_existing_pad (const GValue *item, gpointer self)
{
  track_pad_added_cb (NULL, GST_PAD (g_value_get_object (item)), VOK_PIPELINE (self));
}

/* --- Thumbnails ------------------------------------------------------- */

static GstCaps *
sized_caps (GstCaps *caps, gint width, gint height)
{
  if (width > 0)
    gst_caps_set_simple (caps, "width", G_TYPE_INT, width, NULL);
  if (height > 0)
    gst_caps_set_simple (caps, "height", G_TYPE_INT, height, NULL);
  return caps;
}

static gboolean
write_sample (GstSample *sample, const gchar *location, GError **error)
{
  GstMapInfo map;
  GstBuffer *buffer = gst_sample_get_buffer (sample);

  if (!buffer || !gst_buffer_map (buffer, &map, GST_MAP_READ)) {
    g_set_error (error, GST_CORE_ERROR, GST_CORE_ERROR_FAILED, "The grabbed frame is empty");
    return FALSE;
  }
  gboolean written = g_file_set_contents (location, (const gchar *) map.data, map.size, error);
  gst_buffer_unmap (buffer, &map);
  return written;
}

/* --- GObject ---------------------------------------------------------- */

static void
vok_pipeline_set_property (GObject *object, guint property_id, const GValue *value, GParamSpec *pspec)
{
  VOKPipeline *self = VOK_PIPELINE (object);

  switch (property_id) {
    case PROP_AUDIO_SINK:
      g_object_set_property (G_OBJECT (get_priv (self)->playsink), "audio-sink", value);
      break;
    case PROP_VIDEO_SINK:
      g_object_set_property (G_OBJECT (get_priv (self)->playsink), "video-sink", value);
      break;
    case PROP_TIMELINE:
      vok_pipeline_set_timeline (self, VOK_TIMELINE (g_value_get_object (value)));
      break;
    case PROP_MODE:
      vok_pipeline_set_mode (self, (VOKPipelineFlags) g_value_get_flags (value));
      break;
    default:
      G_OBJECT_WARN_INVALID_PROPERTY_ID (object, property_id, pspec);
  }
}

static void
vok_pipeline_get_property (GObject *object, guint property_id, GValue *value, GParamSpec *pspec)
{
  VOKPipelinePrivate *priv = get_priv (VOK_PIPELINE (object));

  switch (property_id) {
    case PROP_AUDIO_SINK:
      g_object_get_property (G_OBJECT (priv->playsink), "audio-sink", value);
      break;
    case PROP_VIDEO_SINK:
      g_object_get_property (G_OBJECT (priv->playsink), "video-sink", value);
      break;
    case PROP_TIMELINE:
      g_value_set_object (value, priv->timeline);
      break;
    case PROP_MODE:
      g_value_set_flags (value, priv->mode);
      break;
    default:
      G_OBJECT_WARN_INVALID_PROPERTY_ID (object, property_id, pspec);
  }
}

static void
vok_pipeline_dispose (GObject *object)
{
  VOKPipeline *self = VOK_PIPELINE (object);
  VOKPipelinePrivate *priv = get_priv (self);

  while (priv->outputs) {
    TrackOutput *output = (TrackOutput *) priv->outputs->data;
    priv->outputs = g_list_delete_link (priv->outputs, priv->outputs);
    free_output (self, output);
  }
  if (priv->timeline)
    g_signal_handlers_disconnect_by_data (priv->timeline, self);
  G_OBJECT_CLASS (vok_pipeline_parent_class)->dispose (object);
  priv->timeline = NULL;
  gst_clear_object (&priv->playsink);
  gst_clear_object (&priv->encodebin);
  gst_clear_object (&priv->urisink);
}

static void
vok_pipeline_finalize (GObject *object)
{
  VOKPipelinePrivate *priv = get_priv (VOK_PIPELINE (object));

  g_rec_mutex_clear (&priv->seek_lock);
  G_OBJECT_CLASS (vok_pipeline_parent_class)->finalize (object);
}

/* --- Seeks ------------------------------------------------------------ */

/* With the seek lock held: drops the async-done held for @child. */
static void
drop_held_done (VOKPipelinePrivate *priv, GstObject *child)
{
  for (GList *l = priv->held_done; l; l = l->next)
    if (GST_MESSAGE_SRC (l->data) == child) {
      gst_message_unref (GST_MESSAGE (l->data));
      priv->held_done = g_list_delete_link (priv->held_done, l);
      return;
    }
}

/* A flushing seek reaches the tracks one after another, each through its
 * own sink, and a track that prerolled before the next one flushed would
 * end the pipeline's asynchronous change while a sink has yet to lose its
 * preroll: an application waiting for async-done would then find a stale
 * frame.  Until the seek reached every track, a child's async-done waits,
 * and one that lost its preroll again meanwhile never counts. */
static void
vok_pipeline_handle_message (GstBin *bin, GstMessage *message)
{
  VOKPipelinePrivate *priv = get_priv (VOK_PIPELINE (bin));
  GstMessageType type = GST_MESSAGE_TYPE (message);

  if (type == GST_MESSAGE_ASYNC_START || type == GST_MESSAGE_ASYNC_DONE) {
    g_rec_mutex_lock (&priv->seek_lock);
    if (priv->seeking) {
      drop_held_done (priv, GST_MESSAGE_SRC (message));
      GST_DEBUG_OBJECT (bin, "during a seek: %" GST_PTR_FORMAT, message);
      if (type == GST_MESSAGE_ASYNC_DONE) {
        priv->held_done = g_list_append (priv->held_done, message);
        message = NULL;
      }
    }
    g_rec_mutex_unlock (&priv->seek_lock);
  }
  if (message)
    GST_BIN_CLASS (vok_pipeline_parent_class)->handle_message (bin, message);
}

static gboolean
is_flushing_seek (GstEvent *event)
{
  GstSeekFlags flags;

  if (GST_EVENT_TYPE (event) != GST_EVENT_SEEK)
    return FALSE;
  gst_event_parse_seek (event, NULL, NULL, &flags, NULL, NULL, NULL, NULL);
  return (flags & GST_SEEK_FLAG_FLUSH) != 0;
}

/* Where a seek puts the playback position: its start forwards, its stop
 * backwards; -1 where the seek leaves that end as it is. */
static gint64
seek_target (GstEvent *event)
{
  gdouble rate;
  GstFormat format;
  GstSeekType start_type, stop_type;
  gint64 start, stop;

  gst_event_parse_seek (event, &rate, &format, NULL, &start_type, &start, &stop_type, &stop);
  if (format != GST_FORMAT_TIME)
    return -1;
  if (rate > 0)
    return start_type == GST_SEEK_TYPE_SET ? start : -1;
  return stop_type == GST_SEEK_TYPE_SET ? stop : -1;
}

static void
set_seek_position (GstElement *element, gint64 position)
{
  GST_OBJECT_LOCK (element);
  get_priv (VOK_PIPELINE (element))->seek_position = position;
  GST_OBJECT_UNLOCK (element);
}

/* The position a flushing seek went to, while the sinks have yet to
 * preroll there: until then they know no position, or only one read
 * upstream, ahead by what the queues took in meanwhile. */
static gint64
position_while_prerolling (GstElement *element)
{
  VOKPipelinePrivate *priv = get_priv (VOK_PIPELINE (element));
  gint64 position = -1;

  GST_OBJECT_LOCK (element);
  if (GST_STATE_PENDING (element) != GST_STATE_VOID_PENDING)
    position = priv->seek_position;
  GST_OBJECT_UNLOCK (element);
  return position;
}

/* Once the pipeline prerolled after a seek, its sinks tell the position. */
static gboolean
vok_pipeline_post_message (GstElement *element, GstMessage *message)
{
  if (GST_MESSAGE_TYPE (message) == GST_MESSAGE_ASYNC_DONE && GST_MESSAGE_SRC (message) == GST_OBJECT (element))
    set_seek_position (element, -1);
  return GST_ELEMENT_CLASS (vok_pipeline_parent_class)->post_message (element, message);
}

static gboolean
vok_pipeline_send_event (GstElement *element, GstEvent *event)
{
  VOKPipelinePrivate *priv = get_priv (VOK_PIPELINE (element));
  gboolean flushing = is_flushing_seek (event), sent;

  if (!flushing)
    return GST_ELEMENT_CLASS (vok_pipeline_parent_class)->send_event (element, event);
  set_seek_position (element, seek_target (event));
  g_rec_mutex_lock (&priv->seek_lock);
  priv->seeking++;
  g_rec_mutex_unlock (&priv->seek_lock);

  sent = GST_ELEMENT_CLASS (vok_pipeline_parent_class)->send_event (element, event);

  /* Held under the lock, so that no async-start of the same child comes
   * between. */
  g_rec_mutex_lock (&priv->seek_lock);
  if (--priv->seeking == 0)
    while (priv->held_done) {
      GstMessage *done = GST_MESSAGE (priv->held_done->data);

      priv->held_done = g_list_delete_link (priv->held_done, priv->held_done);
      GST_DEBUG_OBJECT (element, "the seek reached every track: %" GST_PTR_FORMAT, done);
      GST_BIN_CLASS (vok_pipeline_parent_class)->handle_message (GST_BIN (element), done);
    }
  g_rec_mutex_unlock (&priv->seek_lock);
  if (!sent)
    set_seek_position (element, -1);
  return sent;
}

/* What was edited before playing starts is what plays. */
static GstStateChangeReturn
vok_pipeline_change_state (GstElement *element, GstStateChange transition)
{
  VOKPipelinePrivate *priv = get_priv (VOK_PIPELINE (element));

  if (transition == GST_STATE_CHANGE_READY_TO_PAUSED && priv->timeline)
    vok_timeline_commit (priv->timeline);
  set_seek_position (element, -1);
  return GST_ELEMENT_CLASS (vok_pipeline_parent_class)->change_state (element, transition);
}

/* Between a flushing seek and the first data after it the sinks know no
 * position; the tracks do, from where their compositions play. */
static gboolean
vok_pipeline_query (GstElement *element, GstQuery *query)
{
  VOKPipelinePrivate *priv = get_priv (VOK_PIPELINE (element));
  GstFormat format = GST_FORMAT_UNDEFINED;

  if (GST_QUERY_TYPE (query) == GST_QUERY_POSITION)
    gst_query_parse_position (query, &format, NULL);
  gint64 sought = format == GST_FORMAT_TIME ? position_while_prerolling (element) : -1;
  if (sought >= 0) {
    gst_query_set_position (query, GST_FORMAT_TIME, sought);
    return TRUE;
  }
  if (GST_ELEMENT_CLASS (vok_pipeline_parent_class)->query (element, query))
    return TRUE;
  if (format != GST_FORMAT_TIME || !priv->timeline)
    return FALSE;

  gint64 position = -1;
  GstIterator *pads = gst_element_iterate_src_pads (GST_ELEMENT (priv->timeline));
  GValue item = G_VALUE_INIT;
  while (gst_iterator_next (pads, &item) == GST_ITERATOR_OK) {
    gint64 track_position;
    if (gst_pad_query_position (GST_PAD (g_value_get_object (&item)), GST_FORMAT_TIME, &track_position))
      position = MAX (position, track_position);
    g_value_reset (&item);
  }
  g_value_unset (&item);
  gst_iterator_free (pads);
  if (position < 0)
    return FALSE;
  gst_query_set_position (query, GST_FORMAT_TIME, position);
  return TRUE;
}

static void
vok_pipeline_class_init (VOKPipelineClass *klass)
{
  GObjectClass *object_class = G_OBJECT_CLASS (klass);

  object_class->set_property = vok_pipeline_set_property;
  object_class->get_property = vok_pipeline_get_property;
  object_class->dispose = vok_pipeline_dispose;
  object_class->finalize = vok_pipeline_finalize;
  GST_ELEMENT_CLASS (klass)->change_state = vok_pipeline_change_state;
  GST_ELEMENT_CLASS (klass)->query = vok_pipeline_query;
  GST_ELEMENT_CLASS (klass)->post_message = vok_pipeline_post_message;
  GST_ELEMENT_CLASS (klass)->send_event = vok_pipeline_send_event;
  GST_BIN_CLASS (klass)->handle_message = vok_pipeline_handle_message;

  /**
   * VOKPipeline:audio-sink:
   * The element the preview plays audio through; NULL for the default.
   */
  properties[PROP_AUDIO_SINK] = g_param_spec_object ("audio-sink", "Audio sink",
      "Element the preview plays audio through", GST_TYPE_ELEMENT,
      (GParamFlags) (G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS));
  /**
   * VOKPipeline:video-sink:
   * The element the preview shows video on; NULL for the default.
   */
  properties[PROP_VIDEO_SINK] = g_param_spec_object ("video-sink", "Video sink", "Element the preview shows video on",
      GST_TYPE_ELEMENT, (GParamFlags) (G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS));
  /**
   * VOKPipeline:timeline:
   * The timeline played; it can be set once.
   */
  properties[PROP_TIMELINE] = g_param_spec_object ("timeline", "Timeline", "The timeline played", VOK_TYPE_TIMELINE,
      (GParamFlags) (G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS));
  /**
   * VOKPipeline:mode:
   * The outputs in use: preview of audio and video, render.
   */
  properties[PROP_MODE] = g_param_spec_flags ("mode", "Mode", "Outputs in use", VOK_TYPE_PIPELINE_FLAGS,
      VOK_PIPELINE_FLAG_FULL_PREVIEW,
      (GParamFlags) (G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS | G_PARAM_EXPLICIT_NOTIFY));
  g_object_class_install_properties (object_class, N_PROPERTIES, properties);
}

static void
vok_pipeline_init (VOKPipeline *self)
{
  VOKPipelinePrivate *priv = get_priv (self);

  priv->mode = VOK_PIPELINE_FLAG_FULL_PREVIEW;
  g_rec_mutex_init (&priv->seek_lock);
  priv->seek_position = -1;
  priv->playsink = gst_element_factory_make ("playsink", "internal-sinks");
  gst_object_ref_sink (priv->playsink);
  g_object_set (priv->playsink, "flags", PLAY_FLAGS, NULL);
  keep_child (self, priv->playsink, TRUE);
}

/* --- API -------------------------------------------------------------- */

/**
 * vok_pipeline_new:
 * Returns: (transfer floating): a new pipeline without a timeline.
 */
VOKPipeline *
vok_pipeline_new (void)
{
  return VOK_PIPELINE (g_object_new (VOK_TYPE_PIPELINE, NULL));
}

/**
 * vok_pipeline_set_timeline:
 * @pipeline: a #VOKPipeline
 * @timeline: (transfer floating): the timeline; the pipeline (a bin) takes it
 *   as a child
 *
 * Returns: TRUE when taken; FALSE when the pipeline has a timeline already or
 * the timeline is in another bin.
 */
gboolean
vok_pipeline_set_timeline (VOKPipeline *pipeline, VOKTimeline *timeline)
{
  g_return_val_if_fail (VOK_IS_PIPELINE (pipeline), FALSE);
  g_return_val_if_fail (VOK_IS_TIMELINE (timeline), FALSE);

  VOKPipelinePrivate *priv = get_priv (pipeline);
  if (priv->timeline || !gst_bin_add (GST_BIN (pipeline), GST_ELEMENT (timeline))) {
    GST_WARNING_OBJECT (pipeline, "refusing timeline %" GST_PTR_FORMAT, timeline);
    return FALSE;
  }
  priv->timeline = timeline;

  GstIterator *pads = gst_element_iterate_src_pads (GST_ELEMENT (timeline));
  gst_iterator_foreach (pads, expose_existing_pad, pipeline);
  gst_iterator_free (pads);
  g_signal_connect (timeline, "pad-added", G_CALLBACK (track_pad_added_cb), pipeline);
  g_signal_connect (timeline, "pad-removed", G_CALLBACK (track_pad_removed_cb), pipeline);
  g_object_notify_by_pspec (G_OBJECT (pipeline), properties[PROP_TIMELINE]);
  return TRUE;
}

/**
 * vok_pipeline_set_mode:
 * @pipeline: a #VOKPipeline
 * @mode: what the pipeline does with the timeline's output
 *
 * Returns: TRUE when taken; FALSE while the pipeline runs, or for a render
 * mode before render settings.
 */
gboolean
vok_pipeline_set_mode (VOKPipeline *pipeline, VOKPipelineFlags mode)
{
  g_return_val_if_fail (VOK_IS_PIPELINE (pipeline), FALSE);

  VOKPipelinePrivate *priv = get_priv (pipeline);
  if (!is_stopped (pipeline)) {
    GST_WARNING_OBJECT (pipeline, "the mode can only change while stopped");
    return FALSE;
  }
  if ((mode & (VOK_PIPELINE_FLAG_RENDER | VOK_PIPELINE_FLAG_SMART_RENDER)) && !priv->encodebin) {
    GST_WARNING_OBJECT (pipeline, "rendering needs render settings first");
    return FALSE;
  }
  if (priv->mode == mode)
    return TRUE;
  priv->mode = mode;
  relink_outputs (pipeline);
  g_object_notify_by_pspec (G_OBJECT (pipeline), properties[PROP_MODE]);
  return TRUE;
}

/**
 * vok_pipeline_get_mode:
 * @pipeline: a #VOKPipeline
 *
 * Returns: what the pipeline does with the timeline's output.
 */
VOKPipelineFlags
vok_pipeline_get_mode (VOKPipeline *pipeline)
{
  g_return_val_if_fail (VOK_IS_PIPELINE (pipeline), (VOKPipelineFlags) 0);
  return get_priv (pipeline)->mode;
}

/* oggmux drops a stream's last packet when the stream ends while that
 * packet waits for a page of its own, and the file misses its last frame.
 * Pages sent out at once leave no packet waiting.  It also drops it when a
 * stream that ran ahead of the others ends: the muxer turns to a stream
 * further behind, once the one it pulls from is more than its "max-delay"
 * ahead, and never comes back to a stream that has ended (the last Vorbis
 * page goes missing when the audio finishes before the video).  Without a
 * limit it stays on a stream until its page is out. */
static void
muxer_added_cb (GstBin *encodebin, GstElement *element, gpointer user_data)
{
  GstElementFactory *factory = gst_element_get_factory (element);

  if (factory && g_str_equal (GST_OBJECT_NAME (factory), "oggmux"))
    g_object_set (element, "max-page-delay", (guint64) 0, "max-delay", (guint64) G_MAXINT64, NULL);
}

/**
 * vok_pipeline_set_render_settings:
 * @pipeline: a #VOKPipeline
 * @output_uri: where the render goes
 * @profile: (transfer none): how it is encoded
 *
 * Returns: TRUE when taken; FALSE while the pipeline runs or for a URI no sink
 * handles.
 */
gboolean
vok_pipeline_set_render_settings (VOKPipeline *pipeline, const gchar *output_uri, GstEncodingProfile *profile)
{
  g_return_val_if_fail (VOK_IS_PIPELINE (pipeline), FALSE);
  g_return_val_if_fail (output_uri != NULL && GST_IS_ENCODING_PROFILE (profile), FALSE);

  VOKPipelinePrivate *priv = get_priv (pipeline);
  if (!is_stopped (pipeline)) {
    GST_WARNING_OBJECT (pipeline, "render settings can only change while stopped");
    return FALSE;
  }
  GError *error = NULL;
  GstElement *urisink = gst_element_make_from_uri (GST_URI_SINK, output_uri, "urisink", &error);
  if (!urisink) {
    GST_WARNING_OBJECT (pipeline, "no sink for %s: %s", output_uri, error->message);
    g_clear_error (&error);
    return FALSE;
  }
  GstElement *encodebin = gst_element_factory_make ("encodebin", "internal-encodebin");
  if (!encodebin) {
    gst_object_unref (urisink);
    return FALSE;
  }
  g_signal_connect (encodebin, "element-added", G_CALLBACK (muxer_added_cb), NULL);
  g_object_set (encodebin, "profile", profile, NULL);

  /* Outputs hold pads of the old encodebin: drop them before replacing it. */
  for (GList *l = priv->outputs; l; l = l->next)
    unlink_output (pipeline, (TrackOutput *) l->data);
  if (priv->encodebin) {
    keep_child (pipeline, priv->encodebin, FALSE);
    keep_child (pipeline, priv->urisink, FALSE);
  }
  gst_object_replace ((GstObject **) &priv->encodebin, GST_OBJECT (gst_object_ref_sink (encodebin)));
  gst_object_unref (encodebin);
  gst_object_replace ((GstObject **) &priv->urisink, GST_OBJECT (gst_object_ref_sink (urisink)));
  gst_object_unref (urisink);
  relink_outputs (pipeline);
  return TRUE;
}

/**
 * vok_pipeline_get_thumbnail:
 * @pipeline: a #VOKPipeline
 * @caps: (transfer none): the format of the frame wanted
 *
 * Returns: (transfer full) (nullable): the frame the preview shows, converted,
 * or NULL without a video preview.
 */
GstSample *
vok_pipeline_get_thumbnail (VOKPipeline *pipeline, GstCaps *caps)
{
  g_return_val_if_fail (VOK_IS_PIPELINE (pipeline), NULL);
  g_return_val_if_fail (GST_IS_CAPS (caps), NULL);

  VOKPipelinePrivate *priv = get_priv (pipeline);
  if (!(priv->mode & VOK_PIPELINE_FLAG_VIDEO_PREVIEW)) {
    GST_INFO_OBJECT (pipeline, "no preview to grab a frame from");
    return NULL;
  }
  return vok_play_sink_convert_frame (priv->playsink, caps);
}

/**
 * vok_pipeline_get_thumbnail_rgb24:
 * @pipeline: a #VOKPipeline
 * @width: the frame's width, 0 or less to keep it
 * @height: the frame's height, 0 or less to keep it
 *
 * Returns: (transfer full) (nullable): the frame the preview shows, in RGB.
 */
GstSample *
vok_pipeline_get_thumbnail_rgb24 (VOKPipeline *pipeline, gint width, gint height)
{
  GstCaps *caps = sized_caps (gst_caps_new_simple ("video/x-raw", "format", G_TYPE_STRING, "RGB", NULL), width, height);
  GstSample *sample = vok_pipeline_get_thumbnail (pipeline, caps);
  gst_caps_unref (caps);
  return sample;
}

/**
 * vok_pipeline_save_thumbnail:
 * @pipeline: a #VOKPipeline
 * @width: the frame's width, 0 or less to keep it
 * @height: the frame's height, 0 or less to keep it
 * @format: the caps of the file's format, such as "image/png"
 * @location: the file's path
 * @error: (optional): why nothing was saved
 *
 * Returns: TRUE when saved.
 */
gboolean
vok_pipeline_save_thumbnail (VOKPipeline *pipeline, gint width, gint height, const gchar *format, const gchar *location,
    GError **error)
{
  g_return_val_if_fail (format != NULL && location != NULL, FALSE);

  GstCaps *caps = gst_caps_from_string (format);
  if (!caps) {
    g_set_error (error, GST_CORE_ERROR, GST_CORE_ERROR_NEGOTIATION, "Unknown format %s", format);
    return FALSE;
  }
  GstSample *sample = vok_pipeline_get_thumbnail (pipeline, sized_caps (caps, width, height));
  gst_caps_unref (caps);
  if (!sample) {
    g_set_error (error, GST_CORE_ERROR, GST_CORE_ERROR_FAILED, "No frame to grab");
    return FALSE;
  }
  gboolean saved = write_sample (sample, location, error);
  gst_sample_unref (sample);
  return saved;
}
