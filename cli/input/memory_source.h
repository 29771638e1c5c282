#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include "cli/input/byte_source.h"

namespace kelpalog {

// Bytes lent in place as a mapped file lends them: a copy, with a NUL after it.
class LentBytes final : public MappedFile {
 public:
  explicit LentBytes(std::span<const unsigned char> bytes) : copy_(bytes.begin(), bytes.end()) {
    copy_.push_back(0);
  }
  unsigned char* Data() const override { return copy_.data(); }
  std::size_t Size() const override { return copy_.size() - 1; }
  void Release(std::size_t) override {}
  const std::atomic<bool>* LostBytes() const override { return nullptr; }
  std::optional<std::uint64_t> Shrunk() const override { return std::nullopt; }

 private:
  mutable std::vector<unsigned char> copy_;
};

// Bytes in memory as an input, handed out at most `max_read` at a time, or lent whole as a
// mapped file lends them: for tests and fuzzing, which cut an input anywhere that way.
class MemorySource final : public ByteSource {
 public:
  explicit MemorySource(std::span<const unsigned char> bytes, std::size_t max_read = SIZE_MAX,
                        bool lends = false)
      : bytes_(bytes), max_read_(std::max<std::size_t>(max_read, 1)), lends_(lends) {}

  std::size_t Read(std::span<unsigned char> into) override {
    const std::size_t count = std::min({into.size(), bytes_.size(), max_read_});
    if (count != 0) std::memcpy(into.data(), bytes_.data(), count);
    bytes_ = bytes_.subspan(count);
    return count;
  }

  bool ReadsWithoutWaiting() const override { return true; }

  // As a file is mapped: not when it is empty.
  std::unique_ptr<MappedFile> Map() override {
    return lends_ && !bytes_.empty() ? std::make_unique<LentBytes>(bytes_) : nullptr;
  }

 private:
  std::span<const unsigned char> bytes_;
  std::size_t max_read_;
  bool lends_;
};

}  // namespace kelpalog
