#include "cli/walk/input_walk.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <utility>

#include "cli/input/file_range_source.h"
#include "cli/time/stamp_anchor.h"
#include "cli/walk/empty_log.h"
#include "cli/walk/parallel_walk.h"
#include "cli/walk/year_pass_of_reading.h"
#include "cli/walk/year_pass_on_threads.h"
#include "records/record_layout.h"
#include "scan/scan.h"
#include "scan/test_block.h"
#include "timeconv/get_date_time.h"

namespace kelpalog {
namespace {

using kelpa::TextPos;

// How much of an input's first text TestBlock is shown, as a host offers the start of a file.
constexpr std::size_t kRecognitionBlock = 64 * 1024;
static_assert(kKeptBehind >= kelpa::kStampLookBehind);
constexpr std::uint64_t kItemsBetweenReports = 4096;

using kelpa::kLetterI;
using kelpa::kLetterVe;
using kelpa::kSeparator;
// How many positions are tried for a call that finds no record, before giving up on it.
constexpr std::size_t kPassOverTries = 64;
// The parts of the pass over the stamps made on threads: long enough that handing them out
// costs nothing beside them, short enough that two a thread stay within the window.
constexpr std::size_t kLeastYearPart = 64 << 10;
constexpr std::size_t kMostYearPart = 1 << 20;

// GetItem looks for a record from the byte after the position it is given, and nothing may
// come before a text's first byte: a record whose first separator is that very byte cannot be
// read. Such a text is rare (a log resumed after a NUL run mid-record), so it is only reported.
bool StartsWithRecord(TextPos text) {
  return text[0] == kSeparator && text[1] != 0 && (text[2] == kLetterVe || text[2] == kLetterI);
}

// Whether GetItem takes the byte at p as a record's first separator when it looks there: a
// direction letter two bytes on, and text up to it.
bool HasDirectionLetter(TextPos p) {
  return p[0] != 0 && p[1] != 0 && (p[2] == kLetterVe || p[2] == kLetterI);
}

// Reports the walk's progress, and lets the window go of what no thread reads any more: a
// stretch spans the whole window, and its pages would otherwise stay until the next.
class ProgressToWindow final : public WalkProgress {
 public:
  explicit ProgressToWindow(std::function<void(TextPos, TextPos)> passed)
      : passed_(std::move(passed)) {}
  void Passed(TextPos pos, TextPos oldest_needed) override { passed_(pos, oldest_needed); }

