#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "cli/base/output.h"
#include "cli/base/reporter.h"
#include "cli/input/byte_source.h"
#include "cli/run/log_reader.h"

namespace kelpalog {

struct MergeInput {
  std::string name;  // as messages name it
  std::unique_ptr<ByteSource> source;
};

// Reads the inputs at once and writes the items of all of them in time order through the
// reader's sink (--merge): a stable merge by LogItem::time. An item without a stamp takes the key
// of the item written before it from its input, so it stays right after that item; before an
// input's first stamp such items come first. Ties go to the input named first. Each input is
// pulled one item at a time, so memory grows with the number of inputs, not their size.
//
// An input that does not look like this log is refused with a note unless --force was given; an
// input that fails while read (a file that shrank) is noted and stops, and the others go on.
// Returns 0, 1 when an input was refused, or 2 when one failed.
int ReadMerged(LogReader& reader, std::span<MergeInput> inputs, Output& out, Reporter& reporter);

// The files (- is standard input) opened and merged: a file that cannot be opened is noted with
// status 2, and the others are read.
int MergeFiles(LogReader& reader, const std::vector<std::string>& paths, Output& out,
               Reporter& reporter);

}  // namespace kelpalog
