/* vok test support: test media, pipelines, the destruction check, the
 * timeline printer and the assertion macros every library test shares.
 *
 * The require_* macros expand at the place of use, so a failed check reports
 * the caller's line and the caller's argument texts.  A macro releases its
 * temporaries only once all its checks passed: a failed check ends the test. */
#ifndef VOK_TEST_UTILS_H
#define VOK_TEST_UTILS_H

#include <math.h>
#include <gst/check/gstcheck.h>
#include <gst/controller/gstdirectcontrolbinding.h>
#include <gst/controller/gstinterpolationcontrolsource.h>
#include <vok/vok.h>

/* Test media, temporary files and pipelines. */
gchar *vok_test_get_audio_only_uri (void);
gchar *vok_test_get_audio_video_uri (void);
gchar *vok_test_get_image_uri (void);
gchar *vok_test_file_uri (const gchar *filename);
gchar *vok_test_get_tmp_uri (const gchar *filename);
gchar *vok_test_file_name (const gchar *filename);

VOKPipeline *vok_test_create_pipeline (VOKTimeline *timeline);
/* All six arguments have the same type, so the compiler accepts them in any order. The encoders
   come audio first, then video. The two test sources come the other way round, video_pattern
   before audio_wave. A swapped pair shows up only when the function runs. */
gboolean vok_generate_test_file_audio_video (const gchar *filedest, const gchar *audio_enc, const gchar *video_enc,
    const gchar *mux, const gchar *video_pattern, const gchar *audio_wave);
/* The outcome comes back as a gboolean, so a test has to check it, for example with fail_unless.
   play_to_end and run_until_async_done return nothing and fail the test themselves, so a call to
   this function cannot simply be exchanged for one of those. */
gboolean play_timeline (VOKTimeline *timeline);
/* Waits until @pipeline has prerolled; fails on an error or after a minute. */
void run_until_async_done (GstElement *pipeline);
/* Plays @pipeline to its end and sets it to NULL; fails on an error. */
void play_to_end (GstElement *pipeline);
/* The parameters and the result have the shape of GStreamer's GstBusFunc, so the function can be
   handed to gst_bus_add_watch with the loop as user data. Used that way, a TRUE result keeps the
   watch installed and a FALSE result removes it, after which no further message reaches the
   callback. The loop travels as an untyped pointer, so the compiler does not check what the caller
   passes. */
gboolean my_bus_callback (GstBus *bus, GstMessage *message, gpointer loop);

/* One watched object of check_destroyed. */
typedef struct {
  /* The pointer must not carry a reference of its own. A reference held by the record would keep
     the object alive, and the destruction being watched for could not happen. Once the object is
     gone the pointer is just an address that identifies it in a message, and reading a name or a
     type through it would touch freed memory. */
  GObject *object;    /* only printed once the object may be gone */
  /* The flag has to be FALSE before the object is released. The notification only moves it to
     TRUE, so a flag that started as TRUE would report a leaked object as destroyed. */
  gboolean destroyed; /* set by weak_notify when the object is finalized */
} DestroyedObjectStruct;

/* The signature is that of GLib's GWeakNotify, which passes the user data first and the object
   second. By the time GObject calls such a function the object is already being disposed of, so
   the second argument may be used as an address to compare or print but not as a working object.
   The data pointer has to stay valid until the notification has run or the weak reference has been
   removed. */
void weak_notify (gpointer data, GObject *object);
/* Releases @object_to_unref and requires that it and every further object,
 * up to NULL, are finalized by that release. */
void check_destroyed (gpointer object_to_unref, gpointer first_object, ...) G_GNUC_NULL_TERMINATED;

void print_timeline (VOKTimeline *timeline);

/* A handler for "notify" or any signal of one argument: adds 1 to *@count. */
void count_notify (gpointer instance, gpointer argument, gint *count);

/* A test clip in @layer from @start for @duration, its video in @pattern;
 * borrowed, the layer holds it. */
VOKClip *add_test_clip (VOKLayer *layer, GstClockTime start, GstClockTime duration, gint pattern);

/* A new effect of @description added to @clip; borrowed, the clip holds it. */
VOKTrackElement *add_effect (VOKClip *clip, const gchar *description);

/* @object's property @name as GStreamer serialises it; free with g_free (). */
gchar *property_text (gpointer object, const gchar *name);

