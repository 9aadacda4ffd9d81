/* Whether a media file's frames already are what a track's output shows of
 * them: the question a track asks before it plays a clip alone past its
 * mixer. */
#ifndef VOK_CORE_MEDIA_FIT_H
#define VOK_CORE_MEDIA_FIT_H

#include <cstdint>

namespace vok::core {

/* What lays out a raw video frame in time and space.  A pixel aspect of
 * 0/0 is left open (a format that names none), and then means square. */
struct FrameShape {
  int width = 0, height = 0;
  int fps_n = 0, fps_d = 1;
  int par_n = 0, par_d = 0;
  bool interlaced = false;
};

/* Whether frames of @media fill @output as they are: the same size, the
 * same fixed frame rate, the same pixel aspect, both progressive.  Every
 * field of @output must be known; a rate of 0 (variable) never fits. */
bool fills_output (const FrameShape &media, const FrameShape &output);

/* How much earlier than its container says a stream may end: containers
 * round their length, and a file's streams seldom end together. */
constexpr uint64_t MEDIA_END_MARGIN = 500'000'000; /* ns */

/* Whether media whose container lasts @media_duration surely holds
 * content until @until (both in media time, ns).  An unknown length
 * (UINT64_MAX) holds nothing surely. */
bool lasts_until (uint64_t media_duration, uint64_t until);

} // namespace vok::core

#endif /* VOK_CORE_MEDIA_FIT_H */
