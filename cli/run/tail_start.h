#pragma once

#include <cstdint>
#include <vector>

#include "cli/input/byte_source.h"
#include "cli/walk/input_walk.h"

namespace kelpalog {

// -n N (and so --follow's start) on an input whose bytes can be read anywhere (a regular file, a
// followed one): moves its reading on (ByteSource::StartAt) to a line start near its end, from
// which a walk gives the same last N items, at the same times, as a walk of the whole file. The
// start is found by reading back from the end for records, then proved by a walk from there that
// finds more than N items that pass the filters: the first item a walk from inside the text
// finds may be another than a whole walk's, the ones after it are the same. A stamp's year rests
// on the stamps after it and the file's last write alone, so the walk's pass over the text from
// its start (InputWalk) gives the years a whole walk gives.
// A file whose start the reader would refuse, or whose last N items lie further back than a
// sixteenth of it, is left to be walked whole, after a look that reads about a seventh of it at
// most; the look stops as soon as a followed file is told to stop.
void StartNearEnd(ByteSource& source, const WalkSettings& settings);

// A file read back from `end` for its records (a 0xFE byte, text, and a direction letter two
// bytes on), no further than `not_before`.
class RecordsBack {
 public:
  RecordsBack(FileAtOffsets& file, std::uint64_t end, std::uint64_t not_before);

  // The start of the line that holds the `records`-th record counted back from the end, or of
  // one before it where a line begins with a 0xFE byte (a walk from there would take that byte
  // for a record it cannot read); 0 when there are not that many after `not_before`, when the
  // line starts at or before it, or when the file cannot be read that far. Each call takes at
  // least as many records as the one before, and reads on from where that one stopped.
  std::uint64_t LineBefore(std::uint64_t records);

 private:
  unsigned char At(std::uint64_t offset);  // through a block of the file read back

  FileAtOffsets& file_;
  std::uint64_t end_;
  std::uint64_t not_before_;
  std::uint64_t high_;  // the bytes from here on have been counted
  std::uint64_t counted_ = 0;
  std::vector<unsigned char> block_;
  std::uint64_t low_ = 0;  // the block holds [low_, low_ + held_)
  std::size_t held_ = 0;
  bool failed_ = false;
};

}  // namespace kelpalog
