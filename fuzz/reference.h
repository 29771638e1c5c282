#pragma once

// Byte-by-byte statements of the scanning rules, as plain as they can be written. The fuzz
// targets compare the production routines, which may read whole blocks at a time, against them.

#include <cstddef>
#include <cstdint>

#include "records/log_item.h"
#include "records/reading.h"
#include "scan/text.h"
#include "timeconv/calendar.h"
#include "timeconv/date_parts.h"

namespace kelpa::fuzz::reference {

inline TextPos FindByteOrEnd(TextPos pos, unsigned char wanted) {
  while (*pos != wanted && *pos != kTerminator) ++pos;
  return pos;
}

inline bool IsTextFor(TextPos pos, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    if (pos[i] == kTerminator) return false;
  }
  return true;
}

inline TextPos FindLineStart(TextPos text_start, TextPos pos) {
  while (pos != text_start && pos[-1] != kLineFeed && pos[-1] != kTerminator) --pos;
  return pos;
}

// Eighteen bytes of text, looked at in order so that nothing past the terminator is read, then
// the stamp's shape.
inline bool IsStampLine(TextPos pos) {
  for (std::size_t i = 0; i < 18; ++i) {
    if (pos[i] == kTerminator) return false;
  }
  return IsDigit(pos[0]) && pos[2] == '/' && pos[5] == ' ' && pos[8] == ':' && pos[11] == ':';
}

inline bool HasMarkerByte(TextPos block) {
  for (std::size_t i = 0; i < 1000 && block[i] != kTerminator; ++i) {
    if (block[i] == 0xE5) return true;
  }
  return false;
}

inline bool TestBlock(TextPos block) {
  if (!HasMarkerByte(block)) return false;
  for (TextPos line = block; *line != kTerminator;) {
    TextPos end = line;
    while (*end != kLineFeed && *end != kTerminator) ++end;
    const TextPos next = *end == kLineFeed ? end + 1 : end;
    if (*next != kTerminator && IsStampLine(line)) return true;
    line = next;
  }
  return false;
}

// The record walk, spelled out with the byte loops above: GetItem must agree with it on every
// result, every field and the remembered search start.

inline TextPos StepToChar(TextPos& last_search_start, TextPos pos, unsigned char wanted) {
  if (pos == last_search_start && *pos == wanted) ++pos;
  last_search_start = pos;
  return FindByteOrEnd(pos, wanted);
}

inline std::int32_t ReadNumber(TextPos pos) {
  while (*pos == ' ' || (*pos >= 0x09 && *pos <= 0x0D)) ++pos;
  const bool negative = *pos == '-';
  if (*pos == '-' || *pos == '+') ++pos;
  std::uint32_t value = 0;
  for (; IsDigit(*pos); ++pos) value = value * 10u + unsigned(*pos - '0');
  return static_cast<std::int32_t>(negative ? 0u - value : value);
}

inline std::int32_t ReadClock(TextPos pos) {
  const auto text_bytes = static_cast<std::size_t>(SkipWithin(pos, 5) - pos);
  const auto field = [&](std::size_t offset) {
    return offset <= text_bytes ? static_cast<std::uint32_t>(ReadNumber(pos + offset)) : 0u;
  };
  return static_cast<std::int32_t>(field(0) * 3600u + field(2) * 60u + field(5));
}

inline TextPos FindStampLineStart(TextPos text_start, TextPos pos) {
  if (IsStampLine(pos)) return pos;
  const TextPos line_start = *pos == kLineFeed ? pos + 1 : FindLineStart(text_start, pos);
  return IsStampLine(line_start) ? line_start : nullptr;
}

inline std::int32_t StampToCalendarSeconds(TextPos stamp, const ZoneSettings& zone,
                                           const DateParts& today) {
  if (stamp == nullptr) return 0;
  DateParts date;
  date.day = static_cast<std::int8_t>(ReadNumber(stamp));
  date.month = static_cast<std::int8_t>(ReadNumber(stamp + 3));
  date.year = date.month > today.month
                  ? static_cast<std::int32_t>(static_cast<std::uint32_t>(today.year) - 1u)
                  : today.year;
  ClockParts clock;
  clock.hour = static_cast<std::uint8_t>(ReadNumber(stamp + 6));
  clock.minute = static_cast<std::uint8_t>(ReadNumber(stamp + 9));
  clock.second = static_cast<std::uint8_t>(ReadNumber(stamp + 12));
  return LocalToCalendarSeconds(date, clock, zone);
}

