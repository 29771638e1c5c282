#pragma once

#include <cstdint>
#include <string>

namespace kelpalog {

// What kelpalog's reading of an input tells besides its items: how many records the plug-in's
// reading would not show, and where the stamps first run backwards by more than a day in file
// order, which the year rule cannot read (a log longer than a year, or a clock set back).
// Fed every record in file order, whatever the filters keep.
class ReadingWatch {
 public:
  static constexpr std::int64_t kBackwardsTolerance = 86400;

  // The years come from the log's order, which tells of a clock set back itself.
  void YearsFromOrder() { years_from_order_ = true; }

  // One record: its time (0 when it has none), whether only the name-line rule opened it, and
  // the input offset of the call that found it.
  void See(std::int32_t time, bool name_line_opened, std::uint64_t offset) {
    hidden_ += name_line_opened;
    if (time == 0) return;
    if (have_last_ && !backwards_ && !years_from_order_ &&
        std::int64_t{time} < std::int64_t{last_} - kBackwardsTolerance) {
      backwards_ = true;
      backwards_at_ = offset;
    }
    last_ = time;
    have_last_ = true;
  }

  // The lines to say about the input, each without the program's name; empty when there is
  // nothing to say.
  std::string Notes(const std::string& input) const {
    std::string notes;
    if (hidden_ != 0) {
      notes += input + ": " + std::to_string(hidden_) +
               (hidden_ == 1 ? " record that the plug-in's reading hides"
                             : " records that the plug-in's reading hides") +
               " (a name beginning with В or И; --as-plugin reads as the plug-in does)\n";
    }
    if (backwards_) {
      notes += input + ": offset " + std::to_string(backwards_at_) +
               ": the stamps run backwards by more than a day; the years before it may be off "
               "(the log is longer than a year, or its clock was set back)\n";
    }
    return notes;
  }

 private:
  std::uint64_t hidden_ = 0;
  std::int32_t last_ = 0;
  bool have_last_ = false;
  bool backwards_ = false;
  bool years_from_order_ = false;
  std::uint64_t backwards_at_ = 0;
};

}  // namespace kelpalog
