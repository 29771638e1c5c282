// ReadAhead over several of its chunks: the bytes come out as the source gave them, then the
// source's failure, again at every later read; and it can be dropped while its thread waits.

#include "cli/input/read_ahead_source.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace kelpalog {
namespace {

unsigned char ByteAt(std::size_t offset) {
  return static_cast<unsigned char>(offset * 7 % 251);
}

// Gives `size` bytes in reads of uneven lengths, then fails, or never ends (size 0).
class PatternSource final : public ByteSource {
 public:
  explicit PatternSource(std::size_t size) : size_(size) {}
  std::size_t Read(std::span<unsigned char> into) override {
    if (size_ != 0 && at_ == size_) throw InputError("pattern: damaged");
    std::size_t count = std::min(into.size(), 1 + at_ % 100'000);
    if (size_ != 0) count = std::min(count, size_ - at_);
    for (std::size_t i = 0; i < count; ++i) into[i] = ByteAt(at_ + i);
    at_ += count;
    return count;
  }

 private:
  std::size_t size_;
  std::size_t at_ = 0;
};

// Reads within a chunk, and reads that take several of them at once (a walk on threads asks
// for megabytes): the bytes across the chunks' edges stay in order.
TEST(ReadAhead, GivesTheBytesInOrderThenTheFailureAtEveryRead) {
  const std::size_t size = 7 * (1 << 20) + 12345;  // more chunks than it holds at once
  for (const std::size_t read_size : {std::size_t{70'000}, std::size_t{3 << 20} + 1}) {
    const std::unique_ptr<ByteSource> source = ReadAhead(std::make_unique<PatternSource>(size));
    std::vector<unsigned char> buffer(read_size);
    std::size_t offset = 0;
    try {
      for (;;) {
        const std::size_t got = source->Read(buffer);
        ASSERT_NE(got, 0u) << "ended without the failure";
        for (std::size_t i = 0; i < got; ++i) ASSERT_EQ(buffer[i], ByteAt(offset + i)) << offset;
        offset += got;
      }
    } catch (const InputError& error) {
      EXPECT_STREQ(error.what(), "pattern: damaged");
    }
    EXPECT_EQ(offset, size) << read_size;
    EXPECT_THROW(source->Read(buffer), InputError);
  }
}

TEST(ReadAhead, IsDroppedWhileItsThreadWaitsForRoom) {
  std::unique_ptr<ByteSource> source = ReadAhead(std::make_unique<PatternSource>(0));
  std::vector<unsigned char> buffer(10);
  ASSERT_EQ(source->Read(buffer), 10u);
  source.reset();  // must not hang
}

}  // namespace
}  // namespace kelpalog
