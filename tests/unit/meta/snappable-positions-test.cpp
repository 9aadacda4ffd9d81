/* The snapping targets an object's marker lists give: the markers of its
 * snappable lists only, all of them, in position order. */
#include <gtest/gtest.h>
#include <vector>
#include "test-container.h"
#include "vok/vok-marker-list-private.h"

namespace {

// One marker list to put on the container: its key, its flags and the positions in the order they
// are added.
struct ListCase {
  const char *key;
  VOKMarkerFlags flags;
  std::vector<GstClockTime> positions;
};

// Builds a container from the given lists and returns the targets found in it, as a vector that
// can be compared directly.
std::vector<GstClockTime>
snappable_positions (const std::vector<ListCase> &lists)
{
  Container container = new_container ();

  // A meta of another type, present in each case, which the search has to pass over.
  vok_meta_container_set_int (container.get (), "not-a-list", 5);
  for (const ListCase &c : lists) {
    VOKMarkerList *list = vok_marker_list_new ();
    g_object_set (list, "flags", c.flags, NULL);
    for (GstClockTime position : c.positions)
      vok_marker_list_add (list, position);
    vok_meta_container_set_marker_list (container.get (), c.key, list);
    // The container keeps the list, so only the local reference is dropped.
    g_object_unref (list);
  }

  GArray *array = _vok_marker_list_snappable_positions (container.get ());
  // Copies the elements out, because the array is released before the vector is returned.
  std::vector<GstClockTime> positions ((GstClockTime *) array->data, (GstClockTime *) array->data + array->len);
  g_array_unref (array);
  return positions;
}

TEST (SnappablePositions, ComeFromSnappableListsOnly)
{
  EXPECT_EQ (snappable_positions ({}), std::vector<GstClockTime> ());
  EXPECT_EQ (snappable_positions ({{"a", VOK_MARKER_FLAG_NONE, {10, 20}}}), std::vector<GstClockTime> ());
  EXPECT_EQ (snappable_positions ({{"a", VOK_MARKER_FLAG_SNAPPABLE, {20, 10}}}), (std::vector<GstClockTime>{10, 20}));
  // "a" gives 10 and 50, "c" gives 10 and 40, and the 30 of "b" is left out. The shared 10 appears
  // twice: lists are merged in order without removing duplicates.
  EXPECT_EQ (snappable_positions ({
                 {"a", VOK_MARKER_FLAG_SNAPPABLE, {50, 10}},
                 {"b", VOK_MARKER_FLAG_NONE, {30}},
                 {"c", VOK_MARKER_FLAG_SNAPPABLE, {40, 10}},
             }),
      (std::vector<GstClockTime>{10, 10, 40, 50}));
}

// The flags are looked at on each call. The list is changed after it was put on the container, and
// the second search must see that.
TEST (SnappablePositions, FollowTheListsFlags)
{
  Container container = new_container ();
  VOKMarkerList *list = vok_marker_list_new ();

  vok_marker_list_add (list, 7);
  vok_meta_container_set_marker_list (container.get (), "markers", list);
  GArray *before = _vok_marker_list_snappable_positions (container.get ());
  g_object_set (list, "flags", VOK_MARKER_FLAG_SNAPPABLE, NULL);
  GArray *after = _vok_marker_list_snappable_positions (container.get ());

  // The first array is a result of its own and stays empty after the flag has changed.
  EXPECT_EQ (before->len, 0u);
  // Must hold before the first element is read.
  ASSERT_EQ (after->len, 1u);
  EXPECT_EQ (g_array_index (after, GstClockTime, 0), 7u);
  g_array_unref (before);
  g_array_unref (after);
  g_object_unref (list);
}

} // namespace
