#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/byte_source.h"
#include "cli/pipeline.h"

namespace kelpalog {

// One input's bytes followed by a NUL. A regular file is mapped, not copied, so a log of many
// GiB costs address space but little memory: the pages the reader has passed are given back.
// A short stream (a pipe, a terminal) is read into memory, a long one spooled to a temporary
// file and mapped.
class InputBytes final : public PageReleaser {
 public:
  // "-" is standard input. Throws InputError.
  static std::unique_ptr<InputBytes> Open(const std::string& path);
  ~InputBytes() override;
  InputBytes(const InputBytes&) = delete;
  InputBytes& operator=(const InputBytes&) = delete;

  std::span<const unsigned char> WithTrailingNul() const { return {data_, size_ + 1}; }
  void ReleaseBefore(const unsigned char* pos) override;
  // The input failed part way (a damaged archive): throws its InputError once its bytes are read.
  void ThrowLateError() const;

 private:
  InputBytes() = default;
  void Map(int fd, std::size_t size, const std::string& name);
  void ReadStream(ByteSource& source, const std::string& name);

  const unsigned char* data_ = nullptr;
  std::size_t size_ = 0;     // without the NUL
  void* mapping_ = nullptr;  // the reserved range, when mapped
  std::size_t mapping_size_ = 0;
  std::size_t released_ = 0;  // bytes from the start already given back
  std::vector<unsigned char> owned_;
  std::optional<std::string> late_error_;
};

// How an input is named in messages: its path, or "standard input" for "-".
std::string InputName(const std::string& path);

}  // namespace kelpalog
