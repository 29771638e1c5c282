#pragma once

#include "timeconv/stamp_converter.h"

namespace kelpa {

// Which separators open a record.
enum class RecordRule : unsigned char {
  // The host's: a separator whose next separator also has a direction letter two bytes on is
  // passed over, so a record whose name begins with В or И is never seen.
  kPlugin,
  // The same, except that such a separator still opens a record when the next separator's line
  // has the shape of a name line (see IsNameLine in record_walk.h).
  kNameLineShape,
};

// How a walk reads a log: which separators open records, and how stamps become seconds.
struct Reading {
  RecordRule records = RecordRule::kPlugin;
  StampConverter stamps;
};

}  // namespace kelpa
