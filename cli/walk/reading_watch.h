#pragma once

#include <cstdint>
#include <string>

#include "cli/base/record_fields.h"

namespace kelpalog {

// How the count of records whose name begins with В or И (which the plug-in's reading passes
// over) is told: not at all (kelpalog's reading shows them: nothing is missing), as a count on
// request, or, in the plug-in's reading, as records missing from what is shown.
enum class HiddenRecordsNote { kNone, kCount, kMissing };

// What kelpalog's reading of an input tells besides its items: how many records the plug-in's
// reading does not show, whether the plug-in's reading cut a name or wrapped a number, and where
// the stamps first run backwards by more than a day in file order, which the year rule cannot
// read (a log longer than a year, or a clock set back).
// Fed every record in file order, whatever the filters keep.
class ReadingWatch {
 public:
  static constexpr std::int64_t kBackwardsTolerance = 86400;

  // The years come from the log's order, which tells of a clock set back itself.
  void YearsFromOrder() { years_from_order_ = true; }

  // One record: its time (0 when it has none), how many records the plug-in's reading passes
  // over its call met (CallStep::Hidden), and the input offset of the call that found it.
  void See(std::int32_t time, std::uint32_t hidden, std::uint64_t offset) {
    hidden_ += hidden;
    if (time == 0) return;
    if (have_last_ && !backwards_ && !years_from_order_ &&
        std::int64_t{time} < std::int64_t{last_} - kBackwardsTolerance) {
      backwards_ = true;
      backwards_at_ = offset;
    }
    last_ = time;
    have_last_ = true;
  }

  // The last call of a text, which found no record: the records it passed over.
  void PassedOver(std::uint32_t hidden) { hidden_ += hidden; }

  // What the items of the plug-in's reading lost of their records (CallStep::AddLosses).
  ItemLosses& Losses() { return losses_; }

  // The lines to say about the input, each without the program's name; empty when there is
  // nothing to say.
  std::string Notes(const std::string& input, HiddenRecordsNote hidden_note) const {
    std::string notes;
    const std::string count = std::to_string(hidden_);
    if (hidden_ != 0 && hidden_note == HiddenRecordsNote::kMissing) {
      notes += input + ": " + count + (hidden_ == 1 ? " record is" : " records are") +
               " not shown: the plug-in's reading passes over a record whose name begins with В "
               "or И (run without --as-plugin to see them)\n";
    } else if (hidden_ != 0 && hidden_note == HiddenRecordsNote::kCount) {
      notes += input + ": " + count + (hidden_ == 1 ? " record has" : " records have") +
               " a name beginning with В or И; all are shown here, and the plug-in's reading "
               "would pass over them (--as-plugin reads as the plug-in does)\n";
    }
    if (losses_.name_cut || losses_.number_wrapped) {
      notes += input + ": --as-plugin " +
               (losses_.name_cut && losses_.number_wrapped
                    ? "cut names longer than 99 bytes and wrapped numbers wider than 32 bits"
                : losses_.name_cut ? "cut names longer than 99 bytes"
                                   : "wrapped numbers wider than 32 bits") +
               ", as the plug-in reads them (without --as-plugin they are whole)\n";
    }
    if (backwards_) {
      notes += input + ": offset " + std::to_string(backwards_at_) +
               ": the stamps run backwards by more than a day; the years before it may be off "
               "(the log is longer than a year, or its clock was set back; --today DATE names "
               "the day it ends)\n";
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
  ItemLosses losses_;
};

}  // namespace kelpalog
