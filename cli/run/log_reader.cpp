#include "cli/run/log_reader.h"

#include <stdexcept>
#include <string>

#include "cli/base/memory_bound.h"
#include "cli/format/item_writers.h"
#include "cli/format/line_writers.h"
#include "cli/format/stats.h"
#include "cli/format/stats_records.h"
#include "cli/format/tail_sink.h"
#include "cli/input/memory_source.h"
#include "cli/run/exit_status.h"
#include "cli/run/tail_start.h"
#include "cli/settings/format_choice.h"
#include "cli/time/zone_lookup.h"
#include "timeconv/platform.h"
#include "timeconv/zone_settings.h"

namespace kelpalog {
namespace {

// The zone of the stamps as the options settled it, or for a caller that did not parse a
// command line (tests, fuzzing): the plug-in's, or TZ's and the system's.
std::shared_ptr<const TimeZone> StampsZone(const Options& options,
                                           const kelpa::ZoneSettings& plugin_zone,
                                           Reporter& reporter) {
  if (options.time_zone) return options.time_zone;
  if (options.as_plugin) return PluginZone(plugin_zone);
  ZoneLookup lookup = SystemZone();
  if (!lookup.hint.empty()) reporter.Note(lookup.hint);
  return lookup.zone;
}

// Long texts are walked in segments on threads, each segment's items written by a writer of the
// run's format, or for --stats as records that the thread writing the output reads back into the
// tally. -n stays on one thread: its sink holds items back that segments would write straight out.
SegmentSinkMaker SegmentWriters(const Options& options, Format format, const TimeZone& zone) {
  if (options.jobs <= 1 || options.last_items || options.first_item > 1 || options.all_lines)
    return {};
  if (options.stats) {
    return [as_plugin = options.as_plugin, owners = StatsOwners(options)](Output& out) {
      return std::make_unique<StatsRecordWriter>(out, as_plugin, owners);
    };
  }
  return
      [&options, format, &zone](Output& out) { return MakeItemWriter(options, format, zone, out); };
}

// --all-lines on one input: long texts are walked in segments on threads too, each segment's
// lines written by a lines writer of the run's format. Merged inputs are pulled one item at a
// time, on one thread each.
SegmentSinkMaker LineSegmentWriters(const Options& options, Format format, const TimeZone& zone) {
  if (options.jobs <= 1 || !options.all_lines) return {};
  return [&options, format, &zone](Output& out) {
    return std::unique_ptr<ItemSink>(MakeLinesWriter(options, format, zone, out));
  };
}

// The lines' filters are the lines writer's: every record goes to it.
Options WalkOptions(const Options& options) {
  Options walk = options;
  if (options.all_lines) {
    walk.since.reset();
    walk.until.reset();
    walk.greps.clear();
    walk.record_grep.reset();
  }
  return walk;
}

}  // namespace

LogReader::LogReader(const Options& options, Format format, Output& out, Reporter& reporter)
    : options_(options),
      walk_options_(WalkOptions(options)),
      format_(format),
      out_(out),
      gathered_(options.report_file.empty() ? nullptr : std::make_unique<GatheredNotes>(reporter)),
      reporter_(gathered_ ? *gathered_ : reporter),
      today_(options.today ? *options.today : kelpa::GetCurrentDate()),
      zone_(options.zone ? *options.zone : kelpa::LoadZoneSettings()),
      time_zone_(StampsZone(options, zone_, reporter_)),
      sink_(options.stats ? MakeStatsWriter(options, format, *time_zone_, out, gathered_.get())
                          : MakeItemWriter(options, format, *time_zone_, out)),
      segment_sinks_(SegmentWriters(options_, format_, *time_zone_)),
      line_segment_sinks_(LineSegmentWriters(options_, format_, *time_zone_)) {
  if (gathered_ && !options.zone_note.empty()) gathered_->Keep(options.zone_note);
  if (options.all_lines) {
    // --follow's start near the end stays: the lines from the last records on.
    auto lines = MakeLinesWriter(options, format, *time_zone_, out);
    text_observer_ = lines.get();
    sink_ = std::move(lines);
  } else if (options.last_items || options.first_item > 1) {
    std::string stop;
    if (options.last_items) {
      stop = "-n " + std::to_string(*options.last_items) + ": stopped at the memory bound of " +
             SizeText(options.max_memory) +
             ": the last items take more than the share it leaves them (--max-memory)";
    }
    sink_ = std::make_unique<TailSink>(std::move(sink_), options.last_items, options.first_item,
                                       SharesOf(options).held, std::move(stop));
  }
  if (options.stats && segment_sinks_) stats_records_ = StatsRecordsInput(*sink_);
}

InputResult LogReader::Read(std::string_view input_name, ByteSource& source) {
  WalkSettings settings = Settings();
  if (line_segment_sinks_) settings.segment_sinks = line_segment_sinks_;
  StartNearEnd(source, settings);  // -n N on a regular file: its last items, read from near its end
  InputWalk walk(std::string(input_name), source, settings, reporter_);
  // What is written goes out before the reader waits for more of a slow input (a pipe).
  walk.FlushBeforeReads(&out_);
  if (!ReadableAsLog(walk, input_name, options_.force, reporter_)) return InputResult::kRefused;
  walk.WalkAll(BegunSink(), stats_records_ ? *stats_records_ : out_);
  return InputResult::kRead;
}

WalkSettings LogReader::Settings() const {
  ReadingChoice reading;
  reading.as_plugin = options_.as_plugin;
  reading.zone = time_zone_.get();
  reading.plugin_zone = zone_;
  reading.today = today_;
  return {walk_options_, reading, segment_sinks_, SharesOf(options_).window, text_observer_};
}

ItemSink& LogReader::BegunSink() {
  if (!begun_) {
    sink_->Begin();
    begun_ = true;
  }
  return *sink_;
}

// Also before the first item: a file followed from before it has any text holds nothing back.
void LogReader::CaughtUp() {
  sink_->CaughtUp();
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
                Output& out, Reporter& reporter, std::size_t max_read, bool lent) {
  if (bytes_with_trailing_nul.empty() || bytes_with_trailing_nul.back() != 0) {
    throw std::invalid_argument("RunPipeline: the bytes must end with a NUL");
  }
  LogReader reader(options, ChosenFormat(options, false), out, reporter);
  MemorySource source(bytes_with_trailing_nul.first(bytes_with_trailing_nul.size() - 1), max_read,
                      lent);
  const InputResult result = reader.Read("input", source);
  reader.Finish();
  return result == InputResult::kRefused ? kStatusRefused : 0;
}

}  // namespace kelpalog