/* Children-property arrays: @element's GParamSpecs appended to @list,
 * whose length *@num_props grows with them. */
GParamSpec **append_children_properties (GParamSpec **list, gpointer element, guint *num_props);
/* num_props has to be the exact length of the array, because the length is passed separately. For
   an array built up with append_children_properties, pass the pointer returned by the last call,
   since growing an array may move it, together with the counter that call updated. The comparison
   macros below also pass the arrays they get from vok_timeline_element_list_children_properties,
   so both kinds of array have to remain acceptable here. */
void free_children_properties (GParamSpec **list, guint num_props);

/* The field is read directly instead of through a getter. The cast is a plain C cast without
   GObject's run-time type check, so a gpointer or a pointer to any derived type is accepted, but a
   pointer to something else reads unrelated memory without a warning. It relies on the parent
   instance being at the start of every derived GObject instance. This and the next accessors are
   also passed by name to _require_element_time, which supplies the argument, so they have to
   remain macros or functions of one argument. */
#define _START(obj) (((VOKTimelineElement *) (obj))->start)
/* The in-point is a separate field and is not added to the start. An element with start 10 s and
   in-point 5 s gives 10 s from _START and 5 s here, and the time checks compare the two
   independently. */
#define _INPOINT(obj) (((VOKTimelineElement *) (obj))->inpoint)
/* This is a length, not an end position. The end of an element has to be computed as _START plus
   _DURATION, so a start of 10 s with a duration of 5 s ends at 15 s. */
#define _DURATION(obj) (((VOKTimelineElement *) (obj))->duration)
/* GST_CLOCK_TIME_NONE gets no special treatment when it is compared, because it is an ordinary
   integer with all bits set. It equals only itself, and a test that expects it has to name it
   explicitly. GST_TIME_ARGS prints it as 99:99:99.999999999, which is how it appears in a failure
   message. */
#define _MAX_DURATION(obj) (((VOKTimelineElement *) (obj))->max_duration)
/* This reads the element's own priority field, which is not what require_layer_priority checks.
   That macro goes through VOK_TIMELINE_ELEMENT_LAYER_PRIORITY, so a test has to choose between the
   two values deliberately. */
#define _PRIORITY(obj) (((VOKTimelineElement *) (obj))->priority)

/* Expected engine priorities are written as sums of these. */
#define LAYER_HEIGHT 1000
/* As a term in an expected sum, MIN_RUZ_PRIO + TRANSITIONS_HEIGHT gives 3, and one LAYER_HEIGHT on
   top gives 1003. Changing the constant moves only the expected side of the checks. It does not
   change the priorities that the library assigns, so the two have to be kept in step. */
#define MIN_RUZ_PRIO 2
/* Adding this once moves an expected priority by a single step, for example from 1002 to 1003.
   LAYER_HEIGHT is a thousand times larger, so a sum with a few of these steps stays below the next
   multiple of the layer height. */
#define TRANSITIONS_HEIGHT 1

/* Use this only together with VOK_ELEMENT_FMT_ARGS, which supplies the values in the same order.
   GST_TIME_FORMAT leaves out its leading percent sign and consumes four integers, so the format
   takes 19 arguments: sixteen for the four times, plus the name, the address and the layer. The
   time after the dash is the duration, not the end: a start of 10 s with a duration of 5 s prints
   0:00:10.000000000, then the in-point in brackets, then 0:00:05.000000000. Any change to the
   order has to be made in both macros. */
#define VOK_ELEMENT_FMT \
  "%s<%p> [ %" GST_TIME_FORMAT " (%" GST_TIME_FORMAT ") - %" GST_TIME_FORMAT "(%" GST_TIME_FORMAT ") layer: %i] "

/* This expands to a comma-separated list, not to a single value, so it belongs at the end of a
   printf-style argument list. The element is evaluated many times, because GST_TIME_ARGS repeats
   its own argument for each part of a time, so pass a plain variable and not a call with side
   effects. The element must not be NULL, since its fields are read directly. The layer is cast to
   gint to suit the %i in the format, so a 32-bit value with all bits set prints as -1. */
