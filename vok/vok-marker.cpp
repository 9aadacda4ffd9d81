/* VOKMarker: a position in a marker list, carrying metas.
 *
 * Markers exist only inside a VOKMarkerList, which creates them, keeps them
 * in position order and moves them; "position" is therefore read-only here.
 * The position is in the time of whatever stores the list (a track
 * element's content time, say), not necessarily the timeline's.
 *
 * A marker is a meta container.  Every marker has "marker-color"
 * (VOK_META_MARKER_COLOR) registered as an unsigned integer, 0xRRGGBB, which
 * holds no value until one is set.
 */
#include "vok-marker.h"
#include "vok-marker-private.h"

GST_DEBUG_CATEGORY_STATIC (vok_marker_debug);
#define GST_CAT_DEFAULT vok_marker_debug

struct _VOKMarker {
  GObject parent_instance;

  GstClockTime position; /* where the marker stands */
};

enum {
  PROP_0,
  PROP_POSITION,
  N_PROPERTIES
};

static GParamSpec *properties[N_PROPERTIES];

G_DEFINE_TYPE_WITH_CODE (VOKMarker, vok_marker, G_TYPE_OBJECT,
    G_IMPLEMENT_INTERFACE (VOK_TYPE_META_CONTAINER, NULL));

static void
vok_marker_get_property (GObject *object, guint property_id, GValue *value, GParamSpec *pspec)
{
  VOKMarker *self = VOK_MARKER (object);

  switch (property_id) {
    case PROP_POSITION:
      g_value_set_uint64 (value, self->position);
      break;
    default:
      G_OBJECT_WARN_INVALID_PROPERTY_ID (object, property_id, pspec);
      break;
  }
}

static void
vok_marker_constructed (GObject *object)
{
  G_OBJECT_CLASS (vok_marker_parent_class)->constructed (object);

  vok_meta_container_register_static_meta (VOK_META_CONTAINER (object), VOK_META_READ_WRITE, VOK_META_MARKER_COLOR,
      G_TYPE_UINT);
}

static void
vok_marker_class_init (VOKMarkerClass *klass)
{
  GObjectClass *object_class = G_OBJECT_CLASS (klass);

  GST_DEBUG_CATEGORY_INIT (vok_marker_debug, "vokmarker", 0, "vok marker");

  object_class->get_property = vok_marker_get_property;
  object_class->constructed = vok_marker_constructed;

  /**
   * VOKMarker:position:
   *
   * Where the marker stands, in nanoseconds; changed by vok_marker_list_move().
   */
  properties[PROP_POSITION] = g_param_spec_uint64 ("position", "Position", "Where the marker stands", 0, G_MAXUINT64, 0,
      (GParamFlags) (G_PARAM_READABLE | G_PARAM_STATIC_STRINGS));

  g_object_class_install_properties (object_class, N_PROPERTIES, properties);
}

static void
vok_marker_init (VOKMarker *self)
{
}

VOKMarker *
_vok_marker_new (GstClockTime position)
{
  VOKMarker *marker = VOK_MARKER (g_object_new (VOK_TYPE_MARKER, NULL));

  marker->position = position;
  return marker;
}

GstClockTime
_vok_marker_get_position (VOKMarker *marker)
{
  return marker->position;
}

void
_vok_marker_set_position (VOKMarker *marker, GstClockTime position)
{
  if (marker->position == position)
    return;

  GST_DEBUG_OBJECT (marker, "position %" G_GUINT64_FORMAT " -> %" G_GUINT64_FORMAT, marker->position, position);
  marker->position = position;
  g_object_notify_by_pspec (G_OBJECT (marker), properties[PROP_POSITION]);
}
