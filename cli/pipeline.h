#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "cli/byte_source.h"
#include "cli/item_writers.h"
#include "cli/options.h"
#include "cli/output.h"
#include "timeconv/date_parts.h"

namespace kelpalog {

struct WalkSettings;

// Hears what the reader has to say besides the items: skipped NUL runs, refused inputs, progress.
class Reporter {
 public:
  virtual ~Reporter() = default;
  // One line without the program's name or a line end, e.g. "a.log: not a Kelpa log (...)".
  virtual void Note(std::string_view message) = 0;
  // How far the reader has come through an input; called every few thousand items.
  virtual void Progress(std::string_view input, std::uint64_t done, std::uint64_t total) {
    (void)input, (void)done, (void)total;
  }
  // The input is done: a progress line, if one is shown, goes away.
  virtual void ProgressDone() {}
};

class SilentReporter final : public Reporter {
 public:
  void Note(std::string_view) override {}
};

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

  // For a reader that walks several inputs itself (--merge): what every walk of this run shares,
  // valid while the reader lives, and the sink that the items go to, begun on the first call.
  WalkSettings Settings() const;
  ItemSink& BegunSink();

 private:
  const Options& options_;
  Format format_;
  Output& out_;
  Reporter& reporter_;
  kelpa::DateParts today_;
  kelpa::ZoneSettings zone_;
  std::unique_ptr<ItemSink> sink_;
  bool begun_ = false;
};

// The whole reader on one in-memory input, as the program runs it on one file: for tests and
// fuzzing. `bytes_with_trailing_nul` ends with a NUL that is not part of the input, which is
// handed to the reader at most `max_read` bytes at a time. Unset options.today and options.zone
// are taken from the system. Returns the exit status: 0, or 1 when the input was refused.
// Throws what the output throws.
int RunPipeline(const Options& options, std::span<const unsigned char> bytes_with_trailing_nul,
                Output& out, Reporter& reporter, std::size_t max_read = SIZE_MAX);

}  // namespace kelpalog