inline bool HasDirectionLetter(TextPos p) {
  return p[0] != kTerminator && p[1] != kTerminator && (p[2] == 0x82 || p[2] == 0x88);
}

// The name-line rule: the first ',' from two bytes past the separator, a digit 7 bytes past it,
// then a '/', all before the separator's line ends.
inline bool IsNameLine(TextPos separator) {
  TextPos p = separator + 2;
  for (; *p != ','; ++p) {
    if (*p == kLineFeed || *p == kTerminator) return false;
  }
  for (std::size_t i = 1; i <= 7; ++i) {
    if (p[i] == kLineFeed || p[i] == kTerminator) return false;
  }
  if (!IsDigit(p[7])) return false;
  for (p += 7; *p != '/'; ++p) {
    if (*p == kLineFeed || *p == kTerminator) return false;
  }
  return true;
}

// The walk under either record rule, with stamps converted by `stamps` (called with the stamp
// line found, never null). `name_line_opened` tells whether the name-line rule opened the record.
template <class Stamps>
inline TextPos GetItemIn(TextPos& last_search_start, RecordRule rule, const Stamps& stamps,
                         TextPos text_start, TextPos pos, LogItem& item,
                         bool* name_line_opened = nullptr) {
  if (name_line_opened != nullptr) *name_line_opened = false;
  if (*pos == kTerminator) return nullptr;
  TextPos candidate = pos + 1;
  TextPos first;
  TextPos second;
  for (;;) {
    while (*candidate != kTerminator && !HasDirectionLetter(candidate)) {
      candidate = StepToChar(last_search_start, candidate, 0xFE);
    }
    if (*candidate == kTerminator) return nullptr;
    first = candidate;
    second = StepToChar(last_search_start, first + 1, 0xFE);
    if (*second == kTerminator) return nullptr;
    if (!HasDirectionLetter(second)) break;
    if (rule == RecordRule::kNameLineShape && IsNameLine(second)) {
      if (name_line_opened != nullptr) *name_line_opened = true;
      break;
    }
    candidate = first + 1;
  }
  if (!IsTextFor(second + 1, 20)) return nullptr;

  item.direction = first[2] == 0x82 ? 'I' : 'O';
  const TextPos c_position = SkipWithin(StepToChar(last_search_start, first, 'C'), 8);
  item.c_number = ReadNumber(c_position);

  const TextPos name_start = second + 2;
  const TextPos name_end = FindByteOrEnd(name_start, ',');
  std::size_t stored = 0;
  for (; name_start + stored != name_end && stored < kNameCapacity; ++stored) {
    item.name[stored] = static_cast<char>(name_start[stored]);
  }
  item.name[stored] = '\0';

  const TextPos number_position = SkipWithin(name_end, 7);
  const TextPos slash = StepToChar(last_search_start, number_position, '/');
  item.left_number = ReadNumber(number_position);
  item.right_number = ReadNumber(SkipWithin(slash, 1));
  item.clock_seconds = ReadClock(SkipWithin(StepToChar(last_search_start, slash, ' '), 7));

  TextPos stamp = FindStampLineStart(pos, c_position);
  if (stamp == nullptr && text_start != pos) {
    const auto behind = static_cast<std::size_t>(pos - text_start);
    stamp = FindStampLineStart(behind > 256 ? pos - 256 : text_start, c_position);
  }
  item.time = stamp == nullptr ? 0 : stamps(stamp);
  return SkipWithin(StepToChar(last_search_start, second, '/'), 1);
}

// The host's walk: its record rule and its stamp conversion.
inline TextPos GetItem(TextPos& last_search_start, const ZoneSettings& zone, const DateParts& today,
                       TextPos text_start, TextPos pos, LogItem& item,
                       RecordRule rule = RecordRule::kPlugin) {
  const auto stamps = [&](TextPos stamp) { return StampToCalendarSeconds(stamp, zone, today); };
  return GetItemIn(last_search_start, rule, stamps, text_start, pos, item);
}

}  // namespace kelpa::fuzz::reference
