// NameCounter against a std::map over the same names and figures: through many doublings of its
// table, with names of every length it keeps, and with ties broken by the names' bytes.

#include "cli/format/name_counter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "cli/base/memory_bound.h"
#include "cli/format/name_owners.h"

namespace kelpalog {
namespace {

using Ranked = std::vector<std::pair<std::string, Tally>>;

Ranked ReferenceTop(const std::map<std::string, Tally>& tallies, std::size_t count) {
  Ranked all(tallies.begin(), tallies.end());
  std::stable_sort(all.begin(), all.end(), [](const auto& a, const auto& b) {
    return a.second.Items() > b.second.Items();
  });
  all.resize(std::min(count, all.size()));
  return all;
}

kelpa::LogItem RandomItem(std::mt19937& random, const std::string& name) {
  kelpa::LogItem item{};
  item.direction = random() % 3 == 0 ? 'O' : 'I';
  item.left_number = static_cast<std::int32_t>(random());  // any sign: the sums are 64-bit
  item.right_number = static_cast<std::int32_t>(random() % 100000);
  item.time = random() % 5 == 0 ? 0 : static_cast<std::int32_t>(1767225600 + random() % 86400000);
  std::memcpy(item.name, name.data(), std::min(name.size(), kelpa::kNameCapacity));
  return item;
}

TEST(NameCounter, TalliesAsAMapDoes) {
  std::mt19937 random(7);
  NameCounter counter;
  std::map<std::string, Tally> reference;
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
    Tally one;
    one.Add(RandomItem(random, name));
    counter.Add(name, one);
    reference[name].Merge(one);
  }
  counter.Flush();
  EXPECT_EQ(counter.Distinct(), reference.size());
  for (const std::size_t top : {1, 10, 60, 400}) {
    SCOPED_TRACE(top);
    EXPECT_EQ(counter.Top(top), ReferenceTop(reference, top));
  }
  // Every tally, not only the top ones: the whole table through Top.
  EXPECT_EQ(counter.Top(reference.size() + 1), ReferenceTop(reference, reference.size()));
}

// A bounded table: many items of few names fit, however many; distinct names past the bound stop
// with the message given.
TEST(NameCounter, StopsAtItsBound) {
  constexpr std::size_t kBound = 8 << 20;  // a few blocks of names
  Tally one;
  one.Add(true, 1, 2, 3);
  NameCounter few(kBound, "full");
  for (int i = 0; i < 1000000; ++i) few.Add("name " + std::to_string(i % 1000), one);
  few.Flush();
  EXPECT_EQ(few.Distinct(), 1000u);

  NameCounter many(kBound, "full");
  try {
    for (int i = 0; i < 1000000; ++i) many.Add("name " + std::to_string(i), one);
    many.Flush();
    FAIL() << "no stop";
  } catch (const MemoryBoundStop& stop) {
    EXPECT_STREQ(stop.what(), "full");
  }
  EXPECT_GT(many.Distinct(), 10000u);  // the bound, not an early refusal
}

TEST(NameCounter, CountsNamesStillWaitingOnlyAfterFlush) {
  NameCounter counter;
  Tally one;
  one.Add(true, 1, 2, 0);
  counter.Add("b", one);
  counter.Add("a", one);
  counter.Add("b", one);
  EXPECT_EQ(counter.Distinct(), 0u);  // all three wait to be counted
  counter.Flush();
  Tally two = one;
  two.Merge(one);
  const Ranked expected = {{"b", two}, {"a", one}};
  EXPECT_EQ(counter.Top(5), expected);
}

// Spellings --name takes for one person are one correspondent, shown as most items spell it;
// the rest are summed. Names in CP866: \xF0 Ё, \x85 Е, \xA5 е, \x8B Л, \xAB л.
TEST(NameCounter, GroupsSpellingsAsNameMatchesThem) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, unsigned>> added;  // a name and its items
    std::size_t top;
    std::vector<std::pair<std::string, unsigned>> shown;
    unsigned other_count;
    unsigned other_items;
  };
  const Case kCases[] = {
      {"ё as е, and case; the most frequent spelling shown",
       {{"\xF0\xAB", 2}, {"\x85\xAB", 1}, {"\xA5\x8B", 1}, {"x", 3}},
       5,
       {{"\xF0\xAB", 4}, {"x", 3}},
       0,
       0},
      {"a tie of spellings: the first in byte order", {{"Ab", 1}, {"aB", 1}}, 5, {{"Ab", 2}}, 0, 0},
      {"a longer name is another", {{"ab", 2}, {"abc", 1}}, 5, {{"ab", 2}, {"abc", 1}}, 0, 0},
      {"the rest summed after the top",
       {{"a", 5}, {"B", 1}, {"b", 3}, {"c", 2}, {"d", 1}},
       1,
       {{"a", 5}},
       3,
       7},
      {"none shown", {{"a", 1}}, 0, {}, 1, 1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    NameCounter counter;
    for (const auto& [name, items] : c.added) {
      for (unsigned i = 0; i < items; ++i) {
        Tally one;
        one.Add(true, 1, 1, 0);
        counter.Add(name, one);
      }
    }
    counter.Flush();
    const NameCounter::Groups groups = counter.TopGroups(c.top);
    std::vector<std::pair<std::string, unsigned>> shown;
    for (const auto& [name, tally] : groups.top) {
      shown.emplace_back(name, static_cast<unsigned>(tally.Items()));
    }
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(groups.other_count, c.other_count);
    EXPECT_EQ(groups.others.Items(), c.other_items);
  }
}

