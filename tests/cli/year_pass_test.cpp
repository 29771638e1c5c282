// The pass over a log's stamps that gives their years, made on threads in parts or over a
// reading in pieces: whatever the parts' or pieces' length and the threads, the years, the notes
// on the stamps' order and how far the pass tells it has come must be those of the one pass.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/base/output.h"
#include "cli/input/memory_source.h"
#include "cli/run/log_reader.h"
#include "cli/time/zone_lookup.h"
#include "cli/walk/year_pass_of_reading.h"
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

// The pass over a reading of its own (a file read at its offsets, a compressed file once more),
// in pieces of any length and reads of any size: the years of the one pass over the whole text.
TEST(YearPassTest, OverAReadingInPiecesAsOnePass) {
  const std::string text = Log();
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.c_str());
  const Pass one = Of(YearPlan::Of(bytes, text.size(), [](std::size_t) {}), text);
  for (const std::size_t piece : {std::size_t{1}, std::size_t{65}, std::size_t{100}, text.size()}) {
    for (const std::size_t read : {std::size_t{1}, std::size_t{13}, SIZE_MAX}) {
      SCOPED_TRACE("pieces of " + std::to_string(piece) + ", reads of " + std::to_string(read));
      MemorySource reading(std::span(bytes, text.size()), read);
      const Pass run = Of(YearPlanOfReading(reading, piece), text);
      EXPECT_EQ(run.years, one.years);
      EXPECT_EQ(run.notes, one.notes);
      EXPECT_EQ(run.last_year, one.last_year);
    }
  }
}

// A log read in copies, as the Windows build reads a file: a reading of its own for the plan,
// then the walk over a window that moves its bytes as it goes.
class ReadTwice final : public ByteSource {
 public:
  explicit ReadTwice(std::span<const unsigned char> bytes) : bytes_(bytes), reading_(bytes, 777) {}
  std::size_t Read(std::span<unsigned char> into) override { return reading_.Read(into); }
  bool ReadsWithoutWaiting() const override { return true; }
  std::unique_ptr<ByteSource> AnotherReading() override {
    return std::make_unique<MemorySource>(bytes_, 500);
  }

 private:
  std::span<const unsigned char> bytes_;
  MemorySource reading_;
};

// Records every six hours from November of one year to January of the year after next.
std::string LogOfTwoYearEnds() {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  std::string log = "01/11 00:00:00 \xe5 opened\r\n";
  int conn = 0;
  for (int month = 11, round = 0; round < 15; ++round, month = month % 12 + 1) {
    for (int day = 1; day <= kDays[month - 1] && (round < 14 || day <= 3); ++day) {
      for (int hour = 0; hour < 24; hour += 6) {
        char stamp[32];
        std::snprintf(stamp, sizeof stamp, "%02d/%02d %02d:00:00 ", day, month, hour);
        log += std::string(stamp) + "\xFE \x82x Conn.ID " + std::to_string(++conn) + "\r\n" +
               stamp + "\xFE Petrov, msgs 1/2 time: 0:00:05\r\n";
      }
    }
  }
  return log;
}

class NoNotes final : public Reporter {
 public:
  void Note(std::string_view) override {}
};

std::string Walked(ByteSource& source, unsigned jobs) {
  Options options;
  options.today = kelpa::DateParts{.year = 2026, .day = 5, .month = 1};
  options.time_zone = LookUpZone("UTC").zone;
  options.zone_named = true;
  options.jobs = jobs;
  options.read_bytes = 4096;  // the window moves its bytes many times
  options.segment_bytes = 4096;
  options.format = Format::kJsonl;
  StringOutput out;
  NoNotes notes;
  LogReader reader(options, Format::kJsonl, out, notes);
  reader.Read("mail.log", source);
  reader.Finish();
  return out.text;
}

TEST(YearPassTest, ACopiedLogTakesTheYearsOfItsOrderAsALogReadInPlace) {
  const std::string log = LogOfTwoYearEnds();
  const std::span bytes(reinterpret_cast<const unsigned char*>(log.data()), log.size());
  for (const unsigned jobs : {1u, 3u}) {
    SCOPED_TRACE("jobs " + std::to_string(jobs));
    MemorySource in_place(bytes, SIZE_MAX, true);
    const std::string expected = Walked(in_place, jobs);
    ASSERT_NE(expected.find("\"time\":\"2024-11-01T00:00:00"), std::string::npos);
    ASSERT_NE(expected.find("\"time\":\"2026-01-03T18:00:00"), std::string::npos);
    ReadTwice copied(bytes);
    EXPECT_EQ(Walked(copied, jobs), expected);
    // Read only once, each stamp takes its year by itself: November of 2024 is not told apart.
    MemorySource once(bytes, 777);
    EXPECT_EQ(Walked(once, jobs).find("\"time\":\"2024-11-01T00:00:00"), std::string::npos);
  }
}

}  // namespace
}  // namespace kelpalog
