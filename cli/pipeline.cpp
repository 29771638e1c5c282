/*
 * Runs inputs through one shared sink. LogReader settles the date, zone and sink when it is made;
 * each Read then checks its input, begins the sink if nothing has yet, and walks the items into
 * it. begun_ ties Read, BegunSink and Finish together, so that the sink begins once and is
 * finished only if it began. RunPipeline drives the same steps over one block of memory.
 */
#include "cli/pipeline.h"

#include <stdexcept>
#include <string>

#include "cli/input_walk.h"
#include "cli/memory_source.h"
#include "cli/stats.h"
#include "timeconv/platform.h"
#include "timeconv/zone_settings.h"

namespace kelpalog {

// The sink is built from zone_, so zone_ must stay declared before sink_ in the class: members are
// initialised in that order.
LogReader::LogReader(const Options& options, Format format, Output& out, Reporter& reporter)
    : options_(options),
      format_(format),
      out_(out),
      reporter_(reporter),
      today_(options.today ? *options.today : kelpa::GetCurrentDate()),
      zone_(options.zone ? *options.zone : kelpa::LoadZoneSettings()),
      sink_(options.stats ? MakeStatsWriter(options, format, zone_, out)
                          : MakeItemWriter(options, format, zone_, out)) {}

InputResult LogReader::Read(std::string_view input_name, ByteSource& source) {
  const WalkSettings settings = Settings();
  InputWalk walk(std::string(input_name), source, settings, reporter_);
  // What is written goes out before the reader waits for more of a slow input (a pipe).
  walk.FlushBeforeReads(&out_);
  if (!options_.force && !walk.LooksLikeLog()) {
    reporter_.Note(std::string(input_name) + ": not a Kelpa log (--force reads it anyway)");
    return InputResult::kRefused;
  }
  // Comes after the refusal above, so a run whose inputs are all refused begins no output.
  if (!begun_) {
    sink_->Begin();
    begun_ = true;
  }
  walk.WalkAll(*sink_, out_);
  return InputResult::kRead;
}

WalkSettings LogReader::Settings() const {
  return {options_, format_, zone_, kelpa::DateSource::Fixed(today_),
          SharesOf(options_.max_memory).window};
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

int RunPipeline(const Options& options, std::span<const unsigned char> bytes_with_trailing_nul,
                Output& out, Reporter& reporter, std::size_t max_read) {
  // The empty test has to come first, as back() on an empty span is undefined. The bytes {'a',
  // 'b', 0} give an input of 2 bytes, and a lone NUL gives an empty one.
  if (bytes_with_trailing_nul.empty() || bytes_with_trailing_nul.back() != 0) {
    throw std::invalid_argument("RunPipeline: the bytes must end with a NUL");
  }
  LogReader reader(options, ChosenFormat(options, false), out, reporter);
  MemorySource source(bytes_with_trailing_nul.first(bytes_with_trailing_nul.size() - 1), max_read);
  const InputResult result = reader.Read("input", source);
  reader.Finish();
  return result == InputResult::kRefused ? 1 : 0;
}

}  // namespace kelpalog
