#include "bench/sample_log.h"

#include <cstdint>
#include <cstdio>
#include <iterator>
#include <string_view>
#include <vector>

#include "tests/cp866.h"

namespace kelpa::bench {
namespace {

// splitmix64: tiny, fast and the same on every platform, unlike the standard distributions.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next() {
    // The sum and the products wrap modulo 2^64, which unsigned arithmetic defines, so the seed
    // alone fixes the sequence.
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  unsigned Below(unsigned bound) { return static_cast<unsigned>(Next() % bound); }
  // Both ends can come up: Between(5, 40) is 5 + Below(36). low must not exceed high, or the
  // unsigned width wraps.
  unsigned Between(unsigned low, unsigned high) { return low + Below(high - low + 1); }

 private:
  std::uint64_t state_;
};

// The byte CP866 gives to U+25A0, which the realistic texts spell out. A record of either shape
// holds two, and the walk benchmarks count records by halving the number of these bytes.
constexpr char kSeparator = '\xFE';
constexpr char kIncoming = '\x82';
constexpr char kOutgoing = '\x88';

// A running clock for the stamps: seconds go forward by 0 to 9 between lines.
struct Clock {
  unsigned day = 1, month = 1, hour = 0, minute = 0, second = 0;
  // Carries run from seconds up to days, so their order matters: 75 seconds after 23:59:50 make
  // 125 seconds, then 61 minutes, then 24 hours, and leave 00:01:05 on the next day.
  void Advance(unsigned seconds) {
    second += seconds;
    minute += second / 60, second %= 60;
    hour += minute / 60, minute %= 60;
    day += hour / 24, hour %= 24;
    // Months end at day 28, so a stamp is a valid date in any year; 12 % 12 + 1 takes December
    // back to January.
    if (day > 28) day = 1, month = month % 12 + 1;
  }
};

void AppendStamp(std::string& out, const Clock& clock) {
  // Fifteen characters and the NUL fill this exactly, as long as the clock keeps its fields to two
  // digits.
  char stamp[16];
  std::snprintf(stamp, sizeof stamp, "%02u/%02u %02u:%02u:%02u ", clock.day, clock.month,
                clock.hour, clock.minute, clock.second);
  out += stamp;
}

// CP866 Cyrillic letters, lower and upper case, never the separator.
void AppendCyrillicWord(std::string& out, Random& random, unsigned length) {
  for (unsigned i = 0; i < length; ++i) {
    const unsigned pick = random.Below(64);
    // Picks 0 to 47 give 0x80 to 0xAF and 48 to 63 give 0xE0 to 0xEF, stepping over the bytes
    // between, which are not letters in CP866.
    out += static_cast<char>(pick < 48 ? 0x80 + pick : 0xE0 + (pick - 48));
  }
}

void AppendName(std::string& out, Random& random) {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789._-";
  const unsigned length = random.Between(5, 40);
  // A name of eight bytes or fewer gets no '@': at equals length, which the loop never reaches.
  // Longer names keep at least two bytes before the '@' and four after it; in a name of nine it
  // stands at index 2, 3 or 4.
  const unsigned at = length > 8 ? random.Between(2, length - 5) : length;
  for (unsigned i = 0; i < length; ++i) {
    out += i == at ? '@' : kLetters[random.Below(sizeof kLetters - 1)];
  }
}

// The direction goes on the first line, the name and its counts on the second. The clock moves
// before each stamp, by 0 to 9 and then by 0 to 2 seconds, so neighbouring stamps may be equal.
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
  // Under three hours, so the hour needs one digit: 7384 is written 2:03:04.
  const unsigned seconds = random.Below(3 * 3600);
  std::snprintf(digits, sizeof digits, ", msgs %u/%u time: %u:%02u:%02u ", random.Below(100),
                random.Below(100000), seconds / 3600, seconds / 60 % 60, seconds % 60);
  out += digits;
  AppendCyrillicWord(out, random, random.Between(2, 10));
  out += "\r\n";
}

