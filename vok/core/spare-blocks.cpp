/*
 * Sorts requests by size: those block_size maps to a power of two may be served from kept_, the
 * rest pass through. Allocation and deallocation both derive the size from `bytes`, so a caller
 * must give back the same count it asked for. The mutex guards kept_ and kept_bytes_ together.
 */
#include "vok/core/spare-blocks.h"

#include <algorithm>

namespace vok::core {

namespace {

// Blocks keep the alignment any list asks for, so one serves every type.
constexpr std::size_t kAlignment = alignof (std::max_align_t);

} // namespace

SpareBlocks::SpareBlocks (std::size_t min_size, std::size_t max_kept, std::pmr::memory_resource *upstream)
    : min_size_ (min_size), max_kept_ (max_kept), upstream_ (upstream)
{
}

SpareBlocks::~SpareBlocks ()
{
  for (const Block &block : kept_)
    upstream_->deallocate (block.memory, block.size, kAlignment);
}

std::size_t
SpareBlocks::kept () const
{
  std::lock_guard<std::mutex> lock (mutex_);
  return kept_bytes_;
}

std::size_t
SpareBlocks::block_size (std::size_t bytes) const
{
  // The upper limit is the largest power of two a size_t holds; beyond it the doubling below would
  // reach 0 and never end. With a minimum of 65536, 65535 gives 0, 65536 stays and 70000 becomes
  // 131072.
  if (bytes < min_size_ || bytes > (std::size_t (-1) >> 1) + 1)
    return 0;
  std::size_t size = 1;
  while (size < bytes)
    size <<= 1;
  return size;
}

void *
SpareBlocks::do_allocate (std::size_t bytes, std::size_t alignment)
{
  std::size_t size = block_size (bytes);
  if (!size || alignment > kAlignment)
    return upstream_->allocate (bytes, alignment);
  {
    std::lock_guard<std::mutex> lock (mutex_);
    // The newest first: it is the likeliest still in the cache.
    auto found = std::find_if (kept_.rbegin (), kept_.rend (),
        [size] (const Block &block) { return block.size == size; });
    if (found != kept_.rend ()) {
      void *memory = found->memory;
      kept_bytes_ -= size;
      // A reverse iterator's base is one element further on, so it is advanced first to erase the
      // block found.
      kept_.erase (std::next (found).base ());
      return memory;
    }
  }
  return upstream_->allocate (size, kAlignment);
}

void
SpareBlocks::do_deallocate (void *memory, std::size_t bytes, std::size_t alignment)
{
  std::size_t size = block_size (bytes);
  if (!size || alignment > kAlignment) {
    upstream_->deallocate (memory, bytes, alignment);
    return;
  }
  std::lock_guard<std::mutex> lock (mutex_);
  kept_.push_back ({memory, size});
  kept_bytes_ += size;
  // A block larger than max_kept_ pushes out everything, itself included. An emptied list counts 0
  // bytes, which ends the loop before front is read.
  while (kept_bytes_ > max_kept_) {
    upstream_->deallocate (kept_.front ().memory, kept_.front ().size, kAlignment);
    kept_bytes_ -= kept_.front ().size;
    kept_.erase (kept_.begin ());
  }
}

std::pmr::memory_resource *
edit_lists ()
{
  static SpareBlocks blocks (64 << 10, 64 << 20);
  return &blocks;
}

} // namespace vok::core
