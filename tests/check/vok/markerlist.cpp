/* Marker lists: adding, removing and moving markers, the signals and
 * reference counts around them, marker metas and colours, and lists stored
 * as metadata and in a GValue through their serialisation. */
#include <gst/check/gstcheck.h>
#include <vok/vok.h>

// These tests drive a marker list through its public calls and use reference counts to pin down
// who owns what. Each test brackets its work with vok_init and vok_deinit and builds its own
// objects, so no state passes from one test to the next. A marker returned by the add call is
// borrowed from the list, while the list of markers handed out by the getter carries its own
// references that the test must drop. The signal tests pass the address of a local flag to a
// handler, which checks its arguments during the call and sets the flag. The main function
// registers the tests in a single case and runs them.
GST_START_TEST (test_add)
{
  VOKMarkerList *markerlist;
  VOKMarker *marker;

  vok_init ();

  markerlist = vok_marker_list_new ();
  marker = vok_marker_list_add (markerlist, 42);
  ASSERT_OBJECT_REFCOUNT (marker, "marker list", 1);

  // This reference keeps the marker alive once the list is gone. Without it, the count check after
  // the list is released would read freed memory.
  g_object_ref (marker);
  ASSERT_OBJECT_REFCOUNT (marker, "marker list + local ref", 2);

  g_object_unref (markerlist);
  ASSERT_OBJECT_REFCOUNT (marker, "local ref", 1);

  g_object_unref (marker);

  vok_deinit ();
}
GST_END_TEST;

GST_START_TEST (test_remove)
{
  VOKMarkerList *markerlist;
  VOKMarker *marker;

  vok_init ();

  markerlist = vok_marker_list_new ();
  marker = vok_marker_list_add (markerlist, 42);
  // Removal drops the list's reference, so the test needs its own to go on using the marker below.
  g_object_ref (marker);

  fail_unless_equals_int (vok_marker_list_size (markerlist), 1);
  fail_unless (vok_marker_list_remove (markerlist, marker));
  fail_unless_equals_int (vok_marker_list_size (markerlist), 0);
  ASSERT_OBJECT_REFCOUNT (marker, "local ref", 1);
  // Removing a marker that no longer belongs to the list returns FALSE instead of succeeding
  // twice.
  fail_if (vok_marker_list_remove (markerlist, marker));

  g_object_unref (marker);
  g_object_unref (markerlist);

  vok_deinit ();
}
GST_END_TEST;

// The emitting list comes first and the user data last. Setting the flag lets the test tell a
// handler that ran from a signal that was never emitted.
static void
marker_added_cb (VOKMarkerList *mlist, GstClockTime position, VOKMarker *marker, gboolean *called)
{
  fail_unless_equals_int (position, 42);
  // The test takes no reference itself, so the two counted here are the list's and the one held by
  // the emission. The count is back to 1 when the add call returns.
  ASSERT_OBJECT_REFCOUNT (marker, "local ref + signal", 2);
  *called = TRUE;
}

GST_START_TEST (test_signal_marker_added)
{
  VOKMarkerList *mlist;
  VOKMarker *marker;
  gboolean called = FALSE;

  vok_init ();

  mlist = vok_marker_list_new ();
  // The handler must be connected before the add, because the signal is emitted inside that call.
  g_signal_connect (mlist, "marker-added", G_CALLBACK (marker_added_cb), &called);
  marker = vok_marker_list_add (mlist, 42);
  ASSERT_OBJECT_REFCOUNT (marker, "local ref", 1);
  fail_unless (called == TRUE);
  // Matching uses both the function and the data pointer, so the same flag address has to be given
  // here as when connecting.
  g_signal_handlers_disconnect_by_func (mlist, (gpointer) marker_added_cb, &called);

  g_object_unref (mlist);

  vok_deinit ();
}
GST_END_TEST;

