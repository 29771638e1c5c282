// The records an input's walk hands out: each one's offset in the input and its bytes, from its
// first separator to the end of its name line, whatever the reads the input comes in and however
// the window grows: a record whose end has not come yet is never handed out half.

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "cli/base/output.h"
#include "cli/input/memory_source.h"
#include "cli/run/log_reader.h"
#include "cli/walk/input_walk.h"

namespace kelpalog {
namespace {

class NoNotes final : public Reporter {
 public:
  void Note(std::string_view) override {}
};

struct Seen {
  std::uint64_t offset;
  std::string bytes;
  bool operator==(const Seen&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Seen& seen) {
  return out << seen.offset << ": '" << seen.bytes << "'";
}

// Every record the walk of `source` hands out, in small windows.
std::vector<Seen> Walk(ByteSource& source) {
  Options options;
  options.today = kelpa::DateParts{.year = 2026, .day = 5, .month = 1};
  options.as_plugin = true;
  options.zone = kelpa::ZoneSettings{-10800, false};
  options.jobs = 1;
  options.read_bytes = 64;
  StringOutput out;
  NoNotes notes;
  LogReader reader(options, Format::kTsv, out, notes);
  const WalkSettings settings = reader.Settings();
  InputWalk walk("input", source, settings, notes);
  std::vector<Seen> seen;
  while (const RecordView* record = walk.Next()) {
    seen.push_back({record->offset, std::string(record->Bytes())});
  }
  return seen;
}

// The input read `max_read` bytes at a time, or lent whole.
std::vector<Seen> Walk(const std::string& input, std::size_t max_read, bool lent) {
  MemorySource source(std::span(reinterpret_cast<const unsigned char*>(input.data()), input.size()),
                      max_read, lent);
  return Walk(source);
}

// A followed file that is rotated: its old text, then a new one from the start, a read at a
// time.
class RotatedFile final : public ByteSource {
 public:
  RotatedFile(std::string old_text, std::string new_text, std::size_t max_read)
      : texts_{std::move(old_text), std::move(new_text)}, max_read_(max_read) {}
  std::size_t Read(std::span<unsigned char> into) override {
    if (at_ == texts_[text_].size() && text_ == 0) {
      text_ = 1;
      at_ = 0;
      why_ = Pause::kRestart;
      return 0;
    }
    why_ = Pause::kEnd;
    const std::size_t count = std::min({into.size(), max_read_, texts_[text_].size() - at_});
    texts_[text_].copy(reinterpret_cast<char*>(into.data()), count, at_);
    at_ += count;
    return count;
  }
  Pause WhyNoBytes() const override { return why_; }

