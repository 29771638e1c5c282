#include "cli/pipeline.h"

#include <cstring>
#include <stdexcept>
#include <string>

#include "cli/item_filter.h"
#include "cli/parallel_walk.h"
#include "cli/stats.h"
#include "records/get_item.h"
#include "scan/test_block.h"
#include "timeconv/platform.h"
#include "timeconv/zone_settings.h"

namespace kelpalog {
namespace {

using kelpa::TextPos;

// How much of an input's first text TestBlock is shown, as a host offers the start of a file.
constexpr std::size_t kRecognitionBlock = 64 * 1024;
// How often the walk reports progress and hands back pages behind it.
constexpr unsigned kItemsBetweenChecks = 4096;
constexpr std::size_t kReleaseStep = 8 * 1024 * 1024;

constexpr unsigned char kSeparator = 0xFE;

TextPos SkipNulRun(TextPos pos, TextPos end) {
  while (pos != end && *pos == 0) ++pos;
  return pos;
}

// GetItem looks for a record from the byte after the position it is given, and nothing may
// come before a text's first byte: a record whose first separator is that very byte cannot be
// read. Such a text is rare (a log resumed after a NUL run mid-record), so it is only reported.
bool StartsWithRecord(TextPos text) {
  return text[0] == kSeparator && text[1] != 0 && (text[2] == 0x82 || text[2] == 0x88);
}

std::string Offset(TextPos pos, TextPos start) {
  return std::to_string(pos - start);
}

// Reports how far the walk through an input has come, and hands back the pages behind it.
class InputProgress final : public WalkProgress {
 public:
  InputProgress(std::string_view input_name, TextPos input_start, TextPos input_end,
                Reporter& reporter, PageReleaser* releaser)
      : input_name_(input_name),
        input_start_(input_start),
        input_end_(input_end),
        reporter_(reporter),
        releaser_(releaser),
        released_(input_start) {}

  void Passed(TextPos pos, TextPos oldest_needed) override {
    reporter_.Progress(input_name_, static_cast<std::uint64_t>(pos - input_start_),
                       static_cast<std::uint64_t>(input_end_ - input_start_));
    if (releaser_ != nullptr &&
        static_cast<std::size_t>(oldest_needed - released_) >= kReleaseStep) {
      releaser_->ReleaseBefore(oldest_needed);
      released_ = oldest_needed;
    }
  }

 private:
  std::string_view input_name_;
  TextPos input_start_;
  TextPos input_end_;
  Reporter& reporter_;
  PageReleaser* releaser_;
  TextPos released_;
};

}  // namespace

LogReader::LogReader(const Options& options, Format format, Output& out, Reporter& reporter)
    : options_(options),
      format_(format),
      out_(out),
      reporter_(reporter),
      today_(options.today ? *options.today : kelpa::GetCurrentDate()),
      zone_(options.zone ? *options.zone : kelpa::LoadZoneSettings()),
      sink_(options.stats ? MakeStatsWriter(options, format, zone_, out)
                          : MakeItemWriter(options, format, zone_, out)) {}

InputResult LogReader::Read(std::string_view input_name,
                            std::span<const unsigned char> bytes_with_trailing_nul,
                            PageReleaser* releaser) {
  if (bytes_with_trailing_nul.empty() || bytes_with_trailing_nul.back() != 0) {
    throw std::invalid_argument("LogReader::Read: the bytes must end with a NUL");
  }
  const TextPos start = bytes_with_trailing_nul.data();
  const TextPos end = start + bytes_with_trailing_nul.size() - 1;  // the added NUL

  if (!options_.force && !LooksLikeLog(SkipNulRun(start, end))) {
    reporter_.Note(std::string(input_name) + ": not a Kelpa log (--force reads it anyway)");
    return InputResult::kRefused;
  }
  if (!begun_) {
    sink_->Begin();
    begun_ = true;
  }
  TextPos pos = start;
  for (;;) {
    const TextPos text = SkipNulRun(pos, end);
    if (text != pos) {
      const std::string where = text - pos == 1 ? " NUL byte at offset " + Offset(pos, start)
                                                : " NUL bytes at offsets " + Offset(pos, start) +
                                                      " to " + Offset(text - 1, start);
      reporter_.Note(std::string(input_name) + ": skipped " + std::to_string(text - pos) + where);
    }
    if (text == end) break;
    pos = WalkText(input_name, start, end, text, releaser);
  }
  reporter_.ProgressDone();
  return InputResult::kRead;
}

void LogReader::Finish() {
  if (begun_) sink_->Finish();  // no summary when no input could be read
}

bool LogReader::LooksLikeLog(TextPos text) {
  const std::size_t length = strnlen(reinterpret_cast<const char*>(text), kRecognitionBlock);
  block_.assign(text, text + length);
  block_.push_back(0);
  return kelpa::TestBlock(block_.data());
}

// Walks one text with GetItem, from its first byte to its terminator, which it returns.
TextPos LogReader::WalkText(std::string_view input_name, TextPos input_start, TextPos input_end,
                            TextPos text, PageReleaser* releaser) {
  if (StartsWithRecord(text)) {
    reporter_.Note(std::string(input_name) + ": offset " + Offset(text, input_start) +
                   (text == input_start ? ": a record at the very start of the input is not read"
                                        : ": a record right after a NUL byte is not read"));
  }
  const kelpa::DateSource today = kelpa::DateSource::Fixed(today_);
  InputProgress progress(input_name, input_start, input_end, reporter_, releaser);
  // --stats counts every item in one summary, which one thread keeps.
  if (options_.jobs > 1 && !options_.stats) {
    const TextWalk walk{options_, format_, zone_, today, text, input_end};
    if (LongerThanOneSegment(walk)) return WalkInSegments(walk, *sink_, out_, progress);
  }
  kelpa::SearchState state;  // one per text: its remembered start must point into this text
  kelpa::LogItem item{};
  TextPos pos = text;
  unsigned items_to_check = kItemsBetweenChecks;
  while (const TextPos next = kelpa::GetItem(state, zone_, today, text, pos, item)) {
    if (Accepts(options_, item)) sink_->Add(item);
    pos = next;
    if (--items_to_check == 0) {
      items_to_check = kItemsBetweenChecks;
      // GetItem reads before the position it is given only to find a stamp line that the walk
      // resumed inside, so the pages well before it are done; a page read again comes back
      // from the file.
      progress.Passed(pos, pos);
    }
  }
  return pos + std::strlen(reinterpret_cast<const char*>(pos));
}

int RunPipeline(const Options& options, std::span<const unsigned char> bytes_with_trailing_nul,
                Output& out, Reporter& reporter) {
  LogReader reader(options, ChosenFormat(options, false), out, reporter);
  const InputResult result = reader.Read("input", bytes_with_trailing_nul);
  reader.Finish();
  return result == InputResult::kRefused ? 1 : 0;
}

}  // namespace kelpalog
