// The pass over a log's stamps that gives their years, made on threads in parts: whatever the
// parts' length and the threads, the years, the notes on the stamps' order and how far the pass
// tells it has come must be those of the one pass.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/time/zone_lookup.h"
#include "cli/walk/year_pass_on_threads.h"

namespace kelpalog {
namespace {

// Stamp lines through two years' ends, a clock set back by two hours and a second one, lines
// that are no stamps, and a last line too short to read.
std::string Log() {
  std::string text = "first line, passed over\r\n";
  for (const char* stamp :
       {"28/11 10:00:00", "30/12 23:59:59", "02/01 00:00:01", "02/01 03:00:00", "02/01 01:00:00",
        "15/06 12:00:00", "15/06 09:00:00", "31/12 23:00:00", "01/01 00:30:00", "05/01 08:00:00"}) {
    text += std::string(stamp) + " \xFE some text\r\nnot a stamp\r\n\r\n";
  }
  return text + "06/01 09";
}

struct Pass {
  std::vector<int> years;  // at every offset of the text
  std::string notes;
  int last_year;
  std::vector<std::size_t> passed;
};

Pass Of(const YearPlan& made, const std::string& text) {
  YearPlan plan = made;
  const std::shared_ptr<const TimeZone> utc = LookUpZone("UTC").zone;
  const TimeZone& zone = *utc;
  plan.Settle(zone, 1767225600 + 400 * 86400, 0);  // 2027-02-05
  Pass pass{{}, plan.Notes("log", zone, 1767225600 + 400 * 86400, "now"), plan.LastYear(), {}};
  for (std::size_t at = 0; at < text.size(); ++at) pass.years.push_back(plan.YearAt(at));
  return pass;
}

TEST(YearPassTest, OnThreadsInPartsAsOnePass) {
  const std::string text = Log();
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.c_str());
  std::vector<std::size_t> passed;
  const auto tell = [&](std::size_t to) { passed.push_back(to); };
  const Pass one = Of(YearPlan::Of(bytes, text.size(), tell), text);
  ASSERT_NE(one.notes.find("set back by 2 hours"), std::string::npos);
  ASSERT_EQ(one.years.front(), one.last_year - 2);
  for (const unsigned threads : {1u, 2u, 4u}) {
    for (const std::size_t part :
         {std::size_t{1}, std::size_t{7}, std::size_t{40}, text.size() - 1, text.size() + 100}) {
      SCOPED_TRACE(std::to_string(threads) + " threads, parts of " + std::to_string(part));
      passed.clear();
      const Pass run = Of(YearPlanOnThreads(bytes, text.size(), threads, part, tell), text);
      EXPECT_EQ(run.years, one.years);
      EXPECT_EQ(run.notes, one.notes);
      EXPECT_EQ(run.last_year, one.last_year);
      // Told in order, up to the whole text.
      ASSERT_FALSE(passed.empty());
      EXPECT_TRUE(std::is_sorted(passed.begin(), passed.end()));
      EXPECT_EQ(passed.back(), text.size());
    }
  }
  // A `passed` that throws ends the pass: the threads, waiting for parts to be joined, stop.
  EXPECT_THROW(YearPlanOnThreads(bytes, text.size(), 3, 1,
                                 [](std::size_t to) {
                                   if (to > 10) throw std::runtime_error("stopped");
                                 }),
               std::runtime_error);
  // An empty text: no stamps, nothing to wait for.
  passed.clear();
  EXPECT_FALSE(YearPlanOnThreads(bytes, 0, 3, 8, tell).HasStamps());
}

}  // namespace
}  // namespace kelpalog
