#pragma once

// The record walk, written once for every reading: RecordWalk<Reading>::GetItemWith, given the
// scan that reads the text and a reading (which separators open a record, how a stamp line
// becomes seconds). get_item.cpp instantiates it for the host's reading, get_item_in_reading.cpp
// for a caller's. The host's instantiation takes the zone and today as its own arguments, right
// after the state, so that the plug-in's code keeps the shape it has always had: the DLL's stored
// hash (tests/dll) shows that it does.

#include <cstddef>

#include "records/get_item.h"
#include "records/log_item.h"
#include "records/reading.h"
#include "records/record_layout.h"
#include "records/record_scan.h"
#include "records/record_steps.h"
#include "records/remembering_scan.h"
#include "records/search_memo.h"
#include "records/search_state.h"
#include "scan/text.h"

namespace kelpa {
namespace {

// Whether the line of `separator`, which has a direction letter two bytes on, is a record's name
// line rather than a direction line. A name line holds the name, its ',', the number 7 bytes past
// the ',' and a '/' after it ("Иванов И., msgs 3/142 time: 0:00:41"); a direction line
// ("Входящее сообщение Conn.ID 1077") holds no ','. So: the first ',' from two bytes past the
// separator, a digit 7 bytes past it and then a '/', all before the line's end. The searches are
// those the record's fields make anyway (the name's ',', the number's '/'), and the line's end
// is searched for through the scan too, so that a remembering walk stays linear.
template <class Scan>
bool IsNameLine(const Scan& scan, TextPos separator) noexcept {
  const TextPos from = separator + 2;  // text: the direction letter stands there
  const TextPos line_end = scan.template Find<128>(from, kLineFeed);
  const TextPos comma = scan.template Find<64>(from, ',');
  // Past the line's end, or too close to it for the number: all of comma + 1 to + 7 lie on the
  // line when the difference is larger, and so are text.
  if (line_end - comma <= std::ptrdiff_t{kFromCommaToNumber}) return false;
  if (!IsDigit(comma[kFromCommaToNumber])) return false;
  return scan.template Find<16>(comma + kFromCommaToNumber, '/') < line_end;
}

// The walk in one reading. `Reading` tells the walk
// - Reading::kRule, which separators open a record;
// - Reading::Seconds(stamp, state, args...), the calendar seconds of the record's stamp line,
//   `stamp` being null when there is none;
// - under RecordRule::kNameLineShape, Reading::NameLineOpened(args...), called when the record
//   found is one that the host's rule passes over;
// - under RecordRule::kPlugin, if the reading has it, Reading::NameLinePassedOver(args...),
//   called for each such record that the walk passes over;
// where `args` are the reading's own arguments, of the types Args, handed to GetItemWith.
template <class Reading, class... Args>
struct RecordWalk {
  // Finds the next record after pos, fills `item` and returns where the next call continues;
  // null when no further record is found (see GetItem).
  template <class Scan>
  static TextPos GetItemWith(const Scan& scan, SearchState& state, Args... args, TextPos text_start,
                             TextPos pos, LogItem& item) noexcept;
};

// Defined outside the class, so that it is not declared inline: the compiler weighs inlining it
// as it weighs any function of the file.
template <class Reading, class... Args>
template <class Scan>
TextPos RecordWalk<Reading, Args...>::GetItemWith(const Scan& scan, SearchState& state,
                                                  Args... args, TextPos text_start, TextPos pos,
                                                  LogItem& item) noexcept {
  TextPos candidate = pos + 1;
  TextPos first;
  TextPos second;
  for (;;) {
    while (*candidate != kTerminator && !HasDirectionLetter(candidate)) {
      candidate = StepTo<64>(state, scan, candidate, kSeparator);
    }
    if (*candidate == kTerminator) return nullptr;
    first = candidate;
    second = StepTo<128>(state, scan, first + 1, kSeparator);
    if (*second == kTerminator) return nullptr;
    if (!HasDirectionLetter(second)) break;
    if constexpr (Reading::kRule == RecordRule::kNameLineShape) {
      // A name that begins with В or И puts a direction letter two bytes past its separator.
      if (IsNameLine(scan, second)) {
        Reading::NameLineOpened(args...);
        break;
      }
    } else if constexpr (requires { Reading::NameLinePassedOver(args...); }) {
      if (IsNameLine(scan, second)) Reading::NameLinePassedOver(args...);
    }
    candidate = first + 1;  // a separator followed by another lettered one is passed over
  }
  if (scan.Skip(second + 1, kTextAfterSecondSeparator) - (second + 1) !=
      kTextAfterSecondSeparator) {
    return nullptr;
  }

  // From here on nothing fails. A fixed skip that would pass the terminator stops on it, so the
  // reads there give 0 and the position returned is the terminator at most.

  // The position for the next call comes from the last search, from `second` for the '/' that
  // follows; `second` holds a separator, not '/', so that search starts at `second` whatever
  // the remembered start. It is made first so that the processor can start on the next record
  // while this one's fields are still being read; the remembered start is set in its turn.
  const TextPos next = scan.Skip(scan.template Find<64>(second, '/'), 1);

  item.direction = first[2] == kLetterVe ? 'I' : 'O';

  const TextPos c_position = scan.Skip(StepTo<128>(state, scan, first, 'C'), kFromCToNumber);
  item.c_number = scan.Number(c_position);

  const TextPos name_start = second + 2;
  const TextPos name_end = scan.template Find<64>(name_start, ',');
  const auto name_length = static_cast<std::size_t>(name_end - name_start);
  const std::size_t stored = name_length < kNameCapacity ? name_length : kNameCapacity;
  CopyName(item.name, name_start, stored);
  item.name[stored] = '\0';

  const TextPos number_position = scan.Skip(name_end, kFromCommaToNumber);
  const TextPos slash = StepTo<16>(state, scan, number_position, '/');
  item.left_number = scan.Number(number_position);
  item.right_number = scan.Number(scan.Skip(slash, 1));

  const TextPos clock_position = scan.Skip(StepTo<16>(state, scan, slash, ' '), kFromSpaceToClock);
  item.clock_seconds = scan.Clock(clock_position);

  // pos is surely text; text_start may lie before the text when the caller cannot tell where it
  // starts. Looking back no further than pos first keeps the text's first line right whatever
  // precedes it; the wider look serves a walk that resumed inside a stamp line. It goes back a
  // bounded distance: on a text without line feeds every record would otherwise rescan the text
  // from its start, and a walk would take time growing with the square of the text's length.
  TextPos stamp = FindRecordStampLine(scan, pos, c_position);
  if (stamp == nullptr && text_start != pos) {
    const auto behind = static_cast<std::size_t>(pos - text_start);
    const TextPos look_back_to = behind > kStampLookBehind ? pos - kStampLookBehind : text_start;
    stamp = FindStampLineWith(scan, look_back_to, c_position);
  }
  item.time = Reading::Seconds(stamp, state, args...);

  state.last_search_start = second;
  return next;
}

// The frame of a remembering call (GetItemRemembering): `walk(scan)` makes the call through a
// RememberingScan on `memo`, over the quickest scan that serves it, and memo.reach is kept.
template <class Walk>
TextPos WalkRemembering(SearchMemo& memo, TextPos pos, const Walk& walk) noexcept {
  memo.reach = reinterpret_cast<std::uintptr_t>(pos);
  memo.name_line_opened = false;
  memo.name_lines_passed_over = 0;
  if (*pos == kTerminator) return nullptr;
  const auto remembering = [&](const auto& inner) noexcept {
    const RememberingScan scan(inner, memo, pos);
    const TextPos next = walk(scan);
    memo.reach = scan.Reach();
    return next;
  };
#if defined(__SSE2__)
  if (TextAheadScan::Covers(pos)) return remembering(TextAheadScan(pos));
#endif
  return remembering(CheckedScan());
}

}  // namespace
}  // namespace kelpa