// --- The realistic shape ------------------------------------------------------------------------
//
// As the program writes its session log: a connection line, one to three messages of two lines
// each, the direction spelled out after the separator, and a closing line; stamps in time order,
// sessions a few minutes apart.

// Surnames and first names that start with neither of the direction letters' bytes (В, И): such a
// name would hide its record, as it does in the program's own logs.
constexpr std::string_view kSurnames[] = {
    "Петров",  "Кузнецов", "Смирнов",  "Фёдоров", "Лебедев", "Соколов",  "Новиков",
    "Попов",   "Морозов",  "Егоров",   "Павлов",  "Семёнов", "Голубев",  "Белоусов",
    "Тарасов", "Орлов",    "Киселёв",  "Макаров", "Андреев", "Ковалёв",  "Гусев",
    "Титов",   "Медведев", "Антонов",  "Жуков",   "Никитин", "Соловьёв", "Богданов",
    "Зайцев",  "Рябов",    "Щербаков", "Ёлкин",   "Хохлов",  "Чернышёв", "Шубин",
};
constexpr std::string_view kFirstNames[] = {
    "Анна",  "Мария",   "Ольга",   "Елена", "Татьяна", "Юрий",     "Дмитрий", "Сергей",
    "Павел", "Алексей", "Наталья", "Пётр",  "Любовь",  "Григорий", "Ксения",  "Роман",
};
constexpr std::string_view kInitials = "АБГДЕЖКЛМНОПРСТФЮЯ";  // two bytes each in UTF-8
constexpr std::string_view kDepartments[] = {
    "Бухгалтерия",  "Отдел кадров", "Склад 2",        "ООО \"Ромашка\"",
    "Техподдержка", "Секретариат",  "Филиал в Твери", "АО \"Север-Транзит\"",
};
constexpr std::string_view kLogins[] = {"support",   "info",   "petrov.a", "orders",    "mail",
                                        "kuznetsov", "office", "sales",    "e.smirnova"};
constexpr std::string_view kDomains[] = {"example.ru", "mail.example.ru", "corp.example.com",
                                         "example.org"};
constexpr std::string_view kServers[] = {"mail.example.ru:110", "pop.example.org:110",
                                         "relay.corp.example.com:25"};

class RealisticWriter {
 public:
  // Takes arrays and vectors alike. The list must not be empty, since Below would divide by zero.
  template <class List>
  const auto& Pick(const List& list) {
    return list[random_.Below(static_cast<unsigned>(std::size(list)))];
  }

  // The names and phrases are converted to CP866 once here, so that sessions just copy bytes.
  // Logins, domains and servers are ASCII, the same in both encodings, and go out unconverted.
  RealisticWriter() : random_(20251228) {
    for (const std::string_view name : kSurnames) surnames_.push_back(kelpa::testing::Cp866(name));
    for (const std::string_view name : kFirstNames) {
      first_names_.push_back(kelpa::testing::Cp866(name));
    }
    const std::string initials = kelpa::testing::Cp866(kInitials);
    // A converted letter is one byte, so the string can be split by char; in UTF-8 that would cut
    // letters in half.
    for (const char initial : initials) initials_.push_back(initial);
    for (const std::string_view name : kDepartments) {
      departments_.push_back(kelpa::testing::Cp866(name));
    }
    // These texts start with a blank because Stamp, unlike AppendStamp, writes none after the
    // seconds.
    connect_ = kelpa::testing::Cp866(" Соединение с ");
    closed_ = kelpa::testing::Cp866(" Сеанс завершён\r\n");
    failed_ = kelpa::testing::Cp866(" Ошибка: сервер не ответил, повтор через 60 с\r\n");
    incoming_ = kelpa::testing::Cp866(" \u25a0 Входящее сообщение Conn.ID ");
    outgoing_ = kelpa::testing::Cp866(" \u25a0 Исходящее сообщение Conn.ID ");
    separator_ = kelpa::testing::Cp866(" \u25a0 ");
  }

