/* Timeline descriptions as typed on the launcher's command line: parsed or
 * refused with a reason, and every subject, quoted again, reads back as
 * itself.  A word quoted with a leading '+' stays bare on purpose (command
 * words pass through), so such subjects are not written back. */
#include "fuzz-support.h"

#include <cstdio>
#include <cstdlib>

#include "vok/core/timeline-description.h"

using vok::core::parse_description;

extern "C" int
LLVMFuzzerTestOneInput (const uint8_t *data, size_t size)
{
  vok::core::ParsedDescription parsed = parse_description (std::string_view ((const char *) data, size));

  if (parsed.error) {
    vok::core::describe_error (*parsed.error);
    return 0;
  }
  for (const vok::core::DescriptionCommand &command : parsed.commands) {
    if (command.subject[0] == '+')
      continue;
    std::string again = "+title " + vok::core::quote_description_word (command.subject) + " duration=1";
    vok::core::ParsedDescription reread = parse_description (again);
    if (reread.error || reread.commands.size () != 1 || reread.commands[0].subject != command.subject) {
      fprintf (stderr, "subject did not read back: %s (%s)\n", again.c_str (),
          reread.error ? vok::core::describe_error (*reread.error).c_str () : "");
      abort ();
    }
  }
  return 0;
}
