// The subset of GStreamer's structure text that metas are written in, checked
// before GStreamer's own parser sees a text.
//
// GStreamer's parser retries nested and untyped values recursively, logs a
// critical for some names and types, and leaks half-built lists it gives up
// on; texts from files and command lines are untrusted.  What the writer
// produces is a run of structures of this form, and nothing else passes:
//
//   name, key=(type)value, key=(type)"quoted value"; name; ...
//
// A name starts with a letter and goes on with letters, digits and "/-_.:+";
// keys, types and unquoted values are runs of letters, digits and "_-+/:.";
// every value has a type; a quoted value ends at its first unescaped quote.
// Lists, arrays, ranges and nested structures are refused.  The check is a
// single pass, so a text costs time linear in its length.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vok::core {

// The longest text that is checked at all: 16 MiB.
constexpr std::size_t kMaxStructureTextLength = 16u << 20;

// Whether one field's value may go to the parser: nullopt if so, else why not.
// `value` is the value's text as written, quotes and escapes included.
using FieldValueCheck = std::function<std::optional<std::string> (std::string_view type, std::string_view value)>;

// The characters of keys, type names and unquoted values.
bool is_simple_char (char c);

// Whether `text` starts with a structure named `name`.
bool starts_with_structure_name (std::string_view text, std::string_view name);

// Checks a run of one or more structures; nullopt when the whole text is of
// the form above and every field passes `check`, else the reason for refusing.
std::optional<std::string> check_structure_run (std::string_view text, const FieldValueCheck &check);

} // namespace vok::core
