#include "cli/walk/parallel_walk.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

#include "cli/base/block_output.h"

// Why walking from any segment start gives the single walk's output. A GetItem call whose search
// state is fresh, or was left by an earlier successful call of the same walk, gives a result that
// depends on its position alone: the state then holds that call's second separator, which lies
// before the position returned, and every search of the next call starts after that. Positions
// returned strictly increase. So two walks of one text that ever call GetItem at the same
// position agree from there on, and one walk's output can be cut at that call and the other's
// taken from it. A walk from a segment's start goes on past the next segment's start until it
// meets a call of the next segment's walk; when none lies within the overlap, the thread that
// writes the output walks on by itself until it meets one.
//
// With lines, a call's output is what the walk writes while making it: the lines up to the line
// that holds its record's first separator, which the record before it decides, then the record.
// The output is cut after the common call instead, and only where the next walk's observer stands
// as the single walk's does: it heard of the record's first line from its start (it starts at a
// line start of its own, with no record's lines to come), and its lines' time is the single
// walk's. A line's time is the last stamp's, however far back; an observer that has seen one
// since its start has the single walk's, and one that has not has none (0), which is the single
// walk's only where that has none either (a stretch whose stamps all read as no time). From there
// on both write the same lines.

namespace kelpalog {
namespace {

using kelpa::TextPos;

// How often the lone walk reports.
constexpr unsigned kCallsBetweenChecks = 4096;
// How often a segment's walk looks whether it has been called off or holds too much: a call's
// item takes a few hundred bytes at most, so a slot passes its share by some KiB at most.
constexpr unsigned kCallsBetweenLooks = 64;
// The shortest segment handed out, unless segment_bytes is shorter: twice the default overlap,
// so that a segment's walk is mostly its own.
constexpr std::size_t kLeastSegmentBytes = 16 << 10;
// What a segment is to hold as a share of what it may hold (2/3): its output is foreseen from
// the segments before it, and the room left takes a denser stretch of items.
constexpr std::size_t kAimedShareTimes3 = 2;
// Before any segment has been walked, its output is foreseen at this many bytes (and its calls')
// per byte of text, in 256ths: JSON lines come to about 2.1 times the realistic log.
constexpr std::size_t kFirstHeldPer256 = 640;

struct Call {
  TextPos pos;              // where GetItem was called
  std::size_t output_size;  // the segment's output before the item of that call
  // What the call found, filters aside, for the walk's ReadingWatch.
  bool found = false;
  std::uint32_t hidden = 0;  // records the plug-in's reading passes over (CallStep::Hidden)
  std::int32_t time = 0;
  ItemLosses lost{};  // what the plug-in's reading lost of the record (CallStep::AddLosses)
  // With lines: the segment's output after the call, and whether the output may go on from
  // there in this segment (see above).
  std::size_t output_after = 0;
  bool aligned = false;        // its observer heard of the record's lines from their start
  std::int32_t line_time = 0;  // and its lines' time then
};

// Whether the output may go on in the segment of call `joined` after it, from a walk whose lines'
// time is then `line_time`.
bool GoesOnFrom(const Call& joined, std::int32_t line_time) {
  return joined.aligned && joined.line_time == line_time;
}

// One segment's walk. The slot is reused by a later segment once the writer is done with it,
// and keeps its output's blocks: lines are written once, into memory already mapped, and the
// writer hands those blocks on as they are.
// Each slot has cache lines of its own: the walks update their slots' vectors and outputs on
// every item, and slots sharing a line would make the threads take it from each other each time.
struct alignas(64) Segment {
  std::size_t index = 0;
  std::size_t begin = 0;  // the offset of its first byte in the text
  std::size_t end = 0;    // the offset of the next segment's first byte
  bool done = false;
  std::vector<Call> calls;   // every call, accepted or not, in the order made
  TextPos resume = nullptr;  // where the walk stopped past its limit; null: at the text's end
  bool provisional = false;  // the last call read up to the end of a text that may grow
  kelpa::TextPos lines_start = nullptr;   // with lines: where its observer began
  kelpa::TextPos lines_passed = nullptr;  // and the first byte it has not heard of
  BlockOutput out;
  std::unique_ptr<ItemSink> writer;
  std::exception_ptr error;
};

std::size_t OffsetOf(TextPos pos, TextPos text) {
  return static_cast<std::size_t>(pos - text);
}

std::size_t SaturatingAdd(std::size_t a, std::size_t b) {
  return a > SIZE_MAX - b ? SIZE_MAX : a + b;
}

TextPos Terminator(TextPos pos) {
  return pos + std::strlen(reinterpret_cast<const char*>(pos));
}

// Tells a text observer of the lines a walk goes past, as the walk on one thread does: those up
// to the line that holds a record's first separator before the record reaches the sink.
struct LinePass {
  TextObserver* observer = nullptr;
  TextPos passed = nullptr;  // the first byte it has not heard of

