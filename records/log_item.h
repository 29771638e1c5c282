#pragma once

#include <cstddef>
#include <cstdint>

namespace kelpa {

// The host's item record, laid out by the host. GetItem writes the named fields only: `name`
// after its NUL, the three bytes after `direction` and anything from offset 124 on keep their
// bytes.
struct LogItem {
  std::int32_t time;           // calendar seconds of the record's stamp, 0 when none
  std::int32_t clock_seconds;  // the H:MM:SS clock, in seconds
  std::int32_t right_number;   // after the slash
  std::int32_t left_number;    // before the slash
  char name[100];              // CP866 bytes as in the text, NUL-terminated, at most 99 of them
  char direction;              // 'I' or 'O'
  unsigned char not_written[3];
  std::int32_t c_number;  // the number after the record's 'C'
};

static_assert(sizeof(std::int32_t) == 4);
static_assert(sizeof(LogItem) == 124);
static_assert(offsetof(LogItem, time) == 0);
static_assert(offsetof(LogItem, clock_seconds) == 4);
static_assert(offsetof(LogItem, right_number) == 8);
static_assert(offsetof(LogItem, left_number) == 12);
static_assert(offsetof(LogItem, name) == 16);
static_assert(offsetof(LogItem, direction) == 116);
static_assert(offsetof(LogItem, not_written) == 117);
static_assert(offsetof(LogItem, c_number) == 120);

inline constexpr std::size_t kNameCapacity = sizeof(LogItem::name) - 1;  // 99 bytes and the NUL

}  // namespace kelpa
