#include "timeconv/zone_settings.h"

#include "scan/scan.h"
#include "scan/text.h"
#include "timeconv/platform.h"

namespace kelpa {
namespace {

// ASCII letters only: no locale, and no byte from 0x80 up.
constexpr bool IsLetter(unsigned char byte) noexcept {
  return unsigned((byte | 0x20) - 'a') < 26u;
}

bool HasAcceptedShape(const unsigned char* tz) noexcept {
  for (int i = 0; i < 3; ++i) {
    if (!IsLetter(tz[i])) return false;  // also stops at the terminator
  }
  if (IsDigit(tz[3])) return true;
  return (tz[3] == '+' || tz[3] == '-') && IsDigit(tz[4]);
}

}  // namespace

bool ZoneSettingsFromTz(const char* tz, ZoneSettings& settings) noexcept {
  const auto* value = reinterpret_cast<const unsigned char*>(tz);
  if (!HasAcceptedShape(value)) return false;
  // Whole hours only: the number ends at its first non-digit, so ":30" is not read.
  settings.seconds_west =
      static_cast<std::int32_t>(static_cast<std::uint32_t>(ReadNumber(value + 3)) * 3600u);
  settings.daylight = false;
  const unsigned char* letter = value + 3;
  while (*letter != kTerminator && !IsLetter(*letter)) ++letter;
  // Only the first letter after the offset counts; letter[1] is read only when letter[0] is text.
  settings.daylight = *letter != kTerminator && IsLetter(letter[1]) && IsLetter(letter[2]);
  return true;
}

ZoneSettings ZoneSettingsFromSystem(const SystemZoneRecord& record) noexcept {
  ZoneSettings settings;
  settings.seconds_west = static_cast<std::int32_t>(
      (static_cast<std::uint32_t>(record.bias) + static_cast<std::uint32_t>(record.standard_bias)) *
      60u);
  settings.daylight = record.daylight_bias != 0;
  return settings;
}

ZoneSettings LoadZoneSettings() noexcept {
  ZoneSettings settings;
  const auto from_tz = [](const char* tz, void* context) noexcept {
    return ZoneSettingsFromTz(tz, *static_cast<ZoneSettings*>(context));
  };
  if (!VisitTzValue(from_tz, &settings)) {
    settings = ZoneSettingsFromSystem(QuerySystemZone());
  }
  return settings;
}

}  // namespace kelpa
