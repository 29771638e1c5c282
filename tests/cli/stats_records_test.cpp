// The records --stats carries items in through the outputs of segments walked on threads: read
// back by the tallying threads from the bytes cut into pieces of every size, beside items added
// directly, they give the tables of the items tallied on one thread.

#include "cli/format/stats_records.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "cli/base/item_fields.h"
#include "cli/format/stats_on_threads.h"
#include "cli/format/stats_tables.h"

namespace kelpalog {
namespace {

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

void Put(std::ostringstream& out, const Tally& tally) {
  out << tally.in << ' ' << tally.out << ' ' << tally.left_sum << ' ' << tally.right_sum << ' '
      << tally.first << ' ' << tally.last << '\n';
}

void Put(std::ostringstream& out, const std::vector<StatsRow>& rows) {
  for (const StatsRow& row : rows) {
    out << row.key << ' ' << row.day << ": ";
    Put(out, row.tally);
    Put(out, row.incoming);
  }
}

std::string Text(const StatsTables& tables) {
  std::ostringstream out;
  Put(out, tables.all);
  for (const auto* rows : {&tables.directions, &tables.days, &tables.months, &tables.busiest_days,
                           &tables.correspondents}) {
    Put(out, *rows);
  }
  out << tables.other_correspondents << ' ';
  Put(out, tables.others);
  for (const auto& hours : tables.hours) {
    for (const std::uint64_t count : hours) out << count << ' ';
  }
  return out.str();
}

TEST(StatsRecordsTest, TalliedOnThreadsFromPiecesOfEverySize) {
  // Names empty, of one byte and of the most an item holds, CP866 bytes and one person's
  // spellings; numbers of either sign and at their ends; items without a time.
  const std::vector<kelpa::LogItem> items = {
      Item(1766912400, 3, 142, 'I', "Ivanov"),
      Item(0, 0, 0, 'O', ""),
      Item(-1, -2147483647 - 1, 2147483647, 'I', std::string(kelpa::kNameCapacity, '\xFE')),
      Item(1766912401, -7, 9, 'O', "\x88\xA2\xA0\xAD\xAE\xA2"),
      Item(1766912402, 1, 1, 'I', "x"),
      Item(1766999402, 1, 1, 'I', "\xF0\xAB"),
      Item(1767999402, 4, 1, 'O', "\x85\xAB"),
      Item(1766999402, 1, 1, 'I', "\xF0\xAB"),
      Item(0, 5, 6, 'O', ""),
      Item(2147483647, 0, 0, 'O', std::string(98, 'n')),
  };
  constexpr std::size_t kTop = 3;
  for (const std::size_t owners : {1, 3}) {
    StringOutput bytes;
    StatsRecordWriter writer(bytes, false, owners);
    for (const kelpa::LogItem& item : items) writer.Add(RecordView{item, 0});

    for (std::size_t piece = 1; piece <= bytes.text.size(); ++piece) {
      SCOPED_TRACE(std::to_string(owners) + " owners, pieces of " + std::to_string(piece) +
                   " bytes");
      StatsOnThreads on_threads(owners, nullptr, SIZE_MAX, "full", false);
      for (std::size_t at = 0; at < bytes.text.size(); at += piece) {
        on_threads.Write(std::string_view(bytes.text).substr(at, piece));
        on_threads.Write({});
      }
      // And once more each, added directly.
      for (const kelpa::LogItem& item : items) on_threads.Add(RecordView{item, 0});
      StatsCollector twice(nullptr);
      for (int round = 0; round < 2; ++round) {
        for (const kelpa::LogItem& item : items) twice.Add(item, NameBytes(item));
      }
      EXPECT_EQ(Text(on_threads.Finish(kTop)), Text(twice.Finish(kTop)));
    }
  }
}

// Past a chunk's size, records cut at a chunk's end go on in the next.
TEST(StatsRecordsTest, TalliedOnThreadsOverManyChunks) {
  StringOutput bytes;
  StatsRecordWriter writer(bytes, false, 4);
  StatsCollector one(nullptr);
  for (int i = 0; i < 60000; ++i) {
    const kelpa::LogItem item = Item(1766912400 + i, i % 7, i, i % 3 == 0 ? 'O' : 'I',
                                     "name " + std::to_string(i % 9000) + std::string(i % 50, 'x'));
    writer.Add(RecordView{item, 0});
    one.Add(item, NameBytes(item));
  }
  const std::string expected = Text(one.Finish(20));
  for (const std::size_t piece : {7, 4093, 65537, 1 << 20}) {
    SCOPED_TRACE(piece);
    StatsOnThreads on_threads(4, nullptr, SIZE_MAX, "full", false);
    for (std::size_t at = 0; at < bytes.text.size(); at += piece) {
      on_threads.Write(std::string_view(bytes.text).substr(at, piece));
    }
    EXPECT_EQ(Text(on_threads.Finish(20)), expected);
  }
}

}  // namespace
}  // namespace kelpalog
