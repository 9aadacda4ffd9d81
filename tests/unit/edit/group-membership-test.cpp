// The membership rule that the edit model and the group objects share.
#include <gtest/gtest.h>

#include <map>

#include "vok/core/group-membership.h"

using namespace vok::core;

namespace {

// Asks, for pairs from a small fixed tree, whether the first is the second or lies somewhere below
// it, with parents looked up in a map.
struct MembershipCase {
  const char *name;
  int group, element;
  bool within;
};

// 1 holds 2, 2 holds 3; 4 stands alone.
const std::map<int, int> kParents = {{2, 1}, {3, 2}};

const MembershipCase kCases[] = {
    {"the element itself", 2, 2, true},
    {"a direct member", 2, 1, true},
    {"two levels down", 3, 1, true},
    {"above the element", 1, 3, false},
    {"another tree", 4, 1, false},
    {"a sibling's tree", 3, 4, false},
};

TEST (GroupMembership, NoGroupHoldsItself)
{
  // Returns 0 for an element without a parent, the same 0 that lies_within is given below, so the
  // two must agree.
  auto parent_of = [] (int id) {
    auto found = kParents.find (id);
    return found == kParents.end () ? 0 : found->second;
  };
  for (const MembershipCase &c : kCases) {
    SCOPED_TRACE (c.name);
    EXPECT_EQ (lies_within (c.group, c.element, parent_of, 0), c.within);
  }
}

} // namespace
