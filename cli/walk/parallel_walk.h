#pragma once

#include <memory>

#include "cli/base/output.h"
#include "cli/settings/options.h"
#include "cli/time/stamp_reading.h"
#include "cli/walk/call_step.h"
#include "cli/walk/item_sink.h"
#include "cli/walk/reading_watch.h"
#include "scan/text.h"

namespace kelpalog {

// One text of an input and what every walk of it shares. All of it is only read, by every
// thread at once.
struct TextWalk {
  const Options& options;        // the filters, segment_bytes, overlap_bytes
  const ReadingChoice& reading;  // each walk makes its own WalkReading of it
  ReadingWatch* watch;           // hears of every record of the walk, in order
  // The walk starts at text.origin, and the text ends at or before text.end; a call that reads
  // up to it in a text that may grow stops the walk, to be made again once more text has come.
  TextAtHand text;
  // --all-lines: the observer of the walk on this thread, which every segment's sink's observer
  // goes on from, and the first byte it has not heard of (at or before text.origin, at a line
  // start unless its state holds the line begun). Null: no lines.
  TextObserver* lines = nullptr;
  kelpa::TextPos lines_from = nullptr;
};

// Where a walk stopped: on the text's terminator, or at the first call that read up to the NUL
// at text.end of a text that may grow, which is to be made again once more text has come.
struct WalkStop {
  kelpa::TextPos pos;
  bool provisional;
  // With lines: the first byte walk.lines has not heard of, its state the walk's at the stop.
  kelpa::TextPos lines_passed = nullptr;
};

// Hears from the thread that writes the output how far the walk has come.
class WalkProgress {
 public:
  virtual ~WalkProgress() = default;
  // The output has come as far as `pos`, and no thread reads the text before `oldest_needed`.
  virtual void Passed(kelpa::TextPos pos, kelpa::TextPos oldest_needed) = 0;
};

class SegmentWalkers;

// Threads that walk texts in segments, kept for a whole input.
class ParallelWalk {
 public:
  // `jobs` threads, each segment's items written by a sink from `segment_sinks`.
  // `memory`: what the segments' outputs may hold together before the segments stop early.
  ParallelWalk(unsigned jobs, const SegmentSinkMaker& segment_sinks, std::size_t memory);
  ~ParallelWalk();
  ParallelWalk(const ParallelWalk&) = delete;
  ParallelWalk& operator=(const ParallelWalk&) = delete;

  // Walks the text with GetItem on the threads, each from the start of a segment of at most
  // segment_bytes (shorter where the output foreseen would not fit its share of `memory`), and
  // writes to `out` exactly what one walk from walk.text.origin writes through
  // `sink` (which must write to `out`): every item that passes the filters, in order. With
  // walk.lines (the text observer of `sink`, and the segments' sinks observers alike), the lines
  // too, as that observer hears them from walk.lines_from on. Throws
  // what the output throws, once every thread has left the text.
  WalkStop Walk(const TextWalk& walk, ItemSink& sink, Output& out, WalkProgress& progress);

 private:
  std::unique_ptr<SegmentWalkers> walkers_;
};

}  // namespace kelpalog
