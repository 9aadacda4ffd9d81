/*
 * Compares fractions by integer cross-multiplication and lengths with a margin, and answers no
 * where a rate or length is unknown.
 */
#include "media-fit.h"

#include <limits>

namespace vok::core {

namespace {

bool
same_ratio (int64_t a_n, int64_t a_d, int64_t b_n, int64_t b_d)
{
  // In 64 bits the product of two int values cannot overflow; 30000/1001 matches 60000/2002
  // unreduced.
  return a_n * b_d == b_n * a_d;
}

/* An open pixel aspect is square. */
void
pixel_aspect (const FrameShape &shape, int64_t &n, int64_t &d)
{
  bool open = shape.par_n == 0 && shape.par_d == 0;
  n = open ? 1 : shape.par_n;
  d = open ? 1 : shape.par_d;
}

} // namespace

bool
fills_output (const FrameShape &media, const FrameShape &output)
{
  int64_t media_par_n, media_par_d, output_par_n, output_par_d;

  pixel_aspect (media, media_par_n, media_par_d);
  pixel_aspect (output, output_par_n, output_par_d);
  // Zero terms must go before the cross products, where 0/0 would equal every ratio.
  if (media_par_n <= 0 || media_par_d <= 0 || output_par_n <= 0 || output_par_d <= 0)
    return false;
  if (media.fps_n <= 0 || media.fps_d <= 0 || output.fps_n <= 0 || output.fps_d <= 0)
    return false;
  return media.width > 0 && media.width == output.width && media.height > 0 && media.height == output.height &&
      same_ratio (media.fps_n, media.fps_d, output.fps_n, output.fps_d) &&
      same_ratio (media_par_n, media_par_d, output_par_n, output_par_d) && !media.interlaced && !output.interlaced;
}

bool
lasts_until (uint64_t media_duration, uint64_t until)
{
  // The second test keeps the unsigned subtraction below from wrapping to a huge limit; 10 s gives
  // 9.5 s.
  if (media_duration == std::numeric_limits<uint64_t>::max () || media_duration < MEDIA_END_MARGIN)
    return false;
  return until <= media_duration - MEDIA_END_MARGIN;
}

} // namespace vok::core
