#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "cli/base/output.h"
#include "cli/base/reporter.h"
#include "cli/input/byte_source.h"
#include "cli/settings/options.h"
#include "cli/time/stamp_reading.h"
#include "cli/walk/call_step.h"
#include "cli/walk/item_sink.h"
#include "cli/walk/nul_run_notes.h"
#include "cli/walk/parallel_walk.h"
#include "cli/walk/reading_watch.h"
#include "cli/walk/text_observer.h"
#include "cli/walk/text_window.h"
#include "scan/text.h"

namespace kelpalog {

// What every walk of one run shares: the filters, the reading (anchored on each input's own
// last write), and the sinks of the segments of a walk on threads (none: the walk stays on one
// thread).
struct WalkSettings {
  const Options& options;
  ReadingChoice reading;
  SegmentSinkMaker segment_sinks;
  // The most that the window's buffers may take at once, those it grows out of included.
  std::size_t window_bytes;
  // Hears of every byte of the texts as the walk goes past it (--all-lines), or null: the text
  // observer of the sink the walk is given. With one, the segments' sinks have observers alike
  // (ItemSink::Text), or there are none.
  TextObserver* text_observer = nullptr;
};

// One input walked as GetItem walks it, over a window of its bytes that its source fills as the
// walk goes: the input is never held whole, and a log of any size is read in little memory.
//
// The window ends with a NUL that is not the input's. A call whose reads reached that NUL may
// change once more bytes come, so it is made again then; only calls that read nothing up to it
// are taken. A record is never cut at the window's edge. Each NUL-free stretch of the input is
// walked as a text of its own, and each run of NUL bytes skipped is noted with its offsets.
class InputWalk final : private WindowUser {
 public:
  InputWalk(std::string name, ByteSource& source, const WalkSettings& settings, Reporter& reporter);

  // Whether the input looks like this log: TestBlock on the start of its first text, as a host
  // offers it the start of a file, or a start that reads as a log with no records yet
  // (ReadsAsEmptyLog: an empty file, session lines only). Reads as much of the input as that
  // takes; a followed input that has no records yet is waited on.
  bool LooksLikeLog();
  std::size_t TextBytesUpTo(std::size_t most);

  // The next record that passes the filters, valid until the next call of Next or WalkAll;
  // null at the input's end. When the source fails (a damaged archive, a file that shrank),
  // every record that the bytes before the failure make whole comes out first, then the
  // source's InputError is thrown. So too when a call reads further ahead than the window may
  // grow (settings.window_bytes): the records before that call come out, then an InputError that
  // names its offset and the memory bound. Either way, what the reading saw is said first.
  const RecordView* Next();

  // Every remaining item that passes the filters, through `sink` (which writes to `out`), or,
  // given segment sinks, on options.jobs threads where a long stretch of text is at hand, with
  // the same output.
  void WalkAll(ItemSink& sink, Output& out);

  // Called before each read from the source, which may block: what is written so far goes out.
  void FlushBeforeReads(Output* out) { window_->FlushBeforeReads(out); }

 private:
  enum class Phase { kBetweenTexts, kInText };

  // What the window asks of the walk, and tells it.
  std::size_t KeepFrom() const override;
  std::size_t Position() const override { return pos_; }
  void Moved(std::size_t by, std::uintptr_t from, std::intptr_t shift) override;
  void Arrived(std::size_t from, std::size_t first_nul, bool read_ahead) override;
  bool PassOverTextWithoutRecords() override;

  void PlanYears();
  void PlanYearsOfAnotherReading();
  void PlanYearsOfWrittenText();
  void SkipNuls();
  void StartText();
  void EndText();
  void LookForNul();
  // The observer hears of the bytes up to `to`, if it has not yet.
  void PassTo(std::size_t to);
  void PassToLineBefore(std::size_t at);
  // Before the walk waits for more bytes: the lines that no record can hold any more.
  void PassFinishedLines();
  void NoteCutRecord();
  void NoteNulRun();
  std::uint64_t Offset(std::size_t index) const { return window_->Offset(index); }
  kelpa::TextPos At(std::size_t index) const { return window_->At(index); }
  kelpa::TextPos TextStart() const { return At(text_start_known_ ? text_start_ : 0); }
  bool TextEndsInWindow() const {
    return nul_at_ < window_->End() || window_->Ended() || window_->Idle();
  }
  // Whether bytes of the window were lost (a mapped file that shrank): a call that ends now may
  // have read zeros for them, and is not taken.
  bool ReadLostBytes() const {
    const std::atomic<bool>* lost = window_->LostBytes();
    return lost != nullptr && lost->load(std::memory_order_acquire);
  }
  void ReportProgress(std::size_t index);  // the walk has come to the window's byte `index`
  void SayWhatTheReadingSaw();
  // The bytes of the window that the calls are made over.
  TextAtHand WindowText() const;
  // Every walk of the input ends here, at the input's end or on a failure.
  void EndReading();

  std::string name_;
  ByteSource& source_;
  const WalkSettings& settings_;
  Reporter& reporter_;
  NulRunNotes nul_notes_;
  bool walks_on_threads_;  // long stretches of text go to a ParallelWalk

  Phase phase_ = Phase::kBetweenTexts;
  std::size_t pos_ = 0;            // where the next call is made, or the NUL run goes on
  std::size_t text_start_ = 0;     // the text's first byte, while it is in the window
  bool text_start_known_ = false;  // else the window starts well inside the text
  std::size_t nul_at_ = 0;         // the text's first NUL in the window, or its end
  // Bytes from here to the window's end have not been looked at for a NUL (SIZE_MAX: all have):
  // nul_at_ is then the window's end, and only a call that finds no record, which may have met
  // one, makes the walk look.
  std::size_t nul_unknown_from_ = SIZE_MAX;
  // The window hands out its bytes without looking for NUL bytes in them (a mapped file): a new
  // text's end is then not looked for either until a call needs it.
  bool window_leaves_nuls_ = false;
  std::uint64_t nul_run_start_ = 0;
  std::uint64_t nul_run_length_ = 0;
  bool first_text_ = true;
  bool waiting_told_ = false;  // a followed input too short to be recognised yet
  std::size_t passed_ = 0;     // the observer has heard of the text's bytes before this one

  bool parallel_stuck_ = false;             // a walk on threads could not get far in this text
  std::unique_ptr<ParallelWalk> parallel_;  // made for the first long stretch

  YearPlan year_plan_;            // the years of a whole log at hand, from its order
  UnixSeconds plan_anchor_ = 0;   // what the plan's last stamp is anchored on
  ReadingChoice reading_choice_;  // the settings' reading, anchored on this input
  CallStep step_;                 // the calls of the walk on this thread
  ReadingWatch watch_;
  std::uint64_t items_since_report_ = 0;

  std::unique_ptr<TextWindow> window_;  // last: its reads ahead end before the members above go
};

}  // namespace kelpalog
