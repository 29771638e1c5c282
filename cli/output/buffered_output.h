#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

#include "cli/base/output.h"

namespace kelpalog {

// Writes gathered in a fixed buffer and sent on in large pieces: a write larger than the buffer
// goes straight on after what is buffered. The destructor does not flush.
class BufferedOutput : public Output {
 public:
  static constexpr std::size_t kBufferSize = 256 * 1024;

  BufferedOutput();
  void Write(std::string_view bytes) final;
  void Flush() final;

 protected:
  // Sends the bytes on whole, or throws.
  virtual void Send(std::string_view bytes) = 0;

 private:
  std::unique_ptr<char[]> buffer_;
  std::size_t used_ = 0;
};

}  // namespace kelpalog
