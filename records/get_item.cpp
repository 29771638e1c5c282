#include "records/get_item.h"

#include <cstddef>
#include <cstring>

#include "records/record_scan.h"
#include "records/remembering_scan.h"
#include "scan/find_byte.h"
#include "scan/near_scan.h"
#include "timeconv/get_date_time.h"
#include "timeconv/plugin_stamps.h"

namespace kelpa {
namespace {

constexpr unsigned char kSeparator = 0xFE;
constexpr unsigned char kLetterVe = 0x82;  // incoming, reported as 'I'
constexpr unsigned char kLetterI = 0x88;   // outgoing, reported as 'O'
constexpr unsigned kTextAfterSecondSeparator = 20;
constexpr unsigned kFromCToNumber = 8;
constexpr unsigned kFromCommaToNumber = 7;
constexpr unsigned kFromSpaceToClock = 7;

// Whether a direction letter stands two bytes past p, reading nothing past the terminator.
bool HasDirectionLetter(TextPos p) noexcept {
  if (p[0] == kTerminator || p[1] == kTerminator) return false;
  return p[2] == kLetterVe || p[2] == kLetterI;
}

// Copies count bytes from the text. Names are mostly 5 to 40 bytes long. Five moves of 8 bytes,
// the later ones sliding back so as never to pass `count`, copy any name of 8 to 40 bytes without
// a loop, whose exit would be mispredicted for names of varying length; they beat the string
// instructions that compilers pick for memcpy of a small size too.
[[gnu::always_inline]] inline void CopyName(char* out, TextPos from, std::size_t count) noexcept {
  constexpr std::size_t kMove = 8;
  if (count >= kMove) {
    const std::size_t last = count - kMove;
    for (std::size_t move = 0; move < 5; ++move) {
      const std::size_t at = move * kMove < last ? move * kMove : last;
      std::memcpy(out + at, from + at, kMove);
    }
    for (std::size_t done = 5 * kMove; done < count; done += kMove) {
      const std::size_t at = done < last ? done : last;
      std::memcpy(out + at, from + at, kMove);
    }
  } else if (count >= 4) {
    std::memcpy(out, from, 4);
    std::memcpy(out + count - 4, from + count - 4, 4);
  } else {
    for (std::size_t done = 0; done < count; ++done) out[done] = static_cast<char>(from[done]);
  }
}

// StepToChar through the record's scan: the same remembered start, the same results.
template <unsigned reach, class Scan>
TextPos StepTo(SearchState& state, const Scan& scan, TextPos pos, unsigned char wanted) noexcept {
  if (pos == state.last_search_start && *pos == wanted) ++pos;
  state.last_search_start = pos;
  return scan.template Find<reach>(pos, wanted);
}

// FindStampLineStart(pos, c_position), quickest when the line starts close before c_position.
template <class Scan>
TextPos FindRecordStampLine(const Scan& scan, TextPos pos, TextPos c_position) noexcept {
  if (scan.StampLine(c_position)) return c_position;
  TextPos line_start = c_position + 1;  // a line feed at c_position ends its line
  if (*c_position != kLineFeed) {
    const TextPos line_break = scan.LastLineBreak(pos, c_position);
    line_start = line_break == nullptr ? pos : line_break + 1;
  }
  return scan.StampLine(line_start) ? line_start : nullptr;
}

// FindStampLineStart(from, pos), through the scan when it has its own way.
template <class Scan>
TextPos FindStampLineWith(const Scan& scan, TextPos from, TextPos pos) noexcept {
  if constexpr (requires { scan.StampLineStart(from, pos); }) {
    return scan.StampLineStart(from, pos);
  } else {
    return FindStampLineStart(from, pos);
  }
}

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

template <RecordRule rule, class Scan, class Stamps>
TextPos GetItemWith(const Scan& scan, SearchState& state, const Stamps& stamps, TextPos text_start,
                    TextPos pos, LogItem& item, bool& name_line_opened) noexcept {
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
    if constexpr (rule == RecordRule::kNameLineShape) {
      // A name that begins with В or И puts a direction letter two bytes past its separator.
      if (IsNameLine(scan, second)) {
        name_line_opened = true;
        break;
      }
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
  item.time = stamp == nullptr ? 0 : stamps(stamp);

  state.last_search_start = second;
  return next;
}

}  // namespace

TextPos GetItem(SearchState& state, const ZoneSettings& zone, DateSource today, TextPos text_start,
                TextPos pos, LogItem& item) noexcept {
  if (*pos == kTerminator) return nullptr;
  const auto stamps = [&](TextPos stamp) noexcept {
    return StampToCalendarSeconds(stamp, zone, today, state.stamp_hour);
  };
  bool name_line_opened = false;  // never, under the plug-in's rule
#if defined(__SSE2__)
  if (TextAheadScan::Covers(pos)) {
    return GetItemWith<RecordRule::kPlugin>(TextAheadScan(pos), state, stamps, text_start, pos,
                                            item, name_line_opened);
  }
#endif
  return GetItemWith<RecordRule::kPlugin>(CheckedScan(), state, stamps, text_start, pos, item,
                                          name_line_opened);
}

TextPos GetItemRemembering(SearchState& state, SearchMemo& memo, const ZoneSettings& zone,
                           DateSource today, TextPos text_start, TextPos pos,
                           LogItem& item) noexcept {
  PluginStamps stamps(zone, today, state.stamp_hour);
  return GetItemRemembering(state, memo, Reading{RecordRule::kPlugin, stamps.Converter()},
                            text_start, pos, item);
}

TextPos GetItemRemembering(SearchState& state, SearchMemo& memo, const Reading& reading,
                           TextPos text_start, TextPos pos, LogItem& item) noexcept {
  memo.reach = reinterpret_cast<std::uintptr_t>(pos);
  memo.name_line_opened = false;
  if (*pos == kTerminator) return nullptr;
  const StampConverter stamps = reading.stamps;
  const auto walk = [&](const auto& inner) noexcept {
    const RememberingScan scan(inner, memo, pos);
    const TextPos next =
        reading.records == RecordRule::kNameLineShape
            ? GetItemWith<RecordRule::kNameLineShape>(scan, state, stamps, text_start, pos, item,
                                                      memo.name_line_opened)
            : GetItemWith<RecordRule::kPlugin>(scan, state, stamps, text_start, pos, item,
                                               memo.name_line_opened);
    memo.reach = scan.Reach();
    return next;
  };
#if defined(__SSE2__)
  if (TextAheadScan::Covers(pos)) return walk(TextAheadScan(pos));
#endif
  return walk(CheckedScan());
}

}  // namespace kelpa
