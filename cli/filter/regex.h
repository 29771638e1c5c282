#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace kelpalog {

// One pattern of --name-regex or --grep, compiled by the platform's regular expression engine.
// Safe to use from several threads.
class Regex {
 public:
  virtual ~Regex() = default;
  // Whether the pattern matches somewhere in the UTF-8 text. Throws PatternFailure when the
  // engine cannot tell (a limit on its work or its stack was reached).
  virtual bool Matches(std::string_view utf8) const = 0;
};

// A pattern the engine could not finish matching: the run stops, since taking it for "no match"
// would drop the item in silence. The message names the option, the pattern and the engine's
// reason.
class PatternFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What ends a line for ^ and $ in (?m) and for the dot: a line feed (a name's bytes), or a
// carriage return, a line feed or both (a record's lines, which end in CR LF).
enum class LineEnds { kLineFeed, kCrOrLf };

// Throws std::invalid_argument with a message that names `option` and the pattern.
std::unique_ptr<Regex> CompileRegex(std::string_view option, const std::string& pattern,
                                    LineEnds line_ends = LineEnds::kLineFeed);

}  // namespace kelpalog
