/* The library's abstract bases and the source-clip asset: their names,
 * parents and abstractness, the engine factory operations and transitions
 * name, and the frame rate source-clip assets report. */
#include "test-utils.h"

#include <initializer_list>

GST_START_TEST (test_base_types)
{
  // One row per type. The parent is the direct one, as g_type_parent returns it, so the overlay
  // clip lists the operation clip rather than the clip type further up.
  const struct {
    GType type;
    const gchar *name;
    GType parent;
    gboolean abstract;
  } types[] = {
    {VOK_TYPE_OPERATION_CLIP, "VOKOperationClip", VOK_TYPE_CLIP, TRUE},
    {VOK_TYPE_OVERLAY_CLIP, "VOKOverlayClip", VOK_TYPE_OPERATION_CLIP, TRUE},
    {VOK_TYPE_OPERATION, "VOKOperation", VOK_TYPE_TRACK_ELEMENT, TRUE},
    {VOK_TYPE_TRANSITION, "VOKTransition", VOK_TYPE_OPERATION, TRUE},
    {VOK_TYPE_SOURCE_CLIP_ASSET, "VOKSourceClipAsset", VOK_TYPE_CLIP_ASSET, FALSE},
  };

  vok_init ();
  for (const auto &t : types) {
    fail_unless_equals_string (g_type_name (t.type), t.name);
    fail_unless (g_type_parent (t.type) == t.parent, "%s has parent %s", t.name, g_type_name (g_type_parent (t.type)));
    fail_unless_equals_int (G_TYPE_IS_ABSTRACT (t.type), t.abstract);
  }

  /* Transitions inherit the engine object of operations. */
  for (GType type : {VOK_TYPE_OPERATION, VOK_TYPE_TRANSITION}) {
    // Both types are abstract and cannot be instantiated, so the factory name is read from the
    // class itself. The class reference taken here is paired with the unref below.
    VOKTrackElementClass *klass = VOK_TRACK_ELEMENT_CLASS (g_type_class_ref (type));
    fail_unless_equals_string (klass->ruz_factory_name, "ruzoperation");
    g_type_class_unref (klass);
  }
  vok_deinit ();
}
GST_END_TEST;

/* Titles come from source-clip assets, which report 30/1 whatever clip
 * they make. */
GST_START_TEST (test_source_clip_asset_framerate)
{
  vok_init ();

  VOKAsset *asset = vok_asset_request (VOK_TYPE_TITLE_CLIP, NULL, NULL);
  fail_unless (VOK_IS_SOURCE_CLIP_ASSET (asset));
  // Starting from 0/0 makes the checks fail if the call returns TRUE without writing its outputs.
  gint n = 0, d = 0;
  fail_unless (vok_clip_asset_get_natural_framerate (VOK_CLIP_ASSET (asset), &n, &d));
  fail_unless_equals_int (n, 30);
  fail_unless_equals_int (d, 1);

  VOKClip *clip = VOK_CLIP (vok_asset_extract (asset, NULL));
  fail_unless (VOK_IS_TITLE_CLIP (clip));
  // The extracted clip must lead back to the very asset it came from, not to an equal one.
  fail_unless (vok_extractable_get_asset (VOK_EXTRACTABLE (clip)) == asset);
  // Sinking turns a floating reference into an owned one, which the unref then drops. The clip
  // goes before the test's reference to its asset.
  gst_object_unref (g_object_ref_sink (clip));
  gst_object_unref (asset);

  vok_deinit ();
}
GST_END_TEST;

int
main (int argc, char **argv)
{
  gst_check_init (&argc, &argv);

  Suite *s = suite_create ("vok-base-types");
  TCase *tc_chain = tcase_create ("basetypes");
  suite_add_tcase (s, tc_chain);

  tcase_add_test (tc_chain, test_base_types);
  tcase_add_test (tc_chain, test_source_clip_asset_framerate);

  return gst_check_run_suite (s, "vok", "tests/check/vok/basetypes");
}
