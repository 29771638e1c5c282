// The zone settings that the module reads at load, seen through GetDateTime: ctest starts this
// mode once for each TZ value, with the settings that the value must give.
#include <cstdlib>
#include <cstring>

#include "check.h"
#include "checks.h"
#include "guarded_text.h"
#include "timeconv/get_date_time.h"
#include "timeconv/platform.h"
#include "timeconv/zone_settings.h"

namespace host {

using kelpa::testing::GuardedText;
namespace {

// With the single argument "system" the TZ value must be refused and the system's zone is
// expected; with two arguments it must be accepted and give exactly those numbers. False means
// only that the arguments have neither form; a wrong setting is recorded through Check instead.
bool ExpectedSettings(int argc, const char* const* argv, const char* tz,
                      kelpa::ZoneSettings& expected) {
  kelpa::ZoneSettings from_tz;
  const bool accepted = kelpa::ZoneSettingsFromTz(tz, from_tz);
  if (argc == 1 && std::strcmp(argv[0], "system") == 0) {
    Check(!accepted, Format("TZ \"%s\" is refused: the system's record decides", tz));
    expected = kelpa::ZoneSettingsFromSystem(kelpa::QuerySystemZone());
    return true;
  }
  if (argc != 2) return false;
  // Taken from the command line and not from from_tz, so the TZ parser is not measured against its
  // own result.
  expected.seconds_west = static_cast<std::int32_t>(std::strtol(argv[0], nullptr, 10));
  expected.daylight = std::strcmp(argv[1], "1") == 0;
  Check(accepted && from_tz == expected,
        Format("TZ \"%s\" is accepted with seconds_west %ld, daylight %d", tz,
               static_cast<long>(expected.seconds_west), expected.daylight));
  return true;
}

}  // namespace

int RunTzCheck(int argc, const char* const* argv) {
  BeginSection("zone settings from TZ");
  char tz[256] = "";
  const DWORD length = GetEnvironmentVariableA("TZ", tz, sizeof tz);
  // The length excludes the terminator if the value fits. A value too long for the buffer returns
  // the size it needs, at least 257 here, and an unset variable returns 0.
  Check(length > 0 && length < sizeof tz, Format("TZ is set in the environment: \"%s\"", tz));
  kelpa::ZoneSettings expected;
  if (!ExpectedSettings(argc, argv, tz, expected)) {
    std::printf("usage: --tz-check SECONDS_WEST DAYLIGHT(0|1) | --tz-check system\n");
    return 2;
  }
  std::printf("settings: seconds_west %ld, daylight %d\n", static_cast<long>(expected.seconds_west),
              expected.daylight);
  Check(kelpa::LoadZoneSettings() == expected, "the core loads the same settings");

  // The module reads its zone once, at load, so TZ must already be in the environment here and
  // each value needs a process of its own.
  Plugin plugin;
  if (!Check(plugin.Load(), "the plug-in loads")) return Summary();
  BeginSection("GetDateTime under these settings");
  // 15 July is always daylight time under the fixed rule, 15 January never.
  const std::string log =
      "15/01 12:00:00 abc\r\n15/07 12:00:00 abc\r\n31/10 01:30:00 abc\r\n07/04 12:00:00 abc\r\n";
  // After an unreadable page, so that the module bounds its look back for the first line's start.
  const GuardedText guarded(log, GuardedText::Guard::kBeforeStart);
  const unsigned char* text = guarded.begin();
  // Each line is 20 bytes, so `line` takes 0, 20, 40 and 60 and then stops at 80. The final line
  // feed is essential: without it find would return npos, and npos + 1 is 0, which starts over
  // forever.
  for (std::size_t line = 0; line < log.size(); line = log.find('\n', line) + 1) {
    // Three bytes in is the month part of the stamp, so the module has to look back to find the
    // line's start.
    const unsigned char* pos = text + line + 3;
    const auto value = static_cast<std::int32_t>(plugin.GetDateTime(pos).eax);
    CheckEqual(value, kelpa::GetDateTime(text, pos, expected, kelpa::SystemDateSource()),
               Format("%.14s: the core's value under these settings", log.c_str() + line));
  }
  const std::int64_t shift = expected.seconds_west;
  CheckEqual(static_cast<std::int32_t>(plugin.GetDateTime(text).eax),
             CivilSeconds(YearOfStampMonth(1), 1, 15, 12, 0, 0) + shift,
             "15/01 12:00:00 is standard time");
  // Daylight clocks run an hour ahead, so the same reading is 3600 seconds earlier in UTC: with
  // seconds_west -3600 and daylight on, noon is 43200 - 3600 - 3600 = 36000, or 10:00 UTC.
  CheckEqual(
      static_cast<std::int32_t>(plugin.GetDateTime(text + log.find("15/07")).eax),
      CivilSeconds(YearOfStampMonth(7), 7, 15, 12, 0, 0) + shift - (expected.daylight ? 3600 : 0),
      "15/07 12:00:00 is daylight time when the settings say so");
  plugin.Unload();
  return Summary();
}

}  // namespace host
