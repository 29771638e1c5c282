// Throughput of kelpalog's item writers: what it costs to turn found items into lines of each
// format, beside the floor of copying the same lines. The items are a few thousand from a
// generated log, few enough to stay in cache, so that formatting is measured and not memory.
// Run it with --benchmark_out=FILE --benchmark_out_format=json; bench/report.py prints the ratios.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "bench/sample_log.h"
#include "cli/item_writers.h"
#include "cli/output.h"
#include "records/get_item.h"
#include "timeconv/zone_settings.h"

namespace kelpa::bench {
namespace {

using kelpalog::Format;

constexpr std::size_t kItems = 4096;

const std::vector<LogItem>& SampleItems() {
  static const std::vector<LogItem> items = [] {
    const std::string log = MakeSampleLog(std::size_t{2} << 20);
    ZoneSettings zone{};
    ZoneSettingsFromTz("MSK-3", zone);
    DateParts today{};
    today.year = 2026;
    today.month = 1;
    today.day = 5;
    SearchState state;
    LogItem item{};
    std::vector<LogItem> found;
    const auto text = reinterpret_cast<TextPos>(log.c_str());
    TextPos pos = text;
    while (found.size() < kItems) {
      const TextPos next = GetItem(state, zone, DateSource::Fixed(today), text, pos, item);
      if (next == nullptr) break;
      found.push_back(item);
      pos = next;
    }
    return found;
  }();
  return items;
}

// Counts what it is given and keeps nothing, as standard output to /dev/null would.
class CountingOutput final : public kelpalog::Output {
 public:
  void Write(std::string_view bytes) override {
    benchmark::DoNotOptimize(bytes.data());
    bytes_ += bytes.size();
  }
  std::uint64_t bytes_ = 0;
};

void Report(benchmark::State& state, std::uint64_t bytes, const char* floor) {
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * SampleItems().size()));
  if (floor != nullptr) state.SetLabel(std::string("floor=") + floor);
}

void Writer(benchmark::State& state, Format format, bool raw_names) {
  const auto& items = SampleItems();
  CountingOutput out;
  const auto writer = kelpalog::MakeItemWriter(format, raw_names, out);
  for (auto _ : state) {
    for (const LogItem& item : items) writer->Add(item);
  }
  Report(state, out.bytes_, "FloorCopyLines");
}

// The floor: each item's JSON line, made beforehand, copied into a buffer with one memcpy.
void BM_FloorCopyLines(benchmark::State& state) {
  kelpalog::StringOutput text;
  std::vector<std::size_t> ends;
  {
    const auto writer = kelpalog::MakeItemWriter(Format::kJsonl, false, text);
    for (const LogItem& item : SampleItems()) {
      writer->Add(item);
      ends.push_back(text.text.size());
    }
  }
  std::vector<char> buffer(text.text.size());
  std::uint64_t bytes = 0;
  for (auto _ : state) {
    std::size_t start = 0;
    for (const std::size_t end : ends) {
      std::memcpy(buffer.data() + start, text.text.data() + start, end - start);
      start = end;
    }
    benchmark::DoNotOptimize(buffer.data());
    benchmark::ClobberMemory();
    bytes += text.text.size();
  }
  Report(state, bytes, nullptr);
}

void BM_WriteJsonLines(benchmark::State& state) {
  Writer(state, Format::kJsonl, false);
}
void BM_WriteJsonLinesRawNames(benchmark::State& state) {
  Writer(state, Format::kJsonl, true);
}
void BM_WriteTsv(benchmark::State& state) {
  Writer(state, Format::kTsv, false);
}
void BM_WriteCsv(benchmark::State& state) {
  Writer(state, Format::kCsv, false);
}
void BM_WriteCsvRawNames(benchmark::State& state) {
  Writer(state, Format::kCsv, true);
}
void BM_WriteTable(benchmark::State& state) {
  Writer(state, Format::kTable, false);
}

}  // namespace

BENCHMARK(BM_FloorCopyLines);
BENCHMARK(BM_WriteJsonLines);
BENCHMARK(BM_WriteJsonLinesRawNames);
BENCHMARK(BM_WriteTsv);
BENCHMARK(BM_WriteCsv);
BENCHMARK(BM_WriteCsvRawNames);
BENCHMARK(BM_WriteTable);

}  // namespace kelpa::bench

BENCHMARK_MAIN();
