#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cli/format/name_count_thread.h"
#include "cli/format/name_counter.h"
#include "records/log_item.h"

namespace kelpalog {

// The names counted on several threads, each the owner of the names whose folded spelling (as
// --name folds it) hashes to it: every spelling of a correspondent meets in one table, so the
// tables' groups together are the groups of one table over every name. The owners' tables share
// one budget, so that their sum stays within the bound. Memory: the tables', and under 1.1 MiB
// of batches in all.
class NameOwners {
 public:
  // What the owners' batches take at most, besides the tables.
  static std::size_t BatchMemory(std::size_t owners);
  // `most_bytes`: the tables' share together; past it, Add or Groups throws MemoryBoundStop
  // with `stop_message`.
  NameOwners(std::size_t owners, std::size_t most_bytes, const std::string& stop_message);

  // The item's name (up to 255 bytes, as NameCounter tells names apart) and its figures.
  void Add(std::string_view name, const kelpa::LogItem& item);
  // Once, after the last Add: NameCounter::TopGroups over every owner's names, each owner's
  // groups made on a thread of its own.
  NameCounter::Groups TopGroups(std::size_t count);

 private:
  std::vector<std::unique_ptr<NameCountThread>> owners_;
};

inline constexpr std::size_t kMostNameOwners = 8;

// How many owners a run of `jobs` walking threads counts its names on.
std::size_t NameOwnersFor(unsigned jobs);

}  // namespace kelpalog
