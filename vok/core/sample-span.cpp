#include "vok/core/sample-span.h"

#include <algorithm>

namespace vok::core {

namespace {

using Wide = unsigned __int128;

constexpr Wide kSecond = 1000000000;

// The first sample from `pts` on whose middle, at
// pts + (2k + 1) s / (2 rate), lies at or after `at`.
std::uint64_t
first_from (std::uint64_t pts, unsigned rate, std::uint64_t at)
{
  if (at <= pts)
    return 0;
  Wide reach = 2 * static_cast<Wide> (at - pts) * rate;
  if (reach <= kSecond)
    return 0;
  return static_cast<std::uint64_t> ((reach - kSecond + 2 * kSecond - 1) / (2 * kSecond));
}

// The first nanosecond at or after sample `first` of a buffer from `pts`,
// counted on the rate's grid.
std::uint64_t
grid_time (std::uint64_t pts, unsigned rate, std::uint64_t first)
{
  Wide sample = (static_cast<Wide> (pts) * rate + kSecond / 2) / kSecond + first;
  return static_cast<std::uint64_t> ((sample * kSecond + rate - 1) / rate);
}

} // namespace

SampleSpan
samples_in_segment (std::uint64_t pts, std::uint64_t frames, int rate, std::uint64_t start, std::uint64_t stop)
{
  if (rate < 1)
    return {0, frames, pts};
  unsigned r = static_cast<unsigned> (rate);
  std::uint64_t first = std::min (first_from (pts, r, start), frames);
  std::uint64_t end = stop == kOpenStop ? frames : std::min (first_from (pts, r, stop), frames);
  std::uint64_t count = end > first ? end - first : 0;
  return {first, count, first ? grid_time (pts, r, first) : pts};
}

} // namespace vok::core
