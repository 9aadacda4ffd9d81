/* Marker lists as GStreamer values: serialised and read back with their
 * flags, order and nested metas, compared by identity, and refused whole
 * when any part of their text is wrong. */
#include <gtest/gtest.h>
#include <string>
#include <vok/vok.h>
#include "test-strings.h"

namespace {

std::string
serialize (VOKMarkerList *list)
{
  GValue value = G_VALUE_INIT;

  g_value_init (&value, VOK_TYPE_MARKER_LIST);
  // The value takes its own reference and drops it when unset; the caller's stays as it was.
  g_value_set_object (&value, list);
  std::string text = take_string (gst_value_serialize (&value));
  g_value_unset (&value);
  return text;
}

/* The list read from @text, or NULL; the caller owns it. */
VOKMarkerList *
deserialize (const std::string &text)
{
  GValue value = G_VALUE_INIT;

  g_value_init (&value, VOK_TYPE_MARKER_LIST);
  VOKMarkerList *list = NULL;
  // The list is taken with a reference of its own before the value is unset, which would otherwise
  // free it.
  if (gst_value_deserialize (&value, text.c_str ()))
    list = VOK_MARKER_LIST (g_value_dup_object (&value));
  else
    EXPECT_EQ (g_value_get_object (&value), nullptr) << "a refusal leaves the value as it was";
  g_value_unset (&value);
  return list;
}

guint64
position_of (VOKMarker *marker)
{
  // Must be 64 bits wide, because g_object_get writes through the pointer without knowing its
  // type.
  guint64 position = 0;

  g_object_get (marker, "position", &position, NULL);
  return position;
}

/* Three levels: a list whose marker holds a list whose marker holds text
 * that needs quoting at every level. */
VOKMarkerList *
nested_list (void)
{
  VOKMarkerList *inner = vok_marker_list_new ();
  VOKMarker *deep = vok_marker_list_add (inner, 7);
  // A tab, a quote, a semicolon and a backslash: each could end or alter the text if one level of
  // quoting missed it.
  vok_meta_container_set_string (VOK_META_CONTAINER (deep), "lorem", "ip\tsu\"m;\\");

  VOKMarkerList *outer = vok_marker_list_new ();
  g_object_set (outer, "flags", VOK_MARKER_FLAG_SNAPPABLE, NULL);
  VOKMarker *holder = vok_marker_list_add (outer, 30);
  vok_meta_container_set_marker_list (VOK_META_CONTAINER (holder), "inner", inner);
  vok_meta_container_set_uint (VOK_META_CONTAINER (holder), VOK_META_MARKER_COLOR, 0xff0000);
  // Added after the holder at the same position, and without a colour, so the two can be told
  // apart after reading. The marker at 0 comes last but has to sort to the front.
  vok_marker_list_add (outer, 30);
  vok_marker_list_add (outer, 0);
  // The holder's meta keeps the inner list alive; the caller owns only the outer one.
  g_object_unref (inner);
  return outer;
}

TEST (MarkerListValue, NestedListsReadBackWholeAndWriteTheSameText)
{
  VOKMarkerList *original = nested_list ();
  std::string text = serialize (original);

  VOKMarkerList *read = deserialize (text);
  ASSERT_NE (read, nullptr) << text;
  // Writing the result again compares every level at once; the checks below make sure that the
  // text itself was right.
  EXPECT_EQ (serialize (read), text);
  // Only the reference from deserialize is left, so reading leaked none.
  EXPECT_EQ (G_OBJECT (read)->ref_count, 1u);

  VOKMarkerFlags flags;
  g_object_get (read, "flags", &flags, NULL);
  EXPECT_EQ (flags, VOK_MARKER_FLAG_SNAPPABLE);

  GList *markers = vok_marker_list_get_markers (read);
  ASSERT_EQ (g_list_length (markers), 3u);
  EXPECT_EQ (position_of (VOK_MARKER (markers->data)), 0u);
  VOKMarker *holder = VOK_MARKER (markers->next->data);
  EXPECT_EQ (position_of (holder), 30u);
  guint color = 0;
  EXPECT_TRUE (vok_meta_container_get_uint (VOK_META_CONTAINER (holder), VOK_META_MARKER_COLOR, &color));
  EXPECT_EQ (color, 0xff0000u);
  // The third marker is the one without a colour: the holder, added first at 30, is still ahead of
  // it.
  EXPECT_EQ (vok_meta_container_get_meta (VOK_META_CONTAINER (markers->next->next->data), VOK_META_MARKER_COLOR),
      nullptr)
      << "markers at one position keep their order";

  VOKMarkerList *inner = vok_meta_container_get_marker_list (VOK_META_CONTAINER (holder), "inner");
  ASSERT_NE (inner, nullptr);
  GList *deep = vok_marker_list_get_markers (inner);
  ASSERT_EQ (g_list_length (deep), 1u);
  EXPECT_EQ (position_of (VOK_MARKER (deep->data)), 7u);
  EXPECT_STREQ (vok_meta_container_get_string (VOK_META_CONTAINER (deep->data), "lorem"), "ip\tsu\"m;\\");

  // The marker lists and the inner list are returned with references that belong to the caller.
  g_list_free_full (deep, g_object_unref);
  g_object_unref (inner);
  g_list_free_full (markers, g_object_unref);
  g_object_unref (read);
  g_object_unref (original);
}

TEST (MarkerListValue, SurvivesInsideAStructureString)
{
  VOKMarkerList *list = nested_list ();
  GstStructure *structure = gst_structure_new ("holder", "list", VOK_TYPE_MARKER_LIST, list, NULL);
  // The structure quotes the list's text once more, which puts every escape one level deeper than
  // in the test above.
  std::string text = take_string (gst_structure_to_string (structure));

  GstStructure *read = gst_structure_from_string (text.c_str (), NULL);
  ASSERT_NE (read, nullptr) << text;
  EXPECT_EQ (take_string (gst_structure_to_string (read)), text);
  gst_structure_free (read);
  gst_structure_free (structure);
  g_object_unref (list);
}

TEST (MarkerListValue, ListsCompareEqualOnlyToThemselves)
{
  VOKMarkerList *a = vok_marker_list_new ();
  VOKMarkerList *b = vok_marker_list_new ();
  GValue va = G_VALUE_INIT, vb = G_VALUE_INIT;

  g_value_init (&va, VOK_TYPE_MARKER_LIST);
  g_value_init (&vb, VOK_TYPE_MARKER_LIST);
  g_value_set_object (&va, a);
  g_value_set_object (&vb, b);
  EXPECT_EQ (gst_value_compare (&va, &va), GST_VALUE_EQUAL);
  // Both lists are empty and would be equal by content; different objects have no order at all, so
  // the answer is neither less nor greater.
  EXPECT_EQ (gst_value_compare (&va, &vb), GST_VALUE_UNORDERED);
  g_value_unset (&va);
  g_value_unset (&vb);
  g_object_unref (a);
  g_object_unref (b);
}

/* Texts each wrong in one way; GStreamer hands the deserialiser the quoted token. */
const char *const refused_lists[] = {
    "",
    "junk",
    "\"junk\"",
    "\"marker-list\\,\\ flags\\=\\(uint\\)4\\;\"",
    "\"marker-list\\,\\ flags\\=\\(uint\\)0\\;\\ marker\\,\\ position\\=\\(guint64\\)1\\;\\ metas\\,\\ "
    "marker-color\\=\\(string\\)red\\;\"",
    "\"marker-list\\,\\ flags\\=\\(uint\\)0\\;\\ marker\\,\\ position\\=\\(guint64\\)1\\;\\ metas\\,\\ "
    "bad\\ key\\=\\(int\\)1\\;\"",
    "\"marker-list\\,\\ flags\\=\\(uint\\)0\\;\\ marker\\,\\ position\\=\\(guint64\\)1\\;\"",
};

class RefusedLists : public ::testing::TestWithParam<const char *> {};

// Among the texts are an empty one, flags outside the known ones, a colour given as a string and a
// meta name with a space. The last one is well formed but ends after the marker, without the metas
// that have to follow it.
TEST_P (RefusedLists, GiveNoList)
{
  EXPECT_EQ (deserialize (GetParam ()), nullptr);
}

INSTANTIATE_TEST_SUITE_P (Texts, RefusedLists, ::testing::ValuesIn (refused_lists));

TEST (MarkerListValue, EveryTruncationIsRefused)
{
  VOKMarkerList *list = nested_list ();
  std::string text = serialize (list);

  // Runs from the empty text to the one that lacks only its last character, so even a missing
  // closing quote must be noticed.
  for (size_t length = 0; length < text.size (); length++)
    EXPECT_EQ (deserialize (text.substr (0, length)), nullptr) << text.substr (0, length);
  g_object_unref (list);
}

} // namespace
