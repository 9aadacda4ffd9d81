/* Metas texts as project files and command lines hand them to a container:
 * read whole or refused, and an accepted text, written and read again,
 * gives the same text. */
#include "fuzz-support.h"

#include <vok/vok.h>

namespace {

/* A marker is the lightest meta container the library makes. */
struct Holder {
  VOKMarkerList *list = vok_marker_list_new ();
  VOKMetaContainer *container = VOK_META_CONTAINER (vok_marker_list_add (list, 0));

  ~Holder () { g_object_unref (list); }
};

std::string
take_string (gchar *text)
{
  std::string copy = text ? text : "";
  g_free (text);
  return copy;
}

} // namespace

extern "C" int
LLVMFuzzerInitialize (int *argc, char ***argv)
{
  fuzz_init_gstreamer ();
  return 0;
}

extern "C" int
LLVMFuzzerTestOneInput (const uint8_t *data, size_t size)
{
  std::string text = fuzz_input_text (data, size);
  Holder first;

  if (!vok_meta_container_add_metas_from_string (first.container, text.c_str ()))
    return 0;

  std::string written = take_string (vok_meta_container_metas_to_string (first.container));
  Holder second;
  if (!vok_meta_container_add_metas_from_string (second.container, written.c_str ()))
    fuzz_expect_same_text (written, "(refused)");
  fuzz_expect_same_text (written, take_string (vok_meta_container_metas_to_string (second.container)));
  return 0;
}
