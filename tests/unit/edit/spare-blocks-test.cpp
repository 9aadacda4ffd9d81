// The resource that keeps an edit's large lists for the next edit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <vector>

#include "vok/core/spare-blocks.h"

using namespace vok::core;

namespace {

// Counts what reaches the system, and checks that every block goes back
// with the size and alignment it was taken with.
class CountingResource : public std::pmr::memory_resource {
 public:
  int allocations = 0;
  int large_allocations = 0; // of 1 KiB and more
  std::map<void *, std::pair<std::size_t, std::size_t>> live;

 private:
  void *do_allocate (std::size_t bytes, std::size_t alignment) override
  {
    allocations++;
    large_allocations += bytes >= 1024;
    void *memory = std::pmr::new_delete_resource ()->allocate (bytes, alignment);
    live[memory] = {bytes, alignment};
    return memory;
  }
  void do_deallocate (void *memory, std::size_t bytes, std::size_t alignment) override
  {
    auto found = live.find (memory);
    ASSERT_NE (found, live.end ());
    EXPECT_EQ (found->second, std::make_pair (bytes, alignment));
    live.erase (found);
    std::pmr::new_delete_resource ()->deallocate (memory, bytes, alignment);
  }
  bool do_is_equal (const std::pmr::memory_resource &other) const noexcept override { return this == &other; }
};

constexpr std::size_t kMin = 1 << 10;
constexpr std::size_t kMaxKept = 16 << 10;

// Two requests in turn, the first given back before the second: whether
// the second took the first's block, and what is kept after it.
struct ReuseCase {
  const char *name;
  std::size_t first, second, alignment;
  bool reused;
  std::size_t kept;
};

constexpr std::size_t kAligned = alignof (std::max_align_t);

const ReuseCase kReuses[] = {
    {"the same size again", 3000, 3000, kAligned, true, 0},
    {"a size of the same power of two", 2100, 4096, kAligned, true, 0},
    {"a size of the next power of two", 4096, 4097, kAligned, false, 4096},
    {"smaller than the blocks kept", 512, 512, kAligned, false, 0},
    {"more aligned than the blocks kept", 4096, 4096, 4 * kAligned, false, 0},
    {"larger than all that may be kept", 20000, 20000, kAligned, false, 0},
};

TEST (SpareBlocks, AGivenBackBlockServesTheNextRequestOfItsSize)
{
  for (const ReuseCase &c : kReuses) {
    SCOPED_TRACE (c.name);
    CountingResource upstream;
    {
      SpareBlocks blocks (kMin, kMaxKept, &upstream);
      void *first = blocks.allocate (c.first, c.alignment);
      std::fill_n (static_cast<char *> (first), c.first, 1);
      blocks.deallocate (first, c.first, c.alignment);
      void *second = blocks.allocate (c.second, c.alignment);
      // All of the block is the caller's.
      std::fill_n (static_cast<char *> (second), c.second, 2);
      EXPECT_EQ (upstream.allocations, c.reused ? 1 : 2);
      if (c.reused) {
        EXPECT_EQ (second, first);
      }
      EXPECT_EQ (blocks.kept (), c.kept);
      blocks.deallocate (second, c.second, c.alignment);
    }
    EXPECT_TRUE (upstream.live.empty ());
  }
}

TEST (SpareBlocks, KeepsTheNewestBlocksUpToItsBound)
{
  CountingResource upstream;
  {
    SpareBlocks blocks (kMin, kMaxKept, &upstream);
    const std::size_t sizes[] = {8192, 4096, 2048, 4096};
    std::vector<void *> taken;
    for (std::size_t size : sizes)
      taken.push_back (blocks.allocate (size));
    // 8 + 4 + 2 + 4 KiB given back: the oldest, of 8 KiB, goes back upstream.
    for (std::size_t i = 0; i < taken.size (); i++)
      blocks.deallocate (taken[i], sizes[i]);
    EXPECT_EQ (blocks.kept (), 10240u);
    EXPECT_EQ (upstream.live.size (), 3u);

    // The newest of two blocks of a size comes first; none of 8 KiB is left.
    void *newest = blocks.allocate (4000), *older = blocks.allocate (4000), *large = blocks.allocate (8192);
    EXPECT_EQ (newest, taken[3]);
    EXPECT_EQ (older, taken[1]);
    EXPECT_EQ (upstream.allocations, 5);
    blocks.deallocate (newest, 4000);
    blocks.deallocate (older, 4000);
    blocks.deallocate (large, 8192);
  }
  // What was kept goes back when the resource goes.
  EXPECT_TRUE (upstream.live.empty ());
}

TEST (SpareBlocks, TheListsOfAnEditReuseTheBlocksOfTheOneBefore)
{
  CountingResource upstream;
  SpareBlocks blocks (kMin, 64 << 10, &upstream);
  int after_first = 0;
  for (int edit = 0; edit < 3; edit++) {
    {
      std::pmr::vector<std::uint64_t> changes (&blocks), placements (&blocks);
      for (std::uint64_t i = 0; i < 1000; i++) {
        changes.push_back (i);
        placements.push_back (i);
      }
    }
    if (edit == 0)
      after_first = upstream.large_allocations;
    EXPECT_EQ (upstream.large_allocations, after_first);
  }
}

} // namespace
