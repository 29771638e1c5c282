// --merge when one input fails part-way (a file that shrank): the items its bytes before the
// failure make whole are merged with the others, its message is noted, the others read on to
// their end, and the status is 2.

#include "cli/run/merge.h"

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/base/output.h"
#include "cli/input/memory_source.h"
#include "cli/run/log_reader.h"
#include "cli/settings/options.h"

namespace kelpalog {
namespace {

class NoteList final : public Reporter {
 public:
  void Note(std::string_view message) override { notes.emplace_back(message); }
  std::vector<std::string> notes;
};

// Hands out its bytes, then fails as a file that shrank does.
class FailingSource final : public ByteSource {
 public:
  explicit FailingSource(std::string_view bytes) : bytes_(bytes) {}
  std::size_t Read(std::span<unsigned char> into) override {
    if (done_) throw InputError("b.log: the file shrank while it was read");
    done_ = true;
    const std::size_t count = std::min(into.size(), bytes_.size());
    bytes_.copy(reinterpret_cast<char*>(into.data()), count);
    return count;
  }

 private:
  std::string_view bytes_;
  bool done_ = false;
};

// A record stamped 30/12 10:MM whose Conn.ID is `conn`.
std::string Record(int minute, int conn) {
  const std::string stamp =
      "30/12 10:" + std::string(minute < 10 ? "0" : "") + std::to_string(minute) + ":00";
  return stamp + " \xfe \x82x Conn.ID " + std::to_string(conn) + "\r\n" + stamp + " \xfe name" +
         std::to_string(conn) + ", msgs 1/2 time: 0:00:05\r\n";
}

TEST(Merge, AFailingInputStopsAndTheOthersGoOn) {
  const std::string opening = "30/12 09:00:00 \xe5 opened\r\n";
  const std::string a = opening + Record(10, 1) + Record(30, 3) + Record(50, 5);
  // The record at 10:40 is cut by the failure, so it never comes out.
  const std::string b = opening + Record(20, 2) + Record(40, 4).substr(0, 30);

  // On one thread, and with each input walked on a thread of its own.
  for (const unsigned jobs : {1u, 4u}) {
    SCOPED_TRACE(jobs);
    Options options;
    options.today = kelpa::DateParts{.year = 2026, .day = 5, .month = 1};
    options.as_plugin = true;
    options.zone = kelpa::ZoneSettings{-10800, false};
    options.format = Format::kTsv;
    options.jobs = jobs;
    StringOutput out;
    NoteList reporter;
    LogReader reader(options, Format::kTsv, out, reporter);
    std::vector<MergeInput> inputs;
    inputs.push_back(
        {"a.log", std::make_unique<MemorySource>(
                      std::span(reinterpret_cast<const unsigned char*>(a.data()), a.size()), 7)});
    inputs.push_back({"b.log", std::make_unique<FailingSource>(b)});

    EXPECT_EQ(ReadMerged(reader, inputs, out, reporter), 2);
    reader.Finish();

    // The c_number of each row: its ninth column.
    std::vector<std::string> conns;
    for (std::size_t line = out.text.find('\n'); line + 1 < out.text.size();) {
      const std::size_t end = out.text.find('\n', line + 1);
      std::string_view row = std::string_view(out.text).substr(line + 1, end - line - 1);
      for (int column = 0; column < 8; ++column) row.remove_prefix(row.find('\t') + 1);
      conns.emplace_back(row.substr(0, row.find('\t')));
      line = end;
    }
    EXPECT_EQ(conns, (std::vector<std::string>{"1", "2", "3", "5"}));
    EXPECT_EQ(reporter.notes,
              (std::vector<std::string>{"b.log: the file shrank while it was read"}));
  }
}

}  // namespace
}  // namespace kelpalog
