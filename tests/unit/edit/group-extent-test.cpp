// The group-extent rule that the model, the planner and the group objects
// share.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "vok/core/group-extent.h"

using namespace vok::core;

namespace {

// Widens a fresh extent by each member of a table row in turn, then compares the range, layer and
// height it arrives at with the row's.
struct Member {
  TimeRange range;
  std::optional<std::uint32_t> layer;
};

struct ExtentCase {
  const char *name;
  std::vector<Member> members;
  TimeRange range;
  std::optional<std::uint32_t> layer;
  std::uint32_t height;
};

// Ranges are a start and a duration, and height counts the layers from lowest to highest, empty
// ones included: {50, 10} on 1 and {0, 10} on 3 give {0, 60}, layer 1 and height 3 - 1 + 1 = 3.
const ExtentCase kExtents[] = {
    {"no members", {}, {0, 0}, std::nullopt, 0},
    {"one member", {{{10, 5}, 2}}, {10, 5}, 2, 1},
    {"gap between members", {{{50, 10}, 1}, {{0, 10}, 3}}, {0, 60}, 1, 3},
    {"a member inside another", {{{0, 100}, 0}, {{20, 10}, 0}}, {0, 100}, 0, 1},
    {"members outside a layer keep their times", {{{5, 5}, std::nullopt}, {{20, 5}, 4}}, {5, 20}, 4, 1},
    {"no member in a layer", {{{5, 5}, std::nullopt}}, {5, 5}, std::nullopt, 0},
};

TEST (GroupExtent, FollowsTheMembers)
{
  for (const ExtentCase &c : kExtents) {
    SCOPED_TRACE (c.name);
    GroupExtent extent;
    for (const Member &member : c.members)
      extent.widen (member.range, member.layer);
    EXPECT_EQ (extent.range (), c.range);
    EXPECT_EQ (extent.layer (), c.layer);
    EXPECT_EQ (extent.height (), c.height);
  }
}

} // namespace
