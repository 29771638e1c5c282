// Throughput of the walks the host and the command-line reader make, beside the floor of one
// memchr pass over the same bytes, on both shapes of generated log. Each walk names its floor in
// its label; scripts/bench turns the figures of one run into ratios, the only figures that hold
// still on a shared machine.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "bench/sample_log.h"
#include "records/get_item.h"
#include "records/search_memo.h"
#include "scan/find_byte.h"
#include "scan/test_block.h"
#include "timeconv/get_date_time.h"
#include "timeconv/platform.h"

namespace kelpa::bench {
namespace {

constexpr std::size_t kLogSize = std::size_t{256} << 20;
constexpr std::size_t kBlockSize = std::size_t{64} << 20;

const std::string& SampleLog(LogShape shape) {
  static const std::string synthetic = MakeSampleLog(kLogSize, LogShape::kSynthetic);
  static const std::string realistic = MakeSampleLog(kLogSize, LogShape::kRealistic);
  return shape == LogShape::kRealistic ? realistic : synthetic;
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

// `floor` names the floor benchmark; over a log, that of the same shape.
void ReportBytes(benchmark::State& state, const std::string& text, std::size_t items,
                 const std::string& floor) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * items));
  if (!floor.empty()) state.SetLabel("floor=" + floor);
}

std::string OfShape(const char* name, LogShape shape) {
  return std::string(name) + "/" + ShapeName(shape);
}

// --- The floors -------------------------------------------------------------------------------

void FloorMemchr(benchmark::State& state, const std::string& text, unsigned char wanted) {
  std::size_t count = 0;
  for (auto _ : state) {
    count = MemchrCount(text, wanted);
    benchmark::DoNotOptimize(count);
  }
  ReportBytes(state, text, count, "");
}

void BM_FloorSeparatorsLog(benchmark::State& state, LogShape shape) {
  FloorMemchr(state, SampleLog(shape), 0xFE);
}
void BM_FloorLineFeedsLog(benchmark::State& state, LogShape shape) {
  FloorMemchr(state, SampleLog(shape), '\n');
}
void BM_FloorLineFeedsBlock(benchmark::State& state) {
  FloorMemchr(state, StamplessBlock(), '\n');
}

// --- The walks --------------------------------------------------------------------------------

// One walk of the host over the whole log, as kelpalog makes it; every record must be found.
template <bool kRemembering>
void Walk(benchmark::State& state, LogShape shape, DateSource today) {
  const std::string& log = SampleLog(shape);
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
    SearchMemo memo;
    const auto get_item = [&](TextPos pos) {
      if constexpr (kRemembering) {
        return GetItemRemembering(search, memo, zone, today, text, pos, item);
      } else {
        return GetItem(search, zone, today, text, pos, item);
      }
    };
    for (TextPos pos = text; (pos = get_item(pos)) != nullptr;) {
      checksum += item.time + item.c_number + item.clock_seconds + item.name[0];
      ++items;
    }
    benchmark::DoNotOptimize(checksum);
  }
  if (items != records) state.SkipWithError("the walk missed records");
  ReportBytes(state, log, items, OfShape("FloorSeparatorsLog", shape));
}

void GetItemWalk(benchmark::State& state, LogShape shape, DateSource today) {
  Walk<false>(state, shape, today);
}

void BM_GetItemWalkFixedDate(benchmark::State& state, LogShape shape) {
  static const DateParts today{.year = 2024, .day = 15, .month = 6};
  GetItemWalk(state, shape, DateSource::Fixed(today));
}

// kelpalog's walk, which remembers its searches and how far each call read.
void BM_GetItemRememberingWalk(benchmark::State& state, LogShape shape) {
  static const DateParts today{.year = 2024, .day = 15, .month = 6};
  Walk<true>(state, shape, DateSource::Fixed(today));
}

// The plug-in's export asks the system for today's date on every call that finds a stamp.
void BM_GetItemWalkSystemDate(benchmark::State& state, LogShape shape) {
  GetItemWalk(state, shape, SystemDateSource());
}

