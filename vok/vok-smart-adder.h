/* vok: the audio mixing bin of an audio track. */
#ifndef VOK_SMART_ADDER_H
#define VOK_SMART_ADDER_H

#include <gst/gst.h>
#include <vok/vok-track.h>

G_BEGIN_DECLS

#define VOK_TYPE_SMART_ADDER (vok_smart_adder_get_type ())
#define VOK_SMART_ADDER(obj) (G_TYPE_CHECK_INSTANCE_CAST ((obj), VOK_TYPE_SMART_ADDER, VOKSmartAdder))
#define VOK_SMART_ADDER_CLASS(klass) (G_TYPE_CHECK_CLASS_CAST ((klass), VOK_TYPE_SMART_ADDER, VOKSmartAdderClass))
#define VOK_IS_SMART_ADDER(obj) (G_TYPE_CHECK_INSTANCE_TYPE ((obj), VOK_TYPE_SMART_ADDER))
#define VOK_IS_SMART_ADDER_CLASS(klass) (G_TYPE_CHECK_CLASS_TYPE ((klass), VOK_TYPE_SMART_ADDER))
#define VOK_SMART_ADDER_GET_CLASS(obj) (G_TYPE_INSTANCE_GET_CLASS ((obj), VOK_TYPE_SMART_ADDER, VOKSmartAdderClass))

typedef struct _VOKSmartAdder VOKSmartAdder;
typedef struct _VOKSmartAdderClass VOKSmartAdderClass;

/**
 * VOKSmartAdder:
 * @adder: the audio mixer inside the bin
 * @srcpad: the bin's source pad, carrying the mixed audio
 */
struct _VOKSmartAdder {
  GstBin parent;

  GstElement *adder;
  GstPad *srcpad;
};

struct _VOKSmartAdderClass {
  GstBinClass parent_class;
};

GType vok_smart_adder_get_type (void);

GstElement *vok_smart_adder_new (VOKTrack *track);

G_END_DECLS

#endif /* VOK_SMART_ADDER_H */
