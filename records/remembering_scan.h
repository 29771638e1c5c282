#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "records/record_layout.h"
#include "records/search_memo.h"
#include "scan/digit_word.h"
#include "scan/near_scan.h"
#include "scan/scan.h"
#include "scan/text.h"

namespace kelpa {

// A record scan (see record_scan.h) that answers from a SearchMemo what an earlier call of the
// walk already found, and notes in it how far each call reads. Its results are those of the
// scan it wraps, on a text whose read bytes never change.
template <class Inner>
class RememberingScan {
 public:
  // How far the call reads is counted from `pos`, the call's position.
  RememberingScan(const Inner& inner, SearchMemo& memo, TextPos pos) noexcept
      : inner_(inner), memo_(memo), reach_(reinterpret_cast<std::uintptr_t>(pos)) {}

  // The address of the furthest byte read so far, or a little further (see SearchMemo::reach).
  std::uintptr_t Reach() const noexcept { return reach_; }

  // The search from pos is answered by the remembered one when pos lies within what that one
  // passed over. A remembered search that ended on the terminator goes on from there, in case the
  // text has grown since. A search that ends close by in known text costs little whatever the
  // walk did before, and needs no memory: what is remembered stays true of the text.
  template <unsigned reach>
  TextPos Find(TextPos pos, unsigned char wanted) const noexcept {
    if constexpr (requires { inner_.template FindClose<reach>(pos, wanted); }) {
      const TextPos close = inner_.template FindClose<reach>(pos, wanted);
      if (close != nullptr) {
        Reached(close, LookedPast(wanted));
        return close;
      }
    }
    SearchMemo::Search& memo = memo_.searches[Slot(reach, wanted)];
    TextPos found;
    if (memo.from <= pos && pos <= memo.found) {
      found = memo.found;
      if (*found != wanted) {
        found = inner_.template Find<reach>(found, wanted);
        memo.found = found;
      }
    } else {
      found = inner_.template Find<reach>(pos, wanted);
      memo = {pos, found};
    }
    Reached(found, LookedPast(wanted));
    return found;
  }

  TextPos Skip(TextPos pos, unsigned count) const noexcept {
    const TextPos stop = inner_.Skip(pos, count);
    Reached(stop, 0);
    return stop;
  }

  // ReadNumber, with the position where its reading stops noted. Most numbers are a few digits
  // at pos; a long one is remembered, since a crafted text can have many records read it.
  std::int32_t Number(TextPos pos) const noexcept {
#if defined(__SSE2__)
    // Most numbers start with a digit and have fewer than eight: read at once when the eight
    // bytes lie in the page of pos, which holds text and so is readable. The digits end at the
    // terminator at the latest.
    if (near_scan::InOnePage(near_scan::AddressOf(pos), 8)) {
      const std::uint64_t eight = LoadEight(pos);
      const unsigned digits = LeadingDigits(eight);
      if (digits - 1 < 7) {
        Reached(pos + digits, 0);
        return static_cast<std::int32_t>(ValueOfDigits(eight, digits));
      }
    }
#endif
    constexpr unsigned kShort = 24;
    unsigned looked = 0;
    TextPos p = pos;
    while (IsBlank(*p)) {
      ++p;
      if (++looked == kShort) return LongNumber(pos);
    }
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    const TextPos digits = p;
    while (IsDigit(*p)) {
      ++p;
      if (++looked == kShort) return LongNumber(pos);
    }
    Reached(p, 0);
    return ValueOf(digits, p, negative);
  }

  // ReadClock through Number, the usual H:MM:SS read at once.
  std::int32_t Clock(TextPos pos) const noexcept {
#if defined(__SSE2__)
    if (near_scan::InOnePage(near_scan::AddressOf(pos), 8)) {
      const std::uint64_t eight = LoadEight(pos);
      // One digit, a colon, two digits, a colon, two digits, then no digit: each byte looked at
      // follows a digit, so it is text or the terminator.
      if (LeadingDigits(eight) == 1 && pos[1] == ':' && LeadingDigits(eight >> 16) == 2 &&
          pos[4] == ':' && LeadingDigits(eight >> 40) == 2) {
        Reached(pos + 7, 0);
        const auto digit = [&](unsigned at) noexcept { return unsigned(pos[at] - '0'); };
        return static_cast<std::int32_t>(digit(0) * 3600 + (digit(2) * 10 + digit(3)) * 60 +
                                         digit(5) * 10 + digit(6));
      }
    }
#endif
    const auto text_bytes = static_cast<std::size_t>(Skip(pos, 5) - pos);  // [0, 5]
    const auto field = [&](std::size_t offset) -> std::uint32_t {
      return offset <= text_bytes ? static_cast<std::uint32_t>(Number(pos + offset)) : 0u;
    };
    const std::uint32_t seconds = field(5);
    const std::uint32_t minutes = field(2);
    const std::uint32_t hours = field(0);
    return static_cast<std::int32_t>(hours * 3600u + minutes * 60u + seconds);
  }

  bool StampLine(TextPos pos) const noexcept {
    Reached(pos, 17);
    return inner_.StampLine(pos);
  }