#define VOK_ELEMENT_FMT_ARGS(element)                                                          \
  VOK_TIMELINE_ELEMENT_NAME (element), (gpointer) (element), GST_TIME_ARGS (_START (element)), \
      GST_TIME_ARGS (_INPOINT (element)), GST_TIME_ARGS (_DURATION (element)),                 \
      GST_TIME_ARGS (_MAX_DURATION (element)),                                                 \
      (gint) vok_timeline_element_get_layer_priority (VOK_TIMELINE_ELEMENT (element))

/* One time of an element against its expected value; @what names the time. */
#define _require_element_time(element, accessor, what, expected)                                             \
  fail_unless (accessor (element) == (expected), "%s " what " is %" GST_TIME_FORMAT " != %" GST_TIME_FORMAT, \
      VOK_TIMELINE_ELEMENT_NAME (element), GST_TIME_ARGS (accessor (element)), GST_TIME_ARGS (expected))

/* The checks run in the order start, in-point, duration, and the first mismatch ends the test, so
   later times may be wrong without being reported. If an element has 10 s, 5 s and 20 s and the
   test expects 10 s, 0 and 20 s, the start passes, the in-point is reported as 0:00:05.000000000
   != 0:00:00.000000000, and the duration is not compared. The accessors are passed without
   parentheses, so they expand only inside _require_element_time. Arguments are evaluated
   repeatedly and must have no side effects. */
#define require_element_times(element, start, inpoint, duration)      \
  G_STMT_START                                                        \
  {                                                                   \
    _require_element_time (element, _START, "start", start);          \
    _require_element_time (element, _INPOINT, "inpoint", inpoint);    \
    _require_element_time (element, _DURATION, "duration", duration); \
  }                                                                   \
  G_STMT_END

/* The three basic times are checked first, so a wrong maximum duration is reported only when
   start, in-point and duration are right. Use this form when the limit matters to the test,
   because require_element_times does not look at it and passes whatever it is. For an element
   expected to have no limit value set, pass GST_CLOCK_TIME_NONE, which is compared as a plain
   integer. */
#define require_element_times_max(element, start, inpoint, duration, max_duration) \
  G_STMT_START                                                                     \
  {                                                                                \
    require_element_times (element, start, inpoint, duration);                     \
    _require_element_time (element, _MAX_DURATION, "max-duration", max_duration);  \
  }                                                                                \
  G_STMT_END

/* @property is start, inpoint, duration or max_duration; the message shows
 * @value's text with its macros expanded. */
#define require_set_ok(property, element, value)                                            \
  fail_unless (vok_timeline_element_set_##property (VOK_TIMELINE_ELEMENT (element), value), \
      "Could not set the " #property " of " #element "(%s) to " G_STRINGIFY (value),        \
      VOK_TIMELINE_ELEMENT_NAME (element))

/* The setter really is called, and only its FALSE result is checked. Whether the element kept its
   old values is a separate question, which a following require_element_times can answer. The
   property is pasted into the function name, so it must be a bare word: start becomes
   vok_timeline_element_set_start. The value is evaluated once, for the call. Its text and the
   element's text become part of the printf format, so neither should contain a percent sign;
   compute a remainder into a variable first. */
#define require_set_refused(property, element, value)                                                      \
  fail_if (vok_timeline_element_set_##property (VOK_TIMELINE_ELEMENT (element), value),                    \
      "Setting the " #property " of " #element "(%s) to " G_STRINGIFY (value) " did not fail as expected", \
      VOK_TIMELINE_ELEMENT_NAME (element))

/* The child list is read in place and stays with the container, so nothing is released here,
   unlike the list that require_num_in_track fetches and frees. An empty container has a NULL list,
   for which g_list_length returns 0, so expecting 0 works. Only entries of the container's own
   list count, and children nested inside a child do not add to the number. The expected count is
   cast to guint to match g_list_length, so a negative n turns into a huge number and fails. */
#define require_num_children(clip, n)                                                  \
  fail_unless ((guint) (n) == g_list_length (VOK_CONTAINER_CHILDREN (clip)),           \
      "clip %s contains %u children rather than %u", VOK_TIMELINE_ELEMENT_NAME (clip), \
      g_list_length (VOK_CONTAINER_CHILDREN (clip)), (guint) (n))

/* Details that print objects go through GStreamer's printf, the only one
 * that knows GST_PTR_FORMAT; it runs only once the check has failed. */
