#include "cli/format/name_counter.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "cli/base/memory_bound.h"
#include "cli/base/name_fold.h"
#include "cli/base/zeroed_memory.h"
#include "cli/format/name_owners.h"

namespace kelpalog {
namespace {

constexpr std::size_t kBlockBits = 18;
constexpr std::size_t kBlockSize = std::size_t{1} << kBlockBits;
// Places are 32 bits: 16384 blocks of 256 KiB.
constexpr std::size_t kMostBlocks = std::size_t{1} << (32 - kBlockBits);
constexpr std::size_t kFirstSlots = 4096;
// An arena entry: the tally (unaligned), the length (1 byte), the name.
constexpr std::size_t kEntryHead = sizeof(Tally) + 1;
static_assert(sizeof(Tally) == 40);

std::uint64_t Load8(const char* at, std::size_t count) {  // count: [0, 8]
  std::uint64_t value = 0;
  std::memcpy(&value, at, count);
  return value;
}

// A multiply-and-fold hash over 8-byte words: names are short, and a log's names differ early.
std::uint32_t Hash(std::string_view name) {
  constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15u;
  std::uint64_t h = name.size() * kMultiplier;
  std::size_t at = 0;
  for (; at + 8 <= name.size(); at += 8) {
    h = (h ^ Load8(name.data() + at, 8)) * kMultiplier;
    h ^= h >> 29;
  }
  h = (h ^ Load8(name.data() + at, name.size() - at)) * kMultiplier;
  h ^= h >> 32;
  return static_cast<std::uint32_t>(h);
}

// Copies a name of up to 256 bytes in 32-byte steps, which is quicker for short names than a
// general copy of a variable length; `into` has room for the rounded-up length.
void CopyName(char* into, std::string_view name) {
  const char* from = name.data();
  std::size_t left = name.size();
  for (; left >= 32; left -= 32, from += 32, into += 32) std::memcpy(into, from, 32);
  std::memcpy(into, from, left);
}

Tally TallyAt(const char* entry) {
  Tally tally;
  std::memcpy(&tally, entry, sizeof tally);
  return tally;
}

std::string_view NameOf(const char* entry) {
  return {entry + kEntryHead, static_cast<unsigned char>(entry[sizeof(Tally)])};
}

bool SameFolded(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (kCp866Fold[static_cast<unsigned char>(a[i])] !=
        kCp866Fold[static_cast<unsigned char>(b[i])])
      return false;
  }
  return true;
}

}  // namespace

void NameCounter::Unmap::operator()(void* memory) const {
  ReleaseZeroedMemory(memory, bytes);
}

// Mapped fresh, so that the system's zero pages need no second clearing. (Huge pages, aligned
// and advised, measured no faster on the 1 GiB benchmark log: they were left out.)
NameCounter::Mapping NameCounter::Map(std::size_t bytes) {
  void* memory = ZeroedMemory(bytes);
  if (memory == nullptr) throw std::bad_alloc();
  return Mapping(memory, Unmap{bytes});
}

NameCounter::NameCounter()
    : table_(Map(kFirstSlots * sizeof(Slot))),
      slots_(static_cast<Slot*>(table_.get())),
      slot_count_(kFirstSlots),
      block_used_(kBlockSize),
      budget_(std::make_shared<NameBudget>()) {}

NameCounter::NameCounter(std::size_t most_bytes, std::string stop_message)
    : NameCounter(std::make_shared<NameBudget>(most_bytes), std::move(stop_message)) {}

NameCounter::NameCounter(std::shared_ptr<NameBudget> budget, std::string stop_message)
    : NameCounter() {
  budget_ = std::move(budget);
  stop_message_ = std::move(stop_message);
}

NameCounter::~NameCounter() {
  if (budget_) budget_->Give(charged_);
}

void NameCounter::CheckRoom(std::size_t slots, std::size_t blocks, std::size_t distinct) {
  // TopGroups sorts 16 bytes per distinct name.
  const std::size_t need = slots * sizeof(Slot) + blocks * kBlockSize + distinct * 16;
  if (need <= charged_) {
    budget_->Give(charged_ - need);
  } else if (!budget_->Take(need - charged_)) {
    throw MemoryBoundStop(stop_message_);
  }
  charged_ = need;
}

char* NameCounter::Entry(std::uint32_t place) const {
  const std::uint32_t at = place - 1;
  return static_cast<char*>(blocks_[at >> kBlockBits].get()) + (at & (kBlockSize - 1));
}

