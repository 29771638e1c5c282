// GetDateTime at every position of arbitrary text, today's date and the zone settings taken from
// the bytes after the text. Besides the sanitizers: the stamp found is at the position or at the
// start of its line, inside the text; without a stamp the result is 0 and today is not asked;
// stamp and result are those of the byte-by-byte statement in reference.h.

#include <cstddef>
#include <cstdint>

#include "fuzz_input.h"
#include "reference.h"
#include "timeconv/date_parts.h"
#include "timeconv/get_date_time.h"

namespace {

using kelpa::TextPos;

struct CountingToday {
  kelpa::DateParts date;
  mutable std::size_t asked = 0;

  kelpa::DateSource Source() const {
    return kelpa::DateSource(
        [](const void* context) noexcept {
          const auto* self = static_cast<const CountingToday*>(context);
          ++self->asked;
          return self->date;
        },
        this);
  }
};

// Mostly plausible years, and now and then the extremes of the 32-bit field.
std::int32_t YearFrom(std::uint8_t byte) {
  if (byte == 0xFF) return INT32_MAX;
  if (byte == 0xFE) return INT32_MIN;
  return 1900 + byte;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const kelpa::fuzz::HeapText text(data, size);
  const auto tail = kelpa::fuzz::Tail::After(text, data, size);

  CountingToday today;
  today.date.year = YearFrom(tail.byte(0, 99));
  today.date.month = static_cast<std::int8_t>(tail.byte(1, 6));
  today.date.day = static_cast<std::int8_t>(tail.byte(2, 15));
  kelpa::ZoneSettings zone;
  zone.daylight = (tail.byte(3, 1) & 1) != 0;
  zone.seconds_west = static_cast<std::int8_t>(tail.byte(4)) * 900;
  if (tail.size >= 9) {  // any 32-bit offset, wrapping as the arithmetic allows
    zone.seconds_west = static_cast<std::int32_t>(tail.byte(5) | std::uint32_t{tail.byte(6)} << 8 |
                                                  std::uint32_t{tail.byte(7)} << 16 |
                                                  std::uint32_t{tail.byte(8)} << 24);
  }

  for (TextPos pos = text.begin(); pos <= text.terminator(); ++pos) {
    const TextPos stamp = kelpa::FindStampLineStart(text.begin(), pos);
    if (stamp != nullptr && stamp != pos) {
      FUZZ_CHECK(stamp >= text.begin() && stamp <= text.terminator());
      FUZZ_CHECK(stamp == text.begin() || stamp[-1] == kelpa::kLineFeed);
      FUZZ_CHECK(stamp <= pos || (stamp == pos + 1 && *pos == kelpa::kLineFeed));
    }
    const std::size_t asked_before = today.asked;
    const std::int32_t seconds = kelpa::GetDateTime(text.begin(), pos, zone, today.Source());
    FUZZ_CHECK((today.asked == asked_before) == (stamp == nullptr));
    if (stamp == nullptr) FUZZ_CHECK(seconds == 0);
    FUZZ_CHECK(stamp == kelpa::fuzz::reference::FindStampLineStart(text.begin(), pos));
    FUZZ_CHECK(seconds == kelpa::fuzz::reference::StampToCalendarSeconds(stamp, zone, today.date));
  }
  return 0;
}