  void AppendSession(std::string& out) {
    Stamp(out);
    out += connect_;
    out += Pick(kServers);
    out += "\r\n";
    clock_.Advance(2 + random_.Below(3));
    if (random_.Below(9) == 0) {
      Stamp(out);
      out += failed_;
      clock_.Advance(60);
    }
    for (unsigned message = 1 + random_.Below(3); message != 0; --message) {
      Stamp(out);
      out += random_.Below(5) < 3 ? incoming_ : outgoing_;
      out += std::to_string(connection_++);
      out += "\r\n";
      clock_.Advance(1 + random_.Below(3));
      Stamp(out);
      out += separator_;
      AppendName(out);
      const unsigned count = random_.Below(12);
      const unsigned kbytes = count * (3 + random_.Below(90)) + random_.Below(4);
      const unsigned seconds = 3 + random_.Below(400);
      char fields[64];
      std::snprintf(fields, sizeof fields, ", msgs %u/%u time: %u:%02u:%02u\r\n", count, kbytes,
                    seconds / 3600, seconds / 60 % 60, seconds % 60);
      out += fields;
      // The next stamp a quarter of the transfer on: with the gaps below, a GiB of sessions
      // spans some 35 years, all of them dated, as a busy office's long-kept log would.
      clock_.Advance(seconds / 4);
    }
    Stamp(out);
    out += closed_;
    clock_.Advance(30 + random_.Below(240));
  }

 private:
  void Stamp(std::string& out) {
    char stamp[16];
    std::snprintf(stamp, sizeof stamp, "%02u/%02u %02u:%02u:%02u", clock_.day, clock_.month,
                  clock_.hour, clock_.minute, clock_.second);
    out += stamp;
  }

  // About half Cyrillic: "Surname First", "Surname F.P.", a department; the rest addresses.
  void AppendName(std::string& out) {
    // Of the 20 values, 4 give a surname and first name, 4 a surname and initials, 2 a department
    // and 10 an address.
    const unsigned kind = random_.Below(20);
    if (kind < 4) {
      out += Pick(surnames_);
      out += ' ';
      out += Pick(first_names_);
    } else if (kind < 8) {
      out += Pick(surnames_);
      out += ' ';
      out += Pick(initials_);
      out += '.';
      out += Pick(initials_);
      out += '.';
    } else if (kind < 10) {
      out += Pick(departments_);
    } else {
      out += Pick(kLogins);
      out += '@';
      out += Pick(kDomains);
    }
  }

  Random random_;
  Clock clock_;
  // Rises with each message, not with each session.
  unsigned connection_ = 1041;
  std::vector<std::string> surnames_, first_names_, departments_;
  std::vector<char> initials_;
  std::string connect_, closed_, failed_, incoming_, outgoing_, separator_;
};

}  // namespace

std::string MakeSampleLog(std::size_t size, LogShape shape) {
  std::string out;
  // The last record or session is written whole even when it passes size; the spare bytes are
  // there to spare a reallocation for it.
  out.reserve(size + 512);
  if (shape == LogShape::kRealistic) {
    RealisticWriter writer;
    while (out.size() < size) writer.AppendSession(out);
    return out;
  }
  Random random(20240503);
  Clock clock;
  while (out.size() < size) AppendRecord(out, random, clock);
  return out;
}

const char* ShapeName(LogShape shape) {
  // Benchmark names, their floor labels and the log writer's argument all use these words, so a
  // new shape needs a word of its own here.
  return shape == LogShape::kRealistic ? "realistic" : "synthetic";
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
    // 11 bytes of date, 58 to 76 letters and the CRLF make lines of 71 to 89 bytes, 80 on average.
    out += head;
    AppendCyrillicWord(out, random, random.Between(58, 76));
    out += "\r\n";
  }
  return out;
}

}  // namespace kelpa::bench
