#include "bench/sample_log.h"

#include <cstdint>
#include <cstdio>

namespace kelpa::bench {
namespace {

// splitmix64: tiny, fast and the same on every platform, unlike the standard distributions.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  unsigned Below(unsigned bound) { return static_cast<unsigned>(Next() % bound); }
  unsigned Between(unsigned low, unsigned high) { return low + Below(high - low + 1); }

 private:
  std::uint64_t state_;
};

constexpr char kSeparator = '\xFE';
constexpr char kIncoming = '\x82';
constexpr char kOutgoing = '\x88';

// A running clock for the stamps: seconds go forward by 0 to 9 between lines.
struct Clock {
  unsigned day = 1, month = 1, hour = 0, minute = 0, second = 0;
  void Advance(unsigned seconds) {
    second += seconds;
    minute += second / 60, second %= 60;
    hour += minute / 60, minute %= 60;
    day += hour / 24, hour %= 24;
    if (day > 28) day = 1, month = month % 12 + 1;
  }
};

void AppendStamp(std::string& out, const Clock& clock) {
  char stamp[16];
  std::snprintf(stamp, sizeof stamp, "%02u/%02u %02u:%02u:%02u ", clock.day, clock.month,
                clock.hour, clock.minute, clock.second);
  out += stamp;
}

// CP866 Cyrillic letters, lower and upper case, never the separator.
void AppendCyrillicWord(std::string& out, Random& random, unsigned length) {
  for (unsigned i = 0; i < length; ++i) {
    const unsigned pick = random.Below(64);
    out += static_cast<char>(pick < 48 ? 0x80 + pick : 0xE0 + (pick - 48));
  }
}

void AppendName(std::string& out, Random& random) {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789._-";
  const unsigned length = random.Between(5, 40);
  const unsigned at = length > 8 ? random.Between(2, length - 5) : length;
  for (unsigned i = 0; i < length; ++i) {
    out += i == at ? '@' : kLetters[random.Below(sizeof kLetters - 1)];
  }
}

void AppendRecord(std::string& out, Random& random, Clock& clock) {
  char digits[48];
  clock.Advance(random.Below(10));
  AppendStamp(out, clock);
  out += kSeparator;
  out += static_cast<char>('1' + random.Below(9));
  out += random.Below(2) == 0 ? kIncoming : kOutgoing;
  out += ' ';
  AppendCyrillicWord(out, random, random.Between(12, 28));
  out += ' ';
  AppendCyrillicWord(out, random, random.Between(8, 24));
  std::snprintf(digits, sizeof digits, " Connect %u\r\n", random.Below(1000000));
  out += digits;

  clock.Advance(random.Below(3));
  AppendStamp(out, clock);
  out += kSeparator;
  out += static_cast<char>('1' + random.Below(9));
  AppendName(out, random);
  const unsigned seconds = random.Below(3 * 3600);
  std::snprintf(digits, sizeof digits, ", msgs %u/%u time: %u:%02u:%02u ", random.Below(100),
                random.Below(100000), seconds / 3600, seconds / 60 % 60, seconds % 60);
  out += digits;
  AppendCyrillicWord(out, random, random.Between(2, 10));
  out += "\r\n";
}

}  // namespace

std::string MakeSampleLog(std::size_t size) {
  Random random(20240503);
  Clock clock;
  std::string out;
  out.reserve(size + 256);
  while (out.size() < size) AppendRecord(out, random, clock);
  return out;
}

std::string MakeStamplessBlock(std::size_t size) {
  Random random(19991231);
  std::string out;
  out.reserve(size + 256);
  out += "Kelpa log \xE5\xE5 started\r\n";
  char head[32];
  while (out.size() < size) {
    // A date with dots in place of the slash: the first byte is a digit, the shape then fails.
    std::snprintf(head, sizeof head, "%02u.%02u.%04u ", random.Between(1, 28),
                  random.Between(1, 12), random.Between(1990, 2030));
    out += head;
    AppendCyrillicWord(out, random, random.Between(58, 76));
    out += "\r\n";
  }
  return out;
}

}  // namespace kelpa::bench
