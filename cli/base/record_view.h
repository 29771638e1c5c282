#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "records/log_item.h"

namespace kelpalog {

// One record as the walk hands it to the filters and the sinks: the host's item, where the record
// starts in its input, and its bytes. The view owns nothing: `item` and `bytes` are the walk's
// and the window's, valid only during the call the view is handed to. A sink that keeps a record
// for later keeps a copy.
struct RecordView {
  const kelpa::LogItem& item;
  // The input offset of the record's first separator: a count of the bytes before it in the
  // input as read (decompressed), across every window, segment and NUL run.
  std::uint64_t offset;
  // The record's CP866 bytes, from its first separator to the end of the line that holds its
  // numbers (its name line), the line break left out. A line that runs on far past the numbers
  // (crafted text) is cut kMostLineAfterNumbers bytes after their '/'.
  std::string_view bytes;
};

// How far a record's bytes run past the '/' of its numbers at most. Real name lines end a few
// dozen bytes after it; without a bound, crafted text without line feeds would make every
// record's bytes run to the text's end, and the window hold all of it.
inline constexpr std::size_t kMostLineAfterNumbers = 4096;

}  // namespace kelpalog
