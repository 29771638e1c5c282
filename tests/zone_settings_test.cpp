#include "timeconv/zone_settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "guarded_text.h"
#include "timeconv/platform.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <time.h>
#endif

namespace kelpa {
namespace {

using testing::GuardedText;

// The value ends on the last readable byte before an inaccessible page, so a look past its NUL
// faults.
bool FromGuardedTz(const std::string& tz, ZoneSettings& settings) {
  const auto text = GuardedText::EndingAtGuard(tz);
  return ZoneSettingsFromTz(reinterpret_cast<const char*>(text.begin()), settings);
}

struct AcceptedCase {
  std::string tz;
  std::int32_t seconds_west;
  bool daylight;
};

TEST(ZoneSettingsFromTz, ReadsWholeHoursAndTheDaylightLetters) {
  const AcceptedCase cases[] = {
      {"EST5EDT", 18000, true},
      {"est5edt", 18000, true},
      {"MSK-3", -10800, false},
      {"MSK-3MSD", -10800, true},
      {"EST+5", 18000, false},
      {"GMT0", 0, false},
      {"UTC12", 43200, false},
      // Minutes are not read; the first letter after the offset begins the daylight name.
      {"EST5:30EDT", 18000, true},
      {"EST5 EDT", 18000, true},
      // Only the first letter after the offset is looked at, and it needs two letters after it.
      {"EST5E1T", 18000, false},
      {"EST5ED", 18000, false},
      {"EST5E", 18000, false},
      {"EST5\x82"
       "DT",
       18000, false},
      {"EST5EDT,M3.2.0,M11.1.0", 18000, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tz);
    ZoneSettings settings{12345, !c.daylight};
    ASSERT_TRUE(FromGuardedTz(c.tz, settings));
    EXPECT_EQ(settings.seconds_west, c.seconds_west);
    EXPECT_EQ(settings.daylight, c.daylight);
  }
}

TEST(ZoneSettingsFromTz, RefusesOtherShapesAndLeavesSettingsAlone) {
  const std::string refused[] = {
      "",
      "E",
      "EST",
      "EST+",
      "EST-",
      "ES5T",
      "5EST",
      "EST 5",
      "E5T5",
      "EST+-5",
      "ES\x82"
      "5",
      "\x80ST5",
      "@ST5",
      "[ST5",
      "EST:5",
  };
  for (const auto& tz : refused) {
    SCOPED_TRACE(tz);
    ZoneSettings settings{12345, true};
    EXPECT_FALSE(FromGuardedTz(tz, settings));
    EXPECT_EQ(settings, (ZoneSettings{12345, true}));
  }
}

TEST(ZoneSettingsFromSystem, AddsTheBiasesAndTakesAnyDaylightBias) {
  struct Case {
    SystemZoneRecord record;
    ZoneSettings expected;
  };
  const Case cases[] = {
      {{-180, 0, -60}, {-10800, true}},  {{300, 0, 0}, {18000, false}}, {{0, 0, -30}, {0, true}},
      {{-120, -60, 0}, {-10800, false}}, {{300, 0, 60}, {18000, true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.record.bias) + " " + std::to_string(c.record.standard_bias) +
                 " " + std::to_string(c.record.daylight_bias));
    EXPECT_EQ(ZoneSettingsFromSystem(c.record), c.expected);
  }
}

// Sets or removes one environment variable for the life of the object and puts back what was
// there before. On Win32 the names are matched regardless of case, on POSIX they are not.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const char* value) : name_(name) {
#ifdef _WIN32
    const DWORD length = GetEnvironmentVariableA(name, nullptr, 0);
    had_ = length != 0;
    if (had_) {
      previous_.resize(length);
      previous_.resize(GetEnvironmentVariableA(name, previous_.data(), length));
    }
    SetEnvironmentVariableA(name, value);
#else
    const char* previous = std::getenv(name);
    had_ = previous != nullptr;
    if (had_) previous_ = previous;
    if (value != nullptr) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
#endif
  }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;
  ~ScopedVariable() {
#ifdef _WIN32
    SetEnvironmentVariableA(name_.c_str(), had_ ? previous_.c_str() : nullptr);
#else
    if (had_) {
      setenv(name_.c_str(), previous_.c_str(), 1);
    } else {
      unsetenv(name_.c_str());
    }
#endif
  }

 private:
  std::string name_;
  bool had_ = false;
  std::string previous_;
};

// No variable named TZ in any spelling while it lives.
struct NoTz {
  ScopedVariable upper{"TZ", nullptr};
  ScopedVariable lower{"tz", nullptr};
  ScopedVariable mixed{"Tz", nullptr};
  ScopedVariable mixed2{"tZ", nullptr};
};

struct Seen {
  int calls = 0;
  std::string value;
  bool answer = true;
};

bool Record(const char* value, void* context) {
  auto& seen = *static_cast<Seen*>(context);
  ++seen.calls;
  seen.value = value;
  return seen.answer;
}

TEST(VisitTzValue, FindsTheVariableWhateverItsCase) {
  for (const char* spelling : {"TZ", "tz", "Tz", "tZ"}) {
    SCOPED_TRACE(spelling);
    const NoTz none;
    const ScopedVariable tz(spelling, "MSK-3MSD");
    for (bool answer : {true, false}) {
      Seen seen;
      seen.answer = answer;
      EXPECT_EQ(VisitTzValue(Record, &seen), answer);
      EXPECT_EQ(seen.calls, 1);
      EXPECT_EQ(seen.value, "MSK-3MSD");
    }
  }
}

TEST(VisitTzValue, AbsentVariableIsNotVisited) {
  const NoTz none;
  Seen seen;
  EXPECT_FALSE(VisitTzValue(Record, &seen));
  EXPECT_EQ(seen.calls, 0);
}

TEST(LoadZoneSettings, TakesAnAcceptedTzElseTheSystemRecord) {
  {
    const NoTz none;
    const ScopedVariable tz("tz", "msk-3msd");
    EXPECT_EQ(LoadZoneSettings(), (ZoneSettings{-10800, true}));
  }
  for (const char* refused : {"", "EST", "5EST"}) {
    SCOPED_TRACE(refused);
    const NoTz none;
    const ScopedVariable tz("TZ", refused);
    EXPECT_EQ(LoadZoneSettings(), ZoneSettingsFromSystem(QuerySystemZone()));
  }
  const NoTz none;
  EXPECT_EQ(LoadZoneSettings(), ZoneSettingsFromSystem(QuerySystemZone()));
}

#ifndef _WIN32
// Without Windows the system's record comes from the zone's offsets in January and July: the
// smaller one east of UTC is standard time, in either hemisphere.
TEST(QuerySystemZone, ReadsStandardOffsetAndDaylightFromTheZone) {
  struct Case {
    const char* tz;
    std::int32_t bias;
    std::int32_t daylight_bias;
  };
  const Case cases[] = {
      {"UTC0", 0, 0},
      {"MSK-3", -180, 0},
      {"<+0330>-3:30", -210, 0},
      {"EST5EDT,M3.2.0,M11.1.0", 300, -60},
      {"AEST-10AEDT,M10.1.0,M4.1.0/3", -600, -60},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tz);
    {
      const NoTz none;
      const ScopedVariable tz("TZ", c.tz);
      const SystemZoneRecord record = QuerySystemZone();
      EXPECT_EQ(record.bias, c.bias);
      EXPECT_EQ(record.standard_bias, 0);
      EXPECT_EQ(record.daylight_bias, c.daylight_bias);
    }
    tzset();  // the C library keeps the zone it read last
  }
}
#endif

}  // namespace
}  // namespace kelpa
