#include "cli/run/tail_start.h"

#include <limits>
#include <optional>
#include <span>
#include <vector>

#include "cli/base/reporter.h"
#include "cli/input/file_range_source.h"
#include "records/log_item.h"

namespace kelpalog {
namespace {

constexpr unsigned char kSeparator = 0xFE;
constexpr std::size_t kBackBlock = 64 * 1024;
// The last items are looked for within the last 1/kFurthestBack of a file; each look that finds
// too few of them (the filters pass few) takes kMoreRecords times as many records. So a file
// whose last items lie further back costs its whole walk and at most about a seventh more.
constexpr std::uint64_t kFurthestBack = 16;
constexpr std::uint64_t kMoreRecords = 8;

bool IsDirectionLetter(unsigned char byte) {
  return byte == 0x82 || byte == 0x88;
}

// The most items -n may ask for to be looked for from near the end: the walks from there keep a
// digest of each.
constexpr std::uint64_t kMostItemsLookedFor = 1 << 16;
// How many records further back than its start a second walk starts, to prove the first.
constexpr std::uint64_t kRecordsBeforeStart = 4;

// The fields of an item that the formats show, in one number.
std::uint64_t Digest(const kelpa::LogItem& item) {
  std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
  const auto mix = [&](std::int64_t value) {
    for (int i = 0; i < 8; ++i) hash = (hash ^ ((value >> (8 * i)) & 0xFF)) * 1099511628211ull;
  };
  mix(item.time);
  mix(item.clock_seconds);
  mix(item.right_number);
  mix(item.left_number);
  mix(item.c_number);
  mix(item.direction);
  for (const char* c = item.name; c < item.name + sizeof item.name && *c != 0; ++c) mix(*c);
  return hash;
}

// What a walk of part of a file found that passes the filters: how many items, and a digest of
// each of the last few, oldest first.
struct Found {
  std::uint64_t items = 0;
  std::vector<std::uint64_t> last;
};

// The walk of [from, to), its last `keep` items kept; nullopt when that text would be refused as
// no log of this kind (--force takes any), or cannot be read.
std::optional<Found> Walk(FileAtOffsets& file, std::uint64_t from, std::uint64_t to,
                          std::optional<std::int64_t> last_written, const WalkSettings& settings,
                          std::uint64_t keep) {
  FileRangeSource range(file, from, to, last_written);
  const WalkSettings one_thread{settings.options, settings.reading, {}, settings.window_bytes};
  SilentReporter silent;
  Found found;
  try {
    InputWalk walk("", range, one_thread, silent);
    if (!settings.options.force && !walk.LooksLikeLog()) return std::nullopt;
    std::vector<std::uint64_t> ring(keep);
    while (keep != 0) {
      const RecordView* view = walk.Next();
      if (view == nullptr) break;
      ring[found.items++ % keep] = Digest(view->item);
    }
    for (std::uint64_t i = found.items > keep ? found.items - keep : 0; i < found.items; ++i) {
      found.last.push_back(ring[i % keep]);
    }
  } catch (const InputError&) {
    return std::nullopt;  // the walk of the whole file meets it, and says so
  }
  return found;
}

}  // namespace

RecordsBack::RecordsBack(FileAtOffsets& file, std::uint64_t end, std::uint64_t not_before)
    : file_(file), end_(end), not_before_(not_before), high_(end) {}

std::uint64_t RecordsBack::LineBefore(std::uint64_t records) {
  for (; counted_ < records; --high_) {
    if (high_ <= not_before_ || high_ == 0 || failed_) return 0;
    const std::uint64_t p = high_ - 1;
    if (At(p) == kSeparator && p + 2 < end_ && At(p + 1) != 0 && IsDirectionLetter(At(p + 2))) {
      ++counted_;
    }
  }
  // The record's line: its start, or one before where a line begins with a separator.
  for (std::uint64_t p = high_; p > not_before_ && !failed_; --p) {
    if (At(p - 1) == '\n' && At(p) != kSeparator) return failed_ ? 0 : p;
  }
  return 0;
}

unsigned char RecordsBack::At(std::uint64_t offset) {
  if (offset < low_ || offset >= low_ + held_) {
    // Back from here, with the two bytes after it, where a direction letter lies.
    low_ = offset + 1 > kBackBlock ? offset + 1 - kBackBlock : 0;
    held_ = static_cast<std::size_t>(std::min(end_, offset + 3) - low_);
    block_.resize(held_);
    if (file_.ReadAt(low_, block_) != held_) {
      failed_ = true;  // cut short, or a followed file told to stop
      held_ = 0;
      return 0;
    }
  }
  return block_[offset - low_];
}

void StartNearEnd(ByteSource& source, const WalkSettings& settings) {
  const Options& options = settings.options;
  // The looks below read each stamp's year by itself, which --since and --until would then judge
  // by: a file read whole (not followed) with them keeps the years of its whole order.
  if (!options.follow && (options.since || options.until)) return;
  FileAtOffsets* file = options.last_items ? source.AtOffsets() : nullptr;
  if (file == nullptr || *options.last_items >= kMostItemsLookedFor) return;
  const std::uint64_t size = file->Size();
  const std::optional<std::int64_t> last_written = source.LastWritten();
  if (size < 2 || !Walk(*file, 0, size, last_written, settings, 0)) return;  // refused as a whole
  // One item more than asked for: a walk from inside the text may find one before it meets
  // the whole walk.
  const std::uint64_t wanted = *options.last_items + 1;
  RecordsBack back(*file, size, size - size / kFurthestBack);
  // A record or two besides the items, for the one a name beginning with В or И may look like.
  for (std::uint64_t records = wanted + 2;; records *= kMoreRecords) {
    const std::uint64_t start = back.LineBefore(records);
    if (start == 0) return;
    const std::optional<Found> found = Walk(*file, start, size, last_written, settings, wanted);
    if (!found) return;
    if (found->items >= wanted) {
      // Walks from two starts that give the same last items have met before them, and a walk
      // from anywhere before meets them there too.
      const std::uint64_t earlier = back.LineBefore(records + kRecordsBeforeStart);
      if (earlier == 0) return;
      const std::optional<Found> check = Walk(*file, earlier, size, last_written, settings, wanted);
      if (!check) return;
      if (check->last == found->last) {
        source.StartAt(start);
        return;
      }
    }
    if (records > std::numeric_limits<std::uint64_t>::max() / kMoreRecords) return;
  }
}

}  // namespace kelpalog
