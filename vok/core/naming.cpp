/*
 * Builds and parses names of a prefix plus a number; resolve records accepted numbers in next_, so
 * that fresh skips them.
 */
#include "naming.h"

#include <cctype>

namespace vok::core {

static const std::string library_prefix = "VOK";

std::string
name_prefix_of_type (const std::string &type_name)
{
  std::string bare = type_name.compare (0, library_prefix.size (), library_prefix) == 0
      ? type_name.substr (library_prefix.size ())
      : type_name;
  for (char &c : bare)
    c = static_cast<char> (std::tolower (static_cast<unsigned char> (c)));
  return bare;
}

std::optional<std::pair<std::string, uint64_t>>
parse_automatic_name (const std::string &name)
{
  size_t digits = name.size ();
  while (digits > 0 && std::isdigit (static_cast<unsigned char> (name[digits - 1])))
    digits--;
  // At most 19 digits fit in 64 bits, so stoull cannot throw.
  if (digits == name.size () || digits == 0 || name.size () - digits > 19)
    return std::nullopt;
  return std::make_pair (name.substr (0, digits), std::stoull (name.substr (digits)));
}

std::string
NameCounters::fresh (const std::string &prefix)
{
  return prefix + std::to_string (next_[prefix]++);
}

std::string
NameCounters::resolve (const std::string &prefix, const std::string &current,
    const std::optional<std::string> &requested)
{
  if (!requested || requested->empty ())
    return fresh (prefix);
  // Comes before the number check, which would rename an element asking for its own, already
  // counted name.
  if (*requested == current)
    return current;

  auto automatic = parse_automatic_name (*requested);
  if (!automatic)
    return *requested;

  // Counts under the requested name's prefix, which may differ from `prefix`: with next at 3,
  // clip2 is replaced, clip7 kept and next becomes 8.
  uint64_t &next = next_[automatic->first];
  if (automatic->second < next)
    return fresh (prefix);
  next = automatic->second + 1;
  return *requested;
}

} // namespace vok::core
