/* Meta containers: which writes a registration lets through, which keys a
 * container takes, what it announces, and that adding metas from a text is
 * all or nothing. */
#include <gtest/gtest.h>
#include <string>
#include "test-container.h"
#include "test-strings.h"

namespace {

/* A value of @type, for the types the cases write. */
GValue
sample_value (GType type)
{
  // g_value_init demands zeroed memory, which G_VALUE_INIT provides.
  GValue value = G_VALUE_INIT;

  g_value_init (&value, type);
  // A type outside these four comes back initialised but holding its default. G_TYPE_INVALID must
  // not be passed at all, so the caller asks for a registered value only when the case has a
  // registration.
  if (type == G_TYPE_STRING)
    g_value_set_string (&value, "written");
  else if (type == G_TYPE_INT)
    g_value_set_int (&value, -7);
  else if (type == G_TYPE_UINT)
    g_value_set_uint (&value, 7);
  else if (type == G_TYPE_FLOAT)
    g_value_set_float (&value, 1.5f);
  // The struct is returned by plain copy, so a string inside it now belongs to the caller, who
  // must call g_value_unset on it exactly once.
  return value;
}

// One row: the state of the key before the write, the type written, and whether the write must go
// through.
struct WriteCase {
  const char *name;
  gboolean registered; /* FALSE: the key is free */
  VOKMetaFlag flags;   /* of the registration */
  // Read only when registered is TRUE; the rows with a free key put G_TYPE_INVALID here.
  GType registered_type;
  GType written_type;
  gboolean accepted;
};

// A registered key takes a write only if it is writable and the type is the very one registered.
// No conversion is made: an int is refused on a uint key although both are 32 bits wide. A free
// key takes either type.
const WriteCase write_cases[] = {
    {"free key, int", FALSE, VOK_META_READABLE, G_TYPE_INVALID, G_TYPE_INT, TRUE},
    {"free key, string", FALSE, VOK_META_READABLE, G_TYPE_INVALID, G_TYPE_STRING, TRUE},
    {"read-only string, string", TRUE, VOK_META_READABLE, G_TYPE_STRING, G_TYPE_STRING, FALSE},
    {"read-only string, int", TRUE, VOK_META_READABLE, G_TYPE_STRING, G_TYPE_INT, FALSE},
    {"read-write string, string", TRUE, VOK_META_READ_WRITE, G_TYPE_STRING, G_TYPE_STRING, TRUE},
    {"read-write string, int", TRUE, VOK_META_READ_WRITE, G_TYPE_STRING, G_TYPE_INT, FALSE},
    {"write-only uint, uint", TRUE, VOK_META_WRITABLE, G_TYPE_UINT, G_TYPE_UINT, TRUE},
    {"read-write uint, float", TRUE, VOK_META_READ_WRITE, G_TYPE_UINT, G_TYPE_FLOAT, FALSE},
    {"read-write uint, int", TRUE, VOK_META_READ_WRITE, G_TYPE_UINT, G_TYPE_INT, FALSE},
};

class Writes : public ::testing::TestWithParam<WriteCase> {};

// The key is optionally registered with a first value, then written once. The return value is
// checked first, then what the container holds, since a refusal that still altered the value would
// otherwise go unnoticed.
TEST_P (Writes, FollowTheRegistration)
{
  const WriteCase &c = GetParam ();
  Container container = new_container ();

  if (c.registered) {
    // Registering with a value, rather than a type alone, gives even a read-only key something to
    // hold. The lookup after the write counts on that.
    GValue first = sample_value (c.registered_type);
    ASSERT_TRUE (vok_meta_container_register_meta (container.get (), c.flags, "key", &first));
    g_value_unset (&first);
  }

  // Taken after the registration and before the write, so that it is the state a refused write has
  // to leave behind.
  gchar *before = vok_meta_container_metas_to_string (container.get ());
  GValue written = sample_value (c.written_type);
  EXPECT_EQ (vok_meta_container_set_meta (container.get (), "key", &written), c.accepted) << c.name;

  const GValue *stored = vok_meta_container_get_meta (container.get (), "key");
  // Holds for every row: an accepted write stores a value, and a refused one leaves the value
  // given at registration.
  ASSERT_NE (stored, nullptr);
  if (c.accepted)
    EXPECT_EQ (gst_value_compare (stored, &written), GST_VALUE_EQUAL) << c.name;
  else
    EXPECT_EQ (take_string (vok_meta_container_metas_to_string (container.get ())), before) << c.name;
  g_value_unset (&written);
  g_free (before);
}

// GoogleTest allows only letters, digits and underscores in these names, and the row names contain
// spaces and commas. The index is used instead, giving case0, case1 and so on, while the readable
// name goes into the failure messages.
INSTANTIATE_TEST_SUITE_P (Registrations, Writes, ::testing::ValuesIn (write_cases),
    [] (const ::testing::TestParamInfo<WriteCase> &info) { return "case" + std::to_string (info.index); });

// A static registration fixes flags and type without storing a value, so the key counts as
// registered while a lookup still finds nothing.
TEST (Registration, OfAStaticMetaHoldsNoValueAndReportsItself)
{
  Container container = new_container ();
  // Left unset on purpose of the order below: the first check must return FALSE and its outputs
  // are not looked at. They are compared only after the second check has returned TRUE.
  VOKMetaFlag flags;
  GType type;

  EXPECT_FALSE (vok_meta_container_check_meta_registered (container.get (), "colour", &flags, &type));
  ASSERT_TRUE (vok_meta_container_register_static_meta (container.get (), VOK_META_READ_WRITE, "colour", G_TYPE_UINT));
  EXPECT_EQ (vok_meta_container_get_meta (container.get (), "colour"), nullptr);
  EXPECT_TRUE (vok_meta_container_check_meta_registered (container.get (), "colour", &flags, &type));
  EXPECT_EQ (flags, VOK_META_READ_WRITE);
  EXPECT_EQ (type, G_TYPE_UINT);
  // The text lists values, not registrations, so a key registered without a value does not appear
  // in it.
  EXPECT_EQ (take_string (vok_meta_container_metas_to_string (container.get ())), "metas;");
}

TEST (Registration, IsRefusedTwiceAndOverAValueOfAnotherType)
{
  Container container = new_container ();

  ASSERT_TRUE (vok_meta_container_register_meta_string (container.get (), VOK_META_READ_WRITE, "once", "a"));
  EXPECT_FALSE (vok_meta_container_register_meta_string (container.get (), VOK_META_READ_WRITE, "once", "b"));
  // The type matches the stored string here, so the refusal comes from the key being registered
  // already and not from a type conflict.
  EXPECT_FALSE (vok_meta_container_register_static_meta (container.get (), VOK_META_READ_WRITE, "once", G_TYPE_STRING));
  EXPECT_STREQ (vok_meta_container_get_string (container.get (), "once"), "a");

  // A plain set stores a value but registers nothing, which leaves the key open to a later
  // registration.
  ASSERT_TRUE (vok_meta_container_set_int (container.get (), "set", 1));
  EXPECT_FALSE (vok_meta_container_register_static_meta (container.get (), VOK_META_READ_WRITE, "set", G_TYPE_STRING));
  // The refused registration must leave no trace. NULL is passed for both outputs because only the
  // answer matters.
  EXPECT_FALSE (vok_meta_container_check_meta_registered (container.get (), "set", NULL, NULL));
  // With a matching type the registration adopts the value already there: the key still reads 1
  // afterwards.
  EXPECT_TRUE (vok_meta_container_register_static_meta (container.get (), VOK_META_READABLE, "set", G_TYPE_INT));
  gint value = 0;
  EXPECT_TRUE (vok_meta_container_get_int (container.get (), "set", &value));
  EXPECT_EQ (value, 1);
}

// Setting NULL is how a meta is removed, and it obeys the same flags as a write: "fixed" is only
// readable and keeps its value, "free" is writable and loses it.
TEST (Removal, FollowsTheRegistration)
{
  Container container = new_container ();

  ASSERT_TRUE (vok_meta_container_register_meta_int (container.get (), VOK_META_READABLE, "fixed", 1));
  ASSERT_TRUE (vok_meta_container_register_meta_int (container.get (), VOK_META_READ_WRITE, "free", 2));
  EXPECT_FALSE (vok_meta_container_set_meta (container.get (), "fixed", NULL));
  EXPECT_NE (vok_meta_container_get_meta (container.get (), "fixed"), nullptr);
  EXPECT_TRUE (vok_meta_container_set_meta (container.get (), "free", NULL));
  EXPECT_EQ (vok_meta_container_get_meta (container.get (), "free"), nullptr);
  // Removing a key that holds nothing counts as success, so callers need not look it up first.
  EXPECT_TRUE (vok_meta_container_set_meta (container.get (), "never-set", NULL));
}

// Most of these characters have a meaning in the text form: a key such as a=b or a;b would be
// split in the wrong place when read back. The empty key and the non-ASCII one are refused as
// well.
TEST (Keys, ThatATextCannotHoldAreRefused)
{
  Container container = new_container ();

  for (const char *key : {"", "my key", "a;b", "a=b", "a,b", "\"q\"", "(int)", "d\xc3\xa9j\xc3\xa0"}) {
    // Setting and registering both can create a key, so each has to make the check for itself.
    EXPECT_FALSE (vok_meta_container_set_int (container.get (), key, 1)) << key;
    EXPECT_FALSE (vok_meta_container_register_meta_int (container.get (), VOK_META_READ_WRITE, key, 1)) << key;
  }
  // The loop makes sixteen attempts, eight keys by two calls, and none may have left a value.
  EXPECT_EQ (take_string (vok_meta_container_metas_to_string (container.get ())), "metas;");
}

// A getter answers only for the exact type stored. Even the float 1.5 is not widened to a double.
TEST (Getters, OfAnotherTypeFindNothing)
{
  Container container = new_container ();
  // Starting from 5, a number different from the stored 1.5, shows below that a failed getter
  // leaves its output untouched.
  gint as_int = 5;
  guint as_uint = 5;
  gdouble as_double = 5;
  GDate *as_date = NULL;

  ASSERT_TRUE (vok_meta_container_set_float (container.get (), "f", 1.5f));
  EXPECT_FALSE (vok_meta_container_get_int (container.get (), "f", &as_int));
  EXPECT_FALSE (vok_meta_container_get_uint (container.get (), "f", &as_uint));
  EXPECT_FALSE (vok_meta_container_get_double (container.get (), "f", &as_double));
  EXPECT_FALSE (vok_meta_container_get_date (container.get (), "f", &as_date));
  EXPECT_EQ (vok_meta_container_get_string (container.get (), "f"), nullptr);
  EXPECT_EQ (vok_meta_container_get_marker_list (container.get (), "f"), nullptr);
  EXPECT_EQ (as_int, 5);
  EXPECT_EQ (as_uint, 5u);
  EXPECT_EQ (as_double, 5);
  EXPECT_EQ (as_date, nullptr);
  // A missing key gives the same answer as a key of another type, so FALSE alone does not tell the
  // two apart.
  EXPECT_FALSE (vok_meta_container_get_int (container.get (), "missing", &as_int));
}

// What the signal handler has seen so far. The count only grows, so each check in the test is
// against a running total.
struct Notifications {
  int count = 0;
  std::string last_key;
  bool last_was_removal = false;
};

// The signature has to match what notify-meta passes, since G_CALLBACK casts away any type
// checking. The user data is the Notifications object of the test.
void
count_notification (VOKMetaContainer *container, const gchar *key, const GValue *value, gpointer data)
{
  Notifications *seen = (Notifications *) data;

  seen->count++;
  // Copied into a std::string, so the test can read it after the emission is over.
  seen->last_key = key;
  // A removal is announced with a NULL value in place of a GValue.
  seen->last_was_removal = value == NULL;
}

TEST (NotifyMeta, AnnouncesEachChangeUnderItsKey)
{
  Container container = new_container ();
  Notifications seen;

  // The part after the double colon is the signal detail, which limits the handler to that one
  // key. The write to "other" therefore leaves the count at 0.
  g_signal_connect (container.get (), "notify-meta::watched", G_CALLBACK (count_notification), &seen);
  vok_meta_container_set_int (container.get (), "other", 1);
  EXPECT_EQ (seen.count, 0);
  vok_meta_container_set_int (container.get (), "watched", 1);
  EXPECT_EQ (seen.count, 1);
  EXPECT_EQ (seen.last_key, "watched");
  EXPECT_FALSE (seen.last_was_removal);
  vok_meta_container_set_meta (container.get (), "watched", NULL);
  EXPECT_EQ (seen.count, 2);
  EXPECT_TRUE (seen.last_was_removal);

  // The removal before has freed the key, so this registration succeeds, and its initial value is
  // announced like a write. That brings the count from 2 to 3.
  vok_meta_container_register_meta_int (container.get (), VOK_META_READABLE, "watched", 3);
  EXPECT_EQ (seen.count, 3);
  // The key is now registered as readable only, so the write is refused and the count stays at 3.
  vok_meta_container_set_int (container.get (), "watched", 4);
  EXPECT_EQ (seen.count, 3) << "a refused write announces nothing";
}

void
collect_key (const VOKMetaContainer *container, const gchar *key, const GValue *value, gpointer data)
{
  ((std::string *) data)->append (key).append (" ");
}

// "z" is set twice and keeps its first place, so the result is "z a " and not "a z ". "unset" is
// registered but holds no value, so it is not visited.
TEST (Foreach, VisitsTheMetasInTheOrderFirstSet)
{
  Container container = new_container ();
  std::string keys;

  vok_meta_container_register_static_meta (container.get (), VOK_META_READ_WRITE, "unset", G_TYPE_INT);
  vok_meta_container_set_int (container.get (), "z", 1);
  vok_meta_container_set_string (container.get (), "a", "x");
  vok_meta_container_set_int (container.get (), "z", 2);
  vok_meta_container_foreach (container.get (), collect_key, &keys);
  EXPECT_EQ (keys, "z a ");
}

// Shared by the round-trip and truncation tests. It nests metas inside a marker, inside a list,
// inside the container, so its text is quoted within quotes.
Container
container_with_metas (void)
{
  Container container = new_container ();
  VOKMarkerList *list = vok_marker_list_new ();
  VOKMarker *marker = vok_marker_list_add (list, 42);

  // A marker is itself a meta container, hence the cast. The tab, quote and semicolon have to be
  // escaped in the marker's text and once more when that text is quoted inside the outer one.
  vok_meta_container_set_string (VOK_META_CONTAINER (marker), "lorem", "ip\tsu\"m;");
  vok_meta_container_set_uint (VOK_META_CONTAINER (marker), VOK_META_MARKER_COLOR, 0xffff00);
  vok_meta_container_set_string (container.get (), "name", "a \"quoted\", name;");
  vok_meta_container_set_double (container.get (), "ratio", 23.456);
  vok_meta_container_set_marker_list (container.get (), "markers", list);
  // Placed after the list so that the reader has to find where the quoted list ends before it can
  // reach this meta.
  vok_meta_container_set_int (container.get (), "last", -1);
  // Drops only the local reference; the container keeps the list available, and the round-trip
  // test fetches it again.
  g_object_unref (list);
  return container;
}

TEST (MetasText, RoundTripsThroughAnotherContainerByteForByte)
{
  Container source = container_with_metas ();
  Container copy = new_container ();
  std::string text = take_string (vok_meta_container_metas_to_string (source.get ()));

  ASSERT_TRUE (vok_meta_container_add_metas_from_string (copy.get (), text.c_str ()));
  // Comparing texts covers the nested markers too, and also proves that the order of the keys
  // survived.
  EXPECT_EQ (take_string (vok_meta_container_metas_to_string (copy.get ())), text);

  // The getter hands out a reference of its own for each list, which is why both are unreffed at
  // the end.
  VOKMarkerList *original = vok_meta_container_get_marker_list (source.get (), "markers");
  VOKMarkerList *read = vok_meta_container_get_marker_list (copy.get (), "markers");
  ASSERT_NE (read, nullptr);
  EXPECT_NE (read, original) << "the copy holds a list of its own";
  g_object_unref (original);
  g_object_unref (read);
}

TEST (MetasText, AddsOverExistingMetasKeepingTheirPlaces)
{
  Container container = new_container ();

  vok_meta_container_set_int (container.get (), "kept", 1);
  vok_meta_container_set_int (container.get (), "replaced", 2);
  // "added" comes first in the text but is new, so it goes to the end. "replaced" stays second and
  // turns from an int into a string, which is allowed because the key is not registered.
  ASSERT_TRUE (vok_meta_container_add_metas_from_string (container.get (),
      "metas, added=(string)new, replaced=(string)now-a-string;"));
  EXPECT_EQ (take_string (vok_meta_container_metas_to_string (container.get ())),
      "metas, kept=(int)1, replaced=(string)now-a-string, added=(string)new;");
}

// A text that must be refused as a whole; NULL stands for no text at all.
struct RefusedTextCase {
  const char *name;
  const char *text;
};

// Every text except NULL begins with a valid a=(int)1, so a reader that added metas as it went
// would leave "a" behind. The failures sit at different depths: in the registration, in the
// syntax, in the list's flags, and in a marker that refuses a float as its colour.
const RefusedTextCase refused_texts[] = {
    {"read-only key", "metas, a=(int)1, locked=(string)other;"},
    {"registered type", "metas, a=(int)1, typed=(string)text;"},
    {"malformed marker list", "metas, a=(int)1, b=(VOKMarkerList)\"junk\";"},
    {"marker refusing a meta",
        "metas, a=(int)1, b=(VOKMarkerList)\"marker-list\\,\\ flags\\=\\(uint\\)0\\;\\ marker\\,\\ position\\=\\(guint64\\)1\\;\\ "
        "metas\\,\\ marker-color\\=\\(float\\)1\\;\";"},
    {"unknown marker flags", "metas, a=(int)1, b=(VOKMarkerList)\"marker-list\\,\\ flags\\=\\(uint\\)6\\;\";"},
    {"truncated", "metas, a=(int)1, b=(string)\"open"},
    {"no text", NULL},
};

class RefusedTexts : public ::testing::TestWithParam<RefusedTextCase> {};

TEST_P (RefusedTexts, ChangeNothing)
{
  Container container = new_container ();

  ASSERT_TRUE (vok_meta_container_register_meta_string (container.get (), VOK_META_READABLE, "locked", "mine"));
  // Registered without a value, so "typed" is missing from the text before and must still be
  // missing after the refusal. The text to preserve holds only "locked".
  ASSERT_TRUE (vok_meta_container_register_static_meta (container.get (), VOK_META_READ_WRITE, "typed", G_TYPE_INT));
  std::string before = take_string (vok_meta_container_metas_to_string (container.get ()));

  EXPECT_FALSE (vok_meta_container_add_metas_from_string (container.get (), GetParam ().text)) << GetParam ().name;
  EXPECT_EQ (take_string (vok_meta_container_metas_to_string (container.get ())), before) << GetParam ().name;
}

INSTANTIATE_TEST_SUITE_P (Texts, RefusedTexts, ::testing::ValuesIn (refused_texts),
    [] (const ::testing::TestParamInfo<RefusedTextCase> &info) { return "case" + std::to_string (info.index); });

/* Cutting a text at any byte gives either a text that is refused, leaving
 * the container as it was, or a shorter text that is whole in itself. */
TEST (MetasText, EveryTruncationIsRefusedOrWhole)
{
  Container source = container_with_metas ();
  std::string text = take_string (vok_meta_container_metas_to_string (source.get ()));

  // Starts at the empty text and stops one byte short of the full one, which the round-trip test
  // covers.
  for (size_t length = 0; length < text.size (); length++) {
    std::string truncated = text.substr (0, length);
    // A new container for each length keeps metas from an earlier, accepted cut out of this
    // result.
    Container target = new_container ();

    // An accepted cut, such as one that loses only the final semicolon, need not be written back
    // exactly as it was cut. So the comparison is between the first text written and the second,
    // which must agree.
    if (vok_meta_container_add_metas_from_string (target.get (), truncated.c_str ())) {
      Container again = new_container ();
      std::string written = take_string (vok_meta_container_metas_to_string (target.get ()));
      ASSERT_TRUE (vok_meta_container_add_metas_from_string (again.get (), written.c_str ())) << truncated;
      EXPECT_EQ (take_string (vok_meta_container_metas_to_string (again.get ())), written) << truncated;
    } else {
      EXPECT_EQ (take_string (vok_meta_container_metas_to_string (target.get ())), "metas;") << truncated;
    }
  }
}

} // namespace