  void To(TextPos to, const TextWalk& walk, CallStep& step) {
    if (to <= passed) return;
    const auto offset = static_cast<std::uint64_t>(
        static_cast<std::int64_t>(walk.text.origin_offset) + (passed - walk.text.origin));
    observer->Passed({reinterpret_cast<const char*>(passed), static_cast<std::size_t>(to - passed)},
                     offset, step.Reading().Get(), walk.text.lost_bytes);
    passed = to;
  }

  // Before the record of the call just made, which stood.
  void BeforeRecord(const TextWalk& walk, CallStep& step) {
    const TextPos first = RecordStart(walk, step);
    for (TextPos p = first; p > passed; --p) {
      if (p[-1] == kelpa::kLineFeed) {
        To(p, walk, step);
        return;
      }
    }
  }

  static TextPos RecordStart(const TextWalk& walk, const CallStep& step) {
    return walk.text.origin + (step.Record().offset - walk.text.origin_offset);
  }
};

// The first line start at or after `pos`, a byte after the text's first; `end` if none.
TextPos LineStartFrom(TextPos pos, TextPos end) {
  const void* line_feed =
      std::memchr(pos - 1, kelpa::kLineFeed, static_cast<std::size_t>(end - pos + 1));
  return line_feed != nullptr ? static_cast<TextPos>(line_feed) + 1 : end;
}

// Writes a segment's output from offset `from` to offset `to`; `pieces` is room to gather them.
void WriteBetween(const BlockOutput& segment_out, std::size_t from, std::size_t to, Output& out,
                  std::vector<std::string_view>& pieces) {
  pieces.clear();
  segment_out.Pieces(from, to, pieces);
  out.WritePieces(pieces);
}

}  // namespace

// A pool of threads that walk the segments of one text after another, in order, at most a few
// segments ahead of the one the writer holds. It lives as long as the input's walk, so that
// each window of the input costs no thread starts and its slots keep their memory. The
// destructor calls the walk off and joins every thread.
//
// Its threads share one mutex and condition of their own rather than the BoundedQueue the other
// threads of the program hand work over with: segments are not handed over in turn, but taken
// by number up to a limit the writer moves on, and their walks fill slots that the writer waits
// for one by one in the order of the text; End waits for every thread to leave the text. A queue
// of segment numbers would leave all of that to a lock beside it.
class SegmentWalkers {
 public:
  SegmentWalkers(unsigned jobs, const SegmentSinkMaker& segment_sinks, std::size_t memory)
      : threads_wanted_(std::max(jobs, 1u)),
        slots_(2 * threads_wanted_),
        most_held_(memory / slots_.size() / 2),
        held_per_256_(kFirstHeldPer256) {
    for (Segment& slot : slots_) slot.writer = segment_sinks(slot.out);
  }

