/*
 * Appends bytes to equal blocks, filling each before the next, so dividing an offset by the block
 * size finds its block. Clear rewinds to the first block. Later writes then reuse the kept blocks
 * before allocating more.
 */
#include "cli/base/block_output.h"

#include <algorithm>

namespace kelpalog {

BlockOutput::BlockOutput(std::size_t block_size)
    : block_size_(std::max<std::size_t>(block_size, 1)) {
  blocks_.push_back(std::make_unique_for_overwrite<char[]>(block_size_));
  start_ = at_ = blocks_.front().get();
  end_ = start_ + block_size_;
}

void BlockOutput::Clear() {
  block_ = 0;
  before_ = 0;
  start_ = at_ = blocks_.front().get();
  end_ = start_ + block_size_;
}

void BlockOutput::WriteAcrossBlocks(std::string_view bytes) {
  for (;;) {
    const std::size_t part = std::min(bytes.size(), static_cast<std::size_t>(end_ - at_));
    std::memcpy(at_, bytes.data(), part);
    at_ += part;
    bytes.remove_prefix(part);
    if (bytes.empty()) return;
    NextBlock();
  }
}

void BlockOutput::NextBlock() {
  // Counts a whole block, so the current one must be full here, as WriteAcrossBlocks leaves it.
  before_ += block_size_;
  if (++block_ == blocks_.size())
    blocks_.push_back(std::make_unique_for_overwrite<char[]>(block_size_));
  start_ = at_ = blocks_[block_].get();
  end_ = start_ + block_size_;
}

void BlockOutput::Pieces(std::size_t from, std::size_t to,
                         std::vector<std::string_view>& pieces) const {
  while (from < to) {
    // With blocks of 10, offsets 8 to 23 give pieces of 2, 10 and 3 bytes.
    const std::size_t offset = from % block_size_;
    const std::size_t part = std::min(block_size_ - offset, to - from);
    pieces.emplace_back(blocks_[from / block_size_].get() + offset, part);
    from += part;
  }
}

}  // namespace kelpalog
