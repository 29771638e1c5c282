#include "cli/format/stats_records.h"

#include <algorithm>
#include <cstring>

#include "cli/base/item_fields.h"
#include "cli/base/record_fields.h"

namespace kelpalog {
namespace {

constexpr std::size_t kTimeAt = 0;
constexpr std::size_t kLeftAt = 4;
constexpr std::size_t kRightAt = 8;
constexpr std::size_t kDirectionAt = 12;
constexpr std::size_t kNameLengthAt = 13;
static_assert(kNameLengthAt + 1 == kStatsRecordHead);
static_assert(kelpa::kNameCapacity <= kMostStatsName && kMostStatsName <= 255);

}  // namespace

void StatsRecordWriter::Add(const RecordView& record) {
  const kelpa::LogItem& item = record.item;
  const std::string_view name =
      (as_plugin_ ? NameBytes(item) : WholeName(record)).substr(0, kMostStatsName);
  char packed[kMostStatsRecord];
  std::memcpy(packed + kTimeAt, &item.time, 4);
  std::memcpy(packed + kLeftAt, &item.left_number, 4);
  std::memcpy(packed + kRightAt, &item.right_number, 4);
  packed[kDirectionAt] = item.direction;
  packed[kNameLengthAt] = static_cast<char>(name.size());
  // A copy of fixed length is a few vector moves; one of the name's own length measured far slower.
  if (name.data() == item.name) {
    std::memcpy(packed + kStatsRecordHead, item.name, kelpa::kNameCapacity);
  } else {
    std::memcpy(packed + kStatsRecordHead, name.data(), name.size());
  }
  out_.Write(std::string_view(packed, kStatsRecordHead + name.size()));
}

std::size_t StatsRecordReader::RecordLength(const char* head) {
  return kStatsRecordHead + static_cast<unsigned char>(head[kNameLengthAt]);
}

void StatsRecordReader::Hand(const char* record, std::size_t room) {
  std::memcpy(&item_.time, record + kTimeAt, 4);
  std::memcpy(&item_.left_number, record + kLeftAt, 4);
  std::memcpy(&item_.right_number, record + kRightAt, 4);
  item_.direction = record[kDirectionAt];
  const std::size_t name_length = static_cast<unsigned char>(record[kNameLengthAt]);
  // The item holds what the host's would of the name, the view the whole name.
  const std::size_t copied = std::min(name_length, kelpa::kNameCapacity);
  if (room >= kStatsRecordHead + kelpa::kNameCapacity) {
    std::memcpy(item_.name, record + kStatsRecordHead, kelpa::kNameCapacity);  // as in Add
  } else {
    std::memcpy(item_.name, record + kStatsRecordHead, copied);
  }
  item_.name[copied] = '\0';
  sink_.Add(RecordView{item_, 0, TalliedName{{record + kStatsRecordHead, name_length}}});
}

void StatsRecordReader::Write(std::string_view bytes) {
  const char* at = bytes.data();
  const char* const end = at + bytes.size();
  // A record begun in an earlier write: its head first, then the rest of it.
  while (held_ != 0) {
    if (at == end) return;
    const std::size_t wanted = held_ < kStatsRecordHead ? kStatsRecordHead : RecordLength(partial_);
    const std::size_t taken = std::min(wanted - held_, static_cast<std::size_t>(end - at));
    std::memcpy(partial_ + held_, at, taken);
    held_ += taken;
    at += taken;
    if (held_ >= kStatsRecordHead && held_ == RecordLength(partial_)) {
      Hand(partial_, sizeof partial_);
      held_ = 0;
    }
  }
  // Whole records straight from the bytes written.
  for (;;) {
    const auto left = static_cast<std::size_t>(end - at);
    if (left < kStatsRecordHead || left < RecordLength(at)) break;
    Hand(at, left);
    at += RecordLength(at);
  }
  held_ = static_cast<std::size_t>(end - at);
  if (held_ != 0) std::memcpy(partial_, at, held_);
}

}  // namespace kelpalog
