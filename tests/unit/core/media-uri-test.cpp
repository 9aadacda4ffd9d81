#include "vok/core/media-uri.h"

#include <gtest/gtest.h>

namespace {

struct UriCase {
  const char *id;
  const char *playable;
};

class PlayableMediaUri : public ::testing::TestWithParam<UriCase> {};

TEST_P (PlayableMediaUri, Maps)
{
  EXPECT_EQ (vok::core::playable_media_uri (GetParam ().id), GetParam ().playable);
}

INSTANTIATE_TEST_SUITE_P (Ids, PlayableMediaUri,
    ::testing::Values (
        /* Files and streams play as they are, escapes included. */
        UriCase{"file:///media/a%20b.ogg", "file:///media/a%20b.ogg"},
        UriCase{"https://example.org/x.webm", "https://example.org/x.webm"},
        /* A pattern's '%' is the pattern's, not an escape. */
        UriCase{"multifile:///foo/%04d.jpg", "imagesequence:///foo/%2504d.jpg"},
        UriCase{"multifile:///foo/%5d.png", "imagesequence:///foo/%255d.png"},
        UriCase{"multifile:///my shots/%d%%.png", "imagesequence:///my%20shots/%25d%25%25.png"},
        /* Only the scheme's own prefix counts. */
        UriCase{"multifiles:///foo/%04d.jpg", "multifiles:///foo/%04d.jpg"},
        UriCase{"multifile://", "imagesequence://"}));

} // namespace