#define require_num_in_track(track, n)                                                                         \
  G_STMT_START                                                                                                 \
  {                                                                                                            \
    GList *_track_elements = vok_track_get_elements (VOK_TRACK (track));                                       \
    fail_unless (g_list_length (_track_elements) == (guint) (n), "%s",                                         \
        gst_info_strdup_printf ("Track %" GST_PTR_FORMAT " contains %u track elements, rather than %u", track, \
            g_list_length (_track_elements), (guint) (n)));                                                    \
    g_list_free_full (_track_elements, gst_object_unref);                                                      \
  }                                                                                                            \
  G_STMT_END

/* The comparison is made on unsigned 32-bit values, while the message prints both as signed. A
   test can therefore pass -1 to expect the value with all bits set: the cast turns it into
   4294967295, which compares equal. If an element with that value is checked against 1, the
   message says it is in layer -1 instead of 1. Without the cast on the expected side, the
   comparison would depend on the type of the caller's argument. */
#define require_layer_priority(element, priority)                                                                     \
  fail_unless (VOK_TIMELINE_ELEMENT_LAYER_PRIORITY (element) == (guint32) (priority), "%s in layer %d instead of %d", \
      VOK_TIMELINE_ELEMENT_NAME (element), (gint) VOK_TIMELINE_ELEMENT_LAYER_PRIORITY (element), (gint) (priority))

/* A derived type passes as well, and so does a type that implements the given interface, because
   g_type_is_a follows both relations. Where the exact type matters, compare G_OBJECT_TYPE for
   equality, as _require_equal_binding does. The object must not be NULL, since its type is read
   from the instance itself. The type argument is a GType expression, such as a GST_TYPE_ macro,
   and is evaluated again when the message is built. */
#define require_type(object, type)                                                                                 \
  fail_unless (g_type_is_a (G_OBJECT_TYPE (object), type), "%s is not a %s", g_type_name (G_OBJECT_TYPE (object)), \
      g_type_name (type))

#define require_clip_in_layer(clip, layer)                                                                   \
  G_STMT_START                                                                                               \
  {                                                                                                          \
    VOKLayer *_clip_layer = vok_clip_get_layer (VOK_CLIP (clip));                                            \
    fail_unless (_clip_layer == (layer), "%s",                                                               \
        gst_info_strdup_printf ("clip %s belongs to layer %u (timeline %" GST_PTR_FORMAT                     \
                                ") rather than layer %u (timeline %" GST_PTR_FORMAT ")",                     \
            VOK_TIMELINE_ELEMENT_NAME (clip), _clip_layer ? vok_layer_get_priority (_clip_layer) : 0,        \
            _clip_layer ? _clip_layer->timeline : NULL, vok_layer_get_priority (layer), (layer)->timeline)); \
    gst_object_unref (_clip_layer);                                                                          \
    GList *_layer_clips = vok_layer_get_clips (layer);                                                       \
    fail_unless (g_list_find (_layer_clips, clip) != NULL, "%s",                                             \
        gst_info_strdup_printf ("clip %s not found in layer %u (timeline %" GST_PTR_FORMAT ")",              \
            VOK_TIMELINE_ELEMENT_NAME (clip), vok_layer_get_priority (layer), (layer)->timeline));           \
    g_list_free_full (_layer_clips, gst_object_unref);                                                       \
  }                                                                                                          \
  G_STMT_END

/* Requires @error to hold @error_code of VOK_ERROR and clears it for the next call. */
#define require_vok_error(error, error_code)            \
  G_STMT_START                                          \
  {                                                     \
    fail_unless ((error) != NULL);                      \
    fail_unless ((error)->domain == VOK_ERROR);         \
    fail_unless_equals_int ((error)->code, error_code); \
    g_clear_error (&(error));                           \
  }                                                     \
  G_STMT_END

/* The locals carry the names the reports print. */
#define require_ruz_object(ruzobj, start, duration, inpoint_, priority, active)                                   \
  G_STMT_START                                                                                                    \
  {                                                                                                               \
    guint64 pstart, inpoint;                                                                                      \
    gint64 pdur;                                                                                                  \
    guint32 pprio;                                                                                                \
    gboolean pact;                                                                                                \
    g_object_get (ruzobj, "start", &pstart, "duration", &pdur, "inpoint", &inpoint, "priority", &pprio, "active", \
        &pact, NULL);                                                                                             \
    fail_unless_equals_uint64 (pstart, start);                                                                    \
    fail_unless_equals_int64 (pdur, duration);                                                                    \
    fail_unless_equals_uint64 (inpoint, inpoint_);                                                                \
    fail_unless_equals_int (pprio, priority);                                                                     \
    fail_unless_equals_int (pact, active);                                                                        \
  }                                                                                                               \
  G_STMT_END

