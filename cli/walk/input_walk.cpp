#include "cli/walk/input_walk.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <utility>

#include "cli/filter/item_filter.h"
#include "cli/time/stamp_anchor.h"
#include "cli/walk/parallel_walk.h"
#include "scan/scan.h"
#include "scan/test_block.h"
#include "timeconv/get_date_time.h"

namespace kelpalog {
namespace {

using kelpa::TextPos;

// How much of an input's first text TestBlock is shown, as a host offers the start of a file.
constexpr std::size_t kRecognitionBlock = 64 * 1024;
// Kept before the next call's position when the window moves on: well over the core's
// look-behind for a record's stamp line.
constexpr std::size_t kKeptBehind = 4096;
static_assert(kKeptBehind >= kelpa::kStampLookBehind);
// Where bytes read ahead go in the spare buffer, at most: room before them for the window's last
// bytes, which the walk still needs.
constexpr std::size_t kMostAheadAt = 16 * 1024;
constexpr std::size_t kNotSearched = SIZE_MAX;
// Walks on threads take several segments at a time.
constexpr std::size_t kSegmentsPerRead = 4;
constexpr std::uint64_t kItemsBetweenReports = 4096;

constexpr unsigned char kSeparator = 0xFE;
// How far back from its position GetItem looks for a stamp line when its own line has none.
constexpr std::size_t kStampLookBehind = 256;
// How many positions are tried for a call that finds no record, before giving up on it.
constexpr std::size_t kPassOverTries = 64;

// GetItem looks for a record from the byte after the position it is given, and nothing may
// come before a text's first byte: a record whose first separator is that very byte cannot be
// read. Such a text is rare (a log resumed after a NUL run mid-record), so it is only reported.
bool StartsWithRecord(TextPos text) {
  return text[0] == kSeparator && text[1] != 0 && (text[2] == 0x82 || text[2] == 0x88);
}

// Whether GetItem takes the byte at p as a record's first separator when it looks there: a
// direction letter two bytes on, and text up to it.
bool HasDirectionLetter(TextPos p) {
  return p[0] != 0 && p[1] != 0 && (p[2] == 0x82 || p[2] == 0x88);
}

// "256 MiB", "1 GiB", or bytes when neither fits exactly.
std::string SizeText(std::size_t bytes) {
  if (bytes % (std::size_t{1} << 30) == 0) return std::to_string(bytes >> 30) + " GiB";
  if (bytes % (std::size_t{1} << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
  return std::to_string(bytes) + " bytes";
}

class ProgressToReporter final : public WalkProgress {
 public:
  explicit ProgressToReporter(std::function<void(TextPos)> report) : report_(std::move(report)) {}
  void Passed(TextPos pos, TextPos) override { report_(pos); }

 private:
  std::function<void(TextPos)> report_;
};

UnixSeconds Now() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// The run's reading, anchored on when this input was last written.
ReadingChoice Anchored(const WalkSettings& settings, const ByteSource& source) {
  ReadingChoice choice = settings.reading;
  if (!choice.as_plugin) {
    choice.anchor = StampAnchor(settings.options.today, settings.options.follow,
                                source.LastWritten(), *choice.zone, Now());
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
      window_limit_(settings.window_bytes),
      // With reads ahead, the window and the spare buffer each start at a quarter of the
      // window's share at most, which leaves room for the window to grow.
      read_size_(walks_on_threads_ ? std::max(settings.options.read_bytes,
                                              std::min(settings.options.segment_bytes *
                                                           kSegmentsPerRead * settings.options.jobs,
                                                       window_limit_ / 4))
                                   : settings.options.read_bytes),
      ahead_at_(std::min(kMostAheadAt, kKeptBehind + read_size_ / 2)),
      reading_choice_(Anchored(settings, source)),
      reading_(reading_choice_) {
  buffer_.assign(read_size_ + kKeptBehind + 1, 0);
}

bool InputWalk::LooksLikeLog() {
  for (;;) {
    SkipNuls();  // a leading NUL run is passed over, and noted when the walk starts
    const std::size_t text_bytes = FindNul(pos_) - pos_;
    // A followed input is waited for until its start passes or its whole block is there.
    const bool whole_block =
        text_bytes >= kRecognitionBlock || FindNul(pos_) < end_ || ended_ || failure_;
    if (idle_ && !waiting_told_ && !whole_block) {
      reporter_.Note(name_ + ": waiting for more text to tell whether it is a Kelpa log");
      waiting_told_ = true;
    }
    // A start that passes is enough: more text after it cannot make it fail.
    if (whole_block || (pos_ < end_ && kelpa::TestBlock(At(pos_)))) {
      bool looks_like_log;
      if (text_bytes <= kRecognitionBlock) {
        looks_like_log = kelpa::TestBlock(At(pos_));
      } else {
        std::vector<unsigned char> block(At(pos_), At(pos_) + kRecognitionBlock);
        block.push_back(0);
        looks_like_log = kelpa::TestBlock(block.data());
      }
      // An input that failed before its start could be told is reported as failed (a damaged
      // archive), not as some other kind of file.
      if (!looks_like_log && failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
      return looks_like_log;
    }
    Fill();
  }
}

// Passes over NUL bytes from pos_, counting them into the run to be noted; the NUL of ours
// between two files of a followed input is not counted.
void InputWalk::SkipNuls() {
  while (pos_ < end_ && buffer_[pos_] == 0) {
    if (pos_ != restart_nul_) {
      if (nul_run_length_ == 0) nul_run_start_ = Offset(pos_);
      ++nul_run_length_;
    } else {
      NoteNulRun();
      restart_nul_ = SIZE_MAX;
      first_text_ = true;
    }
    ++pos_;
  }
}

std::size_t InputWalk::FindNul(std::size_t from) const {
  const void* nul = std::memchr(At(from), 0, end_ - from);
  return nul == nullptr ? end_ : static_cast<std::size_t>(static_cast<TextPos>(nul) - At(0));
}

// Reads more of the input after the window's bytes. False when none came: at the input's end,
// after a failure of the source (kept for when the walk needs the bytes), or when a followed
// input paused.
bool InputWalk::Fill() {
  if (ended_ || failure_) return false;
  if (ahead_.pending) return TakeReadAhead();
  // At the bound, what room there is left is still read into: those bytes may settle the call.
  if (!MakeRoomAtBound(read_size_ / 2) && end_ == buffer_.size() - 1) return StopAtBound();
  if (flush_before_reads_ != nullptr) flush_before_reads_->Flush();
  std::size_t got = 0;
  try {
    got = source_.Read(std::span(buffer_.data() + end_, buffer_.size() - 1 - end_));
  } catch (const InputError&) {
    failure_ = std::current_exception();
    return false;
  }
  if (got == 0) return NoBytes(source_.WhyNoBytes());
  // A followed log is still being written: its stamps lie at or before now, as it goes on.
  if (settings_.options.follow && !settings_.options.today) reading_.Reanchor(Now());
  Took(got, kNotSearched);
  StartReadAhead();
  return true;
}

// A read that gave no bytes, for the reason the source gave. The window has room for one more.
bool InputWalk::NoBytes(ByteSource::Pause why) {
  switch (why) {
    case ByteSource::Pause::kEnd:
      ended_ = true;
      break;
    case ByteSource::Pause::kIdle:
      idle_ = true;
      break;
    case ByteSource::Pause::kRestart:
      // The bytes that follow begin a new text: a NUL of ours stands between the two, and
      // the offsets in notes start again from 0 after it.
      buffer_[end_] = 0;
      restart_offset_ = Offset(end_);
      restart_nul_ = end_++;
      buffer_offset_ = 0 - static_cast<std::uint64_t>(end_);
      buffer_[end_] = 0;
      return true;
  }
  return false;
}

// `got` bytes were put after the window's, the first NUL among them at `first_nul` (`got` when
// there is none), or kNotSearched.
void InputWalk::Took(std::size_t got, std::size_t first_nul) {
  idle_ = false;
  const std::size_t old_end = end_;
  end_ += got;
  buffer_[end_] = 0;
  if (phase_ == Phase::kInText && nul_at_ == old_end) {
    nul_at_ = first_nul == kNotSearched ? FindNul(old_end) : old_end + first_nul;
  }
}

// When the window is walked on threads, the next bytes of a source that never waits are read,
// and searched for NUL bytes, on a thread of their own meanwhile: neither holds up the walk
// between windows. A walk on one thread reads for itself: the bytes it reads are then in its own
// processor's cache, which measured faster than having them read on another. Not while a call
// that reads far ahead holds the walk back either: the window then grows by whole reads of all
// its room, which keeps the calls made again few.
void InputWalk::StartReadAhead() {
  if (!walks_on_threads_ || ahead_.pending || ended_ || failure_ || idle_ ||
      !source_.ReadsWithoutWaiting()) {
    return;
  }
  if (end_ - std::min(pos_, end_) > read_size_ + ahead_at_) return;
  ahead_ = {};
  ahead_.pending = true;
  reads_.Start([this] { ReadAhead(); });
}

// On the reads_ thread. Touches nothing but the source, spare_ and ahead_.
void InputWalk::ReadAhead() {
  try {
    if (spare_.size() < ahead_at_ + read_size_ + 1) spare_.assign(ahead_at_ + read_size_ + 1, 0);
    ahead_.got = source_.Read(std::span(spare_.data() + ahead_at_, read_size_));
  } catch (...) {  // an InputError, or no memory: given to the walk when it comes to these bytes
    ahead_.failure = std::current_exception();
    return;
  }
  if (ahead_.got == 0) {
    ahead_.pause = source_.WhyNoBytes();
    return;
  }
  const void* nul = std::memchr(spare_.data() + ahead_at_, 0, ahead_.got);
  ahead_.first_nul = nul == nullptr
                         ? ahead_.got
                         : static_cast<std::size_t>(static_cast<const unsigned char*>(nul) -
                                                    (spare_.data() + ahead_at_));
}

// Fill from the bytes read ahead. The window's bytes still needed (a few KiB as a rule) are
// copied in front of them, and the spare buffer becomes the window. When more are needed, as
// when a call reads far ahead, the window makes room as for a read and takes a copy of them.
bool InputWalk::TakeReadAhead() {
  reads_.Wait();
  ahead_.pending = false;
  if (ahead_.failure) {
    failure_ = std::exchange(ahead_.failure, nullptr);
    return false;
  }
  if (ahead_.got == 0) {
    if (!MakeRoomAtBound(1)) return StopAtBound();
    return NoBytes(ahead_.pause);
  }
  if (end_ >= ahead_at_ && end_ - ahead_at_ <= KeepFrom()) {
    const unsigned char first = spare_[ahead_at_];
    Move(end_ - ahead_at_, spare_);  // the window's NUL lands on the first byte read ahead
    spare_[ahead_at_] = first;
    buffer_.swap(spare_);
  } else {
    if (!MakeRoomAtBound(ahead_.got)) return StopAtBound();
    std::memcpy(buffer_.data() + end_, spare_.data() + ahead_at_, ahead_.got);
  }
  Took(ahead_.got, ahead_.first_nul);
  StartReadAhead();
  return true;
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
  }
  return keep_from;
}

// Makes room for `room` bytes after the window's: the bytes the walk is done with go, or the
// window grows when it holds nothing else (a call that reads far ahead holds the walk back), as
// far as its share of the memory bound allows. False when even that gives no room.
bool InputWalk::MakeRoom(std::size_t room) {
  if (buffer_.size() - 1 - end_ >= room) return true;
  const std::size_t keep_from = KeepFrom();
  const std::size_t kept = end_ - keep_from;
  const bool fits_when_moved = buffer_.size() - 1 - kept >= room;
  if (keep_from >= kept && keep_from >= read_size_ / 2 && fits_when_moved) {
    Move(keep_from, buffer_);
    return true;
  }
  // The old buffer and the spare one (which walks on threads make at their first read ahead)
  // are held while the bytes move to the new one.
  const std::size_t spare = walks_on_threads_ ? ahead_at_ + read_size_ + 1 : 0;
  const std::size_t held = buffer_.size() + std::max(spare_.size(), spare);
  const std::size_t allowed = window_limit_ > held ? window_limit_ - held : 0;
  const std::size_t size =
      std::min(std::max(buffer_.size() * 2, kept + std::max(room, read_size_) + 1), allowed);
  if (size < kept + room + 1) {
    // At the bound, the bytes the walk is done with still go, unless that would copy far more
    // than it frees.
    if (!fits_when_moved || keep_from == 0 || keep_from < kept / 4) return false;
    Move(keep_from, buffer_);
    return true;
  }
  std::vector<unsigned char> grown(size, 0);
  Move(keep_from, grown);
  buffer_.swap(grown);
  return true;
}

// MakeRoom, and at the bound, when the walk is held back by a call that has found no record yet,
// MakeRoom once more after passing over the text that cannot hold its record.
bool InputWalk::MakeRoomAtBound(std::size_t room) {
  return MakeRoom(room) || (PassOverTextWithoutRecords() && MakeRoom(room));
}

// A call that finds no record in the window gives what a call from a later position gives, when
// neither could take a byte in between as a record's start and both find the same stamp line.
// GetItem looks for the record's stamp line back from the record to the last line feed after
// the call's position, else at the position's own line (and 256 bytes back). So a later call
// finds the same one when the last line feed that the earlier call sees is one it sees too, or
// when neither call finds one. The walk then calls from there, and the window lets go of the
// bytes before it: a long stretch without records is read exactly in bounded memory.
bool InputWalk::PassOverTextWithoutRecords() {
  if (phase_ != Phase::kInText || end_ < pos_ + 3) return false;
  const std::size_t judged = end_ - 2;  // a byte from here on may yet start a record
  if (HasDirectionLetter(At(pos_ + 1))) return false;
  for (std::size_t p = pos_ + 1; p < judged; ++p) {
    const void* separator = std::memchr(At(p), kSeparator, judged - p);
    if (separator == nullptr) break;
    p = static_cast<std::size_t>(static_cast<TextPos>(separator) - At(0));
    if (HasDirectionLetter(At(p))) return false;
  }
  std::size_t line_feed = judged;  // the last one in [pos_, judged), or judged when none is
  for (std::size_t p = judged; p > pos_;) {
    if (buffer_[--p] == kelpa::kLineFeed) {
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
    const TextPos look_back_to = behind > kStampLookBehind ? pos - kStampLookBehind : TextStart();
    no_stamp = !kelpa::IsStampLine(pos) &&
               (TextStart() == pos || kelpa::FindStampLineStart(look_back_to, pos) == nullptr);
  }
  std::size_t to = pos_;
  // Far on, past the last line feed, a position whose call finds no stamp line either.
  // The 18 bytes of a stamp line, and the letter GetItem looks for, lie before `judged`.
  const std::size_t far_from = (line_feed != judged ? line_feed : pos_) + kStampLookBehind;
  const std::size_t first_try = judged > 64 ? judged - 64 : 0;
  for (std::size_t q = first_try; no_stamp && q > far_from && q + kPassOverTries > first_try; --q) {
    if (!kelpa::IsStampLine(At(q)) && !kelpa::IsStampLine(At(q - kStampLookBehind)) &&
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
  pos_ = to;
  state_ = {};
  memo_.Forget();
  return true;
}

// A call reads further ahead than the window may grow: the items before it are out, and the
// walk ends here rather than take more memory than it was given.
bool InputWalk::StopAtBound() {
  failure_ = std::make_exception_ptr(InputError(
      name_ + ": offset " + std::to_string(Offset(pos_)) + ": stopped at the memory bound of " +
      SizeText(settings_.options.max_memory) +
      ": a record from there on reads further ahead than the reader may hold (--max-memory)"));
  return false;
}

// Moves the window's bytes from keep_from on to the start of `into` (the window's own buffer or
// a larger one), and every position with them.
void InputWalk::Move(std::size_t keep_from, std::vector<unsigned char>& into) {
  const auto old_address = reinterpret_cast<std::uintptr_t>(buffer_.data());
  std::memmove(into.data(), buffer_.data() + keep_from, end_ - keep_from + 1);
  memo_.Moved(old_address + keep_from, reinterpret_cast<std::intptr_t>(into.data()) -
                                           static_cast<std::intptr_t>(old_address + keep_from));
  // A call made from a fresh state gives what it gives after a taken call.
  state_.last_search_start = nullptr;
  end_ -= keep_from;
  pos_ -= keep_from;
  nul_at_ -= std::min(nul_at_, keep_from);
  if (restart_nul_ != SIZE_MAX) {
    restart_nul_ = restart_nul_ >= keep_from ? restart_nul_ - keep_from : SIZE_MAX;
  }
  buffer_offset_ += keep_from;
  if (text_start_known_ && text_start_ < keep_from) text_start_known_ = false;
  text_start_ -= std::min(text_start_, keep_from);
}

void InputWalk::StartText() {
  NoteNulRun();
  while (end_ - pos_ < 3 && Fill()) {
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
  nul_at_ = FindNul(pos_);
  state_ = {};
  memo_.Forget();
  parallel_stuck_ = false;
}

void InputWalk::EndText() {
  if (nul_at_ == restart_nul_) NoteCutRecord();
  phase_ = Phase::kBetweenTexts;
  pos_ = nul_at_;
}

// The old text of a rotated log ends here, and a record begun after the last one read cannot end
// now: a writer that had written its first line when the log was copied and truncated wrote the
// second into the copy, after the last read.
void InputWalk::NoteCutRecord() {
  for (std::size_t at = pos_; at + 2 < nul_at_; ++at) {
    const unsigned char direction = buffer_[at + 2];
    if (buffer_[at] != kSeparator || (direction != 0x82 && direction != 0x88)) continue;
    const std::uint64_t offset = restart_offset_ - (restart_nul_ - at);
    reporter_.Note(name_ + ": offset " + std::to_string(offset) +
                   ": a record was cut short when the file was rotated: its first line was read, "
                   "the rest went with the old text");
    return;
  }
}

void InputWalk::NoteNulRun() {
  if (nul_run_length_ == 0) return;
  nul_notes_.Skipped(nul_run_start_, nul_run_length_);
  nul_run_length_ = 0;
}

void InputWalk::SayWhatTheReadingSaw() {
  const std::string notes = watch_.Notes(name_);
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

bool InputWalk::Next(kelpa::LogItem& item) {
  for (;;) {
    if (phase_ == Phase::kBetweenTexts) {
      SkipNuls();  // the NUL run the last text ended on
      if (pos_ == end_) {
        if (Fill()) continue;
        if (!ended_ && !failure_) continue;  // a followed input paused between texts
        NoteNulRun();
        nul_notes_.Summarise();
        reporter_.ProgressDone();
        SayWhatTheReadingSaw();
        if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
        return false;
      }
      StartText();
      continue;
    }

    const TextPos pos = At(pos_);
    const TextPos next =
        kelpa::GetItemRemembering(state_, memo_, reading_.Get(), TextStart(), pos, item);
    const bool text_ends = TextEndsInWindow();
    if (next != nullptr &&
        (text_ends || memo_.reach < reinterpret_cast<std::uintptr_t>(At(end_)))) {
      Saw(item);
      pos_ = static_cast<std::size_t>(next - At(0));
      if (++items_since_report_ == kItemsBetweenReports) {
        items_since_report_ = 0;
        ReportProgress(pos_);
      }
      if (Accepts(settings_.options, item)) return true;
      continue;
    }
    if (next == nullptr && (nul_at_ < end_ || ended_)) {
      EndText();
      continue;
    }
    // The call read up to the window's end: it is made again once more bytes are there.
    if (failure_) {
      nul_notes_.Summarise();
      reporter_.ProgressDone();
      std::rethrow_exception(std::exchange(failure_, nullptr));
    }
    state_.last_search_start = nullptr;
    Fill();
  }
}

void InputWalk::WalkAll(ItemSink& sink, Output& out) {
  kelpa::LogItem item{};
  const Options& options = settings_.options;
  if (!walks_on_threads_) {
    while (Next(item)) sink.Add(item);
    return;
  }
  ProgressToReporter progress(
      [this](TextPos pos) { ReportProgress(static_cast<std::size_t>(pos - At(0))); });
  for (;;) {
    // Walks on threads over a long stretch of text at hand, else one call at a time.
    if (phase_ == Phase::kInText && !parallel_stuck_) {
      const std::size_t stretch_end = std::min(nul_at_, end_);
      const bool may_grow = !TextEndsInWindow();
      const TextWalk walk{options,     reading_choice_, &watch_,         Offset(pos_),
                          TextStart(), At(pos_),        At(stretch_end), may_grow};
      // The stretch ends before the text's first NUL: it holds none.
      if (stretch_end - pos_ > options.segment_bytes) {
        if (!parallel_)
          parallel_ = std::make_unique<ParallelWalk>(options.jobs, settings_.segment_sinks,
                                                     SharesOf(options.max_memory).segments);
        const WalkStop stop = parallel_->Walk(walk, sink, out, progress);
        const std::size_t stopped = static_cast<std::size_t>(stop.pos - At(0));
        // A walk that got less than half way is held back by a call that reads far ahead: the
        // rest of this text goes one call at a time, which remembers what it read.
        if (stop.provisional && stopped - pos_ < (stretch_end - pos_) / 2) parallel_stuck_ = true;
        pos_ = stopped;
        state_ = {};
        if (!stop.provisional) {
          EndText();
        } else if (failure_) {
          nul_notes_.Summarise();
          reporter_.ProgressDone();
          std::rethrow_exception(std::exchange(failure_, nullptr));
        } else {
          Fill();
        }
        continue;
      }
    }
    if (!Next(item)) return;
    sink.Add(item);
  }
}

}  // namespace kelpalog