  ~SegmentWalkers() {
    {
      const std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    called_off_.store(true, std::memory_order_relaxed);
    work_.notify_all();
    threads_.clear();  // joins, before the slots go
  }

  SegmentWalkers(const SegmentWalkers&) = delete;
  SegmentWalkers& operator=(const SegmentWalkers&) = delete;

  // Hands out the segments of a text `length` bytes long; the threads start on the first text.
  void Begin(const TextWalk& walk, std::size_t length) {
    {
      const std::lock_guard lock(mutex_);
      walk_ = &walk;
      segment_bytes_ = std::max<std::size_t>(walk.options.segment_bytes, 1);
      length_ = length;
      next_begin_ = 0;
      next_ = 0;
      dropped_ = 0;
      called_off_.store(false, std::memory_order_relaxed);
      known_end_.store(nullptr, std::memory_order_relaxed);
    }
    while (threads_.size() < threads_wanted_) threads_.emplace_back([this] { Work(); });
    work_.notify_all();
  }

  // Calls the text's walks off and waits for every thread to leave it.
  void End() {
    std::unique_lock lock(mutex_);
    next_begin_ = length_;
    called_off_.store(true, std::memory_order_relaxed);
    WriterWait(lock, [&] { return walking_ == 0; });
    for (Segment& slot : slots_) {
      slot.done = false;
      slot.calls.clear();
      slot.out.Clear();
    }
    walk_ = nullptr;
  }

  // Whether the text has a segment k. k is at most one past the oldest segment not yet dropped.
  bool Exists(std::size_t k) {
    std::unique_lock lock(mutex_);
    WriterWait(lock, [&] { return next_ > k || next_begin_ >= length_; });
    return next_ > k;
  }

  // Where segment k starts, while its slot holds it.
  TextPos Start(std::size_t k) const {
    return walk_->text.origin + slots_[k % slots_.size()].begin;
  }

  // Waits for segment k's walk. k is the oldest segment not yet dropped or the one after it.
  Segment& Get(std::size_t k) {
    Segment& slot = slots_[k % slots_.size()];
    std::unique_lock lock(mutex_);
    WriterWait(lock, [&] { return slot.done && slot.index == k; });
    if (slot.error) std::rethrow_exception(slot.error);
    return slot;
  }

  // The writer is done with segment k, the oldest not yet dropped: its slot takes a later one.
  void Drop(std::size_t k) {
    Segment& slot = slots_[k % slots_.size()];
    slot.calls.clear();
    slot.out.Clear();
    {
      const std::lock_guard lock(mutex_);
      slot.done = false;
      dropped_ = k + 1;
    }
    work_.notify_one();  // one slot for one walk
  }

 private:
  // The writer waits for `ready` alone, and the walks wake it only while it waits: waking every
  // thread at every segment's end cost the kernel more than the walks at short segments.
  template <typename Ready>
  void WriterWait(std::unique_lock<std::mutex>& lock, Ready ready) {
    while (!ready()) {
      writer_waits_ = true;
      writer_.wait(lock);
      writer_waits_ = false;
    }
  }

  // Wakes the writer if it waits; `lock` is let go first.
  void TellWriter(std::unique_lock<std::mutex>& lock) {
    const bool waits = writer_waits_;
    lock.unlock();
    if (waits) writer_.notify_one();
  }

  void Work() {
    for (;;) {
      std::size_t k;
      {
        std::unique_lock lock(mutex_);
        work_.wait(lock, [&] {
          return stopping_ ||
                 (walk_ != nullptr && next_begin_ < length_ && next_ < dropped_ + slots_.size());
        });
        if (stopping_) return;
        k = next_++;
        Segment& slot = slots_[k % slots_.size()];
        slot.index = k;
        slot.begin = next_begin_;
        slot.end = next_begin_ + std::min(length_ - next_begin_, SegmentLength());
        next_begin_ = slot.end;
        ++walking_;
        TellWriter(lock);  // it may wait to know whether segment k exists
      }
      Segment& slot = slots_[k % slots_.size()];
      slot.error = nullptr;
      try {
        Walk(k, slot);
        Learn(slot);
      } catch (...) {
        slot.error = std::current_exception();
      }
      {
        std::unique_lock lock(mutex_);
        slot.done = true;
        --walking_;
        TellWriter(lock);
      }
    }
  }

  // Walks from the segment's start with a fresh search state until a call would start past the
  // next segment's start and the overlap, or the text ends.
  void Walk(std::size_t k, Segment& segment) {
    const TextWalk& walk = *walk_;
    const TextPos start = Start(k);
    segment.resume = nullptr;
    segment.provisional = false;
    // Past the end of this text, in the next one: no call of this walk can come there.
    const TextPos end = known_end_.load(std::memory_order_relaxed);
    if (end != nullptr && start > end) return;

    const std::size_t limit = SaturatingAdd(segment.end, walk.options.overlap_bytes);
    CallStep step(walk.reading);
    LinePass lines;
    if (walk.lines != nullptr) {
      lines.observer = segment.writer->Text();
      if (k == 0) {  // the output goes on from the walk on the writer's thread
        lines.observer->TakeStateOf(*walk.lines);
        lines.passed = walk.lines_from;
      } else {
        lines.observer->Restart();
        lines.passed = LineStartFrom(start, walk.text.end);
      }
      segment.lines_start = lines.passed;
    }
    // However the walk stops, the writer learns how far its observer heard.
    struct KeepPassed {
      Segment& segment;
      const LinePass& lines;
      ~KeepPassed() { segment.lines_passed = lines.passed; }
    } keep_passed{segment, lines};
    TextPos pos = start;
    unsigned calls_to_look = kCallsBetweenLooks;
    for (;;) {
      if (OffsetOf(pos, walk.text.origin) > limit) {
        segment.resume = pos;
        return;
      }
      segment.calls.push_back({pos, segment.out.size()});
      const CallResult result = step.Call(walk.text, pos);
      if (result == CallResult::kProvisional) {
        segment.provisional = true;
        return;
      }
      if (result == CallResult::kNoRecord) {
        segment.calls.back().hidden = step.Hidden();
        NoteEnd(Terminator(pos));
        return;
      }
      // Kept for the watch, which hears of the calls whose output is written (see Walk).
      Call& call = segment.calls.back();
      call.found = true;
      call.hidden = step.Hidden();
      call.time = step.Record().item.time;
      step.AddLosses(call.lost);
      if (lines.observer != nullptr) {
        lines.BeforeRecord(walk, step);
        call.aligned =
            step.Passes(walk.options) && LinePass::RecordStart(walk, step) >= segment.lines_start;
        call.line_time = lines.observer->LineTime();
      }
      step.Offer(walk.options, *segment.writer);
      call.output_after = segment.out.size();
      pos = step.Next();
      if (--calls_to_look == 0) {
        calls_to_look = kCallsBetweenLooks;
        if (called_off_.load(std::memory_order_relaxed)) return;  // no one reads it any more
        // A segment whose items come out far longer than its text (crafted text: many tiny
        // records with long names) stops early too, and the writer walks on from there.
        if (Held(segment) > most_held_) {
          segment.resume = pos;
          return;
        }
      }
    }
  }

  static std::size_t Held(const Segment& segment) {
    return segment.out.size() + segment.calls.size() * sizeof(Call);
  }

  // How long the next segment is: what its output is foreseen to come to fills the share of the
  // slot aimed at, so that segments end where their text does, not at their slot's bound, and
  // the writer only writes. Never longer than segment_bytes.
  std::size_t SegmentLength() const {
    const std::size_t per_256 =
        std::max<std::size_t>(held_per_256_.load(std::memory_order_relaxed), 1);
    const std::size_t aimed = most_held_ / 3 * kAimedShareTimes3;
    const std::size_t length = aimed > SIZE_MAX / 256 ? SIZE_MAX : aimed * 256 / per_256;
    return std::clamp(length, std::min(segment_bytes_, kLeastSegmentBytes), segment_bytes_);
  }

  // Takes what a walked segment held per byte of its text into the foresight: at once when it
  // held more than foreseen, a quarter of the way when less, so that a dense stretch is heeded
  // at once and a sparse one is not trusted too soon.
  void Learn(const Segment& segment) {
    const TextPos last = segment.resume != nullptr ? segment.resume
                         : !segment.calls.empty()  ? segment.calls.back().pos
                                                   : nullptr;
    if (last == nullptr) return;
    const std::size_t walked = OffsetOf(last, walk_->text.origin) - segment.begin;
    if (walked < kLeastSegmentBytes / 4) return;  // too little text to tell
    const std::size_t held = std::min(Held(segment), SIZE_MAX / 256);
    const std::size_t seen = std::max<std::size_t>(held * 256 / walked, 1);
    const std::size_t foreseen = held_per_256_.load(std::memory_order_relaxed);
    held_per_256_.store(seen >= foreseen ? seen : foreseen - (foreseen - seen) / 4,
                        std::memory_order_relaxed);
  }

  // Segments that start past a terminator belong to no text of this walk; they are skipped.
  void NoteEnd(TextPos end) {
    TextPos known = known_end_.load(std::memory_order_relaxed);
    while ((known == nullptr || end < known) &&
           !known_end_.compare_exchange_weak(known, end, std::memory_order_relaxed)) {
    }
  }

  const unsigned threads_wanted_;
  std::vector<Segment> slots_;
  // What a slot's output and calls may come to: the slots share their part of the memory bound,
  // and the calls' vector, which grows by doubling, may take twice what it holds.
  const std::size_t most_held_;
  // What a segment's walk held, in 256ths of a byte per byte of its text, as the segments walked
  // so far tell (see Learn).
  std::atomic<std::size_t> held_per_256_;

  std::mutex mutex_;
  std::condition_variable work_;    // the walks wait here for a segment
  std::condition_variable writer_;  // the writer waits here for a walk
  bool writer_waits_ = false;
  const TextWalk* walk_ = nullptr;  // the text being walked, while there is one
  std::size_t segment_bytes_ = 1;   // the longest segment
  std::size_t length_ = 0;          // the text's length
  std::size_t next_begin_ = 0;      // where the next segment starts
  std::size_t next_ = 0;            // the next segment to walk
  std::size_t dropped_ = 0;         // the segments before this one are done with
  unsigned walking_ = 0;            // threads on a segment now
  bool stopping_ = false;

  std::atomic<bool> called_off_{false};
  std::atomic<TextPos> known_end_{nullptr};
  std::vector<std::jthread> threads_;  // last: they stop before the members they use go
};

namespace {

// The first call from index `from` of `held` whose position is also a call of `next`, as
// indices into both.
struct Match {
  std::size_t held;
  std::size_t next;
  bool found;
};

Match FirstCommonCall(const std::vector<Call>& held, std::size_t from,
                      const std::vector<Call>& next) {
  // Held calls before the next walk's first cannot be common: most of the held segment's calls
  // are passed over at once.
  std::size_t i = from;
  if (!next.empty() && i < held.size()) {
    const auto first_not_before = std::lower_bound(
        held.begin() + static_cast<std::ptrdiff_t>(i), held.end(), next.front().pos,
        [](const Call& call, TextPos pos) { return call.pos < pos; });
    i = static_cast<std::size_t>(first_not_before - held.begin());
  }
  std::size_t j = 0;
  while (i < held.size() && j < next.size()) {
    if (held[i].pos < next[j].pos) {
      ++i;
    } else if (next[j].pos < held[i].pos) {
      ++j;
    } else {
      return {i, j, true};
    }
  }
  return {i, j, false};
}

}  // namespace

ParallelWalk::ParallelWalk(unsigned jobs, const SegmentSinkMaker& segment_sinks, std::size_t memory)
    : walkers_(std::make_unique<SegmentWalkers>(jobs, segment_sinks, memory)) {}

ParallelWalk::~ParallelWalk() = default;

WalkStop ParallelWalk::Walk(const TextWalk& walk, ItemSink& sink, Output& out,
                            WalkProgress& progress) {
  SegmentWalkers& walkers = *walkers_;
  walkers.Begin(walk, OffsetOf(walk.text.end, walk.text.origin));
  // However the walk ends, the threads leave the text before it goes.
  struct EndWalk {
    SegmentWalkers& walkers;
    ~EndWalk() { walkers.End(); }
  } end_walk{walkers};
  const auto oldest_needed = [&](std::size_t k) {
    const std::size_t start = OffsetOf(walkers.Start(k), walk.text.origin);
    return walk.text.origin +
           (start > kelpa::kStampLookBehind ? start - kelpa::kStampLookBehind : 0);
  };

  // The calls whose output is written, in order, are those the watch hears of.
  const auto watch = [&](const Segment& segment, std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i) {
      const Call& call = segment.calls[i];
      if (call.found) {
        walk.watch->See(call.time, call.hidden,
                        walk.text.origin_offset + OffsetOf(call.pos, walk.text.origin));
        walk.watch->Losses().Add(call.lost);
      } else {
        walk.watch->PassedOver(call.hidden);
      }
    }
  };

