#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string_view>

#include "cli/base/output.h"

namespace kelpalog {

// Writes gathered in a fixed buffer and sent on in large pieces: a write larger than the buffer
// goes straight on after what is buffered, and so do pieces that come to more than it together.
// The destructor does not flush.
class BufferedOutput : public Output {
 public:
  static constexpr std::size_t kBufferSize = 256 * 1024;

  BufferedOutput();
  void Write(std::string_view bytes) final;
  void WritePieces(std::span<const std::string_view> pieces) final;
  void Flush() final;

 protected:
  // Sends the bytes on whole, or throws.
  virtual void Send(std::string_view bytes) = 0;
  // Sends the pieces on whole, in order, or throws: one Send each unless the output can do
  // better.
  virtual void SendPieces(std::span<const std::string_view> pieces) {
    for (const std::string_view piece : pieces) Send(piece);
  }

 private:
  void WriteAfterFlush(std::string_view bytes);

  std::unique_ptr<char[]> buffer_;
  std::size_t used_ = 0;
};

}  // namespace kelpalog
