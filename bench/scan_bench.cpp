// Throughput of the walks the host and the command-line reader make, beside the floor of one
// memchr pass over the same bytes. Each walk names its floor in its label; scripts/bench turns
// the figures of one run into ratios, the only figures that hold still on a shared machine.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "bench/sample_log.h"
#include "records/get_item.h"
#include "scan/find_byte.h"
#include "scan/test_block.h"
#include "timeconv/get_date_time.h"
#include "timeconv/platform.h"

namespace kelpa::bench {
namespace {

constexpr std::size_t kLogSize = std::size_t{256} << 20;
constexpr std::size_t kBlockSize = std::size_t{64} << 20;

const std::string& SampleLog() {
  static const std::string log = MakeSampleLog(kLogSize);
  return log;
}

const std::string& StamplessBlock() {
  static const std::string block = MakeStamplessBlock(kBlockSize);
  return block;
}

TextPos Begin(const std::string& text) {
  return reinterpret_cast<TextPos>(text.c_str());
}

std::size_t MemchrCount(const std::string& text, unsigned char wanted) {
  const char* p = text.data();
  const char* const end = p + text.size();
  std::size_t count = 0;
  while ((p = static_cast<const char*>(std::memchr(p, wanted, end - p))) != nullptr) {
    ++count;
    ++p;
  }
  return count;
}

void ReportBytes(benchmark::State& state, const std::string& text, std::size_t items,
                 const char* floor) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * items));
  if (floor != nullptr) state.SetLabel(std::string("floor=") + floor);
}

// --- The floors -------------------------------------------------------------------------------

void FloorMemchr(benchmark::State& state, const std::string& text, unsigned char wanted) {
  std::size_t count = 0;
  for (auto _ : state) {
    count = MemchrCount(text, wanted);
    benchmark::DoNotOptimize(count);
  }
  ReportBytes(state, text, count, nullptr);
}

void BM_FloorSeparatorsLog(benchmark::State& state) {
  FloorMemchr(state, SampleLog(), 0xFE);
}
void BM_FloorLineFeedsLog(benchmark::State& state) {
  FloorMemchr(state, SampleLog(), '\n');
}
void BM_FloorLineFeedsBlock(benchmark::State& state) {
  FloorMemchr(state, StamplessBlock(), '\n');
}

// --- The walks --------------------------------------------------------------------------------

// One walk of the host over the whole log, as kelpalog makes it; every record must be found.
void GetItemWalk(benchmark::State& state, DateSource today) {
  const std::string& log = SampleLog();
  const std::size_t records = MemchrCount(log, 0xFE) / 2;
  const ZoneSettings zone{-3 * 3600, true};
  std::size_t items = 0;
  for (auto _ : state) {
    SearchState search;
    LogItem item{};
    std::int64_t checksum = 0;
    items = 0;
    // As the command-line reader walks: with the text's start for the stamp lookup.
    const TextPos text = Begin(log);
    for (TextPos pos = text; (pos = GetItem(search, zone, today, text, pos, item)) != nullptr;) {
      checksum += item.time + item.c_number + item.clock_seconds + item.name[0];
      ++items;
    }
    benchmark::DoNotOptimize(checksum);
  }
  if (items != records) state.SkipWithError("the walk missed records");
  ReportBytes(state, log, items, "FloorSeparatorsLog");
}

void BM_GetItemWalkFixedDate(benchmark::State& state) {
  static const DateParts today{2024, 15, 6};
  GetItemWalk(state, DateSource::Fixed(today));
}

// The plug-in's export asks the system for today's date on every call that finds a stamp.
void BM_GetItemWalkSystemDate(benchmark::State& state) {
  GetItemWalk(state, SystemDateSource());
}

// The primitive alone: every separator of the log found with FindByteOrEnd.
void BM_FindByteOrEndSeparators(benchmark::State& state) {
  const std::string& log = SampleLog();
  std::size_t count = 0;
  for (auto _ : state) {
    count = 0;
    for (TextPos p = FindByteOrEnd(Begin(log), 0xFE); *p != 0; p = FindByteOrEnd(p + 1, 0xFE)) {
      ++count;
    }
    benchmark::DoNotOptimize(count);
  }
  ReportBytes(state, log, count, "FloorSeparatorsLog");
}

// The same walk with each way of scanning built here, the byte loop first.
void BM_FindByteVariantSeparators(benchmark::State& state, FindByteVariant variant) {
  const std::string& log = SampleLog();
  std::size_t count = 0;
  for (auto _ : state) {
    count = 0;
    for (TextPos p = variant.find(Begin(log), 0xFE); *p != 0; p = variant.find(p + 1, 0xFE)) {
      ++count;
    }
    benchmark::DoNotOptimize(count);
  }
  ReportBytes(state, log, count, "FloorSeparatorsLog");
}

// The block that costs most: the marker up front and no stamp line, so every line is walked.
void BM_TestBlockStampless(benchmark::State& state) {
  const std::string& block = StamplessBlock();
  bool found = false;
  for (auto _ : state) {
    found = TestBlock(Begin(block));
    benchmark::DoNotOptimize(found);
  }
  if (found) state.SkipWithError("the stampless block passed");
  ReportBytes(state, block, MemchrCount(block, '\n'), "FloorLineFeedsBlock");
}

// GetDateTime at every line start of the log, with a fixed date; the starts are found beforehand.
void BM_GetDateTimeLineStarts(benchmark::State& state) {
  const std::string& log = SampleLog();
  std::vector<TextPos> starts;
  for (const char* p = log.data(); p != nullptr && *p != '\0';) {
    starts.push_back(reinterpret_cast<TextPos>(p));
    p = static_cast<const char*>(std::memchr(p, '\n', log.data() + log.size() - p));
    if (p != nullptr) ++p;
  }
  static const DateParts today{2024, 15, 6};
  const ZoneSettings zone{-3 * 3600, true};
  for (auto _ : state) {
    std::int64_t sum = 0;
    for (TextPos start : starts)
      sum += GetDateTime(Begin(log), start, zone, DateSource::Fixed(today));
    benchmark::DoNotOptimize(sum);
  }
  ReportBytes(state, log, starts.size(), "FloorLineFeedsLog");
}

// Floors first, so that the walks beside them run under the same conditions.
BENCHMARK(BM_FloorSeparatorsLog)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloorLineFeedsLog)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloorLineFeedsBlock)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindByteOrEndSeparators)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetItemWalkFixedDate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetItemWalkSystemDate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TestBlockStampless)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetDateTimeLineStarts)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kelpa::bench

// The texts are made before any measurement, so that no benchmark pays for them.
int main(int argc, char** argv) {
  kelpa::bench::SampleLog();
  kelpa::bench::StamplessBlock();
  for (const kelpa::FindByteVariant& variant : kelpa::FindByteVariants()) {
    if (!variant.usable) continue;
    benchmark::RegisterBenchmark(
        (std::string("BM_FindByteVariantSeparators/") + variant.name).c_str(),
        kelpa::bench::BM_FindByteVariantSeparators, variant)
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
