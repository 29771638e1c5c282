#pragma once

#include <cstddef>
#include <cstdint>

#include "cli/base/output.h"
#include "cli/walk/item_sink.h"
#include "records/log_item.h"

namespace kelpalog {

// --stats walked on threads: each segment writes what the tally reads of its items as records
// (StatsRecordWriter) to the segment's output, and the threads that tally (StatsOnThreads) read
// them back from the joined outputs. The walk cuts and joins the segments' outputs at any byte, so
// a record may reach them in pieces.
//
// A record: the time, the left and the right number (each 4 bytes as the machine has them), the
// direction letter, the number of the thread that owns the name (NameOwnerOf), the name's length
// in one byte and the name's bytes: the whole name in kelpalog's reading, up to the 255 bytes the
// name table tells names apart by.
inline constexpr std::size_t kStatsRecordHead = 15;
inline constexpr std::size_t kMostStatsName = 255;
inline constexpr std::size_t kMostStatsRecord = kStatsRecordHead + kMostStatsName;

// Writes each item as a record to `out`; no header, no summary. `as_plugin`: the name as the
// host's item holds it. `owners`: how many threads the names are shared out to.
class StatsRecordWriter final : public ItemSink {
 public:
  StatsRecordWriter(Output& out, bool as_plugin, std::size_t owners)
      : out_(out), as_plugin_(as_plugin), owners_(owners) {}
  void Add(const RecordView& record) override;

 private:
  Output& out_;
  bool as_plugin_;
  std::size_t owners_;
};

// A record's length, from its head.
std::size_t StatsRecordLength(const char* head);
// The owner written in the record at `record`.
std::size_t StatsRecordOwner(const char* record);
// The item's figures (its name left empty) and its name, read from the whole record at `record`.
void ReadStatsRecord(const char* record, kelpa::LogItem& item, std::string_view& name);

}  // namespace kelpalog
