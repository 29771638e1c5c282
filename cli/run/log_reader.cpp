#include "cli/run/log_reader.h"

#include <stdexcept>
#include <string>

#include "cli/format/item_writers.h"
#include "cli/format/stats.h"
#include "cli/input/memory_source.h"
#include "cli/run/exit_status.h"
#include "cli/settings/format_choice.h"
#include "timeconv/platform.h"
#include "timeconv/zone_settings.h"

namespace kelpalog {
namespace {

// Long texts are walked in segments on threads, each segment's items written by a writer of the
// run's format; --stats counts on one thread, since its sink is not a writer of lines.
SegmentSinkMaker SegmentWriters(const Options& options, Format format,
                                const kelpa::ZoneSettings& zone) {
  if (options.jobs <= 1 || options.stats) return {};
  return
      [&options, format, &zone](Output& out) { return MakeItemWriter(options, format, zone, out); };
}

}  // namespace

LogReader::LogReader(const Options& options, Format format, Output& out, Reporter& reporter)
    : options_(options),
      format_(format),
      out_(out),
      reporter_(reporter),
      today_(options.today ? *options.today : kelpa::GetCurrentDate()),
      zone_(options.zone ? *options.zone : kelpa::LoadZoneSettings()),
      sink_(options.stats ? MakeStatsWriter(options, format, zone_, out)
                          : MakeItemWriter(options, format, zone_, out)),
      segment_sinks_(SegmentWriters(options_, format_, zone_)) {}

InputResult LogReader::Read(std::string_view input_name, ByteSource& source) {
  const WalkSettings settings = Settings();
  InputWalk walk(std::string(input_name), source, settings, reporter_);
  // What is written goes out before the reader waits for more of a slow input (a pipe).
  walk.FlushBeforeReads(&out_);
  if (!ReadableAsLog(walk, input_name, options_.force, reporter_)) return InputResult::kRefused;
  walk.WalkAll(BegunSink(), out_);
  return InputResult::kRead;
}

WalkSettings LogReader::Settings() const {
  return {options_, zone_, kelpa::DateSource::Fixed(today_), segment_sinks_};
}

ItemSink& LogReader::BegunSink() {
  if (!begun_) {
    sink_->Begin();
    begun_ = true;
  }
  return *sink_;
}

void LogReader::Finish() {
  if (begun_) sink_->Finish();  // no summary when no input could be read
}

bool ReadableAsLog(InputWalk& walk, std::string_view input_name, bool force, Reporter& reporter) {
  if (force || walk.LooksLikeLog()) return true;
  reporter.Note(std::string(input_name) + ": not a Kelpa log (--force reads it anyway)");
  return false;
}

int RunPipeline(const Options& options, std::span<const unsigned char> bytes_with_trailing_nul,
                Output& out, Reporter& reporter, std::size_t max_read) {
  if (bytes_with_trailing_nul.empty() || bytes_with_trailing_nul.back() != 0) {
    throw std::invalid_argument("RunPipeline: the bytes must end with a NUL");
  }
  LogReader reader(options, ChosenFormat(options, false), out, reporter);
  MemorySource source(bytes_with_trailing_nul.first(bytes_with_trailing_nul.size() - 1), max_read);
  const InputResult result = reader.Read("input", source);
  reader.Finish();
  return result == InputResult::kRefused ? kStatusRefused : 0;
}

}  // namespace kelpalog
