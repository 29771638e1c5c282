// kelpalog's walk over a window of its input that fills as the walk goes, and the memos of what
// its searches found: the same text handed over in reads cut where the input says, with the
// window kept small so that it moves and grows often, must give what one read of the whole text
// gives (the output of RunPipeline with one read, on one thread): the same status, bytes and
// notes. A followed input that starts anew (a rotated log) must give the items of the two texts
// with a NUL between them, each item's offset counted in its own text (the file it came from);
// the notes then differ in their offsets, so only the status and the bytes are compared. A pause
// for an idle input takes a held record as complete, so there the sanitizers and the shape of the
// notes are all that is checked. Under a memory bound small enough for a record to read past the
// window's share, the walk may stop instead: its output and notes must then be whole lines that
// begin what one read of the whole text gives, followed by one note of the stop, and its status 2;
// a rotated input read in pieces may also tell of a record the rotation cut, which one read cannot.
//
// Input: a header, then the log's bytes (NULs included).
//   byte 0   bits 0-2 how many times the log is repeated, less one (texts long enough for the
//            window to move); bit 3 pauses in the reads; bit 4 the pauses are idle ones, not
//            restarts, or without pauses: the text is lent in place as a mapped file is; bit 5 two
//            threads in small segments; bit 6 --force; bit 7 --stats
//   byte 1   the window's read size, less 2
//   byte 2   bits 0-5 the segment size, less 8; bits 6-7 the overlap in 16-byte steps
//   byte 3   0: the default memory bound; else a window's share of 8192 + 64 times it bytes
//   4 to 11  the cut script, used in turn: bits 0-5 a read's length less one; bit 6 times 16;
//            bit 7 with pauses on: a pause before the read

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/base/memory_bound.h"
#include "cli/base/output.h"
#include "cli/input/byte_source.h"
#include "cli/input/memory_source.h"
#include "cli/run/log_reader.h"
#include "cli/settings/format_choice.h"
#include "cli/settings/options.h"
#include "cli/time/zone_lookup.h"
#include "fuzz_input.h"

namespace {

constexpr std::size_t kHeader = 4;
constexpr std::size_t kScript = 8;

class CheckingReporter final : public kelpalog::Reporter {
 public:
  void Note(std::string_view message) override {
    FUZZ_CHECK(!message.empty() && message.find('\n') == std::string_view::npos);
    notes.emplace_back(message);
  }
  std::vector<std::string> notes;
};

// Hands out `text` in reads whose lengths the script gives, and pauses where it says.
class ScriptedSource final : public kelpalog::ByteSource {
 public:
  ScriptedSource(std::span<const unsigned char> text, std::span<const std::uint8_t> script,
                 bool pauses, Pause pause)
      : text_(text), script_(script), pauses_(pauses), pause_(pause) {}

  std::size_t Read(std::span<unsigned char> into) override {
    FUZZ_CHECK(!into.empty());
    const std::uint8_t step = script_[next_ % script_.size()];
    if (pauses_ && (step & 0x80) != 0 && !paused_ && !text_.empty()) {
      paused_ = true;
      why_ = pause_;
      if (pause_ == Pause::kRestart) restarts_.push_back(offset_);
      return 0;
    }
    paused_ = false;
    ++next_;
    const std::size_t length = (std::size_t{step & 0x3Fu} + 1) << ((step & 0x40) != 0 ? 4 : 0);
    const std::size_t count = std::min({into.size(), text_.size(), length});
    std::copy_n(text_.begin(), count, into.begin());
    text_ = text_.subspan(count);
    offset_ += count;
    why_ = Pause::kEnd;
    return count;
  }

  Pause WhyNoBytes() const override { return why_; }
  // Read on while threads walk, unless the script pauses as a followed file does.
  bool ReadsWithoutWaiting() const override { return !pauses_; }

  // The offsets in the text at which it started anew.
  const std::vector<std::size_t>& restarts() const { return restarts_; }

