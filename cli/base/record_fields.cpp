#include "cli/base/record_fields.h"

#include "cli/base/item_fields.h"
#include "records/log_item.h"

namespace kelpalog {
namespace {

constexpr std::size_t kNone = std::string_view::npos;
// More significant digits than 32 bits always hold.
constexpr std::size_t kMostNarrowDigits = 9;

bool IsDigit(char byte) {
  return byte >= '0' && byte <= '9';
}

// The same white space as the host's number reader skips.
bool IsSpace(char byte) {
  return byte == ' ' || (byte >= '\t' && byte <= '\r');
}

// The first `wanted` at or after `at`: a loop, since what is looked for here lies a few bytes on,
// nearer than a library call's setup pays for.
std::size_t FindNear(std::string_view bytes, char wanted, std::size_t at) {
  for (; at < bytes.size(); ++at) {
    if (bytes[at] == wanted) return at;
  }
  return kNone;
}

// Where the record's name and numbers stand in its bytes, as the host's walk finds them: the
// name from two bytes past the second separator to its ','.
struct NamePlace {
  std::size_t start = kNone;
  std::size_t comma = kNone;
};

NamePlace FindName(const RecordView& record, std::string_view bytes) {
  const std::size_t second = bytes.empty() ? kNone : bytes.find('\xFE', 1);
  if (second == kNone || second + 2 > bytes.size()) return {};
  const std::size_t start = second + 2;
  // A name that did not fill the item ends right after the item's copy.
  const std::size_t copied = NameBytes(record.item).size();
  if (copied < kelpa::kNameCapacity) {
    const std::size_t comma = start + copied;
    return comma < bytes.size() && bytes[comma] == ',' ? NamePlace{start, comma} : NamePlace{};
  }
  const std::size_t comma = bytes.find(',', start);
  return comma == kNone ? NamePlace{} : NamePlace{start, comma};
}

// The number at `at` as the host reads it (white space, a sign, digits), when its digits are
// more than 32 bits hold.
[[gnu::noinline]] void ReadWideSlowly(std::string_view bytes, std::size_t at, WideNumber& wide) {
  while (at < bytes.size() && IsSpace(bytes[at])) ++at;
  if (at >= bytes.size()) return;  // the number lies past the bytes at hand
  bool negative = false;
  if (bytes[at] == '+' || bytes[at] == '-') negative = bytes[at++] == '-';
  // Most numbers are shorter than 32 bits wrap at: one byte tells (leading zeros are digits too).
  if (at + kMostNarrowDigits >= bytes.size() || !IsDigit(bytes[at + kMostNarrowDigits])) return;
  while (at < bytes.size() && bytes[at] == '0') ++at;
  const std::size_t first = at;
  while (at < bytes.size() && IsDigit(bytes[at])) ++at;
  if (at - first <= kMostNarrowDigits) return;
  wide.negative = negative;
  wide.digits = bytes.substr(first, at - first);
}

// Nearly every number starts right at `at` and has fewer than ten digits: one byte tells.
// `wide` is left as it is (narrow) unless the number is wide.
[[gnu::always_inline]] inline void ReadWide(std::string_view bytes, std::size_t at,
                                            WideNumber& wide) {
  if (at + kMostNarrowDigits < bytes.size() && IsDigit(bytes[at]) &&
      !IsDigit(bytes[at + kMostNarrowDigits])) {
    return;
  }
  ReadWideSlowly(bytes, at, wide);
}

// H+:MM:SS at `at`, with more than one digit of hour; `wide` is left as it is otherwise.
void ReadWideClock(std::string_view bytes, std::size_t at, WideClock& wide) {
  if (at + 1 >= bytes.size() || !IsDigit(bytes[at + 1])) return;  // nearly every clock: H:MM:SS
  std::size_t end = at;
  while (end < bytes.size() && IsDigit(bytes[end])) ++end;
  const std::size_t hour_digits = end - at;
  if (hour_digits < 2 || end + 6 > bytes.size()) return;
  const std::string_view rest = bytes.substr(end, 6);
  if (rest[0] != ':' || !IsDigit(rest[1]) || !IsDigit(rest[2]) || rest[3] != ':' ||
      !IsDigit(rest[4]) || !IsDigit(rest[5])) {
    return;
  }
  if (end + 6 < bytes.size() && IsDigit(bytes[end + 6])) return;  // not two digits of seconds
  while (at + 1 < end && bytes[at] == '0') ++at;
  const auto two = [&](std::size_t i) {
    return static_cast<unsigned>(rest[i] - '0') * 10 + static_cast<unsigned>(rest[i + 1] - '0');
  };
  wide.hours = bytes.substr(at, end - at);
  wide.minutes_and_seconds = two(1) * 60 + two(4);
}

}  // namespace

std::string_view WholeName(const RecordView& record) {
  const std::string_view copied = NameBytes(record.item);
  if (copied.size() < kelpa::kNameCapacity) return copied;
  if (record.TalliedNameBytes() != nullptr) return *record.TalliedNameBytes();
  const std::string_view bytes = record.Bytes();
  const NamePlace name = FindName(record, bytes);
  if (name.comma == kNone) return copied;
  return bytes.substr(name.start, name.comma - name.start);
}

void AddItemLosses(const RecordView& record, ItemLosses& losses) {
  // Only a name that fills the item's array can have been cut.
  if (!losses.name_cut && NameBytes(record.item).size() == kelpa::kNameCapacity &&
      WholeName(record).size() > kelpa::kNameCapacity) {
    losses.name_cut = true;
  }
  if (losses.number_wrapped) return;
  WideNumbers numbers;
  ReadWideNumbers(record, numbers);
  losses.number_wrapped = numbers.Digits() != 0;
}

void ReadWideNumbers(const RecordView& record, WideNumbers& numbers) {
  numbers = {};
  const std::string_view bytes = record.Bytes();
  const NamePlace name = FindName(record, bytes);
  if (name.comma == kNone) return;
  const std::size_t c = bytes.find('C');  // past the direction's word: far enough for memchr
  if (c != kNone) ReadWide(bytes, c + 8, numbers.c);
  const std::size_t number_at = name.comma + 7;
  if (number_at >= bytes.size()) return;
  ReadWide(bytes, number_at, numbers.left);
  const std::size_t slash = FindNear(bytes, '/', number_at);
  if (slash == kNone) return;
  ReadWide(bytes, slash + 1, numbers.right);
  const std::size_t space = FindNear(bytes, ' ', slash);
  if (space != kNone && space + 7 < bytes.size()) ReadWideClock(bytes, space + 7, numbers.clock);
}

}  // namespace kelpalog
