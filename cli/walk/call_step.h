#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "cli/base/record_view.h"
#include "cli/settings/options.h"
#include "cli/time/stamp_reading.h"
#include "cli/walk/item_sink.h"
#include "cli/walk/reading_watch.h"
#include "records/get_item.h"
#include "records/search_memo.h"
#include "records/search_state.h"
#include "scan/text.h"

namespace kelpalog {

// The bytes a walk makes its calls over, and what may still change them.
struct TextAtHand {
  kelpa::TextPos text_start;  // the text's first byte, or a byte well before the calls
  kelpa::TextPos end;         // the NUL after the bytes at hand: the text ends at or before it
  // The NUL at `end` is not the text's own: more text may come, and a call whose reads, or whose
  // record's bytes, reach it may change.
  bool may_grow = false;
  // Set once bytes of the text were lost (a mapped file that shrank): no call that ends after it
  // is set stands, since it may have read zeros for them. Null when bytes cannot be lost.
  const std::atomic<bool>* lost_bytes = nullptr;
  // A byte of the text and its input offset, from which every record's offset is counted.
  kelpa::TextPos origin = nullptr;
  std::uint64_t origin_offset = 0;
};

enum class CallResult {
  kRecord,       // the call stands: Record() is what it found, Next() where the walk goes on
  kNoRecord,     // no record follows the position in the text, which ends within the bytes
  kProvisional,  // what the call found may change once more bytes come: it is made again then
};

// One walk's GetItem calls, and what every walk makes of a call: whether it stands, the view of
// the record it found, the filters and the sink. The walk of an input on one thread, each
// segment's walk and the lone walk of a ParallelWalk each make their calls through one, with its
// own search state, memo and reading.
//
// A record's bytes are found through the scan as well: the record's first separator lies between
// the call's position and the second separator GetItem leaves in the search state, and its name
// line's end after the numbers, by a search remembered as SearchMemo remembers GetItem's, so that
// a walk stays linear in the text's length. The end is searched for when it decides whether the
// call stands (within kMostLineAfterNumbers of the end of bytes that may grow), else only once
// the record's bytes are asked for.
class CallStep final : private RecordBytes {
 public:
  explicit CallStep(const ReadingChoice& reading)
      : reading_(reading), as_plugin_(reading.as_plugin) {}
  CallStep(const CallStep&) = delete;
  CallStep& operator=(const CallStep&) = delete;

  // GetItem at `pos`, a byte of `text` at or after text.text_start.
  CallResult Call(const TextAtHand& text, kelpa::TextPos pos);

  // What the last call found, whether it stood or not.
  bool Found() const { return next_ != nullptr; }
  // Of the last call that stood: where the next call goes, and the record. The view and its
  // bytes are valid while the text's bytes are, until the next call.
  kelpa::TextPos Next() const { return next_; }
  const RecordView& Record() const { return record_; }
  // How many records that the plug-in's reading passes over the last call met: its own, when
  // only kelpalog's name-line rule opened it, or those it passed over in the plug-in's reading.
  std::uint32_t Hidden() const { return memo_.name_line_opened + memo_.name_lines_passed_over; }

  // The watch hears of the record of the last call that stood, made at input offset
  // `call_offset`; or, of a call that found none at the text's end, of what it passed over.
  void Tell(ReadingWatch& watch, std::uint64_t call_offset) const {
    watch.See(record_.item.time, Hidden(), call_offset);
    AddLosses(watch.Losses());
  }
  // In the plug-in's reading, what the last record's item lost of it (its name cut, a number
  // wrapped) is added to `losses`.
  void AddLosses(ItemLosses& losses) const {
    if (as_plugin_) AddItemLosses(record_, losses);
  }
  void TellEnd(ReadingWatch& watch) const { watch.PassedOver(Hidden()); }
  // Whether that record passes the filters; Offer hands it to `sink` when it does.
  bool Passes(const Options& options) const;
  void Offer(const Options& options, ItemSink& sink) const {
    if (Passes(options)) sink.Add(record_);
  }

  // The next call is made as if the last had not: from a fresh search start (a call made again
  // on more bytes), or a fresh state (after other walks went on in the text).
  void FreshSearchStart() { state_.last_search_start = nullptr; }
  void FreshState() { state_ = {}; }
  // A new text, or calls that jump: nothing of what was read before is remembered.
  void Forget();
  // The text moved by `shift` bytes, and only the bytes from address `kept` (where they were)
  // on are still there.
  void Moved(std::uintptr_t kept, std::intptr_t shift);

  WalkReading& Reading() { return reading_; }

 private:
  // The last record's bytes, its end searched for on the first ask.
  std::string_view Bytes() const override;
  kelpa::TextPos End() const;
  // The end of the line that holds the byte at `from`, or the NUL that ends the text first.
  kelpa::TextPos LineEnd(kelpa::TextPos from) const;

  WalkReading reading_;
  bool as_plugin_;
  kelpa::SearchState state_;
  kelpa::SearchMemo memo_;
  // The search for a record's line end: no line feed in [from, found), and `found` holds one or
  // held the NUL that ended the bytes at hand when it was made.
  struct LineEndSearch {
    std::uintptr_t from = 0;
    std::uintptr_t found = 0;
  };
  mutable LineEndSearch line_end_;
  kelpa::TextPos next_ = nullptr;
  // The last record's first separator, the '/' of its numbers, and its end once searched for.
  kelpa::TextPos first_ = nullptr;
  kelpa::TextPos slash_ = nullptr;
  mutable kelpa::TextPos end_ = nullptr;
  // The last record's bytes, copied from a text that may lose them (see Call).
  void Keep(kelpa::TextPos from, std::size_t size);
  bool kept_ = false;
  std::unique_ptr<char[]> kept_bytes_;
  std::size_t kept_room_ = 0;
  std::size_t kept_size_ = 0;
  kelpa::LogItem item_{};
  RecordView record_{item_, 0, static_cast<const RecordBytes&>(*this)};
};

}  // namespace kelpalog
