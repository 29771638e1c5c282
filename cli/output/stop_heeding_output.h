#pragma once

#include <span>
#include <string_view>

#include "cli/base/output.h"

namespace kelpalog {

// An output that ends the run once a stop signal has come (StopSignalPending), as a pipe whose
// reader has gone does (ClosedPipe): a followed log's catch-up on a big file writes items for a
// while without reading anything, and stops at the next few of them instead of at the next read.
// Looks every 256 writes, and at every write of pieces (a walk on threads hands over blocks).
class StopHeedingOutput final : public Output {
 public:
  explicit StopHeedingOutput(Output& out) : out_(out) {}

  void Write(std::string_view bytes) override {
    if (++writes_ % kWritesBetweenLooks == 0) Heed();
    out_.Write(bytes);
  }
  void WritePieces(std::span<const std::string_view> pieces) override {
    Heed();
    out_.WritePieces(pieces);
  }
  void Flush() override { out_.Flush(); }

 private:
  static constexpr unsigned kWritesBetweenLooks = 256;
  void Heed();

  Output& out_;
  unsigned writes_ = 0;
};

}  // namespace kelpalog
