/*
 * Tallies records on several threads and merges the results. Bytes from Write, or from Add through
 * a small sink, gather in one buffer until enough whole records are there to share as a read-only
 * chunk. Every owner is handed the same chunk, and its thread skips the records marked for
 * another, so that a name's items all meet in one collector. A thread's failure is kept with its
 * owner and thrown again to the caller by a later hand-over or by Finish, which must come last.
 */
#include "cli/format/stats_on_threads.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "cli/format/name_owners.h"
#include "cli/format/stats_records.h"

namespace kelpalog {
namespace {

// Handed over once this much is gathered: each owner holds at most kWaitingChunks waiting and
// reads one, so at most kWaitingChunks + 2 chunks are alive, with the one gathered.
constexpr std::size_t kChunkBytes = 200 << 10;
// 204800 + 270 = 205070 bytes. Between hand-overs the whole records stay below kChunkBytes and the
// begun one below 270 bytes, so Write always finds room left and its loop moves on.
constexpr std::size_t kChunkRoom = kChunkBytes + kMostStatsRecord;
static_assert((StatsOnThreads::kWaitingChunks + 2) * kChunkRoom <= StatsOnThreads::kChunkMemory);

// A sink for one item at a time, writing its record into the chunk being gathered.
class Packer final : public Output {
 public:
  explicit Packer(StatsOnThreads& to) : to_(to) {}
  void Write(std::string_view bytes) override { to_.Write(bytes); }

 private:
  StatsOnThreads& to_;
};

}  // namespace

StatsOnThreads::StatsOnThreads(std::size_t owners, const LocalZone& local_zone,
                               std::size_t names_memory, const std::string& stop_message,
                               bool as_plugin)
    : as_plugin_(as_plugin) {
  owners = std::clamp<std::size_t>(owners, 1, kMostNameOwners);
  const auto budget = std::make_shared<NameBudget>(names_memory);
  for (std::size_t k = 0; k < owners; ++k) {
    owners_.push_back(std::make_unique<Owner>(StatsCollector(local_zone, budget, stop_message)));
  }
  // Started only once owners_ is complete: each thread looks itself up there, and a push_back
  // would race with it.
  for (std::size_t k = 0; k < owners; ++k)
    owners_[k]->thread = std::thread([this, k] { Tally(k); });
  gathered_.reserve(kChunkRoom);
}

StatsOnThreads::~StatsOnThreads() {
  Stop();
}

void StatsOnThreads::Stop() {
  for (const auto& owner : owners_) owner->chunks.Shutdown();
  for (const auto& owner : owners_) {
    if (owner->thread.joinable()) owner->thread.join();
  }
}

void StatsOnThreads::Add(const RecordView& record) {
  Packer packer(*this);
  StatsRecordWriter(packer, as_plugin_, owners_.size()).Add(record);
}

void StatsOnThreads::Write(std::string_view bytes) {
  while (!bytes.empty()) {
    const std::size_t taken = std::min(bytes.size(), kChunkRoom - gathered_.size());
    gathered_.append(bytes.data(), taken);
    bytes.remove_prefix(taken);
    for (;;) {
      const std::size_t left = gathered_.size() - whole_;
      // The length can be read only from a complete head; a record cut there or in its name waits
      // for the next bytes.
      if (left < kStatsRecordHead) break;
      const std::size_t length = StatsRecordLength(gathered_.data() + whole_);
      if (left < length) break;
      whole_ += length;
    }
    if (whole_ >= kChunkBytes) Hand();
  }
}

void StatsOnThreads::Hand() {
  // The bytes of a begun record are copied out before the cut and start the next buffer, so that
  // whole_ = 0 again points at a head.
  std::string rest(gathered_, whole_);
  rest.reserve(kChunkRoom);
  gathered_.resize(whole_);
  const Chunk chunk = std::make_shared<const std::string>(std::move(gathered_));
  gathered_ = std::move(rest);
  whole_ = 0;
  for (const auto& owner : owners_) {
    // Refused only when the owner has failed: it shuts its queue after keeping what it failed with.
    if (!owner->chunks.Put(chunk)) std::rethrow_exception(owner->failure);
  }
}

void StatsOnThreads::Tally(std::size_t me) {
  Owner& owner = *owners_[me];
  kelpa::LogItem item{};
  std::string_view name;
  while (std::optional<Chunk> chunk = owner.chunks.Take()) {
    try {
      const char* at = (*chunk)->data();
      const char* const end = at + (*chunk)->size();
      for (; at < end; at += StatsRecordLength(at)) {
        if (StatsRecordOwner(at) != me) continue;
        ReadStatsRecord(at, item, name);
        owner.collector.Add(item, name);
      }
    } catch (...) {
      // Kept before the queue is shut: a refused Put is what tells Hand that it may read the
      // failure.
      owner.failure = std::current_exception();
      owner.chunks.Shutdown();
      return;
    }
  }
}

StatsTables StatsOnThreads::Finish(std::size_t top) {
  if (whole_ != 0) Hand();
  for (const auto& owner : owners_) owner->chunks.Close();
  // After the joins the collectors and failures may be read here; a failure met after the last Put
  // shows only in the loop below.
  for (const auto& owner : owners_) owner->thread.join();
  for (const auto& owner : owners_) {
    if (owner->failure) std::rethrow_exception(owner->failure);
  }
  std::vector<const NameCounter*> tables;
  for (const auto& owner : owners_) tables.push_back(&owner->collector.Names());
  NameCounter::Groups groups = OwnersTopGroups(tables, top);
  StatsCollector& all = owners_[0]->collector;
  // Takes in directions, days and hours but no names: those come through the groups made from all
  // the tables, as Finish(top) alone would list only owner 0's.
  for (std::size_t k = 1; k < owners_.size(); ++k) all.MergeTallies(owners_[k]->collector);
  return all.Finish(top, std::move(groups));
}

}  // namespace kelpalog