// The primitive alone: every separator of the log found with FindByteOrEnd.
void BM_FindByteOrEndSeparators(benchmark::State& state, LogShape shape) {
  const std::string& log = SampleLog(shape);
  std::size_t count = 0;
  for (auto _ : state) {
    count = 0;
    for (TextPos p = FindByteOrEnd(Begin(log), 0xFE); *p != 0; p = FindByteOrEnd(p + 1, 0xFE)) {
      ++count;
    }
    benchmark::DoNotOptimize(count);
  }
  ReportBytes(state, log, count, OfShape("FloorSeparatorsLog", shape));
}

// The same walk with each way of scanning built here, the byte loop first.
void BM_FindByteVariantSeparators(benchmark::State& state, LogShape shape,
                                  FindByteVariant variant) {
  const std::string& log = SampleLog(shape);
  std::size_t count = 0;
  for (auto _ : state) {
    count = 0;
    for (TextPos p = variant.find(Begin(log), 0xFE); *p != 0; p = variant.find(p + 1, 0xFE)) {
      ++count;
    }
    benchmark::DoNotOptimize(count);
  }
  ReportBytes(state, log, count, OfShape("FloorSeparatorsLog", shape));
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
void BM_GetDateTimeLineStarts(benchmark::State& state, LogShape shape) {
  const std::string& log = SampleLog(shape);
  std::vector<TextPos> starts;
  for (const char* p = log.data(); p != nullptr && *p != '\0';) {
    starts.push_back(reinterpret_cast<TextPos>(p));
    p = static_cast<const char*>(std::memchr(p, '\n', log.data() + log.size() - p));
    if (p != nullptr) ++p;
  }
  static const DateParts today{.year = 2024, .day = 15, .month = 6};
  const ZoneSettings zone{-3 * 3600, true};
  for (auto _ : state) {
    std::int64_t sum = 0;
    for (TextPos start : starts)
      sum += GetDateTime(Begin(log), start, zone, DateSource::Fixed(today));
    benchmark::DoNotOptimize(sum);
  }
  ReportBytes(state, log, starts.size(), OfShape("FloorLineFeedsLog", shape));
}

}  // namespace
}  // namespace kelpa::bench

// The texts are made before any measurement, so that no benchmark pays for them. Floors are
// registered first, so that the walks beside them run under the same conditions.
int main(int argc, char** argv) {
  using namespace kelpa::bench;
  using ShapeBenchmark = void (*)(benchmark::State&, LogShape);
  for (const LogShape shape : kLogShapes) SampleLog(shape);
  StamplessBlock();
  const auto add = [](const std::string& name, auto function, auto... arguments) {
    benchmark::RegisterBenchmark(("BM_" + name).c_str(), function, arguments...)
        ->Unit(benchmark::kMillisecond);
  };
  const std::pair<const char*, ShapeBenchmark> floors[] = {
      {"FloorSeparatorsLog", &BM_FloorSeparatorsLog},
      {"FloorLineFeedsLog", &BM_FloorLineFeedsLog},
  };
  const std::pair<const char*, ShapeBenchmark> walks[] = {
      {"FindByteOrEndSeparators", &BM_FindByteOrEndSeparators},
      {"GetItemWalkFixedDate", &BM_GetItemWalkFixedDate},
      {"GetItemWalkSystemDate", &BM_GetItemWalkSystemDate},
      {"GetItemRememberingWalk", &BM_GetItemRememberingWalk},
      {"GetDateTimeLineStarts", &BM_GetDateTimeLineStarts},
  };
  for (const auto& [name, function] : floors) {
    for (const LogShape shape : kLogShapes) add(OfShape(name, shape), function, shape);
  }
  add("FloorLineFeedsBlock", &BM_FloorLineFeedsBlock);
  for (const auto& [name, function] : walks) {
    for (const LogShape shape : kLogShapes) add(OfShape(name, shape), function, shape);
  }
  add("TestBlockStampless", &BM_TestBlockStampless);
  for (const kelpa::FindByteVariant& variant : kelpa::FindByteVariants()) {
    if (!variant.usable) continue;
    for (const LogShape shape : kLogShapes) {
      const std::string name = std::string("FindByteVariantSeparators/") + variant.name;
      add(OfShape(name.c_str(), shape), &BM_FindByteVariantSeparators, shape, variant);
    }
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
