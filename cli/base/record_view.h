#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "records/log_item.h"

namespace kelpalog {

// How far a record's bytes run past the '/' of its numbers at most. Real name lines end a few
// dozen bytes after it; without a bound, crafted text without line feeds would make every
// record's bytes run to the text's end, and the window hold all of it.
inline constexpr std::size_t kMostLineAfterNumbers = 4096;

// Finds the bytes of the record a walk hands out when they are asked for. Where a record ends is
// known before it is handed out (a record whose end has not come yet is not), but most runs read
// no record's bytes, and the search for its name line's end is made only for those that do.
class RecordBytes {
 public:
  virtual std::string_view Bytes() const = 0;

 protected:
  ~RecordBytes() = default;
};

// The whole name of a record rebuilt from what a tally reads, which its item cannot hold.
struct TalliedName {
  std::string_view bytes;
};

// One record as the walk hands it to the filters and the sinks: the host's item, where the record
// starts in its input, and its bytes. The view owns nothing: the item and the bytes are the
// walk's and its window's, valid only during the call the view is handed to. A sink that keeps a
// record for later keeps a copy.
class RecordView {
 public:
  // A record whose bytes are at hand (none: a record rebuilt from what a tally reads).
  RecordView(const kelpa::LogItem& item, std::uint64_t offset, std::string_view bytes = {})
      : item(item), offset(offset), bytes_(bytes) {}
  // A record rebuilt from what a tally reads: no bytes, and its whole name.
  RecordView(const kelpa::LogItem& item, std::uint64_t offset, TalliedName name)
      : item(item), offset(offset), tallied_name_(name.bytes), tallied_(true) {}
  // A record whose bytes `finder` finds.
  RecordView(const kelpa::LogItem& item, std::uint64_t offset, const RecordBytes& finder)
      : item(item), offset(offset), finder_(&finder) {}

  // The record's CP866 bytes, from its first separator to the end of the line that holds its
  // numbers (its name line), the line break left out; cut kMostLineAfterNumbers bytes after the
  // numbers' '/' when the line runs on further (crafted text).
  std::string_view Bytes() const { return finder_ != nullptr ? finder_->Bytes() : bytes_; }

  // The whole name a rebuilt record carries, or null.
  const std::string_view* TalliedNameBytes() const { return tallied_ ? &tallied_name_ : nullptr; }

  const kelpa::LogItem& item;
  // The input offset of the record's first separator: a count of the bytes before it in the
  // input as read (decompressed), across every window, segment and NUL run.
  std::uint64_t offset;

 private:
  std::string_view bytes_;
  const RecordBytes* finder_ = nullptr;
  std::string_view tallied_name_;
  bool tallied_ = false;
};

}  // namespace kelpalog
