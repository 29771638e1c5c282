#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace kelpalog {

// One --name-regex pattern, compiled by the platform's regular expression engine.
class NameRegex {
 public:
  virtual ~NameRegex() = default;
  // Whether the pattern matches somewhere in the UTF-8 name.
  virtual bool Matches(std::string_view utf8_name) const = 0;
};

// Throws std::invalid_argument with a message that names the option and the pattern.
std::unique_ptr<NameRegex> CompileNameRegex(const std::string& pattern);

}  // namespace kelpalog
