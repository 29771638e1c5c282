// Notes on skipped NUL runs: the first few in full, the rest in one line at the input's end.

#include "cli/walk/nul_run_notes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kelpalog {
namespace {

// NoteList keeps the messages that NulRunNotes sends through its Reporter, in order, so that the
// tests can compare them word for word. Skipped is called once for each run, at rising offsets,
// and Summarise after the last one. The two number writers are tested on their own.
class NoteList final : public Reporter {
 public:
  void Note(std::string_view message) override { notes.emplace_back(message); }
  std::vector<std::string> notes;
};

TEST(NulRunNotes, SumsUpTheRunsAfterTheFirstFew) {
  NoteList reporter;
  const std::string name = "a.bin";
  NulRunNotes notes(name, reporter);
  notes.Skipped(0, 1);
  // With the run at offset 0 this makes 10,224 runs. Five are noted in full, which leaves 10,219 ×
  // 120 = 1,226,280 bytes for the closing line, written as 1.2 MB.
  for (std::uint64_t run = 1; run < 10224; ++run) notes.Skipped(run * 1000, 120);
  notes.Summarise();
  ASSERT_EQ(reporter.notes.size(), NulRunNotes::kRunsNoted + 1);
  EXPECT_EQ(reporter.notes[0], "a.bin: skipped 1 NUL byte at offset 0");
  EXPECT_EQ(reporter.notes[1], "a.bin: skipped 120 NUL bytes at offsets 1000 to 1119");
  EXPECT_EQ(reporter.notes.back(), "a.bin: and 10,219 more runs of NUL bytes, 1.2 MB in all");
  notes.Summarise();  // nothing new: nothing more to say
  EXPECT_EQ(reporter.notes.size(), NulRunNotes::kRunsNoted + 1);
}

// Exactly kRunsNoted runs leave nothing over, so Summarise must add no line here.
TEST(NulRunNotes, SaysNothingMoreForAFewRuns) {
  NoteList reporter;
  const std::string name = "a.log";
  NulRunNotes notes(name, reporter);
  for (std::uint64_t run = 0; run < NulRunNotes::kRunsNoted; ++run) notes.Skipped(run * 10, 2);
  notes.Summarise();
  EXPECT_EQ(reporter.notes.size(), NulRunNotes::kRunsNoted);
}

TEST(NulRunNotes, WritesCountsAsPeopleReadThem) {
  struct Case {
    std::uint64_t value;
    const char* thousands;
    const char* size;
  };
  // Units step by 1000, with one decimal from kB upwards.
  const Case cases[] = {
      {0, "0", "0 bytes"},
      {1, "1", "1 byte"},
      {999, "999", "999 bytes"},
      {1000, "1,000", "1.0 kB"},
      {999949, "999,949", "999.9 kB"},
      {999950, "999,950", "1.0 MB"},  // rounded up into the next unit, not "1000.0 kB"
      {1234567, "1,234,567", "1.2 MB"},
      {18446744073709551615ull, "18,446,744,073,709,551,615", "18.4 EB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(WithThousands(c.value), c.thousands);
    EXPECT_EQ(ByteSize(c.value), c.size);
  }
}

}  // namespace
}  // namespace kelpalog
