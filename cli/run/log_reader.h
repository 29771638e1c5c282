#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "cli/base/gathered_notes.h"
#include "cli/base/output.h"
#include "cli/base/reporter.h"
#include "cli/input/byte_source.h"
#include "cli/settings/options.h"
#include "cli/walk/input_walk.h"
#include "cli/walk/item_sink.h"
#include "timeconv/date_parts.h"

namespace kelpalog {

enum class InputResult { kRead, kRefused };

// One run of the reader over one or more inputs: today's date and the zone are settled once,
// when it is made, and the output's header comes before the first input that is read.
class LogReader {
 public:
  LogReader(const Options& options, Format format, Output& out, Reporter& reporter);

  // Reads one input from its source. Refuses, with a note, an input that does not look like
  // this log unless --force was given. Each NUL-free stretch is walked as a text of its own, and
  // each run of NUL bytes skipped is noted with its offsets in the input. Throws the source's
  // InputError once the items that the bytes before it make whole are written.
  InputResult Read(std::string_view input_name, ByteSource& source);

  // A followed input has been read up to where its writer is: the last items held back for -n go
  // out. The output is not flushed.
  void CaughtUp();

  // Ends the output: the --stats summary, if asked for. The output is not flushed.
  void Finish();

  // Where the run's notes go: the reporter it was made with, through the notes gathered for
  // --report's page.
  Reporter& Notes() { return reporter_; }

  // For a reader that walks several inputs itself (--merge): what every walk of this run shares,
  // valid while the reader lives, and the sink that the items go to, begun on the first call.
  WalkSettings Settings() const;
  ItemSink& BegunSink();
  // The writers of segments walked on threads (empty when the run stays on one thread), and
  // where what they write goes: the output, or for --stats the records read back into the tally.
  const SegmentSinkMaker& SegmentSinks() const { return segment_sinks_; }
  Output& SegmentsOutput() { return stats_records_ ? *stats_records_ : out_; }

 private:
  const Options& options_;
  // What the walks filter by: the options, less the filters that --all-lines applies to lines.
  Options walk_options_;
  Format format_;
  Output& out_;
  std::unique_ptr<GatheredNotes> gathered_;  // --report: the notes its page shows
  Reporter& reporter_;
  kelpa::DateParts today_;
  kelpa::ZoneSettings zone_;                   // the plug-in's reading's
  std::shared_ptr<const TimeZone> time_zone_;  // the stamps' zone as the output shows it
  std::unique_ptr<ItemSink> sink_;
  TextObserver* text_observer_ = nullptr;  // --all-lines: the sink, told of the texts' bytes
  SegmentSinkMaker segment_sinks_;         // empty: every walk stays on one thread
  SegmentSinkMaker line_segment_sinks_;    // --all-lines on one input: its segments' writers
  // --stats walked on threads: where the segments' records go, tallied on the stats writer's
  // threads.
  Output* stats_records_ = nullptr;  // the stats writer's own
  bool begun_ = false;
};

// Whether the walk's input may be read: it looks like this log, or --force was given. A refused
// input is noted.
bool ReadableAsLog(InputWalk& walk, std::string_view input_name, bool force, Reporter& reporter);

// The whole reader on one in-memory input, as the program runs it on one file: for tests and
// fuzzing. `bytes_with_trailing_nul` ends with a NUL that is not part of the input, which is
// handed to the reader at most `max_read` bytes at a time, or `lent` in place as a mapped file
// is. Unset options.today and options.zone are taken from the system. Returns the exit status:
// 0, or 1 when the input was refused. Throws what the output throws.
int RunPipeline(const Options& options, std::span<const unsigned char> bytes_with_trailing_nul,
                Output& out, Reporter& reporter, std::size_t max_read = SIZE_MAX,
                bool lent = false);

}  // namespace kelpalog
