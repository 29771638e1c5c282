#include "cli/format/name_count_thread.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>

namespace kelpalog {
namespace {

constexpr std::size_t kMostWaiting = 2;
// Every batch there is can be spare at once: the one filled, those waiting, the one counted. The
// thread's puts there then never wait.
constexpr std::size_t kMostBatches = kMostWaiting + 2;

// What a batch holds of an item besides its name, behind it.
struct Figures {
  std::int32_t left;
  std::int32_t right;
  std::int32_t time;
  char direction;
};
constexpr std::size_t kFiguresBytes = offsetof(Figures, direction) + 1;
// A batch is handed over once it holds its bytes; the item that passes that fits behind.
constexpr std::size_t BatchRoom(std::size_t batch_bytes) {
  return batch_bytes + 1 + 255 + kFiguresBytes;
}

}  // namespace

std::size_t NameCountThread::BatchMemory(std::size_t batch_bytes) {
  return kMostBatches * BatchRoom(batch_bytes);
}

NameCountThread::NameCountThread(NameCounter counter, std::size_t batch_bytes)
    : counter_(std::move(counter)),
      batch_bytes_(batch_bytes),
      full_(kMostWaiting),
      spare_(kMostBatches),
      thread_([this] { CountBatches(); }) {
  batch_.resize(BatchRoom(batch_bytes_));
}

NameCountThread::~NameCountThread() {
  if (thread_.joinable()) {
    full_.Shutdown();
    spare_.Shutdown();
    thread_.join();
  }
}

void NameCountThread::Add(std::string_view name, const kelpa::LogItem& item) {
  name = name.substr(0, 255);
  const Figures figures{item.left_number, item.right_number, item.time, item.direction};
  // Straight into the batch's room: appending to the string three times cost several times more.
  // The item's own name, as the tally hands it, is copied at its array's whole length, which is a
  // few vector moves: a copy of the name's own length measured several times slower.
  char* const put = batch_.data() + used_;
  put[0] = static_cast<char>(name.size());
  if (name.data() == item.name) {
    std::memcpy(put + 1, item.name, kelpa::kNameCapacity);
  } else {
    std::memcpy(put + 1, name.data(), name.size());
  }
  std::memcpy(put + 1 + name.size(), &figures, kFiguresBytes);
  used_ += 1 + name.size() + kFiguresBytes;
  if (used_ >= batch_bytes_) Hand();
}

void NameCountThread::Hand() {
  // Refused only when the thread has failed: it shuts full_ after keeping what it failed with.
  batch_.resize(used_);
  used_ = 0;
  if (!full_.Put(std::move(batch_))) std::rethrow_exception(failure_);
  batch_.clear();
  if (std::optional<std::string> spare = spare_.TryTake()) batch_ = std::move(*spare);
  batch_.resize(BatchRoom(batch_bytes_));
}

const NameCounter& NameCountThread::Finish() {
  if (used_ != 0) Hand();
  full_.Close();
  thread_.join();
  if (failure_) std::rethrow_exception(failure_);
  counter_.Flush();
  return counter_;
}

void NameCountThread::CountBatches() {
  while (std::optional<std::string> batch = full_.Take()) {
    try {
      for (std::size_t at = 0; at < batch->size();) {
        const std::size_t length = static_cast<unsigned char>((*batch)[at]);
        Figures figures;
        std::memcpy(&figures, batch->data() + at + 1 + length, kFiguresBytes);
        Tally item;
        item.Add(figures.direction == 'I', figures.left, figures.right, figures.time);
        counter_.Add(std::string_view(*batch).substr(at + 1, length), item);
        at += 1 + length + kFiguresBytes;
      }
    } catch (...) {
      failure_ = std::current_exception();
      full_.Shutdown();
      return;
    }
    // Kept at its size: Hand makes it the full room again without filling it anew.
    spare_.Put(std::move(*batch));
  }
}

}  // namespace kelpalog
