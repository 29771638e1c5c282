// The records --stats carries items in through the outputs of segments walked on threads: read
// back from the bytes cut into pieces of every size, they give every item as it was written, each
// as soon as its last byte has come.

#include "cli/format/stats_records.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "cli/base/item_fields.h"

namespace kelpalog {
namespace {

// What the tally reads of an item.
struct Read {
  std::int32_t time;
  std::int32_t left;
  std::int32_t right;
  char direction;
  std::string name;
  bool operator==(const Read&) const = default;
};

Read ReadOf(const kelpa::LogItem& item) {
  return {item.time, item.left_number, item.right_number, item.direction,
          std::string(NameBytes(item))};
}

class RecordingSink final : public ItemSink {
 public:
  void Add(const RecordView& record) override { items.push_back(ReadOf(record.item)); }
  std::vector<Read> items;
};

kelpa::LogItem Item(std::int32_t time, std::int32_t left, std::int32_t right, char direction,
                    const std::string& name) {
  kelpa::LogItem item{};
  item.time = time;
  item.left_number = left;
  item.right_number = right;
  item.direction = direction;
  std::memcpy(item.name, name.data(), name.size());
  return item;
}

TEST(StatsRecordsTest, ReadBackFromPiecesOfEverySize) {
  // Names empty, of one byte and of the most an item holds, CP866 bytes, a head alone; numbers
  // of either sign and at their ends; items without a time.
  const std::vector<kelpa::LogItem> items = {
      Item(1766912400, 3, 142, 'I', "Ivanov"),
      Item(0, 0, 0, 'O', ""),
      Item(-1, -2147483647 - 1, 2147483647, 'I', std::string(kelpa::kNameCapacity, '\xFE')),
      Item(1766912401, -7, 9, 'O', "\x88\xA2\xA0\xAD\xAE\xA2"),
      Item(1766912402, 1, 1, 'I', "x"),
      Item(0, 5, 6, 'O', ""),
      Item(2147483647, 0, 0, 'O', std::string(98, 'n')),
  };
  StringOutput bytes;
  StatsRecordWriter writer(bytes, false);
  std::vector<std::size_t> ends;  // where each record ends in the bytes
  std::vector<Read> expected;
  for (const kelpa::LogItem& item : items) {
    writer.Add(RecordView{item, 0});
    ends.push_back(bytes.text.size());
    expected.push_back(ReadOf(item));
  }

  for (std::size_t piece = 1; piece <= bytes.text.size(); ++piece) {
    SCOPED_TRACE("pieces of " + std::to_string(piece) + " bytes");
    RecordingSink sink;
    StatsRecordReader reader(sink);
    for (std::size_t at = 0; at < bytes.text.size(); at += piece) {
      reader.Write(std::string_view(bytes.text).substr(at, piece));
      reader.Write({});
      const std::size_t written = std::min(at + piece, bytes.text.size());
      const auto whole = static_cast<std::size_t>(
          std::upper_bound(ends.begin(), ends.end(), written) - ends.begin());
      ASSERT_EQ(sink.items.size(), whole) << "after " << written << " bytes";
    }
    EXPECT_EQ(sink.items, expected);
  }
}

}  // namespace
}  // namespace kelpalog