/* The number of entries of @list (@count long) that are @pspec itself. */
#define _count_pspec(list, count, pspec, result)   \
  G_STMT_START                                     \
  {                                                \
    result = 0;                                    \
    for (guint _k = 0; _k < (guint) (count); _k++) \
      if ((list)[_k] == (pspec))                   \
        result++;                                  \
  }                                                \
  G_STMT_END

/* Two children-property arrays must hold the same GParamSpecs, each as
 * often, in any order.  The details name the caller's arrays. */
#define require_property_lists_match(list1, count1, list2, count2)                                                    \
  G_STMT_START                                                                                                        \
  {                                                                                                                   \
    guint *_count_list1 = g_new0 (guint, count1);                                                                     \
    guint *_found_count_in_list2 = g_new0 (guint, count1);                                                            \
    for (guint _i = 0; _i < (guint) (count1); _i++)                                                                   \
      _count_pspec (list1, count1, (list1)[_i], _count_list1[_i]);                                                    \
    for (guint _j = 0; _j < (guint) (count2); _j++) {                                                                 \
      guint _count_list2, _found_count_in_list1 = 0;                                                                  \
      _count_pspec (list2, count2, (list2)[_j], _count_list2);                                                        \
      for (guint _i = 0; _i < (guint) (count1); _i++) {                                                               \
        if ((list1)[_i] == (list2)[_j]) {                                                                             \
          _found_count_in_list1++;                                                                                    \
          _found_count_in_list2[_i]++;                                                                                \
        }                                                                                                             \
      }                                                                                                               \
      fail_unless (_found_count_in_list1 == _count_list2,                                                             \
          "Found property '%s' %u times, rather than %u times, in " #list1, (list2)[_j]->name, _found_count_in_list1, \
          _count_list2);                                                                                              \
    }                                                                                                                 \
    for (guint _i = 0; _i < (guint) (count1); _i++) {                                                                 \
      fail_unless (_found_count_in_list2[_i] == _count_list1[_i],                                                     \
          "Found property '%s' %u times, rather than %u times, in " #list2, (list1)[_i]->name,                        \
          _found_count_in_list2[_i], _count_list1[_i]);                                                               \
    }                                                                                                                 \
    g_free (_count_list1);                                                                                            \
    g_free (_found_count_in_list2);                                                                                   \
  }                                                                                                                   \
  G_STMT_END

/* The property lists are matched first, so walking only the first list covers both, and a
   GParamSpec from it can also be looked up on the second element. Properties called name and
   parent are skipped, because two distinct elements can rightly differ there. Values are
   serialised before the comparison because the failure message prints them. Values that cannot be
   ordered do not give GST_VALUE_EQUAL and so fail too. The block declares name1, name2, count1,
   count2, el_props1 and el_props2, so the arguments must not be variables with those names, which
   would be shadowed. */
