/*
 * Swaps the scheme of image-sequence ids and percent-escapes the rest byte by byte; other ids pass
 * through unchanged.
 */
#include "media-uri.h"

namespace vok::core {

namespace {

constexpr char image_sequence_scheme[] = "multifile://";

bool
is_unreserved (char c)
{
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
      c == '_' || c == '~' || c == '/';
}

std::string
escape_path (const std::string &path)
{
  static const char hex[] = "0123456789ABCDEF";
  std::string escaped;
  escaped.reserve (path.size ());
  // Unsigned, so that bytes above 0x7f shift to a hex index of 0 to 15.
  for (unsigned char c : path) {
    if (is_unreserved ((char) c)) {
      escaped += (char) c;
    } else {
      escaped += '%';
      escaped += hex[c >> 4];
      escaped += hex[c & 0xf];
    }
  }
  return escaped;
}

} // namespace

std::string
playable_media_uri (const std::string &id)
{
  if (id.compare (0, sizeof image_sequence_scheme - 1, image_sequence_scheme) != 0)
    return id;
  // /clips/%04d.png becomes /clips/%2504d.png, its slashes kept.
  return "imagesequence://" + escape_path (id.substr (sizeof image_sequence_scheme - 1));
}

} // namespace vok::core
