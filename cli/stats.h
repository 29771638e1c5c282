#pragma once

#include <cstddef>
#include <memory>

#include "cli/item_writers.h"

namespace kelpalog {

// Counts the items and, at the end, writes a summary: items per direction, the earliest and the
// latest time, and the `top_names` most frequent names with their counts. One JSON object for
// the jsonl format, a few aligned lines of text for the others. The memory it holds grows with
// the number of distinct names, not with the number of items.
std::unique_ptr<ItemSink> MakeStatsWriter(Format format, bool raw_names, std::size_t top_names,
                                          Output& out);

}  // namespace kelpalog
