/* Time-translating ghost pads of the ruz objects.
 *
 * Outside a ruz object everything is in composition time; inside, the
 * content runs in its own time, where the object's start is its in-point.
 * The ghost pads move segments' stream times, seek positions and position
 * answers across that border in their own event and query functions, in
 * both directions, without clipping to the object's span.
 */
#include "ruz-ghostpad.h"
#include "ruz-object.h"
#include "ruz-object-private.h"

GST_DEBUG_CATEGORY_STATIC (ruz_ghostpad_debug);
#define GST_CAT_DEFAULT ruz_ghostpad_debug

// Set by the first ruz_ghost_pad_new(), so a pad has to be made there before a filter can be
// stored.
static GQuark caps_filter_quark;

void
ruz_init_ghostpad_category (void)
{
  GST_DEBUG_CATEGORY_INIT (ruz_ghostpad_debug, "ruzghostpad", 0, "ruz time-translating ghost pads");
}

typedef GstClockTime (*Translate) (RuzObject *object, GstClockTime time);

// Borrowed pointer, no reference taken. NULL while the pad has no parent or sits in something
// other than a ruz object; times then pass unchanged.
static RuzObject *
owner_of (GstPad *ghost)
{
  GstObject *parent = GST_OBJECT_PARENT (ghost);

  return RUZ_IS_OBJECT (parent) ? RUZ_OBJECT (parent) : NULL;
}

// Consumes the event and returns it or its replacement. Stream time alone moves: start, stop and
// base stay, so buffer timestamps and running time still fit the segment. With start 10 s and
// in-point 2 s, an outgoing stream time of 5 s becomes 13 s.
static GstEvent *
translate_segment (GstEvent *event, RuzObject *owner, Translate translate)
{
  GstSegment segment;
  GstEvent *translated;

  gst_event_copy_segment (event, &segment);
  if (segment.format != GST_FORMAT_TIME)
    return event;

  segment.time = translate (owner, segment.time);
  translated = gst_event_new_segment (&segment);
  // A new event gets a seqnum of its own; keeping the old one lets a segment still be matched to
  // the seek that caused it.
  gst_event_set_seqnum (translated, gst_event_get_seqnum (event));
  gst_event_unref (event);
  return translated;
}

static GstEvent *
translate_seek (GstEvent *event, RuzObject *owner, Translate translate)
{
  gdouble rate;
  GstFormat format;
  GstSeekFlags flags;
  GstSeekType start_type, stop_type;
  gint64 start, stop;
  GstEvent *translated;

  gst_event_parse_seek (event, &rate, &format, &flags, &start_type, &start, &stop_type, &stop);
  if (format != GST_FORMAT_TIME)
    return event;

  // Only SET positions are absolute times. With start 10 s and in-point 2 s, an incoming seek to
  // 12 s becomes 4 s, and one to 5 s saturates at 0. An open stop of -1 is GST_CLOCK_TIME_NONE and
  // stays as it is.
  if (start_type == GST_SEEK_TYPE_SET)
    start = translate (owner, start);
  if (stop_type == GST_SEEK_TYPE_SET)
    stop = translate (owner, stop);
  translated = gst_event_new_seek (rate, format, flags, start_type, start, stop_type, stop);
  gst_event_set_seqnum (translated, gst_event_get_seqnum (event));
  gst_event_unref (event);
  return translated;
}

static GstEvent *
translate_event (GstEvent *event, RuzObject *owner, Translate translate)
{
  if (!owner)
    return event;

  switch (GST_EVENT_TYPE (event)) {
    case GST_EVENT_SEGMENT:
      return translate_segment (event, owner, translate);
    case GST_EVENT_SEEK:
      return translate_seek (event, owner, translate);
    default:
      return event;
  }
}

/* Events reaching the ghost pad from outside go in. */
static gboolean
ghost_event (GstPad *ghost, GstObject *parent, GstEvent *event)
{
  event = translate_event (event, owner_of (ghost), ruz_object_to_internal);
  return gst_pad_event_default (ghost, parent, event);
}

/* Events reaching the internal pad from the content go out. */
static gboolean
internal_event (GstPad *internal, GstObject *parent, GstEvent *event)
{
  // The internal pad's parent is the ghost pad itself, so the ruz object is one level further up.
  GstPad *ghost = GST_PAD (parent);

  event = translate_event (event, owner_of (ghost), ruz_object_to_composition);
  return gst_pad_event_default (internal, parent, event);
}

static gboolean
ghost_query (GstPad *ghost, GstObject *parent, GstQuery *query)
{
  RuzObject *owner = owner_of (ghost);
  GstFormat format;
  gint64 position;

  // The content answers first, in its own time; the answer can be moved to composition time only
  // afterwards.
  if (!gst_pad_query_default (ghost, parent, query))
    return FALSE;

  if (owner && GST_QUERY_TYPE (query) == GST_QUERY_POSITION) {
    gst_query_parse_position (query, &format, &position);
    // A negative position means unknown and must not be shifted into a plausible time.
    if (format == GST_FORMAT_TIME && position >= 0)
      gst_query_set_position (query, format, ruz_object_to_composition (owner, position));
  }
  return TRUE;
}

static void
filter_caps_answer (GstPad *ghost, GstQuery *query)
{
  GstCaps *filter = ruz_ghost_pad_get_caps_filter (ghost);
  GstCaps *answer, *restricted;

  if (!filter)
    return;
  gst_query_parse_caps_result (query, &answer);
  // The filter goes first so that its order of preference decides the result. The query takes its
  // own reference, hence the unref below.
  restricted = gst_caps_intersect_full (filter, answer, GST_CAPS_INTERSECT_FIRST);
  gst_query_set_caps_result (query, restricted);
  gst_caps_unref (restricted);
}

static gboolean
internal_query (GstPad *internal, GstObject *parent, GstQuery *query)
{
  GstPad *ghost = GST_PAD (parent);

  if (!gst_pad_query_default (internal, parent, query))
    return FALSE;
  if (GST_QUERY_TYPE (query) == GST_QUERY_CAPS)
    filter_caps_answer (ghost, query);
  return TRUE;
}

GstPad *
ruz_ghost_pad_new (const gchar *name, GstPadDirection direction)
{
  GstPad *ghost = gst_ghost_pad_new_no_target (name, direction);
  // Each pad sees just the traffic arriving from its own side, so both need handlers. The getter
  // returns a reference, dropped below; the ghost pad keeps the internal pad alive.
  GstPad *internal = GST_PAD (gst_proxy_pad_get_internal (GST_PROXY_PAD (ghost)));

  if (!caps_filter_quark)
    caps_filter_quark = g_quark_from_static_string ("ruz-caps-filter");

  gst_pad_set_event_function (ghost, ghost_event);
  gst_pad_set_query_function (ghost, ghost_query);
  gst_pad_set_event_function (internal, internal_event);
  gst_pad_set_query_function (internal, internal_query);
  gst_object_unref (internal);
  return ghost;
}

void
ruz_ghost_pad_set_caps_filter (GstPad *ghost, GstCaps *caps)
{
  // The pad holds its own reference and releases it when the filter is replaced or cleared, or the
  // pad is freed.
  g_object_set_qdata_full (G_OBJECT (ghost), caps_filter_quark, caps ? gst_caps_ref (caps) : NULL,
      (GDestroyNotify) gst_caps_unref);
}

// Borrowed: take a reference to use the caps beyond the next change of filter.
GstCaps *
ruz_ghost_pad_get_caps_filter (GstPad *ghost)
{
  return (GstCaps *) g_object_get_qdata (G_OBJECT (ghost), caps_filter_quark);
}
