#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cli/filter/regex.h"

namespace kelpalog {

// --grep: which records' text is wanted. Safe to use from several threads.
class RecordGrep {
 public:
  // PCRE2 regular expressions matched against a record's text in UTF-8: its bytes (RecordView),
  // its direction line and its name line with the CR LF between them. A record passes when one
  // of them matches. Throws std::invalid_argument with a message naming --grep and the pattern
  // for a pattern that does not compile.
  explicit RecordGrep(const std::vector<std::string>& patterns);
  ~RecordGrep();
  RecordGrep(const RecordGrep&) = delete;
  RecordGrep& operator=(const RecordGrep&) = delete;

  // `cp866`: the record's bytes as the log has them.
  bool Matches(std::string_view cp866) const;

 private:
  std::vector<std::unique_ptr<Regex>> patterns_;
};

}  // namespace kelpalog
