// Until the reader takes its input in chunks, a Windows input is read whole into memory through
// its ByteSource: no mapping, so no page to give back.

#include <algorithm>

#include "cli/input_file.h"
#include "cli/input_source.h"

namespace kelpalog {

std::string InputName(const std::string& path) {
  return path == "-" ? "standard input" : path;
}

std::unique_ptr<InputBytes> InputBytes::Open(const std::string& path) {
  const std::unique_ptr<ByteSource> source = OpenInputSource(path);
  std::unique_ptr<InputBytes> input(new InputBytes());
  constexpr std::size_t kChunk = 1 << 20;
  std::size_t used = 0;
  for (;;) {
    input->owned_.resize(used + kChunk);
    const std::size_t got = source->Read({input->owned_.data() + used, kChunk});
    used += got;
    if (got == 0) break;
  }
  input->owned_.resize(used + 1);  // the trailing NUL
  input->owned_[used] = 0;
  input->data_ = input->owned_.data();
  input->size_ = used;
  return input;
}

void InputBytes::ReleaseBefore(const unsigned char*) {}

InputBytes::~InputBytes() = default;

}  // namespace kelpalog
