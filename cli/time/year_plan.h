#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cli/time/iso_time.h"
#include "cli/time/time_zone.h"

namespace kelpalog {

// The years of a whole log's stamps, from the log's own order: a log is written in time order,
// so its last stamp takes the latest year that puts it at or before the anchor (when the log was
// last written), and each earlier stamp the year of the stamp after it, or the year before when
// the step from it to the next goes back in day and month by more than half a year (a year's
// end). A smaller step back is a clock set back: the year is kept, and the first one is told.
//
// Made by one quick pass over the stamps at the lines' starts, before the walk (over the log in
// place, or over a reading of it of its own: a file read at its offsets, a compressed file
// decompressed once more): a stamp's year is then a lookup by its offset, so segments of the log
// can be walked in any order, wherever the walk holds their bytes.
class YearPlan {
 public:
  static constexpr std::int32_t kHalfYear = 183 * 86400;
  // A step back of up to an hour is not told: the hour that repeats where daylight-saving time
  // ends, and lines written a moment out of order, make such steps in a log whose clock is right.
  static constexpr std::int32_t kUntoldStepBack = 3600;

  // The stamps at the starts of the lines of `text` (`size` bytes; the first line is passed
  // over, it may be cut). `passed(offset)` is told, now and then, how far the pass has come.
  static YearPlan Of(const unsigned char* text, std::size_t size,
                     const std::function<void(std::size_t)>& passed);

  // A part of that pass, which parts may make on threads of their own: the stamps at the starts
  // of the lines after the line feeds in [from, to) of `text` (`size` bytes), whose first byte is
  // the log's byte `first_offset` (a stretch of a log read in pieces).
  static YearPlan OfPart(const unsigned char* text, std::size_t size, std::size_t from,
                         std::size_t to, std::size_t first_offset = 0);
  // Takes into this plan the part that follows the one it has come to: the plan is then that of
  // one pass over both.
  void Join(const YearPlan& later);

  bool HasStamps() const { return last_month_ != 0; }
  // The plan holds the stamps before `end` only: those after it take their years by themselves
  // (the text a followed log has had appended since the pass). EndAt(0) drops it: a followed
  // log rotated starts anew, being written now.
  void EndAt(std::size_t end) { end_ = end; }
  std::size_t End() const { return end_; }
  // Whether the plan is made and settled: its stamps' years can be told.
  bool Ready() const { return settled_; }

  // Settles the last stamp's year: the latest that puts it at or before `anchor` and `leeway`.
  void Settle(const TimeZone& zone, UnixSeconds anchor, UnixSeconds leeway);

  // The year of the stamp line that starts at `offset`.
  int YearAt(std::size_t offset) const;
  // The same, and the offsets of the stamps that share it, [from, to) (to is End() for the last
  // year's).
  struct YearSpan {
    int year;
    std::size_t from;
    std::size_t to;
  };
  YearSpan YearOf(std::size_t offset) const;

  // The notes on the stamps' order, each without the program's name; empty when there is
  // nothing to say. A last stamp past `anchor` (within the leeway) is explained, the anchor
  // named by `anchor_words` ("now").
  std::string Notes(const std::string& input, const TimeZone& zone, UnixSeconds anchor,
                    const char* anchor_words) const;

  int LastYear() const { return last_year_; }

 private:
  struct Step {  // a step back in the stamps: where, and by how much
    std::size_t offset = 0;
    std::int32_t seconds = 0;
  };

  // The stamp at `offset`, whose place in its year is `place`, follows the last one.
  void StepTo(std::size_t offset, std::int32_t place);

  bool settled_ = false;
  std::size_t end_ = SIZE_MAX;
  std::vector<std::size_t>
      year_starts_;               // the offset of each year's first stamp, the first's aside
  std::optional<Step> set_back_;  // the first clock set back
  std::size_t first_offset_ = 0;
  std::int32_t first_place_ = 0;  // the first stamp's place in its year (see PlaceInYear)
  std::int32_t last_place_ = 0;
  std::size_t last_offset_ = 0;
  std::int32_t last_fields_[5] = {};  // day, month, hours, minutes, seconds
  std::int32_t last_month_ = 0;
  int last_year_ = 0;
  UnixSeconds last_instant_ = 0;
};

}  // namespace kelpalog
