// Throughput of kelpalog's item writers: what it costs to turn found items into lines of each
// format, beside the floor of copying the same lines, for items of both shapes of generated log
// (the realistic one has Cyrillic names). The items are a few thousand, few enough to stay in
// cache, so that formatting is measured and not memory.
// Run it with --benchmark_out=FILE --benchmark_out_format=json; bench/report.py prints the ratios.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "bench/sample_log.h"
#include "cli/base/cp866.h"
#include "cli/base/item_fields.h"
#include "cli/base/output.h"
#include "cli/format/item_writers.h"
#include "cli/format/text_escape.h"
#include "records/get_item.h"
#include "timeconv/zone_settings.h"

namespace kelpa::bench {
namespace {

using kelpalog::Format;

constexpr std::size_t kItems = 4096;

std::vector<LogItem> FindItems(LogShape shape) {
  const std::string log = MakeSampleLog(std::size_t{2} << 20, shape);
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
}

const std::vector<LogItem>& SampleItems(LogShape shape) {
  static const std::vector<LogItem> synthetic = FindItems(LogShape::kSynthetic);
  static const std::vector<LogItem> realistic = FindItems(LogShape::kRealistic);
  return shape == LogShape::kRealistic ? realistic : synthetic;
}

// Hands each item to the writer as the walk does, with an offset that grows by a record's length
// as a log's do, from somewhere in a big log.
void AddAll(kelpalog::ItemSink& writer, const std::vector<LogItem>& items) {
  std::uint64_t offset = 300000000;
  for (const LogItem& item : items) {
    writer.Add(kelpalog::RecordView{item, offset});
    offset += 140;
  }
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

void Report(benchmark::State& state, LogShape shape, std::uint64_t bytes, bool with_floor) {
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
  state.SetItemsProcessed(
      static_cast<std::int64_t>(state.iterations() * SampleItems(shape).size()));
  if (with_floor) state.SetLabel(std::string("floor=FloorCopyLines/") + ShapeName(shape));
}

void Writer(benchmark::State& state, LogShape shape, Format format, bool raw_names) {
  const auto& items = SampleItems(shape);
  CountingOutput out;
  const auto writer = kelpalog::MakeItemWriter(format, raw_names, out);
  for (auto _ : state) AddAll(*writer, items);
  Report(state, shape, out.bytes_, true);
}

// The floor: each item's JSON line, made beforehand, copied into a buffer with one memcpy.
void BM_FloorCopyLines(benchmark::State& state, LogShape shape) {
  kelpalog::StringOutput text;
  std::vector<std::size_t> ends;
  {
    const auto writer = kelpalog::MakeItemWriter(Format::kJsonl, false, text);
    std::uint64_t offset = 300000000;  // as AddAll's
    for (const LogItem& item : SampleItems(shape)) {
      writer->Add(kelpalog::RecordView{item, offset});
      offset += 140;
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
  Report(state, shape, bytes, false);
}

// The names of the realistic log's items alone, Latin or Cyrillic, as the JSON lines writer puts
// them: each kind's names per second, with each way of converting CP866 built here.
void BM_PutJsonNames(benchmark::State& state, bool cyrillic,
                     kelpalog::Cp866BlockConverter convert) {
  std::vector<const LogItem*> items;
  std::uint64_t name_bytes = 0;
  for (const LogItem& item : SampleItems(LogShape::kRealistic)) {
    const std::string_view name = kelpalog::NameBytes(item);
    const bool has_cyrillic =
        std::any_of(name.begin(), name.end(), [](char c) { return (c & 0x80) != 0; });
    if (has_cyrillic != cyrillic) continue;
    items.push_back(&item);
    name_bytes += name.size();
  }
  const kelpalog::Cp866BlockConverter chosen = kelpalog::ChosenCp866Converter();
  kelpalog::ChooseCp866Converter(convert);
  std::vector<char> buffer(kelpalog::NameFieldRoom(kNameCapacity));
  for (auto _ : state) {
    for (const LogItem* item : items) {
      benchmark::DoNotOptimize(kelpalog::PutJsonName(buffer.data(), item->name, false));
    }
    benchmark::ClobberMemory();
  }
  kelpalog::ChooseCp866Converter(chosen);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * name_bytes));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * items.size()));
}

}  // namespace
}  // namespace kelpa::bench

int main(int argc, char** argv) {
  using namespace kelpa::bench;
  struct WriterCase {
    const char* name;
    Format format;
    bool raw_names;
  };
  static constexpr WriterCase kWriters[] = {
      {"WriteJsonLines", Format::kJsonl, false}, {"WriteJsonLinesRawNames", Format::kJsonl, true},
      {"WriteTsv", Format::kTsv, false},         {"WriteCsv", Format::kCsv, false},
      {"WriteCsvRawNames", Format::kCsv, true},  {"WriteTable", Format::kTable, false},
  };
  for (const LogShape shape : kLogShapes) {
    SampleItems(shape);
    benchmark::RegisterBenchmark((std::string("BM_FloorCopyLines/") + ShapeName(shape)).c_str(),
                                 &BM_FloorCopyLines, shape);
  }
  for (const WriterCase& writer : kWriters) {
    for (const LogShape shape : kLogShapes) {
      benchmark::RegisterBenchmark(
          (std::string("BM_") + writer.name + "/" + ShapeName(shape)).c_str(),
          [shape, writer](benchmark::State& state) {
            Writer(state, shape, writer.format, writer.raw_names);
          });
    }
  }
  // The JSON lines writer with each way of converting CP866 names built here.
  for (const kelpalog::Cp866Variant& variant : kelpalog::Cp866Variants()) {
    if (!variant.usable) continue;
    for (const LogShape shape : kLogShapes) {
      benchmark::RegisterBenchmark(
          (std::string("BM_WriteJsonLinesCp866/") + variant.name + "/" + ShapeName(shape)).c_str(),
          [shape, variant](benchmark::State& state) {
            const kelpalog::Cp866BlockConverter chosen = kelpalog::ChosenCp866Converter();
            kelpalog::ChooseCp866Converter(variant.convert);
            Writer(state, shape, Format::kJsonl, false);
            kelpalog::ChooseCp866Converter(chosen);
          });
    }
    for (const bool cyrillic : {false, true}) {
      benchmark::RegisterBenchmark(
          (std::string("BM_PutJsonNames/") + variant.name + (cyrillic ? "/cyrillic" : "/latin"))
              .c_str(),
          &BM_PutJsonNames, cyrillic, variant.convert);
    }
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
