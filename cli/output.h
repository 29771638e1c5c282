#pragma once

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace kelpalog {

// Where items go: standard output in the program, a string or nothing in tests and fuzzing.
class Output {
 public:
  virtual ~Output() = default;
  virtual void Write(std::string_view bytes) = 0;
  virtual void Flush() {}
};

// The reader of the output has gone away (`kelpalog log | head`): the run ends quietly.
class ClosedPipe : public std::exception {
 public:
  const char* what() const noexcept override { return "output pipe closed"; }
};

// Any other failure to write, such as a full disk.
class OutputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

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

// Buffered writes to a file descriptor. Flush throws ClosedPipe on EPIPE (SIGPIPE must be
// ignored) and OutputError on other errors.
class FdOutput final : public BufferedOutput {
 public:
  explicit FdOutput(int fd) : fd_(fd) {}

 private:
  void Send(std::string_view bytes) override;

  int fd_;
};

class StringOutput final : public Output {
 public:
  void Write(std::string_view bytes) override { text.append(bytes); }
  std::string text;
};

class NullOutput final : public Output {
 public:
  void Write(std::string_view) override {}
};

}  // namespace kelpalog
