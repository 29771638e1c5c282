#include "cli/run/merge.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>

#include "cli/input/input_source.h"
#include "cli/input/open_input.h"
#include "cli/run/exit_status.h"
#include "cli/walk/input_walk.h"

namespace kelpalog {
namespace {

// The key of items before an input's first stamp: they come before every stamped item.
constexpr std::int64_t kBeforeAll = std::numeric_limits<std::int64_t>::min();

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

}  // namespace

int ReadMerged(LogReader& reader, std::span<MergeInput> inputs, Output& out, Reporter& reporter) {
  // The walks are pulled one item at a time, never on threads: one thread's window each.
  WalkSettings settings = reader.Settings();
  settings.segment_sinks = nullptr;
  // Every input's window is held at once: they share the windows' part of the memory bound.
  settings.window_bytes /= std::max<std::size_t>(inputs.size(), 1);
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