  // The single walk's calls go on in segment k, at index `at` of its calls, and its output
  // up to that call is written.
  const bool with_lines = walk.lines != nullptr;
  std::vector<std::string_view> pieces;
  std::size_t k = 0;
  Segment* held = &walkers.Get(0);
  std::size_t at = 0;
  std::size_t written = 0;
  for (;;) {
    if (held->resume == nullptr) {  // this segment's walk reached the text's end
      WriteBetween(held->out, written, held->out.size(), out, pieces);
      watch(*held, at, held->calls.size());
      if (with_lines) walk.lines->TakeStateOf(*held->writer->Text());
      const TextPos last = held->calls.back().pos;
      return held->provisional ? WalkStop{last, true, held->lines_passed}
                               : WalkStop{Terminator(last), false, held->lines_passed};
    }
    // Where this walk meets the next segment's walk, the output goes on in that segment.
    if (walkers.Exists(k + 1)) {
      Segment& next = walkers.Get(k + 1);
      Match match = FirstCommonCall(held->calls, at, next.calls);
      // From the first common call on, both walks make the same calls as far as both went.
      while (with_lines && match.found &&
             !GoesOnFrom(next.calls[match.next], held->calls[match.held].line_time)) {
        ++match.held;
        ++match.next;
        match.found = match.held < held->calls.size() && match.next < next.calls.size();
      }
      if (match.found) {
        const Call& common = held->calls[match.held];
        WriteBetween(held->out, written, with_lines ? common.output_after : common.output_size, out,
                     pieces);
        // With lines the common call's output is the held segment's, else the next one's.
        const std::size_t after = with_lines ? 1 : 0;
        watch(*held, at, match.held + after);
        walkers.Drop(k);
        ++k;
        held = &next;
        at = match.next + after;
        const Call& joined = next.calls[match.next];
        written = with_lines ? joined.output_after : joined.output_size;
        progress.Passed(joined.pos, oldest_needed(k));
        continue;
      }
    }

    // No call in the overlap is common: walk on alone from where this segment's walk stopped,
    // looking for each call among the calls of the segments ahead.
    WriteBetween(held->out, written, held->out.size(), out, pieces);
    watch(*held, at, held->calls.size());
    TextPos pos = held->resume;
    LinePass lines;
    if (with_lines) {
      walk.lines->TakeStateOf(*held->writer->Text());
      lines.observer = walk.lines;
      lines.passed = held->lines_passed;
    }
    walkers.Drop(k);
    ++k;
    CallStep step(walk.reading);
    Segment* ahead = walkers.Exists(k) ? &walkers.Get(k) : nullptr;
    std::size_t j = 0;
    unsigned calls_to_report = kCallsBetweenChecks;
    for (;;) {
      while (ahead != nullptr) {  // the calls of segments wholly behind pos are of no use
        while (j < ahead->calls.size() && ahead->calls[j].pos < pos) ++j;
        if (j < ahead->calls.size()) break;
        walkers.Drop(k);
        ++k;
        j = 0;
        ahead = walkers.Exists(k) ? &walkers.Get(k) : nullptr;
      }
      const bool common = ahead != nullptr && ahead->calls[j].pos == pos;
      if (common && !with_lines) break;
      const CallResult result = step.Call(walk.text, pos);
      if (result == CallResult::kProvisional) return {pos, true, lines.passed};
      if (result == CallResult::kNoRecord) {
        step.TellEnd(*walk.watch);
        return {Terminator(pos), false, lines.passed};
      }
      step.Tell(*walk.watch, walk.text.origin_offset + OffsetOf(pos, walk.text.origin));
      if (with_lines) lines.BeforeRecord(walk, step);
      step.Offer(walk.options, sink);
      // With lines: after the common call.
      if (common && GoesOnFrom(ahead->calls[j], walk.lines->LineTime())) break;
      pos = step.Next();
      if (--calls_to_report == 0) {
        calls_to_report = kCallsBetweenChecks;
        TextPos behind = pos - std::min(OffsetOf(pos, walk.text.origin), kelpa::kStampLookBehind);
        if (with_lines) behind = std::min(behind, lines.passed);
        progress.Passed(pos, ahead != nullptr ? std::min(behind, oldest_needed(k)) : behind);
      }
    }
    held = ahead;
    at = with_lines ? j + 1 : j;
    written = with_lines ? ahead->calls[j].output_after : ahead->calls[j].output_size;
  }
}

}  // namespace kelpalog
