// SpareBlocks: a memory resource that keeps the large blocks given back to
// it for the next requests of their size.
//
// An edit over many clips builds lists of megabytes (the plan's changes,
// the proposed placements, the trial moves, the objects to tell) and frees
// them when it ends.  From the system's allocator each comes back as fresh
// pages that fault in one at a time, where a block kept from the edit
// before is mapped already.  A request of at least `min_size` bytes takes a
// block of the next power of two (the pages past what is used are never
// touched, so they cost address space only); at most `max_kept` bytes are
// kept, the blocks given back first going first.  Smaller requests go
// straight upstream.  Safe to share between threads.
#pragma once

#include <cstddef>
#include <memory_resource>
#include <mutex>
#include <vector>

namespace vok::core {

class SpareBlocks : public std::pmr::memory_resource {
 public:
  SpareBlocks (std::size_t min_size, std::size_t max_kept,
      std::pmr::memory_resource *upstream = std::pmr::new_delete_resource ());
  ~SpareBlocks () override;
  SpareBlocks (const SpareBlocks &) = delete;
  SpareBlocks &operator= (const SpareBlocks &) = delete;

  // The bytes of the blocks kept now.
  std::size_t kept () const;

 private:
  struct Block {
    void *memory;
    std::size_t size;
  };
  void *do_allocate (std::size_t bytes, std::size_t alignment) override;
  void do_deallocate (void *memory, std::size_t bytes, std::size_t alignment) override;
  bool do_is_equal (const std::pmr::memory_resource &other) const noexcept override { return this == &other; }
  // The size of the block a request of `bytes` takes; 0 for one that goes
  // upstream as it is.
  std::size_t block_size (std::size_t bytes) const;

  const std::size_t min_size_, max_kept_;
  std::pmr::memory_resource *const upstream_;
  mutable std::mutex mutex_;
  std::vector<Block> kept_; // oldest first
  std::size_t kept_bytes_ = 0;
};

// The resource of the lists one edit builds and drops (edit-planner.h, the
// timeline's applier): blocks of 64 KiB and more, up to 64 MiB kept for
// the whole process.
std::pmr::memory_resource *edit_lists ();

} // namespace vok::core
