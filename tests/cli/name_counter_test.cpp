// NameCounter against a std::map over the same names: through many doublings of its table, with
// names of every length it keeps, and with ties broken by the names' bytes.

#include "cli/format/name_counter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "cli/format/name_count_thread.h"

namespace kelpalog {
namespace {

std::vector<std::pair<std::string, std::uint64_t>> ReferenceTop(
    const std::map<std::string, std::uint64_t>& counts, std::size_t count) {
  std::vector<std::pair<std::string, std::uint64_t>> all(counts.begin(), counts.end());
  std::stable_sort(all.begin(), all.end(),
                   [](const auto& a, const auto& b) { return a.second > b.second; });
  all.resize(std::min(count, all.size()));
  return all;
}

TEST(NameCounter, CountsAsAMapDoes) {
  std::mt19937 random(7);
  NameCounter counter;
  std::map<std::string, std::uint64_t> reference;
  // Many distinct names (the table doubles many times) among a few frequent ones, lengths 0 to
  // 255 with bytes of every value, NUL included.
  for (int i = 0; i < 100000; ++i) {
    std::string name;
    if (random() % 4 == 0) {
      name = "frequent " + std::to_string(random() % 50);
    } else {
      name.resize(random() % 256);
      for (char& byte : name)
        byte = static_cast<char>(random() % 7 == 0 ? random() : 'a' + random() % 3);
    }
    counter.Add(name);
    ++reference[name];
  }
  counter.Flush();
  EXPECT_EQ(counter.Distinct(), reference.size());
  for (const std::size_t top : {1, 10, 60, 400}) {
    SCOPED_TRACE(top);
    EXPECT_EQ(counter.Top(top), ReferenceTop(reference, top));
  }
  // Every count, not only the top ones: the whole table through Top.
  EXPECT_EQ(counter.Top(reference.size() + 1), ReferenceTop(reference, reference.size()));
}

TEST(NameCountThread, CountsAsTheCounterDoesOverManyBatches) {
  std::mt19937 random(11);
  NameCounter direct;
  NameCountThread beside;
  for (int i = 0; i < 200000; ++i) {  // some 30 batches
    const std::string name =
        "name " + std::to_string(random() % 5000) + std::string(random() % 40, 'x');
    direct.Add(name);
    beside.Add(name);
  }
  direct.Flush();
  const NameCounter& counted = beside.Finish();
  EXPECT_EQ(counted.Distinct(), direct.Distinct());
  EXPECT_EQ(counted.Top(100), direct.Top(100));
}

TEST(NameCounter, CountsNamesStillWaitingOnlyAfterFlush) {
  NameCounter counter;
  counter.Add("b");
  counter.Add("a");
  counter.Add("b");
  EXPECT_EQ(counter.Distinct(), 0u);  // all three wait to be counted
  counter.Flush();
  const std::vector<std::pair<std::string, std::uint64_t>> expected = {{"b", 2}, {"a", 1}};
  EXPECT_EQ(counter.Top(5), expected);
}

}  // namespace
}  // namespace kelpalog