#define require_equal_children_properties(element1, element2)                                                          \
  G_STMT_START                                                                                                         \
  {                                                                                                                    \
    const gchar *name1 = VOK_TIMELINE_ELEMENT_NAME (element1);                                                         \
    const gchar *name2 = VOK_TIMELINE_ELEMENT_NAME (element2);                                                         \
    guint count1, count2;                                                                                              \
    GParamSpec **el_props1 = vok_timeline_element_list_children_properties (VOK_TIMELINE_ELEMENT (element1), &count1); \
    GParamSpec **el_props2 = vok_timeline_element_list_children_properties (VOK_TIMELINE_ELEMENT (element2), &count2); \
    require_property_lists_match (el_props1, count1, el_props2, count2);                                               \
    for (guint _p = 0; _p < count1; _p++) {                                                                            \
      GParamSpec *_prop = el_props1[_p];                                                                               \
      if (!g_strcmp0 (_prop->name, "name") || !g_strcmp0 (_prop->name, "parent"))                                      \
        continue;                                                                                                      \
      GValue _value1 = G_VALUE_INIT, _value2 = G_VALUE_INIT;                                                           \
      g_value_init (&_value1, _prop->value_type);                                                                      \
      g_value_init (&_value2, _prop->value_type);                                                                      \
      vok_timeline_element_get_child_property_by_pspec (VOK_TIMELINE_ELEMENT (element1), _prop, &_value1);             \
      vok_timeline_element_get_child_property_by_pspec (VOK_TIMELINE_ELEMENT (element2), _prop, &_value2);             \
      gchar *_ser1 = gst_value_serialize (&_value1);                                                                   \
      gchar *_ser2 = gst_value_serialize (&_value2);                                                                   \
      fail_unless (gst_value_compare (&_value1, &_value2) == GST_VALUE_EQUAL,                                          \
          "Child property '%s' for %s does not match that for %s (%s vs %s)", _prop->name, name1, name2, _ser1,        \
          _ser2);                                                                                                      \
      g_free (_ser1);                                                                                                  \
      g_free (_ser2);                                                                                                  \
      g_value_unset (&_value1);                                                                                        \
      g_value_unset (&_value2);                                                                                        \
    }                                                                                                                  \
    free_children_properties (el_props1, count1);                                                                      \
    free_children_properties (el_props2, count2);                                                                      \
  }                                                                                                                    \
  G_STMT_END

/* The binding of @prop: both absent, or both direct bindings of the same
 * kind of object, both absolute or not; their sources are compared next. */
#define _require_equal_binding(binding1, binding2, prop, name1, name2)                                              \
  G_STMT_START                                                                                                      \
  {                                                                                                                 \
    fail_unless (binding1 != NULL, "%s has a binding for property  '%s', whilst %s does not", name2, prop, name1);  \
    fail_unless (binding2 != NULL, "%s has a binding for property '%s', whilst %s does not", name1, prop, name2);   \
    fail_unless (G_OBJECT_TYPE (binding1) == GST_TYPE_DIRECT_CONTROL_BINDING,                                       \
        "%s binding for property '%s' is not a direct control binding, so cannot be "                               \
        "handled",                                                                                                  \
        name1, prop);                                                                                               \
    fail_unless (G_OBJECT_TYPE (binding2) == GST_TYPE_DIRECT_CONTROL_BINDING,                                       \
        "%s binding for property '%s' is not a direct control binding, so cannot be "                               \
        "handled",                                                                                                  \
        name2, prop);                                                                                               \
    GstControlSource *_source1, *_source2;                                                                          \
    gboolean _abs1, _abs2;                                                                                          \
    GObject *_object1, *_object2;                                                                                   \
    g_object_get (binding1, "control-source", &_source1, "absolute", &_abs1, "object", &_object1, NULL);            \
    g_object_get (binding2, "control-source", &_source2, "absolute", &_abs2, "object", &_object2, NULL);            \
    fail_unless (G_OBJECT_TYPE (_object1) == G_OBJECT_TYPE (_object2),                                              \
        "The child object for property '%s' for %s and %s correspond to different "                                 \
        "object types (%s vs %s)",                                                                                  \
        prop, name1, name2, G_OBJECT_TYPE_NAME (_object1), G_OBJECT_TYPE_NAME (_object2));                          \
    gst_object_unref (_object1);                                                                                    \
    gst_object_unref (_object2);                                                                                    \
    fail_unless (_abs1 == _abs2, "control biding for property '%s'  is %s absolute for %s, but %s absolute for %s", \
        prop, _abs1 ? "" : "not", name1, _abs2 ? "" : "not", name2);                                                \
    _require_equal_control_sources (_source1, _source2, prop, name1, name2);                                        \
    gst_object_unref (_source1);                                                                                    \
    gst_object_unref (_source2);                                                                                    \
  }                                                                                                                 \
  G_STMT_END

/* Two interpolation control sources with the same mode and the same timed
 * values, compared exactly. */
