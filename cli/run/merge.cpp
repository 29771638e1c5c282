#include "cli/run/merge.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>

#include "cli/input/input_source.h"
#include "cli/input/open_input.h"
#include "cli/run/exit_status.h"
#include "cli/run/merge_streams.h"
#include "cli/walk/input_walk.h"

namespace kelpalog {
namespace {

// Each input's walk hands on blocks of items of about this much output, three held at a time.
constexpr std::size_t kLeastMergedBlock = std::size_t{4} << 10;
constexpr std::size_t kMostMergedBlock = std::size_t{1} << 20;
constexpr std::size_t kMergedBlocks = 3;
constexpr std::size_t kLeastTurnsBlock = std::size_t{64} << 10;

// Progress lines of several inputs walked by turns would fight over one line: only the notes go
// on.
class NotesOnly final : public Reporter {
 public:
  explicit NotesOnly(Reporter& to) : to_(to) {}
  void Note(std::string_view message) override { to_.Note(message); }

 private:
  Reporter& to_;
};

// One input's walk and the record it offers next, which stays valid until the walk goes on.
struct Head {
  std::unique_ptr<InputWalk> walk;
  const RecordView* record = nullptr;
  std::int64_t key = kBeforeAll;
  bool live = true;
};

// The merge with every input pulled one item at a time on this thread.
int MergeOnThisThread(LogReader& reader, std::span<MergeInput> inputs, const WalkSettings& settings,
                      Output& out, Reporter& reporter) {
  NotesOnly notes(reporter);
  int status = 0;
  std::vector<Head> heads;
  heads.reserve(inputs.size());
  for (MergeInput& input : inputs) {
    auto walk = std::make_unique<InputWalk>(input.name, *input.source, settings, notes);
    walk->FlushBeforeReads(&out);  // what is written goes out before a slow input is waited on
    if (!ReadableAsLog(*walk, input.name, settings.options.force, reporter)) {
      status = std::max(status, kStatusRefused);
      continue;
    }
    heads.push_back(Head{std::move(walk)});
  }
  if (heads.empty()) return status;
  ItemSink& sink = reader.BegunSink();

  const auto advance = [&](Head& head) {
    try {
      head.record = head.walk->Next();
      head.live = head.record != nullptr;
    } catch (const InputError& error) {
      out.Flush();  // what came before stays before the message
      reporter.Note(error.what());
      status = kStatusFailed;
      head.live = false;
    }
    if (head.live && head.record->item.time != 0) head.key = head.record->item.time;
  };
  for (Head& head : heads) advance(head);

  // A linear scan for the smallest key: there are few inputs, and the first of equals wins.
  for (;;) {
    Head* first = nullptr;
    for (Head& head : heads) {
      if (head.live && (first == nullptr || head.key < first->key)) first = &head;
    }
    if (first == nullptr) return status;
    sink.Add(*first->record);
    advance(*first);
  }
}

// Each input's blocks take their share of the segments' part of the memory bound.
std::size_t MergedBlockBytes(const Options& options, std::size_t inputs) {
  return std::clamp<std::size_t>(SharesOf(options).segments / (inputs * kMergedBlocks),
                                 kLeastMergedBlock, kMostMergedBlock);
}

// One input walked on its own thread, and where the merge is in the block it took from it.
struct StreamHead {
  std::unique_ptr<WalkedStream> stream;
  std::unique_ptr<MergedBlock> block;
  std::size_t entry = 0;  // the next entry of the block
  std::size_t from = 0;   // where the next item's bytes start in the block
  std::int64_t key = kBeforeAll;
  bool live = true;
};

// The merge with every input walked on threads of its own: this thread only picks the input
// whose item comes first and copies that input's run of items up to the next input's key.
int MergeOnThreads(LogReader& reader, std::span<MergeInput> inputs, const WalkSettings& settings,
                   Output& out, Reporter& reporter) {
  NotesOnly notes(reporter);
  const unsigned jobs = reader.Settings().options.jobs;
  // Made before the inputs' walks, which take turns from it until they end.
  std::optional<WalkTurns> turns;
  if (inputs.size() > jobs) turns.emplace(jobs);
  const std::size_t block_bytes = MergedBlockBytes(reader.Settings().options, inputs.size());
  int status = 0;
  std::vector<StreamHead> heads;
  heads.reserve(inputs.size());
  for (MergeInput& input : inputs) {
    auto stream = std::make_unique<WalkedStream>(input.name, *input.source, settings,
                                                 reader.SegmentSinks(), notes, block_bytes,
                                                 kMergedBlocks, turns ? &*turns : nullptr);
    if (!ReadableAsLog(stream->Walk(), input.name, settings.options.force, reporter)) {
      status = std::max(status, kStatusRefused);
      continue;
    }
    heads.push_back(StreamHead{std::move(stream), nullptr});
  }
  if (heads.empty()) return status;
  reader.BegunSink();
  Output& items = reader.SegmentsOutput();
  for (StreamHead& head : heads) head.stream->Start();

  // Goes past the head's notes to its next item, or to its end.
  const auto advance = [&](StreamHead& head) {
    for (;;) {
      if (!head.block || head.entry == head.block->entries.size()) {
        if (head.block && (head.block->failure || head.block->last)) {
          if (head.block->failure) {
            out.Flush();  // what came before stays before the message
            try {
              std::rethrow_exception(head.block->failure);
            } catch (const InputError& error) {
              reporter.Note(error.what());
              status = kStatusFailed;
            }
          }
          head.live = false;
          return;
        }
        head.block = head.stream->Next(std::move(head.block), out);
        head.entry = 0;
        head.from = 0;
        if (!head.block) {
          head.live = false;
          return;
        }
        continue;
      }
      const MergedBlock::Entry& entry = head.block->entries[head.entry];
      if (entry.note == MergedBlock::kNoNote) {
        head.key = entry.key;
        return;
      }
      reporter.Note(head.block->notes[entry.note]);
      ++head.entry;
    }
  };
  for (StreamHead& head : heads) advance(head);

  for (;;) {
    // The first of equals wins: an input named before the chosen one must be passed, one named
    // after it only reached.
    StreamHead* first = nullptr;
    for (StreamHead& head : heads) {
      if (head.live && (first == nullptr || head.key < first->key)) first = &head;
    }
    if (first == nullptr) return status;
    bool has_before = false, has_after = false;
    std::int64_t before_key = 0, after_key = 0;
    bool after_first = false;
    for (StreamHead& head : heads) {
      if (&head == first) {
        after_first = true;
      } else if (head.live && after_first) {
        after_key = has_after ? std::min(after_key, head.key) : head.key;
        has_after = true;
      } else if (head.live) {
        before_key = has_before ? std::min(before_key, head.key) : head.key;
        has_before = true;
      }
    }
    // The items of the block's run that still come before every other input's.
    const MergedBlock& block = *first->block;
    std::size_t end = first->entry;
    while (end < block.entries.size()) {
      const MergedBlock::Entry& entry = block.entries[end];
      if (entry.note != MergedBlock::kNoNote) break;
      if (has_before && entry.key >= before_key) break;
      if (has_after && entry.key > after_key) break;
      ++end;
    }
    const std::size_t to = block.entries[end - 1].end;
    items.Write(std::string_view(block.bytes).substr(first->from, to - first->from));
    first->from = to;
    first->entry = end;
    advance(*first);
  }
}

}  // namespace

int ReadMerged(LogReader& reader, std::span<MergeInput> inputs, Output& out, Reporter& reporter) {
  WalkSettings settings = reader.Settings();
  // Every input's window is held at once: they share the windows' part of the memory bound.
  settings.window_bytes /= std::max<std::size_t>(inputs.size(), 1);
  const Options& options = settings.options;
  // More inputs than threads take turns at the threads: with blocks too small, handing them on
  // and waking the walks would cost more than the threads give.
  const bool threads_pay =
      inputs.size() <= options.jobs || MergedBlockBytes(options, inputs.size()) >= kLeastTurnsBlock;
  if (!reader.SegmentSinks() || options.jobs <= 1 || inputs.size() <= 1 || !threads_pay) {
    settings.segment_sinks = nullptr;  // one thread's window each
    return MergeOnThisThread(reader, inputs, settings, out, reporter);
  }
  // Each input walks on its share of the threads, and of the segments' memory; with more inputs
  // than threads, each on one, and no more of them at once than --jobs.
  Options walk_options = options;
  walk_options.jobs = std::max<unsigned>(options.jobs / inputs.size(), 1);
  if (walk_options.jobs > 1) {
    walk_options.max_memory =
        kReservedMemory + (options.max_memory - kReservedMemory) / inputs.size();
    settings.segment_sinks = FramedWriters(reader.SegmentSinks());
  } else {
    settings.segment_sinks = nullptr;
  }
  const WalkSettings walk_settings{walk_options, settings.reading, settings.segment_sinks,
                                   settings.window_bytes, settings.text_observer};
  return MergeOnThreads(reader, inputs, walk_settings, out, reporter);
}

int MergeFiles(LogReader& reader, const std::vector<std::string>& paths, Output& out,
               Reporter& reporter) {
  int status = 0;
  std::vector<MergeInput> inputs;
  // Every input's decompressor works at once: they share the decompressors' part of the bound.
  const std::size_t decoder_memory =
      SharesOf(reader.Settings().options).decoder / std::max<std::size_t>(paths.size(), 1);
  for (const std::string& path : paths) {
    try {
      inputs.push_back({InputName(path), OpenInput(path, decoder_memory, reporter)});
    } catch (const RefusedInput& error) {
      reporter.Note(error.what());
      status = std::max(status, kStatusRefused);
    } catch (const InputError& error) {
      reporter.Note(error.what());
      status = kStatusFailed;
    }
  }
  return std::max(status, ReadMerged(reader, inputs, out, reporter));
}

}  // namespace kelpalog
