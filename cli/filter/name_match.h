#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "cli/filter/regex.h"

namespace kelpalog {

// --name and --name-regex: which items' names are wanted. Safe to use from several threads.
class NameMatcher {
 public:
  // `texts`: case-insensitive substrings of the UTF-8 name, Cyrillic letters (Є/є, Ї/ї, Ў/ў
  // included) folded as well as Latin ones, and Ё/ё taken as Е/е. `patterns`: PCRE2 regular
  // expressions matched against the UTF-8 name, ё as written. A name passes when it holds one of
  // the texts (if any are given) and matches one of the patterns (if any are given). Throws
  // std::invalid_argument with a message naming the option and the value for a text that is not
  // UTF-8 or a pattern that does not compile.
  NameMatcher(const std::vector<std::string>& texts, const std::vector<std::string>& patterns);
  ~NameMatcher();
  NameMatcher(const NameMatcher&) = delete;
  NameMatcher& operator=(const NameMatcher&) = delete;

  // `cp866_name`: the name's bytes as the log has them.
  bool Matches(std::string_view cp866_name) const;

 private:
  bool HoldsOneOfTheTexts(std::string_view cp866_name) const;
  bool MatchesOneOfThePatterns(std::string_view cp866_name) const;

  std::vector<std::string> folded_texts_;  // CP866, folded; a text no name can hold is left out
  bool any_text_ = false;                  // --name was given, whether or not a text can match
  std::vector<std::unique_ptr<Regex>> patterns_;
};

}  // namespace kelpalog
