// Automatic element names: a per-type prefix followed by a counter.
//
// New elements are named "<prefix><n>" with the next number of their
// prefix's counter.  A requested name keeps the element's own name, gives a
// fresh automatic name when empty or when it is of the automatic form with a
// number already handed out, moves the counter past a larger number of the
// automatic form, and is kept as it is otherwise.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace vok::core {

// "VOKTestClip" -> "testclip": the type name without the library prefix, in
// lower case.
std::string name_prefix_of_type (const std::string &type_name);

class NameCounters {
 public:
  // The next automatic name for `prefix`.
  std::string fresh (const std::string &prefix);

  // The name an element of `prefix` currently called `current` gets when
  // `requested` is asked for (nullopt: no particular name).
  std::string resolve (const std::string &prefix, const std::string &current,
      const std::optional<std::string> &requested);

  void reset () { next_.clear (); }

 private:
  std::map<std::string, uint64_t> next_; // prefix -> next number to hand out
};

// Splits "<letters><digits>" into its prefix and number.
std::optional<std::pair<std::string, uint64_t>> parse_automatic_name (const std::string &name);

} // namespace vok::core