 private:
  std::string texts_[2];
  std::size_t text_ = 0;
  std::size_t at_ = 0;
  std::size_t max_read_;
  Pause why_ = Pause::kEnd;
};

// A record's two lines after their stamps, with the line break given.
std::string Record(int conn, const std::string& name, const std::string& line_break = "\r\n") {
  return "28/12 09:00:00 \xFE \x82x Conn.ID " + std::to_string(conn) + line_break +
         "28/12 09:00:01 \xFE " + name + ", msgs 1/2 time: 0:00:05" + line_break;
}

// What the walk must hand out for the record that starts with `first_line` in `input`, whose
// bytes run `length` bytes from its separator.
Seen Expected(const std::string& input, const std::string& first_line, std::size_t length) {
  const std::size_t offset = input.rfind('\xFE', input.find(first_line));
  return {offset, input.substr(offset, length)};
}

// The bytes of a record written by Record(), without its last line break.
std::size_t Length(int conn, const std::string& name, const std::string& line_break = "\r\n") {
  return Record(conn, name, line_break).size() - 15 - line_break.size();
}

TEST(RecordViewTest, OffsetsAndBytesWhateverTheReads) {
  const std::string opening = "28/12 08:59:00 opened\r\n";
  const std::string long_line(5000, 'z');
  struct Case {
    const char* what;
    std::string input;
    std::vector<Seen> expected;
  };
  std::vector<Case> cases;
  {
    const std::string input = opening + Record(100, "Ivanov") + Record(101, "Petrov");
    cases.push_back({"two records, CR LF",
                     input,
                     {Expected(input, "Conn.ID 100", Length(100, "Ivanov")),
                      Expected(input, "Conn.ID 101", Length(101, "Petrov"))}});
  }
  {
    const std::string input = opening + Record(100, "Ivanov", "\n") + Record(101, "Petrov", "\n");
    cases.push_back({"line feeds alone",
                     input,
                     {Expected(input, "Conn.ID 100", Length(100, "Ivanov", "\n")),
                      Expected(input, "Conn.ID 101", Length(101, "Petrov", "\n"))}});
  }
  {
    // The last name line ends with the input, and the one before at a NUL: their bytes end there.
    std::string first = Record(100, "Ivanov");
    first.replace(first.size() - 2, 2, std::string(3, '\0'));
    std::string last = Record(101, "Petrov");
    last.resize(last.size() - 2);
    const std::string input = opening + first + opening + last;
    cases.push_back({"a name line cut by a NUL run, and one by the input's end",
                     input,
                     {Expected(input, "Conn.ID 100", Length(100, "Ivanov")),
                      Expected(input, "Conn.ID 101", Length(101, "Petrov"))}});
  }
  {
    // A line that runs on past the longest the bytes may take is cut there.
    const std::string input =
        opening + Record(100, "Ivanov", "\r\n").substr(0, Record(100, "Ivanov").size() - 2) +
        long_line + "\r\n" + Record(101, "Petrov");
    const std::size_t slash = input.find("1/2") + 1;
    const std::size_t first = input.rfind('\xFE', input.find("Conn.ID 100"));
    cases.push_back({"a name line longer than a record's bytes may be",
                     input,
                     {{first, input.substr(first, slash + kMostLineAfterNumbers - first)},
                      Expected(input, "Conn.ID 101", Length(101, "Petrov"))}});
  }
  {
    // GetItem takes the byte after the last call's position as a record's first separator when
    // a direction letter stands two bytes on: its offset is that byte's. Here the call's position
    // is the '2' after the first record's '/'.
    const std::string input = opening + "28/12 09:00:00 \xFE \x82x Conn.ID 100\r\n" +
                              "28/12 09:00:01 \xFE Ivanov, msgs 1/20 \x82 Conn.ID 7\r\n" +
                              "28/12 09:00:02 \xFE Sidorov, msgs 3/4 time: 0:00:06\r\n";
    const std::size_t quirk = input.find("0 \x82 Conn");
    cases.push_back(
        {"a record whose first separator is no separator",
         input,
         {Expected(input, "Conn.ID 100", input.find(" Conn.ID 7") + 10 - input.find("\xFE")),
          {quirk, input.substr(quirk, input.find("0:00:06") + 7 - quirk)}}});
  }
  for (const Case& c : cases) {
    for (const std::size_t max_read : {SIZE_MAX, std::size_t{1}, std::size_t{3}, std::size_t{17}}) {
      for (const bool lent : {false, true}) {
        if (lent && max_read != SIZE_MAX) continue;  // a lent input comes whole
        SCOPED_TRACE(std::string(c.what) + ", reads of " + std::to_string(max_read) +
                     (lent ? ", lent" : ""));
        EXPECT_EQ(Walk(c.input, max_read, lent), c.expected);
      }
    }
  }
}

// A record whose name line has not ended when its file is rotated is taken as the old text
// ends: its offset is in the old file, and the new file's records count from the new start.
TEST(RecordViewTest, OffsetsInTheFileOfARotatedLog) {
  const std::string opening = "28/12 08:59:00 opened\r\n";
  std::string old_text = opening + Record(100, "Ivanov") + Record(101, "Petrov");
  old_text.resize(old_text.size() - 2);  // the last name line still being written
  const std::string new_text = opening + Record(200, "Sidorov");
  const std::vector<Seen> expected = {Expected(old_text, "Conn.ID 100", Length(100, "Ivanov")),
                                      Expected(old_text, "Conn.ID 101", Length(101, "Petrov")),
                                      Expected(new_text, "Conn.ID 200", Length(200, "Sidorov"))};
  for (const std::size_t max_read : {SIZE_MAX, std::size_t{1}, std::size_t{7}}) {
    SCOPED_TRACE("reads of " + std::to_string(max_read));
    RotatedFile file(old_text, new_text, max_read);
    EXPECT_EQ(Walk(file), expected);
  }
}

}  // namespace
}  // namespace kelpalog
