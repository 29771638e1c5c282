#pragma once

#include <cstddef>
#include <string_view>

#include "cli/base/record_view.h"

namespace kelpalog {

// kelpalog's own reading of a record's name and numbers. The host's item holds 99 bytes of a
// name and reads each number in 32-bit arithmetic that wraps (and a clock at fixed offsets, for a
// one-digit hour); where that could have lost something, the record's bytes give it whole. A
// view without bytes (a record rebuilt from what a tally reads) gives the item's own.

// The name's CP866 bytes: the item's copy, unless it fills the item's array, when the record's
// bytes give the name up to its ','.
std::string_view WholeName(const RecordView& record);

// A number as the record writes it, where 32 bits could not hold it: more than 9 significant
// digits. Empty digits: the item's 32-bit value is the number.
struct WideNumber {
  bool negative = false;
  std::string_view digits;  // the significant digits, no leading zero
  bool Wide() const { return !digits.empty(); }
};

// A clock whose hour has more than one digit (the host reads its minutes and seconds at the
// offsets of a one-digit hour). Empty hours: the item's clock_seconds is the clock.
struct WideClock {
  std::string_view hours;            // the significant digits of the hour ("0" for a zero hour)
  unsigned minutes_and_seconds = 0;  // MM × 60 + SS, each as its two digits say
  bool Wide() const { return !hours.empty(); }
};

struct WideNumbers {
  WideNumber left;
  WideNumber right;
  WideNumber c;
  WideClock clock;
  // How many digits the wide numbers hold in all: what writing them takes beyond the usual.
  std::size_t Digits() const {
    return left.digits.size() + right.digits.size() + c.digits.size() + clock.hours.size();
  }
};

// The numbers of the record that its item may hold wrapped, read from the record's bytes; each
// left empty when the item's value is right, or the bytes do not hold the number.
void ReadWideNumbers(const RecordView& record, WideNumbers& numbers);

// What the host's item lost of its record: the name cut to 99 bytes, a number or the clock
// wrapped in 32 bits.
struct ItemLosses {
  bool name_cut = false;
  bool number_wrapped = false;
  void Add(const ItemLosses& more) {
    name_cut |= more.name_cut;
    number_wrapped |= more.number_wrapped;
  }
};

// Adds what the record's item lost to `losses`; a loss already there is not looked for again.
void AddItemLosses(const RecordView& record, ItemLosses& losses);

}  // namespace kelpalog
