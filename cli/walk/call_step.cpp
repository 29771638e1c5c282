#include "cli/walk/call_step.h"

#include "cli/filter/item_filter.h"
#include "scan/near_scan.h"

namespace kelpalog {
namespace {

using kelpa::TextPos;

constexpr unsigned char kSeparator = 0xFE;
constexpr unsigned char kCarriageReturn = 0x0D;

std::uintptr_t AddressOf(TextPos pos) {
  return reinterpret_cast<std::uintptr_t>(pos);
}

bool Lost(const TextAtHand& text) {
  return text.lost_bytes != nullptr && text.lost_bytes->load(std::memory_order_acquire);
}

// The record's first separator. GetItem takes as the first separator the byte after the call's
// position when a direction letter stands two bytes on, and else a separator; the second is the
// first separator after the first. So the first is the last separator before the second from
// the byte after the call's position, or that byte itself. Every byte up to the second is text,
// and the bytes from one call's position to its second separator are no other call's: a walk
// searches each byte once.
TextPos FirstSeparator(TextPos pos, TextPos second) {
  TextPos first = pos + 1;
  for (TextPos at = kelpa::FindNear<64>(pos + 1, kSeparator); at < second;
       at = kelpa::FindNear<64>(at + 1, kSeparator)) {
    first = at;
  }
  return first;
}

}  // namespace

CallResult CallStep::Call(const TextAtHand& text, TextPos pos) {
  next_ = kelpa::GetItemRemembering(state_, memo_, reading_.Get(), text.text_start, pos, item_);
  if (Lost(text)) return CallResult::kProvisional;
  if (next_ == nullptr) return text.may_grow ? CallResult::kProvisional : CallResult::kNoRecord;
  if (text.may_grow && memo_.reach >= AddressOf(text.end)) return CallResult::kProvisional;

  // A call that found a record leaves its second separator as the search start.
  const TextPos first = FirstSeparator(pos, state_.last_search_start);
  // The record's numbers stand on its name line: the line ends after the '/' before `next`.
  const TextPos slash = next_ - 1;
  const TextPos line_end = LineEnd(slash);
  TextPos end = line_end;
  if (static_cast<std::size_t>(line_end - slash) > kMostLineAfterNumbers) {
    end = slash + kMostLineAfterNumbers;
  } else if (*line_end == kelpa::kLineFeed && line_end[-1] == kCarriageReturn) {
    --end;  // line_end is past the slash, so the byte before it is the record's
  }
  // A record whose end has not come yet is not handed out half.
  if (text.may_grow && AddressOf(end) >= AddressOf(text.end)) return CallResult::kProvisional;
  record_.offset = text.origin_offset + static_cast<std::uint64_t>(first - text.origin);
  record_.bytes = {reinterpret_cast<const char*>(first), static_cast<std::size_t>(end - first)};
  return CallResult::kRecord;
}

TextPos CallStep::LineEnd(TextPos from) {
  const std::uintptr_t address = AddressOf(from);
  if (address < line_end_.from || address > line_end_.found) line_end_ = {address, address};
  auto found = reinterpret_cast<TextPos>(line_end_.found);
  // A search that ended on the NUL after the bytes at hand goes on from there, in case more came.
  if (*found != kelpa::kLineFeed) {
    found = kelpa::FindNear<64>(found, kelpa::kLineFeed);
    line_end_.found = AddressOf(found);
  }
  return found;
}

bool CallStep::Passes(const Options& options) const {
  return Accepts(options, record_);
}

void CallStep::Forget() {
  state_ = {};
  memo_.Forget();
  line_end_ = {};
}

void CallStep::Moved(std::uintptr_t kept, std::intptr_t shift) {
  memo_.Moved(kept, shift);
  // A call made from a fresh state gives what it gives after a call that stood.
  state_.last_search_start = nullptr;
  if (line_end_.found == 0 || line_end_.found < kept) {
    line_end_ = {};
  } else {
    // No line feed in [from, found): none in its part that is kept either.
    line_end_.from = (line_end_.from < kept ? kept : line_end_.from) + shift;
    line_end_.found += shift;
  }
}

}  // namespace kelpalog
