// kelpalog's reader over texts crafted to make a walk that searches afresh in every call take
// time growing with the square of their length, beside an ordinary log of the same size: each
// must be read at no less than a tenth of the ordinary log's speed.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <span>
#include <string>

#include "bench/sample_log.h"
#include "cli/base/output.h"
#include "cli/run/log_reader.h"
#include "cli/settings/options.h"

namespace {

constexpr std::size_t kSize = 64 << 20;
// Records of about the ordinary log's length, so that both hold about as many records; the
// shortest records are measured too, with twelve times as many records in the same bytes.
// (Built by append: GCC 12 warns falsely of an overlap in a chain of operator+.)
const std::string kRecordHead =
    "\xFE"
    "1\x82 x\xFE";
const std::string kRecord = std::string(kRecordHead).append(130, 'a');
const std::string kShortRecord = std::string(kRecordHead).append("ab");

std::string Repeated(const std::string& unit, std::size_t size) {
  std::string text;
  text.reserve(size + unit.size());
  while (text.size() < size) text += unit;
  return text;
}

// Records with no 'C', ',' or ' ' after them: every record's searches for them go to the end.
std::string NoLaterBytes(const std::string& record) {
  return Repeated(std::string(record).append("/1/"), kSize);
}

// One stamp line, records up to a 'C' at the very end and no line feed: every record finds that
// 'C' and looks back over the same bytes for its stamp line.
std::string FarC() {
  std::string text = "01/02 03:04:05 " + Repeated(kRecord + ", msgs 1/2 time: 1:02:03 ", kSize);
  return text + "C  12345678 x";
}

// Records that all read the same long runs of digits and blanks at the end.
std::string DigitRuns() {
  std::string text = Repeated(kRecord + "/", kSize / 2);
  const std::size_t run = kSize / 8;
  return text + ", msgs " + std::string(run, '7') + "/" + std::string(run, ' ') + "-" +
         std::string(run, '9') + " 5:55:55 C" + std::string(run, '3');
}

void Read(benchmark::State& state, const std::string& text, unsigned jobs) {
  kelpalog::Options options;
  options.force = true;
  options.jobs = jobs;
  options.format = kelpalog::Format::kTsv;
  options.today = kelpa::DateParts{.year = 2026, .day = 5, .month = 1};
  options.as_plugin = true;
  options.zone = kelpa::ZoneSettings{-10800, false};
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.c_str());
  for (auto _ : state) {
    kelpalog::NullOutput out;
    kelpalog::SilentReporter reporter;
    benchmark::DoNotOptimize(
        kelpalog::RunPipeline(options, std::span(bytes, text.size() + 1), out, reporter));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_ReaderOrdinaryLog(benchmark::State& state) {
  static const std::string text = kelpa::bench::MakeSampleLog(kSize);
  Read(state, text, 1);
}

void BM_ReaderNoLaterBytes(benchmark::State& state) {
  static const std::string text = NoLaterBytes(kRecord);
  Read(state, text, 1);
  state.SetLabel("floor=ReaderOrdinaryLog/real_time");
}

void BM_ReaderNoLaterBytesShortRecords(benchmark::State& state) {
  static const std::string text = NoLaterBytes(kShortRecord);
  Read(state, text, 1);
  state.SetLabel("floor=ReaderOrdinaryLog/real_time");
}

void BM_ReaderFarC(benchmark::State& state) {
  static const std::string text = FarC();
  Read(state, text, 1);
  state.SetLabel("floor=ReaderOrdinaryLog/real_time");
}

void BM_ReaderDigitRuns(benchmark::State& state) {
  static const std::string text = DigitRuns();
  Read(state, text, 1);
  state.SetLabel("floor=ReaderOrdinaryLog/real_time");
}

void BM_ReaderFarCOnTwoThreads(benchmark::State& state) {
  static const std::string text = FarC();
  Read(state, text, 2);
  state.SetLabel("floor=ReaderOrdinaryLog/real_time");
}

}  // namespace

BENCHMARK(BM_ReaderOrdinaryLog)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReaderNoLaterBytes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReaderNoLaterBytesShortRecords)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReaderFarC)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReaderDigitRuns)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReaderFarCOnTwoThreads)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