#define _require_equal_control_sources(source1, source2, prop, name1, name2)                                        \
  G_STMT_START                                                                                                      \
  {                                                                                                                 \
    fail_unless (GST_IS_INTERPOLATION_CONTROL_SOURCE (source1),                                                     \
        "%s does not have an interpolation control source for property '%s', so "                                   \
        "cannot be handled",                                                                                        \
        name1, prop);                                                                                               \
    fail_unless (GST_IS_INTERPOLATION_CONTROL_SOURCE (source2),                                                     \
        "%s does not have an interpolation control source for property '%s', so "                                   \
        "cannot be handled",                                                                                        \
        name2, prop);                                                                                               \
    GstInterpolationMode _mode1, _mode2;                                                                            \
    g_object_get (source1, "mode", &_mode1, NULL);                                                                  \
    g_object_get (source2, "mode", &_mode2, NULL);                                                                  \
    fail_unless (_mode1 == _mode2, "control source for property '%s' has different modes for %s and %s (%i vs %i)", \
        prop, name1, name2, (gint) _mode1, (gint) _mode2);                                                          \
    GList *_values1 = gst_timed_value_control_source_get_all (GST_TIMED_VALUE_CONTROL_SOURCE (source1));            \
    GList *_values2 = gst_timed_value_control_source_get_all (GST_TIMED_VALUE_CONTROL_SOURCE (source2));            \
    GList *_tmp1 = _values1, *_tmp2 = _values2;                                                                     \
    for (guint _k = 0; _tmp1 && _tmp2; _k++, _tmp1 = _tmp1->next, _tmp2 = _tmp2->next) {                            \
      GstTimedValue *_value1 = (GstTimedValue *) _tmp1->data;                                                       \
      GstTimedValue *_value2 = (GstTimedValue *) _tmp2->data;                                                       \
      fail_unless (_value1->timestamp == _value2->timestamp && _value1->value == _value2->value,                    \
          "The %uth timed value for property '%s' is different for %s and %s: "                                     \
          "(%" G_GUINT64_FORMAT ": %g) vs (%" G_GUINT64_FORMAT ": %g)",                                             \
          _k, prop, name1, name2, _value1->timestamp, _value1->value, _value2->timestamp, _value2->value);          \
    }                                                                                                               \
    fail_unless (_tmp1 == NULL, "Found too many timed values for property '%s' for %s", prop, name1);               \
    fail_unless (_tmp2 == NULL, "Found too many timed values for property '%s' for %s", prop, name2);               \
    g_list_free (_values1);                                                                                         \
    g_list_free (_values2);                                                                                         \
  }                                                                                                                 \
  G_STMT_END

/* Two track elements with the same children properties and, property by
 * property, the same control bindings. */
#define require_equal_bindings(element1, element2)                                                                     \
  G_STMT_START                                                                                                         \
  {                                                                                                                    \
    const gchar *name1 = VOK_TIMELINE_ELEMENT_NAME (element1);                                                         \
    const gchar *name2 = VOK_TIMELINE_ELEMENT_NAME (element2);                                                         \
    guint count1, count2;                                                                                              \
    GParamSpec **props1 = vok_timeline_element_list_children_properties (VOK_TIMELINE_ELEMENT (element1), &count1);    \
    GParamSpec **props2 = vok_timeline_element_list_children_properties (VOK_TIMELINE_ELEMENT (element2), &count2);    \
    require_property_lists_match (props1, count1, props2, count2);                                                     \
    for (guint _p = 0; _p < count1; _p++) {                                                                            \
      const gchar *_prop_name = props1[_p]->name;                                                                      \
      GstControlBinding *_binding1 = vok_track_element_get_control_binding (VOK_TRACK_ELEMENT (element1), _prop_name); \
      GstControlBinding *_binding2 = vok_track_element_get_control_binding (VOK_TRACK_ELEMENT (element2), _prop_name); \
      if (_binding1 == NULL && _binding2 == NULL)                                                                      \
        continue;                                                                                                      \
      _require_equal_binding (_binding1, _binding2, _prop_name, name1, name2);                                         \
    }                                                                                                                  \
    free_children_properties (props1, count1);                                                                         \
    free_children_properties (props2, count2);                                                                         \
  }                                                                                                                    \
  G_STMT_END

/* The binding of @prop_name on @element holds, in an interpolation source
 * of @mode, exactly the points of @timed_vals (a list of GstTimedValue),
 * each within 0.0001; with @sub_child it must bind that object. */
