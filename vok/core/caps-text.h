// The caps texts that project files may hold, checked before GStreamer's
// parser sees them.
//
// GStreamer warns (which the test library counts as a failure, and which is
// noise for any application) about malformed caps features and about names of
// its 0.10 days, and its parser retries untyped and nested values.  What its
// writer gives for plain caps passes:
//
//   ANY | EMPTY | name[(features)][, key=(type)value]...[; ...]
//
// where each feature is ANY or "namespace:name" in letters, the name is not a
// 0.10-style raw name ("video/x-raw-yuv"), and the fields are a structure run
// of vok/core/structure-text.h whose types are numbers, flags, strings or
// fractions.  Lists and ranges are refused.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vok::core {

// nullopt when `text` may go to GStreamer, else why not.
std::optional<std::string> check_caps_text (std::string_view text);

} // namespace vok::core
