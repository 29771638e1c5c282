#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/format/name_budget.h"
#include "cli/format/tally.h"

namespace kelpalog {

// Tallies the items of each name (each at most 255 bytes) exactly, in bounded memory: an
// open-addressing table of 8-byte slots (a hash and a place) kept at most three quarters full,
// over an arena of 256 KiB blocks that holds each distinct name once, with its Tally and length
// before it. (Small blocks, so that the several tables of names counted on threads start small.)
//
// Memory per distinct name: the arena's 41 bytes plus the name's length, and the table's at
// most 22 bytes (33 while it doubles); with the fixed part (the first table, one block, the names
// waiting), under 0.4 MiB and 74 + length bytes per distinct name.
//
// Bounded, it holds at most `most_bytes` of memory, or with a shared budget at most what the
// budget has left, counting what TopGroups will take: a name that would take it past that throws
// MemoryBoundStop with the message it was given.
//
// A name is counted kDepth names after it is added: its slot is fetched from memory meanwhile,
// so that the misses of a table far larger than the caches overlap instead of coming one by one.
class NameCounter {
 public:
  NameCounter();
  NameCounter(std::size_t most_bytes, std::string stop_message);
  // Draws on `budget` together with the other counters that share it.
  NameCounter(std::shared_ptr<NameBudget> budget, std::string stop_message);
  NameCounter(NameCounter&&) = default;
  NameCounter& operator=(NameCounter&&) = delete;  // its charge would be lost
  ~NameCounter();
  // `item`: what one item (or several) of the name adds to its tally.
  void Add(std::string_view name, const Tally& item);
  // Counts the names still waiting; Top and Distinct need it after the last Add.
  void Flush();
  std::size_t Distinct() const { return distinct_; }
  // The `count` names of the most items with their tallies, most items first; equal counts in
  // the byte order of the names, so that the order does not depend on the table.
  std::vector<std::pair<std::string, Tally>> Top(std::size_t count) const;

  // The correspondents as --name tells people apart: the names that differ only in case, or in
  // ё for е, are one, under the spelling of most items (ties: the first in byte order). The
  // `count` of most items in Top's order, and the rest summed. Memory: 16 bytes per distinct
  // name while it groups them, and Top's for `count`.
  struct Groups {
    std::vector<std::pair<std::string, Tally>> top;
    std::uint64_t other_count = 0;  // the correspondents after the top ones
    Tally others;                   // and their items
  };
  Groups TopGroups(std::size_t count) const;

 private:
  // Calls `visit` with each entry of the arena, in its order.
  template <typename Visit>
  void ForEachEntry(Visit visit) const;
  // Calls `visit(leader, tally)` with each group of spellings: its shown spelling's entry and the
  // group's tally.
  template <typename Visit>
  void ForEachGroup(Visit visit) const;

  struct Slot {
    std::uint32_t hash;
    std::uint32_t place;  // the entry's place in the arena plus one; 0: an empty slot
  };
  static_assert(sizeof(Slot) == 8);
  struct Waiting {
    Tally item;
    std::uint32_t hash;
    std::uint32_t length;
    char bytes[256];
  };
  static constexpr std::size_t kDepth = 16;

  // Zero-filled memory straight from the system.
  struct Unmap {
    std::size_t bytes;
    void operator()(void* memory) const;
  };
  using Mapping = std::unique_ptr<void, Unmap>;
  static Mapping Map(std::size_t bytes);

  char* Entry(std::uint32_t place) const;
  std::uint32_t Store(std::string_view name, const Tally& item);
  void Count(std::uint32_t hash, std::string_view name, const Tally& item);
  void Grow();
  // Throws MemoryBoundStop unless the table with `slots` slots and `blocks` blocks of names, and
  // the grouping of `distinct` names, fit the bound; takes that from the budget, or gives back
  // what it took beyond it.
  void CheckRoom(std::size_t slots, std::size_t blocks, std::size_t distinct);

  Mapping table_;
  Slot* slots_;
  std::size_t slot_count_;  // a power of two
  std::size_t distinct_ = 0;
  Waiting waiting_[kDepth];
  std::size_t next_waiting_ = 0;
  std::size_t waiting_count_ = 0;
  std::vector<Mapping> blocks_;
  std::size_t block_used_;  // in the last block
  std::shared_ptr<NameBudget> budget_;
  std::size_t charged_ = 0;  // what it has taken from the budget
  std::string stop_message_;
};

}  // namespace kelpalog
