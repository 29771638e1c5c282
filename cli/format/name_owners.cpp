#include "cli/format/name_owners.h"

#include <algorithm>
#include <exception>
#include <thread>
#include <utility>

#include "cli/base/name_fold.h"
#include "cli/settings/options.h"

namespace kelpalog {
namespace {

// Their stacks come out of the program's reserve, with the walking threads'.
static_assert((kMostJobs + kMostNameOwners + 2) * kStackMemory <= kReservedMemory / 3);

}  // namespace

// A multiply-and-fold hash over 8-byte words: each byte folded
// through the table, independently of the others, and one multiplication per word (a chain of
// one per byte cost the writing thread most of its time on a log of distinct names). Its
// multiplier is not the tables' own, so that the owners' shares and the slots within each are
// not alike.
std::uint64_t FoldedNameHash(std::string_view name) {
  constexpr std::uint64_t kMultiplier = 0xC2B2AE3D27D4EB4Fu;
  const auto* const bytes = reinterpret_cast<const unsigned char*>(name.data());
  const auto word_at = [&](std::size_t at, std::size_t count) {
    std::uint64_t word = 0;
    for (std::size_t k = 0; k < count; ++k) {
      word |= std::uint64_t{kCp866Fold[bytes[at + k]]} << (8 * k);
    }
    return word;
  };
  std::uint64_t h = name.size() * kMultiplier;
  std::size_t at = 0;
  for (; at + 8 <= name.size(); at += 8) {
    h = (h ^ word_at(at, 8)) * kMultiplier;
    h ^= h >> 29;
  }
  h = (h ^ word_at(at, name.size() - at)) * kMultiplier;
  return h ^ (h >> 32);
}

std::size_t NameOwnersFor(unsigned jobs) {
  // Half the walking threads: counting a name costs about as much as walking its record when
  // most names are new, and little when few are.
  return std::clamp<std::size_t>(jobs / 2, 1, kMostNameOwners);
}

std::size_t NameOwnerOf(std::string_view name, std::size_t owners) {
  const std::uint64_t hash = FoldedNameHash(name.substr(0, 255));
  return static_cast<std::size_t>(((hash & 0xFFFFFFFFu) * owners) >> 32);
}

NameCounter::Groups OwnersTopGroups(const std::vector<const NameCounter*>& counters,
                                    std::size_t count) {
  std::vector<NameCounter::Groups> groups(counters.size());
  std::vector<std::exception_ptr> failures(counters.size());
  {
    std::vector<std::jthread> threads;
    for (std::size_t k = 1; k < counters.size(); ++k) {
      threads.emplace_back([&, k] {
        try {
          groups[k] = counters[k]->TopGroups(count);
        } catch (...) {
          failures[k] = std::current_exception();
        }
      });
    }
    try {
      groups[0] = counters[0]->TopGroups(count);
    } catch (...) {
      failures[0] = std::current_exception();
    }
  }
  for (const std::exception_ptr& failure : failures) {
    if (failure) std::rethrow_exception(failure);
  }
  // Each owner's top holds every group of the whole top that it owns: the best `count` of them
  // all are the whole top, the rest join the others.
  NameCounter::Groups all;
  for (NameCounter::Groups& some : groups) {
    all.other_count += some.other_count;
    all.others.Merge(some.others);
    for (auto& group : some.top) all.top.push_back(std::move(group));
  }
  const auto better = [](const auto& a, const auto& b) {
    return a.second.Items() != b.second.Items() ? a.second.Items() > b.second.Items()
                                                : a.first < b.first;
  };
  std::sort(all.top.begin(), all.top.end(), better);
  for (std::size_t k = count; k < all.top.size(); ++k) {
    all.others.Merge(all.top[k].second);
    ++all.other_count;
  }
  if (all.top.size() > count) all.top.resize(count);
  return all;
}

}  // namespace kelpalog
