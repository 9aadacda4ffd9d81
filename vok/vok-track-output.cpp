/* A track's output.
 *
 * Inside the track's composition, one mixing operation spans the whole
 * timeline above every layer (priority 0, expandable): the smart adder for
 * audio, the smart mixer for video.  It takes whatever plays at a time as
 * its inputs, so overlapping layers are mixed.  Below everything lies a gap
 * filler (silence, black) that also spans the timeline, so that a gap
 * between clips plays as a pause rather than stopping the stream.  The
 * composition's output goes through a capsfilter holding the track's caps
 * to the track's "src" pad; the timeline ghosts that pad as one of its own,
 * named after the track.
 */
#include "vok-track-output-private.h"
#include "vok-private.h"
#include "vok-smart-adder.h"
#include "vok-smart-mixer.h"

GST_DEBUG_CATEGORY_STATIC (vok_track_output_debug);
#define GST_CAT_DEFAULT vok_track_output_debug

/* audiotestsrc's silent wave and videotestsrc's black pattern. */
static const gint WAVE_SILENCE = 4;
static const gint PATTERN_BLACK = 2;

void
_vok_track_output_init_debug (void)
{
  static gsize initialised = 0;

  if (g_once_init_enter (&initialised)) {
    GST_DEBUG_CATEGORY_INIT (vok_track_output_debug, "voktrackoutput", 0, "vok track outputs");
    g_once_init_leave (&initialised, 1);
  }
}

/* An engine object of @factory spanning the whole composition at
 * @priority, holding @content. */
static GstElement *
spanning_object (const gchar *factory, guint priority, GstElement *content)
{
  GstElement *object = gst_element_factory_make (factory, NULL);

  if (!object) {
    gst_object_unref (gst_object_ref_sink (content));
    return NULL;
  }
  g_object_set (object, "priority", priority, "expandable", TRUE, NULL);
  gst_bin_add (GST_BIN (object), content);
  return object;
}

static GstElement *
gap_filler (VOKTrackType type)
{
  GstElement *content;

  if (type == VOK_TRACK_TYPE_AUDIO) {
    content = gst_element_factory_make ("audiotestsrc", NULL);
    g_object_set (content, "wave", WAVE_SILENCE, NULL);
  } else {
    content = gst_element_factory_make ("videotestsrc", NULL);
    g_object_set (content, "pattern", PATTERN_BLACK, NULL);
  }
  return spanning_object ("ruzsource", G_MAXUINT, content);
}

static GstElement *
mixer (VOKTrack *track, VOKTrackType type)
{
  GstElement *content = type == VOK_TRACK_TYPE_AUDIO ? vok_smart_adder_new (track) : vok_smart_mixer_new ();
  return spanning_object ("ruzoperation", 0, content);
}

static void
expose_output (VOKTrack *track, GstElement *composition)
{
  GstElement *capsfilter = gst_element_factory_make ("capsfilter", NULL);

  g_object_set (capsfilter, "caps", vok_track_get_caps (track), NULL);
  gst_bin_add (GST_BIN (track), capsfilter);
  gst_element_link (composition, capsfilter);

  GstPad *filtered = gst_element_get_static_pad (capsfilter, "src");
  GstPad *srcpad = gst_ghost_pad_new ("src", filtered);
  gst_object_unref (filtered);
  gst_element_add_pad (GST_ELEMENT (track), srcpad);
}

void
_vok_track_output_build (VOKTrack *track, GstElement *composition)
{
  VOKTrackType type = vok_track_get_track_type (track);

  _vok_track_output_init_debug ();
  if (type != VOK_TRACK_TYPE_AUDIO && type != VOK_TRACK_TYPE_VIDEO) {
    GST_INFO_OBJECT (track, "no output for a track of type %s", vok_track_type_name (type));
    return;
  }
  GstElement *objects[] = { mixer (track, type), gap_filler (type) };
  for (GstElement *object : objects) {
    if (object)
      gst_bin_add (GST_BIN (composition), object);
  }
  /* Committed at once, so that the first commit of the track's own
   * elements reports only their changes. */
  gboolean committed = FALSE;
  g_signal_emit_by_name (composition, "commit", TRUE, &committed);
  expose_output (track, composition);
}

static gchar *
timeline_pad_name (VOKTrack *track)
{
  return g_strdup_printf ("src_%s", GST_OBJECT_NAME (track));
}

void
_vok_timeline_expose_track (VOKTimeline *timeline, VOKTrack *track)
{
  GstPad *output = gst_element_get_static_pad (GST_ELEMENT (track), "src");

  if (!output)
    return;
  gchar *name = timeline_pad_name (track);
  GstPad *pad = gst_ghost_pad_new (name, output);
  g_free (name);
  gst_object_unref (output);
  gst_element_add_pad (GST_ELEMENT (timeline), pad);
}

void
_vok_timeline_hide_track (VOKTimeline *timeline, VOKTrack *track)
{
  gchar *name = timeline_pad_name (track);
  GstPad *pad = gst_element_get_static_pad (GST_ELEMENT (timeline), name);
  g_free (name);

  if (pad) {
    gst_pad_set_active (pad, FALSE);
    gst_element_remove_pad (GST_ELEMENT (timeline), pad);
    gst_object_unref (pad);
  }
}
