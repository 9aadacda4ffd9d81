/* VOKBaseEffect: the base of effects placed on top of a clip's content.
 *
 * A clip orders its effects by their top-effect index; effects have no
 * content of their own, so their in-point stays 0.
 *
 * A time effect changes the speed of what plays below it: a videorate's
 * "rate", or a pitch's "rate" times its "tempo".
 */
#include "vok-base-effect-private.h"
#include "vok-children-properties-private.h"

#include <cstring>

GST_DEBUG_CATEGORY_STATIC (vok_base_effect_debug);
#define GST_CAT_DEFAULT vok_base_effect_debug

G_DEFINE_ABSTRACT_TYPE_WITH_CODE (VOKBaseEffect, vok_base_effect, VOK_TYPE_OPERATION,
    GST_DEBUG_CATEGORY_INIT (vok_base_effect_debug, "vokbaseeffect", 0, "vok base effects"));

static void
vok_base_effect_class_init (VOKBaseEffectClass *klass)
{
}

static void
vok_base_effect_init (VOKBaseEffect *self)
{
}

/* The element factories whose properties make a time effect's rate. */
static gboolean
is_rate_property (GObject *owner, GParamSpec *pspec)
{
  if (!GST_IS_ELEMENT (owner) || !gst_element_get_factory (GST_ELEMENT (owner)))
    return FALSE;
  const gchar *factory = GST_OBJECT_NAME (gst_element_get_factory (GST_ELEMENT (owner)));
  if (!strcmp (factory, "videorate"))
    return !strcmp (pspec->name, "rate") && pspec->value_type == G_TYPE_DOUBLE;
  if (!strcmp (factory, "pitch"))
    return (!strcmp (pspec->name, "rate") || !strcmp (pspec->name, "tempo")) && pspec->value_type == G_TYPE_FLOAT;
  return FALSE;
}

static gdouble
as_double (const GValue *value)
{
  return G_VALUE_HOLDS_FLOAT (value) ? g_value_get_float (value) : g_value_get_double (value);
}

/* The rate, with @value in place of the current value of (@owner, @pspec)
 * when @pspec is given. */
static gboolean
rate_with (VOKBaseEffect *effect, GObject *owner, GParamSpec *pspec, const GValue *value, gdouble *rate)
{
  gboolean timed = FALSE;
  *rate = 1.0;
  for (const VOKChildProperty &entry : _vok_timeline_element_children_properties (VOK_TIMELINE_ELEMENT (effect))) {
    if (!is_rate_property (entry.owner, entry.pspec))
      continue;
    timed = TRUE;
    if (entry.owner == owner && entry.pspec == pspec) {
      *rate *= as_double (value);
      continue;
    }
    GValue current = G_VALUE_INIT;
    g_value_init (&current, entry.pspec->value_type);
    g_object_get_property (entry.owner, entry.pspec->name, &current);
    *rate *= as_double (&current);
    g_value_unset (&current);
  }
  return timed;
}

/**
 * vok_base_effect_is_time_effect:
 * @effect: a #VOKBaseEffect
 *
 * Returns: whether @effect changes the speed of the content below it (a
 * "videorate" or "pitch" element).
 */
gboolean
vok_base_effect_is_time_effect (VOKBaseEffect *effect)
{
  gdouble rate;
  g_return_val_if_fail (VOK_IS_BASE_EFFECT (effect), FALSE);
  return rate_with (effect, NULL, NULL, NULL, &rate);
}

gdouble
_vok_base_effect_rate (VOKBaseEffect *effect)
{
  gdouble rate;
  rate_with (effect, NULL, NULL, NULL, &rate);
  return rate;
}

gboolean
_vok_base_effect_rate_with (VOKBaseEffect *effect, GObject *owner, GParamSpec *pspec, const GValue *value,
    gdouble *rate)
{
  if (!is_rate_property (owner, pspec))
    return FALSE;
  return rate_with (effect, owner, pspec, value, rate);
}
