// kelpalog reads an input a window at a time and walks a long text on several threads, each from
// the start of a segment, splicing their outputs: whatever the input, where its reads end, the
// segment size, the overlap and the options, and whether its bytes are copied in or lent in place
// as a mapped file's are, the bytes written, the notes and the exit status must be those of one
// walk of the whole input on one thread.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "cli/base/output.h"
#include "cli/filter/record_grep.h"
#include "cli/program/option_parser.h"
#include "cli/run/log_reader.h"
#include "cli/settings/options.h"
#include "cli/time/zone_lookup.h"

namespace kelpalog {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

class RecordingReporter final : public Reporter {
 public:
  void Note(std::string_view message) override { notes.emplace_back(message); }
  void Progress(std::string_view, std::uint64_t done, std::uint64_t total) override {
    EXPECT_LE(last_done, done) << "progress went back";
    EXPECT_LE(done, total);
    last_done = done;
  }
  void ProgressDone() override { last_done = 0; }

  std::vector<std::string> notes;
  std::uint64_t last_done = 0;
};

struct RunResult {
  int status;
  std::string out;
  std::vector<std::string> notes;
};

RunResult RunOn(const std::string& input, const Options& options, std::size_t max_read = SIZE_MAX,
                bool lent = false) {
  std::string bytes = input;
  bytes.push_back('\0');
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  StringOutput out;
  RecordingReporter reporter;
  const int status =
      RunPipeline(options, std::span(data, bytes.size()), out, reporter, max_read, lent);
  return {status, std::move(out.text), std::move(reporter.notes)};
}

Options BaseOptions() {
  Options options;
  options.today = kelpa::DateParts{.year = 2026, .day = 5, .month = 1};
  options.as_plugin = true;
  options.zone = kelpa::ZoneSettings{-10800, false};
  options.jobs = 1;
  return options;
}

// Two lines of a record as the mail program writes them; `name` is written as given.
std::string Record(int second, bool incoming, const std::string& name) {
  const std::string stamp =
      "28/12 09:00:" + std::string(second < 10 ? "0" : "") + std::to_string(second) + " ";
  return stamp + "\xFE " + (incoming ? "\x82" : "\x88") + "xx Conn.ID " +
         std::to_string(100 + second) + "\r\n" + stamp + "\xFE " + name + ", msgs " +
         std::to_string(second) + "/9 time: 0:01:0" + std::to_string(second % 10) + "\r\n";
}

std::string Records(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += Record(i % 60, i % 3 != 0, "name" + std::to_string(i));
  return text;
}

struct Input {
  std::string name;
  std::string bytes;
};

// Texts on which walks from different starts take long to meet, or never meet before the end.
std::vector<Input> CraftedInputs() {
  const std::string head = "28/12 08:00:00 opened\r\n";
  return {
      // A name of thousands of bytes without ',' or '/': the record spans many segments, and
      // the walks that start inside it meet the single walk only after it.
      {"long name", head + Records(5) + Record(7, true, std::string(5000, 'n')) + Records(5)},
      // A name that runs on over the following records to a ',' far away.
      {"name without comma", head + Records(3) + "28/12 09:00:00 \xFE \x82 C 5\r\n" +
                                 "28/12 09:00:01 \xFE " + std::string(3000, 'x') + Records(4)},
      // Thousands of bytes without a separator between records.
      {"long gap", head + Records(4) + std::string(4000, '.') + "\r\n" + Records(4)},
      // Names that begin with В or И, which only kelpalog's reading shows, and stamps that run
      // back by more than a day.
      {"lettered names",
       head + Records(3) +
           Record(4, true,
                  "\x82"
                  "asilieva") +
           Record(5, false, "\x88vanov") + Records(4) +
           "20/12 09:00:00 \xFE \x82 C 7\r\n20/12 09:00:01 \xFE \x88vanov, msgs 1/2 "
           "time: 0:00:01\r\n" +
           Records(3)},
      // Separators with letters that pass each other over, many in a row.
      {"lettered separators", head + std::string(600, '\xFE') + "\x82\xFE\x88\xFE" +
                                  std::string(500, '\x82') + Records(6)},
      // Long texts between NUL runs, and a record right after a NUL and at the very start.
      {"NUL runs", "\xFE \x82 C 1\r\n" + Records(8) + std::string(3, '\0') + Records(9) +
                       std::string(1, '\0') + "\xFE \x88 C 2\r\n" + Records(3) +
                       std::string(700, '\0') + Records(2)},
      // A record cut by the text's end, and one whose end is 20 bytes short.
      {"cut records", head + Records(7) + "28/12 09:00:00 \xFE \x82 x\r\n28/12 09:00:01 \xFE abc"},
      {"empty", ""},
      {"one byte", "\xFE"},
  };
}

std::vector<Input> RepositoryInputs() {
  const fs::path root = KELPALOG_SOURCE_DIR;
  std::vector<fs::path> paths = {root / "examples/sample.log"};
  for (const fs::path& folder : {root / "tests/fixtures", root / "tests/cli/fixtures"}) {
    for (const auto& entry : fs::directory_iterator(folder)) {
      const auto extension = entry.path().extension();
      if (extension == ".log" || extension == ".txt") paths.push_back(entry.path());
    }
  }
  // A spread of the fuzzer's inputs: damaged and odd texts of every kind.
  std::vector<fs::path> corpus;
  for (const auto& entry : fs::directory_iterator(root / "fuzz/corpus/fuzz_kelpalog")) {
    corpus.push_back(entry.path());
  }
  std::sort(corpus.begin(), corpus.end());
  for (std::size_t i = 0; i < corpus.size(); i += 6) paths.push_back(corpus[i]);

  std::vector<Input> inputs;
  for (const fs::path& path : paths) {
    inputs.push_back({path.lexically_relative(root).string(), ReadFile(path)});
  }
  return inputs;
}

struct Split {
  unsigned jobs;
  std::size_t segment_bytes;
  std::size_t overlap_bytes;
  std::size_t max_read;  // the most that one read of the input gives
};

// Segments down to one byte, overlaps from none (walks meet only by chance) to more than a
// record, and more segments than threads; reads cut anywhere, down to a byte at a time.
constexpr Split kSplits[] = {
    {2, 1, 0, SIZE_MAX},   {2, 1, 300, 97},     {3, 7, 0, SIZE_MAX},  {2, 7, 16, 1000},
    {3, 64, 16, SIZE_MAX}, {2, 64, 300, 4099},  {3, 200, 0, 333},     {2, 200, 16, SIZE_MAX},
    {3, 200, 300, 64},     {2, 4096, 16, 5000}, {3, 1, 16, SIZE_MAX}, {2, 64, 0, 256},
    {1, 1, 0, 1},          {1, 1, 0, 3},        {1, 1, 0, 17},        {1, 1, 0, 4096},
};

void ExpectSameAsOneThread(const std::vector<Input>& inputs) {
  constexpr Format kFormats[] = {Format::kJsonl, Format::kTable, Format::kCsv, Format::kTsv};
  // --grep over the records' bytes: the even Conn.IDs at the end of a direction line, or a name
  // line stamped in the first seconds of a minute, across the CR LF between the two lines.
  const auto grep = std::make_shared<const RecordGrep>(
      std::vector<std::string>{"(?m)Conn\\.ID \\d*[02468]$", "\\n\\d\\d/12 \\d\\d:\\d\\d:0[0-3] "});
  // kelpalog's own reading too: its notes (records the host's reading hides, stamps that run
  // backwards) must come out the same however the walk is split.
  const std::shared_ptr<const TimeZone> moscow = LookUpZone("Europe/Moscow").zone;
  for (const Input& input : inputs) {
    for (const int variant : {0, 1, 2, 3, 4}) {
      const bool filtered = variant == 1 || variant == 4;
      Options options = BaseOptions();
      // --stats: the segments' items go through records that the tally reads back.
      options.stats = variant >= 3;
      if (variant == 2) {
        options.as_plugin = false;
        options.time_zone = moscow;
      }
      options.force = true;  // refusal comes before any walk
      if (filtered) {
        options.direction = DirectionFilter::kIn;
        options.since = 1766880000;  // 2025-12-28T00:00:00Z
        options.until = 1766912400;  // 2025-12-28T09:00:00Z
      }
      // The records' offsets are in every format; their bytes are read by --grep.
      if (variant == 1 || variant == 3) options.record_grep = grep;
      for (std::size_t i = 0; i < std::size(kSplits); ++i) {
        const Split& split = kSplits[i];
        options.format = kFormats[i % std::size(kFormats)];
        options.raw_names = i % 3 == 0;
        // Every third split lends the input in place, as a mapped file is: its years then come
        // from its whole order, as on one thread over the same lent input.
        const bool lent = i % 3 == 2;
        options.jobs = 1;
        const RunResult expected = RunOn(input.bytes, options, SIZE_MAX, lent);
        options.jobs = split.jobs;
        // Small windows in every other split, so that windows move on while threads walk them.
        options.read_bytes = i % 2 == 0 ? Options{}.read_bytes : 64;
        options.segment_bytes = split.segment_bytes;
        options.overlap_bytes = split.overlap_bytes;
        const RunResult run = RunOn(input.bytes, options, split.max_read, lent);
        SCOPED_TRACE(
            input.name + (filtered ? ", filtered" : "") + (options.record_grep ? ", --grep" : "") +
            (variant == 2 ? ", own reading" : "") + (lent ? ", lent" : "") +
            (options.stats ? ", --stats" : "") + ", jobs " + std::to_string(split.jobs) +
            ", segment " + std::to_string(split.segment_bytes) + ", overlap " +
            std::to_string(split.overlap_bytes) + ", reads of " + std::to_string(split.max_read));
        EXPECT_EQ(run.status, expected.status);
        EXPECT_EQ(run.out, expected.out);
        EXPECT_EQ(run.notes, expected.notes);
      }
    }
  }
}

TEST(ParallelWalkTest, RepositoryLogsAsOnOneThreadInOneRead) {
  ExpectSameAsOneThread(RepositoryInputs());
}

TEST(ParallelWalkTest, CraftedTextsAsOnOneThreadInOneRead) {
  const std::vector<Input> inputs = CraftedInputs();
  ExpectSameAsOneThread(inputs);
  // The crafted texts give items, so the comparison above compares something.
  Options options = BaseOptions();
  options.force = true;
  options.format = Format::kJsonl;
  EXPECT_NE(RunOn(inputs[0].bytes, options).out.find("\"name\":\"nnnn"), std::string::npos);
}

// Under the least memory bound the segments are shorter than segment_bytes, each as long as the
// output foreseen from those before it allows, and differ between formats: the splice of
// segments of differing lengths must still give one thread's output.
TEST(ParallelWalkTest, SegmentsSizedByTheirOutputAsOnOneThread) {
  const std::string log = "28/12 08:00:00 opened\r\n" + Records(20000);
  for (const Format format : {Format::kJsonl, Format::kTsv, Format::kTable}) {
    for (const bool stats : {false, true}) {
      for (const bool lent : {false, true}) {
        Options options = BaseOptions();
        options.force = true;
        options.format = format;
        options.stats = stats;
        options.max_memory = kLeastMaxMemory;
        const RunResult expected = RunOn(log, options, SIZE_MAX, lent);
        options.jobs = 3;
        const RunResult run = RunOn(log, options, SIZE_MAX, lent);
        SCOPED_TRACE("format " + std::to_string(static_cast<int>(format)) +
                     (stats ? ", --stats" : "") + (lent ? ", lent" : ""));
        EXPECT_EQ(run.status, expected.status);
        EXPECT_EQ(run.out, expected.out);
        EXPECT_EQ(run.notes, expected.notes);
      }
    }
  }
}

// Fails like a closed pipe once more than `limit` bytes have come.
class ClosingOutput final : public Output {
 public:
  explicit ClosingOutput(std::size_t limit) : limit_(limit) {}
  void Write(std::string_view bytes) override {
    if (text.size() + bytes.size() > limit_) throw ClosedPipe();
    text.append(bytes);
  }
  std::string text;

