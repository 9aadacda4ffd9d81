/* Project files as bytes from disk: the reader gives a document or a
 * refusal, and a document written and read again is written the same. */
#include "fuzz-support.h"

#include "vok/vok-xvok-document-private.h"

extern "C" int
LLVMFuzzerInitialize (int *argc, char ***argv)
{
  fuzz_init_gstreamer ();
  return 0;
}

extern "C" int
LLVMFuzzerTestOneInput (const uint8_t *data, size_t size)
{
  vok::xvok::Document document;
  vok::xvok::ReadError error;

  if (!vok::xvok::read ((const char *) data, size, document, error))
    return 0;

  std::string written = vok::xvok::write (document);
  vok::xvok::Document again;
  if (!vok::xvok::read (written.data (), written.size (), again, error))
    fuzz_expect_same_text (written, "(refused: " + error.message + ")");
  fuzz_expect_same_text (written, vok::xvok::write (again));
  return 0;
}
