#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "cli/base/output.h"

namespace kelpalog {

// An output held in fixed-size blocks, taken by its reader as they are: bytes once written never
// move, and a cleared output keeps its blocks for the next use, so a reused output copies
// nothing a second time and takes no fresh memory.
class BlockOutput final : public Output {
 public:
  static constexpr std::size_t kBlockSize = 64 * 1024;

  explicit BlockOutput(std::size_t block_size = kBlockSize);

  void Write(std::string_view bytes) override {
    if (bytes.size() <= static_cast<std::size_t>(end_ - at_)) {
      std::memcpy(at_, bytes.data(), bytes.size());
      at_ += bytes.size();
      return;
    }
    WriteAcrossBlocks(bytes);
  }

  // The bytes written since the output was made or cleared.
  std::size_t size() const { return before_ + static_cast<std::size_t>(at_ - start_); }

  // Forgets the bytes and keeps the blocks.
  void Clear();

  // Appends to `pieces` the bytes from offset `from` to offset `to` (from <= to <= size()), as
  // views into the blocks, which stay valid until the output is cleared. None for no bytes.
  void Pieces(std::size_t from, std::size_t to, std::vector<std::string_view>& pieces) const;

 private:
  void WriteAcrossBlocks(std::string_view bytes);
  void NextBlock();

  const std::size_t block_size_;
  std::vector<std::unique_ptr<char[]>> blocks_;
  std::size_t block_ = 0;   // the block written into
  std::size_t before_ = 0;  // the bytes in the blocks before it
  char* start_;
  char* at_;
  char* end_;
};

}  // namespace kelpalog
