#include "cli/filter/record_grep.h"

#include "cli/base/cp866.h"
#include "cli/base/thread_scratch.h"

namespace kelpalog {

RecordGrep::RecordGrep(const std::vector<std::string>& patterns) {
  for (const std::string& pattern : patterns) {
    patterns_.push_back(CompileRegex("--grep", pattern, LineEnds::kCrOrLf));
  }
}

RecordGrep::~RecordGrep() = default;

bool RecordGrep::Matches(std::string_view cp866) const {
  // One buffer per thread, kept at the longest record's size: most records take one conversion
  // into memory already there.
  struct RecordText;  // not the name matcher's buffer
  std::string& utf8 = ThreadScratch<std::string, RecordText>();
  utf8.clear();
  AppendCp866AsUtf8(utf8, cp866);
  for (const auto& regex : patterns_) {
    if (regex->Matches(utf8)) return true;
  }
  return false;
}

}  // namespace kelpalog
