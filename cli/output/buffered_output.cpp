#include "cli/output/buffered_output.h"

#include <cstring>

namespace kelpalog {

BufferedOutput::BufferedOutput() : buffer_(std::make_unique_for_overwrite<char[]>(kBufferSize)) {}

void BufferedOutput::Write(std::string_view bytes) {
  if (bytes.size() <= kBufferSize - used_) {
    std::memcpy(buffer_.get() + used_, bytes.data(), bytes.size());
    used_ += bytes.size();
    return;
  }
  WriteAfterFlush(bytes);
}

// Apart from Write, so that the sends the compiler may inline here leave Write's common case,
// a copy per line, as short as it was.
[[gnu::noinline]] void BufferedOutput::WriteAfterFlush(std::string_view bytes) {
  Flush();
  if (bytes.size() < kBufferSize) {
    std::memcpy(buffer_.get(), bytes.data(), bytes.size());
    used_ = bytes.size();
  } else {
    Send(bytes);
  }
}

void BufferedOutput::WritePieces(std::span<const std::string_view> pieces) {
  std::size_t total = 0;
  for (const std::string_view piece : pieces) total += piece.size();
  // As Write does with the pieces joined.
  if (total > kBufferSize - used_) {
    Flush();
    if (total >= kBufferSize) {
      SendPieces(pieces);
      return;
    }
  }
  for (const std::string_view piece : pieces) {
    if (piece.empty()) continue;  // an empty view may hold no pointer, which memcpy must not get
    std::memcpy(buffer_.get() + used_, piece.data(), piece.size());
    used_ += piece.size();
  }
}

void BufferedOutput::Flush() {
  const std::size_t size = used_;
  used_ = 0;  // emptied whether or not the write succeeds: an error ends the run
  Send({buffer_.get(), size});
}

}  // namespace kelpalog
