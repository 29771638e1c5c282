#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <vector>

#include "cli/input/byte_source.h"

namespace kelpalog {

// A source whose first bytes are read ahead to be looked at (for a compression's magic, a text's
// encoding), then handed out again before the rest. Until it hands out a byte, it lends the
// source's mapping, which holds those bytes too.
class ReplaySource final : public ByteSource {
 public:
  // A replay of `source`; when `source` is a replay that has handed out nothing yet, that one
  // itself, with the bytes it has peeked at: a second look needs no second layer, and the
  // mapping stays lent.
  static std::unique_ptr<ReplaySource> Of(std::unique_ptr<ByteSource> source);

  // Reads once more from the source into the bytes peeked at, to at most `limit` of them in all;
  // false when the source has ended (or `limit` is reached). Only before a byte is handed out.
  bool PeekMore(std::size_t limit);
  std::span<const unsigned char> Peeked() const { return peeked_; }
  bool SourceEnded() const { return ended_; }

  std::size_t Read(std::span<unsigned char> into) override;
  std::uint64_t SizeHint() const override { return source_->SizeHint(); }
  Pause WhyNoBytes() const override { return source_->WhyNoBytes(); }
  bool ReadsWithoutWaiting() const override { return source_->ReadsWithoutWaiting(); }
  std::optional<std::int64_t> LastWritten() const override { return source_->LastWritten(); }
  std::unique_ptr<MappedFile> Map() override { return replayed_ == 0 ? source_->Map() : nullptr; }
  // The peeked bytes are the source's first: a reading of its own from the start holds them.
  std::unique_ptr<ByteSource> AnotherReading() override {
    return FirstOffset() == 0 ? source_->AnotherReading() : nullptr;
  }
  // A start further on passes over the peeked bytes too.
  FileAtOffsets* AtOffsets() override { return source_->AtOffsets(); }
  void StartAt(std::uint64_t offset) override {
    replayed_ = peeked_.size();
    ended_ = false;
    source_->StartAt(offset);
  }
  std::uint64_t FirstOffset() const override { return source_->FirstOffset(); }

 private:
  explicit ReplaySource(std::unique_ptr<ByteSource> source) : source_(std::move(source)) {}

  std::unique_ptr<ByteSource> source_;
  std::vector<unsigned char> peeked_;
  std::size_t replayed_ = 0;
  bool ended_ = false;
};

}  // namespace kelpalog
