#pragma once

#include <memory>
#include <string_view>

#include "cli/options.h"
#include "cli/output.h"
#include "records/log_item.h"

namespace kelpalog {

// Receives the items that pass the filters, in the order of the inputs and of their texts.
class ItemSink {
 public:
  virtual ~ItemSink() = default;
  virtual void Begin() {}  // once, before the first item of the first input that is read
  virtual void Add(const kelpa::LogItem& item) = 0;
  virtual void Finish() {}  // once, after the last input
};

// The name's bytes up to its NUL (at most 99 of them).
std::string_view NameBytes(const kelpa::LogItem& item);

// "in" or "out".
std::string_view DirectionWord(const kelpa::LogItem& item);

// Writes each item as one line of the format (with a header row for table, TSV and CSV).
std::unique_ptr<ItemSink> MakeItemWriter(Format format, bool raw_names, Output& out);

}  // namespace kelpalog