// Names shared out to several owners give the groups of one table: each person's spellings (in
// case and ё) meet in one owner, and the top and the rest merge across them.
TEST(NameOwners, GroupAsOneTableDoes) {
  std::mt19937 random(5);
  const char* const kSpellings[] = {"\xF0\xAB %d", "\x85\xAB %d", "\xA5\x8B %d", "X%d", "x%d"};
  constexpr std::size_t kOwners = 4;
  NameCounter one;
  std::vector<NameCounter> owners(kOwners);
  for (int i = 0; i < 100000; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, kSpellings[random() % 5], static_cast<int>(random() % 3000));
    Tally tally;
    tally.Add(RandomItem(random, name));
    one.Add(name, tally);
    owners[NameOwnerOf(name, kOwners)].Add(name, tally);
  }
  one.Flush();
  std::vector<const NameCounter*> tables;
  for (NameCounter& owner : owners) {
    owner.Flush();
    EXPECT_GT(owner.Distinct(), 0u);
    tables.push_back(&owner);
  }
  for (const std::size_t top : {0, 1, 50, 20000}) {
    SCOPED_TRACE(top);
    const NameCounter::Groups expected = one.TopGroups(top);
    const NameCounter::Groups got = OwnersTopGroups(tables, top);
    EXPECT_EQ(got.top, expected.top);
    EXPECT_EQ(got.other_count, expected.other_count);
    EXPECT_EQ(got.others, expected.others);
  }
}

// Tables that share a budget stay within it together: names that one table alone would hold
// under it stop when four share it.
TEST(NameOwners, ShareOneBound) {
  const auto budget = std::make_shared<NameBudget>(8 << 20);
  std::vector<NameCounter> owners;
  for (int k = 0; k < 4; ++k) owners.emplace_back(budget, "full");
  Tally one;
  one.Add(true, 1, 2, 3);
  std::size_t added = 0;
  try {
    for (; added < 1000000; ++added) {
      const std::string name = "name " + std::to_string(added);
      owners[NameOwnerOf(name, owners.size())].Add(name, one);
    }
    FAIL() << "no stop";
  } catch (const MemoryBoundStop& stop) {
    EXPECT_STREQ(stop.what(), "full");
  }
  // One table of the same bound holds about 8 MiB / 90 bytes of these names; four that each
  // took the whole bound would hold four times that.
  EXPECT_GT(added, 40000u);
  EXPECT_LT(added, 120000u);
}

}  // namespace
}  // namespace kelpalog