static void
marker_removed_cb (VOKMarkerList *mlist, VOKMarker *marker, gboolean *called)
{
  // A count of 2 shows that the marker is still fully alive while handlers run, although it is
  // being removed.
  ASSERT_OBJECT_REFCOUNT (marker, "local ref + signal", 2);
  *called = TRUE;
}

GST_START_TEST (test_signal_marker_removed)
{
  VOKMarkerList *mlist;
  VOKMarker *marker;
  gboolean called = FALSE;

  vok_init ();

  mlist = vok_marker_list_new ();
  marker = vok_marker_list_add (mlist, 42);
  ASSERT_OBJECT_REFCOUNT (marker, "local ref", 1);

  g_signal_connect (mlist, "marker-removed", G_CALLBACK (marker_removed_cb), &called);
  // The test holds no reference of its own here, so the marker pointer must not be used after this
  // call. That is why the count during removal is checked in the handler.
  fail_unless (vok_marker_list_remove (mlist, marker));
  fail_unless (called == TRUE);
  g_signal_handlers_disconnect_by_func (mlist, (gpointer) marker_removed_cb, &called);

  g_object_unref (mlist);

  vok_deinit ();
}
GST_END_TEST;

// The old position is passed before the new one. The move from 10 to 42 uses different values, so
// swapped arguments would fail the checks.
static void
marker_moved_cb (VOKMarkerList *mlist, GstClockTime prev_position, GstClockTime position, VOKMarker *marker,
    gboolean *called)
{
  fail_unless_equals_int (prev_position, 10);
  fail_unless_equals_int (position, 42);
  ASSERT_OBJECT_REFCOUNT (marker, "local ref + signal", 2);
  *called = TRUE;
}

GST_START_TEST (test_signal_marker_moved)
{
  VOKMarkerList *mlist;
  VOKMarker *marker;
  gboolean called = FALSE;

  vok_init ();

  mlist = vok_marker_list_new ();
  g_signal_connect (mlist, "marker-moved", G_CALLBACK (marker_moved_cb), &called);

  marker = vok_marker_list_add (mlist, 10);
  ASSERT_OBJECT_REFCOUNT (marker, "local ref", 1);
  fail_unless (vok_marker_list_move (mlist, marker, 42));
  fail_unless (called == TRUE);
  g_signal_handlers_disconnect_by_func (mlist, (gpointer) marker_moved_cb, &called);

  g_object_unref (mlist);

  vok_deinit ();
}
GST_END_TEST;

GST_START_TEST (test_get_markers)
{
  VOKMarkerList *markerlist;
  VOKMarker *marker1, *marker2, *marker3, *marker4;
  GList *markers;

  vok_init ();

  markerlist = vok_marker_list_new ();
  marker1 = vok_marker_list_add (markerlist, 0);
  marker2 = vok_marker_list_add (markerlist, 10);
  marker3 = vok_marker_list_add (markerlist, 20);
  marker4 = vok_marker_list_add (markerlist, 30);

  // The getter adds one reference per marker, taking each count from 1 to 2.
  markers = vok_marker_list_get_markers (markerlist);

  ASSERT_OBJECT_REFCOUNT (marker1, "local ref + markers", 2);
  ASSERT_OBJECT_REFCOUNT (marker2, "local ref + markers", 2);
  ASSERT_OBJECT_REFCOUNT (marker3, "local ref + markers", 2);
  ASSERT_OBJECT_REFCOUNT (marker4, "local ref + markers", 2);

  // Indexes 0 to 3 follow the positions 0, 10, 20 and 30, which is also the order of insertion;
  // test_move_marker covers an order that changes.
  fail_unless (g_list_index (markers, marker1) == 0);
  fail_unless (g_list_index (markers, marker2) == 1);
  fail_unless (g_list_index (markers, marker3) == 2);
  fail_unless (g_list_index (markers, marker4) == 3);

  // Freeing the list releases only its nodes, so the marker references have to be dropped first or
  // they leak. The double cast is there because g_object_unref takes one argument and GFunc two.
  g_list_foreach (markers, (GFunc) (void (*) (void)) g_object_unref, NULL);
  g_list_free (markers);

  g_object_unref (markerlist);

  vok_deinit ();
}
GST_END_TEST;

