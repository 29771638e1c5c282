#include "cli/run/follow_files.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "cli/format/file_label.h"
#include "cli/input/follow_source.h"
#include "cli/input/input_source.h"
#include "cli/input/open_followed_input.h"
#include "cli/output/notes_after_output.h"
#include "cli/output/stop_heeding_output.h"
#include "cli/run/log_reader.h"
#include "cli/run/read_one_input.h"

namespace kelpalog {
namespace {

// The output every file's lines go to, one writer at a time.
struct SharedOutput {
  explicit SharedOutput(Output& to) : out(to) {}
  std::mutex mutex;
  Output& out;
  const FileLabel* last = nullptr;  // whose item lines went out last
  std::string labelled;             // the lines being handed over, labelled
};

// The notes of every file, one at a time, under the output's lock: the notes that come after the
// output flush it.
class LockedReporter final : public Reporter {
 public:
  LockedReporter(Reporter& notes, std::mutex& mutex) : mutex_(mutex), notes_(notes) {}
  void Note(std::string_view message) override {
    const std::lock_guard lock(mutex_);
    notes_.Note(message);
  }
  // A progress line per file would fight over one line of the terminal: a followed file is
  // caught up with quickly, from near its end.
  void Progress(std::string_view, std::uint64_t, std::uint64_t) override {}

 private:
  std::mutex& mutex_;
  Reporter& notes_;
};

// One file's output: its writer's bytes are held until whole lines can be handed over at once,
// on a flush (the walk flushes before it waits for more) or when much is held.
class FileOutput final : public Output {
 public:
  // What this writer's first line is: its header row, to be shown (the first file's) or left out
  // (every other file's), or an item (a format without a header).
  enum class FirstLine { kItem, kHeaderShown, kHeaderLeftOut };

  FileOutput(SharedOutput& shared, FileLabel label, FirstLine first)
      : shared_(shared), label_(std::move(label)), first_(first) {}

  void Write(std::string_view bytes) override {
    held_.append(bytes);
    if (held_.size() >= kHandOverAt) HandOver();
  }
  void Flush() override {
    HandOver();
    const std::lock_guard lock(shared_.mutex);
    shared_.out.Flush();
  }

 private:
  static constexpr std::size_t kHandOverAt = 1 << 16;

  void HandOver() {
    const std::size_t end = held_.rfind('\n');
    if (end == std::string::npos) return;
    std::string_view lines(held_.data(), end + 1);
    if (first_ == FirstLine::kHeaderLeftOut) {
      lines.remove_prefix(lines.find('\n') + 1);
      first_ = FirstLine::kItem;
    }
    {
      const std::lock_guard lock(shared_.mutex);
      shared_.labelled.clear();
      const bool items = label_.Put(shared_.labelled, lines, first_ == FirstLine::kHeaderShown,
                                    shared_.last != &label_, shared_.last == nullptr);
      shared_.out.Write(shared_.labelled);
      if (items) shared_.last = &label_;
    }
    first_ = FirstLine::kItem;
    held_.erase(0, end + 1);
  }

  SharedOutput& shared_;
  FileLabel label_;
  FirstLine first_;
  std::string held_;
};

// Everything one followed file is read with, made on the main thread in the files' order.
struct FollowedRun {
  FollowedRun(const Options& options, Format format, const std::string& file, SharedOutput& shared,
              Reporter& notes_to, FileOutput::FirstLine first, std::chrono::milliseconds poll)
      : path(file),
        out(shared, FileLabel(format, options.csv, InputName(file)), first),
        heeding(out),
        notes(notes_to, heeding),
        reader(options, format, heeding, notes),
        settings{options.hold, poll, options.wait_for_file, [this] {
                   reader.CaughtUp();  // the last items held back for -n
                   heeding.Flush();
                 }} {}

  void Run() {
    try {
      status = ReadOneInput(
          reader, path, [this] { return OpenFollowedInput(path, notes, settings); }, heeding,
          notes);
      reader.Finish();
      heeding.Flush();
    } catch (...) {
      failure = std::current_exception();
    }
  }

  std::string path;
  FileOutput out;
  StopHeedingOutput heeding;  // a stop ends a long catch-up at its next items
  NotesAfterOutput notes;
  LogReader reader;
  FollowSettings settings;
  int status = 0;
  std::exception_ptr failure;
};

}  // namespace

int FollowFiles(const Options& options, Format format, Output& out, Reporter& reporter,
                std::chrono::milliseconds poll) {
  SharedOutput shared(out);
  LockedReporter notes(reporter, shared.mutex);
  // One bound for the whole run: each file's reader gets an even part of what --max-memory leaves
  // beside the reserve, so N files followed at once hold no more than one would.
  Options each_file = options;
  const std::size_t shared_part =
      options.max_memory > kReservedMemory ? options.max_memory - kReservedMemory : 0;
  each_file.max_memory = kReservedMemory + shared_part / options.files.size();
  const bool has_header = format != Format::kJsonl;
  std::vector<std::unique_ptr<FollowedRun>> runs;
  for (const std::string& path : options.files) {
    const auto first = !has_header    ? FileOutput::FirstLine::kItem
                       : runs.empty() ? FileOutput::FirstLine::kHeaderShown
                                      : FileOutput::FirstLine::kHeaderLeftOut;
    runs.push_back(
        std::make_unique<FollowedRun>(each_file, format, path, shared, notes, first, poll));
    // The header goes out now, before any file's items.
    runs.back()->reader.BegunSink();
    runs.back()->out.Flush();
  }
  std::vector<std::thread> threads;
  threads.reserve(runs.size());
  for (const auto& run : runs) threads.emplace_back([&run] { run->Run(); });
  for (std::thread& thread : threads) thread.join();
  int status = 0;
  for (const auto& run : runs) {
    if (run->failure) std::rethrow_exception(run->failure);
    status = std::max(status, run->status);
  }
  return status;
}

}  // namespace kelpalog
