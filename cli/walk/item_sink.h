#pragma once

#include <functional>
#include <memory>

#include "cli/base/output.h"
#include "cli/base/record_view.h"
#include "cli/walk/text_observer.h"

namespace kelpalog {

// Receives the records that pass the filters, in the order of the inputs and of their texts. A
// record's view is valid during Add only.
// Sinks have cache lines of their own: a walk on threads gives each segment its own sink, made
// one after another on the heap, and a writer that updates its state on every item would
// otherwise take a line from the thread writing its neighbour (a sixth of the run's processor
// time at 15 threads).
class alignas(64) ItemSink {
 public:
  virtual ~ItemSink() = default;
  virtual void Begin() {}  // once, before the first item of the first input that is read
  virtual void Add(const RecordView& record) = 0;
  // A followed input has been read up to where its writer is: what is held back may go out.
  virtual void CaughtUp() {}
  virtual void Finish() {}  // once, after the last input
  // A sink that also hears of the text between the records (--all-lines), or null.
  virtual TextObserver* Text() { return nullptr; }
};

// Makes the sink for one segment of a walk on threads: it writes what the run's sink would
// write, item for item, to `out`, and no header. An empty maker means the walk stays on one
// thread. The walk knows no format: the reader decides what the maker makes.
using SegmentSinkMaker = std::function<std::unique_ptr<ItemSink>(Output& out)>;

}  // namespace kelpalog
