#include "cli/walk/call_step.h"

#include <algorithm>
#include <cstring>

#include "cli/base/lost_bytes.h"
#include "cli/filter/item_filter.h"
#include "records/record_layout.h"
#include "scan/near_scan.h"
#include "scan/text.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kelpalog {
namespace {

using kelpa::kSeparator;
using kelpa::TextPos;

constexpr unsigned char kCarriageReturn = 0x0D;

std::uintptr_t Address(TextPos pos) {
  return reinterpret_cast<std::uintptr_t>(pos);
}

bool Lost(const TextAtHand& text) {
  return BytesWereLost(text.lost_bytes);
}

#if defined(__SSE2__)
// Bit i set when byte i of the 64 from address is a separator. The bytes may lie before the text,
// in a page that holds text; the caller masks them off.
KELPA_READS_AROUND_TEXT std::uint64_t Separators64(std::uintptr_t address) {
  const __m128i separator = _mm_set1_epi8(static_cast<char>(kSeparator));
  std::uint64_t hits = 0;
  for (int quarter = 0; quarter < 4; ++quarter) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(address) + quarter);
    hits |= std::uint64_t(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, separator))))
            << (16 * quarter);
  }
  return hits;
}
#endif

// The record's first separator. GetItem takes as the first separator the byte after the call's
// position when a direction letter stands two bytes on, and else a separator; the second is the
// first separator after the first. So the first is the last separator before the second from
// the byte after the call's position, or that byte itself. Every byte up to the second is text,
// and the bytes from one call's position to its second separator are no other call's: a walk
// searches each byte once. The search goes back from the second, 64 bytes at a time, most often
// once: a record's first line is a few dozen bytes long.
TextPos FirstSeparator(TextPos pos, TextPos second) {
  const TextPos from = pos + 1;
#if defined(__SSE2__)
  using namespace kelpa::near_scan;
  TextPos to = second;  // no separator in [to, second)
  while (to > from && Address(to) >= 64) {
    const auto length = static_cast<std::size_t>(to - from);
    const std::uintptr_t start = Address(to) - 64;
    // Bytes before `from` are looked at only where they share a page with text.
    if (length < 64 && !InOnePage(start, 64)) break;
    std::uint64_t hits = Separators64(start);
    if (length < 64) hits &= ~std::uint64_t{0} << (64 - length);
    if (hits != 0)
      return reinterpret_cast<TextPos>(start + 63 - std::size_t(__builtin_clzll(hits)));
    to -= length < 64 ? length : 64;
  }
#else
  const TextPos to = second;
#endif
  if (to <= from) return from;
  TextPos first = from;
  for (TextPos at = kelpa::FindNear<64>(from, kSeparator); at < to;
       at = kelpa::FindNear<64>(at + 1, kSeparator)) {
    first = at;
  }
  return first;
}

}  // namespace

CallResult CallStep::Call(const TextAtHand& text, TextPos pos) {
  reading_.PlanAt(Address(text.origin) - static_cast<std::uintptr_t>(text.origin_offset));
  next_ = kelpa::GetItemRemembering(state_, memo_, reading_.Get(), text.text_start, pos, item_);
  if (Lost(text)) return CallResult::kProvisional;
  if (next_ == nullptr) return text.may_grow ? CallResult::kProvisional : CallResult::kNoRecord;
  if (text.may_grow && memo_.reach >= Address(text.end)) return CallResult::kProvisional;

  // A call that found a record leaves its second separator as the search start.
  first_ = FirstSeparator(pos, state_.last_search_start);
  // The record's numbers stand on its name line: the line ends after the '/' before `next`.
  slash_ = next_ - 1;
  end_ = nullptr;
  // A record whose end has not come yet is not handed out half. Where more than the longest line
  // is at hand after the numbers, its end is there, wherever it is.
  if (text.may_grow && Address(text.end) - Address(slash_) <= kMostLineAfterNumbers &&
      Address(End()) >= Address(text.end)) {
    return CallResult::kProvisional;
  }
  record_.offset = text.origin_offset + static_cast<std::uint64_t>(first_ - text.origin);
  // A mapped file may lose its pages at any moment, and a page read again after that reads as
  // zeros: the record's bytes are kept while they are known to be the file's, and the call stands
  // only if nothing was lost by the time every byte of it was read. The sinks then read the copy.
  kept_ = text.lost_bytes != nullptr;
  if (kept_) {
    Keep(first_, static_cast<std::size_t>(End() - first_));
    if (Lost(text)) return CallResult::kProvisional;
  }
  return CallResult::kRecord;
}

// One plain copy into room kept from call to call: a string's assign costs more than the copy.
void CallStep::Keep(TextPos from, std::size_t size) {
  if (size > kept_room_) {
    kept_room_ = std::max(size, 2 * kept_room_);
    kept_bytes_ = std::make_unique<char[]>(kept_room_);
  }
  std::memcpy(kept_bytes_.get(), from, size);
  kept_size_ = size;
}

std::string_view CallStep::Bytes() const {
  if (kept_) return {kept_bytes_.get(), kept_size_};
  return {reinterpret_cast<const char*>(first_), static_cast<std::size_t>(End() - first_)};
}

TextPos CallStep::End() const {
  if (end_ != nullptr) return end_;
  const TextPos line_end = LineEnd(slash_);
  end_ = line_end;
  if (static_cast<std::size_t>(line_end - slash_) > kMostLineAfterNumbers) {
    end_ = slash_ + kMostLineAfterNumbers;
  } else if (*line_end == kelpa::kLineFeed && line_end[-1] == kCarriageReturn) {
    --end_;  // the line feed lies past the second separator: the byte before it is the record's
  }
  return end_;
}

TextPos CallStep::LineEnd(TextPos from) const {
  const std::uintptr_t address = Address(from);
  if (address < line_end_.from || address > line_end_.found) line_end_ = {address, address};
  auto found = reinterpret_cast<TextPos>(line_end_.found);
  // A search that ended on the NUL after the bytes at hand goes on from there, in case more came.
  if (*found != kelpa::kLineFeed) {
    found = kelpa::FindNear<64>(found, kelpa::kLineFeed);
    line_end_.found = Address(found);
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
  end_ = nullptr;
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
