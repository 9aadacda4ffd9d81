/* Marker-list texts as GStreamer hands them to the list's value type: a
 * list or a refusal, and a list written and read again gives the same
 * text. */
#include "fuzz-support.h"

#include <vok/vok.h>

namespace {

/* The text of the list read from @text, or nothing when it is refused. */
bool
read_and_write (const std::string &text, std::string *written)
{
  GValue value = G_VALUE_INIT;

  g_value_init (&value, VOK_TYPE_MARKER_LIST);
  gboolean read = gst_value_deserialize (&value, text.c_str ());
  if (read) {
    gchar *serialized = gst_value_serialize (&value);
    *written = serialized ? serialized : "";
    g_free (serialized);
  }
  g_value_unset (&value);
  return read;
}

} // namespace

extern "C" int
LLVMFuzzerInitialize (int *argc, char ***argv)
{
  fuzz_init_gstreamer ();
  g_type_ensure (VOK_TYPE_MARKER_LIST);
  return 0;
}

extern "C" int
LLVMFuzzerTestOneInput (const uint8_t *data, size_t size)
{
  std::string written, again;

  if (!read_and_write (fuzz_input_text (data, size), &written))
    return 0;
  if (!read_and_write (written, &again))
    fuzz_expect_same_text (written, "(refused)");
  fuzz_expect_same_text (written, again);
  return 0;
}