std::uint32_t NameCounter::Store(std::string_view name, const Tally& item) {
  if (kBlockSize - block_used_ < kEntryHead + name.size()) {
    if (blocks_.size() == kMostBlocks) throw std::bad_alloc();  // 4 GiB of names
    // With the most names the new block can hold.
    CheckRoom(slot_count_, blocks_.size() + 1, distinct_ + kBlockSize / kEntryHead);
    blocks_.push_back(Map(kBlockSize));
    block_used_ = 0;
  }
  const std::size_t at = ((blocks_.size() - 1) << kBlockBits) + block_used_;
  char* entry = static_cast<char*>(blocks_.back().get()) + block_used_;
  std::memcpy(entry, &item, sizeof item);
  entry[sizeof(Tally)] = static_cast<char>(name.size());
  std::memcpy(entry + kEntryHead, name.data(), name.size());
  block_used_ += kEntryHead + name.size();
  return static_cast<std::uint32_t>(at + 1);
}

void NameCounter::Add(std::string_view name, const Tally& item) {
  name = name.substr(0, 255);
  Waiting& waiting = waiting_[next_waiting_];
  next_waiting_ = (next_waiting_ + 1) % kDepth;
  if (waiting_count_ == kDepth) {
    Count(waiting.hash, {waiting.bytes, waiting.length}, waiting.item);
  } else {
    ++waiting_count_;
  }
  waiting.item = item;
  waiting.hash = Hash(name);
  waiting.length = static_cast<std::uint32_t>(name.size());
  CopyName(waiting.bytes, name);
  __builtin_prefetch(&slots_[waiting.hash & (slot_count_ - 1)], 1);
}

void NameCounter::Flush() {
  // The oldest first, though the order changes no count.
  for (std::size_t k = kDepth - waiting_count_; k < kDepth; ++k) {
    const Waiting& waiting = waiting_[(next_waiting_ + k) % kDepth];
    Count(waiting.hash, {waiting.bytes, waiting.length}, waiting.item);
  }
  waiting_count_ = 0;
}

void NameCounter::Count(std::uint32_t hash, std::string_view name, const Tally& item) {
  const std::size_t mask = slot_count_ - 1;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    Slot& slot = slots_[i];
    if (slot.place == 0) {
      slot = {hash, Store(name, item)};
      if (++distinct_ * 4 > slot_count_ * 3) Grow();
      return;
    }
    if (slot.hash == hash) {
      char* entry = Entry(slot.place);
      if (NameOf(entry) == name) {
        Tally tally = TallyAt(entry);
        tally.Merge(item);
        std::memcpy(entry, &tally, sizeof tally);
        return;
      }
    }
  }
}

// Doubles the table; the stored hashes place every slot without reading its name.
void NameCounter::Grow() {
  const std::size_t count = slot_count_ * 2;
  CheckRoom(slot_count_ + count, blocks_.size(), distinct_);  // both tables, while it moves
  Mapping grown = Map(count * sizeof(Slot));
  Slot* const slots = static_cast<Slot*>(grown.get());
  const std::size_t mask = count - 1;
  for (std::size_t k = 0; k < slot_count_; ++k) {
    const Slot& slot = slots_[k];
    if (slot.place == 0) continue;
    std::size_t i = slot.hash & mask;
    while (slots[i].place != 0) i = (i + 1) & mask;
    slots[i] = slot;
  }
  table_ = std::move(grown);
  slots_ = slots;
  slot_count_ = count;
  CheckRoom(count, blocks_.size(), distinct_);  // the old table is gone: gives it back
}

template <typename Visit>
void NameCounter::ForEachEntry(Visit visit) const {
  for (std::size_t block = 0; block < blocks_.size(); ++block) {
    const char* at = static_cast<const char*>(blocks_[block].get());
    const char* const end = at + (block + 1 == blocks_.size() ? block_used_ : kBlockSize);
    while (end - at >= static_cast<std::ptrdiff_t>(kEntryHead)) {
      if (TallyAt(at).Items() == 0) break;  // the unused end of a block
      const char* const entry = at;
      at += kEntryHead + NameOf(at).size();
      visit(entry);
    }
  }
}

