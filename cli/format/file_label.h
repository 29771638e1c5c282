#pragma once

#include <string>
#include <string_view>

#include "cli/settings/options.h"

namespace kelpalog {

// Shows whose lines they are when several followed files share one output: the table gets
// tail's "==> name <==" line each time the file changes; TSV and CSV a first column "file", and
// JSON lines a first key "file", on every line, so that each line still stands alone.
class FileLabel {
 public:
  FileLabel(Format format, const CsvFlavour& csv, std::string_view name);

  // Appends `lines` (whole lines of one writer's output) labelled to `into`. `header_first`:
  // the first line is the format's header row, which gets the column's title instead of the
  // name and comes before any "==>" line. `changed`: the last lines out were another file's, or
  // none (`first`). Returns whether any item line was appended.
  bool Put(std::string& into, std::string_view lines, bool header_first, bool changed,
           bool first) const;

 private:
  void PutLine(std::string& into, std::string_view line, bool header) const;

  Format format_;
  std::string banner_;       // the table's "==> name <==" line
  std::string cell_;         // the name as the format's first cell, its separator after it
  std::string header_cell_;  // the column's title, the same way
};

}  // namespace kelpalog
