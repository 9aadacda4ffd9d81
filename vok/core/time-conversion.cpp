/*
 * Converts clip times in long double, where offsets may be negative until shifted rounds and
 * range-checks the result. Frame times use integers throughout, so their rounding down is exact.
 */
#include "vok/core/time-conversion.h"

#include <cmath>
#include <limits>

namespace vok::core {

namespace {

constexpr long double kTimeRange = static_cast<long double> (std::numeric_limits<std::int64_t>::max ());

// `origin` + `offset`, when it is a time at all.
std::optional<Time>
shifted (Time origin, long double offset)
{
  long double value = std::roundl (static_cast<long double> (origin) + offset);
  if (value < 0 || value > kTimeRange)
    return std::nullopt;
  return static_cast<Time> (value);
}

// Converts before subtracting, so that an earlier `a` gives a negative difference.
long double
difference (Time a, Time b)
{
  return static_cast<long double> (a) - static_cast<long double> (b);
}

} // namespace

std::optional<Time>
internal_from_timeline (const ChildTiming &timing, Time timeline)
{
  return shifted (timing.inpoint, difference (timeline, timing.start) * timing.rate);
}

std::optional<Time>
timeline_from_internal (const ChildTiming &timing, Time internal)
{
  // Only this direction divides by the rate, so only it has to refuse 0.
  if (timing.rate <= 0)
    return std::nullopt;
  return shifted (timing.start, difference (internal, timing.inpoint) / timing.rate);
}

std::optional<Time>
frame_time (std::uint64_t frame, int fps_n, int fps_d)
{
  if (fps_n <= 0 || fps_d <= 0)
    return std::nullopt;
  // The product stays below 2^125, so 128 bits hold it for any frame. Frame 1 at 30000/1001 gives
  // 33366666.
  unsigned __int128 value = static_cast<unsigned __int128> (frame) * static_cast<unsigned> (fps_d) * 1000000000u /
      static_cast<unsigned> (fps_n);
  if (value > static_cast<unsigned __int128> (std::numeric_limits<std::int64_t>::max ()))
    return std::nullopt;
  return static_cast<Time> (value);
}

} // namespace vok::core
