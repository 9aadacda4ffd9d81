/* The frame-composition meta: fresh values, its API type, and what each kind
 * of buffer transform does with it. */
#include <gst/check/gstcheck.h>
#include <gst/video/video.h>
#include <vok/vok.h>

/* The compositor's own default for a pad's blend operator. */
static gint
compositor_default_operator (void)
{
  // The expected operator is read from the installed element instead of being written as a number,
  // so the check follows whichever default that compositor declares. Without the compositor plugin
  // the test fails here.
  GstElement *compositor = gst_element_factory_make ("compositor", NULL);
  fail_unless (compositor != NULL);
  // The request hands back a reference of its own, so the pad needs both the release, which takes
  // it off the element, and the unref below.
  GstPad *pad = gst_element_request_pad_simple (compositor, "sink_%u");
  GParamSpec *pspec = g_object_class_find_property (G_OBJECT_GET_CLASS (pad), "operator");
  fail_unless (G_IS_PARAM_SPEC_ENUM (pspec));
  gint value = G_PARAM_SPEC_ENUM (pspec)->default_value;

  gst_element_release_request_pad (compositor, pad);
  gst_object_unref (pad);
  gst_object_unref (compositor);
  return value;
}

static void
fill_meta (VOKFrameCompositionMeta *meta)
{
  // The seven values all differ, so two swapped fields would show, and none is zero, so a field
  // that was not copied would too. The fractions are exact in binary and lose nothing in a float.
  meta->value_1 = 12.5;
  meta->value_2 = -3.0;
  meta->value_3 = 320.0;
  meta->value_4 = 240.0;
  meta->value_5 = 0.25;
  meta->int_value = 7;
  meta->compositor_operator = 2;
}

static void
require_same_values (const VOKFrameCompositionMeta *a, const VOKFrameCompositionMeta *b)
{
  // Compares the payload only. The GstMeta header is left out, and a new field has to be added
  // here and in fill_meta to be covered.
  fail_unless_equals_float (a->value_1, b->value_1);
  fail_unless_equals_float (a->value_2, b->value_2);
  fail_unless_equals_float (a->value_3, b->value_3);
  fail_unless_equals_float (a->value_4, b->value_4);
  fail_unless_equals_float (a->value_5, b->value_5);
  fail_unless_equals_int (a->int_value, b->int_value);
  fail_unless_equals_int (a->compositor_operator, b->compositor_operator);
}

GST_START_TEST (test_fresh_meta_values)
{
  GstBuffer *buffer = gst_buffer_new ();
  VOKFrameCompositionMeta *meta = vok_buffer_add_frame_composition_meta (buffer);

  fail_unless (meta != NULL);
  // The buffer owns the meta: the getter returns the same pointer, and unreffing the buffer ends
  // its life.
  fail_unless (vok_buffer_get_frame_composition_meta (buffer) == meta);
  fail_unless_equals_float (meta->value_1, 0.0);
  fail_unless_equals_float (meta->value_2, 0.0);
  fail_unless_equals_float (meta->value_3, 0.0);
  fail_unless_equals_float (meta->value_4, 0.0);
  fail_unless_equals_float (meta->value_5, 0.0);
  fail_unless_equals_int (meta->int_value, 0);
  fail_unless_equals_int (meta->compositor_operator, compositor_default_operator ());
  gst_buffer_unref (buffer);
}
GST_END_TEST;

GST_START_TEST (test_api_type)
{
  GType api = vok_frame_composition_meta_api_get_type ();

  fail_unless (api == vok_frame_composition_meta_api_get_type ());
  fail_unless_equals_string (g_type_name (api), "VOKFrameCompositionMetaAPI");
  // The tag array is NULL-terminated and belongs to the type, so it is not freed; NULL in the
  // second slot proves there is exactly one tag.
  const gchar *const *tags = gst_meta_api_type_get_tags (api);
  fail_unless (tags != NULL);
  fail_unless_equals_string (tags[0], "video");
  fail_unless (tags[1] == NULL);

  // The lookup by name finds only registered metas, so one is added to a buffer first.
  GstBuffer *buffer = gst_buffer_new ();
  vok_buffer_add_frame_composition_meta (buffer);
  const GstMetaInfo *info = gst_meta_get_info ("VOKFrameCompositionMeta");
  fail_unless (info != NULL);
  fail_unless (info->api == api);
  fail_unless (info->free_func == NULL);
  gst_buffer_unref (buffer);
}
GST_END_TEST;

