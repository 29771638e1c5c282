/*
 * Packs what the tally needs of an item into a compact record and reads it back. The writer puts
 * the name's owner into the head, so a reader can pass over another owner's record by its head
 * alone. Numbers keep the machine's byte order, so both sides must run on the same kind of
 * machine.
 */
#include "cli/format/stats_records.h"

#include <algorithm>
#include <cstring>

#include "cli/base/item_fields.h"
#include "cli/base/record_fields.h"
#include "cli/format/name_owners.h"

namespace kelpalog {
namespace {

constexpr std::size_t kTimeAt = 0;
constexpr std::size_t kLeftAt = 4;
constexpr std::size_t kRightAt = 8;
constexpr std::size_t kDirectionAt = 12;
constexpr std::size_t kOwnerAt = 13;
constexpr std::size_t kNameLengthAt = 14;
static_assert(kNameLengthAt + 1 == kStatsRecordHead);
// One byte holds the length, hence at most 255; the item's name field must fit too, as Add may
// copy all of it.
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
  packed[kOwnerAt] = static_cast<char>(NameOwnerOf(name, owners_));
  packed[kNameLengthAt] = static_cast<char>(name.size());
  // A copy of fixed length is a few vector moves; one of the name's own length measured far slower.
  if (name.data() == item.name) {
    // This may copy bytes past the name's end, but the Write below passes on only name.size() of
    // them.
    std::memcpy(packed + kStatsRecordHead, item.name, kelpa::kNameCapacity);
  } else {
    std::memcpy(packed + kStatsRecordHead, name.data(), name.size());
  }
  out_.Write(std::string_view(packed, kStatsRecordHead + name.size()));
}

std::size_t StatsRecordLength(const char* head) {
  // Read as unsigned: a length of 200 in a signed char would be -56.
  return kStatsRecordHead + static_cast<unsigned char>(head[kNameLengthAt]);
}

std::size_t StatsRecordOwner(const char* record) {
  return static_cast<unsigned char>(record[kOwnerAt]);
}

void ReadStatsRecord(const char* record, kelpa::LogItem& item, std::string_view& name) {
  std::memcpy(&item.time, record + kTimeAt, 4);
  std::memcpy(&item.left_number, record + kLeftAt, 4);
  std::memcpy(&item.right_number, record + kRightAt, 4);
  item.direction = record[kDirectionAt];
  // The view points into the record, so it lasts only as long as the record's bytes.
  name = {record + kStatsRecordHead, static_cast<unsigned char>(record[kNameLengthAt])};
}

}  // namespace kelpalog