 private:
  std::function<void(TextPos, TextPos)> passed_;
};

UnixSeconds Now() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// The run's reading, anchored on when this input was last written, with the years of `plan`
// once it is made.
ReadingChoice Anchored(const WalkSettings& settings, const ByteSource& source,
                       const YearPlan& plan) {
  ReadingChoice choice = settings.reading;
  if (!choice.as_plugin) {
    choice.anchor = StampAnchor(settings.options.today, settings.options.follow,
                                source.LastWritten(), *choice.zone, Now());
    choice.leeway = StampLeeway(settings.options.zone_named, *choice.zone, choice.anchor);
    choice.years = &plan;
  }
  return choice;
}

}  // namespace

InputWalk::InputWalk(std::string name, ByteSource& source, const WalkSettings& settings,
                     Reporter& reporter)
    : name_(std::move(name)),
      source_(source),
      settings_(settings),
      reporter_(reporter),
      nul_notes_(name_, reporter),
      walks_on_threads_(static_cast<bool>(settings.segment_sinks)),
      reading_choice_(Anchored(settings, source, year_plan_)),
      step_(reading_choice_),
      window_(MakeTextWindow(name_, source, settings.options, walks_on_threads_,
                             settings.window_bytes, *this)) {
  PlanYears();
}

// A whole log at hand takes its years from its own order: one quick pass over its stamps before
// the walk, in place (a mapped file), else over a reading of its own (a file read at its offsets,
// a compressed file decompressed once more). A file read from near its end (-n), or followed,
// takes them so for the text written when the walk starts; a pipe can be read only once.
void InputWalk::PlanYears() {
  if (reading_choice_.as_plugin) return;
  if (settings_.options.follow || source_.FirstOffset() != 0) {
    PlanYearsOfWrittenText();
    return;
  }
  std::size_t size;
  const unsigned char* text = window_->WholeInput(size);
  if (text == nullptr) {
    PlanYearsOfAnotherReading();
    return;
  }
  const auto passed = [this](std::size_t to) { window_->PassedTo(to); };
  // On threads where the walk will be: the pass would otherwise keep every other processor
  // waiting. So too before the lines' walk, which is a long one on this thread: the pass is
  // over sooner and costs what it costs on one. Each thread holds two parts at most, all of
  // them the input's window.
  const bool long_walk = walks_on_threads_ || settings_.text_observer != nullptr;
  const unsigned threads = long_walk ? settings_.options.jobs : 1;
  year_plan_ = threads > 1 ? YearPlanOnThreads(
                                 text, size, threads,
                                 std::clamp<std::size_t>(settings_.window_bytes / (2 * threads),
                                                         kLeastYearPart, kMostYearPart),
                                 passed)
                           : YearPlan::Of(text, size, passed);
  window_->EndPass();
  plan_anchor_ = reading_choice_.anchor;
  year_plan_.Settle(*reading_choice_.zone, reading_choice_.anchor, reading_choice_.leeway);
  watch_.YearsFromOrder();
}

// The text of a regular file from where the reading starts to the file's size now: a stamp's
// year rests on the stamps after it alone, so a pass over the text shown counts the year's ends
// back from its last stamp as a pass over the whole file would, anchored on the file's last
// write. What a followed file has appended since takes its years from now, stamp by stamp.
void InputWalk::PlanYearsOfWrittenText() {
  FileAtOffsets* file = source_.AtOffsets();
  if (file == nullptr) return;  // a FIFO followed as a stream
  const std::uint64_t first = source_.FirstOffset();
  const std::uint64_t size = file->Size();
  if (size <= first || size > SIZE_MAX) return;
  const Options& options = settings_.options;
  const TimeZone& zone = *reading_choice_.zone;
  plan_anchor_ = StampAnchor(options.today, false, source_.LastWritten(), zone, Now());
  // From the line feed before the start, so that the pass sees the stamp of the first line.
  const std::uint64_t from = first > 0 ? first - 1 : 0;
  FileRangeSource range(*file, from, size, source_.LastWritten());
  try {
    year_plan_ = YearPlanOfReading(
        range, std::clamp<std::size_t>(settings_.window_bytes / 8, kLeastYearPart, kMostYearPart),
        static_cast<std::size_t>(from));
  } catch (const InputError&) {
    year_plan_ = YearPlan();
    return;
  }
  year_plan_.EndAt(static_cast<std::size_t>(size));
  year_plan_.Settle(zone, plan_anchor_, StampLeeway(options.zone_named, zone, plan_anchor_));
  // Stamps appended later are read by themselves, and told of when they run backwards.
  if (!options.follow) watch_.YearsFromOrder();
}

// A pass that fails (a damaged archive) leaves the years to each stamp by itself: the walk then
// shows what the bytes before the damage hold, and meets the failure itself.
void InputWalk::PlanYearsOfAnotherReading() {
  std::unique_ptr<ByteSource> reading = source_.AnotherReading();
  if (reading == nullptr) return;
  try {
    year_plan_ = YearPlanOfReading(
        *reading,
        std::clamp<std::size_t>(settings_.window_bytes / 8, kLeastYearPart, kMostYearPart));
  } catch (const InputError&) {
    year_plan_ = YearPlan();
    return;
  }
  reading.reset();  // its decoder's memory goes before the walk's grows
  plan_anchor_ = reading_choice_.anchor;
  year_plan_.Settle(*reading_choice_.zone, reading_choice_.anchor, reading_choice_.leeway);
  watch_.YearsFromOrder();
}

bool InputWalk::LooksLikeLog() {
  for (;;) {
    SkipNuls();  // a leading NUL run is passed over, and noted when the walk starts
    const std::size_t text_bytes = TextBytesUpTo(kRecognitionBlock + 1);
    const std::string_view block(reinterpret_cast<const char*>(At(pos_)),
                                 std::min(text_bytes, kRecognitionBlock));
    // A followed input is waited for until its start passes or its whole block is there. One
    // with no records yet is waited for in silence, as tail -F waits on an empty file.
    const bool whole_block = text_bytes >= kRecognitionBlock ||
                             pos_ + text_bytes < window_->End() || window_->Ended() ||
                             window_->Failed();
    if (window_->Idle() && !waiting_told_ && !whole_block && !ReadsAsEmptyLog(block)) {
      reporter_.Note(name_ + ": waiting for more text to tell whether it is a Kelpa log");
      waiting_told_ = true;
    }
    // A start that passes is enough: more text after it cannot make it fail.
    if (whole_block || (pos_ < window_->End() && kelpa::TestBlock(At(pos_)))) {
      bool looks_like_log;
      if (text_bytes <= kRecognitionBlock) {
        looks_like_log = kelpa::TestBlock(At(pos_));
      } else {
        std::vector<unsigned char> copy(block.begin(), block.end());
        copy.push_back(0);
        looks_like_log = kelpa::TestBlock(copy.data());
      }
      // An input that failed before its start could be told is reported as failed (a damaged
      // archive), not as some other kind of file.
      if (!looks_like_log && window_->Failed()) std::rethrow_exception(window_->TakeFailure());
      // An empty log, or one that has no records yet (a log just rotated), is a log of no items.
      return looks_like_log || ReadsAsEmptyLog(block);
    }
    window_->Fill();
  }
}

// The text's bytes from pos_ up to its NUL or the window's end, counted up to `most`: what the
// start's recognition reads is looked at, not every byte the window holds.
std::size_t InputWalk::TextBytesUpTo(std::size_t most) {
  const std::size_t length = std::min(most, window_->End() - pos_);
  if (std::memchr(At(pos_), 0, length) == nullptr) return length;
  return window_->FindNul(pos_) - pos_;  // the window's own search, which may learn of a loss
}

// Passes over NUL bytes from pos_, counting them into the run to be noted; the NUL of ours
// between two files of a followed input is not counted.
void InputWalk::SkipNuls() {
  while (pos_ < window_->End() && window_->Byte(pos_) == 0) {
    if (pos_ != window_->RestartNul()) {
      if (nul_run_length_ == 0) nul_run_start_ = Offset(pos_);
      ++nul_run_length_;
    } else {
      NoteNulRun();
      window_->PassedRestartNul();
      first_text_ = true;
      // The new file is being written now: its stamps take their years by themselves.
      year_plan_.EndAt(0);
    }
    ++pos_;
  }
}

// The first byte of the window the walk may still read: some way behind the next call's
// position within a text, the position itself between texts.
std::size_t InputWalk::KeepFrom() const {
  std::size_t keep_from = pos_;
  if (phase_ == Phase::kInText) {
    keep_from = pos_ > kKeptBehind ? pos_ - kKeptBehind : 0;
    if (text_start_known_ && text_start_ < keep_from && text_start_ + kKeptBehind > pos_) {
      keep_from = text_start_;  // all of the text up to the position is kept, or enough of it
    }
    if (settings_.text_observer != nullptr) keep_from = std::min(keep_from, passed_);
  }
  return keep_from;
}

// A call that finds no record in the window gives what a call from a later position gives, when
// neither could take a byte in between as a record's start and both find the same stamp line.
// GetItem looks for the record's stamp line back from the record to the last line feed after
// the call's position, else at the position's own line (and 256 bytes back). So a later call
// finds the same one when the last line feed that the earlier call sees is one it sees too, or
// when neither call finds one. The walk then calls from there, and the window lets go of the
// bytes before it: a long stretch without records is read exactly in bounded memory.
bool InputWalk::PassOverTextWithoutRecords() {
  if (phase_ != Phase::kInText || window_->End() < pos_ + 3) return false;
  const std::size_t judged = window_->End() - 2;  // a byte from here on may yet start a record
  if (HasDirectionLetter(At(pos_ + 1))) return false;
  for (std::size_t p = pos_ + 1; p < judged; ++p) {
    const void* separator = std::memchr(At(p), kSeparator, judged - p);
    if (separator == nullptr) break;
    p = static_cast<std::size_t>(static_cast<TextPos>(separator) - At(0));
    if (HasDirectionLetter(At(p))) return false;
  }
  std::size_t line_feed = judged;  // the last one in [pos_, judged), or judged when none is
  for (std::size_t p = judged; p > pos_;) {
    if (window_->Byte(--p) == kelpa::kLineFeed) {
      line_feed = p;
      break;
    }
  }
  // Whether the call at pos_ finds no stamp line when no line feed comes before its record.
  bool no_stamp;
  if (line_feed != judged) {
    no_stamp = !kelpa::IsStampLine(At(line_feed + 1));
  } else {
    const TextPos pos = At(pos_);
    const auto behind = static_cast<std::size_t>(pos - TextStart());
    const TextPos look_back_to =
        behind > kelpa::kStampLookBehind ? pos - kelpa::kStampLookBehind : TextStart();
    no_stamp = !kelpa::IsStampLine(pos) &&
               (TextStart() == pos || kelpa::FindStampLineStart(look_back_to, pos) == nullptr);
  }
  std::size_t to = pos_;
  // Far on, past the last line feed, a position whose call finds no stamp line either.
  // The 18 bytes of a stamp line, and the letter GetItem looks for, lie before `judged`.
  const std::size_t far_from = (line_feed != judged ? line_feed : pos_) + kelpa::kStampLookBehind;
  const std::size_t first_try = judged > 64 ? judged - 64 : 0;
  for (std::size_t q = first_try; no_stamp && q > far_from && q + kPassOverTries > first_try; --q) {
    if (!kelpa::IsStampLine(At(q)) && !kelpa::IsStampLine(At(q - kelpa::kStampLookBehind)) &&
        !HasDirectionLetter(At(q + 1))) {
      to = q;
      break;
    }
  }
  // Else a position up to the last line feed, which its call sees too.
  for (std::size_t q = line_feed;
       to == pos_ && line_feed != judged && q > pos_ && q + kPassOverTries > line_feed; --q) {
    if (!HasDirectionLetter(At(q + 1))) to = q;
  }
  if (to == pos_) return false;
  PassTo(to);
  pos_ = to;
  step_.Forget();
  return true;
}

void InputWalk::Moved(std::size_t by, std::uintptr_t from, std::intptr_t shift) {
  step_.Moved(from, shift);
  pos_ -= by;
  passed_ -= std::min(passed_, by);
  nul_at_ -= std::min(nul_at_, by);
  if (nul_unknown_from_ != SIZE_MAX) nul_unknown_from_ -= std::min(nul_unknown_from_, by);
  if (text_start_known_ && text_start_ < by) text_start_known_ = false;
  text_start_ -= std::min(text_start_, by);
}

void InputWalk::Arrived(std::size_t from, std::size_t first_nul, bool read_ahead) {
  // A followed log is still being written: its stamps lie at or before now, as it goes on.
  if (!read_ahead && settings_.options.follow && !settings_.options.today) {
    step_.Reading().Reanchor(Now());
  }
  if (first_nul == TextWindow::kNotLookedFor) window_leaves_nuls_ = true;
  if (phase_ != Phase::kInText || nul_at_ != from) return;
  if (first_nul == TextWindow::kNotLookedFor) {
    if (nul_unknown_from_ == SIZE_MAX) nul_unknown_from_ = from;
    nul_at_ = window_->End();
  } else {
    nul_at_ = first_nul == TextWindow::kNotSearched ? window_->FindNul(from) : first_nul;
  }
}

// The walk needs to know where the text ends in the window: a call found no record.
void InputWalk::LookForNul() {
  if (nul_unknown_from_ == SIZE_MAX) return;
  nul_at_ = window_->FindNul(std::max(nul_unknown_from_, pos_));
  nul_unknown_from_ = SIZE_MAX;
}

void InputWalk::StartText() {
  NoteNulRun();
  while (window_->End() - pos_ < 3 && window_->Fill()) {
  }
  if (StartsWithRecord(At(pos_))) {
    reporter_.Note(name_ + ": offset " + std::to_string(Offset(pos_)) +
                   (first_text_ ? ": a record at the very start of the input is not read"
                                : ": a record right after a NUL byte is not read"));
  }
  first_text_ = false;
  phase_ = Phase::kInText;
  text_start_ = pos_;
  text_start_known_ = true;
  passed_ = pos_;
  // Searching a mapped stretch whole would read it from memory once more, on one thread, before
  // any walk starts: its NUL is looked for as its later stretches' are, when a call needs it.
  if (window_leaves_nuls_) {
    nul_at_ = window_->End();
    nul_unknown_from_ = pos_;
  } else {
    nul_at_ = window_->FindNul(pos_);
    nul_unknown_from_ = SIZE_MAX;
  }
  step_.Forget();
  parallel_stuck_ = false;
}

void InputWalk::EndText() {
  if (nul_at_ == window_->RestartNul()) NoteCutRecord();
  if (settings_.text_observer != nullptr) {
    PassTo(nul_at_);
    settings_.text_observer->TextEnded();
  }
  phase_ = Phase::kBetweenTexts;
  pos_ = nul_at_;
}

void InputWalk::PassTo(std::size_t to) {
  if (settings_.text_observer == nullptr || to <= passed_) return;
  const std::string_view bytes(reinterpret_cast<const char*>(At(passed_)), to - passed_);
  settings_.text_observer->Passed(bytes, Offset(passed_), step_.Reading().Get(),
                                  window_->LostBytes());
  passed_ = to;
}

// The bytes up to the start of the line that holds the byte at `at`, as far as they are new: the
// observer then mostly hears of whole lines.
void InputWalk::PassToLineBefore(std::size_t at) {
  if (settings_.text_observer == nullptr) return;
  for (std::size_t p = at; p > passed_; --p) {
    if (window_->Byte(p - 1) == kelpa::kLineFeed) {
      PassTo(p);
      return;
    }
  }
}

// A record not found yet begins after the position: at the byte after it when GetItem takes that
// byte for a separator, else at a separator. No line that ends before that byte is a record's,
// so the lines up to the last line feed before it are finished: a followed log's lines without
// records show as they are written, not once the next record comes.
void InputWalk::PassFinishedLines() {
  if (settings_.text_observer == nullptr || phase_ != Phase::kInText) return;
  LookForNul();  // the lines passed are the text's own
  const std::size_t end = std::min(nul_at_, window_->End());
  if (pos_ + 1 >= end) return;
  std::size_t limit = pos_ + 1;
  if (!HasDirectionLetter(At(pos_ + 1))) {
    // None lies before what the last look passed (from an earlier position, or none as far).
    const std::size_t from = std::max(pos_ + 1, passed_);
    const void* separator = std::memchr(At(from), kSeparator, end - from);
    limit = separator == nullptr
                ? end
                : static_cast<std::size_t>(static_cast<TextPos>(separator) - At(0));
  }
  if (limit <= passed_) return;
  for (std::size_t at = limit; at > passed_;) {
    if (window_->Byte(--at) == kelpa::kLineFeed) {
      PassTo(at + 1);
      return;
    }
  }
}

// The old text of a rotated log ends here, and a record begun after the last one read cannot end
// now: a writer that had written its first line when the log was copied and truncated wrote the
// second into the copy, after the last read.
void InputWalk::NoteCutRecord() {
  for (std::size_t at = pos_; at + 2 < nul_at_; ++at) {
    const unsigned char direction = window_->Byte(at + 2);
    if (window_->Byte(at) != kSeparator || (direction != kLetterVe && direction != kLetterI))
      continue;
    reporter_.Note(name_ + ": offset " + std::to_string(Offset(at)) +
                   ": a record was cut short when the file was rotated: its first line was read, "
                   "the rest went with the old text");
    return;
  }
}

void InputWalk::NoteNulRun() {
  if (nul_run_length_ == 0) return;
  if (ReadLostBytes()) {  // the zeros that lost bytes read as, not the file's own NUL bytes
    nul_run_length_ = 0;
    return;
  }
  nul_notes_.Skipped(nul_run_start_, nul_run_length_);
  nul_run_length_ = 0;
}

void InputWalk::SayWhatTheReadingSaw() {
  const Options& options = settings_.options;
  std::string notes = watch_.Notes(name_, options.as_plugin ? HiddenRecordsNote::kMissing
                                          : options.verbose ? HiddenRecordsNote::kCount
                                                            : HiddenRecordsNote::kNone);
  if (year_plan_.Ready()) {
    const UnixSeconds anchor = plan_anchor_;
    const char* words = options.today    ? "the end of the day --today names"
                        : anchor < Now() ? "the file's last write"
                                         : "now";
    notes += year_plan_.Notes(name_, *reading_choice_.zone, anchor, words);
  }
  for (std::size_t start = 0; start < notes.size();) {
    const std::size_t end = notes.find('\n', start);
    reporter_.Note(std::string_view(notes).substr(start, end - start));
    start = end + 1;
  }
}

void InputWalk::ReportProgress(std::size_t index) {
  const std::uint64_t total = source_.SizeHint();
  if (total != 0) reporter_.Progress(name_, std::min(Offset(index), total), total);
}

// The offsets of a call's records are counted from its position: they lie in its text.
TextAtHand InputWalk::WindowText() const {
  return {TextStart(),          At(window_->End()), !TextEndsInWindow(),
          window_->LostBytes(), At(pos_),           Offset(pos_)};
}

// The last NUL run and the summary of them all, what the reading saw, then the source's failure,
// if any: the same however the walk ends, on one thread or on several, between texts or in one.
void InputWalk::EndReading() {
  NoteNulRun();
  nul_notes_.Summarise();
  reporter_.ProgressDone();
  SayWhatTheReadingSaw();
  if (window_->Failed()) std::rethrow_exception(window_->TakeFailure());
}

const RecordView* InputWalk::Next() {
  for (;;) {
    if (phase_ == Phase::kBetweenTexts) {
      SkipNuls();  // the NUL run the last text ended on
      if (pos_ == window_->End()) {
        if (window_->Fill()) continue;
        if (!window_->Ended() && !window_->Failed())
          continue;  // a followed input paused between texts
        EndReading();
        return nullptr;
      }
      StartText();
      continue;
    }

    if (step_.Call(WindowText(), At(pos_)) == CallResult::kRecord) {
      // The lines before the record's first line pass before the record.
      PassToLineBefore(pos_ + static_cast<std::size_t>(step_.Record().offset - Offset(pos_)));
      step_.Tell(watch_, Offset(pos_));
      pos_ = static_cast<std::size_t>(step_.Next() - At(0));
      if (++items_since_report_ == kItemsBetweenReports) {
        items_since_report_ = 0;
        ReportProgress(pos_);
      }
      if (step_.Passes(settings_.options)) return &step_.Record();
      continue;
    }
    if (!step_.Found()) {
      LookForNul();
      if (nul_at_ < window_->End() || window_->Ended()) {
        step_.TellEnd(watch_);
        EndText();
        continue;
      }
    }
    // The call read up to the window's end: it is made again once more bytes are there.
    if (window_->Failed()) EndReading();
    PassFinishedLines();
    step_.FreshSearchStart();
    window_->Fill();
  }
}

void InputWalk::WalkAll(ItemSink& sink, Output& out) {
  const Options& options = settings_.options;
  if (!walks_on_threads_) {
    while (const RecordView* record = Next()) sink.Add(*record);
    return;
  }
  ProgressToWindow progress([this](TextPos pos, TextPos oldest_needed) {
    ReportProgress(static_cast<std::size_t>(pos - At(0)));
    window_->PassedTo(static_cast<std::size_t>(oldest_needed - At(0)));
  });
  for (;;) {
    // Walks on threads over a long stretch of text at hand, else one call at a time.
    if (phase_ == Phase::kInText && !parallel_stuck_) {
      const std::size_t stretch_end = std::min(nul_at_, window_->End());
      // The stretch ends before the text's first NUL: it holds none.
      const TextAtHand text{TextStart(),          At(stretch_end), !TextEndsInWindow(),
                            window_->LostBytes(), At(pos_),        Offset(pos_)};
      TextObserver* const lines = settings_.text_observer;
      const TextWalk walk{options, reading_choice_, &watch_, text, lines, At(passed_)};
      if (stretch_end - pos_ > options.segment_bytes) {
        if (!parallel_)
          parallel_ = std::make_unique<ParallelWalk>(options.jobs, settings_.segment_sinks,
                                                     SharesOf(options).segments);
        const WalkStop stop = parallel_->Walk(walk, sink, out, progress);
        const std::size_t stopped = static_cast<std::size_t>(stop.pos - At(0));
        if (lines != nullptr) passed_ = static_cast<std::size_t>(stop.lines_passed - At(0));
        // A walk that got less than half way is held back by a call that reads far ahead: the
        // rest of this text goes one call at a time, which remembers what it read.
        if (stop.provisional && stopped - pos_ < (stretch_end - pos_) / 2) parallel_stuck_ = true;
        pos_ = stopped;
        step_.FreshState();
        if (!stop.provisional) {
          // The walk ended on the text's first NUL, which may not have been looked for.
          nul_at_ = stopped;
          nul_unknown_from_ = SIZE_MAX;
          EndText();
        } else if (window_->Failed()) {
          EndReading();
        } else {
          window_->Fill();
        }
        continue;
      }
    }
    const RecordView* record = Next();
    if (record == nullptr) return;
    sink.Add(*record);
  }
}

}  // namespace kelpalog
