#pragma once

#include <functional>
#include <memory>

#include "cli/base/output.h"
#include "records/log_item.h"

namespace kelpalog {

// Receives the items that pass the filters, in the order of the inputs and of their texts.
class ItemSink {
 public:
  virtual ~ItemSink() = default;
  virtual void Begin() {}  // once, before the first item of the first input that is read
  virtual void Add(const kelpa::LogItem& item) = 0;
  // A followed input has been read up to where its writer is: what is held back may go out.
  virtual void CaughtUp() {}
  virtual void Finish() {}  // once, after the last input
};

// Makes the sink for one segment of a walk on threads: it writes what the run's sink would
// write, item for item, to `out`, and no header. An empty maker means the walk stays on one
// thread. The walk knows no format: the reader decides what the maker makes.
using SegmentSinkMaker = std::function<std::unique_ptr<ItemSink>(Output& out)>;

}  // namespace kelpalog