 private:
  std::span<const unsigned char> text_;
  std::span<const std::uint8_t> script_;
  bool pauses_;
  Pause pause_;
  Pause why_ = Pause::kEnd;
  bool paused_ = false;
  std::size_t next_ = 0;
  std::size_t offset_ = 0;
  std::vector<std::size_t> restarts_;
};

// The status of a run that the memory bound stopped for what it holds (-n, --stats).
constexpr int kHeldTooMuch = 3;

struct Run {
  int status;
  std::string out;
  std::vector<std::string> notes;
};

// As RunPipeline, on any source; status 2 when the reading stopped at the memory bound.
Run ReadThrough(const kelpalog::Options& options, kelpalog::ByteSource& source) {
  kelpalog::StringOutput out;
  CheckingReporter reporter;
  kelpalog::LogReader reader(options, kelpalog::ChosenFormat(options, false), out, reporter);
  int status = 0;
  try {
    try {
      if (reader.Read("input", source) == kelpalog::InputResult::kRefused) status = 1;
    } catch (const kelpalog::InputError& error) {
      reporter.Note(error.what());
      status = 2;
    }
    reader.Finish();
  } catch (const kelpalog::MemoryBoundStop&) {
    // What -n or --stats holds outgrew its share of a small bound: a clear stop, nothing to
    // compare.
    return {kHeldTooMuch, {}, {}};
  }
  return {status, std::move(out.text), std::move(reporter.notes)};
}

bool StartsWith(std::string_view text, std::string_view start) {
  return text.substr(0, start.size()) == start;
}

// `lent`: the text lent in place, as the run it is compared with had it: a text at hand whole
// takes its years from its own order, a text that comes in pieces each stamp's by itself.
Run ReadWhole(const kelpalog::Options& options, std::vector<unsigned char> text, bool lent) {
  kelpalog::Options whole = options;
  whole.jobs = 1;
  whole.read_bytes = text.size() + 2;
  text.push_back(0);
  kelpalog::StringOutput out;
  CheckingReporter reporter;
  const int status = kelpalog::RunPipeline(whole, text, out, reporter, SIZE_MAX, lent);
  return {status, std::move(out.text), std::move(reporter.notes)};
}

// The notes written once an input ends: how many more runs of NUL bytes, how many records the
// plug-in's reading passes over (names beginning with В or И), what it cut or wrapped, and where
// the stamps first ran backwards.
bool SaidAtAnInputsEnd(const std::string& note) {
  return (note.find(": and ") != std::string::npos &&
          note.find(" of NUL bytes, ") != std::string::npos) ||
         note.find("name beginning with В or И") != std::string::npos ||
         note.find("name begins with В or И") != std::string::npos ||
         note.find(": --as-plugin cut names") != std::string::npos ||
         note.find(": --as-plugin wrapped numbers") != std::string::npos ||
         note.find(": the stamps run backwards by more than a day") != std::string::npos;
}

// The note of a record whose rest went with a rotated log's old text.
bool CutByRotation(const std::string& note) {
  return note.find(": a record was cut short when the file was rotated: ") != std::string::npos;
}

// The TSV items of one read of the texts joined by NULs, each offset (the last column) counted
// from the start of its own text instead: `restarts` are where the texts after the first start,
// before the NULs were put in.
std::string OffsetsInTheirTexts(const std::string& tsv, const std::vector<std::size_t>& restarts) {
  std::string out;
  std::size_t line = 0;
  for (std::size_t end; (end = tsv.find('\n', line)) != std::string::npos; line = end + 1) {
    const std::string_view row(tsv.data() + line, end - line);
    const std::size_t tab = row.rfind('\t');
    if (line == 0 || tab == std::string_view::npos) {  // the header
      out.append(row).push_back('\n');
      continue;
    }
    std::uint64_t offset = 0;
    for (const char digit : row.substr(tab + 1)) offset = offset * 10 + unsigned(digit - '0');
    std::uint64_t text_start = 0;  // in the joined texts
    for (std::size_t i = 0; i < restarts.size(); ++i) {
      if (restarts[i] + i + 1 <= offset) text_start = restarts[i] + i + 1;
    }
    out.append(row.substr(0, tab + 1)).append(std::to_string(offset - text_start)).push_back('\n');
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < kHeader + kScript) return 0;
  const std::uint8_t flags = data[0];
  const std::span<const std::uint8_t> script(data + kHeader, kScript);
  const std::span<const std::uint8_t> log(data + kHeader + kScript, size - kHeader - kScript);

  std::vector<unsigned char> text;
  for (int copy = 0; copy <= (flags & 7); ++copy) text.insert(text.end(), log.begin(), log.end());

  kelpalog::Options options;
  // kelpalog's own reading in a zone with daylight saving, or the plug-in's, by the length.
  static const std::shared_ptr<const kelpalog::TimeZone> zone =
      kelpalog::LookUpZone("Europe/Berlin").zone;
  options.today = kelpa::DateParts{.year = 2026, .day = 5, .month = 1};
  options.as_plugin = size % 2 != 0;
  options.zone = kelpa::ZoneSettings{-10800, false};
  if (!options.as_plugin) options.time_zone = zone;
  options.format = kelpalog::Format::kTsv;
  options.force = (flags & 0x40) != 0;
  options.stats = (flags & 0x80) != 0;
  options.jobs = (flags & 0x20) != 0 ? 2 : 1;
  options.read_bytes = 2 + std::size_t{data[1]};
  options.segment_bytes = 8 + (data[2] & 0x3Fu);
  options.overlap_bytes = std::size_t{data[2]} / 64 * 16;
  if (data[3] != 0)
    options.max_memory = kelpalog::kReservedMemory + 2 * (8192 + 64 * std::size_t{data[3]});

  const bool pauses = (flags & 0x08) != 0;
  const auto pause = (flags & 0x10) != 0 ? kelpalog::ByteSource::Pause::kIdle
                                         : kelpalog::ByteSource::Pause::kRestart;
  ScriptedSource source(text, script, pauses, pause);
  // Without pauses, the pause's kind says whether the text is lent in place, as a mapped file is.
  kelpalog::MemorySource lent(text, SIZE_MAX, true);
  const bool lends = !pauses && (flags & 0x10) != 0;
  const Run cut = ReadThrough(options, lends ? static_cast<kelpalog::ByteSource&>(lent) : source);
  FUZZ_CHECK(cut.status == 0 || cut.status == 1 || (cut.status == 2 && data[3] != 0) ||
             (cut.status == kHeldTooMuch && options.stats && data[3] != 0));
  if (cut.status == kHeldTooMuch) return 0;
  if (pauses && pause == kelpalog::ByteSource::Pause::kIdle) return 0;

  // What one read of the same text gives, with a NUL where the input started anew.
  std::vector<unsigned char> whole;
  std::size_t from = 0;
  for (const std::size_t restart : source.restarts()) {
    whole.insert(whole.end(), text.begin() + from, text.begin() + restart);
    whole.push_back(0);
    from = restart;
  }
  whole.insert(whole.end(), text.begin() + from, text.end());
  kelpalog::Options unbounded = options;
  unbounded.max_memory = kelpalog::Options{}.max_memory;
  const Run expected = ReadWhole(unbounded, std::move(whole), lends);

  if (cut.status == 2) {
    FUZZ_CHECK(!cut.notes.empty() &&
               cut.notes.back().find(": stopped at the memory bound of ") != std::string::npos);
    // Notes that sum an input up at its end count what was read, which the stop cut short.
    auto before_stop = cut.notes.end() - 1;
    while (before_stop != cut.notes.begin() && SaidAtAnInputsEnd(*(before_stop - 1))) --before_stop;
    // A read in pieces can see a record cut by a rotation, which one read of the whole cannot.
    const auto told = static_cast<std::size_t>(
        std::count_if(cut.notes.begin(), before_stop,
                      [](const std::string& note) { return !CutByRotation(note); }));
    FUZZ_CHECK(told <= expected.notes.size());
    if (source.restarts().empty()) {
      FUZZ_CHECK(std::equal(cut.notes.begin(), before_stop, expected.notes.begin()));
    }
    // A summary counts what was read, so only the items' own lines are a beginning.
    if (!options.stats) {
      FUZZ_CHECK(cut.out.empty() || cut.out.back() == '\n');
      FUZZ_CHECK(StartsWith(OffsetsInTheirTexts(expected.out, source.restarts()), cut.out));
    }
    return 0;
  }
  FUZZ_CHECK(cut.status == expected.status);
  FUZZ_CHECK(cut.out ==
             (options.stats ? expected.out : OffsetsInTheirTexts(expected.out, source.restarts())));
  if (source.restarts().empty()) FUZZ_CHECK(cut.notes == expected.notes);
  return 0;
}
