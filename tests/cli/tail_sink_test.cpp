// -n on items: which of a run's items come out, and when, for the counts tail takes.

#include "cli/format/tail_sink.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "cli/base/memory_bound.h"

namespace kelpalog {
namespace {

// Records the c_number of each item it is given, and checks that its record's offset and bytes
// came with it.
class Numbers final : public ItemSink {
 public:
  explicit Numbers(std::vector<int>& seen) : seen_(seen) {}
  void Add(const RecordView& record) override {
    const int number = record.item.c_number;
    EXPECT_EQ(record.offset, 100u * static_cast<unsigned>(number)) << number;
    EXPECT_EQ(record.Bytes(), "record " + std::to_string(number));
    seen_.push_back(number);
  }

 private:
  std::vector<int>& seen_;
};

// Adds the number's record as a walk does: its item and bytes are the walk's, and change once
// Add returns.
void Add(ItemSink& sink, int number) {
  static kelpa::LogItem item{};
  static std::string bytes;
  item.c_number = number;
  bytes = "record " + std::to_string(number);
  sink.Add(RecordView{item, 100u * static_cast<unsigned>(number), bytes});
  item.c_number = -1;
  bytes.assign(bytes.size(), '?');
}

struct Case {
  std::optional<std::uint64_t> last;
  std::uint64_t first_item;
  int items;
  std::vector<int> expected;
};

TEST(TailSink, PassesTheItemsTailWould) {
  const Case cases[] = {
      {3, 1, 7, {5, 6, 7}},                 // -n 3
      {3, 1, 2, {1, 2}},                    // fewer items than asked for
      {0, 1, 4, {}},                        // -n 0
      {std::nullopt, 3, 5, {3, 4, 5}},      // -n +3
      {std::nullopt, 1, 3, {1, 2, 3}},      // -n +1, all
      {std::nullopt, 9, 3, {}},             // starts past the end
      {4, 1, 1000, {997, 998, 999, 1000}},  // the ring wraps many times
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "last " << c.last.value_or(-1) << ", first "
                                      << c.first_item << ", " << c.items << " items");
    std::vector<int> seen;
    TailSink sink(std::make_unique<Numbers>(seen), c.last, c.first_item);
    for (int i = 1; i <= c.items; ++i) Add(sink, i);
    sink.Finish();
    EXPECT_EQ(seen, c.expected);
  }
}

// A followed file: the last items of its text come out once it has been read up to its writer,
// oldest first, and every later item at once.
TEST(TailSink, ReleasesTheHeldItemsWhenCaughtUp) {
  std::vector<int> seen;
  TailSink sink(std::make_unique<Numbers>(seen), 2, 1);
  for (int i = 1; i <= 5; ++i) Add(sink, i);
  EXPECT_TRUE(seen.empty());
  sink.CaughtUp();
  EXPECT_EQ(seen, (std::vector<int>{4, 5}));
  Add(sink, 6);
  EXPECT_EQ(seen, (std::vector<int>{4, 5, 6}));
  sink.CaughtUp();  // only the first one counts
  sink.Finish();
  EXPECT_EQ(seen, (std::vector<int>{4, 5, 6}));
}

// The held items stay within their room: the ring that fits passes its items, one that does not
// stops with the message given, holding nothing, and passes nothing at the end.
TEST(TailSink, StopsPastItsRoom) {
  std::vector<int> seen;
  TailSink fits(std::make_unique<Numbers>(seen), 3, 1, 3 * 200, "stop");
  for (int i = 1; i <= 1000; ++i) Add(fits, i);  // the ring wraps: its room is reused
  fits.Finish();
  EXPECT_EQ(seen, (std::vector<int>{998, 999, 1000}));

  seen.clear();
  TailSink too_small(std::make_unique<Numbers>(seen), 100, 1, 3 * 200, "stop");
  int added = 0;
  try {
    for (; added < 100; ++added) Add(too_small, added + 1);
    FAIL() << "no stop";
  } catch (const MemoryBoundStop& stop) {
    EXPECT_STREQ(stop.what(), "stop");
  }
  EXPECT_GE(added, 2);
  EXPECT_LE(added, 4);
  too_small.Finish();
  EXPECT_TRUE(seen.empty());
}

}  // namespace
}  // namespace kelpalog
