#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "cli/format/name_counter.h"

namespace kelpalog {

// The names counted on several threads, each the owner of the names whose folded spelling (as
// --name folds it) hashes to it: every spelling of a correspondent meets in one table, so the
// tables' groups together are the groups of one table over every name.
inline constexpr std::size_t kMostNameOwners = 8;

// A hash of the name as --name folds it: equal for the spellings it takes for one.
std::uint64_t FoldedNameHash(std::string_view name);

// How many owners a run of `jobs` walking threads counts its names on.
std::size_t NameOwnersFor(unsigned jobs);

// The owner, below `owners`, of the name (its first 255 bytes, as NameCounter tells names apart).
std::size_t NameOwnerOf(std::string_view name, std::size_t owners);

// NameCounter::TopGroups over the names of every owner's table, each table's groups made on a
// thread of its own. Each table is flushed and holds only the names it owns.
NameCounter::Groups OwnersTopGroups(const std::vector<const NameCounter*>& tables,
                                    std::size_t count);

}  // namespace kelpalog