GST_START_TEST (test_move_marker)
{
  VOKMarkerList *markerlist;
  VOKMarker *marker_a, *marker_b;
  GstClockTime position;
  GList *range;

  vok_init ();

  markerlist = vok_marker_list_new ();

  marker_a = vok_marker_list_add (markerlist, 10);
  marker_b = vok_marker_list_add (markerlist, 30);

  // Going from 10 to 20 stays below the other marker at 30, so the order must not change.
  fail_unless (vok_marker_list_move (markerlist, marker_a, 20));
  g_object_get (marker_a, "position", &position, NULL);
  fail_unless_equals_int (position, 20);

  range = vok_marker_list_get_markers (markerlist);
  fail_unless (g_list_index (range, marker_a) == 0);
  fail_unless (g_list_index (range, marker_b) == 1);
  g_list_foreach (range, (GFunc) (void (*) (void)) g_object_unref, NULL);
  g_list_free (range);

  // Position 35 passes the marker at 30, so the two swap places in a newly fetched list.
  fail_unless (vok_marker_list_move (markerlist, marker_a, 35));
  range = vok_marker_list_get_markers (markerlist);
  fail_unless (g_list_index (range, marker_b) == 0);
  fail_unless (g_list_index (range, marker_a) == 1);
  g_list_foreach (range, (GFunc) (void (*) (void)) g_object_unref, NULL);
  g_list_free (range);

  // Two markers may share a position: neither is merged, replaced or pushed aside, and the size
  // stays 2. The test sets no order for such a tie.
  fail_unless (vok_marker_list_move (markerlist, marker_a, 30));
  g_object_get (marker_a, "position", &position, NULL);
  fail_unless_equals_int (position, 30);
  g_object_get (marker_b, "position", &position, NULL);
  fail_unless_equals_int (position, 30);

  fail_unless_equals_int (vok_marker_list_size (markerlist), 2);

  // The extra reference lets the marker outlive its removal, so that moving a marker the list no
  // longer holds can be shown to return FALSE.
  g_object_ref (marker_a);
  vok_marker_list_remove (markerlist, marker_a);
  fail_unless (!vok_marker_list_move (markerlist, marker_a, 20));
  g_object_unref (marker_a);

  g_object_unref (markerlist);

  vok_deinit ();
}
GST_END_TEST;

GST_START_TEST (test_serialize_deserialize_in_timeline)
{
  VOKMarkerList *markerlist1, *markerlist2;
  gchar *metas1, *metas2;
  VOKTimeline *timeline1, *timeline2;

  vok_init ();

  timeline1 = vok_timeline_new_audio_video ();

  markerlist1 = vok_marker_list_new ();
  vok_marker_list_add (markerlist1, 0);
  vok_marker_list_add (markerlist1, 10);

  ASSERT_OBJECT_REFCOUNT (markerlist1, "local ref", 1);

  fail_unless (vok_meta_container_set_marker_list (VOK_META_CONTAINER (timeline1), "vok-test", markerlist1));
  ASSERT_OBJECT_REFCOUNT (markerlist1, "GstStructure + local ref", 2);

  // The getter returns the stored object itself, not a copy, with a new reference that the caller
  // must release.
  markerlist2 = vok_meta_container_get_marker_list (VOK_META_CONTAINER (timeline1), "vok-test");
  fail_unless (markerlist1 == markerlist2);
  ASSERT_OBJECT_REFCOUNT (markerlist1, "GstStructure + getter + local ref", 3);

  // Both variables point to the same object, so this drops one of its three references and the
  // test continues through markerlist2.
  g_object_unref (markerlist1);
  ASSERT_OBJECT_REFCOUNT (markerlist2, "GstStructure + local ref", 2);

  timeline2 = vok_timeline_new_audio_video ();
  metas1 = vok_meta_container_metas_to_string (VOK_META_CONTAINER (timeline1));
  // The second timeline receives its list only through the string, so it is compared by
  // serialising again, not by pointer.
  vok_meta_container_add_metas_from_string (VOK_META_CONTAINER (timeline2), metas1);
  metas2 = vok_meta_container_metas_to_string (VOK_META_CONTAINER (timeline2));

  fail_unless_equals_string (metas1, metas2);
  g_free (metas1);
  g_free (metas2);

  // Setting NULL clears the entry and releases the container's reference, taking the count from 2
  // to 1.
  fail_unless (vok_meta_container_set_marker_list (VOK_META_CONTAINER (timeline1), "vok-test", NULL));
  ASSERT_OBJECT_REFCOUNT (markerlist2, "local ref", 1);

  g_object_unref (markerlist2);
  gst_object_unref (timeline1);
  gst_object_unref (timeline2);

  vok_deinit ();
}
GST_END_TEST;

