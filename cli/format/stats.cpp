#include "cli/format/stats.h"

#include <utility>

#include "cli/base/item_fields.h"
#include "cli/base/memory_bound.h"
#include "cli/base/record_fields.h"
#include "cli/format/name_owners.h"
#include "cli/format/report_page.h"
#include "cli/format/stats_rows.h"
#include "cli/format/stats_tables.h"
#include "cli/format/stats_text.h"
#include "cli/settings/format_choice.h"

namespace kelpalog {
namespace {

class StatsWriter final : public ItemSink {
 public:
  StatsWriter(const LocalZone& local_zone, std::size_t name_owners, std::size_t names_memory,
              std::string stop_message, bool as_plugin, std::unique_ptr<StatsReport> report,
              std::size_t top, Output& out)
      : collector_(local_zone, name_owners, names_memory, std::move(stop_message)),
        as_plugin_(as_plugin),
        report_(std::move(report)),
        top_(top),
        out_(out) {}

  void Add(const RecordView& record) override {
    collector_.Add(record.item, as_plugin_ ? NameBytes(record.item) : WholeName(record));
  }

  void Finish() override { report_->Write(collector_.Finish(top_), out_); }

 private:
  StatsCollector collector_;
  bool as_plugin_;
  std::unique_ptr<StatsReport> report_;
  std::size_t top_;
  Output& out_;
};

}  // namespace

std::unique_ptr<ItemSink> MakeStatsWriter(const Options& options, Format format,
                                          const TimeZone& zone, Output& out,
                                          const GatheredNotes* notes) {
  const bool report = !options.report_file.empty();
  // A page is for people: its days are the stamps' own unless UTC is asked for.
  const bool local = report ? options.time_display != TimeDisplay::kUtc : ShowsLocalTime(options);
  const LocalZone local_zone = local ? &zone : nullptr;
  // Rows when a form for programs is asked for by name; text otherwise, even in a pipe.
  const bool rows = options.format && *options.format != Format::kTable;
  auto tables = report ? MakeReportPage(local_zone, notes)
                : rows ? MakeStatsRows(*options.format, local_zone, options.raw_names, options.csv)
                       : MakeStatsText(local_zone, options.raw_names, format == Format::kTable,
                                       options.columns);
  // The walk keeps one processor busy, or with --jobs several: tallying names beside them is
  // worth one more, or on many threads, a few more, each the owner of some names.
  std::string stop = "--stats: stopped at the memory bound of " + SizeText(options.max_memory) +
                     ": the names' table takes more than the share it leaves it (--max-memory)";
  const std::size_t owners = options.jobs > 1 ? NameOwnersFor(options.jobs) : 0;
  return std::make_unique<StatsWriter>(local_zone, owners, SharesOf(options).held, std::move(stop),
                                       options.as_plugin, std::move(tables), options.top_names,
                                       out);
}

}  // namespace kelpalog
