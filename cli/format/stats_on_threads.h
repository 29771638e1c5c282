#pragma once

#include <cstddef>
#include <exception>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "cli/base/bounded_queue.h"
#include "cli/base/output.h"
#include "cli/base/record_view.h"
#include "cli/format/stats_tables.h"

namespace kelpalog {

// --stats tallied on threads, each the owner of some names (name_owners.h) and of every item of
// them: the items come as records (stats_records.h), from the segments walked on threads or
// packed here from the items added directly, in chunks that every owner reads, each tallying its
// own. The owners' collectors are merged at the end, which the order of the items does not change.
//
// Memory: the owners' names' tables, within the budget they share, and under 1 MiB of chunks.
class StatsOnThreads final : public Output {
 public:
  // What the chunks take at most.
  static constexpr std::size_t kChunkMemory = std::size_t{2} << 20;
  // How many chunks an owner may have waiting: enough that the writer seldom waits for the
  // slowest owner, which would hold up the walks behind it (two cost 6% of a run on 13 threads).
  static constexpr std::size_t kWaitingChunks = 6;
  // `owners`: how many threads (at most kMostNameOwners). `names_memory`: the most the names'
  // tables may take together; past it, Add, Write or Finish throws MemoryBoundStop with
  // `stop_message`.
  StatsOnThreads(std::size_t owners, const LocalZone& local_zone, std::size_t names_memory,
                 const std::string& stop_message, bool as_plugin);
  // Stops the threads; what is not yet tallied is dropped.
  ~StatsOnThreads() override;
  StatsOnThreads(const StatsOnThreads&) = delete;
  StatsOnThreads& operator=(const StatsOnThreads&) = delete;

  // An item added directly, as a record.
  void Add(const RecordView& record);
  // Records, as StatsRecordWriter writes them for as many owners, cut anywhere.
  void Write(std::string_view bytes) override;
  // Once, after the last item: the tables of every item.
  StatsTables Finish(std::size_t top);

 private:
  using Chunk = std::shared_ptr<const std::string>;
  struct Owner {
    explicit Owner(StatsCollector tallies)
        : collector(std::move(tallies)), chunks(kWaitingChunks) {}
    StatsCollector collector;  // the thread's until it is joined
    BoundedQueue<Chunk> chunks;
    std::exception_ptr failure;  // the thread's until it shuts `chunks`
    std::thread thread;
  };

  void Tally(std::size_t me);
  // Hands the whole records gathered so far to every owner; keeps the bytes of one begun.
  void Hand();
  void Stop();

  bool as_plugin_;
  std::vector<std::unique_ptr<Owner>> owners_;
  std::string gathered_;
  std::size_t whole_ = 0;  // the bytes of whole records at the start of gathered_
};

}  // namespace kelpalog