/* One way of deriving a buffer from another; returns the new buffer. */
typedef GstBuffer *(*DeriveBuffer) (GstBuffer *source);

static GstBuffer *
copy_whole (GstBuffer *source)
{
  return gst_buffer_copy (source);
}

static GstBuffer *
copy_region (GstBuffer *source)
{
  // Takes bytes 16 to 47 of the 64-byte source made in test_transforms, so the meta has to survive
  // a partial copy too.
  return gst_buffer_copy_region (source, GST_BUFFER_COPY_ALL, 16, 32);
}

static GstBuffer *
copy_deep (GstBuffer *source)
{
  return gst_buffer_copy_deep (source);
}

static GstBuffer *
copy_metadata_only (GstBuffer *source)
{
  GstBuffer *dest = gst_buffer_new ();
  // The flag leaves the memory out, so dest keeps no bytes, and a size of -1 means up to the end.
  gst_buffer_copy_into (dest, source, GST_BUFFER_COPY_METADATA, 0, -1);
  return dest;
}

/* A transform that is not a copy: the meta's own transform is called with a
 * scale transform, the way a scaling element would. */
static GstBuffer *
scale (GstBuffer *source)
{
  GstBuffer *dest = gst_buffer_new_allocate (NULL, 32, NULL);
  GstMeta *meta = (GstMeta *) vok_buffer_get_frame_composition_meta (source);
  // Both video infos are NULL, so the transform has to decide from the quark alone; reading the
  // infos would crash.
  GstVideoMetaTransform data = {NULL, NULL};

  // The transform has to report success even though the table expects no meta on dest: dropping it
  // is not a failure.
  fail_unless (meta->info->transform_func (dest, meta, source, gst_video_meta_transform_scale_get_quark (), &data));
  return dest;
}

static const struct {
  const gchar *name;
  DeriveBuffer derive;
  gboolean carries_meta;
} transforms[] = {
    {"whole copy", copy_whole, TRUE},
    {"region copy", copy_region, TRUE},
    {"deep copy", copy_deep, TRUE},
    {"metadata-only copy", copy_metadata_only, TRUE},
    {"scale", scale, FALSE},
};

GST_START_TEST (test_transforms)
{
  for (const auto &t : transforms) {
    GstBuffer *source = gst_buffer_new_allocate (NULL, 64, NULL);
    VOKFrameCompositionMeta *meta = vok_buffer_add_frame_composition_meta (source);
    fill_meta (meta);
    // A copy by value taken before the transform, so source and dest are both compared with values
    // that the transform cannot reach.
    VOKFrameCompositionMeta expected = *meta;

    GstBuffer *dest = t.derive (source);
    VOKFrameCompositionMeta *copied = vok_buffer_get_frame_composition_meta (dest);

    GST_INFO ("transform: %s", t.name);
    fail_unless_equals_int (copied != NULL, t.carries_meta);
    if (copied) {
      // The copy has to be a separate struct, since each buffer frees its own metas.
      fail_unless (copied != meta);
      require_same_values (copied, &expected);
      fail_unless_equals_int (gst_buffer_get_n_meta (dest, VOK_FRAME_COMPOSITION_META_API_TYPE), 1);
    }
    // The source has to come through unchanged, whether or not the meta was carried over.
    require_same_values (vok_buffer_get_frame_composition_meta (source), &expected);
    gst_buffer_unref (dest);
    gst_buffer_unref (source);
  }
}
GST_END_TEST;

static Suite *
frame_meta_suite (void)
{
  Suite *s = suite_create ("Frame composition meta");
  TCase *tc = tcase_create ("frame-composition-meta");

  suite_add_tcase (s, tc);
  tcase_add_test (tc, test_fresh_meta_values);
  tcase_add_test (tc, test_api_type);
  tcase_add_test (tc, test_transforms);
  return s;
}

// The macro builds main around frame_meta_suite, forming that name from its argument, so the two
// have to be renamed together.
GST_CHECK_MAIN (frame_meta);