GST_START_TEST (test_serialize_deserialize_in_value)
{
  VOKMarkerList *markerlist1, *markerlist2;
  VOKMarker *marker;
  gchar *serialized, *cmp;
  const gchar *str_val;
  guint uint_val;
  // The embedded quote checks that strings are escaped when written; otherwise it would end the
  // string early when read back.
  const gchar *test_string = "test \" string";
  GList *markers;
  GstClockTime position;
  VOKMarkerFlags flags;

  GValue val1 = G_VALUE_INIT;
  GValue val2 = G_VALUE_INIT;

  vok_init ();

  // Both values need their type before use, since deserialising picks its parser from the type of
  // the destination.
  g_value_init (&val1, VOK_TYPE_MARKER_LIST);
  g_value_init (&val2, VOK_TYPE_MARKER_LIST);

  markerlist1 = vok_marker_list_new ();
  g_object_set (markerlist1, "flags", VOK_MARKER_FLAG_SNAPPABLE, NULL);

  marker = vok_marker_list_add (markerlist1, 0);
  fail_unless (vok_meta_container_set_string (VOK_META_CONTAINER (marker), "str-val", test_string));

  marker = vok_marker_list_add (markerlist1, 10);
  fail_unless (vok_meta_container_set_string (VOK_META_CONTAINER (marker), "first", test_string));
  fail_unless (vok_meta_container_set_uint (VOK_META_CONTAINER (marker), "second", 43));

  ASSERT_OBJECT_REFCOUNT (markerlist1, "local ref", 1);

  g_value_set_instance (&val1, markerlist1);
  ASSERT_OBJECT_REFCOUNT (markerlist1, "GValue + local ref", 2);

  serialized = gst_value_serialize (&val1);
  fail_unless (serialized != NULL);
  GST_DEBUG ("serialized to %s", serialized);
  fail_unless (gst_value_deserialize (&val2, serialized));
  // Equal strings show that the round trip is stable, but not that the first pass kept everything,
  // so the flags, positions and metas are checked one by one below.
  cmp = gst_value_serialize (&val2);
  fail_unless_equals_string (cmp, serialized);

  // This pointer is borrowed from val2 and is valid only until that value is unset.
  markerlist2 = VOK_MARKER_LIST (g_value_get_object (&val2));
  ASSERT_OBJECT_REFCOUNT (markerlist2, "GValue", 1);

  g_object_get (markerlist2, "flags", &flags, NULL);
  fail_unless (flags == VOK_MARKER_FLAG_SNAPPABLE);

  fail_unless_equals_int (vok_marker_list_size (markerlist2), 2);

  markers = vok_marker_list_get_markers (markerlist2);
  marker = VOK_MARKER (markers->data);
  fail_unless (marker != NULL);

  g_object_get (marker, "position", &position, NULL);
  fail_unless_equals_uint64 (position, 0);

  str_val = vok_meta_container_get_string (VOK_META_CONTAINER (marker), "str-val");
  fail_unless_equals_string (str_val, test_string);

  marker = VOK_MARKER (markers->next->data);
  fail_unless (marker != NULL);
  fail_unless (markers->next->next == NULL);

  g_object_get (marker, "position", &position, NULL);
  fail_unless_equals_uint64 (position, 10);

  str_val = vok_meta_container_get_string (VOK_META_CONTAINER (marker), "first");
  fail_unless_equals_string (str_val, test_string);

  fail_unless (vok_meta_container_get_uint (VOK_META_CONTAINER (marker), "second", &uint_val));
  fail_unless_equals_int (uint_val, 43);

  g_list_free_full (markers, g_object_unref);
  // Unsetting val1 drops its reference to the first list, from 2 to 1, while unsetting val2
  // releases the deserialised list, which it alone owns.
  g_value_unset (&val1);
  g_value_unset (&val2);
  ASSERT_OBJECT_REFCOUNT (markerlist1, "local ref", 1);

  g_object_unref (markerlist1);
  g_free (serialized);
  g_free (cmp);

  vok_deinit ();
}
GST_END_TEST;

