#pragma once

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
