// TimeRange: a stretch of time as the editing library and the composition
// engine both see it, the half-open [start, start + duration).
//
// Times are nanoseconds in an unsigned 64-bit value, as GstClockTime; the
// planners work in signed differences, as GstClockTimeDiff, so that a
// placement before 0 can be seen and refused.  The crossings between the two
// are written here once.  Header-only, standard library only: the engine
// must not depend on the library, and both include this.
#pragma once

#include <cstdint>
#include <limits>

namespace common {

using Time = std::uint64_t;
using TimeDiff = std::int64_t;

// No time at all, like GST_CLOCK_TIME_NONE.
inline constexpr Time kNoTime = std::numeric_limits<Time>::max ();
// The latest time a signed difference can still reach.
inline constexpr Time kMaxSignedTime = static_cast<Time> (std::numeric_limits<TimeDiff>::max ());

// A time as a signed value; times past the signed range (kNoTime among them)
// stay at its top rather than turning negative.
constexpr TimeDiff
to_signed (Time time) noexcept
{
  return time > kMaxSignedTime ? std::numeric_limits<TimeDiff>::max () : static_cast<TimeDiff> (time);
}

// Whether a signed value is a time at all.
constexpr bool
is_time (TimeDiff value) noexcept
{
  return value >= 0;
}

// A signed value as a time; negative values, which callers refuse first,
// become 0.
constexpr Time
to_time (TimeDiff value) noexcept
{
  return value < 0 ? 0 : static_cast<Time> (value);
}

// to - from, signed.
constexpr TimeDiff
difference (Time from, Time to) noexcept
{
  return to_signed (to) - to_signed (from);
}

struct TimeRange {
  Time start = 0;
  Time duration = 0;

  // From its two edges; an end before the start gives an empty range there.
  static constexpr TimeRange between (Time start, Time end) noexcept { return {start, end > start ? end - start : 0}; }

  constexpr Time end () const noexcept { return start + duration; }
  constexpr bool empty () const noexcept { return duration == 0; }
  // [start  t  end)
  constexpr bool contains (Time time) const noexcept { return start <= time && time < end (); }
  // The same range moved by `delta`.
  constexpr TimeRange shifted (TimeDiff delta) const noexcept
  {
    return {to_time (to_signed (start) + delta), duration};
  }
};

constexpr bool
operator== (const TimeRange &a, const TimeRange &b) noexcept
{
  return a.start == b.start && a.duration == b.duration;
}
constexpr bool
operator!= (const TimeRange &a, const TimeRange &b) noexcept
{
  return !(a == b);
}

// How two ranges lie.  The pictures put a first; ")" is an open end.

// [a  )   [b  )        a ends before b starts, with a gap
constexpr bool
before (const TimeRange &a, const TimeRange &b) noexcept
{
  return a.end () < b.start;
}

// [a  )[b  )           a ends exactly where b starts
constexpr bool
meets (const TimeRange &a, const TimeRange &b) noexcept
{
  return a.end () == b.start;
}

// [a  )[b  ) or [b  )[a  )   either meets the other; touching is not overlapping
constexpr bool
touches (const TimeRange &a, const TimeRange &b) noexcept
{
  return meets (a, b) || meets (b, a);
}

// [a   [b  a)  b)      some instant lies in both
constexpr bool
overlaps (const TimeRange &a, const TimeRange &b) noexcept
{
  return (a.start > b.start ? a.start : b.start) < (a.end () < b.end () ? a.end () : b.end ());
}

// [a    )               both start at the same instant
// [b       )
constexpr bool
starts_together (const TimeRange &a, const TimeRange &b) noexcept
{
  return a.start == b.start;
}

// [b  [a  a)  b)        a lies within b; the edges may coincide
constexpr bool
inside (const TimeRange &a, const TimeRange &b) noexcept
{
  return b.start <= a.start && a.end () <= b.end ();
}

// [a   [b  a)  b)       b starts inside a and ends after it: neither holds the other
constexpr bool
overlaps_end (const TimeRange &a, const TimeRange &b) noexcept
{
  return a.start < b.start && b.start < a.end () && a.end () < b.end ();
}

// [a   [b ## a)  b)     the instants in both (##); empty, at the later start, when none
constexpr TimeRange
intersection (const TimeRange &a, const TimeRange &b) noexcept
{
  return TimeRange::between (a.start > b.start ? a.start : b.start, a.end () < b.end () ? a.end () : b.end ());
}

// [a  )   [b  )
// [##########)          from the earlier start to the later end
constexpr TimeRange
hull (const TimeRange &a, const TimeRange &b) noexcept
{
  return TimeRange::between (a.start < b.start ? a.start : b.start, a.end () > b.end () ? a.end () : b.end ());
}

} // namespace common
