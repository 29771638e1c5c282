#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>

namespace kelpalog {

// An input that cannot be read, or read further: missing, unreadable, a directory, a damaged
// archive, a file that shrank under the reader. The message names the input.
class InputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Where the reader gets an input's bytes: a file, a pipe, a decompressor, a followed file. The
// reader walks what it has been given as a window of text and never needs the input whole, so a
// source only hands out the bytes that come next.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Reads up to into.size() bytes (at least one) into `into` and returns how many, or 0 at the
  // end of the input. Blocks until at least one byte or the end is there. Throws InputError when
  // the input cannot be read further; the bytes handed out before stay valid.
  virtual std::size_t Read(std::span<unsigned char> into) = 0;
};

}  // namespace kelpalog
