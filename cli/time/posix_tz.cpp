/*
 * Checks a POSIX TZ string against its grammar and keeps the standard zone's name, offset and
 * sign. ReadPosixTz takes a Reader, a cursor over the text, through a name and an offset and then,
 * if text is left, a daylight-saving name, an optional offset and two rules. The reads are chained
 * so that the first failure stops the walk, and its message becomes the caller's `problem`. The
 * daylight-saving parts are only checked, not stored: PosixRulesZone hands the text itself to the
 * date library.
 */
#include "cli/time/posix_tz.h"

namespace kelpalog {
namespace {

// A cursor over the text that reads the grammar's pieces; each read fails by naming what it
// wanted at the byte where it stopped.
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  bool AtEnd() const { return at_ == text_.size(); }
  // Moves past `wanted` only when it is there, so a failed try leaves the cursor in place for the
  // next alternative.
  bool Next(char wanted) {
    if (AtEnd() || text_[at_] != wanted) return false;
    ++at_;
    return true;
  }
  char Peek() const { return AtEnd() ? '\0' : text_[at_]; }

  // The unquoted form stops at the first byte that is not a letter, so "MSK-3" gives "MSK" and
  // leaves "-3" for Offset. The brackets are not part of the name: "<+0330>" gives "+0330".
  bool Name(std::string& name) {
    name.clear();
    if (Next('<')) {
      while (!AtEnd() && text_[at_] != '>') {
        const char c = text_[at_];
        if (!IsAlpha(c) && !IsDigit(c) && c != '+' && c != '-')
          return Fail("a letter, digit, + or - in <...>");
        name += c;
        ++at_;
      }
      if (!Next('>')) return Fail("'>' to close the name");
    } else {
      while (!AtEnd() && IsAlpha(text_[at_])) name += text_[at_++];
    }
    return name.size() >= 3 || Fail("a zone name of at least three letters");
  }

  // [+|-]hh[:mm[:ss]] with hours up to `max_hours`; seconds west, negated by a '-'.
  bool Offset(std::int32_t max_hours, bool allow_sign, std::int32_t& seconds, bool& plus) {
    bool negative = false;
    plus = false;
    if (allow_sign) {
      negative = Next('-');
      plus = !negative && Next('+');
    }
    std::int32_t hours = 0;
    if (!Number(2, 0, max_hours, hours)) return Fail("hours 0 to " + std::to_string(max_hours));
    std::int32_t minutes = 0;
    std::int32_t secs = 0;
    if (Next(':')) {
      if (!Number(2, 0, 59, minutes)) return Fail("minutes 00 to 59");
      if (Next(':') && !Number(2, 0, 59, secs)) return Fail("seconds 00 to 59");
    }
    // "-5:30" gives 5 * 3600 + 30 * 60 = 19800, then -19800: west is positive, so this zone lies
    // east.
    seconds = hours * 3600 + minutes * 60 + secs;
    if (negative) seconds = -seconds;
    return true;
  }

  // The numbers are checked for range and then dropped, which is why one `value` serves them all.
  bool Rule() {
    std::int32_t value = 0;
    if (Next('J')) {
      if (!Number(3, 1, 365, value)) return Fail("a day 1 to 365 after J");
    } else if (Next('M')) {
      if (!Number(2, 1, 12, value)) return Fail("a month 1 to 12 after M");
      if (!Next('.') || !Number(1, 1, 5, value)) return Fail("'.' and a week 1 to 5");
      if (!Next('.') || !Number(1, 0, 6, value)) return Fail("'.' and a weekday 0 to 6");
    } else if (!Number(3, 0, 365, value)) {
      return Fail("a rule: Jn, n or Mm.w.d");
    }
    if (Next('/')) {
      std::int32_t seconds = 0;
      bool plus = false;
      if (!Offset(99, false, seconds, plus)) return false;
    }
    return true;
  }

  // The first message is kept, since a later one would describe a follow-on failure. Returning
  // false lets a caller write `read || Fail(...)`.
  bool Fail(const std::string& wanted) {
    if (problem_.empty()) {
      problem_ = "expected " + wanted +
                 (AtEnd() ? " at the end" : " at '" + std::string(text_.substr(at_)) + "'");
    }
    return false;
  }
  const std::string& Problem() const { return problem_; }

 private:
  static bool IsAlpha(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
  static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

  // One to `max_digits` digits, with a value from `low` to `high`.
  // On failure the cursor stays where the number began, so that a message points at it.
  bool Number(int max_digits, std::int32_t low, std::int32_t high, std::int32_t& value) {
    const std::size_t start = at_;
    const bool ok = ReadDigits(max_digits, low, high, value);
    if (!ok) at_ = start;
    return ok;
  }

  // May leave the cursor past the digits it refused; Number puts it back. The callers ask for
  // three digits at most, so `value` cannot overflow.
  bool ReadDigits(int max_digits, std::int32_t low, std::int32_t high, std::int32_t& value) {
    value = 0;
    int digits = 0;
    while (digits < max_digits && !AtEnd() && IsDigit(text_[at_])) {
      value = value * 10 + (text_[at_++] - '0');
      ++digits;
    }
    // A further digit would make the number too long for its field.
    return digits > 0 && !(!AtEnd() && IsDigit(text_[at_])) && value >= low && value <= high;
  }

  std::string_view text_;
  std::size_t at_ = 0;
  std::string problem_;
};

}  // namespace

bool ReadPosixTz(std::string_view text, PosixTz& tz, std::string& problem) {
  Reader reader(text);
  // Filled in place of `tz`, which stays untouched when the text is refused.
  PosixTz read;
  bool ok = reader.Name(read.standard_name) &&
            reader.Offset(24, true, read.standard_west, read.standard_sign_plus);
  if (ok && !reader.AtEnd()) {
    std::string daylight_name;
    ok = reader.Name(daylight_name);
    read.daylight = true;
    // The daylight-saving offset is optional: "EST5EDT,M3..." goes straight to the rules, while
    // "EST5EDT4,M3..." has its 4 read here.
    if (ok && !reader.AtEnd() && reader.Peek() != ',') {
      std::int32_t daylight_west = 0;
      bool plus = false;
      ok = reader.Offset(24, true, daylight_west, plus);
    }
    // Tested before the comma is asked for, so that the message names the missing rules and not
    // just a ','.
    if (ok && reader.AtEnd()) {
      ok = reader.Fail("the daylight-saving rules (e.g. ,M3.2.0,M11.1.0) after " + daylight_name);
    }
    ok = ok && (reader.Next(',') || reader.Fail("','")) && reader.Rule() &&
         (reader.Next(',') || reader.Fail("',' and the rule that ends daylight saving")) &&
         reader.Rule();
  }
  if (ok && !reader.AtEnd()) ok = reader.Fail("the end");
  if (!ok) {
    problem = reader.Problem();
    return false;
  }
  tz = read;
  return true;
}

}  // namespace kelpalog
