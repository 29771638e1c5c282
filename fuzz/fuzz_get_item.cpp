// A whole GetItem walk over arbitrary text, first from the text's first byte and then from an
// offset taken from the input, with the search state carried over as the plug-in carries it and
// the text's first byte as the earliest one GetItem may look back to.
// Besides the sanitizers, each call is held to the record and walk rules:
// - a returned position lies after the given one and inside the text (the terminator at most);
// - a null result leaves the record byte for byte as it was;
// - `name` is NUL-terminated within its 100 bytes and its bytes after the NUL keep their value;
// - bytes 117 to 119 are never written, and nothing from 124 on (the record is a heap block of
//   exactly 124 bytes, so AddressSanitizer stops such a write);
// - the walk ends: at most one call per byte of text from its start, plus one;
// - every result, every byte of the record and the remembered search start are those of the
//   byte-by-byte statement of the walk in reference.h.
// Then the remembering walk under the name-line rule, from the text's first byte, against the
// reference walk under the same rule.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "fuzz_input.h"
#include "records/get_item.h"
#include "records/log_item.h"
#include "reference.h"
#include "timeconv/date_parts.h"
#include "timeconv/plugin_stamps.h"

namespace {

using kelpa::LogItem;
using kelpa::TextPos;

constexpr std::size_t kRecordSize = sizeof(LogItem);
constexpr std::size_t kNameOffset = offsetof(LogItem, name);
constexpr std::size_t kNameSize = sizeof(LogItem::name);
constexpr std::size_t kNotWrittenOffset = offsetof(LogItem, not_written);
constexpr std::size_t kNotWrittenSize = sizeof(LogItem::not_written);

const unsigned char* Bytes(const LogItem& item) {
  return reinterpret_cast<const unsigned char*>(&item);
}

void CheckCall(const unsigned char (&before)[kRecordSize], const LogItem& item, TextPos pos,
               TextPos result, const kelpa::fuzz::HeapText& text) {
  if (result == nullptr) {
    FUZZ_CHECK(std::memcmp(before, Bytes(item), kRecordSize) == 0);
    return;
  }
  FUZZ_CHECK(result > pos && result <= text.terminator());
  FUZZ_CHECK(item.direction == 'I' || item.direction == 'O');
  FUZZ_CHECK(std::memcmp(before + kNotWrittenOffset, Bytes(item) + kNotWrittenOffset,
                         kNotWrittenSize) == 0);
  const void* nul = std::memchr(item.name, 0, kNameSize);
  FUZZ_CHECK(nul != nullptr);
  const std::size_t after_nul =
      static_cast<std::size_t>(static_cast<const char*>(nul) - item.name) + 1;
  FUZZ_CHECK(std::memcmp(before + kNameOffset + after_nul, Bytes(item) + kNameOffset + after_nul,
                         kNameSize - after_nul) == 0);
}

// The reference walk's own state and record, kept beside the real ones.
struct ReferenceWalk {
  TextPos last_search_start = nullptr;
  LogItem item;
};

void Walk(kelpa::SearchState& state, TextPos start, const kelpa::fuzz::HeapText& text,
          LogItem& item, ReferenceWalk& reference) {
  static const kelpa::DateParts today{.year = 1999, .day = 15, .month = 6};
  static const kelpa::ZoneSettings zone{18000, true};
  const std::size_t call_limit = static_cast<std::size_t>(text.terminator() - start) + 1;
  std::size_t calls = 0;
  for (TextPos pos = start; pos != nullptr;) {
    FUZZ_CHECK(++calls <= call_limit);
    unsigned char before[kRecordSize];
    std::memcpy(before, Bytes(item), kRecordSize);
    const TextPos result =
        kelpa::GetItem(state, zone, kelpa::DateSource::Fixed(today), text.begin(), pos, item);
    CheckCall(before, item, pos, result, text);
    const TextPos expected = kelpa::fuzz::reference::GetItem(
        reference.last_search_start, zone, today, text.begin(), pos, reference.item);
    FUZZ_CHECK(result == expected);
    FUZZ_CHECK(state.last_search_start == reference.last_search_start);
    FUZZ_CHECK(std::memcmp(Bytes(item), Bytes(reference.item), kRecordSize) == 0);
    pos = result;
  }
}

void WalkNameLines(const kelpa::fuzz::HeapText& text) {
  static const kelpa::DateParts today{.year = 1999, .day = 15, .month = 6};
  static const kelpa::ZoneSettings zone{-3 * 3600, false};
  kelpa::SearchState state;
  kelpa::SearchMemo memo;
  kelpa::PluginStamps stamps(zone, kelpa::DateSource::Fixed(today), state.stamp_hour);
  const kelpa::Reading reading{kelpa::RecordRule::kNameLineShape, stamps.Converter()};
  const auto reference_stamps = [&](TextPos stamp) {
    return kelpa::fuzz::reference::StampToCalendarSeconds(stamp, zone, today);
  };
  ReferenceWalk reference;
  LogItem item{};
  std::memcpy(&reference.item, &item, kRecordSize);
  const std::size_t call_limit = text.length() + 1;
  std::size_t calls = 0;
  for (TextPos pos = text.begin(); pos != nullptr;) {
    FUZZ_CHECK(++calls <= call_limit);
    const TextPos result = kelpa::GetItemRemembering(state, memo, reading, text.begin(), pos, item);
    bool name_line_opened = false;
    const TextPos expected = kelpa::fuzz::reference::GetItemIn(
        reference.last_search_start, kelpa::RecordRule::kNameLineShape, reference_stamps,
        text.begin(), pos, reference.item, &name_line_opened);
    FUZZ_CHECK(result == expected);
    FUZZ_CHECK(memo.name_line_opened == name_line_opened);
    FUZZ_CHECK(std::memcmp(Bytes(item), Bytes(reference.item), kRecordSize) == 0);
    pos = result;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const kelpa::fuzz::HeapText text(data, size);
  const auto tail = kelpa::fuzz::Tail::After(text, data, size);

  // The host's record, on the heap at its exact size, holding bytes of its own: a pattern that
  // no field value is likely to repeat, so an unwanted write shows.
  const auto item = std::make_unique<LogItem>();
  auto* raw = reinterpret_cast<unsigned char*>(item.get());
  for (std::size_t i = 0; i < kRecordSize; ++i) raw[i] = static_cast<unsigned char>(0xA5 ^ i);

  ReferenceWalk reference;
  std::memcpy(&reference.item, raw, kRecordSize);

  kelpa::SearchState state;
  Walk(state, text.begin(), text, *item, reference);

  // The second walk starts at an offset from the bytes after the text, or mid-text without them.
  const std::size_t wanted =
      tail.size >= 2 ? tail.byte(0) | std::size_t{tail.byte(1)} << 8 : text.length() / 2;
  Walk(state, text.begin() + wanted % (text.length() + 1), text, *item, reference);

  WalkNameLines(text);
  return 0;
}