#define require_timed_values(element, prop_name, sub_child, timed_vals, mode)                                     \
  G_STMT_START                                                                                                    \
  {                                                                                                               \
    GstControlBinding *_binding = vok_track_element_get_control_binding (VOK_TRACK_ELEMENT (element), prop_name); \
    fail_unless (_binding != NULL, "No control binding found for %s on %s", prop_name,                            \
        VOK_TIMELINE_ELEMENT_NAME (element));                                                                     \
    GstControlSource *_source;                                                                                    \
    GObject *_object;                                                                                             \
    g_object_get (_binding, "control-source", &_source, "object", &_object, NULL);                                \
    if (sub_child)                                                                                                \
      fail_unless (_object == (GObject *) (sub_child));                                                           \
    g_object_unref (_object);                                                                                     \
    fail_unless (GST_IS_INTERPOLATION_CONTROL_SOURCE (_source));                                                  \
    GList *_found = gst_timed_value_control_source_get_all (GST_TIMED_VALUE_CONTROL_SOURCE (_source));            \
    GList *_f = _found;                                                                                           \
    const GSList *_e = (timed_vals);                                                                              \
    for (gint _i = 0; _e && _f; _i++, _e = _e->next, _f = _f->next) {                                             \
      const GstTimedValue *_expected = (const GstTimedValue *) _e->data;                                          \
      const GstTimedValue *_value = (const GstTimedValue *) _f->data;                                             \
      fail_unless (_expected->timestamp == _value->timestamp && fabs (_expected->value - _value->value) < 0.0001, \
          "The %ith timed value (%lu: %g) does not match the found timed value (%lu: %g)", _i,                    \
          (gulong) _expected->timestamp, _expected->value, (gulong) _value->timestamp, _value->value);            \
    }                                                                                                             \
    fail_unless (_e == NULL, "Found too few timed values");                                                       \
    fail_unless (_f == NULL, "Found too many timed values");                                                      \
    g_list_free (_found);                                                                                         \
    GstInterpolationMode _found_mode;                                                                             \
    g_object_get (_source, "mode", &_found_mode, NULL);                                                           \
    fail_unless (_found_mode == (mode));                                                                          \
    gst_object_unref (_source);                                                                                   \
  }                                                                                                               \
  G_STMT_END

/* The first child of @container whose children property of @prop's name is
 * @prop on @child itself; NULL when none is. */
static inline VOKTrackElement *
_el_with_child_prop (gpointer container, GObject *child, GParamSpec *prop)
{
  /* Children are tried in list order and the first match ends the search. The list belongs to the
     container and is walked without a copy, so nothing in the loop may add or remove children. An
     empty container has a NULL list and the body does not run. */
  for (GList *l = VOK_CONTAINER_CHILDREN (container); l; l = l->next) {
    /* Neither this pointer nor the next one is initialised. They hold something only after the
       lookup has returned TRUE, so they must not be read or released on the path that continues
       with the next child. */
    GObject *found_child;
    GParamSpec *found_prop;
    /* The lookup goes by name alone, so a hit is only a candidate. Suppose two children each wrap
       an object of the same class with a property called alpha: the name is found on both, and the
       GParamSpec is even the same pointer, since it belongs to the class. Only the object that
       comes back tells the two apart. A child without such a property is skipped and does not end
       the search. */
    if (!vok_timeline_element_lookup_child (VOK_TIMELINE_ELEMENT (l->data), prop->name, &found_child, &found_prop))
      continue;
    /* Both pointers are compared by identity and the result is stored before the references are
       dropped, so that the same two releases serve a match and a miss. The object test rejects
       another instance of the same class, and the GParamSpec test rejects a different property
       that happens to share the name on the same object. */
    gboolean match = found_child == child && found_prop == prop;
    /* A successful lookup hands over a reference to the GParamSpec, which has to be dropped on
       every pass or each examined child would leak one. A GParamSpec is not a GObject, so it needs
       its own unref function. */
    g_param_spec_unref (found_prop);
    /* This drops only the reference obtained from the lookup. The caller's child argument is a
       borrowed pointer, so no reference of the caller is used up even when both pointers are the
       same object. */
    g_object_unref (found_child);
    /* The test comes after both releases, so returning early leaks nothing. The returned element
       is the list's own pointer with no reference added: the caller must not unref it, and has to
       take a reference if it is to outlive its place in the container. */
    if (match)
      return VOK_TRACK_ELEMENT (l->data);
  }
  /* This is reached when the container is empty, when no child has a property of that name, or
     when the name was found only on other objects or with other GParamSpecs. Callers have to check
     for NULL before they read the element, because the accessors above do not. */
  return NULL;
}

#endif /* VOK_TEST_UTILS_H */
