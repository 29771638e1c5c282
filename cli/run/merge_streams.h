#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <limits>
#include <memory>
#include <semaphore>
#include <string>
#include <thread>
#include <vector>

#include "cli/base/bounded_queue.h"
#include "cli/base/output.h"
#include "cli/base/reporter.h"
#include "cli/input/byte_source.h"
#include "cli/walk/input_walk.h"
#include "cli/walk/item_sink.h"

namespace kelpalog {

// The key of items before an input's first stamp: they come before every stamped item.
inline constexpr std::int64_t kBeforeAll = std::numeric_limits<std::int64_t>::min();

// A run of one input's items as the run's writer wrote them, each with its merge key, and the
// notes its walk made between them, in the order they came.
struct MergedBlock {
  static constexpr std::size_t kNoNote = SIZE_MAX;
  struct Entry {
    std::int64_t key;
    std::size_t end;   // an item: where its bytes end in `bytes`
    std::size_t note;  // a note: its index in `notes`; kNoNote for an item
  };
  std::string bytes;
  std::vector<Entry> entries;
  std::vector<std::string> notes;
  std::exception_ptr failure;  // what stopped the walk, after the entries
  bool last = false;           // no block follows

  void Clear();
};

// How many merged inputs may walk at once, when there are more of them than --jobs: a walk holds
// a turn while it fills a block, and lets it go when the block goes on.
using WalkTurns = std::counting_semaphore<>;

// The run's segment writers, each item framed with its stamp and length: what a merged input's
// walk on threads writes, so that its items can be told apart once its segments are joined.
SegmentSinkMaker FramedWriters(SegmentSinkMaker writers);

// One input of a merge walked on a thread of its own (and on its walk's threads, where the
// settings give it jobs): its items written by the run's segment writer into blocks that go to
// the merging thread in order through a bounded queue, so that the merging thread only picks and
// copies. At most `blocks` blocks of about `block_bytes` each are held.
class WalkedStream {
 public:
  // `writers` are the run's segment writers; the settings' own, if any, are FramedWriters of
  // them. Given `turns`, the walk fills a block only while it holds one of them.
  WalkedStream(std::string name, ByteSource& source, const WalkSettings& settings,
               const SegmentSinkMaker& writers, Reporter& reporter, std::size_t block_bytes,
               std::size_t blocks, WalkTurns* turns = nullptr);
  ~WalkedStream();  // stops the walk if it is still going, and waits for its thread
  WalkedStream(const WalkedStream&) = delete;
  WalkedStream& operator=(const WalkedStream&) = delete;

  // On the merging thread, before Start: the walk, to be tested as a log.
  InputWalk& Walk() { return *walk_; }

  // Starts the walk's thread: from here on the walk's notes travel with its blocks.
  void Start();

  // Gives `done` back for reuse (or null) and takes the next block, flushing `out` first when it
  // has to wait for one. Null once the last block was taken.
  std::unique_ptr<MergedBlock> Next(std::unique_ptr<MergedBlock> done, Output& out);

 private:
  class BlockWriter;
  void Run();

  const SegmentSinkMaker& writers_;
  std::unique_ptr<BlockWriter> writer_;
  std::unique_ptr<InputWalk> walk_;
  BoundedQueue<std::unique_ptr<MergedBlock>> free_;
  BoundedQueue<std::unique_ptr<MergedBlock>> full_;
  bool ended_ = false;  // the merging thread's: the last block was taken
  std::thread thread_;
};

}  // namespace kelpalog
