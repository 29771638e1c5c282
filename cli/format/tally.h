#pragma once

#include <algorithm>
#include <cstdint>

#include "records/log_item.h"

namespace kelpalog {

// What --stats keeps of a group of items (a day, a correspondent, a direction): how many came
// in and went out, the sums of their left and right numbers (in the program's "msgs 3/142", the
// messages and the kilobytes), and the earliest and latest of their times. Plain bytes, so that
// it can sit unaligned in an arena.
struct Tally {
  std::uint64_t in = 0;
  std::uint64_t out = 0;
  std::int64_t left_sum = 0;  // each number is 32-bit: no sum of 2^32 items can overflow
  std::int64_t right_sum = 0;
  std::int32_t first = 0;  // calendar seconds; 0 while no item with a time has come
  std::int32_t last = 0;

  std::uint64_t Items() const { return in + out; }
  bool operator==(const Tally&) const = default;
  bool HasTime() const { return first != 0; }

  void Add(const kelpa::LogItem& item) {
    Add(item.direction == 'I', item.left_number, item.right_number, item.time);
  }

  void Add(bool incoming, std::int32_t left, std::int32_t right, std::int32_t time) {
    ++(incoming ? in : out);
    left_sum += left;
    right_sum += right;
    if (time != 0) Saw(time, time);
  }

  void Merge(const Tally& other) {
    in += other.in;
    out += other.out;
    left_sum += other.left_sum;
    right_sum += other.right_sum;
    if (other.HasTime()) Saw(other.first, other.last);
  }

 private:
  void Saw(std::int32_t earliest, std::int32_t latest) {
    const bool seen = HasTime();
    first = seen ? std::min(first, earliest) : earliest;
    last = seen ? std::max(last, latest) : latest;
  }
};

}  // namespace kelpalog