 private:
  std::size_t limit_;
};

TEST(ParallelWalkTest, ClosedOutputStopsEveryThread) {
  std::string log = Records(2000);
  log.push_back('\0');
  Options options = BaseOptions();
  options.force = true;
  options.format = Format::kJsonl;
  const RunResult whole = RunOn(log.substr(0, log.size() - 1), options);
  options.jobs = 3;
  options.segment_bytes = 512;
  for (const std::size_t limit : {std::size_t{0}, std::size_t{1000}, whole.out.size() / 2}) {
    SCOPED_TRACE("closed after " + std::to_string(limit) + " bytes");
    ClosingOutput out(limit);
    RecordingReporter reporter;
    const auto* data = reinterpret_cast<const unsigned char*>(log.data());
    EXPECT_THROW(RunPipeline(options, std::span(data, log.size()), out, reporter), ClosedPipe);
    EXPECT_EQ(whole.out.compare(0, out.text.size(), out.text), 0) << "not a prefix";
  }
}

TEST(ParallelWalkTest, JobsOption) {
  struct Case {
    const char* value;
    unsigned jobs;  // 0: a usage error
  };
  const Case cases[] = {{"1", 1}, {"3", 3}, {"0", 0}, {"-2", 0}, {"two", 0}, {"2x", 0}, {"", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("--jobs '") + c.value + "'");
    const char* argv[] = {"kelpalog", "--jobs", c.value, "log"};
    if (c.jobs == 0) {
      EXPECT_THROW(ParseOptions(4, const_cast<char* const*>(argv)), UsageError);
    } else {
      EXPECT_EQ(ParseOptions(4, const_cast<char* const*>(argv)).jobs, c.jobs);
    }
  }
  const char* argv[] = {"kelpalog", "log"};
  EXPECT_GE(ParseOptions(2, const_cast<char* const*>(argv)).jobs, 1u);
}

}  // namespace
}  // namespace kelpalog
