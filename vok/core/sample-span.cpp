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

// The first nanosecond at or after the exact time of `sample`.
std::uint64_t
grid_time (unsigned rate, Wide sample)
{
  return static_cast<std::uint64_t> ((sample * kSecond + rate - 1) / rate);
}

// The sample that holds `at`, or that starts within the nanosecond after
// it, where a stamp rounded down from that sample's time lies.
std::uint64_t
holding (unsigned rate, std::uint64_t at)
{
  return static_cast<std::uint64_t> (((static_cast<Wide> (at) + 1) * rate - 1) / kSecond);
}

// A buffer stamped at the start itself was cut there before: its first
// sample is the one holding the start, placed on the rate's grid, and
// plays only if its middle lies in the segment.
SampleSpan
cut_at_start (std::uint64_t frames, unsigned rate, std::uint64_t start, std::uint64_t stop)
{
  std::uint64_t sample = holding (rate, start);
  auto from_sample = [&] (std::uint64_t at) {
    return std::min (std::max (first_from (0, rate, at), sample) - sample, frames);
  };
  std::uint64_t first = from_sample (start);
  std::uint64_t end = stop == kOpenStop ? frames : from_sample (stop);
  return {first, end > first ? end - first : 0, grid_time (rate, static_cast<Wide> (sample) + first)};
}

} // namespace

SampleSpan
samples_in_segment (std::uint64_t pts, std::uint64_t frames, int rate, std::uint64_t start, std::uint64_t stop)
{
  if (rate < 1)
    return {0, frames, pts};
  unsigned r = static_cast<unsigned> (rate);
  if (pts == start)
    return cut_at_start (frames, r, start, stop);
  std::uint64_t first = std::min (first_from (pts, r, start), frames);
  std::uint64_t end = stop == kOpenStop ? frames : std::min (first_from (pts, r, stop), frames);
  std::uint64_t count = end > first ? end - first : 0;
  bool starts_segment = first > 0 || (pts >= start && static_cast<Wide> (pts - start) * r < kSecond);
  Wide nearest = (static_cast<Wide> (pts) * r + kSecond / 2) / kSecond;
  return {first, count, starts_segment ? grid_time (r, nearest + first) : pts};
}

} // namespace vok::core
