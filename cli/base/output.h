#pragma once

#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace kelpalog {

// Where items go: standard output in the program, a string or nothing in tests and fuzzing.
class Output {
 public:
  virtual ~Output() = default;
  virtual void Write(std::string_view bytes) = 0;
  // Writes the pieces one after another, as one Write of them joined would: an output that
  // can send them on as they are copies none of them.
  virtual void WritePieces(std::span<const std::string_view> pieces) {
    for (const std::string_view piece : pieces) Write(piece);
  }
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
