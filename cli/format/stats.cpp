#include "cli/format/stats.h"

#include <optional>
#include <string>
#include <utility>

#include "cli/base/item_fields.h"
#include "cli/base/memory_bound.h"
#include "cli/base/record_fields.h"
#include "cli/format/name_owners.h"
#include "cli/format/report_page.h"
#include "cli/format/stats_on_threads.h"
#include "cli/format/stats_rows.h"
#include "cli/format/stats_tables.h"
#include "cli/format/stats_text.h"
#include "cli/settings/format_choice.h"

namespace kelpalog {
namespace {

class StatsWriter final : public ItemSink {
 public:
  // `name_owners`: the threads the items are tallied on, each the owner of some names; 0: on the
  // caller's. `names_memory`: the most the names may take, the threads' chunks included.
  StatsWriter(const LocalZone& local_zone, std::size_t name_owners, std::size_t names_memory,
              const std::string& stop_message, bool as_plugin, std::unique_ptr<StatsReport> report,
              std::size_t top, Output& out)
      : as_plugin_(as_plugin), report_(std::move(report)), top_(top), out_(out) {
    if (name_owners == 0) {
      collector_.emplace(local_zone, std::make_shared<NameBudget>(names_memory), stop_message);
    } else {
      const std::size_t chunks = StatsOnThreads::kChunkMemory;
      on_threads_.emplace(name_owners, local_zone,
                          names_memory > chunks ? names_memory - chunks : 0, stop_message,
                          as_plugin);
    }
  }

  void Add(const RecordView& record) override {
    if (on_threads_) {
      on_threads_->Add(record);
    } else {
      collector_->Add(record.item, as_plugin_ ? NameBytes(record.item) : WholeName(record));
    }
  }

  void Finish() override {
    report_->Write(on_threads_ ? on_threads_->Finish(top_) : collector_->Finish(top_), out_);
  }

  Output* Records() { return on_threads_ ? &*on_threads_ : nullptr; }

 private:
  std::optional<StatsCollector> collector_;
  std::optional<StatsOnThreads> on_threads_;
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
                : rows ? MakeStatsRows(*options.format, local_zone, options.raw_names, options.csv,
                                       options.stdout_is_terminal)
                       : MakeStatsText(local_zone, options.raw_names, format == Format::kTable,
                                       options.columns, options.stdout_is_terminal);
  // With --jobs the walk keeps several processors busy: the tally is worth a few more, each the
  // owner of some names and their items.
  const std::string stop =
      "--stats: stopped at the memory bound of " + SizeText(options.max_memory) +
      ": the names' table takes more than the share it leaves it (--max-memory)";
  const std::size_t owners = StatsOwners(options);
  return std::make_unique<StatsWriter>(local_zone, owners, SharesOf(options).held, stop,
                                       options.as_plugin, std::move(tables), options.top_names,
                                       out);
}

std::size_t StatsOwners(const Options& options) {
  return options.jobs > 1 ? NameOwnersFor(options.jobs) : 0;
}

Output* StatsRecordsInput(ItemSink& stats_writer) {
  return static_cast<StatsWriter&>(stats_writer).Records();
}

}  // namespace kelpalog
