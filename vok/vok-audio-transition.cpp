/* VOKAudioTransition: crossfades two audio streams over its duration.
 *
 * Its content is a bin with two inputs, "sink_0" (the outgoing sound) and
 * "sink_1" (the incoming one), each through a volume into an audiomixer;
 * the outgoing volume falls from 1 to 0 while the incoming one rises, over
 * the element's duration, following it when it changes.
 */
#include "vok-audio-transition.h"

#include <gst/controller/gstdirectcontrolbinding.h>
#include <gst/controller/gstinterpolationcontrolsource.h>

// Fades by automating the gain of two volume elements; the mixer only sums their outputs. Instance
// init makes the two curves, construction shapes them to the duration, and create_element binds
// them to the volumes. Content and element share the curves, so a new duration reshapes them in
// place and reaches content that already exists.
GST_DEBUG_CATEGORY_STATIC (vok_audio_transition_debug);
#define GST_CAT_DEFAULT vok_audio_transition_debug

struct _VOKAudioTransition {
  VOKTransition parent_instance;

  GstControlSource *fade_out; /* the outgoing volume's course; owned */
  GstControlSource *fade_in;  /* the incoming volume's course; owned */
};

G_DEFINE_TYPE_WITH_CODE (VOKAudioTransition, vok_audio_transition, VOK_TYPE_TRANSITION,
    GST_DEBUG_CATEGORY_INIT (vok_audio_transition_debug, "vokaudiotransition", 0, "vok audio transitions"));

/* A volume driven by @curve feeding a new input of @mixer, ghosted as @name. */
static gboolean
add_faded_input (GstBin *bin, GstElement *mixer, GstControlSource *curve, const gchar *name)
{
  GstElement *volume = gst_element_factory_make ("volume", NULL);
  if (!volume)
    return FALSE;
  gst_bin_add (bin, volume);
  // An absolute binding passes the curve's value on as it is. The plain direct binding would
  // stretch 0 to 1 over the property's whole range, which goes up to 10, so 0.5 would become a
  // gain of 5.
  gst_object_add_control_binding (GST_OBJECT (volume),
      gst_direct_control_binding_new_absolute (GST_OBJECT (volume), "volume", curve));

  GstPad *input = gst_element_request_pad_simple (mixer, "sink_%u");
  GstPad *volume_src = gst_element_get_static_pad (volume, "src");
  gst_pad_link (volume_src, input);
  gst_object_unref (volume_src);
  gst_object_unref (input);

  GstPad *volume_sink = gst_element_get_static_pad (volume, "sink");
  // Pads inside a bin can't be linked from outside it; the ghost pad is what the neighbours link
  // to.
  gst_element_add_pad (GST_ELEMENT (bin), gst_ghost_pad_new (name, volume_sink));
  gst_object_unref (volume_sink);
  return TRUE;
}

static GstElement *
create_element (VOKTrackElement *element)
{
  VOKAudioTransition *self = VOK_AUDIO_TRANSITION (element);
  GstElement *mixer = gst_element_factory_make ("audiomixer", NULL);
  if (!mixer) {
    GST_WARNING_OBJECT (self, "no audiomixer available");
    return NULL;
  }

  GstBin *bin = GST_BIN (gst_bin_new (NULL));
  gst_bin_add (bin, mixer);
  if (!add_faded_input (bin, mixer, self->fade_out, "sink_0") ||
      !add_faded_input (bin, mixer, self->fade_in, "sink_1")) {
    GST_WARNING_OBJECT (self, "no volume element available");
    // The new bin is still floating: sinking it makes that reference ours, and dropping it frees
    // the bin with the mixer and a first volume already added.
    gst_object_unref (gst_object_ref_sink (bin));
    return NULL;
  }
  GstPad *src = gst_element_get_static_pad (mixer, "src");
  gst_element_add_pad (GST_ELEMENT (bin), gst_ghost_pad_new ("src", src));
  gst_object_unref (src);
  return GST_ELEMENT (bin);
}

static void
shape (GstControlSource *curve, gdouble from, gdouble to, GstClockTime duration)
{
  GstTimedValueControlSource *values = GST_TIMED_VALUE_CONTROL_SOURCE (curve);
  // Old points must go first: a fade-out grown from 2 s to 4 s would otherwise keep its 0 at 2 s
  // and be silent for the second half.
  gst_timed_value_control_source_unset_all (values);
  gst_timed_value_control_source_set (values, 0, from);
  // With a duration of 0 this replaces the point just set, leaving only the end value.
  gst_timed_value_control_source_set (values, duration, to);
}

static void
duration_changed (VOKAudioTransition *self)
{
  // The two ramps add up to 1 throughout: a quarter of the way in, they stand at 0.75 and 0.25.
  GstClockTime duration = VOK_TIMELINE_ELEMENT_DURATION (self);
  shape (self->fade_out, 1.0, 0.0, duration);
  shape (self->fade_in, 0.0, 1.0, duration);
}

static GstControlSource *
new_linear_curve (void)
{
  GstControlSource *curve = gst_interpolation_control_source_new ();
  // The default mode holds each value until the next point, which would make the fade a jump at
  // the end.
  g_object_set (curve, "mode", GST_INTERPOLATION_MODE_LINEAR, NULL);
  return curve;
}

static void
vok_audio_transition_constructed (GObject *object)
{
  G_OBJECT_CLASS (vok_audio_transition_parent_class)->constructed (object);
  // Shaped once by hand, as the handler connected next hears only later changes.
  duration_changed (VOK_AUDIO_TRANSITION (object));
  g_signal_connect (object, "notify::duration", G_CALLBACK (duration_changed), NULL);
}

static void
vok_audio_transition_finalize (GObject *object)
{
  VOKAudioTransition *self = VOK_AUDIO_TRANSITION (object);

  gst_object_unref (self->fade_out);
  gst_object_unref (self->fade_in);
  G_OBJECT_CLASS (vok_audio_transition_parent_class)->finalize (object);
}

static void
vok_audio_transition_class_init (VOKAudioTransitionClass *klass)
{
  GObjectClass *object_class = G_OBJECT_CLASS (klass);

  object_class->constructed = vok_audio_transition_constructed;
  object_class->finalize = vok_audio_transition_finalize;
  VOK_TRACK_ELEMENT_CLASS (klass)->create_element = create_element;
}

static void
vok_audio_transition_init (VOKAudioTransition *self)
{
  // The curves must exist before construction ends, since the constructed handler shapes them.
  self->fade_out = new_linear_curve ();
  self->fade_in = new_linear_curve ();
  vok_track_element_set_track_type (VOK_TRACK_ELEMENT (self), VOK_TRACK_TYPE_AUDIO);
}

/**
 * vok_audio_transition_new:
 * Returns: (transfer floating): a new crossfading audio transition.
 */
VOKAudioTransition *
vok_audio_transition_new (void)
{
  return VOK_AUDIO_TRANSITION (g_object_new (VOK_TYPE_AUDIO_TRANSITION, NULL));
}
