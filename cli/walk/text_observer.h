#pragma once

#include <atomic>
#include <cstdint>
#include <string_view>

#include "records/reading.h"

namespace kelpalog {

// Hears of every byte of an input's texts that a walk on one thread goes past, in order, each
// byte once: the lines between the records as well as the records' own. A record's view reaches
// the sink before the bytes that end its first line are passed, so a line can be told to be a
// record's by its offset. The bytes lie in the walk's window, which goes on after them up to a
// NUL: a stamp at a line's start can be read in place, with `reading`, which converts it as the
// walk converts the records' stamps (the same zone, year plan and anchor). Both are valid
// during the call only. `lost_bytes` (null where bytes cannot be lost) is set once bytes of the
// text were lost (a mapped file that shrank): what is read of them after that may be zeros.
class TextObserver {
 public:
  virtual void Passed(std::string_view bytes, std::uint64_t offset, const kelpa::Reading& reading,
                      const std::atomic<bool>* lost_bytes) = 0;
  // The text ended: a NUL run, or the input's end, follows. A line left open ends here.
  virtual void TextEnded() = 0;

  // For a walk on threads, where each segment's observer hears of the text from a line start of
  // its own and the output goes on from one observer to another at a record both walks found.
  // Restart: a line starts at the next byte passed, no record's lines are to come, and no stamp
  // has been seen. LineTime: the time a line without a stamp would take now, the last stamp's
  // that reads as one since the start or the restart (0: none). TakeStateOf: goes on where
  // `other`, an observer made alike, stands.
  virtual void Restart() = 0;
  virtual std::int32_t LineTime() const = 0;
  virtual void TakeStateOf(const TextObserver& other) = 0;

 protected:
  ~TextObserver() = default;
};

}  // namespace kelpalog
