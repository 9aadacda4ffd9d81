/* The meta tests read the library's new strings as std::string. */
#ifndef VOK_UNIT_TEST_STRINGS_H
#define VOK_UNIT_TEST_STRINGS_H

#include <glib.h>
#include <string>

/* Copies @text, which it frees; NULL reads as "(null)". */
inline std::string
take_string (gchar *text)
{
  std::string copy = text ? text : "(null)";
  g_free (text);
  return copy;
}

#endif /* VOK_UNIT_TEST_STRINGS_H */