template <typename Visit>
void NameCounter::ForEachGroup(Visit visit) const {
  // Each group's spellings side by side (by the hash of the folded name), its most frequent
  // first; spellings of another group whose folded names share the hash may lie between them.
  struct Spelling {
    std::uint64_t folded_hash;
    const char* entry;
  };
  std::vector<Spelling> spellings;
  spellings.reserve(distinct_);
  ForEachEntry([&](const char* entry) {
    spellings.push_back({FoldedNameHash(NameOf(entry)), entry});
  });
  std::sort(spellings.begin(), spellings.end(), [](const Spelling& a, const Spelling& b) {
    if (a.folded_hash != b.folded_hash) return a.folded_hash < b.folded_hash;
    const std::uint64_t a_items = TallyAt(a.entry).Items();
    const std::uint64_t b_items = TallyAt(b.entry).Items();
    return a_items != b_items ? a_items > b_items : NameOf(a.entry) < NameOf(b.entry);
  });
  // The entries are read in the hash's order, all over the arena: fetched some groups ahead.
  constexpr std::size_t kAhead = 16;
  for (std::size_t run = 0; run < spellings.size();) {
    if (run + kAhead < spellings.size()) __builtin_prefetch(spellings[run + kAhead].entry);
    std::size_t run_end = run + 1;
    while (run_end < spellings.size() &&
           spellings[run_end].folded_hash == spellings[run].folded_hash) {
      ++run_end;
    }
    // Taken spellings are marked by a null entry.
    for (std::size_t leader = run; leader < run_end; ++leader) {
      if (spellings[leader].entry == nullptr) continue;
      const std::string_view name = NameOf(spellings[leader].entry);
      Tally tally = TallyAt(spellings[leader].entry);
      for (std::size_t other = leader + 1; other < run_end; ++other) {
        if (spellings[other].entry == nullptr ||
            !SameFolded(NameOf(spellings[other].entry), name)) {
          continue;
        }
        tally.Merge(TallyAt(spellings[other].entry));
        spellings[other].entry = nullptr;
      }
      visit(spellings[leader].entry, tally);
    }
    run = run_end;
  }
}

NameCounter::Groups NameCounter::TopGroups(std::size_t count) const {
  struct Counted {
    std::uint64_t count;
    const char* leader;
    Tally tally;
  };
  const auto better = [](const Counted& a, const Counted& b) {
    return a.count != b.count ? a.count > b.count : NameOf(a.leader) < NameOf(b.leader);
  };
  // One pass: a heap of the best `count` so far, its worst on top; a group it turns away, or
  // lets go for a better one, joins the rest at once.
  std::vector<Counted> best;
  Groups groups;
  const auto other = [&](const Tally& tally) {
    groups.others.Merge(tally);
    ++groups.other_count;
  };
  ForEachGroup([&](const char* leader, const Tally& tally) {
    const Counted group{tally.Items(), leader, tally};
    if (best.size() < count) {
      best.push_back(group);
      std::push_heap(best.begin(), best.end(), better);
    } else if (count != 0 && better(group, best.front())) {
      std::pop_heap(best.begin(), best.end(), better);
      other(best.back().tally);
      best.back() = group;
      std::push_heap(best.begin(), best.end(), better);
    } else {
      other(tally);
    }
  });
  std::sort(best.begin(), best.end(), better);
  for (const Counted& group : best) groups.top.emplace_back(NameOf(group.leader), group.tally);
  return groups;
}

std::vector<std::pair<std::string, Tally>> NameCounter::Top(std::size_t count) const {
  struct Counted {
    std::uint64_t count;
    const char* entry;
  };
  const auto better = [](const Counted& a, const Counted& b) {
    return a.count != b.count ? a.count > b.count : NameOf(a.entry) < NameOf(b.entry);
  };
  // A heap of the best `count` so far, its worst on top: memory for `count` names only. The
  // arena is read in order, block by block.
  std::vector<Counted> best;
  if (count == 0) return {};
  ForEachEntry([&](const char* at) {
    const Counted entry{TallyAt(at).Items(), at};
    if (best.size() < count) {
      best.push_back(entry);
      std::push_heap(best.begin(), best.end(), better);
    } else if (better(entry, best.front())) {
      std::pop_heap(best.begin(), best.end(), better);
      best.back() = entry;
      std::push_heap(best.begin(), best.end(), better);
    }
  });
  std::sort(best.begin(), best.end(), better);
  std::vector<std::pair<std::string, Tally>> top;
  for (const Counted& counted : best)
    top.emplace_back(NameOf(counted.entry), TallyAt(counted.entry));
  return top;
}

}  // namespace kelpalog
