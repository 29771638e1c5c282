#pragma once

#include <cstddef>
#include <cstdint>

#include "cli/base/output.h"
#include "cli/walk/item_sink.h"
#include "records/log_item.h"

namespace kelpalog {

// --stats walked on threads: each segment writes what the tally reads of its items as records
// (StatsRecordWriter) to the segment's output, and the thread that writes the run's output reads
// them back into the run's stats sink (StatsRecordReader), in the items' order. The walk cuts and
// joins the segments' outputs at any byte, so a record may reach the reader in pieces.
//
// A record: the time, the left and the right number (each 4 bytes as the machine has them), the
// direction letter, the name's length in one byte and the name's bytes: the whole name in
// kelpalog's reading, up to the 255 bytes the name table tells names apart by.
inline constexpr std::size_t kStatsRecordHead = 14;
inline constexpr std::size_t kMostStatsName = 255;
inline constexpr std::size_t kMostStatsRecord = kStatsRecordHead + kMostStatsName;

// Writes each item as a record to `out`; no header, no summary. `as_plugin`: the name as the
// host's item holds it.
class StatsRecordWriter final : public ItemSink {
 public:
  StatsRecordWriter(Output& out, bool as_plugin) : out_(out), as_plugin_(as_plugin) {}
  void Add(const RecordView& record) override;

 private:
  Output& out_;
  bool as_plugin_;
};

// An output that reads records back and hands each item to `sink` as soon as its last byte is
// written, so that the items written to it and those added to the sink directly keep their order.
// The view it hands holds the item and its whole name, offset 0 and no bytes: the tally reads
// nothing else.
class StatsRecordReader final : public Output {
 public:
  explicit StatsRecordReader(ItemSink& sink) : sink_(sink) {}
  void Write(std::string_view bytes) override;

 private:
  // The length of the record whose head starts at `head`, which holds at least its head.
  static std::size_t RecordLength(const char* head);
  // Hands the item of the record at `record`, which has `room` bytes from there on.
  void Hand(const char* record, std::size_t room);

  ItemSink& sink_;
  kelpa::LogItem item_{};
  char partial_[kMostStatsRecord] = {};  // the bytes of a record begun in an earlier write
  std::size_t held_ = 0;
};

}  // namespace kelpalog