GST_START_TEST (test_marker_color)
{
  VOKMarkerList *mlist;
  VOKMarker *marker;
  // The value is 255 * 65536 + 255 * 256 + 0, so red and green are full and blue is zero.
  const guint yellow_rgb = 16776960; /* 0xffff00 */
  guint color;

  vok_init ();

  mlist = vok_marker_list_new ();
  marker = vok_marker_list_add (mlist, 0);
  /* The meta is registered on every marker but holds no value yet. */
  fail_unless (vok_meta_container_get_meta (VOK_META_CONTAINER (marker), VOK_META_MARKER_COLOR) == NULL);
  /* It takes unsigned integers only. */
  fail_unless (vok_meta_container_set_float (VOK_META_CONTAINER (marker), VOK_META_MARKER_COLOR, 0.0) == FALSE);
  // The rejected float must leave the meta usable, so a value of the right type is still accepted
  // afterwards.
  fail_unless (vok_meta_container_set_uint (VOK_META_CONTAINER (marker), VOK_META_MARKER_COLOR, yellow_rgb));
  fail_unless (vok_meta_container_get_uint (VOK_META_CONTAINER (marker), VOK_META_MARKER_COLOR, &color));
  fail_unless_equals_int (color, yellow_rgb);

  g_object_unref (mlist);

  vok_deinit ();
}
GST_END_TEST;

int
main (int argc, char **argv)
{
  // This has to run first, as it initialises GStreamer and the check support that the tests rely
  // on.
  gst_check_init (&argc, &argv);

  Suite *s = suite_create ("vok-marker-list");
  TCase *tc_chain = tcase_create ("markerlist");
  suite_add_tcase (s, tc_chain);

  // A test runs only if it is added here; defining it above is not enough.
  tcase_add_test (tc_chain, test_add);
  tcase_add_test (tc_chain, test_remove);
  tcase_add_test (tc_chain, test_signal_marker_added);
  tcase_add_test (tc_chain, test_signal_marker_removed);
  tcase_add_test (tc_chain, test_signal_marker_moved);
  tcase_add_test (tc_chain, test_get_markers);
  tcase_add_test (tc_chain, test_move_marker);
  tcase_add_test (tc_chain, test_serialize_deserialize_in_timeline);
  tcase_add_test (tc_chain, test_serialize_deserialize_in_value);
  tcase_add_test (tc_chain, test_marker_color);

  // The result becomes the exit status, which is nonzero when a test fails.
  return gst_check_run_suite (s, "vok", "tests/check/vok/markerlist");
}