  // The last line feed or NUL in [from, to). Walks of a text with a far 'C' ask for it with the
  // same `to` and a `from` further on each time, or a little before the last.
  TextPos LastLineBreak(TextPos from, TextPos to) const noexcept {
    if constexpr (requires(TextPos last) { inner_.LastLineBreakClose(from, to, last); }) {
      TextPos last;
      if (inner_.LastLineBreakClose(from, to, last)) return last;
    }
    SearchMemo::LineBreak& memo = memo_.line_break;
    if (memo.to != to || memo.to == nullptr) {
      memo = {from, to, FindLastLineBreakNear(from, to)};
      return memo.last;
    }
    if (from >= memo.from) return memo.last != nullptr && memo.last >= from ? memo.last : nullptr;
    if (memo.last == nullptr) memo.last = FindLastLineBreakNear(from, memo.from);
    memo.from = from;
    return memo.last;
  }

  // FindStampLineStart(from, pos) through the remembered line breaks.
  TextPos StampLineStart(TextPos from, TextPos pos) const noexcept {
    if (StampLine(pos)) return pos;
    TextPos line_start = pos + 1;  // a line feed at pos ends its line: the next line is meant
    if (*pos != kLineFeed) {
      const TextPos line_break = LastLineBreak(from, pos);
      line_start = line_break == nullptr ? from : line_break + 1;
    }
    return StampLine(line_start) ? line_start : nullptr;
  }

 private:
  // Eight bytes from pos, in one readable page but maybe past the terminator.
  KELPA_READS_AROUND_TEXT static std::uint64_t LoadEight(TextPos pos) noexcept {
    std::uint64_t eight;
    std::memcpy(&eight, pos, sizeof eight);  // little-endian: pos[0] is the lowest byte
    return eight;
  }

  static constexpr bool IsBlank(unsigned char byte) noexcept {
    return byte == ' ' || unsigned(byte - 0x09) < 5u;
  }

  // How far past a found byte the call may look. GetItem looks two bytes past a separator for its
  // direction letter, and so may look past most bytes it finds; past a line feed, which the
  // name-line rule finds to end a name line, it never looks: a name line complete to its line
  // feed at the end of a growing text decides the call as it stands.
  static constexpr std::uintptr_t LookedPast(unsigned char wanted) noexcept {
    return wanted == kLineFeed ? 0 : 2;
  }

  // Each of a record's searches has its own entry, told apart by its byte and reach.
  static constexpr std::size_t Slot(unsigned reach, unsigned char wanted) noexcept {
    switch (wanted) {
      case kSeparator:
        return reach == 64 ? 0 : 1;
      case '/':
        return reach == 64 ? 2 : 3;
      case 'C':
        return 4;
      case ',':
        return 5;
      case ' ':
        return 6;
      case kLineFeed:  // the name-line rule's look for the line's end
        return 7;
      default:
        return 7;
    }
  }

  // Kept here, not in the memo, so that it can stay in a register through the call.
  void Reached(TextPos pos, std::uintptr_t further) const noexcept {
    const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(pos) + further;
    if (address > reach_) reach_ = address;
  }

  // The digits' value modulo 2^32: 10^32 is a multiple of 2^32, so only the last 32 count.
  static std::int32_t ValueOf(TextPos digits, TextPos stop, bool negative) noexcept {
    TextPos p = stop - digits > 32 ? stop - 32 : digits;
    std::uint32_t value = 0;  // wraps modulo 2^32 by design
    for (; p != stop; ++p) value = value * 10u + unsigned(*p - '0');
    return static_cast<std::int32_t>(negative ? 0u - value : value);
  }

  // A number read once is remembered. One whose reading stopped on the terminator is read on
  // from there once the text has grown.
  std::int32_t LongNumber(TextPos pos) const noexcept {
    SearchMemo::Number* known = nullptr;
    for (SearchMemo::Number& number : memo_.numbers) {
      if (number.pos == pos) known = &number;
    }
    if (known != nullptr && (!known->at_terminator || *known->stop == kTerminator)) {
      Reached(known->stop, 0);
      return known->value;
    }
    SearchMemo::Number number{pos, nullptr, pos, false, false, 0};
    if (known != nullptr) {
      number = *known;
    } else {
      known = &memo_.numbers[memo_.next_number];
      memo_.next_number = (memo_.next_number + 1) % SearchMemo::kNumbers;
    }
    TextPos p = number.stop;
    if (number.digits == nullptr) {
      while (IsBlank(*p)) ++p;
      if (*p != kTerminator) {  // else the blanks may go on once the text grows
        number.negative = *p == '-';
        if (*p == '-' || *p == '+') ++p;
        number.digits = p;
      }
    }
    if (number.digits != nullptr) {
      while (IsDigit(*p)) ++p;
    }
    number.stop = p;
    number.at_terminator = *p == kTerminator;
    number.value = number.digits != nullptr ? ValueOf(number.digits, p, number.negative) : 0;
    *known = number;
    Reached(p, 0);
    return number.value;
  }

  Inner inner_;
  SearchMemo& memo_;
  mutable std::uintptr_t reach_;
};

}  // namespace kelpa
