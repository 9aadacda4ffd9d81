/*
 * Refuses caps texts that go beyond a plain form, and says why. check_caps_text walks the text
 * character by character, checks each feature list where it stands and copies the rest into a
 * second text. That copy is searched for old raw names and then goes to check_structure_run, with
 * check_field_type judging the field types.
 */
#include "caps-text.h"

#include "structure-text.h"

#include <array>
#include <cctype>

namespace vok::core {

namespace {

// namespace:name, letters only on both sides, or ANY.
bool
is_feature (std::string_view feature)
{
  if (feature == "ANY")
    return true;
  // The loop below skips only this first colon, so a second one fails as a non-letter. An empty
  // feature, as in "()", has no colon and fails here.
  std::size_t colon = feature.find (':');
  if (colon == std::string_view::npos || colon == 0 || colon + 1 == feature.size ())
    return false;
  for (std::size_t i = 0; i < feature.size (); i++)
    if (i != colon && !std::isalpha (static_cast<unsigned char> (feature[i])))
      return false;
  return true;
}

bool
features_are_valid (std::string_view features)
{
  while (true) {
    std::size_t comma = features.find (',');
    std::string_view feature = features.substr (0, comma);
    while (!feature.empty () && feature.front () == ' ')
      feature.remove_prefix (1);
    while (!feature.empty () && feature.back () == ' ')
      feature.remove_suffix (1);
    if (!is_feature (feature))
      return false;
    if (comma == std::string_view::npos)
      return true;
    features.remove_prefix (comma + 1);
  }
}

std::optional<std::string>
check_field_type (std::string_view type, std::string_view)
{
  static const std::array<std::string_view, 22> plain = {"int", "i", "gint", "uint", "u", "guint", "int64", "gint64",
      "uint64", "guint64", "double", "d", "gdouble", "float", "f", "gfloat", "boolean", "b", "gboolean", "string", "s",
      "fraction"};
  for (std::string_view known : plain)
    if (type == known)
      return std::nullopt;
  return "the type \"" + std::string (type) + "\" is not plain";
}

} // namespace

std::optional<std::string>
check_caps_text (std::string_view text)
{
  if (text == "ANY" || text == "EMPTY")
    return std::nullopt;
  // The same text without the features, for the structure check.
  std::string plain;
  // Tells a feature list from a field's type, since both open with a parenthesis: at_name holds
  // from the start or a semicolon up to the next comma. Separators inside quotes must not change
  // it.
  bool at_name = true, quoted = false;
  for (std::size_t i = 0; i < text.size (); i++) {
    char c = text[i];
    if (quoted) {
      // Copies the backslash here and the character after it below, so that an escaped quote does
      // not end the string.
      if (c == '\\' && i + 1 < text.size ())
        plain += text[i++];
      else if (c == '"')
        quoted = false;
    } else if (c == '"') {
      quoted = true;
    } else if (at_name && c == '(') {
      std::size_t close = text.find (')', i);
      if (close == std::string_view::npos || !features_are_valid (text.substr (i + 1, close - i - 1)))
        return "malformed caps features in \"" + std::string (text) + "\"";
      // Leaves the list out of the copy: "video/x-raw(memory:DMABuf), width=(int)320" becomes
      // "video/x-raw, width=(int)320".
      i = close;
      continue;
    } else if (c == ',') {
      at_name = false;
    } else if (c == ';') {
      at_name = true;
    }
    plain += text[i];
  }
  for (std::string_view old : {"audio/x-raw-", "video/x-raw-"})
    for (std::size_t at = plain.find (old); at != std::string::npos; at = plain.find (old, at + 1))
      if (at == 0 || plain[at - 1] == ' ' || plain[at - 1] == ';')
        return "\"" + std::string (old) + "...\" caps are of GStreamer 0.10";
  return check_structure_run (plain, check_field_type);
}

} // namespace vok::core
